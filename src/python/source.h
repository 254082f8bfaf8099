// What a plovex.Workfile reads: a file by its path, opened anew for each
// question asked of it, or bytes held in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "io/random_access_input.h"

namespace plovex {

struct Source {
  std::string path;                          // of a file
  std::shared_ptr<const std::string> bytes;  // held in memory, else null

  bool inMemory() const { return bytes != nullptr; }

  // An input over the source that reads no further than `bound`; null, with
  // errno, when the file cannot be opened.
  std::unique_ptr<qebpl::RandomAccessInput> open(std::uint64_t bound) const;
};

}  // namespace plovex
