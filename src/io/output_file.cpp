// The files that an Output opens by name (io/output.h): standard output, a
// file replaced whole through a temporary file beside it, or a file written
// straight; and the check that an output is not the file being read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "io/output.h"

namespace qebpl {

namespace {

// Every signal whose default action ends the process and that a user, a
// terminal, a timer or a limit sends; not those of a fault in the program
// itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), nor
// SIGKILL, which cannot be caught.
constexpr int kCleanupSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM,
                                   SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};

// The temporary file being written, for the signal handler to remove: the
// one state of the programs kept outside the objects that own it, as a
// handler can reach nothing else.
char pendingPath[4096];
volatile std::sig_atomic_t pendingExists = 0;

constexpr std::size_t kSignalCount = sizeof kCleanupSignals / sizeof kCleanupSignals[0];
struct sigaction previousActions[kSignalCount];

// Removes the temporary file, then ends the process by the signal as it
// would have ended without the handler.
void removePendingAndRaise(int signal) {
  if (pendingExists != 0) {
    static_cast<void>(unlink(pendingPath));
  }
  static_cast<void>(std::signal(signal, SIG_DFL));
  static_cast<void>(std::raise(signal));
}

}  // namespace

CleanupSignalsHeld::CleanupSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal : kCleanupSignals) {
    sigaddset(&held, signal);
  }
  static_cast<void>(sigprocmask(SIG_BLOCK, &held, &previous_));
}

// errno as the held call left it, whatever restoring the mask does to it.
CleanupSignalsHeld::~CleanupSignalsHeld() {
  const int error = errno;
  static_cast<void>(sigprocmask(SIG_SETMASK, &previous_, nullptr));
  errno = error;
}

namespace {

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
}

// After installHandlers: the actions as they were before it.
void restoreHandlers() {
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    static_cast<void>(sigaction(kCleanupSignals[i], &previousActions[i], nullptr));
  }
}

// The file that writing `name` replaces: the file a symbolic link leads to,
// so that the link stays; else the name itself.
std::string replacedFile(const char* name) {
  struct stat link {};
  if (lstat(name, &link) == 0 && S_ISLNK(link.st_mode)) {
    char* resolved = realpath(name, nullptr);
    if (resolved != nullptr) {
      std::string file(resolved);
      std::free(resolved);
      return file;
    }
  }
  return name;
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

bool Output::open(const char* name) {
  if (std::strcmp(name, "-") == 0) {
    standard_ = true;
    descriptor_ = STDOUT_FILENO;
    terminal_ = isatty(descriptor_) == 1;
    return true;
  }
  target_ = replacedFile(name);
  struct stat existing {};
  if (stat(target_.c_str(), &existing) != 0) {
    if (errno != ENOENT) {
      fail(errno);
      return false;
    }
    const mode_t mask = umask(0);  // a new file: 0666 less the umask
    static_cast<void>(umask(mask));
    return openReplacement(0666 & ~mask);
  }
  if (S_ISREG(existing.st_mode)) {
    // A file that may not be written is not replaced either.
    if (access(target_.c_str(), W_OK) != 0) {
      fail(errno);
      return false;
    }
    return openReplacement(existing.st_mode & 07777);
  }
  descriptor_ = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor_ < 0) {
    fail(errno);
    return false;
  }
  terminal_ = isatty(descriptor_) == 1;
  return true;
}

bool Output::openReplacement(mode_t mode) {
  if (pendingExists != 0) {  // one temporary file at a time
    fail(EBUSY);
    return false;
  }
  const std::size_t slash = target_.rfind('/');
  if (slash == std::string::npos) {
    directory_ = ".";
  } else {
    directory_ = slash == 0 ? "/" : target_.substr(0, slash);
  }
  // "DIRECTORY/.NAME.XXXXXX", NAME cut to 200 bytes.
  const std::string base = target_.substr(slash == std::string::npos ? 0 : slash + 1, 200);
  const int length = std::snprintf(pendingPath, sizeof pendingPath, "%s/.%s.XXXXXX",
                                   directory_.c_str(), base.c_str());
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof pendingPath) {
    fail(ENAMETOOLONG);
    return false;
  }
  installHandlers();
  {
    // Until the handler knows the file, no signal may end the process.
    const CleanupSignalsHeld held;
    descriptor_ = mkostemp(pendingPath, O_CLOEXEC);
    pendingExists = descriptor_ >= 0 ? 1 : 0;
  }
  if (descriptor_ < 0) {
    const int error = errno;
    fail(error);
    restoreHandlers();
    // A directory that is there but takes no new file (one that may not be
    // written, a read-only or a full file system); a missing one is the
    // output's own fault.
    temporaryFailed_ = error != ENOENT && error != ENOTDIR;
    return false;
  }
  replacing_ = true;
  if (fchmod(descriptor_, mode) != 0) {
    fail(errno);
    discard();
    return false;
  }
  return true;
}

bool Output::finish() {
  flush();
  if (descriptor_ < 0 || standard_) {  // a stream, or standard output: nothing to put in place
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
  if (replacing_ && error_ == 0 && std::rename(pendingPath, target_.c_str()) != 0) {
    fail(errno);
  }
  if (error_ != 0) {
    discard();
    return false;
  }
  if (replacing_) {
    endReplacing();
    syncDirectory(directory_.c_str());
  }
  return true;
}

void Output::discard() {
  if (descriptor_ >= 0 && !standard_) {
    static_cast<void>(close(descriptor_));
  }
  descriptor_ = -1;
  if (replacing_) {
    static_cast<void>(unlink(pendingPath));
    endReplacing();
  }
}

void Output::endReplacing() {
  pendingExists = 0;
  replacing_ = false;
  restoreHandlers();
}

}  // namespace qebpl
