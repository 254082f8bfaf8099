// The describer's image of a file's structure, made from the walk's plan, is
// the image that the builder makes of the structure statements that the
// describer writes: the raw words of a description are where the two differ
// from the file, so a fault in either shows here before it changes a
// description. Checked on the example, every fuzz seed workfile, the example
// with index entries pointed elsewhere (blocks and subindexes that overlap
// each other and the indexes) and bytes changed at random, and random bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "describer/description_output.h"
#include "describer/structure_writer.h"
#include "describer/walk_plan.h"
#include "format/layout.h"
#include "io/random_access_input.h"
#include "language/description_reader.h"
#include "language/workfile_image.h"
#include "workfile_fixtures.h"

namespace qebpl::description {
namespace {

using fixtures::readFile;

// The image from the plan against the builder's reading of the structure
// statements, or the first byte where they differ.
::testing::AssertionResult sameImages(const std::string& bytes) {
  RandomAccessInput file(bytes);
  const WalkPlan plan = walkWorkfile(file);
  const std::vector<Section> sections = structureSections(plan);
  const WorkfileImage fromPlan = structureImage(plan, sections, file);

  std::string statements;
  const std::function<bool(std::string_view)> put = [&](std::string_view piece) {
    statements += piece;
    return true;
  };
  DescriptionOutput out(put);
  const std::vector<Pru> noFoundBlocks;
  StructureWriter writer(plan, file, noFoundBlocks);
  for (const Section& section : sections) {
    writer.write(section, out);
  }
  out.flush();
  WorkfileImage parsed;
  std::string error;
  if (!parseDescription(statements, parsed, error)) {
    return ::testing::AssertionFailure() << "the statements do not build: " << error << "\n"
                                         << statements;
  }
  if (fromPlan.naturalEnd() != parsed.naturalEnd()) {
    return ::testing::AssertionFailure()
           << "ends " << fromPlan.naturalEnd() << " and " << parsed.naturalEnd() << "\n"
           << statements;
  }
  const std::string a = fromPlan.bytes();
  const std::string b = parsed.bytes();
  if (a == b) {
    return ::testing::AssertionSuccess();
  }
  const auto differ = std::mismatch(a.begin(), a.end(), b.begin());
  return ::testing::AssertionFailure()
         << "the images differ at byte " << (differ.first - a.begin()) << "\n"
         << statements;
}

TEST(StructureImage, TheExample) {
  EXPECT_TRUE(sameImages(readFile(SAMPLE_WORKFILE)));
}

TEST(StructureImage, EveryFuzzSeedWorkfile) {
  for (const auto& entry : std::filesystem::directory_iterator(FUZZ_WORKFILE_DIR)) {
    if (entry.path().extension() == ".wf") {
      EXPECT_TRUE(sameImages(readFile(entry.path().string()))) << entry.path();
    }
  }
}

// Word B of an index entry with the PRU field set to `pru`.
void pointEntry(std::string& bytes, ByteOffset entry, std::uint64_t pru) {
  const auto at = static_cast<std::size_t>(wordOffset(entry, 1).bytes);
  if (at + kWordBytes > bytes.size()) {
    return;
  }
  CdcWord b = loadWord(reinterpret_cast<const unsigned char*>(bytes.data() + at));
  b = withField(b, kPruField, pru);
  storeWord(b, reinterpret_cast<unsigned char*>(bytes.data() + at));
}

TEST(StructureImage, TheExamplePointedElsewhereAndChanged) {
  const std::string example = readFile(SAMPLE_WORKFILE);
  const auto prus = static_cast<std::uint64_t>(example.size() / kPruBytes + 2);
  std::mt19937_64 random(20261224);
  auto below = [&](std::uint64_t n) { return random() % n; };
  for (int n = 0; n < 400; ++n) {
    std::string bytes = example;
    // Master entries to other subindexes, subindex entries to other blocks:
    // PRUs near each other, so that what they name overlaps.
    for (std::uint64_t p = below(4); p > 0; --p) {
      pointEntry(bytes, entryOffset(pruOffset(kMasterIndexPru), static_cast<int>(below(4))),
                 1 + below(prus));
    }
    for (std::uint64_t p = below(6); p > 0; --p) {
      const Pru subindex{static_cast<std::int32_t>(1 + below(prus))};
      pointEntry(bytes, entryOffset(pruOffset(subindex), static_cast<int>(1 + below(6))),
                 1 + below(prus));
    }
    for (std::uint64_t c = below(6); c > 0; --c) {
      bytes[below(bytes.size())] = static_cast<char>(below(256));
    }
    ASSERT_TRUE(sameImages(bytes)) << "variant " << n;
  }
}

TEST(StructureImage, RandomBytesAfterTheMagicWord) {
  std::mt19937_64 random(7);
  for (int n = 0; n < 100; ++n) {
    std::string bytes(static_cast<std::size_t>(random() % 40000), '\0');
    for (char& c : bytes) {
      // Mostly small bytes, so that fields hold small PRUs and lengths.
      c = static_cast<char>(random() % 4 == 0 ? random() % 256 : random() % 4);
    }
    if (bytes.size() >= kWordBytes) {
      storeWord(magicWord(), reinterpret_cast<unsigned char*>(bytes.data()));
    }
    ASSERT_TRUE(sameImages(bytes)) << "file " << n << " of " << bytes.size() << " bytes";
  }
}

}  // namespace
}  // namespace qebpl::description
