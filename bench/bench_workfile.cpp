// Writes the description of a benchmark workfile for mkworkfile:
//
//   bench_workfile text|blanks MASTERS ENTRIES
//
// MASTERS master index entries (at most 31), each to a subindex of ENTRIES
// entries (at most 94), each entry to a text block of its own, every block
// filled with line records to its last word. The subindexes lie from PRU 3 on,
// three PRUs each; the blocks follow, 17 PRUs apart, since a block of 16 PRUs
// starts up to 16 bytes before its PRU for each whole 16 in the PRU number.
//
// "text" lines are 20 to 70 characters of words in mixed case, digits and
// punctuation; "blanks" lines are indented text with long blank runs, a few
// hundred to a couple of thousand characters. Both come from a fixed seed, so
// the same arguments always describe the same workfile.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "format/layout.h"
#include "format/line_text.h"

namespace {

using qebpl::kShift0;
using qebpl::kShift2;
using qebpl::textChars;

constexpr int kMaxMasters = qebpl::kMasterEntries - 1;    // entry 31 ends the list
constexpr int kMaxEntries = qebpl::kSubindexEntries - 2;  // entry 95 ends the list
constexpr int kRecordWords = qebpl::kBlockWords - qebpl::kFirstRecordWord;
constexpr int kBlockSpacing = qebpl::kBlockPrus + 1;
constexpr int kMaxCount = 077;  // the largest count of a blank escape

enum class Shape { text, blanks };

// A fixed-seed generator (xorshift64), so that descriptions never change.
class Random {
 public:
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
  int between(int low, int high) { return low + static_cast<int>(below(high - low + 1)); }

 private:
  std::uint64_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  std::uint64_t state_ = 0x9E3779B97F4A7C15u;
};

// True when `shift` has `c` as a character (shift codes excluded, as mkworkfile
// does, which picks the lowest shift that has it).
bool inShift(int shift, char c) {
  for (int code = 1; code < 64; ++code) {
    if ((code < kShift0 || code > kShift2) &&
        textChars[static_cast<std::size_t>(shift)][static_cast<std::size_t>(code)] == c) {
      return true;
    }
  }
  return false;
}

// Counts the codes that mkworkfile makes of a text: a single blank is code
// 55 (shifts 0 and 1) and a longer run blank escapes of up to 63; a character
// not in the current shift costs a shift code first. `prefixCodes[i]` gets
// the codes of the first i characters, so that a line can be cut to fit.
int countCodes(const std::string& text, std::vector<int>* prefixCodes = nullptr) {
  int shift = 0;
  int codes = 0;  // for the characters before the pending blank run
  int run = 0;
  const auto runCodes = [&shift](int n) {
    if (n == 0) {
      return 0;
    }
    if (n == 1 && shift != 2) {
      return 1;
    }
    return 2 * ((n + kMaxCount - 1) / kMaxCount);
  };
  if (prefixCodes != nullptr) {
    prefixCodes->assign(1, 0);
  }
  for (const char c : text) {
    if (c == ' ') {
      ++run;
    } else {
      codes += runCodes(run);
      run = 0;
      if (!inShift(shift, c)) {
        shift = 0;
        while (!inShift(shift, c)) {
          ++shift;
        }
        ++codes;
      }
      ++codes;
    }
    if (prefixCodes != nullptr) {
      prefixCodes->push_back(codes + runCodes(run));
    }
  }
  return codes + runCodes(run);
}

int textWordsOf(const std::string& text) {
  return (countCodes(text) + qebpl::kWordChars - 1) / qebpl::kWordChars;
}

constexpr char kPunctuation[] = ",.;:()=+-*/'?!\"$#&";

std::string randomWord(Random& random) {
  std::string word;
  const int kind = random.between(0, 9);
  if (kind == 0) {  // a number
    for (int n = random.between(1, 6); n > 0; --n) {
      word += static_cast<char>('0' + random.below(10));
    }
    return word;
  }
  const int length = random.between(1, 9);
  for (int n = 0; n < length; ++n) {
    const bool capital = kind == 1 || (kind < 5 && n == 0);  // all capitals, or a capital first
    word += static_cast<char>((capital ? 'A' : 'a') + random.below(26));
  }
  if (random.below(5) == 0) {
    word += kPunctuation[random.below(sizeof kPunctuation - 1)];
  }
  return word;
}

// Words separated by single blanks, `low` to `high` characters long.
std::string textLine(Random& random, int low, int high) {
  const auto target = static_cast<std::size_t>(random.between(low, high));
  std::string line = randomWord(random);
  while (line.size() < target) {
    line += ' ';
    line += randomWord(random);
  }
  line.resize(target);
  while (line.back() == ' ') {
    line.back() = 'x';
  }
  return line;
}

// An indented line of a few short words far apart: mostly blank runs.
std::string blanksLine(Random& random) {
  const auto target = static_cast<std::size_t>(random.between(400, 3000));
  std::string line(static_cast<std::size_t>(random.between(200, 1500)), ' ');
  while (line.size() < target) {
    line += textLine(random, 2, 8);
    line.append(static_cast<std::size_t>(random.between(300, 1500)), ' ');
  }
  line.resize(target);
  line += textLine(random, 3, 8);
  return line;
}

// `line` made to take exactly `textWords` text words: cut after the longest
// start that fits, without blanks at its end, then filled up with letters.
std::string fitLine(std::string line, int textWords) {
  const int most = textWords * qebpl::kWordChars;
  std::vector<int> prefixCodes;
  countCodes(line, &prefixCodes);
  std::size_t keep = line.size();
  while (prefixCodes[keep] > most) {
    --keep;
  }
  line.resize(keep);
  while (!line.empty() && line.back() == ' ') {
    line.pop_back();
  }
  while (countCodes(line) <= most - qebpl::kWordChars) {
    line += 'z';
  }
  return line;
}

struct Record {
  int seq;
  int frac;
  std::string text;
};

// The lines of one block, filling words 2 to 1023 exactly; `seq` counts on.
std::vector<Record> blockRecords(Shape shape, Random& random, int& seq) {
  std::vector<Record> records;
  int room = kRecordWords;
  constexpr int kLeastRecord = 4;  // a record of at least three text words
  while (room > 0) {
    std::string text;
    for (int attempt = 0; attempt < 20; ++attempt) {
      text = shape == Shape::text ? textLine(random, 20, 70) : blanksLine(random);
      const int left = room - 1 - textWordsOf(text);
      if (left == 0 || left >= kLeastRecord) {
        break;
      }
    }
    const int words = 1 + textWordsOf(text);
    if (words > room || (room - words > 0 && room - words < kLeastRecord)) {
      text = fitLine(text, room - 1);
    }
    ++seq;
    // Now and then a line inserted between two others: .5, .25, .125 or .001.
    static constexpr int kFractions[] = {500000, 250000, 125000, 1000};
    const int frac = random.below(8) == 0 ? kFractions[random.below(4)] : 0;
    room -= 1 + textWordsOf(text);
    records.push_back({seq, frac, std::move(text)});
  }
  return records;
}

// The text as a quoted text of the description: \" and \\ for " and \.
std::string quoted(const std::string& text) {
  std::string q = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      q += '\\';
    }
    q += c;
  }
  return q + "\"";
}

void usage() {
  static_cast<void>(std::fprintf(stderr,
                                 "usage: bench_workfile text|blanks MASTERS ENTRIES\n"
                                 "  MASTERS 1-%d master entries, ENTRIES 1-%d blocks for each\n",
                                 kMaxMasters, kMaxEntries));
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "text") != 0 && std::strcmp(argv[1], "blanks") != 0)) {
    usage();
  }
  const Shape shape = std::strcmp(argv[1], "text") == 0 ? Shape::text : Shape::blanks;
  const int masters = std::atoi(argv[2]);
  const int entries = std::atoi(argv[3]);
  if (masters < 1 || masters > kMaxMasters || entries < 1 || entries > kMaxEntries) {
    usage();
  }

  const int firstSubindex = 3;
  const std::int32_t subindexEnd = qebpl::pruOffset(firstSubindex + qebpl::kSubindexPrus * masters);
  int firstBlock = firstSubindex + qebpl::kSubindexPrus * masters;
  while (qebpl::textBlockOffset(firstBlock) < subindexEnd) {
    ++firstBlock;
  }

  Random random;
  int seq = 0;
  std::string indexes = "magic\n";
  std::string blocks;
  std::string subindexes;
  for (int k = 0; k < masters; ++k) {
    const int subindexPru = firstSubindex + qebpl::kSubindexPrus * k;
    subindexes += "subindex " + std::to_string(subindexPru) + "\n";
    for (int j = 1; j <= entries; ++j) {
      const int pru = firstBlock + kBlockSpacing * (k * entries + j - 1);
      const std::vector<Record> records = blockRecords(shape, random, seq);
      subindexes += "entry " + std::to_string(j) + " pru=" + std::to_string(pru) +
                    " key=" + std::to_string(seq) + " nlines=" + std::to_string(records.size()) +
                    "\n";
      blocks += "block " + std::to_string(pru) + "\n";
      for (const Record& r : records) {
        blocks += "line seq=" + std::to_string(r.seq);
        if (r.frac != 0) {
          blocks += " frac=" + std::to_string(r.frac);
        }
        // Appended piece by piece: g++ 12 at -O3 reports a false -Wrestrict for
        // " " + std::string, which inserts at the front of a temporary.
        blocks += ' ';
        blocks += quoted(r.text);
        blocks += '\n';
      }
    }
    indexes += "master " + std::to_string(k) + " pru=" + std::to_string(subindexPru) +
               " key=" + std::to_string(seq) + "\n";
  }
  static_cast<void>(std::fputs(indexes.c_str(), stdout));
  static_cast<void>(std::fputs(subindexes.c_str(), stdout));
  static_cast<void>(std::fputs(blocks.c_str(), stdout));
  return std::fflush(stdout) == 0 ? 0 : 1;
}
