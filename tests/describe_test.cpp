// mkworkfile -describe as a library: building the description of any file
// gives its bytes again (the example, every fuzz seed, generated workfiles of
// every kind cut and mutated, random bytes), and the description says what
// the lister reads as structure and only the rest as raw words.
//
// The golden description of the example is made again, in the source
// directory after a build, with
//   build/default/mkworkfile -describe build/default/examples/sample.wf
//   tests/golden/sample.describe.txt
// (one command line).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "check/damage_finder.h"
#include "described_overlaps.h"
#include "describer/describer.h"
#include "format/layout.h"
#include "io/random_access_input.h"
#include "language/build_workfile.h"
#include "workfile_fixtures.h"

namespace qebpl::description {
namespace {

using fixtures::build;
using fixtures::Random;
using fixtures::readFile;

// build(describe(bytes)) == bytes, or where the two first differ.
::testing::AssertionResult roundTrips(const std::string& bytes) {
  const std::string description = describeWorkfile(bytes);
  std::string built;
  std::string error;
  if (!buildWorkfile(description, built, error)) {
    return ::testing::AssertionFailure() << "the description does not build: " << error << "\n"
                                         << description;
  }
  if (built == bytes) {
    return ::testing::AssertionSuccess();
  }
  const auto differ = std::mismatch(built.begin(), built.end(), bytes.begin(), bytes.end());
  return ::testing::AssertionFailure()
         << "built " << built.size() << " bytes of " << bytes.size()
         << ", first difference at byte " << (differ.first - built.begin()) << "\n"
         << description;
}

// PRUs that subindexes and blocks are taken from: some lie apart, some share
// words with the header, the master index or each other; 0 names nothing and
// the last lie past the end of every file made here.
constexpr std::int32_t kSubindexPrus[] = {3, 3, 73, 100, 2, 7, 0, 900000};
constexpr std::int32_t kBlockPrus[] = {6, 23, 40, 57, 16, 24, 7, 1, 0, 700000};

std::string randomText(Random& random) {
  std::string text;
  const std::uint64_t length = random.below(random.oneIn(8) ? 700 : 80);
  for (std::uint64_t i = 0; i < length; ++i) {
    const auto c = static_cast<char>(0x21 + random.below(0x5E));
    text += random.oneIn(4) || c == '"' || c == '\\' ? ' ' : c;  // no escapes needed
  }
  return text;
}

// One record line; `words` is where the block's next record begins.
std::string randomLine(Random& random, int& words) {
  std::string line = "line seq=" + std::to_string(random.below(1 << 20));
  if (random.oneIn(3)) {
    line += " frac=" + std::to_string(random.below(1 << 20));
  }
  if (random.oneIn(8)) {
    line += random.oneIn(2) ? " skip57" : " skip53";
  }
  if (random.oneIn(10)) {
    line += " len=" + std::to_string(random.below(64));
  }
  int textWords = 0;
  if (random.oneIn(3)) {
    line += " codes";
    const std::uint64_t count = random.below(40);
    for (std::uint64_t i = 0; i < count; ++i) {
      // Appended piece by piece: "literal" + std::string makes g++ 12 at -O3
      // report a false -Wrestrict.
      line += ' ';
      line += std::to_string(random.below(8));
      line += std::to_string(random.below(8));
    }
    textWords = static_cast<int>((count + 9) / 10);
  } else if (!random.oneIn(4)) {
    std::string text = randomText(random);
    // A text that needs more than the words left is cut to a short one.
    std::string error;
    std::string probe;
    if (!buildWorkfile("block 6\nline \"" + text + "\"\n", probe, error)) {
      text = text.substr(0, 40);
    }
    line += " \"" + text + "\"";
    textWords = static_cast<int>((encodeText(text).size() + 9) / 10);
  }
  if (words + 1 + textWords > kBlockWords) {
    return "";
  }
  words += 1 + textWords;
  return line + "\n";
}

// A description of a workfile with any of the things the lister meets:
// entries to PRU 0 or past the end, blocks named twice or sharing words,
// odd lengths and limits, raw words with high bits, a cut or longer file.
std::string randomDescription(Random& random) {
  std::string out = random.oneIn(10) ? "" : "magic\n";
  const std::uint64_t masters = random.below(4);
  for (std::uint64_t k = 0; k < masters; ++k) {
    const std::int32_t pru = kSubindexPrus[random.below(std::size(kSubindexPrus))];
    out += "master " + std::to_string(k) + " pru=" + std::to_string(pru) +
           " key=" + std::to_string(random.oneIn(8) ? 0 : 1 + random.below(5000)) +
           " nlines=" + std::to_string(random.below(1024)) + "\n";
    if (pru == 0 || pru > 1000) {
      continue;
    }
    out += "subindex " + std::to_string(pru) + "\n";
    const std::uint64_t entries = random.below(5);
    for (std::uint64_t j = random.oneIn(6) ? 0 : 1; j <= entries; ++j) {
      out += "entry " + std::to_string(j) +
             " pru=" + std::to_string(kBlockPrus[random.below(std::size(kBlockPrus))]) +
             " key=" + std::to_string(random.oneIn(10) ? 0 : 1 + random.below(5000)) +
             " format=" + std::to_string(random.below(8)) + "\n";
    }
  }
  const std::uint64_t blocks = random.below(4);
  std::map<std::int32_t, int> nextWords;  // a block named again goes on after its records
  for (std::uint64_t b = 0; b < blocks; ++b) {
    const std::int32_t pru = kBlockPrus[random.below(std::size(kBlockPrus) - 2)];
    out += "block " + std::to_string(pru);
    if (random.oneIn(5)) {
      out += " limit=" + std::to_string(static_cast<std::int64_t>(random.below(1100)) - 50);
    }
    out += "\n";
    int& words = nextWords.try_emplace(pru, kFirstRecordWord).first->second;
    const std::uint64_t lines = random.oneIn(6) ? 200 : random.below(12);
    for (std::uint64_t i = 0; i < lines; ++i) {
      out += randomLine(random, words);
    }
  }
  const std::uint64_t raws = random.oneIn(2) ? random.below(6) : 0;
  for (std::uint64_t i = 0; i < raws; ++i) {
    std::ostringstream raw;
    raw << std::oct << (random.oneIn(2) ? random.word() : random.word() >> 60 << 60);
    out += (random.oneIn(2) ? "blockword 6 " + std::to_string(random.below(1024))
                            : "word " + std::to_string(1 + random.below(20)) + " " +
                                  std::to_string(random.below(64))) +
           " " + raw.str() + "\n";
  }
  if (random.oneIn(5)) {
    out += "size " + std::to_string(random.below(40000)) + "\n";
  }
  return out;
}

TEST(DescribeRoundTrip, TheExample) {
  EXPECT_TRUE(roundTrips(readFile(SAMPLE_WORKFILE)));
}

TEST(DescribeRoundTrip, EveryFuzzSeedWorkfile) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(FUZZ_WORKFILE_DIR)) {
    if (entry.path().extension() == ".wf") {
      ++files;
      EXPECT_TRUE(roundTrips(readFile(entry.path().string()))) << entry.path();
    }
  }
  EXPECT_GT(files, 0) << "no seed workfile in " << FUZZ_WORKFILE_DIR;
}

TEST(DescribeRoundTrip, GeneratedWorkfilesCutAndMutated) {
  Random random(20261224);
  for (int n = 0; n < 60; ++n) {
    const std::string description = randomDescription(random);
    const std::string bytes = build(description);
    SCOPED_TRACE("generated from:\n" + description);
    ASSERT_TRUE(roundTrips(bytes));
    for (const std::size_t cut :
         {std::size_t{0}, std::size_t{7}, std::size_t{515}, bytes.size() / 2, bytes.size() - 1,
          random.below(bytes.size() + 1)}) {
      ASSERT_TRUE(roundTrips(bytes.substr(0, std::min(cut, bytes.size())))) << "cut at " << cut;
    }
    for (int m = 0; m < 4; ++m) {
      std::string mutated = bytes;
      const std::uint64_t changes = 1 + random.below(8);
      for (std::uint64_t c = 0; c < changes && !mutated.empty(); ++c) {
        mutated[random.below(mutated.size())] = static_cast<char>(random.below(256));
      }
      ASSERT_TRUE(roundTrips(mutated)) << "mutation " << m;
    }
  }
}

// A file of no bytes, handed over as a view without storage (as an empty
// fuzz input is), is read as nothing and described as the empty file.
TEST(DescribeRoundTrip, NoBytesWithoutStorage) {
  const std::string description = describeWorkfile(std::string_view());
  std::string built = "not empty";
  std::string error;
  EXPECT_TRUE(buildWorkfile(description, built, error)) << error;
  EXPECT_EQ(built, "");
  EXPECT_EQ(description, describeWorkfile(std::string()));
}

// The lines "# damage: FINDING" of a description are the check's findings
// of the file, in order, and no other line begins so.
TEST(Describe, NamesEveryDamageOfTheCheck) {
  std::vector<std::string> files = {readFile(SAMPLE_WORKFILE)};
  for (const auto& entry : std::filesystem::directory_iterator(FUZZ_WORKFILE_DIR)) {
    if (entry.path().extension() == ".wf") {
      files.push_back(readFile(entry.path().string()));
    }
  }
  int damaged = 0;
  for (const std::string& bytes : files) {
    std::string expected;
    auto report = [&](const Damage& damage) {
      char text[kMaxDamageText];
      damageText(damage, text, sizeof text);
      expected += std::string("# damage: ") + text + "\n";
    };
    RandomAccessInput words(bytes);
    findDamage(words, report, [&] { return bytes.size(); });
    std::string described;
    std::istringstream lines(describeWorkfile(bytes));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("# damage:", 0) == 0) {
        described += line + "\n";
      }
    }
    EXPECT_EQ(described, expected);
    damaged += expected.empty() ? 0 : 1;
  }
  EXPECT_EQ(describeWorkfile(readFile(SAMPLE_WORKFILE)).find("# damage:"), std::string::npos);
  EXPECT_GT(damaged, 5);  // the corpus is damaged on purpose
}

// Built again, the description of a file warns of shared bytes where the
// check finds overlaps: the example, the seeds (some of whose blocks share
// bytes) and generated files, whole, cut and mutated.
TEST(Describe, WarnsOfSharedBytesWhereTheCheckFindsOverlaps) {
  using qebpl::testing::describedOverlapsAreChecked;
  int overlaps = 0;
  EXPECT_TRUE(describedOverlapsAreChecked(readFile(SAMPLE_WORKFILE), &overlaps));
  EXPECT_EQ(overlaps, 0);
  for (const auto& entry : std::filesystem::directory_iterator(FUZZ_WORKFILE_DIR)) {
    if (entry.path().extension() == ".wf") {
      EXPECT_TRUE(describedOverlapsAreChecked(readFile(entry.path().string()), &overlaps))
          << entry.path();
    }
  }
  EXPECT_GT(overlaps, 0);
  Random random(20261225);
  for (int n = 0; n < 200; ++n) {
    const std::string description = randomDescription(random);
    const std::string bytes = build(description);
    SCOPED_TRACE("generated from:\n" + description);
    EXPECT_TRUE(describedOverlapsAreChecked(bytes, &overlaps));
    EXPECT_TRUE(describedOverlapsAreChecked(bytes.substr(0, random.below(bytes.size() + 1))));
    std::string mutated = bytes;
    for (std::uint64_t c = 0, changes = 1 + random.below(8); c < changes; ++c) {
      mutated[random.below(mutated.size())] = static_cast<char>(random.below(256));
    }
    EXPECT_TRUE(describedOverlapsAreChecked(mutated, &overlaps));
  }
  EXPECT_GT(overlaps, 200);
}

TEST(DescribeRoundTrip, RandomBytes) {
  Random random(7);
  std::vector<std::size_t> lengths;
  for (std::size_t length = 0; length <= 24; ++length) {
    lengths.push_back(length);
  }
  for (int i = 0; i < 60; ++i) {
    lengths.push_back(random.below(4 * kPruBytes + 100));
  }
  for (const std::size_t length : lengths) {
    std::string bytes(length, '\0');
    for (char& byte : bytes) {
      byte = static_cast<char>(random.below(256));
    }
    EXPECT_TRUE(roundTrips(bytes)) << length << " random bytes";
    // The same behind the magic word, so that the walk reads them.
    const std::string magic = build("magic\nsize 8\n");
    if (length >= magic.size()) {
      EXPECT_TRUE(roundTrips(magic + bytes.substr(magic.size()))) << length << " bytes after magic";
    }
  }
}

// ---- Reading the file with pread ------------------------------------------

// The description of `bytes` as mkworkfile makes it from a file read with
// pread: a file `extra` bytes longer when its size is learnt, that then
// shrinks to `bytes`.
std::string describedFromAFile(const std::string& bytes, std::uint64_t extra, int& error,
                               std::uint64_t* endedAt = nullptr) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  EXPECT_EQ(std::fflush(file), 0);
  EXPECT_EQ(ftruncate(fileno(file), static_cast<off_t>(bytes.size() + extra)), 0);
  RandomAccessInput words(fileno(file));
  EXPECT_TRUE(words.readToEnd());
  EXPECT_EQ(ftruncate(fileno(file), static_cast<off_t>(bytes.size())), 0);
  std::string description;
  EXPECT_TRUE(describeWorkfile(words, [&](std::string_view piece) {
    description += piece;
    return true;
  }));
  error = words.error();
  if (endedAt != nullptr) {
    *endedAt = words.endedAt();
  }
  static_cast<void>(std::fclose(file));
  return description;
}

// The file is described the same however it is read. The spread workfile
// names blocks back and forth, far apart.
TEST(DescribeFromAFile, SameDescriptionAsFromMemory) {
  std::vector<std::pair<std::string, std::string>> files = {
      {"the example", readFile(SAMPLE_WORKFILE)},
      {"spread", build("magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=9000 key=1\n"
                       "entry 2 pru=6 key=2\nentry 3 pru=4000 key=3\nentry 4 pru=200 key=4\n"
                       "block 9000\nline seq=1 \"FAR\"\nblock 6\nline seq=2 \"NEAR\"\n"
                       "block 4000\nline seq=3 \"MIDDLE\"\nblock 200\nline seq=4\n"
                       "word 9100 5 77\nsize 4660013\n")},
  };
  for (const auto& entry : std::filesystem::directory_iterator(FUZZ_WORKFILE_DIR)) {
    if (entry.path().extension() == ".wf") {
      files.emplace_back(entry.path().filename().string(), readFile(entry.path().string()));
    }
  }
  for (const auto& [name, bytes] : files) {
    int error = -1;
    EXPECT_EQ(describedFromAFile(bytes, 0, error), describeWorkfile(bytes)) << name;
    EXPECT_EQ(error, 0) << name;
  }
}

// A file shorter than it was said to be (it shrank while it was read)
// reads as zeros past its end and is reported with where it ended, not as a
// failed read.
TEST(DescribeFromAFile, AShortReadIsReported) {
  int error = -1;
  std::uint64_t endedAt = 0;
  const std::string sample = readFile(SAMPLE_WORKFILE);
  const std::string description = describedFromAFile(sample, 100000, error, &endedAt);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(endedAt, sample.size());
  EXPECT_NE(description.find("size 174640"), std::string::npos);
  describedFromAFile(sample, 0, error, &endedAt);
  EXPECT_EQ(endedAt, sample.size());
}

// ---- What the description says ------------------------------------------

// The statements of a description, comments and blank lines left out.
std::vector<std::string> statementsOf(const std::string& description) {
  std::vector<std::string> statements;
  std::istringstream lines(description);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t lastQuote = line.rfind('"');
    const std::size_t comment = line.find('#', lastQuote == std::string::npos ? 0 : lastQuote);
    line = line.substr(0, comment);
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) {
      statements.push_back(line);
    }
  }
  return statements;
}

std::vector<std::string> describedStatements(const std::string& description) {
  return statementsOf(describeWorkfile(build(description)));
}

constexpr char kOneBlock[] =
    "magic\nmaster 0 pru=3 key=10\nsubindex 3\nentry 1 pru=6 key=10\nblock 6\n";

TEST(Describe, AWorkfileAsItsOwnStatementsWithoutRawWords) {
  const std::vector<std::string> descriptions = {
      std::string(kOneBlock) + "line seq=10 \"Hello, world   OK\"\nline seq=20\n",
      std::string(kOneBlock) +
          "line seq=10 frac=50000 skip57 \"a\\tb\\\\c\\\"d\\x7F\"\nline seq=11 skip53 codes 70 01\n"
          "line seq=12 codes 00 01\nline seq=13 codes 00\n",
      "magic\n"
      "master 0 pru=3 key=10 format=2 nlines=7\nmaster 1 pru=73 key=500\n"
      "subindex 3\nentry 1 pru=6 key=10 nlines=1\nentry 2 pru=23 key=20\n"
      "block 6\nline seq=10 \"" +
          std::string(620, 'X') +
          "\"\n"
          "block 23\nline seq=20 \"twenty\"\n"
          "subindex 73\nentry 1 pru=40 key=500\nblock 40 limit=900\nline seq=500 \"A\"\n"
          "line seq=501 \"B\"\n",
  };
  for (const std::string& description : descriptions) {
    EXPECT_EQ(describedStatements(description), statementsOf(description)) << description;
  }
}

// One line of the description that holds `statement` and `comment`.
bool hasLine(const std::string& description, const std::string& statement,
             const std::string& comment) {
  std::istringstream lines(description);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(statement, 0) == 0 && line.find(comment) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// 16 records of 63 words: words 2 to 1009 of a block.
const std::string kSixteenLongRecords = [] {
  std::string lines;
  for (int i = 0; i < 16; ++i) {
    lines += "line \"" + std::string(620, 'A') + "\"\n";
  }
  return lines;
}();

TEST(Describe, SaysWhatIsOddAndWhyEachRawWordIsRaw) {
  const struct {
    const char* fault;
    std::string description;
    std::string statement;
    std::string comment;
  } cases[] = {
      {"high bits of a header",
       std::string(kOneBlock) + "line seq=1 \"A\"\nblockword 6 2 100000040000004000000\n",
       "blockword 6 2 100000040000004000000", "bits 63..60 of the header of the record at word 2"},
      {"a word after the last record", std::string(kOneBlock) + "line\nblockword 6 9 7\n",
       "blockword 6 9 00000000000000000007", "after the last record the lister reads"},
      {"a word limit that stops early",
       std::string(kOneBlock) + "block 6 limit=3\nline \"A\"\nline \"B\"\n", "block 6 limit=3",
       "word 0 the word limit"},
      {"the lister stops at the limit",
       std::string(kOneBlock) + "block 6 limit=3\nline \"A\"\nline \"B\"\n", "blockword 6 4",
       "after the last record"},
      {"a record past word 1023",
       // Words 1010-1020, then a header on word 1021 with two text words.
       std::string(kOneBlock) + kSixteenLongRecords + "line \"" + std::string(100, 'A') +
           "\"\nline len=40 \"" + std::string(20, 'B') + "\"\n",
       "line seq=0 len=40", "runs past word 1023"},
      {"a record of length 0", std::string(kOneBlock) + "line seq=5 len=0 \"A\"\n",
       "line seq=5 len=0", "lineLength 0 ends the block"},
      {"a block named twice",
       "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=6 key=1\nentry 2 pru=6 key=2\n"
       "block 6\nline \"A\"\n",
       "entry 2 pru=6 key=2", "listed again"},
      {"no magic word", "master 0 pru=3 key=1\n", "master 0 pru=3 key=1", "master entry 0"},
      {"a damaged magic word", "word 1 0 21050220141726053036\n", "word 1 0 21050220141726053036",
       "does not hold the magic word"},
      {"subindex entry 0", "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 0 pru=6 key=5\n",
       "word 3 1", "subindex entry 0, which is never listed"},
      {"an entry after the end", "magic\nmaster 0 pru=3 key=1\nmaster 2 pru=4 key=1\n", "word 2 5",
       "master entry 2, after the end of the list"},
      {"PRU 0", "magic\nmaster 0 pru=0 key=1\n", "master 0 pru=0 key=1", "PRU 0: no subindex"},
      {"a block past the end", "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=900 key=1\n",
       "entry 1 pru=900 key=1", "past the end of the file"},
      {"blocks that share words",
       "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=6 key=1\nentry 2 pru=7 key=2\n"
       "block 6\nline \"A\"\nblock 7\nline \"B\"\n",
       "# Shares bytes 3072-10751 with text block 7", ""},
      {"a block no entry names", "magic\nblock 6\nline seq=10 \"lost\"\n", "# No index entry names",
       ""},
      {"a partial last word", "magic\nword 3 0 123\nsize 1029\n", "word 3 0 00000000000000000123",
       "the file ends after 5 of its bytes"},
      {"a longer file", "magic\nsize 5000\n", "size 5000", "the file's length"},
      {"the empty file", "size 0\n", "size 0", "the file's length"},
  };
  for (const auto& c : cases) {
    const std::string described = describeWorkfile(build(c.description));
    EXPECT_TRUE(hasLine(described, c.statement, c.comment))
        << c.fault << ": no line " << c.statement << " ... " << c.comment << " in\n"
        << described;
  }
}

// A block that no entry names is described as a block only where it is
// sound as the editor leaves one: its records end at its word limit and its
// word 1 is zero. Otherwise its words are raw words outside every structure.
TEST(Describe, AnUnnamedBlockOnlyWhereItIsSoundWithWordOneZero) {
  const struct {
    const char* block;
    std::string description;
    bool described;  // as a block statement
  } cases[] = {
      {"sound", "magic\nblock 6\nline seq=10 \"lost\"\n", true},
      {"word 1 not zero", "magic\nblock 6\nline seq=10 \"lost\"\nblockword 6 1 5\n", false},
      {"a limit its records do not end at", "magic\nblock 6 limit=5\nline seq=10 \"lost\"\n",
       false},
  };
  for (const auto& c : cases) {
    const std::string bytes = build(c.description);
    const std::string described = describeWorkfile(bytes);
    EXPECT_EQ(described.find("\nblock 6 ") != std::string::npos, c.described) << c.block << ":\n"
                                                                              << described;
    EXPECT_EQ(described.find("outside every structure the lister reads") == std::string::npos,
              c.described)
        << c.block;
    EXPECT_TRUE(roundTrips(bytes)) << c.block;
  }
}

// A file that begins with the magic word but ends before the master index
// does is not listed, and its description says so.
TEST(Describe, AFileShorterThanTheMasterIndexIsNotListed) {
  const std::string described = describeWorkfile(build("magic\nsize 600\n"));
  EXPECT_NE(described.find("\n# The lister does not list it.\n"), std::string::npos) << described;
  EXPECT_EQ(described.find("The lister lists it"), std::string::npos) << described;
}

// The comment of the first line of `description` that begins with
// `statement`, without "# "; "(no such line)" when none does.
std::string commentOf(const std::string& description, const std::string& statement) {
  std::istringstream lines(description);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(statement, 0) == 0) {
      const std::size_t comment = line.find("   # ");
      return comment == std::string::npos ? "" : line.substr(comment + 5);
    }
  }
  return "(no such line)";
}

// Where a record, a block or the file ends exactly on a boundary, the
// description says what the source said and nothing more: no raw word, no
// limit= and no size that the builder gives by itself, and no comment of a
// record running past word 1023 or of a file ending inside a word.
TEST(Describe, EndingExactlyOnABoundary) {
  // Words 2-1009 in 16 records of 63 words, then words 1010-1023: a header
  // and 13 text words. seq=0 as the description says it.
  std::string records;
  for (int i = 0; i < 16; ++i) {
    records += "line seq=0 \"" + std::string(620, 'A') + "\"\n";
  }
  records += "line seq=7 \"" + std::string(130, 'B') + "\"\n";
  const struct {
    const char* edge;
    std::string description;
    std::vector<std::string> statements;  // empty: those of the description
    std::string statement;                // a line at the edge, and its whole comment
    std::string comment;
    std::string note;  // a comment line the description holds, if any
  } cases[] = {
      {"a record ending on word 1023",
       std::string(kOneBlock) + records,
       {},
       "line seq=7",
       "words 1010-1023",
       ""},
      // Block 6 ends the file, at byte 10751.
      {"a block no entry names, limit 1024, ending the file",
       "magic\nblock 6\n" + records,
       {},
       "block 6",
       "text block 6, bytes 2560-10751: word 0 the word limit, records from word 2",
       "# No index entry names this block: the lister never reads it."},
      // The subindex at PRU 22 begins at byte 10752, the word after block 6.
      {"a block no entry names, limit 1024, the subindex after it",
       "magic\nmaster 0 pru=22 key=1\nsubindex 22\nentry 1 pru=40 key=1\nblock 40\nline seq=1\n"
       "block 6\n" +
           records,
       {},
       "line seq=7",
       "words 1010-1023",
       "# No index entry names this block: the lister never reads it."},
      {"a raw word ending the file outside every structure",
       "magic\nword 3 0 123\n",
       {"magic", "word 3 0 00000000000000000123"},
       "word 3 0",
       "outside every structure the lister reads",
       ""},
      // Block 6 ends the file, at byte 10751: its word 1023 is the last.
      {"a raw word ending the file in a block",
       std::string(kOneBlock) + "line seq=1 \"A\"\nblockword 6 1023 7\n",
       {"magic", "master 0 pru=3 key=10", "subindex 3", "entry 1 pru=6 key=10", "block 6",
        "line seq=1 \"A\"", "blockword 6 1023 00000000000000000007"},
       "blockword 6 1023",
       "word 1023, after the last record the lister reads",
       ""},
  };
  for (const auto& c : cases) {
    const std::string bytes = build(c.description);
    const std::string described = describeWorkfile(bytes);
    const std::vector<std::string> expected =
        c.statements.empty() ? statementsOf(c.description) : c.statements;
    EXPECT_EQ(statementsOf(described), expected) << c.edge << ":\n" << described;
    EXPECT_EQ(commentOf(described, c.statement), c.comment) << c.edge;
    if (!c.note.empty()) {
      EXPECT_NE(described.find(c.note), std::string::npos) << c.edge << ":\n" << described;
    }
    EXPECT_TRUE(roundTrips(bytes)) << c.edge;
  }
}

TEST(Describe, TheExampleAsTheGoldenDescription) {
  const std::string golden = readFile(GOLDEN_DESCRIPTION);
  const std::string described = describeWorkfile(readFile(SAMPLE_WORKFILE));
  if (described != golden) {
    std::istringstream a(described);
    std::istringstream b(golden);
    std::string lineA;
    std::string lineB;
    int n = 1;
    while (std::getline(a, lineA) && std::getline(b, lineB) && lineA == lineB) {
      ++n;
    }
    ADD_FAILURE() << "the description differs from " << GOLDEN_DESCRIPTION << " at line " << n
                  << ":\n  described: " << lineA << "\n  golden:    " << lineB;
  }
}

TEST(Describe, TheExampleReadsLikeItsSource) {
  // One line statement per record, every text quoted, nothing raw.
  const std::vector<std::string> statements = statementsOf(readFile(GOLDEN_DESCRIPTION));
  EXPECT_EQ(statements, statementsOf(readFile(SAMPLE_DESCRIPTION)));
  for (const std::string& statement : statements) {
    EXPECT_EQ(statement.find("codes"), std::string::npos) << statement;
    EXPECT_NE(statement.rfind("word ", 0), 0u) << statement;
    EXPECT_NE(statement.rfind("blockword ", 0), 0u) << statement;
  }
}

}  // namespace
}  // namespace qebpl::description
