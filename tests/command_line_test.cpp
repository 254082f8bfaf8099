// The command line, the opening and the checks of the magic word and the
// master index, run end to end on the built tool.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cli/options.h"
#include "tool_process.h"

namespace qebpl::testing {
namespace {

// One line, 123.05 "X", in the text block named 6 of the subindex at PRU 3.
const std::string kOneLine = std::string(kOneBlock) + "block 6\nline seq=123 frac=50000 \"X\"\n";

// The master index entry leads to the subindex at PRU 3, whose entry leads to the text block at
// PRU 6. Debug levels 1 and 2 both print this much; level 3 adds kBlockDump.
constexpr char kIndexDumps[] =
    "Dumping master index\n"
    "  format=0  nlines=0  pru=3  *L=1\n"
    "Dumping subindex at PRU 3\n"
    "  format=0  nlines=0  pru=6  *L=1\n";

// Each row is one word in octal, then its ten codes as characters. The third is the line's header:
// bits 39 to 20 hold 123, bits 19 to 0 hold 50000 and the length field at bit 40 holds 2, so its
// characters are only those numbers seen as text. The fourth begins with code 30, the X of the
// line.
constexpr char kBlockDump[] =
    "Dumping textblock at PRU 6\n"
    "00000000000000000004          D\n"
    "00000000000000000000           \n"
    "00000040000754141520    5 G=LMP\n"
    "30000000000000000000 X         \n"
    "00000000000000000000           \n"
    "00000000000000000000           \n";

struct CommandCase {
  const char* name;
  std::vector<std::string> args;
  std::string out;
  int status;
  // A case that leaves this out still checks it: standard error must then be empty.
  std::string err = "";
};

// Failures name the case, not its bytes.
void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.name;
}

// Usage goes to standard output with status 1, for a plain request for help as well as for a
// fault; a fault adds its own line on standard error.
std::string usage() {
  return kUsageText;
}
std::string unable(const std::string& name) {
  return "Unable to open " + name + "\n";
}
std::string notFound(const std::string& name) {
  return "QEBPLList: " + name + ": No such file or directory\n";
}
// Comes once for each replaced name, in the order given, ahead of a warning about -d or a failure
// to open. A usage error suppresses it.
std::string notListed(const std::string& name) {
  return "QEBPLList: warning: " + name + ": not listed: only the last file named is listed\n";
}
// The level is what the leading digits gave, or 0 without any, and the run goes on with it: 2xyz
// warns and uses 2. Only the last -d is judged, so abc followed by -d 0 brings no warning.
std::string notANumber(const std::string& value, int level) {
  return "QEBPLList: warning: -d " + value + " is not a number: debug level " +
         std::to_string(level) + "\n";
}
// Cases append the rejected value. The option has already consumed it, so -s wf faults on wf as a
// style and does not take it as the file.
constexpr char kTakesStyle[] = "QEBPLList: -s takes off, normal or full, not ";

// Every case runs in a directory that holds the one-line workfile as "wf"
// and as "PWFILE".
const CommandCase kCommandCases[] = {
    {"NoArgumentsListsPwfile", {}, "123.05=X\n", 0},
    {"FileName", {"wf"}, "123.05=X\n", 0},
    {"StyleOff", {"-s", "off", "wf"}, "X\n", 0},
    {"StyleNormal", {"-s", "normal", "wf"}, "123.05=X\n", 0},
    {"StyleFull", {"wf", "-s", "full"}, "000123.050000=X\n", 0},
    {"LaterStyleWins", {"-s", "full", "-s", "off", "wf"}, "X\n", 0},
    {"Help", {"-help"}, usage(), 1},
    {"HelpWithFile", {"-help", "wf"}, usage(), 1},
    {"HelpAfterValidLine", {"-s", "full", "-d", "1", "wf", "-help"}, usage(), 1},
    {"HelpNeverOpensFile", {"-help", "missing"}, usage(), 1},
    {"LongHelp", {"--help"}, usage(), 1},
    {"ShortHelp", {"-h"}, usage(), 1},
    {"ShortHelpAfterValidLine", {"-s", "off", "wf", "-h"}, usage(), 1},
    {"ShortHelpNeverOpensFile", {"-h", "missing"}, usage(), 1},
    {"FaultBeforeShortHelpNamed", {"-x", "-h"}, usage(), 1, "QEBPLList: unknown option -x\n"},
    {"FaultAfterLongHelpNamed", {"--help", "-d"}, usage(), 1, "QEBPLList: -d needs a value\n"},
    {"CapitalShortHelp", {"-H"}, usage(), 1, "QEBPLList: unknown option -H\n"},
    {"LongShortHelp", {"--h"}, usage(), 1, "QEBPLList: unknown option --h\n"},
    {"HelpJoinedToValue", {"--help=1"}, usage(), 1, "QEBPLList: unknown option --help=1\n"},
    {"NoVersionOption", {"-version", "wf"}, usage(), 1, "QEBPLList: unknown option -version\n"},
    {"UnknownOption", {"wf", "-x"}, usage(), 1, "QEBPLList: unknown option -x\n"},
    {"DashAlone", {"-", "wf"}, usage(), 1, "QEBPLList: unknown option -\n"},
    {"CapitalHelp", {"-HELP"}, usage(), 1, "QEBPLList: unknown option -HELP\n"},
    {"ValueJoinedToOption", {"-soff", "wf"}, usage(), 1, "QEBPLList: unknown option -soff\n"},
    {"DebugValueJoined", {"-d3", "wf"}, usage(), 1, "QEBPLList: unknown option -d3\n"},
    {"OnlyFirstFaultNamed",
     {"-x", "-s", "bad", "-y"},
     usage(),
     1,
     "QEBPLList: unknown option -x\n"},
    {"HelpIsNoFault", {"-help", "-s", "bad"}, usage(), 1, kTakesStyle + std::string("bad\n")},
    {"WrongStyleValue", {"-s", "OFF", "wf"}, usage(), 1, kTakesStyle + std::string("OFF\n")},
    {"WrongStyleValueNamed", {"-s", "of", "wf"}, usage(), 1, kTakesStyle + std::string("of\n")},
    {"WrongStyleValueIsConsumed", {"-s", "wf"}, usage(), 1, kTakesStyle + std::string("wf\n")},
    {"WrongStyleThenGoodStyle",
     {"-s", "none", "-s", "full", "wf"},
     usage(),
     1,
     kTakesStyle + std::string("none\n")},
    {"StyleWithoutValue", {"wf", "-s"}, usage(), 1, "QEBPLList: -s needs a value\n"},
    {"DebugWithoutValue", {"wf", "-d"}, usage(), 1, "QEBPLList: -d needs a value\n"},
    {"DebugConsumesHelp", {"-d", "-help", "wf"}, "123.05=X\n", 0, notANumber("-help", 0)},
    {"DebugConsumesShortHelp", {"-d", "-h", "wf"}, "123.05=X\n", 0, notANumber("-h", 0)},
    {"StyleConsumesLongHelp",
     {"-s", "--help", "wf"},
     usage(),
     1,
     kTakesStyle + std::string("--help\n")},
    {"DebugNegative", {"-d", "-5", "wf"}, "123.05=X\n", 0},
    {"DebugNotANumber", {"-d", "abc", "wf"}, "123.05=X\n", 0, notANumber("abc", 0)},
    {"DebugReplacedNotANumberSilent", {"-d", "abc", "-d", "0", "wf"}, "123.05=X\n", 0},
    {"DebugNumberWithBlanks", {"-d", " +0", "wf"}, "123.05=X\n", 0},
    {"DebugOne", {"-d", "1", "wf"}, std::string(kIndexDumps) + "123.05=X\n", 0},
    {"DebugLeadingDigits",
     {"-d", " \t+2xyz", "wf"},
     std::string(kIndexDumps) + "123.05=X\n",
     0,
     notANumber(" \t+2xyz", 2)},
    {"DebugThree", {"-d", "3", "wf"}, std::string(kIndexDumps) + kBlockDump + "123.05=X\n", 0},
    {"DebugHugeSaturates",
     {"-d", "99999999999999999999", "wf"},
     std::string(kIndexDumps) + kBlockDump + "123.05=X\n",
     0},
    {"DebugHugeNegativeSaturates", {"-d", "-99999999999999999999", "wf"}, "123.05=X\n", 0},
    {"MissingFile", {"missing"}, unable("missing"), 2, notFound("missing")},
    {"LaterFileNameWins", {"wf", "other"}, unable("other"), 2, notListed("wf") + notFound("other")},
    {"EachReplacedNameWarned",
     {"a", "-d", "b", "c", "-s", "off", "wf"},
     "X\n",
     0,
     notListed("a") + notListed("c") + notANumber("b", 0)},
    {"UsageWarnsOfNoReplacedName", {"a", "wf", "-x"}, usage(), 1, "QEBPLList: unknown option -x\n"},
    {"EmptyFileName", {""}, unable(""), 2, notFound("")},
    {"NameKeptAsGiven",
     {"./nothing/../missing"},
     unable("./nothing/../missing"),
     2,
     notFound("./nothing/../missing")},
};

// The parameterised cases register under Cases/CommandLine, so the plain TEST named CommandLine
// further down forms a suite of its own and does not use this fixture.
class CommandLine : public ::testing::TestWithParam<CommandCase> {};

// An option takes the next argument whatever it looks like: -d -help wf lists the file at level 0,
// while -s --help is a wrong style. Of several faults the first is named, and a help option
// neither counts as one nor hides one that follows it.
TEST_P(CommandLine, PrintsExactlyAndExits) {
  const CommandCase& c = GetParam();
  writeWorkfile(kOneLine, "wf");
  writeWorkfile(kOneLine, "PWFILE");
  const ToolResult result = runQebplList(c.args);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.err, c.err);
}

// GoogleTest builds the test names from these, so each must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Writes no workfile, so it holds only in a directory where no other case has left a PWFILE.
TEST(CommandLine, NoPwfileInDirectory) {
  const ToolResult result = runQebplList({});
  EXPECT_EQ(result.out, unable("PWFILE"));
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, notFound("PWFILE"));
}

struct OpeningCase {
  const char* name;
  const char* description;
  std::string out;
  int status;
  std::string err;  // the check that failed, on standard error
};

// Failures name the case, not its bytes.
void PrintTo(const OpeningCase& c, std::ostream* os) {
  *os << c.name;
}

// Precedes the "Unable to open" line on standard output when the magic word fails; an incomplete
// master index gives the latter alone.
const char kNotMagic[] = "First word is not QEBPLOVEX2\n";
const char kNotAWorkfile[] = "QEBPLList: wf: not a workfile: its first word is not QEBPLOVEX2\n";

std::string incomplete(int bytes) {
  return "QEBPLList: wf: the master index is incomplete: the file has " + std::to_string(bytes) +
         " bytes\n";
}

// Under 8 bytes the first word counts as wrong. From 8 to 1023 it passes, but the master index,
// which ends at byte 1024 (two PRUs of 512), is incomplete. OneCodeDiffers ends in 34 where the
// magic word has 35. The leading 17 in HighBitsOfMagicWordIgnored sets just bits 60 to 63. An
// empty index lists nothing and exits with 0.
const OpeningCase kOpeningCases[] = {
    {"WrongMagicWord", "master 0 pru=3 key=1\n", std::string(kNotMagic) + unable("wf"), 2,
     kNotAWorkfile},
    {"OneCodeDiffers", "word 1 0 21050220141726053034\n", std::string(kNotMagic) + unable("wf"), 2,
     kNotAWorkfile},
    {"EmptyFile", "size 0\n", std::string(kNotMagic) + unable("wf"), 2, kNotAWorkfile},
    {"ShorterThanAWord", "magic\nsize 5\n", std::string(kNotMagic) + unable("wf"), 2,
     kNotAWorkfile},
    {"MagicWordAlone", "magic\nsize 8\n", unable("wf"), 2, incomplete(8)},
    {"HeaderPruOnly", "magic\nsize 512\n", unable("wf"), 2, incomplete(512)},
    {"MasterIndexCut", "magic\nsize 1000\n", unable("wf"), 2, incomplete(1000)},
    {"OneByteShort", "magic\nsize 1023\n", unable("wf"), 2, incomplete(1023)},
    {"ExactlyTwoPrus", "magic\nsize 1024\n", "", 0, ""},
    {"HighBitsOfMagicWordIgnored", "word 1 0 1721050220141726053035\nsize 1024\n", "", 0, ""},
    {"EmptyMasterIndexLongFile", "magic\nsize 100000\n", "", 0, ""},
};

class Opening : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(Opening, ChecksMagicWordAndMasterIndex) {
  const OpeningCase& c = GetParam();
  writeWorkfile(c.description, "wf");
  const ToolResult result = runQebplList({"wf"});
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.err, c.err);
}

// The same checks of a stream: the bytes it held, however they arrive.
TEST(Opening, AStreamThatEndsBeforeTheMasterIndexIsCounted) {
  // 700 lies past the magic word but short of 1024, so the master index is at fault. A pipe has no
  // length to ask for, so the count must come from the bytes read.
  writeWorkfile("magic\nsize 700\n", "wf");
  // Going through cat makes /dev/stdin a pipe; redirecting wf would leave it a regular file.
  const ToolResult piped = runShell("cat wf | \"$QEBPLLIST\" /dev/stdin");
  EXPECT_EQ(piped.out, unable("/dev/stdin"));
  EXPECT_EQ(piped.err,
            "QEBPLList: /dev/stdin: the master index is incomplete: the file has 700 bytes\n");
  // A pipeline's status is that of its last command, here the tool.
  EXPECT_EQ(piped.status, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, Opening, ::testing::ValuesIn(kOpeningCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct DebugValueCase {
  const char* value;
  std::int32_t level;
  bool number;  // the conversion takes the whole value: no warning
};

TEST(DebugValue, ConvertsLikeAnEditorsNumber) {
  // Blanks are skipped in front but not behind, so 12 with a trailing blank gives 12 yet is not a
  // number. One sign is allowed, so --3 gives 0. Values out of range saturate and still count as
  // numbers: 2147483648 gives 2147483647. The lowest level is written as -2147483647 - 1 because
  // 2147483648 does not fit a 32-bit int.
  const DebugValueCase cases[] = {
      {"3", 3, true},
      {"-7", -7, true},
      {"+4", 4, true},
      {" \t\n\v\f\r12", 12, true},
      {"12abc", 12, false},
      {"12 ", 12, false},
      {"abc", 0, false},
      {"", 0, false},
      {"-", 0, false},
      {"+", 0, false},
      {"--3", 0, false},
      {"+-3", 0, false},
      {"-+3", 0, false},
      {"2147483647", 2147483647, true},
      {"2147483648", 2147483647, true},
      {"-2147483648", -2147483647 - 1, true},
      {"-2147483649", -2147483647 - 1, true},
      {"000000000000000000000000000042", 42, true},
      {"123456789012345678901234567890", 2147483647, true},
      {"99999999999999999999x", 2147483647, false},
  };
  for (const DebugValueCase& c : cases) {
    // The program's name takes the first place, as in main, which makes the count 3.
    const char* const argv[] = {"QEBPLList", "-d", c.value};
    const Options options = parseOptions(3, argv);
    EXPECT_EQ(options.debugLevel, c.level) << '"' << c.value << '"';
    EXPECT_EQ(options.debugNotANumber == nullptr, c.number) << '"' << c.value << '"';
  }
}

}  // namespace
}  // namespace qebpl::testing
