// Every line that QEBPLList writes to standard error: the system's reason
// for a workfile that cannot be opened or read, a warning for each part of
// the file that an index entry names outside it, and the failure of standard
// output itself.
#pragma once

#include <cstdint>
#include <cstdio>

#include "format/walk.h"

namespace qebpl {

struct Diagnostics {
  std::FILE* sink = nullptr;  // standard error; null discards every line
  const char* fileName = "";  // the workfile, as named on the command line

  // "QEBPLList: NAME: REASON", REASON the text of the system's error number.
  void inputFailed(int error) const;
  // "QEBPLList: NAME: cannot keep a temporary copy in DIR: REASON".
  void copyFailed(const char* directory, int error) const;
  // "QEBPLList: warning: NAME: the subindex at PRU P lies outside the file".
  void partOutside(Structure part, std::int32_t pru) const;
};

// "QEBPLList: error writing standard output", to standard error.
void reportOutputFailed();

}  // namespace qebpl
