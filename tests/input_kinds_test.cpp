// Every kind of input end to end: a workfile read through a pipe, a FIFO or
// a process substitution lists exactly as the same bytes in a regular file;
// an endless stream is read only as far as the listing needs; failures to
// open or read name the system's reason on standard error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tool_process.h"

namespace qebpl::testing {
namespace {

// Two master entries; the second subindex lies before the first in the file
// and names a block before its own, so that a forward-only input must serve
// reads behind what it has read. Block 40 is placed two words early. The
// file ends with the subindex at PRU 60, whole.
constexpr char kScattered[] = R"(
magic
master 0 pru=60 key=1
master 1 pru=3 key=20
subindex 60
entry 1 pru=40 key=1
entry 2 pru=6 key=10
subindex 3
entry 1 pru=23 key=20
block 6
line seq=10 "block six, first line"
line seq=10 frac=50000 skip53 "a line that is not listed"
line seq=11 "    indented by four"
block 23
line seq=20 "block 23"
block 40
line seq=1 frac=1 "Block Forty"
line seq=2 codes 00 77 00 12 71 01 02 03
size 31744
)";

// A whole block, then one cut by the end of the file in the middle of its
// third line: a stream's last transfer comes up short after earlier ones
// that were whole.
constexpr char kCutAfterABlock[] = R"(
magic
master 0 pru=3 key=1
subindex 3
entry 1 pru=6 key=1
entry 2 pru=30 key=2
block 6
line seq=1 "the first block, whole"
line seq=2 "its second line"
block 30
line seq=3 "the last block, cut by the end of the file"
line seq=4 "a line the file still holds"
line seq=5 "a line past the end of the file"
size 14944
)";

const char* const kStyles[][2] = {{"-s", "normal"}, {"-s", "full"}, {"-d", "3"}};

std::string shellQuote(const std::string& text) {
  return "'" + text + "'";
}

// The script `body` run with $wf naming the workfile and $opts holding the
// options.
std::string withWorkfileAndOptions(const std::string& wf, const std::string& options,
                                   const char* body) {
  return "wf=" + wf + "; opts='" + options + "'; " + body;
}

TEST(InputKinds, PipeFifoAndSubstitutionListAsTheFile) {
  const struct {
    const char* description;
    const char* shows;  // a line of the listing that the file gives
    const char* cut;    // the part the file's end cuts, if any
  } workfiles[] = {
      {kScattered, "Block Forty", nullptr},
      {kCutAfterABlock, "=a line pa\n", "the text block at PRU 30"},
  };
  const struct {
    const char* body;
    const char* name;  // the workfile as the tool names it
  } bodies[] = {
      {"cat \"$wf\" | \"$QEBPLLIST\" $opts /dev/stdin", "/dev/stdin"},
      {"\"$QEBPLLIST\" $opts <(cat \"$wf\")", "/dev/fd/63"},
      {"rm -f fifo && mkfifo fifo && { cat \"$wf\" > fifo & } && \"$QEBPLLIST\" $opts fifo",
       "fifo"},
  };
  for (const auto& workfile : workfiles) {
    const std::string wf = shellQuote(writeWorkfile(workfile.description, "wf"));
    for (const auto& style : kStyles) {
      const std::string options = std::string(style[0]) + " " + style[1];
      const ToolResult file = runQebplList({style[0], style[1], "wf"}, scratchDir());
      ASSERT_EQ(file.status, 0);
      ASSERT_NE(file.out.find(workfile.shows), std::string::npos) << file.out;
      const auto warnings = [&](const std::string& name) {
        return workfile.cut == nullptr ? std::string()
                                       : "QEBPLList: warning: " + name + ": the file ends inside " +
                                             workfile.cut + "\n";
      };
      ASSERT_EQ(file.err, warnings("wf"));
      for (const auto& body : bodies) {
        const std::string script = withWorkfileAndOptions(wf, options, body.body);
        const ToolResult piped = runShell(script);
        EXPECT_EQ(piped.out, file.out) << script;
        EXPECT_EQ(piped.status, 0) << script;
        if (std::string(body.name) != "/dev/fd/63") {  // the shell chooses its number
          EXPECT_EQ(piped.err, warnings(body.name)) << script;
        } else {
          EXPECT_EQ(piped.err.empty(), workfile.cut == nullptr) << script;
        }
      }
    }
  }
}

// The streams never end: the tool must stop reading once it has what it
// needs. `timeout` bounds a run that would not.
TEST(InputKinds, EndlessStreamsAreReadOnlyAsFarAsNeeded) {
  const std::string wf = shellQuote(writeWorkfile(kScattered, "wf"));
  const ToolResult zeros = runShell("cat /dev/zero | timeout 20 \"$QEBPLLIST\" /dev/stdin");
  EXPECT_EQ(zeros.out, "First word is not QEBPLOVEX2\nUnable to open /dev/stdin\n");
  EXPECT_EQ(zeros.status, 2);
  EXPECT_EQ(zeros.err, "QEBPLList: /dev/stdin: not a workfile: its first word is not QEBPLOVEX2\n");

  const ToolResult file = runQebplList({"wf"}, scratchDir());
  const ToolResult followed =
      runShell("(cat " + wf + "; cat /dev/zero) | timeout 20 \"$QEBPLLIST\" /dev/stdin");
  EXPECT_EQ(followed.out, file.out);
  EXPECT_EQ(followed.status, 0);
  EXPECT_EQ(followed.err, "");
}

// A pipe shared with the next reader gives the tool only the bytes its walk
// reads (the file ends with the subindex at PRU 60, the furthest part read):
// what follows is left for the next reader, here wc. The pipe holds all of
// its bytes before the tool starts, so that a read of more than the tool
// needs would take them; its writer stays open (a pipe without one cannot
// be opened by name) until wc reads it to its end.
TEST(InputKinds, ASharedPipeIsReadNoFurtherThanNeeded) {
  const std::string wf = shellQuote(writeWorkfile(kScattered, "wf"));
  const ToolResult file = runQebplList({"wf"}, scratchDir());
  const ToolResult shared = runShell(
      "rm -f shared && mkfifo shared && exec 3<>shared 4<shared && rm shared && cat " + wf +
      " >&3 && head -c 5000 /dev/zero >&3 && "
      "{ timeout 20 \"$QEBPLLIST\" /dev/stdin; exec 3>&-; wc -c; } <&4");
  EXPECT_EQ(shared.out, file.out + "5000\n");
  EXPECT_EQ(shared.err, "");
  EXPECT_EQ(shared.status, 0);
}

TEST(InputKinds, DirectoryGivesTheOpeningMessagesAndItsReason) {
  const ToolResult result = runShell("mkdir -p dir && \"$QEBPLLIST\" dir");
  EXPECT_EQ(result.out, "First word is not QEBPLOVEX2\nUnable to open dir\n");
  EXPECT_EQ(result.err, "QEBPLList: dir: Is a directory\n");
  EXPECT_EQ(result.status, 2);
}

TEST(InputKinds, UnreadableFileGivesItsReason) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "root reads a file of mode 000";
  }
  const ToolResult result = runShell("touch locked && chmod 000 locked && \"$QEBPLLIST\" locked");
  EXPECT_EQ(result.out, "Unable to open locked\n");
  EXPECT_EQ(result.err, "QEBPLList: locked: Permission denied\n");
  EXPECT_EQ(result.status, 2);
}

// The temporary file that keeps a stream: with no descriptor left to make it
// (the tool has 0 to 2 and the workfile), and with a file size limit that
// lets it keep the header and the master index but not the first subindex.
TEST(InputKinds, TemporaryFileFailuresGiveTheReasonAndStatus2) {
  const std::string wf = shellQuote(writeWorkfile(kScattered, "wf"));
  const ToolResult noDescriptor =
      runShell("cat " + wf + " | (ulimit -n 4; TMPDIR=/tmp exec \"$QEBPLLIST\" /dev/stdin)");
  EXPECT_EQ(noDescriptor.out, "First word is not QEBPLOVEX2\nUnable to open /dev/stdin\n");
  EXPECT_EQ(noDescriptor.err,
            "QEBPLList: /dev/stdin: cannot keep a temporary copy in /tmp: Too many open files\n");
  EXPECT_EQ(noDescriptor.status, 2);

  const ToolResult tooLarge = runShell(
      "cat " + wf + " | (trap '' XFSZ; ulimit -f 1; TMPDIR=. exec \"$QEBPLLIST\" -d 1 /dev/stdin)");
  EXPECT_EQ(tooLarge.out,
            "Dumping master index\n"
            "  format=0  nlines=0  pru=60  *L=1\n"
            "  format=0  nlines=0  pru=3  *L=20\n");
  EXPECT_EQ(tooLarge.err,
            "QEBPLList: /dev/stdin: cannot keep a temporary copy in .: File too large\n");
  EXPECT_EQ(tooLarge.status, 2);
}

// The copy of a stream goes to $TMPDIR when it is set (and not empty), else
// to /tmp, and is gone as soon as it is made.
TEST(InputKinds, TheCopyOfAStreamGoesToTmpdir) {
  const std::string wf = shellQuote(writeWorkfile(kScattered, "wf"));
  const ToolResult inPlace = runQebplList({"wf"});
  ASSERT_EQ(inPlace.status, 0);
  const ToolResult missing =
      runShell("cat " + wf + " | TMPDIR=\"$PWD/none\" \"$QEBPLLIST\" /dev/stdin");
  EXPECT_EQ(missing.out, "First word is not QEBPLOVEX2\nUnable to open /dev/stdin\n");
  EXPECT_EQ(missing.err, "QEBPLList: /dev/stdin: cannot keep a temporary copy in " + scratchDir() +
                             "/none: " + std::strerror(ENOENT) + "\n");
  EXPECT_EQ(missing.status, 2);
  const struct {
    const char* tmpdir;
    const char* left;  // the directory that must stay empty
  } kept[] = {
      {"TMPDIR=\"$PWD/copies\"", "copies"}, {"TMPDIR=", "copies"}, {"unset TMPDIR;", "copies"}};
  for (const auto& k : kept) {
    const ToolResult piped = runShell("mkdir -p copies && cat " + wf + " | (" + k.tmpdir +
                                      " \"$QEBPLLIST\" /dev/stdin) && ls -A " + k.left);
    EXPECT_EQ(piped.out, inPlace.out) << k.tmpdir;
    EXPECT_EQ(piped.err, "") << k.tmpdir;
    EXPECT_EQ(piped.status, 0) << k.tmpdir;
  }
}

}  // namespace
}  // namespace qebpl::testing
