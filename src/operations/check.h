// The check of a workfile: every finding of the damage the lister's walk
// meets and of the blocks that no entry names, in the order of the report,
// and the lines the lister lists of it.
#pragma once

#include <cstdint>
#include <vector>

#include "check/findings.h"
#include "io/random_access_input.h"
#include "operations/failure.h"

namespace qebpl {

struct CheckedFile {
  std::uint64_t bytes = 0;  // the file's length
  std::uint64_t lines = 0;  // the lines the lister lists: none when its opening fails
  std::vector<Damage> findings;

  bool sound() const { return findings.empty(); }
};

// Checks the file that `input` reads. A stream is kept only as far as the
// lister would keep it, and counted to its end for its length. A failed read,
// also of the count, is readFailed or copyFailed.
Result<CheckedFile> checkWorkfile(RandomAccessInput& input);

// Checks the file `name` ("-": standard input); cannotOpen when it cannot be
// opened.
Result<CheckedFile> checkNamedFile(const char* name);

}  // namespace qebpl
