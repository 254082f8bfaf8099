// The describer's plan names exactly the records the lister lists: for the
// example, every fuzz seed workfile, generated workfiles cut and mutated, and
// random files (random bytes, behind the magic word, and with index entries
// aimed into the file so that the walk reads random blocks), the listing that
// the plan gives equals the lister's own listing of the same bytes, and the
// plan's records are the records the walk reaches (see fuzz/walk_agreement.h).
// A plan that is wrong in any of the ways below is told apart.
#include "../fuzz/walk_agreement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "describer/walk_plan.h"
#include "format/cdc_word.h"
#include "format/layout.h"
#include "io/random_access_input.h"
#include "language/build_workfile.h"
#include "workfile_fixtures.h"

namespace qebpl::agreement {
namespace {

using fixtures::build;
using fixtures::Random;
using fixtures::readFile;

::testing::AssertionResult agree(const std::string& bytes) {
  const std::string why = disagreement(bytes);
  if (why.empty()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the plan and the lister differ: " << why;
}

// Subindexes and blocks are taken from these: named again, sharing words
// with each other or the index, PRU 0, and past the end of every file here.
constexpr std::int32_t kSubindexPrus[] = {3, 3, 73, 7, 0, 900000};
constexpr std::int32_t kBlockPrus[] = {6, 6, 23, 24, 40, 57, 4, 0, 700000};
// Blocks that no entry here names, some holding a chain of records up to
// their limit.
constexpr std::int32_t kUnnamedPrus[] = {90, 110};

// The records of a block: short and long texts, codes, skip flags, lengths
// other than the words given (0 ends the block, more runs past them).
std::string randomRecords(Random& random, int words) {
  std::string out;
  const std::uint64_t records = random.oneIn(5) ? 60 : random.below(10);
  for (std::uint64_t i = 0; i < records; ++i) {
    std::string line = "line seq=" + std::to_string(random.below(1 << 20));
    if (random.oneIn(2)) {
      line += " frac=" + std::to_string(random.below(1 << 20));
    }
    if (random.oneIn(6)) {
      line += random.oneIn(2) ? " skip57" : " skip53";
    }
    if (random.oneIn(12)) {
      line += " len=" + std::to_string(random.below(64));
    }
    const std::uint64_t chars = random.oneIn(6) ? random.below(600) : random.below(40);
    std::string text;
    for (std::uint64_t c = 0; c < chars; ++c) {
      text += static_cast<char>('A' + random.below(26));
    }
    const int textWords = static_cast<int>((chars + 9) / 10);
    if (words + 1 + textWords > kBlockWords) {
      break;
    }
    words += 1 + textWords;
    out += line;
    out += chars > 0 ? " \"" + text + "\"\n" : "\n";
  }
  return out;
}

std::string randomDescription(Random& random) {
  std::string out = random.oneIn(12) ? "" : "magic\n";
  const std::uint64_t masters = 1 + random.below(5);
  for (std::uint64_t k = 0; k < masters; ++k) {
    const std::int32_t pru = kSubindexPrus[random.below(std::size(kSubindexPrus))];
    out += "master " + std::to_string(k) + " pru=" + std::to_string(pru) +
           " key=" + std::to_string(random.oneIn(10) ? 0 : 1 + random.below(900)) + "\n";
  }
  for (const std::int32_t pru : {3, 73, 7}) {
    out += "subindex " + std::to_string(pru) + "\n";
    const std::uint64_t entries = random.below(7);
    for (std::uint64_t j = 1; j <= entries; ++j) {
      out += "entry " + std::to_string(j) +
             " pru=" + std::to_string(kBlockPrus[random.below(std::size(kBlockPrus))]) +
             " key=" + std::to_string(random.oneIn(12) ? 0 : 1 + random.below(900)) + "\n";
    }
  }
  // Each block once: a block statement again would go on after its records.
  for (const std::int32_t pru : {6, 23, 24, 40, 57, 4, kUnnamedPrus[0], kUnnamedPrus[1]}) {
    if (random.oneIn(4)) {
      continue;
    }
    out += "block " + std::to_string(pru);
    if (random.oneIn(6)) {
      out += " limit=" + std::to_string(static_cast<std::int64_t>(random.below(1100)) - 40);
    }
    out += "\n" + randomRecords(random, kFirstRecordWord);
  }
  return out;
}

// `bytes` with word B of entry `k` of the index at byte `index` naming
// `pru` with a key that is not 0.
void aimEntry(std::string& bytes, ByteOffset index, int k, std::int32_t pru, Random& random) {
  const auto at = static_cast<std::size_t>(wordOffset(entryOffset(index, k), 1).bytes);
  if (at + kWordBytes > bytes.size()) {
    return;
  }
  CdcWord b = withField(random.word(), kPruField, static_cast<std::uint64_t>(pru));
  b = withField(b, kLineKeyField, 1 + random.below(fieldMax(kLineKeyField)));
  storeWord(b, reinterpret_cast<unsigned char*>(bytes.data() + at));
}

TEST(WalkAgreement, TheExample) {
  EXPECT_TRUE(agree(readFile(SAMPLE_WORKFILE)));
}

TEST(WalkAgreement, EveryFuzzSeedWorkfile) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(FUZZ_WORKFILE_DIR)) {
    if (entry.path().extension() == ".wf") {
      ++files;
      EXPECT_TRUE(agree(readFile(entry.path().string()))) << entry.path();
    }
  }
  EXPECT_GT(files, 0) << "no seed workfile in " << FUZZ_WORKFILE_DIR;
}

TEST(WalkAgreement, GeneratedWorkfilesCutAndMutated) {
  Random random(18);
  for (int n = 0; n < 80; ++n) {
    const std::string description = randomDescription(random);
    const std::string bytes = build(description);
    SCOPED_TRACE("generated from:\n" + description);
    ASSERT_TRUE(agree(bytes));
    for (int cut = 0; cut < 3; ++cut) {
      const std::size_t at = random.below(bytes.size() + 1);
      ASSERT_TRUE(agree(bytes.substr(0, at))) << "cut at " << at;
    }
    for (int m = 0; m < 3; ++m) {
      std::string mutated = bytes;
      for (std::uint64_t c = 1 + random.below(6); c > 0; --c) {
        mutated[random.below(mutated.size())] = static_cast<char>(random.below(256));
      }
      ASSERT_TRUE(agree(mutated)) << "mutation " << m;
    }
  }
}

TEST(WalkAgreement, RandomFiles) {
  Random random(60);
  const std::string magic = build("magic\nsize 8\n");
  for (int i = 0; i < 120; ++i) {
    const std::size_t length = i < 16 ? static_cast<std::size_t>(i) : random.below(50000);
    std::string bytes(length, '\0');
    for (char& byte : bytes) {
      byte = static_cast<char>(random.below(256));
    }
    EXPECT_TRUE(agree(bytes)) << length << " random bytes";
    if (length < magic.size()) {
      continue;
    }
    std::copy(magic.begin(), magic.end(), bytes.begin());
    EXPECT_TRUE(agree(bytes)) << length << " random bytes after the magic word";
    // Master entries aimed at subindexes in the file, their entries at
    // blocks in it, some named again.
    const auto lastPru = static_cast<std::int32_t>(length / kPruBytes) + 2;
    for (int k = 0; k < 4; ++k) {
      const Pru sub{static_cast<std::int32_t>(3 + random.below(lastPru))};
      aimEntry(bytes, pruOffset(kMasterIndexPru), k, sub.number, random);
      for (int j = kFirstSubindexEntry; j <= 6; ++j) {
        aimEntry(bytes, pruOffset(sub), j, static_cast<std::int32_t>(1 + random.below(lastPru)),
                 random);
      }
    }
    EXPECT_TRUE(agree(bytes)) << length << " random bytes, index entries aimed into them";
  }
}

// Each of these plans is wrong, and the check says so. The workfile walks
// subindex 3 twice and names block 6 from both its entries, each time with a
// skipped record between two listed ones; a master entry and a subindex
// entry name parts past the end; block 57 is named by nothing and holds a
// chain of records up to its limit.
TEST(WalkAgreement, TellsAWrongPlan) {
  const std::string bytes = build(
      "magic\nmaster 0 pru=3 key=1\nmaster 1 pru=73 key=2\nmaster 2 pru=3 key=3\n"
      "master 3 pru=900000 key=4\n"
      "subindex 3\nentry 1 pru=6 key=1\nentry 2 pru=23 key=2\nentry 3 pru=6 key=3\n"
      "subindex 73\nentry 1 pru=24 key=4\nentry 2 pru=700000 key=5\n"
      "block 6\nline seq=1 \"one\"\nline seq=2 skip57 \"skipped\"\nline seq=3 \"three\"\n"
      "block 23\nline seq=4 \"four\"\nblock 24\nline seq=5 \"five\"\n"
      "block 57\nline seq=6 \"lost\"\n");
  RandomAccessInput file(bytes);
  const description::WalkPlan right = description::walkWorkfile(file);
  ASSERT_EQ(right.blocks.size(), 4u);
  ASSERT_FALSE(right.blocks[3].named);
  auto check = [&](const description::WalkPlan& plan) { return disagreement(bytes, plan); };
  ASSERT_EQ(check(right), "");
  const struct {
    const char* fault;
    std::function<void(description::WalkPlan&)> change;
  } wrongs[] = {
      {"the last record of each block left out",
       [](description::WalkPlan& plan) {
         for (description::BlockPlan& block : plan.blocks) {
           block.records.pop_back();
         }
       }},
      {"the skipped record left out",
       [](description::WalkPlan& plan) {
         auto& records = plan.blocks[0].records;
         records.erase(records.begin() + 1);
       }},
      {"the subindex walked again left out",
       [](description::WalkPlan& plan) { plan.masterVisits.erase(plan.masterVisits.begin() + 2); }},
      {"the subindex past the end left out",
       [](description::WalkPlan& plan) { plan.masterVisits.pop_back(); }},
      {"the block past the end left out",
       [](description::WalkPlan& plan) { plan.subindexes[1].blockVisits.pop_back(); }},
      {"the block named again left out",
       [](description::WalkPlan& plan) { plan.subindexes[0].blockVisits.pop_back(); }},
      {"a text word too few",
       [](description::WalkPlan& plan) { --plan.blocks[1].records[0].textWords; }},
      {"a record one word on",
       [](description::WalkPlan& plan) { ++plan.blocks[2].records[0].word; }},
      {"blocks out of walk order",
       [](description::WalkPlan& plan) { std::swap(plan.blocks[1], plan.blocks[2]); }},
      {"the unnamed block as named",
       [](description::WalkPlan& plan) { plan.blocks[3].named = true; }},
      {"a named block as unnamed",
       [](description::WalkPlan& plan) { plan.blocks[2].named = false; }},
      {"a named block planned twice",
       [](description::WalkPlan& plan) {
         plan.blocks.insert(plan.blocks.begin() + 3, plan.blocks[0]);
       }},
      {"a subindex planned that nothing walks",
       [](description::WalkPlan& plan) {
         plan.subindexes.push_back(plan.subindexes[1]);
         plan.subindexes.back().pru = Pru{100};
       }},
      {"not listed", [](description::WalkPlan& plan) { plan.magic = false; }},
  };
  for (const auto& wrong : wrongs) {
    description::WalkPlan plan = right;
    wrong.change(plan);
    EXPECT_NE(check(plan), "") << wrong.fault;
  }
}

}  // namespace
}  // namespace qebpl::agreement
