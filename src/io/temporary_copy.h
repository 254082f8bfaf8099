// The temporary file that keeps the bytes of an input that cannot be read at
// any position (a pipe, a FIFO, a terminal): made in $TMPDIR when that is
// set and not empty, else in /tmp, and unlinked as soon as it exists (the
// signals that end the process held back meanwhile), so that it goes with
// the process however the process ends.
#pragma once

namespace qebpl {

// The directory of temporary copies.
const char* temporaryDirectory();

// The descriptor of a new, already unlinked temporary file, open for reading
// and writing; -1, with errno, when none can be made.
int openTemporaryCopy();

}  // namespace qebpl
