// Reads that fail part way through the workfile, in process: a stream whose
// bytes from position N on cannot be read. Wherever N lies, the run keeps
// what the opening or the walk printed before the failure, adds nothing
// after it, names the reason on standard error and ends with status 2.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdio>  // fopencookie: g++ and clang++ define _GNU_SOURCE for C++
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "cli/options.h"
#include "cli/run.h"
#include "language/workfile_builder.h"
#include "output_capture.h"

namespace qebpl::testing {
namespace {

// Subindex at PRU 3 (bytes 1024 to 2559), block 6 (bytes 2560 on) and
// block 30 (bytes 14832 to 15055).
constexpr char kTwoBlocks[] = R"(
magic
master 0 pru=3 key=1
subindex 3
entry 1 pru=6 key=1
entry 2 pru=30 key=2
block 6
line seq=1 "A"
block 30
line seq=2 "B"
)";

struct FailingBytes {
  std::string bytes;
  std::size_t failAt;  // reads of this position and beyond fail
  std::size_t position = 0;
};

ssize_t readFailing(void* cookie, char* buffer, std::size_t size) {
  auto& stream = *static_cast<FailingBytes*>(cookie);
  if (stream.position >= stream.failAt) {
    errno = EIO;
    return -1;
  }
  if (stream.position >= stream.bytes.size()) {
    return 0;
  }
  const std::size_t readable = std::min(stream.failAt, stream.bytes.size()) - stream.position;
  const std::size_t n = std::min(size, readable);
  std::memcpy(buffer, stream.bytes.data() + stream.position, n);
  stream.position += n;
  return static_cast<ssize_t>(n);
}

int seekFailing(void* cookie, off64_t* offset, int whence) {
  auto& stream = *static_cast<FailingBytes*>(cookie);
  const off64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<off64_t>(stream.position)
                                            : static_cast<off64_t>(stream.bytes.size());
  if (base + *offset < 0) {
    errno = EINVAL;
    return -1;
  }
  stream.position = static_cast<std::size_t>(base + *offset);
  *offset = static_cast<off64_t>(stream.position);
  return 0;
}

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;
};

// Lists the stream at debug level `level`; `seekable` false gives a stream
// that cannot be positioned, like a pipe.
Outcome listFailing(FailingBytes& stream, bool seekable, int level) {
  const cookie_io_functions_t functions = {readFailing, nullptr, seekable ? seekFailing : nullptr,
                                           nullptr};
  std::FILE* file = fopencookie(&stream, "rb", functions);
  EXPECT_NE(file, nullptr);
  char* errData = nullptr;
  std::size_t errSize = 0;
  std::FILE* err = open_memstream(&errData, &errSize);
  Outcome run;
  run.out = capture([&](Output& out) {
    run.status = listOpenWorkfile(file, "wf", SeqType::normal, level, out, err);
  });
  static_cast<void>(std::fclose(err));
  run.err.assign(errData, errSize);
  std::free(errData);
  return run;
}

constexpr char kIoError[] = "QEBPLList: wf: Input/output error\n";
constexpr char kMasterDump[] =
    "Dumping master index\n"
    "  format=0  nlines=0  pru=3  *L=1\n";

struct FailureCase {
  const char* where;
  std::size_t failAt;
  int level;
  std::string out;
};

TEST(ReadFailure, KeepsWhatWasListedAndNamesTheReason) {
  std::string bytes;
  std::string error;
  ASSERT_TRUE(description::buildWorkfile(kTwoBlocks, bytes, error)) << error;
  const FailureCase cases[] = {
      {"inside the magic word", 4, 0, "First word is not QEBPLOVEX2\nUnable to open wf\n"},
      {"inside the header, after the magic word", 100, 0, "Unable to open wf\n"},
      {"inside the master index", 700, 0, "Unable to open wf\n"},
      {"inside the subindex", 1500, 1, kMasterDump},
      {"inside the first block", 3000, 0, ""},
      {"inside the second block", 14840, 0, "1=A\n"},
      {"inside the second block, dumped", 14840, 3, ""},
  };
  for (const bool seekable : {true, false}) {
    for (const FailureCase& c : cases) {
      FailingBytes stream{bytes, c.failAt};
      const Outcome run = listFailing(stream, seekable, c.level);
      const std::string label = std::string(c.where) + (seekable ? ", seekable" : ", a pipe");
      if (c.level == 3) {  // the dump of block 6 and its line, then nothing
        EXPECT_EQ(run.out.substr(run.out.size() - 4), "1=A\n") << label;
        EXPECT_EQ(run.out.find("PRU 30"), std::string::npos) << label;
      } else {
        EXPECT_EQ(run.out, c.out) << label;
      }
      EXPECT_EQ(run.err, kIoError) << label;
      EXPECT_EQ(run.status, kExitFailure) << label;
    }
  }
}

// The same stream without a failure, both ways: the whole listing, status 0.
TEST(ReadFailure, StreamThatNeverFailsIsListedWhole) {
  std::string bytes;
  std::string error;
  ASSERT_TRUE(description::buildWorkfile(kTwoBlocks, bytes, error)) << error;
  for (const bool seekable : {true, false}) {
    FailingBytes stream{bytes, std::numeric_limits<std::size_t>::max()};
    const Outcome run = listFailing(stream, seekable, 0);
    EXPECT_EQ(run.out, "1=A\n2=B\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, kExitListed);
  }
}

}  // namespace
}  // namespace qebpl::testing
