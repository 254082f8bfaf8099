// Builds workfiles from their text descriptions, for the tests, the examples,
// the fuzzer's seed corpus and the benchmark. The description format is the
// one that `mkworkfile -help` prints.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/text_encoder.h"

namespace qebpl::description {

// The bytes of the whole file that `description` describes. False, with
// `error` as "line N: what is wrong", for a bad description. Where `warnings`
// is given, adds "line N: warning: ..." to it for each statement that puts
// something where the lister never looks, and for each pair of parts that
// share bytes.
bool buildWorkfile(std::string_view description, std::string& bytes, std::string& error,
                   std::vector<std::string>* warnings = nullptr);

}  // namespace qebpl::description
