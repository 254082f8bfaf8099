// Every line that QEBPLList writes to standard error: the system's reason
// for a workfile that cannot be opened or read, or the check of the opening
// that failed; a warning for each part of the file that an index entry names
// outside it or that the file's end cuts short; and the failure of standard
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
  // "QEBPLList: warning: NAME: the file ends inside the subindex at PRU P".
  void partEndsInside(Structure part, std::int32_t pru) const;
  // "QEBPLList: NAME: not a workfile: its first word is not QEBPLOVEX2".
  void notAWorkfile() const;
  // "QEBPLList: NAME: the master index is incomplete: the file has N bytes".
  void masterIndexIncomplete(std::uint64_t fileBytes) const;
};

// "QEBPLList: error writing standard output", to standard error.
void reportOutputFailed();

}  // namespace qebpl
