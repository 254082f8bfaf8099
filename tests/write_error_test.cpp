// Standard output that cannot be written, end to end with the built tool: a
// full device and a pipe whose reader is gone. A listing that did not reach
// its reader must never end with the status of a complete one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "format/layout.h"
#include "io/output.h"
#include "tool_process.h"

namespace qebpl::testing {
namespace {

constexpr char kWriteErrorMessage[] = "QEBPLList: error writing standard output\n";

// Blank escapes of 63, five to a text word, in every text word a record can
// have: a line of 19530 blanks.
std::string longBlankRecord(int seq) {
  std::string line = "line seq=" + std::to_string(seq) + " codes";
  for (int i = 0; i < kMaxTextWords * kWordChars / 2; ++i) {
    line += " 00 77";
  }
  return line + "\n";
}

// One block of 16 records of the most words, listed four times through four
// subindex entries: about 1.2 MB of listing.
std::string largeDescription() {
  std::string description = "magic\nmaster 0 pru=3 key=1\nsubindex 3\n";
  for (int j = 1; j <= 4; ++j) {
    description += "entry " + std::to_string(j) + " pru=6 key=" + std::to_string(j) + "\n";
  }
  description += "block 6\n";
  for (int k = 1; k <= 16; ++k) {
    description += longBlankRecord(k);
  }
  return description;
}

struct Listing {
  const char* name;
  std::vector<std::string> args;
};

// The three outputs that must all fail alike: one needing many buffers, one
// line, and the usage text (whose status would otherwise be 1).
std::vector<Listing> listings() {
  return {
      {"large listing", {"-s", "full", writeWorkfile(largeDescription(), "large")}},
      {"one line",
       {writeWorkfile(std::string(kOneBlock) + "block 6\nline seq=10 \"HELLO\"\n", "one")}},
      {"usage text", {"-help"}},
  };
}

// How the child treats SIGPIPE: an ignored signal stays ignored across exec.
enum class SigPipe { ignored, standard };

struct Outcome {
  bool exited = false;
  int status = -1;  // the exit status, when it exited
  int signal = 0;   // the signal that ended it, when it did not
  std::string err;  // standard error, every byte
};

// Runs QEBPLList with `args` in the test's scratch directory, with `stdoutFd`
// as its standard output and its standard error read into the outcome.
Outcome runWithStandardOutput(const std::vector<std::string>& args, int stdoutFd, SigPipe sigPipe) {
  Outcome outcome;
  std::vector<char*> argv = toolArgv(args);
  const std::string dir = scratchDir();
  int errPipe[2];
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    return outcome;
  }

  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    static_cast<void>(signal(SIGPIPE, sigPipe == SigPipe::ignored ? SIG_IGN : SIG_DFL));
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipeSignal, nullptr);
    if (dup2(stdoutFd, STDOUT_FILENO) < 0 || dup2(errPipe[1], STDERR_FILENO) < 0 ||
        chdir(dir.c_str()) != 0) {
      _exit(127);
    }
    execv(QEBPLLIST_PATH, argv.data());
    _exit(127);
  }
  close(errPipe[1]);
  char buffer[4096];
  for (ssize_t n; (n = read(errPipe[0], buffer, sizeof buffer)) > 0;) {
    outcome.err.append(buffer, static_cast<std::size_t>(n));
  }
  close(errPipe[0]);
  int wstatus = 0;
  if (pid < 0 || waitpid(pid, &wstatus, 0) != pid) {
    ADD_FAILURE() << "fork or wait failed";
    return outcome;
  }
  outcome.exited = WIFEXITED(wstatus);
  outcome.status = outcome.exited ? WEXITSTATUS(wstatus) : -1;
  outcome.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  return outcome;
}

// Runs the tool on the write end of a pipe whose read end is already closed.
Outcome runIntoPipeWithoutReader(const std::vector<std::string>& args, SigPipe sigPipe) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  close(fds[0]);
  Outcome outcome = runWithStandardOutput(args, fds[1], sigPipe);
  close(fds[1]);
  return outcome;
}

// The fixture is only worth its name if its listing needs several flushes.
TEST(WriteError, LargeListingFillsSeveralBuffers) {
  const ToolResult result = runQebplList(listings()[0].args);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_GT(result.out.size(), 4 * Output::kBufferBytes);
  const std::string firstLine = "000001.000000=" + std::string(19530, ' ') + "\n";
  EXPECT_EQ(result.out.substr(0, firstLine.size()), firstLine);
}

TEST(WriteError, FullDeviceGivesStatus2AndOneMessage) {
  for (const Listing& listing : listings()) {
    SCOPED_TRACE(listing.name);
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0) << "cannot open /dev/full";
    const Outcome outcome = runWithStandardOutput(listing.args, full, SigPipe::standard);
    close(full);
    EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.signal;
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, kWriteErrorMessage);
  }
}

TEST(WriteError, PipeWithoutReaderGivesStatus2WhenSigpipeIsIgnored) {
  for (const Listing& listing : listings()) {
    SCOPED_TRACE(listing.name);
    const Outcome outcome = runIntoPipeWithoutReader(listing.args, SigPipe::ignored);
    EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.signal;
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, kWriteErrorMessage);
  }
}

TEST(WriteError, PipeWithoutReaderEndsTheProcessBySigpipe) {
  for (const Listing& listing : listings()) {
    SCOPED_TRACE(listing.name);
    const Outcome outcome = runIntoPipeWithoutReader(listing.args, SigPipe::standard);
    EXPECT_FALSE(outcome.exited) << "exited with status " << outcome.status;
    EXPECT_EQ(outcome.signal, SIGPIPE);
    EXPECT_EQ(outcome.err, "");
  }
}

// A file size limit lets the first writes out and stops a later one: at
// 4 KiB inside the first buffer, at 64 KiB after the whole first buffer got
// out. The listing is cut at the limit, and the status still says so.
TEST(WriteError, OutputCutShortPartWayGivesStatus2AndOneMessage) {
  const std::string large = listings()[0].args.back();
  for (const char* limit : {"4", "64"}) {
    SCOPED_TRACE(limit);
    const ToolResult result =
        runShell(std::string("(trap '' XFSZ; ulimit -f ") + limit +
                 "; exec \"$QEBPLLIST\" -s full " + large + " > cut); echo $?; stat -c %s cut");
    EXPECT_EQ(result.err, kWriteErrorMessage);
    EXPECT_EQ(result.out, "2\n" + std::to_string(std::stoul(limit) * 1024) + "\n");
  }
}

}  // namespace
}  // namespace qebpl::testing
