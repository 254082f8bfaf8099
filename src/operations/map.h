// The map of a workfile as a page: where every part lies and what the check
// finds in it (map/page_writer.h), made on the check's own walk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "io/random_access_input.h"
#include "map/file_map.h"
#include "operations/failure.h"

namespace qebpl {

// The most bytes of a file that a map reads: what a description reads.
inline constexpr std::uint64_t kMostMappedBytes = std::uint64_t{1} << 30;

// The map of the file that `input` reads, which is read whole (at most
// kMostMappedBytes: tooLongToMap). Failures: readFailed, copyFailed,
// shrank (bytes, endedAt), tooLongToMap (bytes, the most).
Result<map::FileMap> mapFile(RandomAccessInput& input);

// The page of the map of the file that `input` reads, called `name`.
Result<std::string> mapWorkfile(RandomAccessInput& input, std::string_view name);

}  // namespace qebpl
