// The input read at any position: every kind of source gives the bytes a
// regular file of them gives; a stream kept as far as the reads need, in a
// temporary file, is read no further than the reads need, never past its
// bound; its first failure is kept; a patched view lays its patches over any
// of them.
#include "io/random_access_input.h"

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>  // fopencookie: g++ and clang++ define _GNU_SOURCE for C++
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "failing_stream.h"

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

using testing::FailingStream;

std::FILE* openStream(FailingStream& stream) {
  return testing::openFailingStream(stream);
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

// TMPDIR set to `value` (unset for null) while it lives, as it was after.
class TmpdirSetTo {
 public:
  explicit TmpdirSetTo(const char* value) {
    const char* saved = std::getenv("TMPDIR");
    had_ = saved != nullptr;
    saved_ = had_ ? saved : "";
    EXPECT_EQ(value != nullptr ? setenv("TMPDIR", value, 1) : unsetenv("TMPDIR"), 0);
  }
  ~TmpdirSetTo() {
    static_cast<void>(had_ ? setenv("TMPDIR", saved_.c_str(), 1) : unsetenv("TMPDIR"));
  }
  TmpdirSetTo(const TmpdirSetTo&) = delete;
  TmpdirSetTo& operator=(const TmpdirSetTo&) = delete;

 private:
  bool had_ = false;
  std::string saved_;
};

// A temporary file that holds `bytes`, removed as it closes.
std::FILE* fileOf(const std::string& bytes) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  EXPECT_EQ(std::fflush(file), 0);
  return file;
}

// Reads back and forth: one behind what is kept, one that begins in what is
// kept and goes past it, one past the end of the stream. The stream is read
// only as far as the furthest read so far.
TEST(KeptStream, ReadsBehindAndPastWhatIsKept) {
  FailingStream stream{patterned(300000)};
  RandomAccessInput input(openStream(stream), 1000000);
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
TEST(KeptStream, TheBoundAndTheWholeSize) {
  const std::string bytes = patterned(5000);
  const struct {
    std::uint64_t bound;
    bool fits;
  } cases[] = {{4999, false}, {5000, true}, {5001, true}, {1 << 20, true}};
  for (const auto& c : cases) {
    FailingStream stream{bytes};
    RandomAccessInput input(openStream(stream), c.bound);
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
TEST(KeptStream, TheFirstFailureIsKept) {
  FailingStream stream{patterned(8000), 3000};
  RandomAccessInput input(openStream(stream), 1000000);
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

// Counting a stream to its end reads past the bound without keeping what
// it reads: it gives the whole size, or fails with the error of a read that
// fails past what is kept, which every later read then gives.
TEST(KeptStream, CountingToTheEnd) {
  const struct {
    std::size_t failAt;
    bool counted;
  } cases[] = {{std::numeric_limits<std::size_t>::max(), true}, {150000, false}};
  for (const auto& c : cases) {
    FailingStream stream{patterned(200000), c.failAt};
    RandomAccessInput input(openStream(stream), 1000);
    EXPECT_EQ(readAt(input, 0, 500).result.bytes, 500U);
    EXPECT_EQ(input.countToEnd(), c.counted) << c.failAt;
    EXPECT_EQ(input.error(), c.counted ? 0 : EIO) << c.failAt;
    if (c.counted) {
      EXPECT_EQ(input.size(), 200000U);
    }
    // What was kept is read again; what was only counted is not.
    EXPECT_EQ(readAt(input, 100, 100).result.bytes, c.counted ? 100U : 0U) << c.failAt;
    EXPECT_EQ(readAt(input, 600, 100).result.bytes, 0U) << c.failAt;
  }
}

// Where the copy cannot be made, the read fails with the reason, as a
// failure of the copy.
TEST(KeptStream, ATemporaryDirectoryThatIsMissing) {
  const TmpdirSetTo missing("/nonexistent/qebpl-test");
  FailingStream stream{patterned(2000)};
  RandomAccessInput input(openStream(stream), 1000000);
  const Read read = readAt(input, 100, 200);
  EXPECT_EQ(read.result.error, ENOENT);
  EXPECT_TRUE(input.copyFailed());
  EXPECT_EQ(read.result.bytes, 0U);
}

// The copy goes to $TMPDIR when it is set and not empty, else to /tmp.
TEST(KeptStream, TheTemporaryDirectory) {
  const struct {
    const char* tmpdir;
    const char* directory;
  } cases[] = {{nullptr, "/tmp"}, {"", "/tmp"}, {"/var/tmp", "/var/tmp"}};
  for (const auto& c : cases) {
    const TmpdirSetTo tmpdir(c.tmpdir);
    EXPECT_STREQ(temporaryDirectory(), c.directory) << (c.tmpdir != nullptr ? c.tmpdir : "unset");
  }
}

// A regular file is read with pread as it is now, so that one that shrinks
// while it is read gives fewer bytes than the size learnt, and says where it
// ended.
TEST(RegularFile, IsReadAsItIsNow) {
  const std::string bytes = patterned(10000);
  std::FILE* file = fileOf(bytes);
  RandomAccessInput input(file, 1000000);
  ASSERT_TRUE(input.readToEnd());
  EXPECT_EQ(input.size(), 10000U);
  const Read back = readAt(input, 9000, 500);
  EXPECT_TRUE(back.bytes == expected(bytes, 9000, 500));
  EXPECT_EQ(input.endedAt(), 10000U);
  ASSERT_EQ(ftruncate(fileno(file), 9200), 0);
  const Read shrunk = readAt(input, 9000, 500);
  EXPECT_EQ(shrunk.result.bytes, 200U);
  EXPECT_EQ(shrunk.result.error, 0);
  EXPECT_TRUE(shrunk.bytes == expected(bytes.substr(0, 9200), 9000, 500));
  EXPECT_EQ(input.endedAt(), 9200U);
  // Too long for a smaller bound, and not read past it.
  RandomAccessInput small(fdopen(dup(fileno(file)), "rb"), 9150);
  EXPECT_FALSE(small.readToEnd());
  EXPECT_TRUE(small.tooLong());
  const Read bounded = readAt(small, 9100, 100);
  EXPECT_EQ(bounded.result.bytes, 50U);
  EXPECT_TRUE(bounded.bytes == expected(bytes.substr(0, 9150), 9100, 100));
  // Exactly as long as the bound: it fits.
  RandomAccessInput exact(fdopen(dup(fileno(file)), "rb"), 9200);
  EXPECT_TRUE(exact.readToEnd());
  EXPECT_EQ(exact.size(), 9200U);
}

// The reads of the table, of every kind of source of the same bytes, and of
// a view of each with no patches: the same bytes and counts, those of a
// regular file. A word read alone is the word of those bytes.
TEST(EveryKindOfSource, GivesTheSameBytes) {
  const std::string bytes = patterned(30005);
  std::FILE* file = fileOf(bytes);
  FailingStream stream{bytes};
  RandomAccessInput byDescriptor(fileno(file));
  RandomAccessInput byFile(fdopen(dup(fileno(file)), "rb"), 1000000);
  RandomAccessInput byStream(openStream(stream), 1000000);
  RandomAccessInput inMemory(bytes);
  ASSERT_TRUE(byDescriptor.readToEnd());
  ASSERT_TRUE(byFile.readToEnd());
  ASSERT_TRUE(byStream.readToEnd());
  RandomAccessInput viewOfFile(byFile, bytes.size(), {});
  RandomAccessInput viewOfMemory(inMemory, bytes.size(), {});
  const struct {
    const char* name;
    RandomAccessInput& input;
  } sources[] = {{"descriptor", byDescriptor},   {"file", byFile},
                 {"stream", byStream},           {"memory", inMemory},
                 {"view of a file", viewOfFile}, {"view of memory", viewOfMemory}};
  const struct {
    std::int64_t offset;
    std::size_t bytes;
  } reads[] = {{0, 512}, {20000, 8192}, {8, 8}, {29000, 8192}, {30005, 8}, {40000, 10}, {-512, 64}};
  for (const auto& source : sources) {
    EXPECT_EQ(source.input.size(), bytes.size()) << source.name;
    for (const auto& r : reads) {
      const Read read = readAt(source.input, r.offset, r.bytes);
      const std::size_t from = r.offset < 0 ? bytes.size() : static_cast<std::size_t>(r.offset);
      EXPECT_TRUE(read.bytes == expected(bytes, from, r.bytes)) << source.name << " " << r.offset;
      EXPECT_EQ(read.result.bytes, std::min(r.bytes, bytes.size() - std::min(from, bytes.size())))
          << source.name << " " << r.offset;
      EXPECT_EQ(read.result.error, 0) << source.name << " " << r.offset;
    }
    const std::string last = expected(bytes, 30000, kWordBytes);
    EXPECT_EQ(source.input.wordAt(30000),
              loadWord(reinterpret_cast<const unsigned char*>(last.data())))
        << source.name;
    EXPECT_EQ(source.input.wordAt(-8), 0U) << source.name;
    EXPECT_EQ(source.input.error(), 0) << source.name;
    EXPECT_EQ(source.input.endedAt(), bytes.size()) << source.name;
  }
  static_cast<void>(std::fclose(file));
}

// A patched view gives the patches' bytes over the original's, in reads
// that begin before, inside and after a patch, one past the original's end
// (zeros where no patch lies) and one past its own size (nothing).
TEST(PatchedView, LaysThePatchesOverTheOriginal) {
  const std::string bytes = patterned(10000);
  const std::vector<BytePatch> patches = {{96, std::vector<unsigned char>(8, 0xa1)},
                                          {4000, std::vector<unsigned char>(20, 0xb2)},
                                          {11000, std::vector<unsigned char>(16, 0xc3)}};
  std::string mended = bytes;
  mended.resize(12000, '\0');
  for (const BytePatch& patch : patches) {
    mended.replace(patch.offset, patch.bytes.size(),
                   reinterpret_cast<const char*>(patch.bytes.data()), patch.bytes.size());
  }
  std::FILE* file = fileOf(bytes);
  RandomAccessInput inMemory(bytes);
  RandomAccessInput inFile(fileno(file));
  for (RandomAccessInput* original : {&inMemory, &inFile}) {
    RandomAccessInput view(*original, mended.size(), patches);
    EXPECT_EQ(view.size(), mended.size());
    const struct {
      std::int64_t offset;
      std::size_t bytes, given;
    } reads[] = {{0, 512, 512},      {100, 8, 8},       {3990, 40, 40},  {4010, 5, 5},
                 {9990, 1100, 1100}, {10990, 100, 100}, {11990, 64, 10}, {12000, 8, 0}};
    for (const auto& r : reads) {
      const Read read = readAt(view, r.offset, r.bytes);
      EXPECT_EQ(read.result.bytes, r.given) << r.offset;
      EXPECT_TRUE(read.bytes == expected(mended, static_cast<std::size_t>(r.offset), r.bytes))
          << r.offset;
    }
    EXPECT_EQ(view.wordAt(11008),
              loadWord(reinterpret_cast<const unsigned char*>(mended.data()) + 11008));
    EXPECT_EQ(original->error(), 0);
  }
  static_cast<void>(std::fclose(file));
}

}  // namespace
}  // namespace qebpl::testing
