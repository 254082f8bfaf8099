/*
 * Runs a program as a child process and collects its exit status and all it writes, and builds
 * workfiles on disk for it to read. The run functions prepare an argument vector and hand it to
 * one routine that forks, redirects both outputs into pipes, drains them and only then waits for
 * the child. Workfiles go into the scratch directory, which is also where the child runs unless
 * the caller names another, so a test can pass the tool a bare file name.
 */
#include "tool_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "language/build_workfile.h"
#include "scratch_root.h"

namespace qebpl::testing {

namespace {

// Reads both pipes to their end, so a large listing never blocks the child.
void drain(int outFd, int errFd, std::string& out, std::string& err) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      ADD_FAILURE() << "poll failed: " << std::strerror(errno);
      for (const pollfd& f : fds) {
        if (f.fd >= 0) {
          close(f.fd);  // a child still writing then ends instead of blocking
        }
      }
      return;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event counts, not just POLLIN: a closed pipe may report POLLHUP alone, and the read
      // that then returns 0 is what ends this stream.
      if (fds[i].fd < 0 || fds[i].revents == 0) {
        continue;
      }
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        close(fds[i].fd);
        // poll skips negative descriptors, so the other pipe can still be waited for alone.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

std::vector<char*> toolArgv(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(QEBPLLIST_PATH));
  for (const std::string& a : args) {
    argv.push_back(const_cast<char*>(a.c_str()));
  }
  argv.push_back(nullptr);
  return argv;
}

std::string scratchDir() {
  std::string dir = scratchRoot() + "/" + testFileName();
  // The result is not checked, so a directory that already exists is simply used again.
  mkdir(dir.c_str(), 0700);
  return dir;
}

namespace {

// Runs `program` with `argv` in `workDir`, with QEBPLLIST naming the built
// tool in its environment, and captures what it writes.
ToolResult runProgram(const char* program, std::vector<char*>& argv, const std::string& workDir) {
  int outPipe[2];
  int errPipe[2];
  ToolResult result;
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
    ADD_FAILURE() << "pipe failed";
    return result;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed: " << std::strerror(errno);
    for (const int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
      close(fd);
    }
    return result;
  }
  if (pid == 0) {
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    close(outPipe[0]);
    close(outPipe[1]);
    close(errPipe[0]);
    close(errPipe[1]);
    close_range(3, ~0U, 0);  // the program starts with standard input, output and error alone
    if (chdir(workDir.c_str()) != 0) {
      _exit(127);
    }
    setenv("QEBPLLIST", QEBPLLIST_PATH, 1);
    execv(program, argv.data());
    _exit(127);
  }
  // The parent must give up its write ends before draining; while it held them, the pipes would
  // never reach their end.
  close(outPipe[1]);
  close(errPipe[1]);
  // Draining comes before waitpid, since a child blocked on a full pipe would never exit.
  drain(outPipe[0], errPipe[0], result.out, result.err);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  // A child killed by signal 11, for example, gives 139.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return result;
}

}  // namespace

ToolResult runQebplList(const std::vector<std::string>& args, const std::string& dir) {
  std::vector<char*> argv = toolArgv(args);
  return runProgram(QEBPLLIST_PATH, argv, dir.empty() ? scratchDir() : dir);
}

ToolResult runShell(const std::string& script) {
  std::string name = "bash";
  std::string option = "-c";
  std::string text = script;
  std::vector<char*> argv = {name.data(), option.data(), text.data(), nullptr};
  return runProgram("/bin/bash", argv, scratchDir());
}

std::string writeWorkfile(std::string_view description, const std::string& name) {
  std::string bytes;
  std::string error;
  if (!description::buildWorkfile(description, bytes, error)) {
    // This marks the test as failed but does not leave the function, so the file is still written
    // and its path returned.
    ADD_FAILURE() << "bad workfile description: " << error;
  }
  std::string path = scratchDir() + "/" + name;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace qebpl::testing
