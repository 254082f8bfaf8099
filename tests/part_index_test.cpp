// The index of parts: first visits told from later ones, and the parts a
// range of bytes shares, in the order they were added, whatever the order of
// their bytes.
#include "format/part_index.h"

#include <gtest/gtest.h>

#include <vector>

namespace qebpl {
namespace {

TEST(PartIndex, FirstVisitsByStructureAndPru) {
  PartIndex index;
  EXPECT_TRUE(index.firstVisit(Structure::textBlock, 20));
  EXPECT_TRUE(index.firstVisit(Structure::textBlock, 6));  // before the last
  EXPECT_TRUE(index.firstVisit(Structure::subindex, 6));   // another structure
  // A PRU of more than 16 bits.
  EXPECT_TRUE(index.firstVisit(Structure::subindex, 65536 + 20));
  EXPECT_FALSE(index.firstVisit(Structure::textBlock, 6));
  EXPECT_FALSE(index.firstVisit(Structure::textBlock, 20));
  EXPECT_TRUE(index.visited(Structure::subindex, 6));
  EXPECT_FALSE(index.visited(Structure::subindex, 20));
}

TEST(PartIndex, TheSharingPartsInTheOrderAdded) {
  PartIndex index;
  index.add(50592, 50592 + kBlockBytes);  // 0: block 100
  index.add(9712, 9712 + kBlockBytes);    // 1: block 20
  index.add(0, 512);                      // 2
  index.add(512, 1024);                   // 3: meets 2, shares nothing with it
  EXPECT_EQ(index.sharing(10224, 10224 + kBlockBytes), (std::vector<std::size_t>{1}));
  EXPECT_EQ(index.sharing(0, 60000), (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(index.sharing(511, 513), (std::vector<std::size_t>{2, 3}));
  EXPECT_TRUE(index.sharing(1024, 9712).empty());
  EXPECT_FALSE(index.shares(9712 + kBlockBytes, 50592));
  EXPECT_TRUE(index.shares(9712 + kBlockBytes - 8, 50592));
  bool more = true;
  EXPECT_EQ(index.firstSharing(1024, 1032, more), index.size());
  EXPECT_FALSE(more);
  EXPECT_EQ(index.firstSharing(504, 520, more), 2U);
  EXPECT_TRUE(more);
}

}  // namespace
}  // namespace qebpl
