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
//
// A listing at -d 3 of a file whose entries name the same blocks again and
// again runs to megabytes, so no listing is kept: the two listings compared
// are told apart by their length and a running hash of their bytes, taken as
// they are written. The input is written once into a file in memory, which
// every pass that reads a file reads through a descriptor of its own.
#include <fcntl.h>     // O_NOATIME: g++ and clang++ define _GNU_SOURCE for C++
#include <sys/mman.h>  // memfd_create
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>  // fopencookie: g++ and clang++ define _GNU_SOURCE for C++
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "check/damage_finder.h"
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

// The file in memory that holds the input being run, read with pread as the
// lister reads a workfile on disk; made once, rewritten for each input. Its
// reads leave its access time alone: updating it took a twentieth of a run.
int inputFile() {
  static const int descriptor = [] {
    const int made = memfd_create("fuzz", 0);
    if (made < 0 || fcntl(made, F_SETFL, O_NOATIME) != 0) {
      fail("fuzz: cannot make a file in memory\n");
    }
    return made;
  }();
  return descriptor;
}

void storeInput(const std::uint8_t* workfile, std::size_t bytes) {
  const int descriptor = inputFile();
  if (ftruncate(descriptor, 0) != 0 ||
      pwrite(descriptor, workfile, bytes, 0) != static_cast<ssize_t>(bytes)) {
    fail("fuzz: cannot write the input to a file in memory\n");
  }
}

// The input's file, open for reading on a descriptor of its own, which the
// lister closes when it is done.
std::FILE* openInputFile() {
  const int descriptor = dup(inputFile());
  std::FILE* file = descriptor < 0 ? nullptr : fdopen(descriptor, "rb");
  if (file == nullptr) {
    fail("fuzz: cannot open the input as a file\n");
  }
  return file;
}

// Asked of the processor once: the answer does not change between inputs.
bool haveAvx2() {
  static const bool have = qebpl::haveAvx2();
  return have;
}

// The first 62 words of the input, as the text of a record, decoded by the
// vector decoder (from a copy with readable words after it, and in place)
// and by the serial loop.
void checkVectorDecoder(const std::uint8_t* workfile, std::size_t bytes) {
  if (!haveAvx2()) {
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

// Hands every finding of the check of the file that `input` reads, `bytes`
// long, to `report`; a read that fails is `failure`.
template <class Report>
void check(qebpl::RandomAccessInput& input, std::size_t bytes, Report report, const char* failure) {
  if (qebpl::findDamage(input, report, [&] { return bytes; }) != 0) {
    fail(failure);
  }
}

// The check of the same bytes ends, and the lister's lines on standard
// error are its findings of the opening, of parts outside the file or cut
// by its end and of codes without a character, in the same order; when the
// lister lists no line, last the sum of the blocks that no entry names. The
// check of the bytes in a file finds what the check of them in memory finds,
// finding for finding (the same finding gives the same text); only the
// findings that the lister warns of are written as texts.
void checkDamageAgreesWithWarnings(const std::uint8_t* workfile, std::size_t bytes,
                                   const std::string& warnings) {
  std::vector<qebpl::Damage> found;
  qebpl::RandomAccessInput input(std::string_view(reinterpret_cast<const char*>(workfile), bytes));
  check(
      input, bytes, [&](const qebpl::Damage& damage) { found.push_back(damage); },
      "fuzz: the check of the input failed to read it\n");
  std::string expected;
  std::int32_t unnamedBlocks = 0;
  std::int32_t unnamedLines = 0;
  for (const qebpl::Damage& damage : found) {
    const char* prefix = nullptr;
    switch (damage.kind) {
      case qebpl::DamageKind::notAWorkfile:
      case qebpl::DamageKind::masterIndexIncomplete:
        prefix = "QEBPLList: ";
        break;
      case qebpl::DamageKind::outside:
      case qebpl::DamageKind::endsInside:
      case qebpl::DamageKind::noCharacter:
      case qebpl::DamageKind::earlyEnd:
      case qebpl::DamageKind::shortLimit:
      case qebpl::DamageKind::countDiffers:
        prefix = "QEBPLList: warning: ";
        break;
      case qebpl::DamageKind::unnamedBlock:
        ++unnamedBlocks;
        unnamedLines += damage.lines;
        break;
      default:
        break;
    }
    if (prefix != nullptr) {
      char text[qebpl::kMaxDamageText];
      qebpl::damageText(damage, text, sizeof text);
      expected.append(prefix).append(kFileName).append(": ").append(text).append("\n");
    }
  }
  // The lines listed are counted only where the sum may be due.
  const auto listsNoLine = [&] {
    qebpl::ListedLineCounter listed;
    qebpl::RandomAccessInput again(openInputFile(), qebpl::kHighestNamedByte);
    return !qebpl::walkListedFile(again, listed).opening && listed.lines == 0;
  };
  if (unnamedBlocks > 0 && listsNoLine()) {
    expected += std::string("QEBPLList: warning: ") + kFileName +
                ": no line is listed, but the file holds " + std::to_string(unnamedBlocks) +
                (unnamedBlocks == 1 ? " text block" : " text blocks") + " with " +
                std::to_string(unnamedLines) + (unnamedLines == 1 ? " line" : " lines") +
                " that no index entry names: mkworkfile -salvage can index them\n";
  }
  if (expected != warnings) {
    fail("fuzz: the lister's warnings are not the check's findings\n");
  }
  std::size_t same = 0;  // the findings in a file so far that are those in memory
  qebpl::RandomAccessInput inPlace(inputFile());
  check(
      inPlace, bytes,
      [&](const qebpl::Damage& damage) {
        if (same == found.size() || !(damage == found[same])) {
          fail("fuzz: the check finds otherwise in a file\n");
        }
        ++same;
      },
      "fuzz: the check of the input in place failed to read it\n");
  if (same != found.size()) {
    fail("fuzz: the check finds otherwise in a file\n");
  }
}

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

// What a listing wrote, told apart from another without keeping it: its
// length and a running hash of its bytes, taken eight at a time as they are
// written, however the writes cut them. Each step of the hash is a bijection
// of the hash so far for a given word, and gives another hash for another
// word: two listings of the same length that differ in a word never hash
// alike, and others do so by chance alone.
class ListingDigest {
 public:
  bool operator==(const ListingDigest&) const = default;

  void add(const char* text, std::size_t size) {
    bytes_ += size;
    std::size_t i = 0;
    for (; i < size && filled_ != 0; ++i) {
      push(static_cast<unsigned char>(text[i]));
    }
    for (; i + sizeof(std::uint64_t) <= size; i += sizeof(std::uint64_t)) {
      std::uint64_t word = 0;
      std::memcpy(&word, text + i, sizeof word);
      mix(word);
    }
    for (; i < size; ++i) {
      push(static_cast<unsigned char>(text[i]));
    }
  }

 private:
  void mix(std::uint64_t word) {
    constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15U;
    constexpr int kTurn = 23;
    hash_ = (std::rotl(hash_, kTurn) ^ word) * kOdd;
  }
  // One byte into the word being filled; a full word is mixed in.
  void push(unsigned char byte) {
    pending_ |= static_cast<std::uint64_t>(byte) << (8 * filled_);
    if (++filled_ == sizeof(std::uint64_t)) {
      mix(pending_);
      pending_ = 0;
      filled_ = 0;
    }
  }

  std::uint64_t bytes_ = 0;
  std::uint64_t hash_ = 0;
  std::uint64_t pending_ = 0;  // the bytes of a word not yet whole
  unsigned filled_ = 0;
};

ssize_t writeDigest(void* cookie, const char* text, std::size_t size) {
  static_cast<ListingDigest*>(cookie)->add(text, size);
  return static_cast<ssize_t>(size);
}

// A stream whose bytes go into `digest` as they are written; unbuffered, so
// that each write of the output reaches it whole.
std::FILE* openDigest(ListingDigest& digest) {
  std::FILE* stream = fopencookie(&digest, "wb", {nullptr, writeDigest, nullptr, nullptr});
  if (stream == nullptr || std::setvbuf(stream, nullptr, _IONBF, 0) != 0) {
    fail("fuzz: cannot open a stream into a digest\n");
  }
  return stream;
}

// Lists `file` (closed by the lister) into `listing` (null discards the
// listing), its lines on standard error into `messages` (null discards
// them); returns the status.
int listInto(std::FILE* file, const qebpl::Options& options, ListingDigest* listing,
             std::FILE* messages) {
  std::FILE* stream = listing != nullptr ? openDigest(*listing) : nullptr;
  int status = 0;
  {
    qebpl::Output out(stream);
    status = qebpl::listOpenWorkfile(file, options.fileName, options.seqtype, options.debugLevel,
                                     out, messages);
    if (!out.flush()) {
      fail("fuzz: the output into a digest reported a failed write\n");
    }
  }
  if (stream != nullptr) {
    static_cast<void>(std::fclose(stream));
  }
  return status;
}

// The bytes read forward only must give the listing and the status that
// they gave read in place. The forward-only pass keeps what it reads in a
// temporary copy, as the lister keeps a pipe (run_fuzz.sh puts TMPDIR in
// memory for the run).
void checkForwardOnly(const std::uint8_t* workfile, std::size_t bytes,
                      const qebpl::Options& options, int inPlaceStatus,
                      const ListingDigest& inPlace) {
  ForwardBytes stream{workfile, bytes};
  std::FILE* file = fopencookie(&stream, "rb", {readForward, nullptr, nullptr, nullptr});
  if (file == nullptr) {
    fail("fuzz: cannot open the input as a stream\n");
  }
  ListingDigest forward;
  const int forwardStatus = listInto(file, options, &forward, nullptr);
  if (forwardStatus != inPlaceStatus || forward != inPlace) {
    fail("fuzz: the input read forward only listed otherwise than read in place\n");
  }
}

}  // namespace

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

  storeInput(workfile, bytes);
  char* messages = nullptr;
  std::size_t messagesSize = 0;
  std::FILE* messageStream = open_memstream(&messages, &messagesSize);
  if (messageStream == nullptr) {
    fail("fuzz: cannot open a memory stream\n");
  }
  // The listing is told apart only where the forward-only read is compared.
  const bool forwardOnly = (options & qebpl::fuzz::kForwardOnlyBit) != 0;
  ListingDigest listing;
  const int status =
      listInto(openInputFile(), parsed, forwardOnly ? &listing : nullptr, messageStream);
  static_cast<void>(std::fclose(messageStream));
  const std::string warnings(messages, messagesSize);
  std::free(messages);
  checkDamageAgreesWithWarnings(workfile, bytes, warnings);
  if (status != expectedStatus(workfile, bytes)) {
    fail(status == qebpl::kExitListed ? "fuzz: a file that is no workfile was listed\n"
                                      : "fuzz: a workfile was refused\n");
  }
  checkVectorDecoder(workfile, bytes);
  if (forwardOnly) {
    checkForwardOnly(workfile, bytes, parsed, status, listing);
  }
  return 0;
}
