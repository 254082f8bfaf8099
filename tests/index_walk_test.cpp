// The walk a step at a time (IndexWalk) and the visitor walk built on it
// (walkIndex): the parts they visit and in what order, and that they read
// nothing before a step is asked for, nor anything after a read that fails.
// Every fuzz seed walked both ways alike is in walk_agreement_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "format/layout.h"
#include "format/walk.h"
#include "io/random_access_input.h"
#include "workfile_fixtures.h"

namespace qebpl {
namespace {

using fixtures::build;

// An input that counts its reads, the offset of each in order, and makes the
// read numbered `failAt` (from 0) fail with EIO.
struct CountedInput {
  explicit CountedInput(RandomAccessInput& input,
                        std::size_t failAt = std::numeric_limits<std::size_t>::max())
      : input(input), failAt(failAt) {}

  RandomAccessInput& input;
  std::size_t failAt;
  std::vector<std::int64_t> offsets;

  ReadResult readAt(std::int64_t offset, void* buffer, std::size_t bytes) {
    offsets.push_back(offset);
    if (offsets.size() - 1 == failAt) {
      std::memset(buffer, 0, bytes);
      return {0, EIO};
    }
    return input.readAt(offset, buffer, bytes);
  }
};

// A step as a test names it.
struct Step {
  Structure structure;
  std::int32_t pru;
  int entry;
  std::int32_t indexPru;
  std::int32_t nlines;
  bool operator==(const Step&) const = default;
};

void PrintTo(const Step& step, std::ostream* os) {
  *os << (step.structure == Structure::subindex ? "subindex " : "block ") << step.pru
      << " entry=" << step.entry << " indexPru=" << step.indexPru << " nlines=" << step.nlines;
}

Step stepOf(const PartVisit& visit) {
  return {visit.structure, visit.pru.number, visit.entry, visit.indexPru.number, visit.nlines};
}

// The master index of `bytes` in fresh buffers.
std::unique_ptr<WalkBuffers> buffersOf(RandomAccessInput& input) {
  auto buffers = std::make_unique<WalkBuffers>();
  readWords(input, pruOffset(kMasterIndexPru), buffers->masterIndex, kMasterIndexWords);
  return buffers;
}

// Every step of the pulled walk of `bytes`.
std::vector<Step> pulledSteps(const std::string& bytes) {
  RandomAccessInput input(bytes);
  const auto buffers = buffersOf(input);
  IndexWalk<RandomAccessInput> walk(input, *buffers);
  std::vector<Step> steps;
  while (walk.next()) {
    steps.push_back(stepOf(walk.visit()));
  }
  EXPECT_EQ(walk.error(), 0);
  return steps;
}

// Master entries 0 to 2 name subindexes (3 twice), entry 3 has key 0, and
// entry 4 after it is not walked. Subindex 3's entry 0 is not used, entries
// 1 and 2 name blocks, entry 3 has key 0 and entry 4 is not walked;
// subindex 73 names a block past the end of the file. Block 50 is named by
// no entry that is walked.
constexpr char kRules[] = R"(magic
master 0 pru=3 key=1
master 1 pru=73 key=2
master 2 pru=3 key=3
master 3 pru=80 key=0
master 4 pru=80 key=5
subindex 3
entry 0 pru=50 key=9
entry 1 pru=6 key=1 nlines=1
entry 2 pru=30 key=2 nlines=2
entry 3 pru=50 key=0
entry 4 pru=50 key=4
subindex 73
entry 1 pru=700000 key=4 nlines=7
subindex 80
entry 1 pru=50 key=1
block 6
line seq=1 "A"
block 30
line seq=2 "B"
line seq=3 "C"
block 50
line seq=4 "D"
)";

const std::vector<Step> kRulesSteps = {
    {Structure::subindex, 3, 0, 0, 0},        {Structure::textBlock, 6, 1, 3, 1},
    {Structure::textBlock, 30, 2, 3, 2},      {Structure::subindex, 73, 1, 0, 0},
    {Structure::textBlock, 700000, 1, 73, 7}, {Structure::subindex, 3, 2, 0, 0},
    {Structure::textBlock, 6, 1, 3, 1},       {Structure::textBlock, 30, 2, 3, 2},
};

TEST(IndexWalk, StepsByTheRulesOfTheIndex) {
  EXPECT_EQ(pulledSteps(build(kRules)), kRulesSteps);
}

// A subindex whose entries 1 to 95 all name a block is walked to entry 95;
// a master index whose 32 entries all name a subindex, to entry 31.
TEST(IndexWalk, StepsToTheLastEntryOfEachIndex) {
  std::string full = "magic\nmaster 0 pru=3 key=1\nsubindex 3\n";
  std::vector<Step> expected = {{Structure::subindex, 3, 0, 0, 0}};
  for (int j = kFirstSubindexEntry; j < kSubindexEntries; ++j) {
    full += "entry " + std::to_string(j) + " pru=6 key=" + std::to_string(j) + "\n";
    expected.push_back({Structure::textBlock, 6, j, 3, 0});
  }
  EXPECT_EQ(pulledSteps(build(full + "block 6\nline seq=1 \"A\"\n")), expected);

  std::string everyMaster = "magic\n";
  expected.clear();
  for (int k = 0; k < kMasterEntries; ++k) {
    everyMaster += "master " + std::to_string(k) + " pru=0 key=1\n";
    expected.push_back({Structure::subindex, 0, k, 0, 0});
  }
  EXPECT_EQ(pulledSteps(build(everyMaster)), expected);
}

// Each step gives the part's words, read where it lies, and how much of it
// the file holds.
TEST(IndexWalk, GivesEachPartsWordsAndPlace) {
  const std::string bytes = build(kRules);
  RandomAccessInput input(bytes);
  const auto buffers = buffersOf(input);
  IndexWalk<RandomAccessInput> walk(input, *buffers);
  RandomAccessInput again(bytes);
  std::vector<CdcWord> words(kBlockWords);
  while (walk.next()) {
    const PartVisit& visit = walk.visit();
    const bool block = visit.structure == Structure::textBlock;
    SCOPED_TRACE(::testing::PrintToString(stepOf(visit)));
    EXPECT_EQ(visit.offset, block ? textBlockOffset(visit.pru) : pruOffset(visit.pru));
    EXPECT_EQ(walk.words(), block ? buffers->textBlock : buffers->subindex);
    const int count = partWords(visit.structure);
    const ReadResult read = readWords(again, visit.offset, words.data(), count);
    EXPECT_EQ(visit.bytesRead, read.bytes);
    EXPECT_EQ(visit.outside(), visit.pru == Pru{700000});
    EXPECT_TRUE(std::equal(words.begin(), words.begin() + count, walk.words()));
  }
}

// The visitor walk told each step, stopping itself after `stopAfter` of them.
struct StoppingVisitor {
  std::size_t stopAfter = std::numeric_limits<std::size_t>::max();
  std::vector<Step> steps;

  bool stopped() const { return steps.size() >= stopAfter; }
  void visitSubindex(const PartVisit& visit, const CdcWord* /*words*/) {
    steps.push_back(stepOf(visit));
  }
  void visitTextBlock(const PartVisit& visit, const CdcWord* /*words*/) {
    steps.push_back(stepOf(visit));
  }
};

// A walk left after `n` steps, pulled or stopped by its visitor, has read
// the `n` parts of those steps and no other: no read looks ahead.
TEST(IndexWalk, ReadsNoFurtherThanTheStepsTaken) {
  const std::string bytes = build(kRules);
  RandomAccessInput file(bytes);
  for (std::size_t n = 0; n <= kRulesSteps.size(); ++n) {
    SCOPED_TRACE("after " + std::to_string(n) + " steps");
    const auto buffers = buffersOf(file);
    CountedInput input(file);
    IndexWalk<CountedInput> walk(input, *buffers);
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_TRUE(walk.next());
      EXPECT_EQ(input.offsets.back(), walk.visit().offset.bytes);
    }
    EXPECT_EQ(input.offsets.size(), n);

    CountedInput visited(file);
    StoppingVisitor visitor{n, {}};
    EXPECT_EQ(walkIndex(visited, *buffers, visitor), 0);
    EXPECT_EQ(visitor.steps, std::vector<Step>(kRulesSteps.begin(), kRulesSteps.begin() + n));
    EXPECT_EQ(visited.offsets, input.offsets);
  }
}

// The read that fails ends either walk before its part is visited, with its
// error; the pulled walk reads nothing more when asked again.
TEST(IndexWalk, EndsAtTheFirstReadThatFails) {
  const std::string bytes = build(kRules);
  RandomAccessInput file(bytes);
  for (std::size_t failAt = 0; failAt < kRulesSteps.size(); ++failAt) {
    SCOPED_TRACE("read " + std::to_string(failAt) + " fails");
    const auto buffers = buffersOf(file);
    CountedInput input(file, failAt);
    IndexWalk<CountedInput> walk(input, *buffers);
    std::vector<Step> steps;
    while (walk.next()) {
      steps.push_back(stepOf(walk.visit()));
    }
    EXPECT_EQ(walk.error(), EIO);
    EXPECT_EQ(steps, std::vector<Step>(kRulesSteps.begin(), kRulesSteps.begin() + failAt));
    EXPECT_FALSE(walk.next());
    EXPECT_EQ(input.offsets.size(), failAt + 1);

    CountedInput visited(file, failAt);
    StoppingVisitor visitor;
    EXPECT_EQ(walkIndex(visited, *buffers, visitor), EIO);
    EXPECT_EQ(visitor.steps, steps);
    EXPECT_EQ(visited.offsets.size(), failAt + 1);
  }
}

}  // namespace
}  // namespace qebpl
