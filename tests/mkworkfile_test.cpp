// mkworkfile as a process: building from a file or standard input, the help,
// one line and status 2 for any wrong use, the system's reason for a file it
// cannot read or write, the warnings that name the line, and -describe with
// the round trip through two runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "language/build_workfile.h"
#include "scratch_root.h"

namespace qebpl::description {
namespace {

// What one run leaves behind: the exit status, or -1 when the shell did not exit normally, and the
// text of standard error. Standard output is not captured here; a test that needs it redirects it
// in the arguments.
struct ProcessResult {
  int status;
  std::string err;
};

// Encodes the description in this process, to give the bytes that the program's output is compared
// with. A bad description fails the test but still returns, so the caller goes on with whatever
// bytes were made.
std::string build(const std::string& description) {
  std::string bytes;
  std::string error;
  EXPECT_TRUE(buildWorkfile(description, bytes, error)) << error;
  return bytes;
}

// A scratch path of the running test.
std::string scratch(const std::string& name) {
  return qebpl::testing::scratchRoot() + "/" + qebpl::testing::testFileName() + "." + name;
}

// A file that cannot be opened reads as an empty string. The checks that an output reads as ""
// therefore hold both for a file that does not exist and for one that is empty.
std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs mkworkfile with `args` through the shell, standard error to a file.
ProcessResult runMkworkfile(const std::string& args) {
  // The arguments go to the shell unquoted, so a caller can add redirections or a pipe to them. In
  // a pipeline the appended 2> belongs to the last command only, and the status is that command's
  // too.
  const std::string err = scratch("err");
  const std::string command = std::string(MKWORKFILE_PATH) + " " + args + " 2>" + err;
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(err)};
}

// The master entry names PRU 3, though no subindex is stated there. The tests that use this text
// compare bytes and messages, so its line need not be reachable through the index.
constexpr char kDescription[] = "magic\nmaster 0 pru=3 key=1\nblock 6\nline seq=10 \"HELLO\"\n";

// The three runs differ only in how the description comes in and how the workfile goes out, so
// each must give the bytes of the same build in this process.
TEST(Mkworkfile, BuildsFromAFileOrStandardInput) {
  writeFile(scratch("desc"), kDescription);
  const ProcessResult fromFile = runMkworkfile(scratch("desc") + " " + scratch("a.wf"));
  EXPECT_EQ(fromFile.status, 0);
  EXPECT_EQ(fromFile.err, "");
  EXPECT_EQ(readFile(scratch("a.wf")), build(kDescription));
  const ProcessResult fromStdin = runMkworkfile("- " + scratch("b.wf") + " <" + scratch("desc"));
  EXPECT_EQ(fromStdin.status, 0);
  EXPECT_EQ(readFile(scratch("b.wf")), build(kDescription));
  const ProcessResult toStdout = runMkworkfile(scratch("desc") + " - >" + scratch("c.wf"));
  EXPECT_EQ(toStdout.status, 0);
  EXPECT_EQ(readFile(scratch("c.wf")), build(kDescription));
}

// The description is read a line at a time: line ends CR LF or LF, a last
// line without its newline, a line longer than any buffer.
TEST(Mkworkfile, ReadsTheDescriptionLineByLine) {
  // The line is 6 + 600 + 5 + 70000 = 70611 characters long, more than a 64 KiB buffer holds.
  // Nearly all of it is a comment, so the text itself stays at 600 characters.
  const std::string longLine =
      "line \"" + std::string(600, 'A') + "\"   #" + std::string(70000, '.');
  // CR LF and LF are mixed within one description, and the last statement ends at the end of the
  // input without a newline.
  const std::string description =
      "magic\r\nmaster 0 pru=3 key=1\nsubindex 3\r\nentry 1 pru=6 key=1\nblock 6\n" + longLine +
      "\nline seq=10 \"HELLO\"";
  writeFile(scratch("desc"), description);
  const ProcessResult run = runMkworkfile("- " + scratch("wf") + " <" + scratch("desc"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(readFile(scratch("wf")), build(description));
  // Guards the comparison above: without its last line the description builds different bytes. If
  // that line had no effect, a program that dropped it would pass unnoticed.
  EXPECT_NE(build(description), build(description.substr(0, description.rfind('\n'))));
}

// A mistake names the file and its line, GNU style; "-" is standard input.
TEST(Mkworkfile, BadDescriptionStatusTwoAndTheFileAndLine) {
  writeFile(scratch("desc"), "magic\nblock 6\nline \"A\\x00\"\n");
  const ProcessResult run = runMkworkfile(scratch("desc") + " " + scratch("wf"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "mkworkfile: " + scratch("desc") + ":3: NUL cannot be encoded\n");
  const ProcessResult piped = runMkworkfile("- " + scratch("wf") + " <" + scratch("desc"));
  EXPECT_EQ(piped.status, 2);
  EXPECT_EQ(piped.err, "mkworkfile: -:3: NUL cannot be encoded\n");
  // Checked after both runs, so neither the file nor the piped description may have left any bytes
  // in the output.
  EXPECT_EQ(readFile(scratch("wf")), "");
}

// What a description holds that is no description: a byte order mark, the
// raw bytes of a token (a control byte, a NUL, a byte above 7F), a workfile
// given in its place. Each is refused with a message that shows it whole, and
// the output is not written.
TEST(Mkworkfile, WhatIsNoDescriptionIsShownInPrintableBytes) {
  const std::string d = scratch("desc");
  const std::string workfile = build(kDescription);
  // The description is a std::string because one case holds a NUL, at which a plain C string would
  // end. Its length of 19 is 6 for the first line and 13 for the second, up to the x after the
  // NUL; the operand and the newline that follow in the literal are cut off.
  const struct {
    const char* name;
    std::string description;
    std::string err;
  } cases[] = {
      {"ByteOrderMark", "\xEF\xBB\xBFmagic\n",
       "mkworkfile: " + d +
           ":1: the description begins with a UTF-8 byte order mark (EF BB BF): remove it\n"},
      {"ByteOrderMarkOnALaterLineIsAToken", "magic\n\xEF\xBB\xBFmagic\n",
       "mkworkfile: " + d + ":2: unknown keyword '\\xEF\\xBB\\xBFmagic'\n"},
      {"ControlBytesAndNulInAKeyword", std::string("magic\nbl\x1B]0;T\x07ock\x00x 6\n", 19),
       "mkworkfile: " + d + ":2: unknown keyword 'bl\\x1B]0;T\\x07ock\\x00x'\n"},
      {"TabInsideAQuotedText", "magic\nblock 6\nline \"A\" \"B\tC\"\n",
       "mkworkfile: " + d + ":3: unexpected \"B\\x09C\"\n"},
      {"AWorkfile", workfile,
       "mkworkfile: " + d + ": " + d + " is a workfile, not a description (mkworkfile -describe " +
           d + " writes one)\n"},
      {"TwoBytesOfAByteOrderMarkAreAToken", "\xEF\xBBmagic\n",
       "mkworkfile: " + d + ":1: unknown keyword '\\xEF\\xBBmagic'\n"},
  };
  // Every case writes to the same output path, which no case may fill, so bytes left there by one
  // case would also fail the cases after it.
  for (const auto& c : cases) {
    writeFile(d, c.description);
    const ProcessResult run = runMkworkfile(d + " " + scratch("wf"));
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(readFile(scratch("wf")), "") << c.name;
  }
  // A workfile on standard input is named "-".
  writeFile(d, workfile);
  // The suggested command must carry "-" as its operand as well, since there is no file name to
  // offer.
  const ProcessResult piped = runMkworkfile("- " + scratch("wf") + " <" + d);
  EXPECT_EQ(piped.err,
            "mkworkfile: -: - is a workfile, not a description (mkworkfile -describe - writes "
            "one)\n");
}

// An output whose directory takes no new file says so, not only the reason:
// the file itself may well be writable. A directory of mode 555 stops any
// user but root; root is stopped by sysfs.
TEST(Mkworkfile, AnOutputWhoseDirectoryTakesNoNewFile) {
  writeFile(scratch("desc"), kDescription);
  std::string directory = scratch("read-only");
  // The result is ignored because the directory may already exist; the checks that follow look at
  // what is really there.
  static_cast<void>(mkdir(directory.c_str(), 0555));
  // Write access despite mode 555 means the permission bits do not stop this user, so the test
  // moves on to /sys.
  if (access(directory.c_str(), W_OK) == 0) {
    directory = "/sys";
  }
  struct stat found {};
  // Without a directory at the chosen path, the run would fail for another reason than the one
  // tested, so the test is skipped.
  if (stat(directory.c_str(), &found) != 0 || !S_ISDIR(found.st_mode)) {
    GTEST_SKIP() << "no directory that refuses a new file";
  }
  const std::string output = directory + "/w.wf";
  const std::string begins =
      "mkworkfile: " + output + ": cannot make a temporary file in " + directory + ": ";
  const std::string operands = scratch("desc") + " " + output;
  // The same two operands serve both modes. With -describe the description file is taken as the
  // WORKFILE, which works because any bytes can be described, and the output path becomes the
  // DESCRIPTION.
  for (const std::string& mode : {std::string(""), std::string("-describe ")}) {
    const ProcessResult run = runMkworkfile(mode + operands);
    EXPECT_EQ(run.status, 2) << mode;
    EXPECT_EQ(run.err.substr(0, begins.size()), begins) << mode;
    // The exact reason is compared only for the directory made here, where the mode bits give
    // EACCES. For /sys the test checks just the beginning of the message.
    if (directory != "/sys") {
      EXPECT_EQ(run.err, begins + std::strerror(EACCES) + "\n") << mode;
    }
  }
  // Removes the directory by its own scratch name and not through the variable, which may by now
  // hold /sys.
  static_cast<void>(rmdir(scratch("read-only").c_str()));
}

TEST(Mkworkfile, FilesItCannotReadOrWriteNameTheSystemsReason) {
  writeFile(scratch("desc"), kDescription);
  // Nothing creates this path, so reading it gives ENOENT, and so does writing to a file beneath
  // it.
  const std::string missing = scratch("missing");
  const std::string noDirectory = scratch("missing") + "/out";
  const std::string full = std::string(std::strerror(ENOSPC)) + "\n";
  // Writing to /dev/full fails with ENOSPC. Opened by name as the OUTPUT, it is reported with its
  // path and the system's reason; reached through a redirection, it is only standard output to the
  // program, and the message gives no reason.
  const struct {
    std::string args;
    std::string err;
  } cases[] = {
      {missing + " " + scratch("wf"),
       "mkworkfile: " + missing + ": " + std::strerror(ENOENT) + "\n"},
      {"-describe " + missing, "mkworkfile: " + missing + ": " + std::strerror(ENOENT) + "\n"},
      {::testing::TempDir() + " " + scratch("wf"),
       "mkworkfile: " + ::testing::TempDir() + ": " + std::strerror(EISDIR) + "\n"},
      {"-describe " + ::testing::TempDir(),
       "mkworkfile: " + ::testing::TempDir() + ": " + std::strerror(EISDIR) + "\n"},
      {scratch("desc") + " " + noDirectory,
       "mkworkfile: " + noDirectory + ": " + std::strerror(ENOENT) + "\n"},
      {scratch("desc") + " /dev/full", "mkworkfile: /dev/full: " + full},
      {"-describe " + scratch("desc") + " " + noDirectory,
       "mkworkfile: " + noDirectory + ": " + std::strerror(ENOENT) + "\n"},
      {"-describe " + scratch("desc") + " - >/dev/full",
       "mkworkfile: error writing standard output\n"},
      {scratch("desc") + " - >/dev/full", "mkworkfile: error writing standard output\n"},
      {"-help >/dev/full", "mkworkfile: error writing standard output\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult run = runMkworkfile(c.args);
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_EQ(run.err, c.err) << c.args;
  }
}

TEST(Mkworkfile, HelpDocumentsEveryStatementAndHowTheListerReads) {
  const ProcessResult help = runMkworkfile("-help >" + scratch("out"));
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  const std::string text = readFile(scratch("out"));
  // --help and -h are -help, --version is -version.
  const struct {
    const char* option;
    const char* same;
  } spellings[] = {{"-help", "--help"}, {"-help", "-h"}, {"-version", "--version"}};
  // Each pair is run into two files and compared whole, so the spellings must agree to the byte.
  for (const auto& [option, same] : spellings) {
    const ProcessResult single = runMkworkfile(std::string(option) + " >" + scratch("one"));
    const ProcessResult other = runMkworkfile(std::string(same) + " >" + scratch("two"));
    EXPECT_EQ(other.status, 0) << same;
    EXPECT_EQ(other.err, "") << same;
    EXPECT_EQ(readFile(scratch("two")), readFile(scratch("one"))) << same;
    // Two empty outputs would also be equal, so the text must hold something as well.
    EXPECT_NE(readFile(scratch("two")), "") << same;
  }
  // These fragments are looked for anywhere in the help, so its layout and order may change
  // freely. Rewording one of them, or dropping a statement, fails the test with the fragment that
  // is gone.
  for (const char* words : {"magic",
                            "master K",
                            "subindex P",
                            "entry J",
                            "block P",
                            "limit=",
                            "line [seq=I]",
                            "frac=",
                            "skip57",
                            "skip53",
                            "len=",
                            "codes",
                            "\\xHH",
                            "word P W",
                            "blockword P W",
                            "size N",
                            "0o",
                            "-describe WORKFILE [DESCRIPTION]",
                            "master entries 0 to 31",
                            "entry 0 is never listed",
                            "key=0 ends",
                            "a partial last word"}) {
    EXPECT_NE(text.find(words), std::string::npos) << words;
  }
}

TEST(Mkworkfile, AnyWrongUseOneLineAndStatusTwo) {
  const std::string usage = " (mkworkfile -help shows the usage)\n";
  // Options match by exact spelling: -h and --help are accepted elsewhere, while -H, --h and
  // ---help are unknown. The operands a, b and c are not created by the test; the complaint is
  // about the extra argument and not about a file that cannot be read.
  const struct {
    std::string args;
    std::string err;
  } cases[] = {
      {"", "mkworkfile: no DESCRIPTION and OUTPUT given" + usage},
      {"only-one", "mkworkfile: no OUTPUT given after the DESCRIPTION" + usage},
      {"a b c", "mkworkfile: unexpected argument c" + usage},
      {"-x a b", "mkworkfile: unknown option -x" + usage},
      {"-Help", "mkworkfile: unknown option -Help" + usage},
      {"-help extra", "mkworkfile: unexpected argument extra" + usage},
      {"-version extra", "mkworkfile: unexpected argument extra" + usage},
      {"-Version", "mkworkfile: unknown option -Version" + usage},
      {"--help extra", "mkworkfile: unexpected argument extra" + usage},
      {"---help", "mkworkfile: unknown option ---help" + usage},
      {"-h extra", "mkworkfile: unexpected argument extra" + usage},
      {"-H", "mkworkfile: unknown option -H" + usage},
      {"--h", "mkworkfile: unknown option --h" + usage},
      {"-describe", "mkworkfile: -describe needs a WORKFILE" + usage},
      {"-describe a b c", "mkworkfile: unexpected argument c" + usage},
      {"-map", "mkworkfile: -map needs a WORKFILE" + usage},
      {"-map a b c", "mkworkfile: unexpected argument c" + usage},
  };
  for (const auto& c : cases) {
    const ProcessResult run = runMkworkfile(c.args + " >" + scratch("out"));
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_EQ(run.err, c.err) << c.args;
    // The shell empties this file before each run, so the check shows that this very run printed
    // nothing, not even the help in the case of -help extra.
    EXPECT_EQ(readFile(scratch("out")), "") << c.args;
  }
}

TEST(Mkworkfile, WarnsOfWhatTheListerNeverReadsNamingTheLine) {
  // Lines that deserve a warning stand beside similar ones that do not, such as entry 0 with key 1
  // and again with key 0. The comparison of the whole error text then also proves the silent lines
  // silent.
  writeFile(scratch("desc"),
            "magic\n"
            "master 0 pru=3 key=1\n"
            "master 1 pru=0 key=2      # names no PRU\n"
            "master 3 pru=9 key=3      # after entry 2, whose key is 0\n"
            "subindex 3\n"
            "entry 0 pru=6 key=1       # never listed\n"
            "entry 0 pru=6 key=0       # no key: not a warning\n"
            "entry 1 pru=6 key=1\n"
            "master 2 pru=9 key=0      # ends the list: not a warning\n");
  const ProcessResult run = runMkworkfile(scratch("desc") + " " + scratch("wf"));
  EXPECT_EQ(run.status, 0);
  const std::string at = "mkworkfile: " + scratch("desc") + ":";
  EXPECT_EQ(run.err,
            at +
                "3: warning: pru=0 names no PRU (they are numbered from 1): the lister reads "
                "nothing there\n" +
                at +
                "6: warning: subindex entry 0 is never listed: the lister reads entries from 1\n" +
                at +
                "4: warning: master entry 3 is never read: the list ends at entry 2, whose key "
                "is 0\n");
  // Warnings do not hold back the output.
  EXPECT_FALSE(readFile(scratch("wf")).empty());
}

// A description may make damage on purpose: the subindex at PRU 9 lies in
// the bytes of block 6. It is built, with one warning at the later statement
// that names the line of the earlier, and the status stays 0.
TEST(Mkworkfile, WarnsOfPartsThatShareBytesAndBuildsTheFile) {
  const std::string description =
      "magic\n"
      "master 0 pru=3 key=1\n"
      "subindex 3\n"
      "entry 1 pru=6 key=1\n"
      "block 6\n"
      "line seq=10 \"A\"\n"
      "master 1 pru=9 key=2\n"
      "subindex 9                # PRUs 9 to 11 lie in block 6\n"
      "entry 1 pru=23 key=1\n"
      "block 6\n"
      "subindex 9\n";
  writeFile(scratch("desc"), description);
  const ProcessResult run = runMkworkfile(scratch("desc") + " " + scratch("wf"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "mkworkfile: " + scratch("desc") +
                         ":8: warning: the subindex at PRU 9 shares bytes with the text block "
                         "at PRU 6 (line 5)\n");
  EXPECT_EQ(readFile(scratch("wf")), build(description));
}

// Where a line is a mistake, the warnings of the lines before it come before
// it, and none that needs the whole description (entry 3 after the end).
TEST(Mkworkfile, AMistakeEndsTheWarnings) {
  writeFile(scratch("desc"),
            "magic\n"
            "master 0 pru=3 key=1\n"
            "master 1 pru=0 key=2      # names no PRU\n"
            "master 3 pru=9 key=3      # after entry 2, whose key is 0\n"
            "magix\n");
  const ProcessResult run = runMkworkfile(scratch("desc") + " " + scratch("wf"));
  EXPECT_EQ(run.status, 2);
  const std::string at = "mkworkfile: " + scratch("desc") + ":";
  EXPECT_EQ(run.err, at +
                         "3: warning: pru=0 names no PRU (they are numbered from 1): the lister "
                         "reads nothing there\n" +
                         at + "5: unknown keyword 'magix'\n");
  EXPECT_EQ(readFile(scratch("wf")), "");
}

TEST(Mkworkfile, DescribeAndBuildBackGiveTheSameBytes) {
  const std::string workfile = build(kDescription);
  // Besides a whole workfile, the round trip must hold for a file cut short, one with no bytes and
  // one that is plain text, so -describe may refuse none of them.
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"workfile", workfile},
      {"cut in a word", workfile.substr(0, 1029)},
      {"empty", ""},
      {"not a workfile", "just some text\n"},
  };
  for (const auto& f : files) {
    writeFile(scratch("in"), f.bytes);
    // The status and the error text are those of the building run at the end of the pipe. A
    // failure of -describe would show only through the bytes that arrive in the output.
    const ProcessResult piped = runMkworkfile("-describe " + scratch("in") + " | " +
                                              MKWORKFILE_PATH + " - " + scratch("out"));
    EXPECT_EQ(piped.status, 0) << f.name;
    EXPECT_EQ(piped.err, "") << f.name;
    // The output still holds the cut file when the empty case runs, so reading nothing back shows
    // that it was really replaced.
    EXPECT_EQ(readFile(scratch("out")), f.bytes) << f.name;
  }
  writeFile(scratch("in"), workfile);
  EXPECT_EQ(runMkworkfile("-describe " + scratch("in") + " " + scratch("desc")).status, 0);
  EXPECT_EQ(runMkworkfile("-describe - <" + scratch("in") + " >" + scratch("desc2")).status, 0);
  const std::string description = readFile(scratch("desc"));
  // Equal texts mean that the description does not depend on how the workfile was named or where
  // the text was sent.
  EXPECT_EQ(readFile(scratch("desc2")), description);
  // The line must come back as a readable statement; a description made of bare words could
  // rebuild the same bytes and still be of little use.
  EXPECT_NE(description.find("line seq=10 \"HELLO\""), std::string::npos) << description;
  EXPECT_EQ(build(description), workfile);
}

}  // namespace
}  // namespace qebpl::description
