#include "io/temporary_copy.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "io/output.h"

namespace qebpl {

const char* temporaryDirectory() {
  const char* directory = std::getenv("TMPDIR");
  return directory != nullptr && directory[0] != '\0' ? directory : "/tmp";
}

int openTemporaryCopy() {
  char path[4096];
  const int length = std::snprintf(path, sizeof path, "%s/qebpl-copy.XXXXXX", temporaryDirectory());
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  // The signals that end the process wait while the file has a name, so
  // that none leaves it behind.
  sigset_t held;
  sigset_t previous;
  sigemptyset(&held);
  for (const int signal : kCleanupSignals) {
    sigaddset(&held, signal);
  }
  static_cast<void>(sigprocmask(SIG_BLOCK, &held, &previous));
  const int descriptor = mkstemp(path);
  const int made = errno;
  if (descriptor >= 0) {
    static_cast<void>(unlink(path));
  }
  static_cast<void>(sigprocmask(SIG_SETMASK, &previous, nullptr));
  errno = made;
  return descriptor;
}

}  // namespace qebpl
