// The index of parts: first visits told from later ones, and the parts a
// range of bytes shares, in the order they were added, whatever the order of
// their bytes.
#include "format/part_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qebpl {
namespace {

TEST(PartIndex, FirstVisitsByStructureAndPru) {
  PartIndex index;
  EXPECT_TRUE(index.firstVisit(Structure::textBlock, Pru{20}));
  EXPECT_TRUE(index.firstVisit(Structure::textBlock, Pru{6}));  // before the last
  EXPECT_TRUE(index.firstVisit(Structure::subindex, Pru{6}));   // another structure
  // A PRU of more than 16 bits.
  EXPECT_TRUE(index.firstVisit(Structure::subindex, Pru{65536 + 20}));
  EXPECT_FALSE(index.firstVisit(Structure::textBlock, Pru{6}));
  EXPECT_FALSE(index.firstVisit(Structure::textBlock, Pru{20}));
  EXPECT_TRUE(index.visited(Structure::subindex, Pru{6}));
  EXPECT_FALSE(index.visited(Structure::subindex, Pru{20}));
}

// The bytes [begin, end).
struct Bytes {
  ByteOffset begin;
  ByteOffset end;
};
Bytes bytes(std::int64_t begin, std::int64_t end) {
  return {ByteOffset{begin}, ByteOffset{end}};
}

TEST(PartIndex, TheSharingPartsInTheOrderAdded) {
  PartIndex index;
  const auto add = [&](Bytes b) { index.add(b.begin, b.end); };
  const auto sharing = [&](Bytes b) { return index.sharing(b.begin, b.end); };
  const auto shares = [&](Bytes b) { return index.shares(b.begin, b.end); };
  add(bytes(50592, 50592 + kBlockBytes));  // 0: block 100
  add(bytes(9712, 9712 + kBlockBytes));    // 1: block 20
  add(bytes(0, 512));                      // 2
  add(bytes(512, 1024));                   // 3: meets 2, shares nothing with it
  EXPECT_EQ(sharing(bytes(10224, 10224 + kBlockBytes)), (std::vector<std::size_t>{1}));
  EXPECT_EQ(sharing(bytes(0, 60000)), (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(sharing(bytes(511, 513)), (std::vector<std::size_t>{2, 3}));
  EXPECT_TRUE(sharing(bytes(1024, 9712)).empty());
  EXPECT_FALSE(shares(bytes(9712 + kBlockBytes, 50592)));
  EXPECT_TRUE(shares(bytes(9712 + kBlockBytes - 8, 50592)));
  bool more = true;
  EXPECT_EQ(index.firstSharing(ByteOffset{1024}, ByteOffset{1032}, more), index.size());
  EXPECT_FALSE(more);
  EXPECT_EQ(index.firstSharing(ByteOffset{504}, ByteOffset{520}, more), 2U);
  EXPECT_TRUE(more);
}

}  // namespace
}  // namespace qebpl
