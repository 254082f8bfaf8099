// A file that an operation reads whole (the describer, the salvage, the
// map): read to its end before anything is made of it, and read whole after.
#pragma once

#include <cstdint>
#include <optional>

#include "io/random_access_input.h"
#include "operations/failure.h"

namespace qebpl {

// Reads `input` to its end; the failure of the read, or `tooLong` with the
// limit `most` when the file is longer than the input keeps.
std::optional<Failure> readWhole(RandomAccessInput& input, Failure::Kind tooLong,
                                 std::uint64_t most);

// The failure of a read of `input` since, or of a file that shrank while it
// was read; none when it was read whole.
std::optional<Failure> unreadWhole(const RandomAccessInput& input);

}  // namespace qebpl
