// mkworkfile -salvage as a process: the description of the mended copy into
// a file or onto standard output, from a file or a pipe; the warnings of
// blocks left out and of no block found with status 0; a wrong command line, a file it cannot read
// and an output that fails with status 2 and nothing put in place.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "format/layout.h"
#include "mkworkfile_script.h"

namespace qebpl::description {
namespace {

using testing::runScript;
using testing::ScriptResult;
using testing::writeWorkfile;

std::string scratchDir() {
  return testing::scratchDir("mkworkfile_salvage_test");
}

// Two blocks whose index is gone: the master index is all zero.
constexpr char kUnindexed[] =
    "magic\nsubindex 3\nentry 1 pru=6 key=1\nentry 2 pru=23 key=5\nblock 6\nline seq=1 "
    "\"ONE\"\nblock 23\nline seq=5 \"TWO\"\n";

TEST(MkworkfileSalvage, FromAFileOrAPipeIntoAFileOrStandardOutput) {
  const std::string dir = scratchDir();
  writeWorkfile(dir + "/lost.wf", kUnindexed);
  const ScriptResult toFile = runScript(
      dir, "\"$MKWORKFILE\" -salvage lost.wf mended.txt && \"$MKWORKFILE\" mended.txt mended.wf");
  ASSERT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_EQ(toFile.err, "");
  const std::string description = testing::readFile(dir + "/mended.txt");
  EXPECT_NE(description.find("\n# salvaged: 2 text blocks (0 reached by the file's index, 2 "
                             "found by their records), 2 lines\n"),
            std::string::npos)
      << description;
  const ScriptResult check = runScript(dir, "exec \"$MKWORKFILE\" -check mended.wf");
  EXPECT_EQ(check.out, "mended.wf: OK\n");
  EXPECT_EQ(check.status, 0);

  // A pipe in, standard output out: the same description; the original is
  // not written.
  const ScriptResult piped =
      runScript(dir,
                "cp lost.wf before.wf && cat lost.wf | \"$MKWORKFILE\" -salvage - > piped.txt && "
                "cmp piped.txt mended.txt && cmp lost.wf before.wf");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.err, "");
}

// The longest file whose new subindex an entry still names: it begins at
// its end, PRU 1048573, whose three PRUs end at the last one.
TEST(MkworkfileSalvage, TheLongestFileItSalvages) {
  const std::string dir = scratchDir();
  writeWorkfile(dir + "/lost.wf", kUnindexed);
  const ScriptResult run = runScript(
      dir,
      "cp lost.wf big.wf && truncate -s 536868864 big.wf && "
      "\"$MKWORKFILE\" -salvage big.wf out.txt && grep -m 1 -o '^master 0 pru=[0-9]*' out.txt");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "master 0 pru=1048573\n");
  EXPECT_EQ(run.err, "");
}

TEST(MkworkfileSalvage, BlocksBeyondWhatAnIndexNamesAreAWarning) {
  const std::string dir = scratchDir();
  for (const int over : {1, 2}) {
    std::string description = "magic\n";
    for (int b = 0; b < kMostIndexedBlocks + over; ++b) {
      description +=
          "block " + std::to_string(3 + b) + "\nline seq=" + std::to_string(b + 1) + "\n";
    }
    writeWorkfile(dir + "/many.wf", description);
    const ScriptResult run = runScript(dir, "exec \"$MKWORKFILE\" -salvage many.wf many.txt");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "mkworkfile: many.wf: warning: " + std::to_string(over) +
                           (over == 1 ? " text block" : " text blocks") +
                           " left out: an index names at most 3040\n");
    EXPECT_NE(testing::readFile(dir + "/many.txt").find("\n# salvaged: 3040 text blocks "),
              std::string::npos);
  }
}

// A salvage that finds no text block warns that the mended copy lists no
// line; its description is still written and builds that copy.
TEST(MkworkfileSalvage, NoTextBlockFoundIsAWarning) {
  const std::string dir = scratchDir();
  for (const char* description :
       {"magic\nsize 3000\n", "word 1 0 1234567\nsize 20000\n",
        "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=900 key=1\n"}) {
    SCOPED_TRACE(description);
    writeWorkfile(dir + "/empty.wf", description);
    const ScriptResult run =
        runScript(dir,
                  "rm -f out.txt; \"$MKWORKFILE\" -salvage empty.wf out.txt && "
                  "\"$MKWORKFILE\" out.txt out.wf && exec \"$MKWORKFILE\" -check out.wf");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(
        run.err,
        "mkworkfile: empty.wf: warning: no text block found: the mended copy lists no line\n");
    EXPECT_EQ(run.out, "out.wf: OK\n");
  }
  // One block is enough to say nothing.
  writeWorkfile(dir + "/one.wf", "magic\nblock 6\nline seq=1 \"A\"\n");
  const ScriptResult one = runScript(dir, "exec \"$MKWORKFILE\" -salvage one.wf out.txt");
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.err, "");
}

TEST(MkworkfileSalvage, FailuresPutNothingInPlace) {
  const std::string dir = scratchDir();
  writeWorkfile(dir + "/lost.wf", kUnindexed);
  // Every failure below leaves lost.wf as it was.
  const struct {
    const char* script;
    std::string err;
  } cases[] = {
      {"exec \"$MKWORKFILE\" -salvage",
       "mkworkfile: -salvage needs a WORKFILE (mkworkfile -help shows the usage)\n"},
      {"exec \"$MKWORKFILE\" -salvage lost.wf out.txt extra",
       "mkworkfile: unexpected argument extra (mkworkfile -help shows the usage)\n"},
      {"exec \"$MKWORKFILE\" -salvage missing.wf out.txt",
       std::string("mkworkfile: missing.wf: ") + std::strerror(ENOENT) + "\n"},
      {"mkdir -p adir && exec \"$MKWORKFILE\" -salvage adir out.txt",
       std::string("mkworkfile: adir: ") + std::strerror(EISDIR) + "\n"},
      {"exec \"$MKWORKFILE\" -salvage lost.wf lost.wf",
       "mkworkfile: lost.wf: input and output are the same file\n"},
      {"exec \"$MKWORKFILE\" -salvage lost.wf > /dev/full",
       "mkworkfile: error writing standard output\n"},
      // A file longer than 512 MiB leaves the new subindexes no PRU that an
      // entry names; sparse, it takes no room.
      {"cp lost.wf big.wf && truncate -s 537000000 big.wf && "
       "exec \"$MKWORKFILE\" -salvage big.wf out.txt",
       "mkworkfile: big.wf: cannot salvage: its new subindexes would lie past PRU 1048575, the "
       "last an index entry names\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const ScriptResult run =
        runScript(dir, std::string("rm -f out.txt big.wf; (") + c.script + "); status=$?; " +
                           "test ! -e out.txt || echo 'out.txt was put in place'; exit $status");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(testing::readFile(dir + "/lost.wf"), testing::buildBytes(kUnindexed));
}

}  // namespace
}  // namespace qebpl::description
