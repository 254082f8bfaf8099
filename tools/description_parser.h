// Reads a workfile description, statement by statement, into the words it
// writes (see mkworkfile -help for the statements).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "workfile_image.h"

namespace qebpl::builder {

// Fills `image` from `description`. False, with `error` as
// "line N: what is wrong", at the first bad line. Where `warnings` is given,
// adds "line N: warning: ..." to it for each statement that puts something
// where the lister never looks.
bool parseDescription(std::string_view description, WorkfileImage& image, std::string& error,
                      std::vector<std::string>* warnings = nullptr);

}  // namespace qebpl::builder
