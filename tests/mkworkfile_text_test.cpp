// mkworkfile -text as a command: its command line, its messages on standard
// error with the text's name and line, and its output written as every
// output of mkworkfile (refused when it is the file read, left as it was on
// a mistake, "-" standard input and output).
#include <gtest/gtest.h>

#include <string>

#include "mkworkfile_script.h"

namespace qebpl::description {
namespace {

using testing::readFile;
using testing::runScript;
using testing::ScriptResult;
using testing::writeFile;

std::string scratchDir() {
  return testing::scratchDir("mkworkfile_text_test");
}

constexpr char kUsageHint[] = " (mkworkfile -help shows the usage)\n";

TEST(MkworkfileText, WrongCommandLines) {
  const std::string dir = scratchDir();
  const struct {
    const char* args;
    std::string what;
  } cases[] = {
      {"-text", "-text needs a TEXT and a WORKFILE"},
      {"-text t.lst", "-text needs a TEXT and a WORKFILE"},
      {"-text -s off t.lst", "-text needs a TEXT and a WORKFILE"},
      {"-text -s", "-s needs off, normal or full"},
      {"-text -s Off t.lst w.wf", "-s takes off, normal or full, not Off"},
      {"-text t.lst w.wf extra", "unexpected argument extra"},
      {"-text -s off -s full t.lst w.wf", "unexpected argument t.lst"},
  };
  for (const auto& c : cases) {
    const ScriptResult run = runScript(dir, std::string("\"$MKWORKFILE\" ") + c.args);
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_EQ(run.err, "mkworkfile: " + c.what + kUsageHint) << c.args;
    EXPECT_EQ(run.out, "") << c.args;
  }
}

// A mistake names the text and its line, ends with status 2 and leaves the
// earlier output as it was; the text read is never the output.
TEST(MkworkfileText, MistakesLeaveTheOutput) {
  const std::string dir = scratchDir();
  writeFile(dir + "/falls.lst", "10=a\n5=b\n");
  writeFile(dir + "/high.txt", "fine\nbad \xC3\xA9\n");
  writeFile(dir + "/long.txt", "short\n" + std::string(620, 'a') + "\n");
  const struct {
    const char* args;
    std::string err;
  } cases[] = {
      {"-text falls.lst out",
       "mkworkfile: falls.lst:2: sequence number 5 does not rise above 10, the number of line 1\n"},
      {"-text -s full - out <falls.lst",
       "mkworkfile: -:2: sequence number 5 does not rise above 10, the number of line 1\n"},
      {"-text -s off high.txt out",
       "mkworkfile: high.txt:2: column 5: byte 0xC3 cannot be encoded: a line holds the bytes "
       "01-7F\n"},
      {"-text high.txt out",
       "mkworkfile: high.txt:1: column 1: a sequence number and '=' expected (-s off takes lines "
       "without them)\n"},
      {"-text -s off long.txt out",
       "mkworkfile: long.txt:2: the line needs 63 words (620 characters after the number), a "
       "record holds at most 62\n"},
      {"-text falls.lst falls.lst", "mkworkfile: falls.lst: input and output are the same file\n"},
      {"-text none.lst out", "mkworkfile: none.lst: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    writeFile(dir + "/out", "the earlier output\n");
    const ScriptResult run = runScript(dir, std::string("\"$MKWORKFILE\" ") + c.args);
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_EQ(run.err, c.err) << c.args;
    EXPECT_EQ(readFile(dir + "/out"), "the earlier output\n") << c.args;
    EXPECT_EQ(readFile(dir + "/falls.lst"), "10=a\n5=b\n") << c.args;
  }
}

// The warning of a CR LF text, once, with the count, and the file made; "-"
// as both ends; the same text always the same bytes.
TEST(MkworkfileText, WarningAndStandardStreams) {
  const std::string dir = scratchDir();
  writeFile(dir + "/dos.txt", "one\r\ntwo\r\n");
  const ScriptResult run =
      runScript(dir,
                "\"$MKWORKFILE\" -text -s off dos.txt dos.wf && "
                "\"$MKWORKFILE\" -text -s off - - < dos.txt > piped.wf && cmp dos.wf piped.wf && "
                "\"$MKWORKFILE\" -check dos.wf");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string warning =
      "mkworkfile: %s: warning: 2 lines end in a carriage return, which is kept as a "
      "character (CR LF line ends?)\n";
  std::string expected;
  for (const char* name : {"dos.txt", "-"}) {
    std::string line = warning;
    line.replace(line.find("%s"), 2, name);
    expected += line;
  }
  EXPECT_EQ(run.err, expected);
  EXPECT_EQ(run.out, "dos.wf: OK\n");
}

// A listing with its numbers imported with -s off: the warning at line 1,
// before that of the carriage return, and the file made with the numbers as
// text, as without the warning.
TEST(MkworkfileText, NumberedLinesWithoutNumbers) {
  const std::string dir = scratchDir();
  writeFile(dir + "/numbered.lst", "10=one\n20=two\r\n");
  const ScriptResult run =
      runScript(dir,
                "\"$MKWORKFILE\" -text -s off numbered.lst numbered.wf && "
                "\"$MKWORKFILE\" -describe numbered.wf | grep -o '^line seq=20 \"20=two\\\\r\"'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "line seq=20 \"20=two\\r\"\n");
  EXPECT_EQ(run.err,
            "mkworkfile: numbered.lst:1: warning: the lines begin with line numbers and '=': -s "
            "normal or -s full takes them as numbers\n"
            "mkworkfile: numbered.lst: warning: 1 line ends in a carriage return, which is kept "
            "as a character (CR LF line ends?)\n");
}

}  // namespace
}  // namespace qebpl::description
