/*
 * Writes the structure statements of a description and builds the image of the words those
 * statements give. structureSections fixes the order of the sections; StructureWriter::write turns
 * one section into text, and structureImage replays the same sections into a WorkfileImage. Text
 * and image must agree field by field, because raw words are given only where image and file
 * differ: a field changed in one alone would make the description build other bytes. The writer
 * remembers the blocks already named, so sections must be written in order.
 */
#include "describer/structure_writer.h"

#include <algorithm>
#include <numeric>
#include <set>

#include "describer/record_text.h"

namespace qebpl::description {

namespace {

// "bytes B-E" of a structure, E the last byte.
std::string byteRange(ByteOffset begin, ByteOffset end) {
  // The end passed in is exclusive and the printed one inclusive: 512 and 1024 give "bytes
  // 512-1023".
  return "bytes " + std::to_string(begin.bytes) + "-" + std::to_string(end.bytes - 1);
}

// The statement of the master or subindex entry that names the part of
// `visit`, format= and nlines= where they are not zero, with a comment on
// where it leads as the walk found it; `seen` where an entry before it named
// the same part.
void entryStatement(const IndexEntry& entry, const PartVisit& visit, bool seen,
                    DescriptionOutput& out) {
  // The visit tells what the entry leads to, not where it stands: an entry that leads to a
  // subindex is a master entry, and one that leads to a text block is a subindex entry.
  const bool subindex = visit.structure == Structure::subindex;
  out << (subindex ? "master " : "entry ") << visit.entry << " pru=" << entry.pru().number
      << " key=" << entry.lineKey();
  if (entry.format() != 0) {
    out << " format=" << entry.format();
  }
  if (entry.nlines() != 0) {
    out << " nlines=" << entry.nlines();
  }
  out << (subindex ? "   # master entry " : "   # subindex entry ") << visit.entry << " -> ";
  // PRU 0 names no part, so the line ends here, before any offset or repeat is mentioned.
  if (visit.pru == Pru{}) {
    out << "PRU 0: no " << (subindex ? "subindex" : "text block")
        << ", the lister reads nothing there\n";
    return;
  }
  if (subindex) {
    out << "subindex at PRU " << visit.pru.number << ", byte " << visit.offset.bytes;
  } else {
    out << "text block at byte " << visit.offset.bytes;
  }
  // Being past the end is reported ahead of a repeat, so a second entry for such a part still says
  // that nothing is read there.
  if (visit.outside()) {
    out << ", past the end of the file: the lister reads nothing there";
  } else if (seen) {
    out << (subindex ? ", walked again" : ", listed again");
  }
  out << '\n';
}

// "; lineLength ..." where a record's length says more than its words do.
void recordComment(const RecordPlan& record, DescriptionOutput& out) {
  // The header word comes first and the text follows it, so a record at word 5 with 3 text words
  // covers "words 5-8".
  const int last = record.word + record.textWords;
  if (last == record.word) {
    out << "word " << static_cast<int>(record.word);
  } else {
    out << "words " << static_cast<int>(record.word) << '-' << last;
  }
  const int length = record.length;
  // lineLength counts the header word too, so 4 goes with 3 text words and needs no remark. A
  // length of 6 with only 3 text words in the plan is one that runs past the block.
  if (length == 0) {
    out << "; lineLength 0 ends the block";
  } else if (length > 1 + record.textWords) {
    out << "; lineLength " << length << " runs past word " << kLastBlockWord
        << ", the lister reads zeros there";
  }
}

// `item` indexes the plan's subindexes or its blocks, depending on `part`; for the header PRU and
// the master index it is not used.
std::string partName(const Section& section, const WalkPlan& plan) {
  switch (section.part) {
    case Structure::headerPru:
      return "the header PRU";
    case Structure::masterIndex:
      return "the master index";
    case Structure::subindex:
      return "the subindex at PRU " + std::to_string(plan.subindexes[section.item].pru.number);
    case Structure::textBlock:
      break;
  }
  return "text block " + std::to_string(plan.blocks[section.item].pru.number);
}

// A note before each structure whose bytes others share: what the statements
// write there may be written over, and raw words give the file's bytes.
void noteOverlaps(const WalkPlan& plan, std::vector<Section>& sections) {
  // Sorts indexes instead of the sections themselves, whose order has to stay as it is: it is the
  // order of the statements, and a section's position is the owner number that raw words are
  // matched against.
  std::vector<std::size_t> order(sections.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return sections[a].begin < sections[b].begin; });
  for (std::size_t i = 0; i < order.size(); ++i) {
    Section& a = sections[order[i]];
    // Sections are visited by ascending begin, so the first one that starts at or after a's end
    // rules out all later ones.
    for (std::size_t j = i + 1; j < order.size() && sections[order[j]].begin < a.end; ++j) {
      Section& b = sections[order[j]];
      // b never begins before a, so the shared bytes start at b.begin and stop at the nearer end.
      // If a spans 1000 to 2000 and b 1500 to 1800, both notes say "bytes 1500-1799".
      const std::string shares =
          "# Shares " + byteRange(b.begin, std::min(a.end, b.end)) + " with ";
      a.overlaps += shares + partName(b, plan) + ".\n";
      b.overlaps += shares + partName(a, plan) + ".\n";
    }
  }
}

// The text words of `record` in `block` as its statement gives them: bits
// 59..0 of each.
void statementText(const CdcWord* block, const RecordPlan& record, std::vector<CdcWord>& text) {
  // Skips the record's header word. Bits 63..60 are dropped because the text has no way to give
  // them; where the file has them set, a raw word does.
  const CdcWord* first = block + record.word + 1;
  text.assign(first, first + record.textWords);
  for (CdcWord& word : text) {
    word &= kWordBitsMask;
  }
}

}  // namespace

void StructureWriter::header(DescriptionOutput& out) const {
  out << "# ---- PRU 1, the header PRU: word 0 holds the magic word\n";
  // Without the magic word no statement is written for word 0, and structureImage leaves it
  // unbuilt too, so the file's own value comes back as a raw word.
  if (plan_.magic) {
    out << "magic   # word 0: " << kMagicText << " in the codes " << magicCodesText() << '\n';
  } else {
    out << "# Word 0 is not the magic word: the lister stops there (\"First word is not\n"
           "# QEBPLOVEX2\"). What follows is what it would read after it.\n";
  }
  if (file_.size() < static_cast<std::uint64_t>(kOpeningBytes)) {
    out << "# The file ends before the master index does: the lister does not list it.\n";
  }
}

void StructureWriter::master(DescriptionOutput& out) const {
  out << "# ---- PRU 2, the master index: entries 0 to 31 of two words, each naming a\n"
         "# subindex of three PRUs; the first entry with key=0 ends the list.\n";
  // Holds the PRUs named so far; insert() reports false for one already there, which marks the
  // entry as a repeat. A local set is enough, as there is just one master index.
  std::set<Pru> seen;
  for (int k = 0; k < plan_.masterEntries(); ++k) {
    const IndexEntry entry = entryAt(file_, pruOffset(kMasterIndexPru), k);
    entryStatement(entry, plan_.masterVisits[static_cast<std::size_t>(k)],
                   !seen.insert(entry.pru()).second, out);
  }
  if (plan_.masterEntries() == 0) {
    out << "# Master entry 0 has key 0: the lister lists no line.\n";
  }
}

void StructureWriter::line(const RecordPlan& record, DescriptionOutput& out) {
  // Reads the buffer that block() fills, so it must be called while that block's words are still
  // loaded.
  const CdcWord header = blockWords_[static_cast<std::size_t>(record.word)];
  out << "line seq=" << seqInt(header);
  if (seqFrac(header) != 0) {
    out << " frac=" << seqFrac(header);
  }
  if (skipFlag57(header) != 0) {
    out << " skip57";
  }
  if (skipFlag53(header) != 0) {
    out << " skip53";
  }
  // len= appears only where the length differs from header plus text: 4 with 3 text words is left
  // out, while a length of 0 with no text is written as "len=0".
  if (lineLength(header) != 1 + record.textWords) {
    out << " len=" << lineLength(header);
  }
  if (record.textWords > 0) {
    statementText(blockWords_.data(), record, words_);
    out << ' ';
    // Appends directly to the output's buffer; words_ and decoded_ are reused from one record to
    // the next to save allocations.
    appendRecordText(out.text(), words_, decoded_);
  }
  out << "   # ";
  recordComment(record, out);
  out << '\n';
}

void StructureWriter::block(const Section& section, DescriptionOutput& out) {
  const BlockPlan& block = plan_.blocks[section.item];
  // Loads the whole block into the shared buffer, from which the word limit below and each line()
  // call read.
  readWords(file_, block.offset, blockWords_.data(), kBlockWords);
  if (!block.named) {
    out << "# No index entry names this block: the lister never reads it.\n";
  }
  // The binary search needs foundBlocks_ in ascending order; in an unsorted list it could miss a
  // block and drop its note.
  if (std::binary_search(foundBlocks_.begin(), foundBlocks_.end(), block.pru)) {
    out << "# found by its records: no index entry names it\n";
  }
  out << "block " << block.pru.number;
  const std::int32_t limit = blockWordLimit(blockWords_[kBlockLimitWord]);
  // limit= is written only where the file's word limit is not the end that the plan's records lead
  // to.
  if (limit != block.builderEnd()) {
    out << " limit=" << limit;
  }
  out << "   # text block " << block.pru.number << ", " << byteRange(section.begin, section.end);
  const std::int64_t before = pruOffset(block.pru) - block.offset;
  if (before != 0) {
    out << " (" << before << " bytes before PRU " << block.pru.number << ')';
  }
  out << ": word 0 the word limit, records from word 2\n";
  if (block.records.empty()) {
    out << "# Word 2 is zero: the block holds no record.\n";
  }
  for (const RecordPlan& record : block.records) {
    line(record, out);
  }
}

void StructureWriter::subindex(const Section& section, DescriptionOutput& out) {
  const SubindexPlan& sub = plan_.subindexes[section.item];
  const std::string bytes = byteRange(section.begin, section.end);
  // With no entry to list, only a comment is written and no statement; structureImage likewise
  // builds nothing for such a subindex.
  if (sub.entries() == 0) {
    out << "# The subindex at PRU " << sub.pru.number << ", " << bytes
        << ", names no block: entry 1 has key 0.\n";
  } else {
    out << "subindex " << sub.pru.number << "   # PRUs " << sub.pru.number << '-'
        << sub.pru.number + kSubindexPrus - 1 << ", " << bytes
        << ": entries from 1 (entry 0 is never listed), key=0 ends the list\n";
  }
  // Entry 0 is skipped, so the count is also the last entry's number: 3 entries are j = 1 to 3,
  // with their visits at positions 0 to 2.
  for (int j = kFirstSubindexEntry; j <= sub.entries(); ++j) {
    const IndexEntry entry = entryAt(file_, sub.offset, j);
    // Unlike the set in master(), this one lasts from one subindex to the next, so a block named
    // by two different subindexes is marked as listed again at the second.
    entryStatement(entry, sub.blockVisits[static_cast<std::size_t>(j - kFirstSubindexEntry)],
                   !seenBlocks_.insert(entry.pru()).second, out);
  }
}

// Every section but the header PRU begins with an empty line; the note on
// overlaps follows it.
void StructureWriter::write(const Section& section, DescriptionOutput& out) {
  if (section.part != Structure::headerPru) {
    out << '\n';
  }
  if (!section.overlaps.empty()) {
    out << section.overlaps
        << "# Where their statements differ, raw words give the file's bytes.\n";
  }
  switch (section.part) {
    case Structure::headerPru:
      header(out);
      break;
    case Structure::masterIndex:
      master(out);
      break;
    case Structure::subindex:
      subindex(section, out);
      break;
    case Structure::textBlock:
      block(section, out);
      break;
  }
}

// The order made here is used three times: for the text, for the image, and for raw words, where
// the first section that spans a word owns it. The header PRU and the master index are added even
// if the file is too short to hold them.
std::vector<Section> structureSections(const WalkPlan& plan) {
  std::vector<Section> sections;
  sections.push_back(
      {Structure::headerPru, 0, pruOffset(kHeaderPru), pruOffset(kMasterIndexPru), {}});
  const ByteOffset master = pruOffset(kMasterIndexPru);
  sections.push_back({Structure::masterIndex, 0, master, master + kPruBytes, {}});
  auto addBlock = [&](std::size_t b) {
    const BlockPlan& block = plan.blocks[b];
    sections.push_back(
        {Structure::textBlock, b, block.offset, block.offset + kWordOffsetBytes * kBlockWords, {}});
  };
  for (std::size_t s = 0; s < plan.subindexes.size(); ++s) {
    const SubindexPlan& sub = plan.subindexes[s];
    sections.push_back(
        {Structure::subindex, s, sub.offset, sub.offset + kWordOffsetBytes * kSubindexWords, {}});
    // Blocks come right after the subindex that has them in newBlocks.
    for (const std::size_t block : sub.newBlocks) {
      addBlock(block);
    }
  }
  // Blocks that no entry names have no subindex to follow, so they come last.
  for (std::size_t b = 0; b < plan.blocks.size(); ++b) {
    if (!plan.blocks[b].named) {
      addBlock(b);
    }
  }
  // Has to wait until the list is complete, since it compares the sections with each other and
  // stores its notes in them.
  noteOverlaps(plan, sections);
  return sections;
}

// Goes through the sections in the order in which their statements are written, because where
// structures overlap, a later statement may write over an earlier one.
WorkfileImage structureImage(const WalkPlan& plan, const std::vector<Section>& sections,
                             RandomAccessInput& file) {
  WorkfileImage image;
  ImageBuilder build(image);
  // An entry statement gives the fields of the file's entry, and zeros in
  // every other bit.
  auto entry = [&](ByteOffset index, int k) {
    const IndexEntry e = entryAt(file, index, k);
    build.indexEntry(index, k,
                     encodeIndexEntry(e.format(), e.nlines(), e.pru().number, e.lineKey()));
  };
  std::vector<CdcWord> words(kBlockWords);
  std::vector<CdcWord> text;
  std::string unused;
  for (const Section& section : sections) {
    switch (section.part) {
      case Structure::headerPru:
        if (plan.magic) {
          build.magic();
        }
        break;
      case Structure::masterIndex:
        // Stops before the entry that ends the list, as master() does. If that entry has other
        // bits set, they come back as raw words.
        for (int k = 0; k < plan.masterEntries(); ++k) {
          entry(section.begin, k);
        }
        break;
      case Structure::subindex:
        for (int j = kFirstSubindexEntry; j <= plan.subindexes[section.item].entries(); ++j) {
          entry(section.begin, j);
        }
        break;
      case Structure::textBlock: {
        const BlockPlan& block = plan.blocks[section.item];
        readWords(file, block.offset, words.data(), kBlockWords);
        // The limit is passed on even when the text leaves it out; that happens only when it
        // equals builderEnd(). Bits above the 32 of the limit are not carried over and are left to
        // a raw word.
        build.block(block.pru, blockWordLimit(words[kBlockLimitWord]));
        // A quoted text encodes to exactly the file's text words, and codes
        // give them as they are: bits 59..0 of each. The walk's records lie
        // one after another, so each fits where the builder places it.
        for (const RecordPlan& record : block.records) {
          statementText(words.data(), record, text);
          // Taking the header apart and encoding it again keeps only what its fields hold. Any
          // other bit of the file's header then differs from the image and is given as a raw word.
          build.record(encodeRecordHeader(recordFields(words[record.word])), text, unused);
        }
        break;
      }
    }
  }
  build.finish();
  return image;
}

}  // namespace qebpl::description
