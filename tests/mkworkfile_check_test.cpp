// mkworkfile -check as a process: a line for each finding of each file, in
// the order given, "FILE: OK" for a sound one; a file that cannot be read
// with its line and its reason on standard error, and the check going on;
// names escaped; the summary; standard input; the statuses 0, 1 and 2; a
// standard output that fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "mkworkfile_script.h"

namespace qebpl::description {
namespace {

using CheckRun = testing::ScriptResult;
using testing::runScript;
using testing::writeWorkfile;

std::string scratchDir() {
  return testing::scratchDir("mkworkfile_check_test");
}

// Runs `mkworkfile ARGS` in `dir`.
CheckRun runIn(const std::string& dir, const std::string& args) {
  return runScript(dir, "exec \"$MKWORKFILE\" " + args);
}

constexpr char kSound[] =
    "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=6 key=1\nblock 6\nline seq=1 \"A\"\n";

TEST(MkworkfileCheck, EveryFileInTurnWithTheStatusOfTheWorst) {
  const std::string dir = scratchDir();
  writeWorkfile(dir + "/sound.wf", kSound);
  writeWorkfile(dir + "/cut.wf", std::string(kSound) + "size 2591\n");
  writeWorkfile(dir + "/text.wf", "size 3\n");
  const CheckRun sound = runIn(dir, "-check sound.wf");
  EXPECT_EQ(sound.status, 0);
  EXPECT_EQ(sound.out, "sound.wf: OK\n");
  EXPECT_EQ(sound.err, "");

  const CheckRun damaged = runIn(dir, "-check sound.wf cut.wf text.wf - < cut.wf");
  EXPECT_EQ(damaged.status, 1);
  EXPECT_EQ(damaged.out,
            "sound.wf: OK\n"
            "cut.wf: the file ends inside the text block at PRU 6\n"
            "cut.wf: the file ends inside a word: its 2591 bytes are not a whole number of words\n"
            "text.wf: not a workfile: its first word is not QEBPLOVEX2\n"
            "-: the file ends inside the text block at PRU 6\n"
            "-: the file ends inside a word: its 2591 bytes are not a whole number of words\n");
  EXPECT_EQ(damaged.err, "mkworkfile: checked 4 files: 1 OK, 3 damaged, 0 unreadable\n");

  // A file that cannot be read gets a line that says so, and its reason on
  // standard error; the others are checked.
  const CheckRun unreadable = runScript(
      dir, "mkdir -p adir && exec \"$MKWORKFILE\" -check missing.wf adir cut.wf sound.wf");
  EXPECT_EQ(unreadable.status, 2);
  EXPECT_EQ(unreadable.out,
            std::string("missing.wf: cannot be read: ") + std::strerror(ENOENT) +
                "\nadir: cannot be read: " + std::strerror(EISDIR) +
                "\n"
                "cut.wf: the file ends inside the text block at PRU 6\n"
                "cut.wf: the file ends inside a word: its 2591 bytes are not a whole number of "
                "words\n"
                "sound.wf: OK\n");
  EXPECT_EQ(unreadable.err, std::string("mkworkfile: missing.wf: ") + std::strerror(ENOENT) +
                                "\nmkworkfile: adir: " + std::strerror(EISDIR) +
                                "\nmkworkfile: checked 4 files: 1 OK, 1 damaged, 2 unreadable\n");
  const CheckRun one = runIn(dir, "-check missing.wf");
  EXPECT_EQ(one.err, std::string("mkworkfile: missing.wf: ") + std::strerror(ENOENT) +
                         "\nmkworkfile: checked 1 file: 0 OK, 0 damaged, 1 unreadable\n");
}

// A name that holds a backslash, a newline or a carriage return is written
// escaped, on a line that begins with a backslash, so that it cannot forge
// the line of another file.
TEST(MkworkfileCheck, NamesThatCouldForgeALineAreEscaped) {
  const std::string dir = scratchDir();
  const CheckRun run = runScript(dir,
                                 "printf 'magic\\n' > desc && \"$MKWORKFILE\" desc \"$(printf "
                                 "'a\\nb.wf: OK')\" && \"$MKWORKFILE\" desc 'back\\slash.wf' && "
                                 "\"$MKWORKFILE\" desc \"$(printf 'cr\\r.wf')\" && "
                                 "exec \"$MKWORKFILE\" -check * \"$(printf 'go\\nne')\"");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out,
            "\\a\\nb.wf: OK: OK\n"
            "\\back\\\\slash.wf: OK\n"
            "\\cr\\r.wf: OK\n"
            "desc: not a workfile: its first word is not QEBPLOVEX2\n"
            "\\go\\nne: cannot be read: " +
                std::string(std::strerror(ENOENT)) + "\n");
}

TEST(MkworkfileCheck, ACommandLineWithoutFileAndAFailingOutput) {
  const std::string dir = scratchDir();
  writeWorkfile(dir + "/sound.wf", kSound);
  const CheckRun none = runIn(dir, "-check");
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "mkworkfile: -check needs a FILE (mkworkfile -help shows the usage)\n");
  EXPECT_EQ(none.out, "");
  // Every argument after -check is a file, one named like an option too.
  const CheckRun optionLike = runIn(dir, "-check -help");
  EXPECT_EQ(optionLike.status, 2);
  EXPECT_EQ(optionLike.err, std::string("mkworkfile: -help: ") + std::strerror(ENOENT) +
                                "\nmkworkfile: checked 1 file: 0 OK, 0 damaged, 1 unreadable\n");
  const CheckRun full = runScript(dir, "\"$MKWORKFILE\" -check sound.wf sound.wf > /dev/full");
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err, "mkworkfile: error writing standard output\n");
}

// Standard input is checked from where it stands, a regular file too: the
// kilobyte before it is no part of the file.
TEST(MkworkfileCheck, StandardInputFromWhereItStands) {
  const std::string dir = scratchDir();
  testing::writeFile(
      dir + "/behind.wf",
      std::string(1024, 'x') + testing::buildBytes(std::string(kSound) + "size 2591\n"));
  const CheckRun run = runScript(
      dir, "(dd bs=1024 skip=1 count=0 2> /dev/null && exec \"$MKWORKFILE\" -check -) < behind.wf");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "-: the file ends inside the text block at PRU 6\n"
            "-: the file ends inside a word: its 2591 bytes are not a whole number of words\n");
}

// A file whose read fails after a finding gets the line that it cannot be
// read, alone. The copy of standard input cannot grow past 16 KiB, which
// block 40 lies beyond, after block 6 is named again.
TEST(MkworkfileCheck, AReadThatFailsAfterAFindingLeavesItsLineAlone) {
  const std::string dir = scratchDir();
  writeWorkfile(dir + "/again.wf", std::string(kSound) +
                                       "entry 2 pru=6 key=2\nentry 3 pru=40 key=3\nblock 40\n"
                                       "line seq=2 \"B\"\n");
  const CheckRun run = runScript(
      dir, "cat again.wf | (ulimit -f 16 && trap '' XFSZ && exec \"$MKWORKFILE\" -check -)");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, std::string("-: cannot be read: ") + std::strerror(EFBIG) + "\n");
}

}  // namespace
}  // namespace qebpl::description
