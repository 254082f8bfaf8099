// The map of a file, in memory: each byte of the file lies in a part or in
// a free run, never in both; shared bytes are exactly where two parts lie;
// free runs are zero or not by their bytes, cut at the map's pieces; every
// finding is the part's it names; the first line is cut to its length; the
// rows of a large file; and the escaping of texts for the page.
#include "operations/map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "language/build_workfile.h"
#include "map/file_map.h"
#include "map/html_text.h"
#include "map/page_writer.h"

namespace qebpl::map {
namespace {

std::string built(const std::string& description) {
  std::string bytes;
  std::string error;
  EXPECT_TRUE(description::buildWorkfile(description, bytes, error)) << error;
  return bytes;
}

FileMap mapOf(const std::string& bytes) {
  RandomAccessInput input(bytes);
  Result<FileMap> mapped = mapFile(input);
  EXPECT_TRUE(mapped.ok());
  return mapped ? mapped.value() : FileMap{};
}

std::size_t partNamed(const FileMap& map, Structure structure, int pru) {
  for (std::size_t p = 0; p < map.parts.size(); ++p) {
    if (map.parts[p].name == PartName{structure, Pru{pru}}) {
      return p;
    }
  }
  ADD_FAILURE() << "no part at PRU " << pru;
  return 0;
}

// Every byte of the file in exactly one of: the parts' bytes, a free run.
void expectEveryByteOnce(const FileMap& map) {
  std::vector<int> parts(map.bytes);
  std::vector<int> free(map.bytes);
  for (const MappedPart& part : map.parts) {
    for (std::int64_t b = part.drawnBegin(); b < part.drawnEnd(); ++b) {
      parts[static_cast<std::size_t>(b)] = 1;
    }
  }
  for (const FreeRun& run : map.free) {
    for (std::int64_t b = run.begin; b < run.end; ++b) {
      ++free[static_cast<std::size_t>(b)];
    }
  }
  for (std::size_t b = 0; b < map.bytes; ++b) {
    ASSERT_EQ(parts[b] + free[b], 1) << "byte " << b;
  }
}

// A subindex over the end of block 6, a word that is not zero between the
// parts, and a file that ends in the middle of a cell.
constexpr char kSharedAndFree[] =
    "magic\n"
    "master 0 pru=3 key=1\n"
    "subindex 3\nentry 1 pru=6 key=1\n"
    "block 6\nline seq=10 \"A\"\n"
    "master 1 pru=9 key=2\n"
    "word 30 5 7\n"
    "size 20000\n";

TEST(FileMap, SharedBytesAreWhereTwoPartsLieAndFreeOnesAreWhereNoneDoes) {
  const FileMap map = mapOf(built(kSharedAndFree));
  ASSERT_EQ(map.bytes, 20000U);
  expectEveryByteOnce(map);
  const std::size_t block = partNamed(map, Structure::textBlock, 6);
  const std::size_t subindex = partNamed(map, Structure::subindex, 9);
  ASSERT_EQ(map.shared.size(), 1U);
  // The subindex at PRU 9, bytes 4096-5631, lies inside block 6 (2560-10751).
  EXPECT_EQ(map.shared[0].begin, 4096);
  EXPECT_EQ(map.shared[0].end, 5632);
  EXPECT_EQ(map.shared[0].first, block);
  EXPECT_EQ(map.shared[0].second, subindex);
  // Free: zero from the end of block 6, the cell of PRU 30 not zero (its
  // word 5), zero again to the end of the file.
  const std::vector<std::pair<std::int64_t, bool>> expected = {
      {10752, true}, {14848, false}, {15360, true}};
  ASSERT_EQ(map.free.size(), expected.size());
  for (std::size_t r = 0; r < expected.size(); ++r) {
    EXPECT_EQ(map.free[r].begin, expected[r].first) << r;
    EXPECT_EQ(map.free[r].zero, expected[r].second) << r;
  }
  EXPECT_EQ(map.free.back().end, 20000);
  // The overlap is the subindex's finding, as the check reports it.
  ASSERT_EQ(map.findings.size(), 1U);
  EXPECT_EQ(map.findings[0].kind, DamageKind::overlaps);
  EXPECT_EQ(map.partOf(0), subindex);
  EXPECT_EQ(map.parts[subindex].findings, std::vector<std::size_t>{0});
  EXPECT_TRUE(map.parts[block].findings.empty());
}

// Entry 2 names block 6 again, entry 3 a block past the end, entry 4 PRU 0;
// block 40 is named by none; the file ends inside a word.
constexpr char kNamedAgainAndFound[] =
    "magic\n"
    "master 0 pru=3 key=1\n"
    "subindex 3\n"
    "entry 1 pru=6 key=1\nentry 2 pru=6 key=2\nentry 3 pru=900 key=3\nentry 4 pru=0 key=4\n"
    "block 6\nline seq=10 \"A\"\nline seq=20 skip57 \"B\"\n"
    "block 40 limit=6\nline seq=30 \"C\"\nline seq=40 \"D\"\n"
    "size 30005\n";

TEST(FileMap, EachPartOnceWithTheFindingsThatNameIt) {
  const FileMap map = mapOf(built(kNamedAgainAndFound));
  expectEveryByteOnce(map);
  std::vector<PartKind> kinds;
  for (const MappedPart& part : map.parts) {
    kinds.push_back(part.kind);
  }
  EXPECT_EQ(kinds, (std::vector<PartKind>{PartKind::header, PartKind::master, PartKind::subindex,
                                          PartKind::block, PartKind::outside, PartKind::outside,
                                          PartKind::found}));
  const MappedPart& block = map.parts[3];
  EXPECT_EQ(block.entry, 1);
  EXPECT_EQ(block.indexPru, Pru{3});
  EXPECT_EQ(block.records, 2);
  EXPECT_EQ(block.listed, 1);
  EXPECT_EQ(seqInt(block.firstListed), 10);
  EXPECT_EQ(seqInt(block.lastListed), 10);
  EXPECT_EQ(block.firstLine, "A");
  EXPECT_EQ(map.parts[4].name.pru, Pru{900});
  EXPECT_EQ(map.parts[5].name.pru, Pru{0});
  EXPECT_EQ(map.parts[5].inFile, 0U);
  // The found block spans its used words, up to its limit.
  const MappedPart& found = map.parts[6];
  EXPECT_EQ(found.name, (PartName{Structure::textBlock, Pru{40}}));
  EXPECT_EQ(found.length, 6 * 8);
  EXPECT_EQ(found.begin, textBlockOffset(Pru{40}));
  EXPECT_EQ(found.listed, 2);
  // Each finding of a part is that part's; the partial word the file's.
  ASSERT_EQ(map.findingParts.size(), map.findings.size());
  std::size_t counted = 0;
  for (std::size_t f = 0; f < map.findings.size(); ++f) {
    const Damage& damage = map.findings[f];
    const std::size_t part = map.partOf(f);
    if (damage.kind == DamageKind::partialWord) {
      EXPECT_EQ(part, map.parts.size());
      continue;
    }
    ASSERT_LT(part, map.parts.size()) << damageKindName(damage.kind);
    EXPECT_EQ(map.parts[part].name, damage.part) << damageKindName(damage.kind);
    const auto& own = map.parts[part].findings;
    EXPECT_NE(std::find(own.begin(), own.end(), f), own.end());
    ++counted;
  }
  std::size_t held = 0;
  for (const MappedPart& part : map.parts) {
    held += part.findings.size();
  }
  EXPECT_EQ(held, counted);
  EXPECT_EQ(map.parts[3].findings.size(), 1U);  // named again
  EXPECT_EQ(map.findings.back().kind, DamageKind::partialWord);
}

TEST(FileMap, TheFirstLineIsCutToItsLength) {
  const std::string line(70, 'x');
  const FileMap map =
      mapOf(built("magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=6 key=1\n"
                  "block 6\nline seq=5 skip53 \"skipped\"\nline seq=10 \"" +
                  line + "\"\n"));
  const MappedPart& block = map.parts[3];
  EXPECT_EQ(block.firstLine, std::string(kFirstLineChars, 'x'));
  EXPECT_TRUE(block.firstLineCut);
  EXPECT_EQ(seqInt(block.firstListed), 10);
}

// 64 cells a row up to 4,096 PRUs, then 64 more for each 4,096 more: never
// more than 64 rows (4,096 PRUs are 2,097,152 bytes).
TEST(FileMap, ALargerFileHasMoreCellsARow) {
  const struct {
    std::uint64_t bytes;
    std::int64_t cells;
  } cases[] = {
      {0, 64}, {1024, 64}, {2097152, 64}, {2097153, 128}, {4194304, 128}, {25362480, 832},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cellsPerRow(c.bytes), c.cells) << c.bytes;
    const std::int64_t rowBytes = c.cells * kPruBytes;
    EXPECT_LE((static_cast<std::int64_t>(c.bytes) + rowBytes - 1) / rowBytes, kRowsAtMost);
  }
  // A file of 10,000 PRUs, most of them free: 192 cells a row, 53 rows, and
  // its free bytes in pieces of 3 cells.
  const FileMap map = mapOf(built(std::string(kSharedAndFree) + "size 5120000\n"));
  EXPECT_EQ(map.cellsPerRow, 192);
  EXPECT_EQ(map.freePieceBytes, 3 * kPruBytes);
  expectEveryByteOnce(map);
  std::string page;
  writeMapPage(map, "big", page);
  std::size_t labels = 0;
  for (std::size_t at = 0; (at = page.find(">PRU ", at)) != std::string::npos; ++at) {
    ++labels;
  }
  EXPECT_EQ(labels, 53U);
}

TEST(HtmlText, MarkupAndInvisibleBytesAreShownAsText) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain text 123", "plain text 123"},
      {"<b>&amp;\"'>", "&lt;b&gt;&amp;amp;&quot;&#39;&gt;"},
      {std::string("\0\x01\x1b[2J\x7f", 7), "\u2400\u2401\u241b[2J\u2421"},
      {"\t\n\r", "\u2409\u240a\u240d"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\x8a", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\x8a"},
      {"\xff", "\ufffd"},
      {"\xc0\xaf", "\ufffd\ufffd"},            // an overlong '/'
      {"\xe2\x82", "\ufffd\ufffd"},            // cut short
      {"\xed\xa0\x80", "\ufffd\ufffd\ufffd"},  // a surrogate
      {"\xc2\x85", "\ufffd"},                  // a C1 control
      {"\xef\xbf\xbe", "\ufffd"},              // a noncharacter
  };
  for (const auto& c : cases) {
    std::string page;
    appendHtmlText(page, c.text);
    EXPECT_EQ(page, c.shown) << c.text;
  }
}

}  // namespace
}  // namespace qebpl::map
