#include "io/temporary_copy.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "io/output.h"

namespace qebpl {

const char* temporaryDirectory() {
  const char* directory = std::getenv("TMPDIR");
  return directory != nullptr && directory[0] != '\0' ? directory : "/tmp";
}

std::FILE* openTemporaryCopy(int& error) {
  static constexpr char kTemplate[] = "/qebpl-copy.XXXXXX";
  const char* directory = temporaryDirectory();
  char path[4096];
  const int length = std::snprintf(path, sizeof path, "%s%s", directory, kTemplate);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof path) {
    error = ENAMETOOLONG;
    return nullptr;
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
  if (descriptor < 0) {
    error = made;
    return nullptr;
  }
  std::FILE* file = fdopen(descriptor, "w+b");
  if (file == nullptr) {
    error = errno;
    static_cast<void>(close(descriptor));
    return nullptr;
  }
  // Unbuffered, so that a failed write shows at once.
  static_cast<void>(std::setvbuf(file, nullptr, _IONBF, 0));
  return file;
}

}  // namespace qebpl
