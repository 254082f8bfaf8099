// The temporary file that keeps the bytes of an input that cannot be read at
// any position (a pipe, a FIFO, a terminal): made in $TMPDIR when that is
// set, else in /tmp, and unlinked as soon as it exists (the signals that end
// the process held back meanwhile), so that it goes with the process however
// the process ends.
#pragma once

#include <cstdio>

namespace qebpl {

// The directory of temporary copies: $TMPDIR when it is set and not empty,
// else /tmp.
const char* temporaryDirectory();

// A new, already unlinked temporary file, open for reading and writing and
// unbuffered; null, with `error` set to the reason, when none can be made.
std::FILE* openTemporaryCopy(int& error);

}  // namespace qebpl
