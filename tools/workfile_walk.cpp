#include "workfile_walk.h"

#include <algorithm>
#include <set>

namespace qebpl::builder {

namespace {

constexpr std::int64_t kWord = static_cast<std::int64_t>(kWordBytes);

// The line records of the block at `offset`, as the lister reads them: from
// word 2, each record's length leads to the next, until the word limit, a
// zero word or the end of the block; a record of length 0 ends the block.
std::vector<RecordPlan> walkRecords(const FileWords& file, std::int64_t offset) {
  std::vector<RecordPlan> records;
  const std::int32_t limit = blockWordLimit(file.at(offset + kWord * kBlockLimitWord));
  int i = kFirstRecordWord;
  if (file.at(offset + kWord * i) == 0) {
    return records;
  }
  for (;;) {
    const CdcWord header = file.at(offset + kWord * i);
    const int length = lineLength(header);
    const int textWords = length > 0 ? std::min(length - 1, kLastBlockWord - i) : 0;
    records.push_back({static_cast<std::int16_t>(i), static_cast<std::uint8_t>(length),
                       static_cast<std::uint8_t>(textWords)});
    if (length == 0) {
      return records;
    }
    i += length;
    if (i >= limit || i >= kBlockWords || file.at(offset + kWord * i) == 0) {
      return records;
    }
  }
}

// Marks the words of [begin, end) that lie in the file.
void cover(std::vector<bool>& covered, std::int64_t begin, std::int64_t end) {
  const auto words = static_cast<std::int64_t>(covered.size());
  for (std::int64_t w = std::max<std::int64_t>(begin / kWord, 0); w < std::min(end / kWord, words);
       ++w) {
    covered[static_cast<std::size_t>(w)] = true;
  }
}

bool anyCovered(const std::vector<bool>& covered, std::int64_t begin, std::int64_t end) {
  const auto words = static_cast<std::int64_t>(covered.size());
  for (std::int64_t w = begin / kWord; w < std::min(end / kWord, words); ++w) {
    if (covered[static_cast<std::size_t>(w)]) {
      return true;
    }
  }
  return false;
}

// The word limit of a block that no entry names, when its words read as a
// text block: word 0 a limit of 3 to 1024 in its low 32 bits alone, word 1
// zero, and records from word 2 that end exactly at the limit, all in the
// file. 0 when they do not.
int unnamedBlockLimit(const FileWords& file, std::int64_t offset) {
  const CdcWord word0 = file.at(offset);
  const std::int32_t limit = blockWordLimit(word0);
  if (static_cast<CdcWord>(static_cast<std::uint32_t>(limit)) != word0 ||
      limit <= kFirstRecordWord || limit > kBlockWords || file.at(offset + kWord) != 0 ||
      !file.holds(offset + kWord * limit - 1)) {
    return 0;
  }
  int i = kFirstRecordWord;
  while (i < limit) {
    const int length = lineLength(file.at(offset + kWord * i));
    if (length == 0) {
      return 0;
    }
    i += length;
  }
  return i == limit ? limit : 0;
}

}  // namespace

int BlockPlan::builderEnd() const {
  if (records.empty()) {
    return kFirstRecordWord;
  }
  return records.back().word + 1 + records.back().textWords;
}

IndexEntry entryAt(const FileWords& file, std::int64_t index, int k) {
  const std::int64_t at = index + 2 * kWord * k;
  return {file.at(at), file.at(at + kWord)};
}

Target subindexTarget(const FileWords& file, std::int32_t pru) {
  if (pru == 0) {
    return Target::pruZero;
  }
  return file.holds(pruOffset(pru)) ? Target::inFile : Target::pastEnd;
}

Target blockTarget(const FileWords& file, std::int32_t pru) {
  if (pru == 0) {
    return Target::pruZero;
  }
  return file.holds(textBlockOffset(pru)) ? Target::inFile : Target::pastEnd;
}

WalkPlan walkWorkfile(const FileWords& file) {
  WalkPlan plan;
  plan.magic = (file.at(0) & kWordBitsMask) == magicWord() && file.size() >= kWordBytes;
  std::vector<bool> covered((file.size() + kWordBytes - 1) / kWordBytes, false);
  cover(covered, 0, kOpeningBytes);
  std::set<std::int32_t> subindexes;
  std::set<std::int32_t> blocks;
  const std::int64_t master = pruOffset(kMasterIndexPru);
  while (plan.masterEntries < kMasterEntries) {
    const IndexEntry m = entryAt(file, master, plan.masterEntries);
    if (m.lineKey() == 0) {
      break;
    }
    ++plan.masterEntries;
    if (subindexTarget(file, m.pru()) != Target::inFile || !subindexes.insert(m.pru()).second) {
      continue;
    }
    SubindexPlan sub{m.pru(), pruOffset(m.pru()), 0, {}};
    cover(covered, sub.offset, sub.offset + kWord * kSubindexWords);
    for (int j = kFirstSubindexEntry; j < kSubindexEntries; ++j) {
      const IndexEntry e = entryAt(file, sub.offset, j);
      if (e.lineKey() == 0) {
        break;
      }
      sub.entries = j;
      if (blockTarget(file, e.pru()) != Target::inFile || !blocks.insert(e.pru()).second) {
        continue;
      }
      const std::int64_t offset = textBlockOffset(e.pru());
      cover(covered, offset, offset + kWord * kBlockWords);
      sub.newBlocks.push_back(plan.blocks.size());
      plan.blocks.push_back({e.pru(), offset, walkRecords(file, offset)});
    }
    plan.subindexes.push_back(std::move(sub));
  }
  for (std::int32_t pru = 1; pru <= kMaxPru && file.holds(textBlockOffset(pru)); ++pru) {
    const std::int64_t offset = textBlockOffset(pru);
    const int limit = blocks.count(pru) != 0 ? 0 : unnamedBlockLimit(file, offset);
    if (limit == 0 || anyCovered(covered, offset, offset + kWord * limit)) {
      continue;
    }
    cover(covered, offset, offset + kWord * limit);
    plan.blocks.push_back({pru, offset, walkRecords(file, offset), false});
  }
  return plan;
}

}  // namespace qebpl::builder
