// Writes the description of a benchmark workfile for mkworkfile:
//
//   bench_workfile text|blanks|codes MASTERS ENTRIES
//
// MASTERS master index entries (at most 31), each to a subindex of ENTRIES
// entries (at most 94), each entry to a text block of its own, every block
// filled with line records to its last word. The subindexes lie from PRU 3 on,
// three PRUs each; each block follows at the first PRU where it overlaps
// nothing before it: 17 PRUs on, since a block of 16 PRUs starts 16 bytes
// before its PRU for each whole 16 in the PRU number. The line texts are
// fitted to their blocks through the builder's text encoder, so mkworkfile
// makes exactly the records counted here.
//
// "text" lines are 20 to 70 characters of words in mixed case, digits and
// punctuation; "blanks" lines are indented text with long blank runs, a few
// hundred to a couple of thousand characters; "codes" records are 3 to 10
// text words of random codes, given as `codes` statements, which the text
// encoder would not make from any text. All come from a fixed seed, so the
// same arguments always describe the same workfile.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "format/layout.h"
#include "format/text_encoder.h"

namespace {

constexpr int kMaxMasters = qebpl::kMasterEntries - 1;    // entry 31 ends the list
constexpr int kMaxEntries = qebpl::kSubindexEntries - 2;  // entry 0 is unused, 95 ends the list
constexpr int kRecordWords = qebpl::kBlockWords - qebpl::kFirstRecordWord;
constexpr std::int32_t kBlockBytes =
    qebpl::kBlockWords * static_cast<std::int32_t>(qebpl::kWordBytes);

enum class Shape { text, blanks, codes };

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

// The codes that mkworkfile makes of a text, through the builder's encoder.
int codesOf(std::string_view text) {
  return static_cast<int>(qebpl::encodeText(text).size());
}

// The text words of a record holding `text`.
int textWordsOf(std::string_view text) {
  return static_cast<int>(qebpl::wordsOfCodes(qebpl::encodeText(text)).size());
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
// A longer start never takes fewer codes, so the longest that fits is found
// by halving.
std::string fitLine(std::string line, int textWords) {
  const int most = textWords * qebpl::kWordChars;
  std::size_t fits = 0;  // codesOf(first `fits` characters) <= most
  std::size_t over = line.size() + 1;
  while (over - fits > 1) {
    const std::size_t middle = fits + (over - fits) / 2;
    if (codesOf(std::string_view(line).substr(0, middle)) <= most) {
      fits = middle;
    } else {
      over = middle;
    }
  }
  line.resize(fits);
  while (!line.empty() && line.back() == ' ') {
    line.pop_back();
  }
  while (codesOf(line) <= most - qebpl::kWordChars) {
    line += 'z';
  }
  return line;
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

struct Record {
  int seq;
  int frac;
  std::string text;  // the quoted text, or "codes C C ..."
};

// Now and then a line inserted between two others: .5, .25, .125 or .001.
int randomFraction(Random& random) {
  static constexpr int kFractions[] = {500000, 250000, 125000, 1000};
  return random.below(8) == 0 ? kFractions[random.below(4)] : 0;
}

// "codes C C ...": ten random codes to each of `textWords` words.
std::string randomCodes(Random& random, int textWords) {
  std::string codes = "codes";
  for (int n = textWords * qebpl::kWordChars; n > 0; --n) {
    const std::uint32_t code = random.below(64);
    codes += ' ';
    codes += static_cast<char>('0' + code / 8);
    codes += static_cast<char>('0' + code % 8);
  }
  return codes;
}

// The records of one block of random codes, filling words 2 to 1023 exactly.
std::vector<Record> codesRecords(Random& random, int& seq) {
  std::vector<Record> records;
  int room = kRecordWords;
  while (room > 0) {
    int textWords = random.between(3, 10);
    if (room - 1 - textWords < 4) {  // the last record takes what is left
      textWords = room - 1;
    }
    ++seq;
    const int frac = randomFraction(random);
    room -= 1 + textWords;
    records.push_back({seq, frac, randomCodes(random, textWords)});
  }
  return records;
}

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
    const int frac = randomFraction(random);
    room -= 1 + textWordsOf(text);
    records.push_back({seq, frac, quoted(text)});
  }
  return records;
}

void usage() {
  static_cast<void>(std::fprintf(stderr,
                                 "usage: bench_workfile text|blanks|codes MASTERS ENTRIES\n"
                                 "  MASTERS 1-%d master entries, ENTRIES 1-%d blocks for each\n",
                                 kMaxMasters, kMaxEntries));
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    usage();
  }
  Shape shape = Shape::text;
  if (std::strcmp(argv[1], "blanks") == 0) {
    shape = Shape::blanks;
  } else if (std::strcmp(argv[1], "codes") == 0) {
    shape = Shape::codes;
  } else if (std::strcmp(argv[1], "text") != 0) {
    usage();
  }
  const int masters = std::atoi(argv[2]);
  const int entries = std::atoi(argv[3]);
  if (masters < 1 || masters > kMaxMasters || entries < 1 || entries > kMaxEntries) {
    usage();
  }

  // The subindexes from PRU 3 on, then the blocks, each at the first PRU
  // whose block lies wholly after everything before it.
  const int firstSubindex = qebpl::kMasterIndexPru.number + 1;
  qebpl::ByteOffset usedBytes =
      qebpl::pruOffset(qebpl::Pru{firstSubindex + qebpl::kSubindexPrus * masters});
  qebpl::Pru pru{firstSubindex};
  const auto nextBlock = [&usedBytes, &pru] {
    while (qebpl::textBlockOffset(pru) < usedBytes) {
      ++pru;
    }
    usedBytes = qebpl::textBlockOffset(pru) + kBlockBytes;
    return pru.number;
  };

  Random random;
  int seq = 0;
  std::string indexes = "magic\n";
  std::string blocks;
  std::string subindexes;
  for (int k = 0; k < masters; ++k) {
    const int subindexPru = firstSubindex + qebpl::kSubindexPrus * k;
    subindexes += "subindex " + std::to_string(subindexPru) + "\n";
    for (int j = 1; j <= entries; ++j) {
      const int blockPru = nextBlock();
      const std::vector<Record> records =
          shape == Shape::codes ? codesRecords(random, seq) : blockRecords(shape, random, seq);
      subindexes += "entry " + std::to_string(j) + " pru=" + std::to_string(blockPru) +
                    " key=" + std::to_string(seq) + " nlines=" + std::to_string(records.size()) +
                    "\n";
      blocks += "block " + std::to_string(blockPru) + "\n";
      for (const Record& r : records) {
        blocks += "line seq=" + std::to_string(r.seq);
        if (r.frac != 0) {
          blocks += " frac=" + std::to_string(r.frac);
        }
        // Appended piece by piece: g++ 12 at -O3 reports a false -Wrestrict for
        // " " + std::string, which inserts at the front of a temporary.
        blocks += ' ';
        blocks += r.text;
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
