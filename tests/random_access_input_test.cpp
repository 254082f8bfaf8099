// The input read at any position: a stream kept as far as the reads need, in
// a temporary file or in memory, serves every read as the same bytes in a
// regular file would; it is read no further than the reads need, never past
// its bound; its first failure is kept.
#include "io/random_access_input.h"

#include <gtest/gtest.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>  // fopencookie: g++ and clang++ define _GNU_SOURCE for C++
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace qebpl::testing {
namespace {

// Bytes that differ from their neighbours, so that a read from the wrong
// place shows.
std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>(1 + i % 251);
  }
  return bytes;
}

// A stream that cannot be positioned, like a pipe; reads from `failAt` on
// fail with EIO. It remembers how far it has been read.
struct Stream {
  std::string bytes;
  std::size_t failAt = std::numeric_limits<std::size_t>::max();
  std::size_t position = 0;
};

ssize_t readStream(void* cookie, char* buffer, std::size_t size) {
  auto& stream = *static_cast<Stream*>(cookie);
  if (stream.position >= stream.failAt) {
    errno = EIO;
    return -1;
  }
  const std::size_t end = std::min(stream.failAt, stream.bytes.size());
  const std::size_t n = std::min(size, end - std::min(end, stream.position));
  std::memcpy(buffer, stream.bytes.data() + stream.position, n);
  stream.position += n;
  return static_cast<ssize_t>(n);
}

// The stream, unbuffered, so that it is read exactly as far as the input
// reads it.
std::FILE* openStream(Stream& stream) {
  std::FILE* file = fopencookie(&stream, "rb", {readStream, nullptr, nullptr, nullptr});
  EXPECT_NE(file, nullptr);
  static_cast<void>(std::setvbuf(file, nullptr, _IONBF, 0));
  return file;
}

struct Read {
  ReadResult result;
  std::string bytes;  // the whole buffer, zeros included
};

Read readAt(RandomAccessInput& input, std::int64_t offset, std::size_t bytes) {
  Read read;
  read.bytes.assign(bytes, '\x55');  // not zero: a byte left unwritten shows
  read.result = input.readAt(offset, read.bytes.data(), bytes);
  return read;
}

// What a regular file of `bytes` gives for the read: its bytes, then zeros.
std::string expected(const std::string& bytes, std::size_t offset, std::size_t count) {
  std::string wanted(count, '\0');
  if (offset < bytes.size()) {
    const std::size_t n = std::min(count, bytes.size() - offset);
    std::memcpy(wanted.data(), bytes.data() + offset, n);
  }
  return wanted;
}

class KeptStream : public ::testing::TestWithParam<KeptCopy> {};

INSTANTIATE_TEST_SUITE_P(Storage, KeptStream,
                         ::testing::Values(KeptCopy::temporaryFile, KeptCopy::memory),
                         [](const ::testing::TestParamInfo<KeptCopy>& info) {
                           return info.param == KeptCopy::memory ? "memory" : "temporaryFile";
                         });

// Reads back and forth: one behind what is kept, one that begins in what is
// kept and goes past it, one past the end of the stream. The stream is read
// only as far as the furthest read so far.
TEST_P(KeptStream, ReadsBehindAndPastWhatIsKept) {
  Stream stream{patterned(300000)};
  RandomAccessInput input(openStream(stream), 1000000, GetParam());
  const struct {
    std::size_t offset, bytes, streamReadTo;
  } reads[] = {
      {1000, 500, 1500},       // keeps 0 to 1500
      {200, 100, 1500},        // behind: nothing more read
      {1200, 2000, 3200},      // from the kept bytes on past them
      {3100, 70000, 73100},    // larger than any one transfer so far
      {0, 73100, 73100},       // all that is kept, from the start
      {299000, 4000, 300000},  // cut by the end of the stream
      {150000, 1000, 300000},  // behind, after the end was met
      {300000, 10, 300000},    // at the end
  };
  for (const auto& r : reads) {
    const Read read = readAt(input, static_cast<std::int64_t>(r.offset), r.bytes);
    const std::string wanted = expected(stream.bytes, r.offset, r.bytes);
    EXPECT_EQ(read.result.bytes,
              std::min(r.bytes, stream.bytes.size() - std::min(r.offset, stream.bytes.size())))
        << r.offset;
    EXPECT_EQ(read.result.error, 0) << r.offset;
    EXPECT_TRUE(read.bytes == wanted) << "the bytes read at " << r.offset;
    EXPECT_EQ(stream.position, r.streamReadTo) << r.offset;
  }
}

// Nothing is read past the bound, and reads past it give no bytes; learning
// the size reads the stream to its end, and one byte past the bound makes it
// too long.
TEST_P(KeptStream, TheBoundAndTheWholeSize) {
  const std::string bytes = patterned(5000);
  const struct {
    std::uint64_t bound;
    bool fits;
  } cases[] = {{4999, false}, {5000, true}, {5001, true}, {1 << 20, true}};
  for (const auto& c : cases) {
    Stream stream{bytes};
    RandomAccessInput input(openStream(stream), c.bound, GetParam());
    const Read cut = readAt(input, 4990, 100);
    const std::size_t inBound = std::min<std::uint64_t>(c.bound, bytes.size()) - 4990;
    EXPECT_EQ(cut.result.bytes, inBound) << c.bound;
    EXPECT_TRUE(cut.bytes == expected(bytes.substr(0, 4990 + inBound), 4990, 100)) << c.bound;
    EXPECT_LE(stream.position, c.bound) << c.bound;
    EXPECT_EQ(input.readToEnd(), c.fits) << c.bound;
    EXPECT_EQ(input.tooLong(), !c.fits) << c.bound;
    EXPECT_EQ(input.error(), 0) << c.bound;
    if (c.fits) {
      EXPECT_EQ(input.size(), bytes.size()) << c.bound;
      const Read all = readAt(input, 0, 6000);
      EXPECT_EQ(all.result.bytes, bytes.size()) << c.bound;
      EXPECT_TRUE(all.bytes == expected(bytes, 0, 6000)) << c.bound;
    }
  }
}

// What arrived before the stream failed is served as a file read that fails
// there would give it; after that every read fails alike, also one of bytes
// already kept.
TEST_P(KeptStream, TheFirstFailureIsKept) {
  Stream stream{patterned(8000), 3000};
  RandomAccessInput input(openStream(stream), 1000000, GetParam());
  EXPECT_EQ(readAt(input, 0, 1000).result.error, 0);
  const Read failed = readAt(input, 2500, 1000);
  EXPECT_EQ(failed.result.bytes, 500U);
  EXPECT_EQ(failed.result.error, EIO);
  EXPECT_TRUE(failed.bytes == expected(stream.bytes.substr(0, 3000), 2500, 1000));
  const Read after = readAt(input, 0, 100);
  EXPECT_EQ(after.result.bytes, 0U);
  EXPECT_EQ(after.result.error, EIO);
  EXPECT_EQ(after.bytes, std::string(100, '\0'));
  EXPECT_FALSE(input.readToEnd());
  EXPECT_EQ(input.error(), EIO);
  EXPECT_FALSE(input.copyFailed());
}

// Where the copy cannot be made: a temporary file fails with the reason,
// as a failure of the copy; memory needs no directory.
TEST_P(KeptStream, ATemporaryDirectoryThatIsMissing) {
  const char* saved = std::getenv("TMPDIR");
  const std::string previous = saved != nullptr ? saved : "";
  ASSERT_EQ(setenv("TMPDIR", "/nonexistent/qebpl-test", 1), 0);
  Stream stream{patterned(2000)};
  RandomAccessInput input(openStream(stream), 1000000, GetParam());
  const Read read = readAt(input, 100, 200);
  const bool onDisk = GetParam() == KeptCopy::temporaryFile;
  EXPECT_EQ(read.result.error, onDisk ? ENOENT : 0);
  EXPECT_EQ(input.copyFailed(), onDisk);
  EXPECT_EQ(read.result.bytes, onDisk ? 0U : 200U);
  if (saved != nullptr) {
    static_cast<void>(setenv("TMPDIR", previous.c_str(), 1));
  } else {
    static_cast<void>(unsetenv("TMPDIR"));
  }
}

// A regular file is read in place: as it is now, so that one that shrinks
// while it is read gives fewer bytes than the size learnt.
TEST(InPlace, ARegularFileIsReadAsItIsNow) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const std::string bytes = patterned(10000);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  ASSERT_EQ(std::fflush(file), 0);
  RandomAccessInput input(file, 1000000, KeptCopy::memory);
  ASSERT_TRUE(input.readToEnd());
  EXPECT_EQ(input.size(), 10000U);
  const Read back = readAt(input, 9000, 500);
  EXPECT_TRUE(back.bytes == expected(bytes, 9000, 500));
  ASSERT_EQ(ftruncate(fileno(file), 9200), 0);
  const Read shrunk = readAt(input, 9000, 500);
  EXPECT_EQ(shrunk.result.bytes, 200U);
  EXPECT_EQ(shrunk.result.error, 0);
  EXPECT_TRUE(shrunk.bytes == expected(bytes.substr(0, 9200), 9000, 500));
  // Too long for a smaller bound, and not read past it.
  RandomAccessInput small(fdopen(dup(fileno(file)), "rb"), 9150);
  EXPECT_FALSE(small.readToEnd());
  EXPECT_TRUE(small.tooLong());
  const Read bounded = readAt(small, 9100, 100);
  EXPECT_EQ(bounded.result.bytes, 50U);
  EXPECT_TRUE(bounded.bytes == expected(bytes.substr(0, 9150), 9100, 100));
}

// The words a file read in place gives where they lie are those its reads
// give, forward, backward and by jumps past what a window holds; none where
// the file or the bound ends inside them, nor from a stream.
TEST(InPlace, WordsWhereTheyLieAreTheFilesWords) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const std::string bytes = patterned(600000);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  ASSERT_EQ(std::fflush(file), 0);
  RandomAccessInput input(file, 590000);
  const std::size_t count = 1024;
  for (const std::int64_t offset :
       {2560, 10752, 18944, 131072, 139264, 8, 400000, 400000 + 8192, 24, 581800}) {
    const CdcWord* words = input.wordsInPlace(offset, count);
    ASSERT_NE(words, nullptr) << offset;
    std::string held(count * kWordBytes, '\0');
    std::memcpy(held.data(), words, held.size());
    if constexpr (kFileOrderIsHostOrder) {
      EXPECT_TRUE(held == expected(bytes, offset, count * kWordBytes)) << offset;
    }
  }
  EXPECT_EQ(input.wordsInPlace(581816, count), nullptr);  // past the bound
  EXPECT_EQ(input.wordsInPlace(-512, count), nullptr);    // PRU 0
  EXPECT_EQ(input.wordsInPlace(0, 1U << 20), nullptr);    // more than a window
  ASSERT_EQ(ftruncate(fileno(file), 100000), 0);
  EXPECT_EQ(input.wordsInPlace(95000, count), nullptr);  // the file ends inside them
  EXPECT_NE(input.wordsInPlace(90000, count), nullptr);

  Stream stream{patterned(20000)};
  RandomAccessInput kept(openStream(stream), 1000000, KeptCopy::memory);
  EXPECT_EQ(kept.wordsInPlace(0, count), nullptr);
}

// After each call, the words every earlier call gave of the read that gave
// the words of this one, and those of the call before, are still the file's:
// forward, back into the other window, and by jumps that read it again.
TEST(InPlace, WordsOfOneReadStayTogether) {
  if constexpr (!kFileOrderIsHostOrder) {
    GTEST_SKIP() << "words are read in place only in the host's order";
  }
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const std::string bytes = patterned(600000);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  ASSERT_EQ(std::fflush(file), 0);
  RandomAccessInput input(fileno(file));
  ASSERT_TRUE(input.readToEnd());
  const std::size_t count = 1024;
  struct Given {
    std::int64_t offset;
    const CdcWord* words;
    std::uint64_t read;
  };
  std::vector<Given> given;
  std::uint64_t reads = 0;
  for (const std::int64_t offset : {2560, 11248, 19936, 28624, 140016, 37312, 270320, 46000, 280000,
                                    288000, 150000, 296000, 8, 16}) {
    const CdcWord* words = input.wordsInPlace(offset, count);
    ASSERT_NE(words, nullptr) << offset;
    const std::uint64_t read = input.placeRead();
    EXPECT_GE(read, 1U) << offset;
    EXPECT_LE(read, reads + 1) << offset;  // a new read takes the next number
    reads = std::max(reads, read);
    given.push_back({offset, words, read});
    for (std::size_t i = 0; i < given.size(); ++i) {
      if (given[i].read != read && i + 2 != given.size()) {
        continue;
      }
      std::string held(count * kWordBytes, '\0');
      std::memcpy(held.data(), given[i].words, held.size());
      EXPECT_TRUE(held == expected(bytes, given[i].offset, count * kWordBytes))
          << given[i].offset << " after " << offset;
    }
  }
  EXPECT_GE(reads, 6U);
  static_cast<void>(std::fclose(file));
}

}  // namespace
}  // namespace qebpl::testing
