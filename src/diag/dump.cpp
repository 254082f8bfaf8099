#include "diag/dump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "format/layout.h"
#include "format/number_text.h"

namespace qebpl {

namespace {

constexpr std::size_t kWordLineBytes = 22 + 1 + kWordChars + 1;  // digits of 64 bits
constexpr std::size_t kEntryLineBytes = 96;

}  // namespace

// The octal number is written from the codes: a 6-bit code is two octal
// digits, so bits 59..0 are the twenty digits of the ten codes in position
// order, and each code gives its character too in the same step. Bits 63..60
// add a digit or two in front only when one of them is set, as "at least 20
// digits" asks.
void dumpWord(Output& out, CdcWord word) {
  char* const line = out.reserve(kWordLineBytes);
  const std::uint64_t high = word >> (6 * kWordChars);
  char* const digits = high != 0 ? appendOctal(line, high, 1) : line;
  char* const chars = digits + std::ptrdiff_t{2} * kWordChars + 1;
  for (int position = 0; position < kWordChars; ++position) {
    const auto code = static_cast<std::size_t>(wordChar(word, position));
    std::memcpy(digits + std::ptrdiff_t{2} * position, &kOctalPairs[2 * code], 2);
    chars[position] = headerChars[code];
  }
  digits[std::ptrdiff_t{2} * kWordChars] = ' ';
  chars[kWordChars] = '\n';
  out.commit(static_cast<std::size_t>(chars + kWordChars + 1 - line));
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
  field("  pru=", e.pru().number);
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

void dumpTextBlock(Output& out, const CdcWord* block, Pru pru) {
  char title[64];
  const int size = std::snprintf(title, sizeof title, "Dumping textblock at PRU %d\n", pru.number);
  out.write(title, static_cast<std::size_t>(size));
  for (int i = 0; i < kBlockWords; ++i) {
    dumpWord(out, block[i]);
    if (i >= 2 && block[i - 1] == 0 && block[i] == 0) {
      return;
    }
  }
}

}  // namespace qebpl
