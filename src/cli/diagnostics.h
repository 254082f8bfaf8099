// Every line that QEBPLList writes to standard error: the system's reason
// for a workfile that cannot be opened or read, or the check of the opening
// that failed; a warning for each part of the file that an index entry names
// outside it or that the file's end cuts short; and the failure of standard
// output itself. Each is written by io/messages.h, shown safely on a
// terminal; options.h writes the command line's.
#pragma once

#include <cstdint>
#include <cstdio>

#include "check/findings.h"
#include "operations/failure.h"

namespace qebpl {

struct Diagnostics {
  std::FILE* sink = nullptr;  // standard error; null discards every line
  const char* fileName = "";  // the workfile, as named on the command line

  // "QEBPLList: NAME: REASON", REASON the words of the failure: the text of
  // the system's error number, or "cannot keep a temporary copy in DIR:
  // REASON" when the copy of a stream failed.
  void failed(const Failure& failure) const;
  // A finding of the walk, in the words of damageText: of the opening,
  // "QEBPLList: NAME: FINDING" ("not a workfile: ...", "the master index is
  // incomplete: ..."); of a part outside the file or cut by its end,
  // "QEBPLList: warning: NAME: FINDING".
  void damage(const Damage& found) const;
  // "QEBPLList: warning: NAME: no line is listed, but the file holds N text
  // blocks with M lines that no index entry names: mkworkfile -salvage can
  // index them" ("1 text block", "1 line").
  void unnamedBlocks(std::int32_t blocks, std::int32_t lines) const;
};

// "QEBPLList: error writing standard output", to standard error.
void reportOutputFailed();

}  // namespace qebpl
