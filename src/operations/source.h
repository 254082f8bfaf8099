// The one opener of what an operation reads: a file by its path or by its
// name on a command line ("-" is standard input, read from where it stands),
// or bytes in memory. Either is
// read through a RandomAccessInput that reads no further than a bound: a
// file in place with pread, a stream kept in a temporary copy as far as the
// reads need.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "io/random_access_input.h"
#include "operations/failure.h"

namespace qebpl {

using Source = std::unique_ptr<RandomAccessInput>;

// The file at `path` open for an operation that reads no further than byte
// `bound`; cannotOpen with the system's error when it cannot be opened.
Result<Source> openFile(const char* path, std::uint64_t bound);

// The same for a file named on a command line, where "-" is standard input.
Result<Source> openSource(const char* name, std::uint64_t bound);

// The first `bound` of `bytes`, which must outlive the input.
Source sourceOfBytes(std::string_view bytes, std::uint64_t bound);

}  // namespace qebpl
