/*
 * Checks a workfile, from an open input or by name, by running the shared check walk with a
 * companion visitor that does nothing.
 */
#include "operations/check.h"

#include "operations/source.h"

namespace qebpl {

Result<CheckedFile> checkWorkfile(RandomAccessInput& input) {
  NothingAlongside nothing;
  return checkWorkfileWith(input, nothing);
}

Result<CheckedFile> checkNamedFile(const char* name) {
  Result<Source> source = openSource(name, kHighestNamedByte);
  if (!source) {
    return source.failure();
  }
  // The opened source stays owned here until the check has returned; the result holds its own
  // counts and findings.
  return checkWorkfile(*source.value());
}

}  // namespace qebpl
