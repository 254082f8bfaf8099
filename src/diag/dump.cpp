#include "diag/dump.h"

#include <algorithm>
#include <cstdio>

#include "format/decimal.h"
#include "format/layout.h"

namespace qebpl {

namespace {

constexpr int kMinOctalDigits = 20;  // ten 6-bit codes, two octal digits each
constexpr int kMaxOctalDigits = 22;  // a whole 64-bit container
constexpr std::size_t kWordLineBytes = kMaxOctalDigits + 1 + kWordChars + 1;
constexpr std::size_t kEntryLineBytes = 96;

}  // namespace

void dumpWord(Output& out, CdcWord word) {
  char* const line = out.reserve(kWordLineBytes);
  char octal[kMaxOctalDigits];
  CdcWord rest = word;
  for (int i = kMaxOctalDigits - 1; i >= 0; --i) {
    octal[i] = static_cast<char>('0' + (rest & 07));
    rest >>= 3;
  }
  int first = 0;
  while (first < kMaxOctalDigits - kMinOctalDigits && octal[first] == '0') {
    ++first;
  }
  char* end = std::copy(octal + first, octal + kMaxOctalDigits, line);
  *end++ = ' ';
  std::uint8_t codes[kWordChars];
  wordCodes(word, codes);
  for (const std::uint8_t code : codes) {
    *end++ = headerChars[code];
  }
  *end++ = '\n';
  out.commit(static_cast<std::size_t>(end - line));
}

void printEntry(Output& out, const CdcWord* entry) {
  const IndexEntry e = indexEntry(entry, 0);
  char* const line = out.reserve(kEntryLineBytes);
  char* end = line;
  const auto field = [&end](const char* label, std::int32_t value) {
    for (; *label != '\0'; ++label) {
      *end++ = *label;
    }
    end = appendDecimal(end, static_cast<std::uint32_t>(value), 1);
  };
  field("  format=", e.format());
  field("  nlines=", e.nlines());
  field("  pru=", e.pru());
  field("  *L=", e.lineKey());
  *end++ = '\n';
  out.commit(static_cast<std::size_t>(end - line));
}

void dumpIndex(Output& out, const CdcWord* index, int first, int end, const char* title) {
  out.puts(title);
  out.put('\n');
  for (int i = first; i < end; ++i) {
    if (indexEntry(index, i).lineKey() == 0) {
      return;
    }
    printEntry(out, entryWords(index, i));
  }
}

void dumpSubindex(Output& out, const CdcWord* index, int first, const char* title) {
  dumpIndex(out, index, first, kIndexDumpEnd, title);
}

void dumpMasterIndex(Output& out, const CdcWord* masterIndex) {
  dumpIndex(out, masterIndex, 0, std::min(kIndexDumpEnd, kMasterEntries), "Dumping master index");
}

void dumpTextBlock(Output& out, const CdcWord* block, std::int32_t pru) {
  char title[64];
  const int size = std::snprintf(title, sizeof title, "Dumping textblock at PRU %d\n", pru);
  out.write(title, static_cast<std::size_t>(size));
  for (int i = 0; i < kBlockWords; ++i) {
    dumpWord(out, block[i]);
    if (i >= 2 && block[i - 1] == 0 && block[i] == 0) {
      return;
    }
  }
}

}  // namespace qebpl
