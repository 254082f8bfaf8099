#include "describer/structure_writer.h"

#include <algorithm>
#include <numeric>
#include <set>

#include "describer/record_text.h"

namespace qebpl::description {

namespace {

void addLine(std::string& out, const std::string& statement, const std::string& comment) {
  out += statement;
  out += "   # ";
  out += comment;
  out += '\n';
}

std::string number(std::int64_t value) {
  return std::to_string(value);
}

// " format=F nlines=N" for the fields that are not zero.
std::string entryFields(const IndexEntry& entry) {
  std::string fields = " pru=" + number(entry.pru()) + " key=" + number(entry.lineKey());
  if (entry.format() != 0) {
    fields += " format=" + number(entry.format());
  }
  if (entry.nlines() != 0) {
    fields += " nlines=" + number(entry.nlines());
  }
  return fields;
}

// Where a master entry leads, for its comment, as the walk found it.
std::string subindexComment(const PartVisit& visit, bool seen) {
  if (visit.pru == 0) {
    return "PRU 0: no subindex, the lister reads nothing there";
  }
  const std::string where =
      "subindex at PRU " + number(visit.pru) + ", byte " + number(visit.offset);
  if (visit.outside()) {
    return where + ", past the end of the file: the lister reads nothing there";
  }
  return where + (seen ? ", walked again" : "");
}

std::string blockComment(const PartVisit& visit, bool seen) {
  if (visit.pru == 0) {
    return "PRU 0: no text block, the lister reads nothing there";
  }
  const std::string where = "text block at byte " + number(visit.offset);
  if (visit.outside()) {
    return where + ", past the end of the file: the lister reads nothing there";
  }
  return where + (seen ? ", listed again" : "");
}

// "; lineLength ..." where a record's length says more than its words do.
void recordComment(const RecordPlan& record, DescriptionOutput& out) {
  const int last = record.word + record.textWords;
  if (last == record.word) {
    out << "word " << static_cast<int>(record.word);
  } else {
    out << "words " << static_cast<int>(record.word) << '-' << last;
  }
  const int length = record.length;
  if (length == 0) {
    out << "; lineLength 0 ends the block";
  } else if (length > 1 + record.textWords) {
    out << "; lineLength " << length << " runs past word " << kLastBlockWord
        << ", the lister reads zeros there";
  }
}

std::string partName(const Section& section, const WalkPlan& plan) {
  switch (section.part) {
    case Structure::headerPru:
      return "the header PRU";
    case Structure::masterIndex:
      return "the master index";
    case Structure::subindex:
      return "the subindex at PRU " + number(plan.subindexes[section.item].pru);
    case Structure::textBlock:
      break;
  }
  return "text block " + number(plan.blocks[section.item].pru);
}

// A note before each structure whose bytes others share: what the statements
// write there may be written over, and raw words give the file's bytes.
void noteOverlaps(const WalkPlan& plan, std::vector<Section>& sections) {
  std::vector<std::size_t> order(sections.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return sections[a].begin < sections[b].begin; });
  std::vector<std::string> notes(sections.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Section& a = sections[order[i]];
    for (std::size_t j = i + 1; j < order.size() && sections[order[j]].begin < a.end; ++j) {
      const Section& b = sections[order[j]];
      notes[order[i]] += "# Shares " + byteRange(b.begin, std::min(a.end, b.end)) + " with " +
                         partName(b, plan) + ".\n";
      notes[order[j]] += "# Shares " + byteRange(b.begin, std::min(a.end, b.end)) + " with " +
                         partName(a, plan) + ".\n";
    }
  }
  for (std::size_t i = 0; i < sections.size(); ++i) {
    sections[i].overlaps = std::move(notes[i]);
  }
}

// The text words of `record` in `block` as its statement gives them: bits
// 59..0 of each.
void statementText(const CdcWord* block, const RecordPlan& record, std::vector<CdcWord>& text) {
  const CdcWord* first = block + record.word + 1;
  text.assign(first, first + record.textWords);
  for (CdcWord& word : text) {
    word &= kWordBitsMask;
  }
}

}  // namespace

std::string StructureWriter::header() const {
  std::string out = "# ---- PRU 1, the header PRU: word 0 holds the magic word\n";
  if (plan_.magic) {
    addLine(out, "magic",
            std::string("word 0: ") + kMagicText + " in the codes " + magicCodesText());
  } else {
    out +=
        "# Word 0 is not the magic word: the lister stops there (\"First word is not\n"
        "# QEBPLOVEX2\"). What follows is what it would read after it.\n";
  }
  if (file_.size() < static_cast<std::uint64_t>(kOpeningBytes)) {
    out += "# The file ends before the master index does: the lister does not list it.\n";
  }
  return out;
}

std::string StructureWriter::master() const {
  const std::int64_t index = pruOffset(kMasterIndexPru);
  std::string out =
      "# ---- PRU 2, the master index: entries 0 to 31 of two words, each naming a\n"
      "# subindex of three PRUs; the first entry with key=0 ends the list.\n";
  std::set<std::int32_t> seen;
  for (int k = 0; k < plan_.masterEntries(); ++k) {
    const IndexEntry entry = entryAt(file_, index, k);
    const bool again = !seen.insert(entry.pru()).second;
    addLine(out, "master " + number(k) + entryFields(entry),
            "master entry " + number(k) + " -> " +
                subindexComment(plan_.masterVisits[static_cast<std::size_t>(k)], again));
  }
  if (plan_.masterEntries() == 0) {
    out += "# Master entry 0 has key 0: the lister lists no line.\n";
  }
  return out;
}

void StructureWriter::line(const RecordPlan& record, DescriptionOutput& out) {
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
  if (lineLength(header) != 1 + record.textWords) {
    out << " len=" << lineLength(header);
  }
  if (record.textWords > 0) {
    statementText(blockWords_.data(), record, words_);
    out << ' ';
    appendRecordText(out.text(), words_, decoded_);
  }
  out << "   # ";
  recordComment(record, out);
  out << '\n';
}

void StructureWriter::block(const Section& section, DescriptionOutput& out) {
  const BlockPlan& block = plan_.blocks[section.item];
  readWords(file_, block.offset, blockWords_.data(), kBlockWords);
  if (!block.named) {
    out << "# No index entry names this block: the lister never reads it.\n";
  }
  if (std::binary_search(foundBlocks_.begin(), foundBlocks_.end(), block.pru)) {
    out << "# found by its records: no index entry names it\n";
  }
  out << "block " << block.pru;
  const std::int32_t limit = blockWordLimit(blockWords_[kBlockLimitWord]);
  if (limit != block.builderEnd()) {
    out << " limit=" << limit;
  }
  out << "   # text block " << block.pru << ", " << byteRange(section.begin, section.end);
  const std::int64_t before = pruOffset(block.pru) - block.offset;
  if (before != 0) {
    out << " (" << before << " bytes before PRU " << block.pru << ')';
  }
  out << ": word 0 the word limit, records from word 2\n";
  if (block.records.empty()) {
    out << "# Word 2 is zero: the block holds no record.\n";
  }
  for (const RecordPlan& record : block.records) {
    line(record, out);
  }
}

std::string StructureWriter::subindex(const Section& section) {
  const SubindexPlan& sub = plan_.subindexes[section.item];
  const std::string bytes = byteRange(section.begin, section.end);
  std::string out;
  if (sub.entries() == 0) {
    out += "# The subindex at PRU " + number(sub.pru) + ", " + bytes +
           ", names no block: entry 1 has key 0.\n";
  } else {
    addLine(out, "subindex " + number(sub.pru),
            "PRUs " + number(sub.pru) + "-" + number(sub.pru + kSubindexPrus - 1) + ", " + bytes +
                ": entries from 1 (entry 0 is never listed), key=0 ends the list");
  }
  for (int j = kFirstSubindexEntry; j <= sub.entries(); ++j) {
    const IndexEntry entry = entryAt(file_, sub.offset, j);
    const bool again = !seenBlocks_.insert(entry.pru()).second;
    const PartVisit& visit = sub.blockVisits[static_cast<std::size_t>(j - kFirstSubindexEntry)];
    addLine(out, "entry " + number(j) + entryFields(entry),
            "subindex entry " + number(j) + " -> " + blockComment(visit, again));
  }
  return out;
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
      out << header();
      break;
    case Structure::masterIndex:
      out << master();
      break;
    case Structure::subindex:
      out << subindex(section);
      break;
    case Structure::textBlock:
      block(section, out);
      break;
  }
}

std::string byteRange(std::int64_t begin, std::int64_t end) {
  return "bytes " + number(begin) + "-" + number(end - 1);
}

std::vector<Section> structureSections(const WalkPlan& plan) {
  std::vector<Section> sections;
  sections.push_back({Structure::headerPru, 0, 0, pruOffset(kMasterIndexPru), {}});
  const std::int64_t master = pruOffset(kMasterIndexPru);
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
    for (const std::size_t block : sub.newBlocks) {
      addBlock(block);
    }
  }
  for (std::size_t b = 0; b < plan.blocks.size(); ++b) {
    if (!plan.blocks[b].named) {
      addBlock(b);
    }
  }
  noteOverlaps(plan, sections);
  return sections;
}

WorkfileImage structureImage(const WalkPlan& plan, const std::vector<Section>& sections,
                             RandomAccessInput& file) {
  WorkfileImage image;
  ImageBuilder build(image);
  // An entry statement gives the fields of the file's entry, and zeros in
  // every other bit.
  auto entry = [&](std::int64_t index, int k) {
    const IndexEntry e = entryAt(file, index, k);
    build.indexEntry(index, k, encodeIndexEntry(e.format(), e.nlines(), e.pru(), e.lineKey()));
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
        build.block(block.pru, blockWordLimit(words[kBlockLimitWord]));
        // A quoted text encodes to exactly the file's text words, and codes
        // give them as they are: bits 59..0 of each. The walk's records lie
        // one after another, so each fits where the builder places it.
        for (const RecordPlan& record : block.records) {
          statementText(words.data(), record, text);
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
