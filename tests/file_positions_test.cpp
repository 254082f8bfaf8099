// PRU numbers and byte offsets do not mix: the layout turns a PRU into the
// offset of its first byte, and nothing else takes one for the other or for a
// bare integer. Checked as the compiler sees the interfaces.
#include "format/file_positions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "format/layout.h"
#include "format/part_index.h"
#include "format/part_name.h"
#include "format/walk.h"
#include "io/random_access_input.h"

namespace qebpl {
namespace {

// Neither converts to the other nor to or from a bare integer.
static_assert(!std::is_convertible_v<Pru, ByteOffset>);
static_assert(!std::is_constructible_v<ByteOffset, Pru>);
static_assert(!std::is_convertible_v<ByteOffset, Pru>);
static_assert(!std::is_constructible_v<Pru, ByteOffset>);
static_assert(!std::is_assignable_v<ByteOffset&, Pru>);
static_assert(!std::is_assignable_v<Pru&, ByteOffset>);
static_assert(!std::is_convertible_v<std::int32_t, Pru>);
static_assert(!std::is_convertible_v<std::int64_t, ByteOffset>);
static_assert(!std::is_convertible_v<Pru, std::int32_t>);
static_assert(!std::is_convertible_v<ByteOffset, std::int64_t>);

// What the layout and the walk take.
template <class T>
concept TakenByPruOffset = requires(T pru) {
  pruOffset(pru);
};
template <class T>
concept TakenByTextBlockOffset = requires(T pru) {
  textBlockOffset(pru);
};
template <class T>
concept TakenAsWordBase = requires(T base) {
  wordOffset(base, 1);
};
template <class T>
concept TakenAsIndexStart = requires(T index) {
  entryOffset(index, 1);
};
template <class T>
concept ReadFrom = requires(RandomAccessInput& input, T offset, CdcWord* words) {
  readWords(input, offset, words, 1);
};
template <class T>
concept NamesAPart = requires(PartIndex& index, T pru) {
  index.firstVisit(Structure::textBlock, pru);
};
template <class T>
concept BoundsBytes = requires(PartIndex& index, T at) {
  index.add(at, at);
};
template <class A, class B>
concept Addable = requires(A a, B b) {
  a + b;
};
template <class A, class B>
concept Subtractable = requires(A a, B b) {
  a - b;
};

static_assert(TakenByPruOffset<Pru> && !TakenByPruOffset<ByteOffset> &&
              !TakenByPruOffset<std::int32_t>);
static_assert(TakenByTextBlockOffset<Pru> && !TakenByTextBlockOffset<ByteOffset> &&
              !TakenByTextBlockOffset<std::int32_t>);
static_assert(TakenAsWordBase<ByteOffset> && !TakenAsWordBase<Pru> &&
              !TakenAsWordBase<std::int64_t>);
static_assert(TakenAsIndexStart<ByteOffset> && !TakenAsIndexStart<Pru> &&
              !TakenAsIndexStart<std::int64_t>);
static_assert(ReadFrom<ByteOffset> && !ReadFrom<Pru> && !ReadFrom<std::int64_t>);
static_assert(NamesAPart<Pru> && !NamesAPart<ByteOffset> && !NamesAPart<std::int32_t>);
static_assert(BoundsBytes<ByteOffset> && !BoundsBytes<Pru> && !BoundsBytes<std::int64_t>);

// An offset moves by a count of bytes, and two offsets give the count
// between them; a PRU takes no arithmetic but the step to the next.
static_assert(Addable<ByteOffset, std::int64_t> && !Addable<ByteOffset, Pru> &&
              !Addable<ByteOffset, ByteOffset> && !Addable<Pru, std::int32_t>);
static_assert(std::is_same_v<decltype(ByteOffset{} - ByteOffset{}), std::int64_t>);
static_assert(!Subtractable<ByteOffset, Pru> && !Subtractable<Pru, Pru>);

// Where the parts lie: a PRU from byte 0 for PRU 1, a text block 16 bytes
// earlier for each whole 16 in its name, PRU 0 before the file.
static_assert(pruOffset(kHeaderPru) == ByteOffset{0});
static_assert(pruOffset(kMasterIndexPru) == ByteOffset{512});
static_assert(pruOffset(Pru{16}) == ByteOffset{7680});
static_assert(textBlockOffset(Pru{16}) == ByteOffset{7664});
static_assert(pruOffset(Pru{16}) - textBlockOffset(Pru{16}) == 16);
static_assert(textBlockOffset(Pru{32}) == ByteOffset{15840});
static_assert(pruOffset(Pru{0}) == ByteOffset{-512});
static_assert(wordOffset(textBlockOffset(Pru{17}), 2) == ByteOffset{8176 + 16});
static_assert(entryOffset(pruOffset(kMasterIndexPru), 31) == ByteOffset{512 + 16 * 31});
static_assert(partEnd({Structure::subindex, Pru{3}}) == ByteOffset{1024 + 1536});
static_assert(partBegin({Structure::textBlock, Pru{48}}) == ByteOffset{24016});

// Word B's pru field, read as a PRU, and the walk's visit of the part it
// names, at the offset of that PRU's text block.
TEST(FilePositions, AnEntryNamesAPruThatTheWalkVisitsAtItsOffset) {
  const IndexEntry entry = encodeIndexEntry(0, 1, 48, 7);
  EXPECT_EQ(entry.pru(), Pru{48});
  EXPECT_EQ(encodeIndexEntry(0, 1, 1048575, 7).pru(), kMaxPru);

  const std::string bytes(static_cast<std::size_t>(kBlockBytes) * 4, '\0');
  RandomAccessInput input(bytes);
  PartVisit visit{.structure = Structure::textBlock, .pru = entry.pru()};
  std::vector<CdcWord> words(kBlockWords);
  readPart(input, visit, words.data());
  EXPECT_EQ(visit.offset, ByteOffset{24016});
  EXPECT_EQ(visit.bytesRead, static_cast<std::size_t>(kBlockBytes));
}

}  // namespace
}  // namespace qebpl
