#include "io/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace qebpl {

namespace {

// The temporary file being written, for the signal handler to remove.
char pendingPath[4096];
volatile std::sig_atomic_t pendingExists = 0;

constexpr int kCleanupSignals[] = {SIGHUP, SIGINT, SIGTERM, SIGXFSZ};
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

// The directory part of `path` ("." when it has none) and its last part.
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that writing `name` replaces: the file a symbolic link leads to,
// so that the link stays; else the name itself.
std::string replacedFile(const char* name) {
  struct stat link {};
  if (lstat(name, &link) == 0 && S_ISLNK(link.st_mode)) {
    char* resolved = realpath(name, nullptr);
    if (resolved != nullptr) {
      std::string target(resolved);
      std::free(resolved);
      return target;
    }
  }
  return name;
}

// Syncs the directory that holds a renamed file, so that the rename lasts;
// a file system that cannot sync a directory still has the file.
void syncDirectory(const std::string& directory) {
  const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

OutputFile::~OutputFile() {
  discard();
}

bool OutputFile::open(const char* name) {
  buffer_ = std::make_unique<char[]>(kBufferBytes);
  if (std::strcmp(name, "-") == 0) {
    standard_ = true;
    descriptor_ = STDOUT_FILENO;
    return true;
  }
  const std::string target = replacedFile(name);
  struct stat existing {};
  if (stat(target.c_str(), &existing) != 0) {
    if (errno != ENOENT) {
      fail(errno);
      return false;
    }
    return openReplacement(target, -1);
  }
  if (S_ISREG(existing.st_mode)) {
    // A file that may not be written is not replaced either.
    if (access(target.c_str(), W_OK) != 0) {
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
  return true;
}

bool OutputFile::openReplacement(const std::string& target, int permissions) {
  if (pendingExists != 0) {  // one temporary file at a time
    fail(EBUSY);
    return false;
  }
  const std::string pattern =
      directoryOf(target) + "/." + baseOf(target).substr(0, 200) + ".XXXXXX";
  if (pattern.size() >= sizeof pendingPath) {
    fail(ENAMETOOLONG);
    return false;
  }
  std::memcpy(pendingPath, pattern.c_str(), pattern.size() + 1);
  installHandlers();
  descriptor_ = mkostemp(pendingPath, O_CLOEXEC);
  if (descriptor_ < 0) {
    fail(errno);
    restoreHandlers();
    return false;
  }
  pendingExists = 1;
  replacing_ = true;
  target_ = target;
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

bool OutputFile::put(const char* data, std::size_t count) {
  while (error_ == 0 && count > 0) {
    const std::size_t room = kBufferBytes - used_;
    const std::size_t chunk = count < room ? count : room;
    std::memcpy(buffer_.get() + used_, data, chunk);
    used_ += chunk;
    data += chunk;
    count -= chunk;
    if (used_ == kBufferBytes) {
      writeOut();
    }
  }
  return error_ == 0;
}

void OutputFile::writeOut() {
  std::size_t done = 0;
  while (error_ == 0 && done < used_) {
    const ssize_t count = write(descriptor_, buffer_.get() + done, used_ - done);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      fail(count < 0 ? errno : EIO);
      break;
    }
    done += static_cast<std::size_t>(count);
  }
  used_ = 0;
}

bool OutputFile::commit() {
  if (descriptor_ < 0) {
    return error_ == 0;
  }
  writeOut();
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
  if (error_ == 0 && std::rename(pendingPath, target_.c_str()) != 0) {
    fail(errno);
  }
  if (error_ != 0) {
    discard();
    return false;
  }
  pendingExists = 0;
  replacing_ = false;
  restoreHandlers();
  syncDirectory(directoryOf(target_));
  return true;
}

void OutputFile::discard() {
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
