#include "format/line_text_avx2.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "format/line_text.h"

namespace qebpl {
namespace {

constexpr int kMaxWords = 62;  // the most text words a record has
constexpr int kChunkCodes = 32;
constexpr CdcWord kCodeBits = (CdcWord{1} << 60) - 1;

// Unpacking: code n of the text is position n % 10 of word n / 10. Its six
// bits start at bit 54 - 6 x position and lie in the 16-bit window of two of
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

constexpr std::array<GroupPair, kMaxChunks* kChunkPairs> kGroupPairs = [] {
  std::array<GroupPair, kMaxChunks * kChunkPairs> pairs{};
  for (int g = 0; g < kMaxChunks * kChunkPairs * 2; ++g) {
    // Chunk c is unpacked as the pairs of groups (4c, 4c + 2) and (4c + 1, 4c + 3).
    const int pairNumber = g / 4 * 2 + g % 2;
    const int half = g % 4 / 2;
    GroupPair& pair = pairs[static_cast<std::size_t>(pairNumber)];
    const int word = g * kGroupCodes / kWordChars;
    pair.words[static_cast<std::size_t>(half)] = word;
    for (int lane = 0; lane < kGroupCodes; ++lane) {
      const int code = g * kGroupCodes + lane;
      const int lowBit = 54 - 6 * (code % kWordChars);
      const int byte = 8 * (code / kWordChars - word) + lowBit / 8;
      const auto at = static_cast<std::size_t>(kGroupCodes * half + lane);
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

// The characters of shift 0 then shift 1, 128 codes, in eight rows of 16,
// each row stored as its difference from the row before, twice (once for
// each half of a 256-bit register). A byte shuffle gives 0 for an index of
// 128 or more, so for an index i below 128 the rows k from 0 to i / 16 are
// looked up at i - 16k and the rest give 0; their differences add up
// (exclusive or) to the character of row i / 16.
constexpr int kCharRows = 8;
using Bytes32 = std::array<std::uint8_t, kChunkCodes>;

constexpr std::array<Bytes32, kCharRows> kCharRowSteps = [] {
  std::array<Bytes32, kCharRows> steps{};
  for (std::size_t row = 0; row < steps.size(); ++row) {
    for (std::size_t column = 0; column < 16; ++column) {
      const auto charAt = [column](std::size_t r) {
        const std::size_t index = 16 * r + column;
        return static_cast<std::uint8_t>(textChars[index / 64][index % 64]);
      };
      const auto step = static_cast<std::uint8_t>(charAt(row) ^ (row > 0 ? charAt(row - 1) : 0));
      steps[row][column] = step;
      steps[row][16 + column] = step;
    }
  }
  return steps;
}();

// 16k in every byte, the first index of row k.
constexpr std::array<Bytes32, kCharRows> kRowStarts = [] {
  std::array<Bytes32, kCharRows> starts{};
  for (std::size_t row = 0; row < starts.size(); ++row) {
    starts[row].fill(static_cast<std::uint8_t>(16 * row));
  }
  return starts;
}();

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

// Constants in every lane, read from memory as the operands of instructions.
constexpr Bytes32 splat(int value) {
  Bytes32 bytes{};
  bytes.fill(static_cast<std::uint8_t>(value));
  return bytes;
}
constexpr Bytes32 kAllShift0 = splat(kShift0);
constexpr Bytes32 kAllTwo = splat(2);
constexpr Bytes32 kAllThree = splat(3);
constexpr Bytes32 kAllFifteen = splat(15);

// 32 bytes of all ones, then 32 of zeros: the 32 from 32 - n set lanes 0 to
// n - 1, the codes of a chunk that belong to the text.
constexpr std::array<std::uint8_t, 2 * kChunkCodes> kTextLanes = [] {
  std::array<std::uint8_t, 2 * kChunkCodes> lanes{};
  std::fill(lanes.begin(), lanes.begin() + kChunkCodes, 0xFF);
  return lanes;
}();

// The scan keys of shift codes: (lane + 1) x 4, for lanes 0 to 31.
constexpr Bytes32 kLaneKeys = [] {
  Bytes32 keys{};
  for (std::size_t lane = 0; lane < keys.size(); ++lane) {
    keys[lane] = static_cast<std::uint8_t>(4 * (lane + 1));
  }
  return keys;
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

// Row `row`'s lookup for each lane's index: its step where the index lies in
// rows `row` to 7, 0 where it lies in an earlier row.
[[gnu::target("avx2")]] inline __m256i rowStep(__m256i index, int row) {
  const auto at = static_cast<std::size_t>(row);
  return _mm256_shuffle_epi8(load256(kCharRowSteps[at]),
                             _mm256_sub_epi8(index, load256(kRowStarts[at])));
}

// The characters at each lane's index below 128 (shift x 64 + code).
[[gnu::target("avx2")]] inline __m256i lookUpChars(__m256i index) {
  const __m256i rows01 = _mm256_xor_si256(rowStep(index, 0), rowStep(index, 1));
  const __m256i rows23 = _mm256_xor_si256(rowStep(index, 2), rowStep(index, 3));
  const __m256i rows45 = _mm256_xor_si256(rowStep(index, 4), rowStep(index, 5));
  const __m256i rows67 = _mm256_xor_si256(rowStep(index, 6), rowStep(index, 7));
  return _mm256_xor_si256(_mm256_xor_si256(rows01, rows23), _mm256_xor_si256(rows45, rows67));
}

// The number of codes up to the last code that is not 00: the 00 codes after
// it, in pairs and perhaps a lone escape at the end, give nothing.
int textCodes(const CdcWord* words, int count) {
  for (int w = count - 1; w >= 0; --w) {
    const CdcWord word = words[w] & kCodeBits;
    if (word != 0) {
      return kWordChars * (w + 1) - std::countr_zero(word) / 6;
    }
  }
  return 0;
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

}  // namespace

bool haveAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}

// For each chunk of 32 codes: the shift codes are found; the shift in effect
// at each code is that of the last shift code up to it, found by a running
// maximum of keys that hold a shift code's lane and its shift; the character
// is looked up at shift x 64 + code; the characters, without the shift codes,
// are stored. A code that gives NUL (a blank escape, or a NUL entry) or a
// character of shift 2 sends the text back to decodeText's own loop.
[[gnu::target("avx2")]] bool decodeTextAvx2(const CdcWord* words, int count, int readable,
                                            char* out, std::size_t& size) {
  if (count > kMaxWords) {
    return false;
  }
  const int length = textCodes(words, count);
  const int chunks = (length + kChunkCodes - 1) / kChunkCodes;
  // The chunks are unpacked from whole groups of codes, which may reach a few
  // words past the text; where those words may not be read, from a copy.
  std::array<CdcWord, kMaxWordsUnpacked> copy;
  if (wordsUnpacked(chunks) > readable) {
    std::copy_n(words, count, copy.begin());
    std::fill(copy.begin() + count, copy.end(), 0);
    words = copy.data();
  }

  const __m256i laneKeys = load256(kLaneKeys);
  const __m256i allFifteen = load256(kAllFifteen);
  __m256i shiftBefore = _mm256_setzero_si256();  // each line starts in shift 0
  char* end = out;
  for (int chunk = 0; chunk < chunks; ++chunk) {
    const __m256i code = unpackChunk(words, chunk);
    const int left = std::min(length - chunk * kChunkCodes, kChunkCodes);
    const __m256i inText =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kTextLanes.data() + kChunkCodes - left));

    const __m256i selected = _mm256_sub_epi8(code, load256(kAllShift0));
    const __m256i isShift =
        _mm256_cmpeq_epi8(_mm256_min_epu8(selected, load256(kAllTwo)), selected);
    __m256i key = _mm256_and_si256(_mm256_add_epi8(laneKeys, selected), isShift);
    key = _mm256_max_epu8(key, _mm256_bslli_epi128(key, 1));
    key = _mm256_max_epu8(key, _mm256_bslli_epi128(key, 2));
    key = _mm256_max_epu8(key, _mm256_bslli_epi128(key, 4));
    key = _mm256_max_epu8(key, _mm256_bslli_epi128(key, 8));
    const __m256i lowHalfLast =
        _mm256_shuffle_epi8(_mm256_permute2x128_si256(key, key, 0x08), allFifteen);
    key = _mm256_max_epu8(_mm256_max_epu8(key, lowHalfLast), shiftBefore);
    const __m256i shift = _mm256_and_si256(key, load256(kAllThree));
    shiftBefore = _mm256_shuffle_epi8(_mm256_permute2x128_si256(shift, shift, 0x11), allFifteen);

    const __m256i chars = lookUpChars(_mm256_add_epi8(code, _mm256_slli_epi16(shift, 6)));
    const __m256i isChar = _mm256_andnot_si256(isShift, inText);
    const __m256i unusable = _mm256_or_si256(_mm256_cmpeq_epi8(chars, _mm256_setzero_si256()),
                                             _mm256_cmpeq_epi8(shift, load256(kAllTwo)));
    if (_mm256_testz_si256(isChar, unusable) == 0) {
      return false;
    }
    end = storeKept(chars, static_cast<std::uint32_t>(_mm256_movemask_epi8(isChar)), end);
  }
  size = static_cast<std::size_t>(end - out);
  return true;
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
