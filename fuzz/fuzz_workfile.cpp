// The tool's whole listing path on arbitrary bytes: byte 0 gives the options
// of the run (harness_options.h), the rest is the workfile. The options go
// through the command line parser, so every run starts from its own debug
// level; the listing goes into an output that discards it.
//
// Besides sanitizer faults, a run fails on a lie about the file: a file that
// begins with the magic word and holds a complete master index is always
// listed (status 0), whatever its indexes and blocks hold; any other file is
// refused with status 2. It also fails when the vector decoder takes a text
// of the input's words and decodes it otherwise than the serial loop, and,
// when the options ask for it, when the same bytes read forward only (as from
// a pipe) list otherwise, or end otherwise, than read from a file, and when
// the check finds otherwise in the bytes in a file than in memory.
#include <sys/mman.h>  // memfd_create
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>  // fopencookie: g++ and clang++ define _GNU_SOURCE for C++
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "check/damage.h"
#include "cli/options.h"
#include "cli/run.h"
#include "format/line_text.h"
#include "format/line_text_avx2.h"
#include "fuzz_target.h"
#include "harness_options.h"
#include "io/output.h"
#include "io/random_access_input.h"

namespace {

constexpr char kFileName[] = "fuzz";

// The 60 bits of header word 0 whose ten codes read "QEBPLOVEX2".
constexpr std::uint64_t kMagicWord = qebpl::magicWord();
constexpr std::uint64_t kWordBits = qebpl::kWordBitsMask;
// Header PRU and master index PRU.
constexpr auto kCheckedBytes = static_cast<std::size_t>(qebpl::kOpeningBytes);

[[noreturn]] void fail(const char* what) {
  static_cast<void>(std::fputs(what, stderr));
  std::abort();
}

// The status that a run must end with: the magic word is the first word and
// the master index is complete.
int expectedStatus(const std::uint8_t* workfile, std::size_t bytes) {
  if (bytes < kCheckedBytes) {
    return qebpl::kExitFailure;
  }
  const std::uint64_t word0 = qebpl::loadWord(workfile);
  return (word0 & kWordBits) == kMagicWord ? qebpl::kExitListed : qebpl::kExitFailure;
}

// The bytes as a regular file in memory, open for reading: the lister reads
// it with pread, as it reads a workfile on disk.
std::FILE* openBytes(const std::uint8_t* workfile, std::size_t bytes) {
  const int descriptor = memfd_create("fuzz", 0);
  std::FILE* file = descriptor < 0 ? nullptr : fdopen(descriptor, "rb");
  if (file == nullptr || pwrite(descriptor, workfile, bytes, 0) != static_cast<ssize_t>(bytes)) {
    fail("fuzz: cannot open the input as a file\n");
  }
  return file;
}

// The first 62 words of the input, as the text of a record, decoded by the
// vector decoder (from a copy with readable words after it, and in place)
// and by the serial loop.
void checkVectorDecoder(const std::uint8_t* workfile, std::size_t bytes) {
  if (!qebpl::haveAvx2()) {
    return;
  }
  constexpr int kMostWords = qebpl::kMaxTextWords;
  std::array<qebpl::CdcWord, kMostWords + 8> words{};
  const int count = static_cast<int>(std::min<std::size_t>(bytes / 8, kMostWords));
  std::memcpy(words.data(), workfile, static_cast<std::size_t>(count) * 8);
  qebpl::wordsFromFileOrder(words.data(), words.size());
  static std::array<char, qebpl::kMaxTextChars + 64> serial;
  static std::array<char, qebpl::kMaxTextChars + 64> vector;
  const std::size_t expected = qebpl::decodeTextSerial(words.data(), count, serial.data());
  for (const int readable : {count, count + 8}) {
    std::size_t size = 0;
    if (qebpl::decodeTextAvx2(words.data(), count, readable, vector.data(), size) &&
        (size != expected || std::memcmp(vector.data(), serial.data(), size) != 0)) {
      fail("fuzz: the vector decoder decoded a text otherwise than the serial loop\n");
    }
  }
}

// Every finding of the check of the bytes in a file read with pread, one
// line each.
std::string findingsInPlace(const std::uint8_t* workfile, std::size_t bytes) {
  static const int descriptor = memfd_create("fuzz", 0);
  if (descriptor < 0 || ftruncate(descriptor, 0) != 0 ||
      pwrite(descriptor, workfile, bytes, 0) != static_cast<ssize_t>(bytes)) {
    fail("fuzz: cannot write the input to a file in memory\n");
  }
  std::string found;
  auto report = [&](const qebpl::Damage& damage) {
    char text[qebpl::kMaxDamageText];
    qebpl::damageText(damage, text, sizeof text);
    found += std::string(text) + "\n";
  };
  qebpl::RandomAccessInput input(descriptor);
  if (qebpl::findDamage(input, report, [&] { return bytes; }) != 0) {
    fail("fuzz: the check of the input in place failed to read it\n");
  }
  return found;
}

// Counts the lines that the lister lists: the records without a skip flag
// of every visit.
struct ListedLines {
  std::uint64_t lines = 0;
  bool stopped() const { return false; }
  void visitSubindex(const qebpl::PartVisit&, const qebpl::CdcWord*) {}
  void visitTextBlock(const qebpl::PartVisit&, const qebpl::CdcWord*) {}
  void visitRecord(const qebpl::CdcWord* block, std::int32_t word) {
    lines += qebpl::isSkipped(block[word]) ? 0 : 1;
  }
};

// The check of the same bytes ends, and the lister's lines on standard
// error are its findings of the opening, of parts outside the file or cut
// by its end and of codes without a character, in the same order; when the
// lister lists no line, last the sum of the blocks that no entry names. The
// check of the bytes in a file finds what the check of them in memory finds.
void checkDamageAgreesWithWarnings(const std::uint8_t* workfile, std::size_t bytes,
                                   const std::string& warnings) {
  std::string expected;
  std::string found;
  std::int32_t unnamedBlocks = 0;
  std::int32_t unnamedLines = 0;
  auto report = [&](const qebpl::Damage& damage) {
    char text[qebpl::kMaxDamageText];
    qebpl::damageText(damage, text, sizeof text);
    found += std::string(text) + "\n";
    switch (damage.kind) {
      case qebpl::DamageKind::notAWorkfile:
      case qebpl::DamageKind::masterIndexIncomplete:
        expected += std::string("QEBPLList: ") + kFileName + ": " + text + "\n";
        break;
      case qebpl::DamageKind::outside:
      case qebpl::DamageKind::endsInside:
      case qebpl::DamageKind::noCharacter:
        expected += std::string("QEBPLList: warning: ") + kFileName + ": " + text + "\n";
        break;
      case qebpl::DamageKind::unnamedBlock:
        ++unnamedBlocks;
        unnamedLines += damage.lines;
        break;
      default:
        break;
    }
  };
  qebpl::RandomAccessInput input(std::string_view(reinterpret_cast<const char*>(workfile), bytes));
  if (qebpl::findDamage(input, report, [&] { return bytes; }) != 0) {
    fail("fuzz: the check of the input failed to read it\n");
  }
  ListedLines listed;
  qebpl::RandomAccessInput again(openBytes(workfile, bytes), qebpl::kHighestNamedByte);
  if (!qebpl::walkListedFile(again, listed).opening && listed.lines == 0 && unnamedBlocks > 0) {
    expected += std::string("QEBPLList: warning: ") + kFileName +
                ": no line is listed, but the file holds " + std::to_string(unnamedBlocks) +
                (unnamedBlocks == 1 ? " text block" : " text blocks") + " with " +
                std::to_string(unnamedLines) + (unnamedLines == 1 ? " line" : " lines") +
                " that no index entry names: mkworkfile -salvage can index them\n";
  }
  if (expected != warnings) {
    fail("fuzz: the lister's warnings are not the check's findings\n");
  }
  if (findingsInPlace(workfile, bytes) != found) {
    fail("fuzz: the check finds otherwise in a file\n");
  }
}

}  // namespace

// The input's bytes as a stream that cannot be positioned, like a pipe.
struct ForwardBytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t position = 0;
};

ssize_t readForward(void* cookie, char* buffer, std::size_t size) {
  auto& stream = *static_cast<ForwardBytes*>(cookie);
  const std::size_t n = std::min(size, stream.size - stream.position);
  std::memcpy(buffer, stream.data + stream.position, n);
  stream.position += n;
  return static_cast<ssize_t>(n);
}

// Lists `file` into memory; returns the status and stores the listing.
int listToMemory(std::FILE* file, const qebpl::Options& options, std::string& listing) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* memory = open_memstream(&data, &size);
  if (memory == nullptr) {
    fail("fuzz: cannot open a memory stream\n");
  }
  int status = 0;
  {
    qebpl::Output out(memory);
    status = qebpl::listOpenWorkfile(file, options.fileName, options.seqtype, options.debugLevel,
                                     out, nullptr);
    out.flush();
  }
  static_cast<void>(std::fclose(memory));
  listing.assign(data, size);
  std::free(data);
  return status;
}

// The bytes listed in place and forward only must give the same listing and
// status. The forward-only pass keeps what it reads in a temporary copy, as
// the lister keeps a pipe.
void checkForwardOnly(const std::uint8_t* workfile, std::size_t bytes,
                      const qebpl::Options& options) {
  std::string inPlace;
  std::string forward;
  const int inPlaceStatus = listToMemory(openBytes(workfile, bytes), options, inPlace);
  ForwardBytes stream{workfile, bytes};
  std::FILE* file = fopencookie(&stream, "rb", {readForward, nullptr, nullptr, nullptr});
  if (file == nullptr) {
    fail("fuzz: cannot open the input as a stream\n");
  }
  const int forwardStatus = listToMemory(file, options, forward);
  if (forwardStatus != inPlaceStatus || forward != inPlace) {
    fail("fuzz: the input read forward only listed otherwise than read in place\n");
  }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t options = size > 0 ? data[0] : qebpl::fuzz::kDefaultOptionsByte;
  const std::uint8_t* workfile = size > 0 ? data + 1 : data;
  const std::size_t bytes = size > 0 ? size - 1 : 0;

  const char* level = qebpl::fuzz::debugLevelOf(options);
  const char* style = qebpl::fuzz::styleOf(options);
  const char* argv[] = {"QEBPLList", "-d", level, "-s", style, kFileName, nullptr};
  const qebpl::Options parsed = qebpl::parseOptions(static_cast<int>(std::size(argv)) - 1, argv);
  if (parsed.usage || std::strcmp(parsed.fileName, kFileName) != 0 ||
      parsed.debugLevel != std::atoi(level)) {
    fail("fuzz: the options of the run were not taken\n");
  }

  qebpl::Output out(nullptr);
  char* messages = nullptr;
  std::size_t messagesSize = 0;
  std::FILE* messageStream = open_memstream(&messages, &messagesSize);
  if (messageStream == nullptr) {
    fail("fuzz: cannot open a memory stream\n");
  }
  const int status = qebpl::listOpenWorkfile(openBytes(workfile, bytes), parsed.fileName,
                                             parsed.seqtype, parsed.debugLevel, out, messageStream);
  static_cast<void>(std::fclose(messageStream));
  const std::string warnings(messages, messagesSize);
  std::free(messages);
  checkDamageAgreesWithWarnings(workfile, bytes, warnings);
  if (status != expectedStatus(workfile, bytes)) {
    fail(status == qebpl::kExitListed ? "fuzz: a file that is no workfile was listed\n"
                                      : "fuzz: a workfile was refused\n");
  }
  if (!out.flush()) {
    fail("fuzz: the discarding output reported a failed write\n");
  }
  checkVectorDecoder(workfile, bytes);
  if ((options & qebpl::fuzz::kForwardOnlyBit) != 0) {
    checkForwardOnly(workfile, bytes, parsed);
  }
  return 0;
}
