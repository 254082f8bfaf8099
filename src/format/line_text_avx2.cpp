#include "format/line_text_avx2.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cpuid.h>
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "format/layout.h"
#include "format/text_codes.h"

namespace qebpl {
namespace {

constexpr int kMaxWords = kMaxTextWords;
constexpr int kChunkCodes = 32;

// Unpacking: code n of the text is position n % 10 of word n / 10. Its six
// bits start at bit charShift(position) and lie in the 16-bit window of two of
// the word's bytes. Multiplying the window by 2^(10 - s), s the code's bit
// within the window, moves the code to bits 10-15 (the product keeps the low
// 16 bits), and a shift right by 10 leaves the code alone. Group g holds the
// eight codes from 8g, which lie in words 8g / 10 and the one after it; a
// 256-bit register unpacks two groups, one in each 128-bit half.
constexpr int kGroupCodes = 8;
constexpr int kChunkPairs = kChunkCodes / (2 * kGroupCodes);
constexpr int kMaxChunks = (kMaxWords * kWordChars + kChunkCodes - 1) / kChunkCodes;

struct GroupPair {
  std::array<int, 2> words;                   // the first of each group's two words
  std::array<std::uint8_t, 32> windows;       // each code's window in its group's words
  std::array<std::uint16_t, 16> multipliers;  // 2^(10 - s) for each code
};

constexpr std::size_t kGroupPairCount = std::size_t{kMaxChunks} * kChunkPairs;

constexpr std::array<GroupPair, kGroupPairCount> kGroupPairs = [] {
  std::array<GroupPair, kGroupPairCount> pairs{};
  for (int g = 0; g < static_cast<int>(2 * kGroupPairCount); ++g) {
    // Chunk c is unpacked as the pairs of groups (4c, 4c + 2) and (4c + 1, 4c + 3).
    const auto half = static_cast<std::size_t>(g % 4 / 2);
    const int pairNumber = g / 4 * 2 + g % 2;
    GroupPair& pair = pairs[static_cast<std::size_t>(pairNumber)];
    const int word = g * kGroupCodes / kWordChars;
    pair.words[half] = word;
    for (int lane = 0; lane < kGroupCodes; ++lane) {
      const int code = g * kGroupCodes + lane;
      const int lowBit = charShift(code % kWordChars);
      const int byte = 8 * (code / kWordChars - word) + lowBit / 8;
      const std::size_t at = std::size_t{kGroupCodes} * half + static_cast<std::size_t>(lane);
      pair.windows[2 * at] = static_cast<std::uint8_t>(byte);
      pair.windows[2 * at + 1] = static_cast<std::uint8_t>(byte + 1);
      pair.multipliers[at] = static_cast<std::uint16_t>(1 << (10 - lowBit % 8));
    }
  }
  return pairs;
}();

// The words that unpacking the codes of `chunks` chunks reads.
constexpr int wordsUnpacked(int chunks) {
  return chunks == 0 ? 0
                     : kGroupPairs[static_cast<std::size_t>(chunks * kChunkPairs - 1)].words[1] + 2;
}
constexpr int kMaxWordsUnpacked = wordsUnpacked(kMaxChunks);

// The most words past a text of n words that its chunks are unpacked from.
constexpr int kWordsPastText = [] {
  int most = 0;
  for (int words = 0; words <= kMaxWords; ++words) {
    const int chunks = (words * kWordChars + kChunkCodes - 1) / kChunkCodes;
    most = std::max(most, wordsUnpacked(chunks) - words);
  }
  return most;
}();

// Looking up a code's character in 64 entries, four rows of 16: a byte
// shuffle gives 0 for an index of 128 or more, so for code c the rows k from 0
// to c / 16 are looked up at c - 16k and the later rows give 0. Each row is
// stored as its difference (exclusive or) from the row before, so what the
// rows give adds up to the entry of row c / 16. Each row is held twice, once
// for each 128-bit half of a register.
constexpr int kRows = 4;
using Bytes32 = std::array<std::uint8_t, kChunkCodes>;
using RowSteps = std::array<Bytes32, kRows>;

template <typename Entry>
constexpr RowSteps rowSteps(Entry entry) {
  RowSteps steps{};
  for (std::size_t row = 0; row < steps.size(); ++row) {
    for (std::size_t column = 0; column < 16; ++column) {
      const std::size_t code = 16 * row + column;
      const auto step = static_cast<std::uint8_t>(entry(code) ^ (row > 0 ? entry(code - 16) : 0));
      steps[row][column] = step;
      steps[row][16 + column] = step;
    }
  }
  return steps;
}

// The characters of shift 0, and what turns each into the character of the
// same code in shift 1 (exclusive or). The shift codes 70 to 72 have NUL in
// both: 70 and 71 are never stored, and a 72 (shift 2) is thus sent back with
// the NUL entries.
constexpr std::uint8_t vectorChar(std::size_t shift, std::size_t code) {
  const bool shiftCode = code >= kShift0 && code <= kShift2;
  return shiftCode ? 0 : static_cast<std::uint8_t>(textChars[shift][code]);
}
constexpr RowSteps kShift0Steps = rowSteps([](std::size_t code) { return vectorChar(0, code); });
constexpr RowSteps kShift1Steps = rowSteps([](std::size_t code) {
  return static_cast<std::uint8_t>(vectorChar(0, code) ^ vectorChar(1, code));
});

// For each mask of eight lanes, the numbers of the lanes that are set, in
// order: the byte shuffle that moves the kept characters together.
constexpr std::array<std::array<std::uint8_t, 8>, 256> kKeptLanes = [] {
  std::array<std::array<std::uint8_t, 8>, 256> lanes{};
  for (std::size_t mask = 0; mask < lanes.size(); ++mask) {
    std::size_t kept = 0;
    for (std::uint8_t lane = 0; lane < 8; ++lane) {
      if ((mask >> lane & 1) != 0) {
        lanes[mask][kept++] = lane;
      }
    }
  }
  return lanes;
}();

template <typename T>
[[gnu::target("avx2")]] inline __m256i load256(const T& table) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table.data()));
}

// The sixteen codes of pair `p`, one in each 16-bit lane.
[[gnu::target("avx2")]] inline __m256i unpackPair(const CdcWord* words, int p) {
  const GroupPair& pair = kGroupPairs[static_cast<std::size_t>(p)];
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + pair.words[0]));
  const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + pair.words[1]));
  const __m256i windows =
      _mm256_shuffle_epi8(_mm256_set_m128i(second, first), load256(pair.windows));
  return _mm256_srli_epi16(_mm256_mullo_epi16(windows, load256(pair.multipliers)), 10);
}

// The 32 codes of chunk `chunk`, one in each byte. Packing works within each
// 128-bit half: groups 0 and 2 packed with 1 and 3 give 0, 1 | 2, 3.
[[gnu::target("avx2")]] inline __m256i unpackChunk(const CdcWord* words, int chunk) {
  const int p = chunk * kChunkPairs;
  return _mm256_packus_epi16(unpackPair(words, p), unpackPair(words, p + 1));
}

// The bit of each lane as a byte mask: all ones where the lane's bit is set.
// The mask is copied into every 32 bits; lane n takes byte n / 8 of it (the
// shuffle works within each 128-bit half) and tests bit n % 8.
[[gnu::target("avx2")]] inline __m256i laneBytes(std::uint32_t mask) {
  const __m256i copies = _mm256_set1_epi32(static_cast<int>(mask));
  const __m256i bits = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201));
  const __m256i bytes = _mm256_shuffle_epi8(
      copies, _mm256_setr_epi64x(0, 0x0101010101010101, 0x0202020202020202, 0x0303030303030303));
  return _mm256_cmpeq_epi8(_mm256_and_si256(bytes, bits), bits);
}

// The mask of the lanes whose byte has its top bit set.
[[gnu::target("avx2")]] inline std::uint32_t laneMask(__m256i bytes) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
}

// The characters of each lane's code, in shift 1 where `inShift1` is set
// and in shift 0 elsewhere.
[[gnu::target("avx2")]] inline __m256i lookUpChars(__m256i code, __m256i inShift1) {
  __m256i shift0 = _mm256_setzero_si256();
  __m256i toShift1 = _mm256_setzero_si256();
  __m256i atRow = code;  // the code less the first code of the row
  for (std::size_t row = 0; row < kRows; ++row) {
    shift0 = _mm256_xor_si256(shift0, _mm256_shuffle_epi8(load256(kShift0Steps[row]), atRow));
    toShift1 = _mm256_xor_si256(toShift1, _mm256_shuffle_epi8(load256(kShift1Steps[row]), atRow));
    atRow = _mm256_sub_epi8(atRow, _mm256_set1_epi8(16));  // the codes of a row
  }
  return _mm256_xor_si256(shift0, _mm256_and_si256(toShift1, inShift1));
}

// The number of codes up to the last code that is not 00: the 00 codes after
// it, in pairs and perhaps a lone escape at the end, give nothing.
int textCodes(const CdcWord* words, int count) {
  for (int w = count - 1; w >= 0; --w) {
    const CdcWord word = words[w] & kWordBitsMask;
    if (word != 0) {
      return kWordChars * (w + 1) -
             static_cast<int>(static_cast<unsigned>(std::countr_zero(word)) / 6);
    }
  }
  return 0;
}

// The lanes in shift 1, given the lanes of the codes 70 and 71 and whether
// the lane before lane 0 was in shift 1; `before` becomes whether lane 31 is.
// Lane n is in shift 1 when the last 70 or 71 before it is a 71, or when
// there is none and `before` is set: a carry that a 71 starts, that runs
// through every lane but a 70, and that a 70 stops. Adding 71 lanes to the
// lanes that are not 70 makes exactly these carries, and the carry into
// each bit of a sum is the bit of the sum exclusive or both addends.
inline std::uint32_t shift1Lanes(std::uint32_t toShift0, std::uint32_t toShift1,
                                 std::uint32_t& before) {
  const std::uint64_t passes = ~toShift0;  // 32 bits
  const std::uint64_t sum = passes + toShift1 + before;
  before = static_cast<std::uint32_t>(sum >> 32);
  return static_cast<std::uint32_t>(sum ^ passes ^ toShift1);
}

// Stores the eight bytes of `eight` whose lanes are set in `mask`, in lane
// order, at `end`; writes eight bytes.
[[gnu::target("avx2")]] inline char* storeKept8(__m128i eight, std::uint32_t mask, char* end) {
  const __m128i order = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kKeptLanes[mask].data()));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(end), _mm_shuffle_epi8(eight, order));
  return end + std::popcount(mask);
}

// Stores the bytes of the lanes set in `keep`, in lane order, from `end`,
// eight lanes at a time: up to 8 bytes past the new end are written.
[[gnu::target("avx2")]] inline char* storeKept(__m256i chars, std::uint32_t keep, char* end) {
  const __m128i low = _mm256_castsi256_si128(chars);
  const __m128i high = _mm256_extracti128_si256(chars, 1);
  end = storeKept8(low, keep & 0xFF, end);
  end = storeKept8(_mm_srli_si128(low, 8), keep >> 8 & 0xFF, end);
  end = storeKept8(high, keep >> 16 & 0xFF, end);
  return storeKept8(_mm_srli_si128(high, 8), keep >> 24, end);
}

// For each chunk of 32 codes: the lanes of the codes 70 and 71 are found;
// which lanes are in shift 1 follows from them as the carries of one addition
// (see shift1Lanes); the characters are looked up in both shifts; those of
// the other lanes are stored. A code that gives NUL (a blank escape, a NUL
// entry, or a shift code 72) sends the text back to decodeText's own loop.
// `length` is the number of codes of the text; every word that the chunks are
// unpacked from may be read.
[[gnu::target("avx2")]] inline bool decodeChunks(const CdcWord* words, int length, char* out,
                                                 std::size_t& size) {
  const int chunks = (length + kChunkCodes - 1) / kChunkCodes;
  std::uint32_t shift1Before = 0;  // each line starts in shift 0
  char* end = out;
  for (int chunk = 0; chunk < chunks; ++chunk) {
    const __m256i code = unpackChunk(words, chunk);
    const int left = std::min(length - chunk * kChunkCodes, kChunkCodes);
    const auto inText = static_cast<std::uint32_t>((std::uint64_t{1} << left) - 1);
    const std::uint32_t toShift0 = laneMask(_mm256_cmpeq_epi8(code, _mm256_set1_epi8(kShift0)));
    const std::uint32_t toShift1 = laneMask(_mm256_cmpeq_epi8(code, _mm256_set1_epi8(kShift0 + 1)));
    const std::uint32_t inShift1 = shift1Lanes(toShift0, toShift1, shift1Before);
    const std::uint32_t chars = inText & ~(toShift0 | toShift1);

    const __m256i text = lookUpChars(code, laneBytes(inShift1));
    const std::uint32_t nul = laneMask(_mm256_cmpeq_epi8(text, _mm256_setzero_si256()));
    if ((nul & chars) != 0) {
      return false;
    }
    end = storeKept(text, chars, end);
  }
  size = static_cast<std::size_t>(end - out);
  return true;
}

// decodeChunks on a copy of the text followed by zero words, for a text
// whose chunks reach words that may not be read.
[[gnu::target("avx2")]] [[gnu::noinline]] bool decodeCopy(const CdcWord* words, int count,
                                                          int length, char* out,
                                                          std::size_t& size) {
  std::array<CdcWord, kMaxWordsUnpacked> copy{};
  std::copy_n(words, count, copy.begin());
  return decodeChunks(copy.data(), length, out, size);
}

}  // namespace

// Asked of the processor when a text is first decoded, not at start-up as
// __builtin_cpu_supports would (its constructor reads every feature, and
// each cpuid is slow in a virtual machine): AVX2 is there, and the system
// saves the AVX registers (XCR0 bits 1 and 2).
bool haveAvx2() {
  unsigned a = 0;
  unsigned b = 0;
  unsigned c = 0;
  unsigned d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) {
    return false;
  }
  unsigned low = 0;
  unsigned high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  constexpr unsigned kSseAndAvxState = 6;
  if ((low & kSseAndAvxState) != kSseAndAvxState) {
    return false;
  }
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & bit_AVX2) != 0;
}

[[gnu::target("avx2")]] bool decodeTextAvx2(const CdcWord* words, int count, int readable,
                                            char* out, std::size_t& size) {
  if (count > kMaxWords) {
    return false;
  }
  const int length = textCodes(words, count);
  // The chunks are unpacked from whole groups of codes, which may reach a few
  // words past the text.
  if (count + kWordsPastText > readable) {
    return decodeCopy(words, count, length, out, size);
  }
  return decodeChunks(words, length, out, size);
}

}  // namespace qebpl

#else

namespace qebpl {

bool haveAvx2() {
  return false;
}

bool decodeTextAvx2(const CdcWord*, int, int, char*, std::size_t&) {
  return false;
}

}  // namespace qebpl

#endif
