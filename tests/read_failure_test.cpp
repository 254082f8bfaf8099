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

#include "check/damage_finder.h"
#include "cli/options.h"
#include "cli/run.h"
#include "failing_stream.h"
#include "io/random_access_input.h"
#include "language/build_workfile.h"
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

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;
};

// Lists the stream at debug level `level`.
Outcome listFailing(FailingStream& stream, int level) {
  std::FILE* file = openFailingStream(stream);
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
  for (const FailureCase& c : cases) {
    FailingStream stream{bytes, c.failAt};
    const Outcome run = listFailing(stream, c.level);
    if (c.level == 3) {  // the dump of block 6 and its line, then nothing
      EXPECT_EQ(run.out.substr(run.out.size() - 4), "1=A\n") << c.where;
      EXPECT_EQ(run.out.find("PRU 30"), std::string::npos) << c.where;
    } else {
      EXPECT_EQ(run.out, c.out) << c.where;
    }
    EXPECT_EQ(run.err, kIoError) << c.where;
    EXPECT_EQ(run.status, kExitFailure) << c.where;
  }
}

// The same stream without a failure: the whole listing, status 0.
TEST(ReadFailure, StreamThatNeverFailsIsListedWhole) {
  std::string bytes;
  std::string error;
  ASSERT_TRUE(description::buildWorkfile(kTwoBlocks, bytes, error)) << error;
  FailingStream stream{bytes};
  const Outcome run = listFailing(stream, 0);
  EXPECT_EQ(run.out, "1=A\n2=B\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, kExitListed);
}

// The check of a file whose read fails during the walk, or during the search
// for blocks that no entry names (past the parts walked), gives the read's
// error, after the findings before it, and no finding of the file's length,
// which it does not know.
TEST(ReadFailure, TheCheckGivesTheReasonAndNoPartialWord) {
  std::string bytes;
  std::string error;
  ASSERT_TRUE(description::buildWorkfile(std::string(kTwoBlocks) + "entry 3 pru=900 key=3\n"
                                                                   "size 15061\n",
                                         bytes, error))
      << error;
  for (const std::size_t failAt : {std::size_t{3000}, std::size_t{14840}, std::size_t{15059}}) {
    FailingStream stream{bytes, failAt};
    RandomAccessInput input(openFailingStream(stream), kHighestNamedByte);
    std::string found;
    auto report = [&](const Damage& damage) {
      char text[kMaxDamageText];
      damageText(damage, text, sizeof text);
      found += std::string(text) + "\n";
    };
    EXPECT_EQ(findDamage(input, report, [&] { return input.countToEnd() ? input.size() : 0; }), EIO)
        << failAt;
    EXPECT_EQ(found.find("ends inside a word"), std::string::npos) << failAt << found;
  }
}

}  // namespace
}  // namespace qebpl::testing
