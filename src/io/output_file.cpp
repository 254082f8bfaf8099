// The files that an Output opens by name (io/output.h): standard output, a
// file replaced whole through a temporary file beside it, or a file written
// straight; and the check that an output is not the file being read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/output.h"

namespace qebpl {

// Every signal whose default action ends the process and that a user, a
// terminal, a timer or a limit sends; not those of a fault in the program
// itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), nor
// SIGKILL, which cannot be caught.
const int kCleanupSignals[12] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM,
                                 SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};

namespace {

// The temporary file being written, for the signal handler to remove: the
// one state of the programs kept outside the objects that own it, as a
// handler can reach nothing else.
char pendingPath[4096];
volatile std::sig_atomic_t pendingExists = 0;

constexpr std::size_t kSignalCount = sizeof kCleanupSignals / sizeof kCleanupSignals[0];
struct sigaction previousActions[kSignalCount];
bool handlersInstalled = false;

// Removes the temporary file, then ends the process by the signal as it
// would have ended without the handler.
void removePendingAndRaise(int signal) {
  if (pendingExists != 0) {
    static_cast<void>(unlink(pendingPath));
  }
  static_cast<void>(std::signal(signal, SIG_DFL));
  static_cast<void>(std::raise(signal));
}

void installHandlers() {
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    struct sigaction action {};
    action.sa_handler = removePendingAndRaise;
    sigemptyset(&action.sa_mask);
    static_cast<void>(sigaction(kCleanupSignals[i], nullptr, &previousActions[i]));
    if (previousActions[i].sa_handler != SIG_IGN) {
      static_cast<void>(sigaction(kCleanupSignals[i], &action, nullptr));
    }
  }
  handlersInstalled = true;
}

void restoreHandlers() {
  if (!handlersInstalled) {
    return;
  }
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    static_cast<void>(sigaction(kCleanupSignals[i], &previousActions[i], nullptr));
  }
  handlersInstalled = false;
}

// The file that the temporary file replaces, for finish() to rename over.
char replacedPath[sizeof pendingPath];

// Copies `length` bytes of `text` and a NUL into `out` (sizeof pendingPath
// long); false when they do not fit.
bool copyPath(char* out, const char* text, std::size_t length) {
  if (length >= sizeof pendingPath) {
    return false;
  }
  std::memcpy(out, text, length);
  out[length] = '\0';
  return true;
}

// The directory part of `path` ("." when it has none) into `out`, and
// where its last part begins.
const char* splitPath(const char* path, char* out) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    static_cast<void>(copyPath(out, ".", 1));
    return path;
  }
  const auto length = static_cast<std::size_t>(slash - path);
  static_cast<void>(length == 0 ? copyPath(out, "/", 1) : copyPath(out, path, length));
  return slash + 1;
}

// The file that writing `name` replaces, into `out` (sizeof pendingPath
// long): the file a symbolic link leads to, so that the link stays; else the
// name itself. False when the name is too long.
bool findReplacedFile(const char* name, char* out) {
  struct stat link {};
  if (lstat(name, &link) == 0 && S_ISLNK(link.st_mode)) {
    char* resolved = realpath(name, nullptr);
    if (resolved != nullptr) {
      const bool copied = copyPath(out, resolved, std::strlen(resolved));
      std::free(resolved);
      return copied;
    }
  }
  return copyPath(out, name, std::strlen(name));
}

// Syncs the directory that holds a renamed file, so that the rename lasts;
// a file system that cannot sync a directory still has the file.
void syncDirectory(const char* directory) {
  const int descriptor = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor >= 0) {
    static_cast<void>(fsync(descriptor));
    static_cast<void>(close(descriptor));
  }
}

}  // namespace

bool namesSameFile(const char* outputName, int inputDescriptor) {
  struct stat input {};
  struct stat output {};
  if (fstat(inputDescriptor, &input) != 0 || !S_ISREG(input.st_mode)) {
    return false;
  }
  const bool found = std::strcmp(outputName, "-") == 0 ? fstat(STDOUT_FILENO, &output) == 0
                                                       : stat(outputName, &output) == 0;
  return found && output.st_dev == input.st_dev && output.st_ino == input.st_ino;
}

Output::~Output() {
  discard();
}

bool Output::open(const char* name) {
  if (std::strcmp(name, "-") == 0) {
    standard_ = true;
    descriptor_ = STDOUT_FILENO;
    terminal_ = isatty(descriptor_) == 1;
    return true;
  }
  char target[sizeof pendingPath];
  if (!findReplacedFile(name, target)) {
    fail(ENAMETOOLONG);
    return false;
  }
  struct stat existing {};
  if (stat(target, &existing) != 0) {
    if (errno != ENOENT) {
      fail(errno);
      return false;
    }
    return openReplacement(target, -1);
  }
  if (S_ISREG(existing.st_mode)) {
    // A file that may not be written is not replaced either.
    if (access(target, W_OK) != 0) {
      fail(errno);
      return false;
    }
    return openReplacement(target, static_cast<int>(existing.st_mode & 07777));
  }
  descriptor_ = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor_ < 0) {
    fail(errno);
    return false;
  }
  terminal_ = isatty(descriptor_) == 1;
  return true;
}

bool Output::openReplacement(const char* target, int permissions) {
  if (pendingExists != 0) {  // one temporary file at a time
    fail(EBUSY);
    return false;
  }
  std::memcpy(replacedPath, target, std::strlen(target) + 1);
  // "DIRECTORY/.NAME.XXXXXX", NAME cut to 200 bytes.
  char directory[sizeof pendingPath];
  const char* base = splitPath(replacedPath, directory);
  const std::size_t baseLength = std::min<std::size_t>(std::strlen(base), 200);
  const int length = std::snprintf(pendingPath, sizeof pendingPath, "%s/.%.*s.XXXXXX", directory,
                                   static_cast<int>(baseLength), base);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof pendingPath) {
    fail(ENAMETOOLONG);
    return false;
  }
  installHandlers();
  descriptor_ = mkostemp(pendingPath, O_CLOEXEC);
  if (descriptor_ < 0) {
    const int error = errno;
    fail(error);
    restoreHandlers();
    // A directory that is there but takes no new file (one that may not be
    // written, a read-only or a full file system); a missing one is the
    // output's own fault.
    if (error != ENOENT && error != ENOTDIR) {
      temporaryFailed_ = true;
      static_cast<void>(copyPath(temporaryDirectory_, directory, std::strlen(directory)));
    }
    return false;
  }
  pendingExists = 1;
  replacing_ = true;
  mode_t mode = 0;
  if (permissions < 0) {
    const mode_t mask = umask(0);
    static_cast<void>(umask(mask));
    mode = 0666 & ~mask;
  } else {
    mode = static_cast<mode_t>(permissions);
  }
  if (fchmod(descriptor_, mode) != 0) {
    fail(errno);
    discard();
    return false;
  }
  return true;
}

bool Output::finish() {
  if (descriptor_ < 0) {
    return flush();
  }
  writeBuffer();
  if (standard_) {
    descriptor_ = -1;
    return error_ == 0;
  }
  if (replacing_ && error_ == 0 && fsync(descriptor_) != 0) {
    fail(errno);
  }
  if (close(descriptor_) != 0) {
    fail(errno);
  }
  descriptor_ = -1;
  if (!replacing_) {
    return error_ == 0;
  }
  if (error_ == 0 && std::rename(pendingPath, replacedPath) != 0) {
    fail(errno);
  }
  if (error_ != 0) {
    discard();
    return false;
  }
  pendingExists = 0;
  replacing_ = false;
  restoreHandlers();
  char directory[sizeof pendingPath];
  static_cast<void>(splitPath(replacedPath, directory));
  syncDirectory(directory);
  return true;
}

void Output::discard() {
  if (descriptor_ >= 0 && !standard_) {
    static_cast<void>(close(descriptor_));
  }
  descriptor_ = -1;
  if (replacing_) {
    static_cast<void>(unlink(pendingPath));
    pendingExists = 0;
    replacing_ = false;
    restoreHandlers();
  }
}

}  // namespace qebpl
