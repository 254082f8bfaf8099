// What mkworkfile writes, and never destroys: an output that names the file
// being read is refused; a regular output is replaced whole or not at all
// (a mistake in the description, a write that fails part way, a signal);
// other outputs are written straight; the modes of new and replaced files;
// the temporary copy of a stream in $TMPDIR; a standard output that fails
// after its first writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mkworkfile_script.h"

namespace qebpl::description {
namespace {

using testing::buildBytes;
using testing::readFile;
using testing::runScript;
using testing::ScriptResult;
using testing::writeFile;

std::string scratchDir() {
  return testing::scratchDir("mkworkfile_output_test");
}

constexpr char kDescription[] = "magic\nmaster 0 pru=3 key=1\nblock 6\nline seq=10 \"HELLO\"\n";

// A workfile of `bytes` pseudo-random bytes after the magic word: its
// description is many raw words, and takes a while to write.
std::string noisyWorkfile(std::size_t bytes) {
  std::string file = buildBytes("magic\nsize 8\n");
  std::uint64_t state = 0x9E3779B97F4A7C15U;
  while (file.size() < bytes) {
    state = state * 6364136223846793005U + 1442695040888963407U;
    file.push_back(static_cast<char>(state >> 56));
  }
  return file;
}

// The names in the scratch directory other than the test's own files.
constexpr char kListNames[] = "LC_ALL=C ls -A | grep -v '^\\.\\(script\\|out\\|err\\|mkerr\\)$'\n";

// Every spelling of the file being read as the output is refused, in both
// directions, with status 2, and neither file is touched.
TEST(MkworkfileOutput, TheFileBeingReadIsNeverTheOutput) {
  const std::string dir = scratchDir();
  const std::string workfile = buildBytes(kDescription);
  writeFile(dir + "/d.txt", kDescription);
  writeFile(dir + "/w.wf", workfile);
  const struct {
    const char* args;
    const char* output;
  } cases[] = {
      {"d.txt d.txt", "d.txt"},
      {"d.txt ./d.txt", "./d.txt"},
      {"d.txt hard.txt", "hard.txt"},
      {"d.txt soft.txt", "soft.txt"},
      {"- d.txt <d.txt", "d.txt"},
      {"-describe w.wf w.wf", "w.wf"},
      {"-describe w.wf ./w.wf", "./w.wf"},
      {"-describe w.wf hard.wf", "hard.wf"},
      {"-describe w.wf soft.wf", "soft.wf"},
      {"-describe - w.wf <w.wf", "w.wf"},
      {"-describe w.wf - >>w.wf", "-"},
      {"-map w.wf w.wf", "w.wf"},
      {"-map w.wf hard.wf", "hard.wf"},
      {"-map w.wf soft.wf", "soft.wf"},
      {"-map - w.wf <w.wf", "w.wf"},
      {"-map w.wf - >>w.wf", "-"},
  };
  for (const auto& c : cases) {
    const ScriptResult run = runScript(
        dir, std::string("ln -f d.txt hard.txt && ln -sf d.txt soft.txt && ln -f w.wf hard.wf && "
                         "ln -sf w.wf soft.wf && \"$MKWORKFILE\" ") +
                 c.args);
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_EQ(run.err,
              std::string("mkworkfile: ") + c.output + ": input and output are the same file\n")
        << c.args;
    EXPECT_EQ(readFile(dir + "/d.txt"), kDescription) << c.args;
    EXPECT_EQ(readFile(dir + "/w.wf"), workfile) << c.args;
  }
}

// A failure leaves the earlier output byte for byte and no temporary file:
// a mistake on the description's last line, a write that fails part way
// under a file size limit (SIGXFSZ ignored, and not), a read that fails.
TEST(MkworkfileOutput, AFailureLeavesTheEarlierOutputAsItWas) {
  const std::string dir = scratchDir();
  const std::string earlier = "the earlier output\n";
  writeFile(dir + "/bad.txt", std::string(kDescription) + "line \"A\\x00\"\n");
  writeFile(dir + "/big.txt", std::string(kDescription) + "size 200000\n");
  writeFile(dir + "/big.wf", noisyWorkfile(200000));
  const struct {
    const char* script;
    int status;
    std::string err;
  } cases[] = {
      {"\"$MKWORKFILE\" bad.txt out", 2, "mkworkfile: bad.txt:5: NUL cannot be encoded\n"},
      {"(trap '' XFSZ; ulimit -f 20; exec \"$MKWORKFILE\" big.txt out)", 2,
       std::string("mkworkfile: out: ") + std::strerror(EFBIG) + "\n"},
      {"(trap '' XFSZ; ulimit -f 20; exec \"$MKWORKFILE\" -describe big.wf out)", 2,
       std::string("mkworkfile: out: ") + std::strerror(EFBIG) + "\n"},
      {"(ulimit -f 20; exec \"$MKWORKFILE\" -describe big.wf out)", 128 + SIGXFSZ, ""},
      {"\"$MKWORKFILE\" . out", 2, std::string("mkworkfile: .: ") + std::strerror(EISDIR) + "\n"},
      {"\"$MKWORKFILE\" -map . out", 2,
       std::string("mkworkfile: .: ") + std::strerror(EISDIR) + "\n"},
      {"(trap '' XFSZ; ulimit -f 4; exec \"$MKWORKFILE\" -map big.wf out)", 2,
       std::string("mkworkfile: out: ") + std::strerror(EFBIG) + "\n"},
  };
  for (const auto& c : cases) {
    writeFile(dir + "/out", earlier);
    const ScriptResult run =
        runScript(dir, std::string(c.script) + " 2>.mkerr\necho $?\n" + kListNames);
    EXPECT_EQ(readFile(dir + "/.mkerr"), c.err) << c.script;
    EXPECT_EQ(readFile(dir + "/out"), earlier) << c.script;
    EXPECT_EQ(run.out, std::to_string(c.status) + "\nbad.txt\nbig.txt\nbig.wf\nout\n") << c.script;
  }
}

// Each signal that ends the process while the description is written (its temporary
// file exists) ends mkworkfile by the signal and leaves no temporary file; the
// earlier output stays. A run that ends before the signal reaches it (on a
// busy machine the poll may see its temporary file late) is tried again.
TEST(MkworkfileOutput, ASignalWhileWritingLeavesNoTemporaryFile) {
  const std::string dir = scratchDir();
  writeFile(dir + "/big.wf", noisyWorkfile(8000000));
  // Every signal that ends the process and that a user or the system sends.
  const struct {
    const char* name;
    int number;
  } signals[] = {
      {"HUP", SIGHUP},   {"INT", SIGINT},   {"QUIT", SIGQUIT},     {"TERM", SIGTERM},
      {"PIPE", SIGPIPE}, {"ALRM", SIGALRM}, {"USR1", SIGUSR1},     {"USR2", SIGUSR2},
      {"PROF", SIGPROF}, {"XCPU", SIGXCPU}, {"VTALRM", SIGVTALRM}, {"XFSZ", SIGXFSZ},
  };
  for (const auto& signal : signals) {
    // ulimit -c 0: SIGQUIT and SIGXCPU would leave a core file.
    const ScriptResult run =
        runScript(dir, std::string("set -m\n"
                                   "ulimit -c 0\n"
                                   "for attempt in 1 2 3 4 5; do\n"
                                   "  echo earlier > out.txt\n"
                                   "  \"$MKWORKFILE\" -describe big.wf out.txt &\n"
                                   "  for ((i = 0; i < 2000; ++i)); do\n"
                                   "    ls -A | grep -q '^\\.out\\.txt\\.' && break\n"
                                   "    sleep 0.005\n"
                                   "  done\n"
                                   "  kill -") +
                           signal.name +
                           " $! 2> /dev/null\n"
                           "  wait $!\n"
                           "  status=$?\n"
                           "  [ $status -ne 0 ] && break\n"
                           "done\n"
                           "echo $status\n" +
                           kListNames);
    // Ended by the same signal, with the temporary file gone.
    EXPECT_EQ(run.out, std::to_string(128 + signal.number) + "\nbig.wf\nout.txt\n") << signal.name;
    EXPECT_EQ(readFile(dir + "/out.txt"), "earlier\n") << signal.name;
  }
}

// A new file gets 0666 less the umask, a replaced one keeps its permission
// bits; a symbolic link stays and its file is replaced; a file that may not
// be written is refused.
TEST(MkworkfileOutput, ModesOfNewAndReplacedFiles) {
  const std::string dir = scratchDir();
  writeFile(dir + "/d.txt", kDescription);
  const ScriptResult run =
      runScript(dir,
                "umask 027 && \"$MKWORKFILE\" d.txt new.wf && stat -c %a new.wf\n"
                "umask 077 && \"$MKWORKFILE\" d.txt new2.wf && stat -c %a new2.wf\n"
                "echo x > old.wf && chmod 654 old.wf\n"
                "umask 077 && \"$MKWORKFILE\" d.txt old.wf && stat -c %a old.wf\n"
                "echo x > target.wf && chmod 640 target.wf && ln -s target.wf link.wf\n"
                "\"$MKWORKFILE\" d.txt link.wf && test -L link.wf && stat -c %a target.wf\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "640\n600\n654\n640\n");
  EXPECT_EQ(readFile(dir + "/old.wf"), buildBytes(kDescription));
  EXPECT_EQ(readFile(dir + "/target.wf"), buildBytes(kDescription));
  if (geteuid() != 0) {
    const ScriptResult locked = runScript(dir,
                                          "echo x > ro.wf && chmod 444 ro.wf && "
                                          "\"$MKWORKFILE\" d.txt ro.wf");
    EXPECT_EQ(locked.status, 2);
    EXPECT_EQ(locked.err, std::string("mkworkfile: ro.wf: ") + std::strerror(EACCES) + "\n");
    EXPECT_EQ(readFile(dir + "/ro.wf"), "x\n");
  }
}

// Outputs that are not regular files are written straight: standard output,
// /dev/null, a pipe, a FIFO.
TEST(MkworkfileOutput, OtherOutputsAreWrittenStraight) {
  const std::string dir = scratchDir();
  const std::string workfile = buildBytes(kDescription);
  writeFile(dir + "/d.txt", kDescription);
  writeFile(dir + "/w.wf", workfile);
  const ScriptResult run =
      runScript(dir,
                "\"$MKWORKFILE\" d.txt - > stdout.wf && \"$MKWORKFILE\" d.txt /dev/null &&\n"
                "\"$MKWORKFILE\" d.txt - | cat > pipe.wf &&\n"
                "mkfifo fifo && { cat fifo > fifo.wf & } && \"$MKWORKFILE\" d.txt fifo && wait &&\n"
                "\"$MKWORKFILE\" -describe w.wf /dev/null &&\n"
                "\"$MKWORKFILE\" -describe w.wf - | cat > w.txt\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (const char* name : {"stdout.wf", "pipe.wf", "fifo.wf"}) {
    EXPECT_EQ(readFile(dir + "/" + name), workfile) << name;
  }
  EXPECT_EQ(buildBytes(readFile(dir + "/w.txt")), workfile);
}

// A stream to describe is copied into $TMPDIR (else /tmp); where no copy can
// be made, the line says where, and the status is 2.
TEST(MkworkfileOutput, TheCopyOfAStreamGoesToTmpdir) {
  const std::string dir = scratchDir();
  const std::string workfile = buildBytes(kDescription);
  writeFile(dir + "/w.wf", workfile);
  const ScriptResult missing =
      runScript(dir, "cat w.wf | TMPDIR=\"$PWD/none\" \"$MKWORKFILE\" -describe - d.txt");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "mkworkfile: -: cannot keep a temporary copy in " + dir +
                             "/none: " + std::strerror(ENOENT) + "\n");
  const ScriptResult kept = runScript(
      dir,
      "mkdir copies && cat w.wf | TMPDIR=\"$PWD/copies\" \"$MKWORKFILE\" -describe - d.txt"
      " && ls -A copies");
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(kept.out, "");
  EXPECT_EQ(buildBytes(readFile(dir + "/d.txt")), workfile);
}

// A stream of many transfers, the last one short, is described as the same
// bytes in a regular file are.
TEST(MkworkfileOutput, AStreamIsDescribedAsTheFile) {
  const std::string dir = scratchDir();
  writeFile(dir + "/big.wf", noisyWorkfile(200003));
  const ScriptResult run =
      runScript(dir,
                "cat big.wf | \"$MKWORKFILE\" -describe - pipe.txt && "
                "\"$MKWORKFILE\" -describe big.wf file.txt && cmp pipe.txt file.txt");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(readFile(dir + "/file.txt").find("size 200003"), std::string::npos);
}

// A file longer than any description builds is refused before anything is
// written; a file sparse past 1 GiB costs no disk.
TEST(MkworkfileOutput, AFileTooLongToDescribe) {
  const std::string dir = scratchDir();
  const ScriptResult run =
      runScript(dir,
                "truncate -s 1073741825 huge && \"$MKWORKFILE\" -describe huge d.txt\n"
                "echo $? >&2\nrm huge\n" +
                    std::string(kListNames));
  EXPECT_EQ(run.err,
            "mkworkfile: huge: longer than 1073741824 bytes, the most a description builds\n2\n");
  EXPECT_EQ(run.out, "");
}

// The reason of the call that failed, made to fail by strace: a read of the
// file to describe or of the description, the sync and the rename that put
// the output in place; a file that gives less than its size said has
// shrunk. The earlier output stays and no temporary file is left.
TEST(MkworkfileOutput, TheReasonOfTheCallThatFailed) {
  if (std::system("strace -o /dev/null true > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is not installed or cannot trace here";
  }
  const std::string dir = scratchDir();
  writeFile(dir + "/w.wf", buildBytes(kDescription));
  writeFile(dir + "/d.txt", kDescription);
  // LeakSanitizer, in a sanitized build, cannot run under ptrace.
  const std::string strace =
      "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -o /dev/null ";
  const struct {
    std::string command;
    std::string err;
  } cases[] = {
      {strace + "-P \"$PWD/w.wf\" -e trace=pread64 -e inject=pread64:retval=0 \"$MKWORKFILE\" "
                "-describe w.wf out",
       "mkworkfile: w.wf: the file shrank while it was read: it ends at byte 0, not at byte " +
           std::to_string(buildBytes(kDescription).size()) + " as its size said\n"},
      {strace + "-P \"$PWD/w.wf\" -e trace=pread64 -e inject=pread64:error=EIO \"$MKWORKFILE\" "
                "-describe "
                "w.wf out",
       std::string("mkworkfile: w.wf: ") + std::strerror(EIO) + "\n"},
      {strace +
           "-P \"$PWD/d.txt\" -e trace=read -e inject=read:error=EIO \"$MKWORKFILE\" d.txt out",
       std::string("mkworkfile: d.txt: ") + std::strerror(EIO) + "\n"},
      {strace + "-e trace=fsync -e inject=fsync:error=EIO \"$MKWORKFILE\" d.txt out",
       std::string("mkworkfile: out: ") + std::strerror(EIO) + "\n"},
      {strace + "-e trace=rename -e inject=rename:error=EXDEV \"$MKWORKFILE\" -describe w.wf out",
       std::string("mkworkfile: out: ") + std::strerror(EXDEV) + "\n"},
  };
  for (const auto& c : cases) {
    writeFile(dir + "/out", "the earlier output\n");
    const ScriptResult run =
        runScript(dir, c.command + " 2>.mkerr\necho $?\n" + std::string(kListNames));
    EXPECT_EQ(readFile(dir + "/.mkerr"), c.err) << c.command;
    EXPECT_EQ(run.out, "2\nd.txt\nout\nw.wf\n") << c.command;
    EXPECT_EQ(readFile(dir + "/out"), "the earlier output\n") << c.command;
  }
}

// Standard output that fails after its first writes succeeded: a file size
// limit of 64 KiB lets the first buffers out and stops a later one.
TEST(MkworkfileOutput, StandardOutputCutShortPartWay) {
  const std::string dir = scratchDir();
  writeFile(dir + "/big.wf", noisyWorkfile(400000));
  writeFile(dir + "/big.txt", std::string(kDescription) + "size 400000\n");
  for (const char* args : {"-describe big.wf -", "big.txt -"}) {
    for (const char* limit : {"4", "64"}) {
      const ScriptResult run = runScript(dir, std::string("(trap '' XFSZ; ulimit -f ") + limit +
                                                  "; exec \"$MKWORKFILE\" " + args + " > cut)");
      EXPECT_EQ(run.status, 2) << args << " " << limit;
      EXPECT_EQ(run.err, "mkworkfile: error writing standard output\n") << args << " " << limit;
      EXPECT_EQ(readFile(dir + "/cut").size(), std::stoul(limit) * 1024) << args << " " << limit;
    }
  }
}

}  // namespace
}  // namespace qebpl::description
