#include "describer/salvage.h"

#include <algorithm>
#include <string>
#include <utility>

#include "check/damage_finder.h"
#include "check/unnamed_blocks.h"
#include "format/layout.h"
#include "format/line_text.h"
#include "format/part_index.h"
#include "format/walk.h"

namespace qebpl::description {

namespace {

// The walk's visitor that keeps each text block it reaches once, where some
// byte of it lies in the file and the header PRU and the master index do
// not take its place.
class WalkedBlocks {
 public:
  WalkedBlocks(std::vector<SalvagedBlock>& blocks, PartIndex& walked)
      : blocks_(blocks), walked_(walked) {}

  bool stopped() const { return false; }
  void visitSubindex(const PartVisit& /*visit*/, const CdcWord* /*words*/) {}
  void visitTextBlock(const PartVisit& visit, const CdcWord* words) {
    if (walked_.firstVisit(Structure::textBlock, visit.pru) && addWalkedBlock(walked_, visit)) {
      blocks_.push_back(
          {visit.pru, visit.offset, false, listedRecords(words), words[kFirstRecordWord]});
    }
  }

 private:
  std::vector<SalvagedBlock>& blocks_;
  PartIndex& walked_;  // the blocks kept, and their bytes
};

// The text blocks that the lister's walk reaches, when it lists the file (a
// failed read is the file's own to tell), then every block that no entry
// names, as the check finds them.
std::vector<SalvagedBlock> keptBlocks(RandomAccessInput& file) {
  std::vector<SalvagedBlock> blocks;
  PartIndex walked;
  WalkedBlocks visitor(blocks, walked);
  walkListedFile(file, visitor);
  findUnnamedBlocks(file, walked, [&](Pru pru, ByteOffset offset, const CdcWord* words) {
    blocks.push_back({pru, offset, true, listedRecords(words), words[kFirstRecordWord]});
  });
  return blocks;
}

// The blocks that one new subindex names: entries 1 to 95.
constexpr std::size_t kPerSubindex = kSubindexEntries - kFirstSubindexEntry;

// The new subindexes that name `blocks` blocks.
constexpr std::size_t subindexesNaming(std::size_t blocks) {
  return (blocks + kPerSubindex - 1) / kPerSubindex;
}

// The entry that names the part at `pru`, whose first block is `first`,
// over `lines` lines.
IndexEntry entryNaming(Pru pru, const SalvagedBlock& first, std::int64_t lines) {
  return encodeIndexEntry(0, heldNlines(lines), static_cast<std::uint64_t>(pru.number),
                          entryKey(seqInt(first.firstHeader)));
}

// Entry k of the index whose bytes begin at `index`.
void putEntry(unsigned char* index, int k, const IndexEntry& words) {
  unsigned char* entry = index + (entryOffset(ByteOffset{}, k) - ByteOffset{});
  storeWord(words.a, entry);
  storeWord(words.b, entry + kWordBytes);
}

// The new index over the named blocks, and header word 0, as patches of
// the file's bytes.
void writeIndex(RandomAccessInput& file, Salvage& salvage) {
  std::vector<unsigned char> word0(kWordBytes);
  const CdcWord magic = holdsMagicWord(file.wordAt(0)) ? file.wordAt(0) : magicWord();
  storeWord(magic, word0.data());
  salvage.patches.push_back({0, std::move(word0)});

  constexpr auto kSubindexBytes = static_cast<std::size_t>(kSubindexWords) * kWordBytes;
  std::vector<unsigned char> master(static_cast<std::size_t>(kPruBytes), 0);
  const std::size_t subindexes = subindexesNaming(salvage.named);
  std::vector<unsigned char> subs(kSubindexBytes * subindexes, 0);
  for (std::size_t k = 0; k < subindexes; ++k) {
    unsigned char* sub = subs.data() + k * kSubindexBytes;
    std::int64_t lines = 0;
    const std::size_t first = k * kPerSubindex;
    for (std::size_t i = first; i < std::min(salvage.named, first + kPerSubindex); ++i) {
      const SalvagedBlock& block = salvage.blocks[i];
      putEntry(sub, kFirstSubindexEntry + static_cast<int>(i - first),
               entryNaming(block.pru, block, block.lines));
      lines += block.lines;
    }
    const Pru pru{salvage.firstSubindexPru.number + static_cast<std::int32_t>(k) * kSubindexPrus};
    putEntry(master.data(), static_cast<int>(k), entryNaming(pru, salvage.blocks[first], lines));
  }
  salvage.patches.push_back(
      {static_cast<std::uint64_t>(pruOffset(kMasterIndexPru).bytes), std::move(master)});
  if (subindexes > 0) {
    const auto at = static_cast<std::uint64_t>(pruOffset(salvage.firstSubindexPru).bytes);
    salvage.mendedSize = at + subs.size();
    salvage.patches.push_back({at, std::move(subs)});
  }
}

std::string counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

// The comments of the mended copy's description: its heading, what was
// salvaged, and the blocks found by their records.
DescriptionNotes salvageNotes(const Salvage& salvage) {
  DescriptionNotes notes;
  notes.heading = "# A file of " + std::to_string(salvage.mendedSize) +
                  " bytes, a mended copy of a workfile described by mkworkfile\n"
                  "# -salvage: a new index names its text blocks. mkworkfile builds the copy\n"
                  "# from this description. The structure comes first, in the order the\n"
                  "# lister walks it; raw words, which are written last and so override,\n"
                  "# give every word that the structure does not.\n";
  std::size_t found = 0;
  std::int64_t lines = 0;
  for (std::size_t i = 0; i < salvage.named; ++i) {
    found += salvage.blocks[i].found ? 1 : 0;
    lines += salvage.blocks[i].lines;
  }
  notes.comments = "# salvaged: " + counted(salvage.named, "text block", "text blocks") + " (" +
                   std::to_string(salvage.named - found) + " reached by the file's index, " +
                   std::to_string(found) + " found by their records), " +
                   counted(static_cast<std::size_t>(lines), "line", "lines") + "\n";
  for (const SalvagedBlock& block : salvage.blocks) {
    if (block.found) {
      notes.foundBlocks.push_back(block.pru);
    }
  }
  std::sort(notes.foundBlocks.begin(), notes.foundBlocks.end());
  return notes;
}

}  // namespace

Salvage salvageWorkfile(RandomAccessInput& file) {
  Salvage salvage;
  salvage.blocks = keptBlocks(file);
  std::stable_sort(salvage.blocks.begin(), salvage.blocks.end(),
                   [](const SalvagedBlock& a, const SalvagedBlock& b) {
                     return std::pair(seqInt(a.firstHeader), seqFrac(a.firstHeader)) <
                            std::pair(seqInt(b.firstHeader), seqFrac(b.firstHeader));
                   });
  salvage.named = std::min(salvage.blocks.size(), static_cast<std::size_t>(kMostIndexedBlocks));
  // The new subindexes begin at the first PRU past the file and past every
  // block kept.
  ByteOffset end{static_cast<std::int64_t>(file.size())};
  for (const SalvagedBlock& block : salvage.blocks) {
    end = std::max(end, block.offset + kBlockBytes);
  }
  salvage.mendedSize = std::max<std::uint64_t>(file.size(), kOpeningBytes);
  if (salvage.named > 0) {
    const std::int64_t firstPru = (end.bytes + kPruBytes - 1) / kPruBytes + 1;
    const auto subindexes = static_cast<std::int64_t>(subindexesNaming(salvage.named));
    if (firstPru + kSubindexPrus * (subindexes - 1) > kMaxPru.number) {
      salvage.fits = false;
      return salvage;
    }
    salvage.firstSubindexPru = Pru{static_cast<std::int32_t>(firstPru)};
  }
  writeIndex(file, salvage);
  return salvage;
}

bool describeSalvage(RandomAccessInput& file, const Salvage& salvage, const DescriptionSink& put) {
  RandomAccessInput mended(file, salvage.mendedSize, salvage.patches);
  return describeWorkfile(mended, put, salvageNotes(salvage));
}

}  // namespace qebpl::description
