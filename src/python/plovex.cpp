// The plovex module: the library's answers to Python, the same as the
// programs give. Every question opens the source anew and releases the GIL
// while the library works on the whole file.
#include <pybind11/operators.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check/opening.h"
#include "describer/describer.h"
#include "describer/salvage.h"
#include "format/layout.h"
#include "format/part_index.h"
#include "format/walk.h"
#include "io/messages.h"
#include "io/output.h"
#include "language/build_workfile.h"
#include "language/text_import.h"
#include "language/workfile_image.h"
#include "operations/build.h"
#include "operations/check.h"
#include "operations/describe.h"
#include "operations/list.h"
#include "operations/map.h"
#include "python/line_walk.h"
#include "python/source.h"

namespace py = pybind11;

namespace plovex {
namespace {

// The exceptions of the module, made when it is imported.
PyObject* descriptionErrorType = nullptr;
// Both are borrowed pointers; the static exception objects in the module's init hold the
// references.
PyObject* notAWorkfileType = nullptr;

// PyErr_SetFromErrno takes the error from errno, so it is set first; Python then picks the
// subclass, FileNotFoundError for ENOENT for example. An empty filename gives an exception that
// names no file. The caller must hold the GIL.
[[noreturn]] void raiseOSError(int error, const std::string& filename) {
  errno = error;
  if (filename.empty()) {
    PyErr_SetFromErrno(PyExc_OSError);
  } else {
    PyErr_SetFromErrnoWithFilename(PyExc_OSError, filename.c_str());
  }
  // Takes over the Python error just set and carries it through the C++ frames until pybind11, or
  // nextLine(), restores it.
  throw py::error_already_set();
}

// Raises OSError for the read that failed, or NotAWorkfile for the finding
// of the opening that stops the lister, when `walked` has either.
void raiseForWalk(const qebpl::ListedWalk& walked, const std::string& filename) {
  // The error is looked at before the finding, because the zeros that a failed read leaves can
  // make a finding of their own. The other way round, a disk error would be raised as
  // NotAWorkfile.
  if (walked.error != 0) {
    raiseOSError(walked.error, filename);
  }
  if (walked.opening) {
    PyErr_SetString(notAWorkfileType, qebpl::damageText(*walked.opening).c_str());
    throw py::error_already_set();
  }
}

// Raises the Python error of an operation's failure: NotAWorkfile for the
// finding of the opening that stops the lister, ValueError for a file that
// the operation refuses, OSError for a file that cannot be opened or read
// (a file that shrank while it was read: EIO).
void raiseForFailure(const qebpl::Failure& failure, const std::string& filename) {
  using Kind = qebpl::Failure::Kind;
  // A case either throws or breaks out to the OSError below, which needs a failure that carries an
  // errno.
  switch (failure.kind) {
    case Kind::notListed:
      PyErr_SetString(notAWorkfileType, qebpl::failureText(failure).c_str());
      throw py::error_already_set();
    case Kind::tooLong:
    case Kind::tooLongToMap:
    case Kind::noRoomForIndex:
      throw py::value_error(qebpl::failureText(failure));
    case Kind::shrank:
      // raiseOSError() does not return, so control can't run on into the next case. The failure
      // describes a shrunken file by its bytes and its end, hence the fixed errno.
      raiseOSError(EIO, filename);
    case Kind::mistake:
    case Kind::workfileGiven: {
      // The mistake at its line; a workfile given in place of a description
      // at its first.
      const std::size_t line = failure.kind == Kind::mistake ? failure.line : 1;
      const std::string text = qebpl::shownBytes(qebpl::failureText(failure));
      py::object exception = py::reinterpret_borrow<py::object>(descriptionErrorType)(
          "line " + std::to_string(line) + ": " + text);
      exception.attr("line") = line;
      exception.attr("text") = text;
      PyErr_SetObject(descriptionErrorType, exception.ptr());
      throw py::error_already_set();
    }
    case Kind::cannotOpen:
    case Kind::readFailed:
    case Kind::copyFailed:
      break;
  }
  raiseOSError(failure.error, filename);
}

// The lister's bytes as a str, each byte a character: its texts are ASCII,
// and a byte above it stays the same byte.
py::str latin1(const char* bytes, std::size_t count) {
  // Latin-1 has a character for each of the 256 byte values, so the content can't make the
  // decoding fail, as a lone byte 0xE9 would in UTF-8. The call returns a new reference, which
  // reinterpret_steal takes over without counting it again.
  return py::reinterpret_steal<py::str>(
      PyUnicode_DecodeLatin1(bytes, static_cast<Py_ssize_t>(count), nullptr));
}

// Throws ValueError for an unknown name. lines(), listing() and fromText() call it first, so a
// wrong style is told before a file is opened or a text is parsed.
qebpl::SeqType styleNamed(const std::string& style) {
  if (const auto named = qebpl::seqTypeNamed(style)) {
    return *named;
  }
  throw py::value_error("style must be \"off\", \"normal\" or \"full\", not \"" + style + "\"");
}

// What Python gets of one Damage, copied so that it doesn't depend on the check's result. An empty
// `pru` becomes None. Two findings are equal when kind, PRU and text are.
struct Finding {
  std::string kind;
  std::optional<std::int32_t> pru;
  std::string text;
  bool operator==(const Finding&) const = default;
};

// One header word taken apart, with the place where it lies. The place counts in the comparison:
// equal sequence numbers in two blocks make unequal records, while a block that is visited twice
// gives equal ones.
struct Record {
  std::int32_t seqInt = 0;
  std::int32_t seqFrac = 0;
  bool skip57 = false;
  bool skip53 = false;
  std::int32_t length = 0;
  std::int32_t block = 0;
  std::int32_t word = 0;
  bool operator==(const Record&) const = default;
};

// A text block as the walk visits it: the PRU that names it, its word
// limit, and whether the walk visits it here for the first time.
struct Block {
  std::int32_t pru = 0;
  std::int32_t wordLimit = 0;
  bool first = false;
  bool operator==(const Block&) const = default;
};

// A decoded copy of an index entry, so it stays valid when the walk reads the next subindex into
// the same buffer.
struct Entry {
  std::int32_t format = 0;
  std::int32_t nlines = 0;
  std::int32_t pru = 0;
  std::int32_t key = 0;
  bool operator==(const Entry&) const = default;
};

// The base serves the C++ side, where entryFields() takes either type. The Python class is
// registered without it, so there a MasterEntry is not an instance of Entry and its fields are
// bound a second time.
struct MasterEntry : Entry {
  std::vector<Entry> entries;  // of its subindex
  bool operator==(const MasterEntry&) const = default;
};

// "format=F, nlines=N, pru=P, key=K".
std::string entryFields(const Entry& e) {
  return "format=" + std::to_string(e.format) + ", nlines=" + std::to_string(e.nlines) +
         ", pru=" + std::to_string(e.pru) + ", key=" + std::to_string(e.key);
}

Entry entryOf(const qebpl::IndexEntry& e) {
  return {e.format(), e.nlines(), e.pru().number, e.lineKey()};
}

// A source opened for a question: the input, or the Python error raised.
std::unique_ptr<qebpl::RandomAccessInput> openOrRaise(const Source& source, std::uint64_t bound) {
  auto input = source.open(bound);
  if (!input) {
    // errno is taken as soon as open() gives null, before another call can change it.
    raiseOSError(errno, source.path);
  }
  return input;
}

// The walk's buffers of the file that `input` reads, its opening read as
// the lister reads it; raises NotAWorkfile, or OSError, when the lister would
// list nothing of the file.
std::unique_ptr<qebpl::WalkBuffers> openingOrRaise(qebpl::RandomAccessInput& input,
                                                   const Source& source) {
  // Held by pointer so that its address stays the same when it is returned: structure() keeps
  // pointers into the buffers while the walk reads into them.
  auto opening = std::make_unique<qebpl::WalkBuffers>();
  qebpl::ListedWalk walked;
  {
    // Raising needs the GIL, so the outcome is carried out of this scope as a plain C++ value and
    // turned into an exception after it. The other questions follow the same pattern.
    py::gil_scoped_release release;
    walked = qebpl::readOpening(input, *opening);
  }
  raiseForWalk(walked, source.path);
  return opening;
}

// A listed line of a Workfile: a line of the block it shares with the
// other lines of its block.
struct Line {
  // Keeps the whole block alive. A Line stored in Python stays valid after the iterator has moved
  // on or been closed, but a single kept line also holds the characters of its neighbours.
  std::shared_ptr<const BlockLines> block;
  std::size_t index = 0;

  const BlockLines::Line& fields() const { return block->lines[index]; }
  // `end` is exclusive. The text begins right where the prefix ends, so whole() needs no joining:
  // a prefix at 0 to 6 and a text at 6 to 26 give the line at 0 to 26.
  py::str chars(std::uint32_t at, std::uint32_t end) const {
    return latin1(block->chars.data() + at, end - at);
  }
  py::str prefix() const { return chars(fields().prefixAt, fields().textAt); }
  py::str text() const { return chars(fields().textAt, fields().textEnd); }
  py::str whole() const { return chars(fields().prefixAt, fields().textEnd); }
};

// The iterator of Workfile.lines(): one block's lines at a time.
class LineIterator {
 public:
  // The walk is held by pointer because a LineWalk can be neither copied nor moved, while the
  // iterator itself has to be moved into its Python object.
  LineIterator(Source source, std::unique_ptr<qebpl::RandomAccessInput> input, qebpl::SeqType style)
      : source_(std::move(source)), walk_(std::make_unique<LineWalk>(std::move(input), style)) {}

  Line next() {
    // Loads a block when there is none yet or the current one is used up. LineWalk::next() returns
    // true only with at least one line, so one load leads to a line or to the end. After close()
    // both pointers are null, and a further call stops at once.
    while (!block_ || at_ >= block_->lines.size()) {
      if (!walk_) {
        throw py::stop_iteration();
      }
      // A new BlockLines for each load, because Lines handed out before still share the old one;
      // refilling it would change them under their holders.
      auto block = std::make_shared<BlockLines>();
      bool more = false;
      {
        py::gil_scoped_release release;
        more = walk_->next(*block);
      }
      block_ = std::move(block);
      at_ = 0;
      if (!more) {
        // Read before close(), which destroys the walk that keeps the error.
        const int error = walk_->error();
        close();
        if (error != 0) {
          raiseOSError(error, source_.path);
        }
        throw py::stop_iteration();
      }
    }
    return Line{block_, at_++};
  }

  // The walk owns its input, so the reset lets go of both. Calling this again finds null pointers
  // and changes nothing, which lets `with` close an iterator that has already run to its end.
  void close() {
    {
      py::gil_scoped_release release;
      walk_.reset();
    }
    block_.reset();
    at_ = 0;
  }

 private:
  // Declared before the walk, and so destroyed after it.
  Source source_;  // its bytes in memory stay while the walk reads them
  std::unique_ptr<LineWalk> walk_;
  std::shared_ptr<const BlockLines> block_;
  std::size_t at_ = 0;
};

// The next line of the LineIterator `self`, for its type's slot, past the
// dispatch of a bound method: null at the end with no error set, or with the
// error of the read that failed.
PyObject* nextLine(PyObject* self) {
  // Python calls this from C, so a C++ exception must not pass through it; the handlers turn them
  // into a null return. Their order matters: stop_iteration is itself a builtin_exception, and
  // both, like error_already_set, are std::exceptions, so the wider handlers have to come last.
  try {
    auto& lines = py::handle(self).cast<LineIterator&>();
    // release() gives up ownership of the new object, since the slot must return a reference that
    // belongs to its caller.
    return py::cast(lines.next()).release().ptr();
  } catch (const py::stop_iteration&) {
    return nullptr;
  } catch (py::error_already_set& error) {
    error.restore();
    return nullptr;
  } catch (const py::builtin_exception& error) {
    error.set_error();
    return nullptr;
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_RuntimeError, error.what());
    return nullptr;
  }
}

// Keeps the source and no result, so two questions about a path can see two states of the file. A
// question opens its input with the GIL held, works without it into C++ values, and takes the GIL
// back to raise an error or convert the answer.
class WorkfileHandle {
 public:
  // A path that cannot be opened, or that names a directory, fails here.
  explicit WorkfileHandle(Source source) : source_(std::move(source)) {
    // The bound is 0 because no content is wanted yet: the open alone shows whether the path
    // works. This input is dropped at the end of the constructor.
    const auto input = openOrRaise(source_, 0);
    struct stat status {};
    // On POSIX systems a directory can be opened for reading and fails only when it is read, so
    // the open above doesn't refuse it. The test applies where the input has a descriptor.
    if (input->descriptor() >= 0 && fstat(input->descriptor(), &status) == 0 &&
        S_ISDIR(status.st_mode)) {
      raiseOSError(EISDIR, source_.path);
    }
  }

  // "Workfile('sample.wf')" for a path, "Workfile(<83456 bytes>)" for bytes.
  std::string repr() const {
    if (source_.inMemory()) {
      return "Workfile(<" + std::to_string(source_.bytes->size()) + " bytes>)";
    }
    // Python's own repr quotes the path, so a quote or a backslash in it comes out escaped.
    return "Workfile(" + py::repr(py::str(source_.path)).cast<std::string>() + ")";
  }

  LineIterator lines(const std::string& style) {
    const qebpl::SeqType seqtype = styleNamed(style);
    auto input = openOrRaise(source_, qebpl::kHighestNamedByte);
    // Run for its exceptions: NotAWorkfile then comes from the call of lines() and not from the
    // first step of a loop. The buffers are dropped, and the LineWalk reads the opening again into
    // its own.
    openingOrRaise(*input, source_);
    // The iterator gets its own copy of the source. For bytes that shares the one string, which
    // therefore lives on even if the Workfile is deleted during the loop.
    return LineIterator(source_, std::move(input), seqtype);
  }

  // The listing as the lister writes it.
  py::str listing(const std::string& style) {
    const qebpl::SeqType seqtype = styleNamed(style);
    auto input = openOrRaise(source_, qebpl::kHighestNamedByte);
    std::string text;
    std::optional<qebpl::Failure> failure;
    int outputError = 0;
    {
      py::gil_scoped_release release;
      if (!source_.inMemory()) {  // the listing of a file is about as long as the file
        struct stat status {};
        if (stat(source_.path.c_str(), &status) == 0 && status.st_size > 0) {
          // Just a reservation that saves regrowth: a file of 83456 bytes reserves as many, and 1
          // GiB is the most, however large the file says it is. If stat() fails, the string simply
          // grows as needed.
          text.reserve(std::min<std::size_t>(static_cast<std::size_t>(status.st_size),
                                             std::size_t{1} << 30));
        }
      }
      // Writes into `text`, which is to be read only after the flush below has succeeded.
      qebpl::Output out(text);
      // The lister's warnings are left out: findings() has them.
      const qebpl::ListWarnings none;
      // Debug level 0 keeps the dumps out of the text.
      auto listed = qebpl::listFile(*input, {seqtype, 0}, out, none);
      if (!listed) {
        failure = listed.failure();
      } else if (!out.flush()) {
        outputError = out.error();
      }
    }
    // The failure of the listing is told before one of the output; the flush was not tried when
    // the listing failed, so at most one of the two is set.
    if (failure) {
      raiseForFailure(*failure, source_.path);
    }
    if (outputError != 0) {
      raiseOSError(outputError, source_.path);
    }
    return latin1(text.data(), text.size());
  }

  // Walks the file as the lister does, with `collector` beside it, without
  // the GIL; raises where the lister would list nothing.
  template <class Collector>
  void walkOrRaise(qebpl::RandomAccessInput& input, Collector& collector) {
    // The collector's methods run without the GIL, so they must gather C++ values and touch no
    // Python object. pybind11 converts what they gathered after the method has returned.
    qebpl::ListedWalk walked;
    {
      py::gil_scoped_release release;
      walked = qebpl::walkListedFile(input, collector);
    }
    raiseForWalk(walked, source_.path);
  }

  std::vector<Record> records() {
    auto input = openOrRaise(source_, qebpl::kHighestNamedByte);
    struct Collector {
      std::vector<Record> records;
      // A record arrives with its word index but not with its block, so visitTextBlock() leaves
      // the PRU here for the records that follow.
      std::int32_t block = 0;
      bool stopped() const { return false; }
      void visitSubindex(const qebpl::PartVisit&, const qebpl::CdcWord*) {}
      void visitTextBlock(const qebpl::PartVisit& visit, const qebpl::CdcWord*) {
        block = visit.pru.number;
      }
      void visitRecord(const qebpl::CdcWord* words, std::int32_t word) {
        const qebpl::CdcWord header = words[word];
        records.push_back({qebpl::seqInt(header), qebpl::seqFrac(header),
                           qebpl::skipFlag57(header) != 0, qebpl::skipFlag53(header) != 0,
                           qebpl::lineLength(header), block, word});
      }
    } collector;
    walkOrRaise(*input, collector);
    // A member of a local object is not moved by a plain return; without std::move the whole
    // vector would be copied.
    return std::move(collector.records);
  }

  std::vector<Block> blocks() {
    auto input = openOrRaise(source_, qebpl::kHighestNamedByte);
    struct Collector {
      std::vector<Block> blocks;
      // Belongs to this one walk, so a second call of blocks() starts afresh. Of two entries that
      // name the same PRU, the earlier gives a Block with `first` true and the later one with
      // false.
      qebpl::PartIndex visited;
      bool stopped() const { return false; }
      void visitSubindex(const qebpl::PartVisit&, const qebpl::CdcWord*) {}
      void visitTextBlock(const qebpl::PartVisit& visit, const qebpl::CdcWord* words) {
        blocks.push_back({visit.pru.number, qebpl::blockWordLimit(words[qebpl::kBlockLimitWord]),
                          visited.firstVisit(qebpl::Structure::textBlock, visit.pru)});
      }
    } collector;
    walkOrRaise(*input, collector);
    return std::move(collector.blocks);
  }

  std::vector<Finding> findings() {
    auto input = openOrRaise(source_, qebpl::kHighestNamedByte);
    // The optional lets the result be made in the scope without the GIL and be read after it.
    std::optional<qebpl::Result<qebpl::CheckedFile>> checked;
    {
      py::gil_scoped_release release;
      checked.emplace(qebpl::checkWorkfile(*input));
    }
    // Damage in the file is no failure but the normal value of the result; this branch is for a
    // check that could not be carried out.
    if (!*checked) {
      raiseForFailure(checked->failure(), source_.path);
    }
    std::vector<Finding> found;
    for (const qebpl::Damage& damage : checked->value().findings) {
      Finding finding{qebpl::damageKindName(damage.kind), std::nullopt, qebpl::damageText(damage)};
      // For a kind that names no part, `pru` stays empty instead of showing a number without
      // meaning.
      if (qebpl::namesPart(damage.kind)) {
        finding.pru = damage.part.pru.number;
      }
      found.push_back(std::move(finding));
    }
    return found;
  }

  // Runs the complete check again at each access of the property and raises whatever findings()
  // raises, so a caller who also wants the findings does better to ask for them once.
  bool ok() { return findings().empty(); }

  // The description of the file, or of its mended copy.
  std::string describe(bool salvage) {
    // The size of bytes in memory is known beforehand, so too many are refused before anything is
    // opened. A size equal to the limit passes.
    if (source_.inMemory() && source_.bytes->size() > qebpl::description::kMaxFileBytes) {
      qebpl::Failure tooLong(qebpl::Failure::Kind::tooLong);
      tooLong.bytes = qebpl::description::kMaxFileBytes;
      raiseForFailure(tooLong, source_.path);
    }
    auto input = openOrRaise(source_, qebpl::description::kMaxFileBytes);
    std::string text;
    std::optional<qebpl::Failure> failure;
    {
      py::gil_scoped_release release;
      // The plan comes first and the writing follows it on the same input. Without a plan nothing
      // is written, so a single `failure` is enough for both steps.
      auto plan = qebpl::prepareDescription(*input, salvage);
      if (!plan) {
        failure = plan.failure();
      } else {
        auto written = qebpl::writeDescription(*input, plan.value(), [&](std::string_view piece) {
          // Appends to a C++ string, which needs no GIL.
          text.append(piece);
          return true;
        });
        if (!written) {
          failure = written.failure();
        }
      }
    }
    if (failure) {
      raiseForFailure(*failure, source_.path);
    }
    // pybind11 decodes a std::string as UTF-8 on its way to Python, unlike the listing, which goes
    // through latin1().
    return text;
  }

  // The page of the file's map, called `name`: by default the path, or
  // "<N bytes>" for bytes.
  py::str map(const std::optional<std::string>& name) {
    // The limit is 1 << 30, so 1073741824 bytes pass and one more raises ValueError.
    if (source_.inMemory() && source_.bytes->size() > qebpl::kMostMappedBytes) {
      qebpl::Failure tooLong(qebpl::Failure::Kind::tooLongToMap);
      tooLong.bytes = qebpl::kMostMappedBytes;
      raiseForFailure(tooLong, source_.path);
    }
    // Only None leads to the default: an empty string given as the name is used as it is.
    const std::string title = name ? *name
                              : source_.inMemory()
                                  ? "<" + std::to_string(source_.bytes->size()) + " bytes>"
                                  : source_.path;
    auto input = openOrRaise(source_, qebpl::kMostMappedBytes);
    std::optional<qebpl::Result<std::string>> page;
    {
      py::gil_scoped_release release;
      page.emplace(qebpl::mapWorkfile(*input, title));
    }
    if (!*page) {
      raiseForFailure(page->failure(), source_.path);
    }
    const std::string& text = page->value();
    // Builds the str from pointer and length, decoding UTF-8, so a null character in the page
    // would not cut it short.
    return {text.data(), text.size()};
  }

  std::vector<MasterEntry> structure() {
    auto input = openOrRaise(source_, qebpl::kHighestNamedByte);
    const auto buffers = openingOrRaise(*input, source_);
    // Each entry that the walk follows, read from the index it walks.
    struct Collector {
      // Both point into `buffers`, the memory that the walk itself fills. While the blocks of one
      // subindex are visited, `subindex` therefore shows that subindex, and `visit.entry` picks
      // the entry being followed.
      const qebpl::CdcWord* master;
      const qebpl::CdcWord* subindex;
      std::vector<MasterEntry> entries;
      bool stopped() const { return false; }
      void visitSubindex(const qebpl::PartVisit& visit, const qebpl::CdcWord*) {
        entries.push_back({entryOf(qebpl::indexEntry(master, visit.entry)), {}});
      }
      void visitTextBlock(const qebpl::PartVisit& visit, const qebpl::CdcWord*) {
        // Relies on the walk visiting a subindex before the text blocks it names: back() is then
        // the master entry they belong to, and the vector isn't empty.
        entries.back().entries.push_back(entryOf(qebpl::indexEntry(subindex, visit.entry)));
      }
    } collector{buffers->masterIndex, buffers->subindex, {}};
    int error = 0;
    {
      py::gil_scoped_release release;
      // The opening is already in the buffers, so the walk goes on from the master index there and
      // has just an error number to return.
      error = qebpl::walkIndex(*input, *buffers, collector);
    }
    if (error != 0) {
      raiseOSError(error, source_.path);
    }
    return std::move(collector.entries);
  }

 private:
  Source source_;
};

constexpr char kBinaryFileNeeded[] =
    "a binary file is needed: open it with open(path, \"rb\"), not in text mode";

// The source that a Python object names: a path, bytes, or a binary file
// object, read whole.
Source sourceOf(const py::object& object) {
  Source source;
  py::object bytes;
  // The order of the tests decides the meaning: bytes-like objects are content, an object with a
  // read method is a file, and the rest is taken as a path. A str is therefore a path, even one
  // that holds the text of a listing.
  if (py::isinstance<py::bytes>(object) || py::isinstance<py::bytearray>(object) ||
      py::isinstance<py::memoryview>(object)) {
    bytes = py::module_::import("builtins").attr("bytes")(object);
  } else if (py::hasattr(object, "read") && !py::isinstance<py::str>(object)) {
    const py::object textFile = py::module_::import("io").attr("TextIOBase");
    // Refused by its type before read() is called, so the caller's file keeps its position. The
    // test of the result further down catches other readers that return something else than bytes.
    if (py::isinstance(object, textFile)) {
      throw py::type_error(kBinaryFileNeeded);
    }
    // Reads from where the object stands: a file already read halfway gives only its second half.
    bytes = object.attr("read")();
    if (!py::isinstance<py::bytes>(bytes)) {
      throw py::type_error(kBinaryFileNeeded);
    }
  } else {
    // fsdecode() takes a str or an os.PathLike and raises TypeError for an object such as an int.
    // The file itself is not touched here.
    source.path = py::module_::import("os").attr("fsdecode")(object).cast<std::string>();
    return source;
  }
  // Copied out of the Python object, so a later change to a bytearray has no effect, and the work
  // without the GIL reads a string that Python doesn't own.
  source.bytes = std::make_shared<const std::string>(bytes.cast<std::string>());
  return source;
}

// The common end of build() and fromText(). It runs with the GIL held, since it either raises or
// copies the image into a new bytes object; no file is involved, hence the empty filename.
py::bytes bytesOf(const qebpl::Result<qebpl::description::WorkfileImage>& image) {
  if (!image) {
    raiseForFailure(image.failure(), "");
  }
  return py::bytes(image->bytes());
}

py::bytes build(const std::string& description) {
  std::vector<qebpl::description::LineMessage> warnings;  // the module gives none
  std::optional<qebpl::Result<qebpl::description::WorkfileImage>> image;
  {
    py::gil_scoped_release release;
    // The description is already a C++ string here, so splitting it into lines and building from
    // them need no GIL.
    image.emplace(qebpl::buildDescription(qebpl::linesOfText(description), warnings));
  }
  return bytesOf(*image);
}

py::bytes fromText(const std::string& text, const std::string& style) {
  const qebpl::SeqType seqtype = styleNamed(style);
  std::vector<qebpl::description::LineMessage> warnings;
  std::optional<qebpl::Result<qebpl::description::WorkfileImage>> image;
  {
    py::gil_scoped_release release;
    // The warnings are gathered because the call asks for a place to put them; as in build(), they
    // go no further.
    image.emplace(qebpl::importText(qebpl::linesOfText(text), seqtype, warnings));
  }
  return bytesOf(*image);
}

}  // namespace
}  // namespace plovex

// Runs when the module is imported. The classes are registered before the methods that return
// them, because pybind11 writes its signatures at that moment and would otherwise show C++ type
// names in them.
PYBIND11_MODULE(_plovex, m) {
  using namespace plovex;
  m.doc() =
      "Workfiles of PLOVEX, the line editor of a CDC mainframe, read with the library of "
      "QEBPLList and mkworkfile: the same listing, findings and descriptions as the programs, "
      "byte for byte.";
  m.attr("__version__") = QEBPL_VERSION;

  // Static, since descriptionErrorType points to it long after this function has returned. With
  // ValueError as its base, `except ValueError` catches it together with the refusals of a file
  // that is too long.
  static py::exception<void> descriptionError(m, "DescriptionError", PyExc_ValueError);
  descriptionErrorType = descriptionError.ptr();
  descriptionError.doc() =
      "A description that does not build: .line is the number of its line at fault, .text "
      "what is wrong there; str() is \"line N: TEXT\" as mkworkfile says it.";
  static py::exception<void> notAWorkfile(m, "NotAWorkfile", PyExc_ValueError);
  notAWorkfileType = notAWorkfile.ptr();
  notAWorkfile.doc() =
      "The lister lists nothing of this file because of its opening: word 0 is not the magic "
      "word, or the master index is incomplete. str() is the finding as the check writes it.";

  // The properties read the shared block, and the strings are made anew at each access, so a loop
  // that uses a text several times does well to keep it.
  py::class_<Line>(m, "Line", "A listed line of a workfile.")
      .def_property_readonly(
          "seq_int", [](const Line& l) { return l.fields().seqInt; },
          "The integer part of its sequence number.")
      .def_property_readonly(
          "seq_frac", [](const Line& l) { return l.fields().seqFrac; },
          "The fraction of its sequence number.")
      .def_property_readonly(
          "block", [](const Line& l) { return l.block->pru; }, "The PRU of its text block.")
      .def_property_readonly(
          "word", [](const Line& l) { return l.fields().word; },
          "The word of its header within the block.")
      .def_property_readonly("prefix", &Line::prefix, "Its sequence prefix in the style asked for.")
      .def_property_readonly("text", &Line::text,
                             "Its text as the lister writes it after the prefix.")
      .def("__str__", &Line::whole, "The listing's line, without its newline.")
      .def("__repr__",
           [](const Line& l) {
             return "Line(seq_int=" + std::to_string(l.fields().seqInt) +
                    ", seq_frac=" + std::to_string(l.fields().seqFrac) +
                    ", block=" + std::to_string(l.block->pru) +
                    ", word=" + std::to_string(l.fields().word) +
                    ", prefix=" + py::repr(l.prefix()).cast<std::string>() +
                    ", text=" + py::repr(l.text()).cast<std::string>() + ")";
           })
      .def(
          "__eq__",
          [](const Line& a, const Line& b) {
            // Compares contents and not block pointers, so the same line from two iterators is
            // equal. The numbers come first, as they need no strings. The prefix is compared
            // besides the whole line because equal characters can be split differently: "A" and
            // "BC" against "AB" and "C".
            return a.fields().seqInt == b.fields().seqInt &&
                   a.fields().seqFrac == b.fields().seqFrac && a.block->pru == b.block->pru &&
                   a.fields().word == b.fields().word && a.whole().equal(b.whole()) &&
                   a.prefix().equal(b.prefix());
          },
          py::is_operator());

  // `for` and next() both go through the tp_iternext slot. `__iter__` returns the iterator itself,
  // so a second loop goes on where an earlier one broke off.
  py::class_<LineIterator>(
      m, "LineIterator", "The lines of a workfile, read a text block at a time.",
      py::custom_type_setup([](PyHeapTypeObject* type) { type->ht_type.tp_iternext = nextLine; }))
      .def("__iter__", [](LineIterator& it) -> LineIterator& { return it; })
      .def("close", &LineIterator::close, "Stops reading the file.")
      .def("__enter__", [](LineIterator& it) -> LineIterator& { return it; })
      .def(
          "__exit__",
          [](LineIterator& it, const py::object&, const py::object&, const py::object&) {
            it.close();
            // False lets an exception raised inside the `with` block pass on to the caller.
            return false;
          },
          "Closes the iterator: `with wf.lines() as lines:`.");

  py::class_<Record>(m, "Record", "A line record that the walk reaches, skipped or not.")
      .def_readonly("seq_int", &Record::seqInt, "The integer part of its sequence number.")
      .def_readonly("seq_frac", &Record::seqFrac, "The fraction of its sequence number.")
      .def_readonly("skip57", &Record::skip57, "Bit 57 of its header: the lister skips it.")
      .def_readonly("skip53", &Record::skip53, "Bit 53 of its header: the lister skips it.")
      .def_readonly("length", &Record::length, "Its length in words, the header included.")
      .def_readonly("block", &Record::block, "The PRU of its text block.")
      .def_readonly("word", &Record::word, "The word of its header within the block.")
      .def("__repr__",
           [](const Record& r) {
             // Writes the flags as Python spells them; std::to_string would give 1 and 0.
             const auto flag = [](bool set) { return set ? "True" : "False"; };
             return "Record(seq_int=" + std::to_string(r.seqInt) +
                    ", seq_frac=" + std::to_string(r.seqFrac) + ", skip57=" + flag(r.skip57) +
                    ", skip53=" + flag(r.skip53) + ", length=" + std::to_string(r.length) +
                    ", block=" + std::to_string(r.block) + ", word=" + std::to_string(r.word) + ")";
           })
      .def(py::self == py::self);

  py::class_<Block>(m, "Block", "A text block as the walk visits it.")
      .def_readonly("pru", &Block::pru, "The PRU that names it.")
      .def_readonly("word_limit", &Block::wordLimit,
                    "Its word limit: the low 32 bits of word 0, signed.")
      .def_readonly("first", &Block::first,
                    "True on the walk's first visit of it; an entry that names it again "
                    "gives a later visit.")
      .def("__repr__",
           [](const Block& b) {
             return "Block(pru=" + std::to_string(b.pru) +
                    ", word_limit=" + std::to_string(b.wordLimit) +
                    ", first=" + (b.first ? "True" : "False") + ")";
           })
      .def(py::self == py::self);

  py::class_<Finding>(m, "Finding", "A finding of the check, as mkworkfile -check makes it.")
      .def_readonly("kind", &Finding::kind,
                    "Its kind: outside, ends_inside, named_again, overlaps, runs_past, "
                    "does_not_rise, no_character, early_end, short_limit, count_differs, "
                    "unnamed_block, partial_word, not_a_workfile or master_incomplete.")
      .def_readonly("pru", &Finding::pru, "The PRU of the part it concerns, or None.")
      .def(
          "__str__", [](const Finding& f) { return f.text; },
          "The finding as the check writes it after the file's name.")
      .def("__repr__",
           [](const Finding& f) {
             // The strings go through Python's repr, so quotes and line breaks in a text are
             // escaped, and an absent PRU reads None.
             return "Finding(kind=" + py::repr(py::str(f.kind)).cast<std::string>() +
                    ", pru=" + (f.pru ? std::to_string(*f.pru) : std::string("None")) +
                    ", text=" + py::repr(py::str(f.text)).cast<std::string>() + ")";
           })
      .def(py::self == py::self);

  py::class_<Entry>(m, "Entry", "An index entry, as the dumps show it.")
      .def_readonly("format", &Entry::format)
      .def_readonly("nlines", &Entry::nlines)
      .def_readonly("pru", &Entry::pru, "The PRU of the part it names.")
      .def_readonly("key", &Entry::key, "Its line key.")
      .def("__repr__", [](const Entry& e) { return "Entry(" + entryFields(e) + ")"; })
      .def(py::self == py::self);

  // `entries` is converted through pybind11/stl.h, which builds a new list at each access:
  // changing that list leaves the MasterEntry as it was.
  py::class_<MasterEntry>(m, "MasterEntry",
                          "A master index entry and the entries of the subindex it names.")
      .def_readonly("format", &MasterEntry::format)
      .def_readonly("nlines", &MasterEntry::nlines)
      .def_readonly("pru", &MasterEntry::pru, "The PRU of its subindex.")
      .def_readonly("key", &MasterEntry::key)
      .def_readonly("entries", &MasterEntry::entries,
                    "The entries of its subindex, from entry 1 to the first of line key 0.")
      .def("__repr__",
           [](const MasterEntry& e) {
             return "MasterEntry(" + entryFields(e) +
                    ", entries=" + py::repr(py::cast(e.entries)).cast<std::string>() + ")";
           })
      .def(py::self == py::self);

  // The argument is sorted out by sourceOf() before the handle is made, so a wrong type raises
  // TypeError and a path that can't be opened raises OSError, both from the constructor.
  py::class_<WorkfileHandle>(
      m, "Workfile",
      "A workfile: a path (str or os.PathLike), bytes, or a binary file object "
      "(read whole). A path is opened anew for each question.")
      .def(py::init([](const py::object& source) { return WorkfileHandle(sourceOf(source)); }),
           py::arg("source"))
      .def("lines", &WorkfileHandle::lines, py::arg("style") = "normal",
           "An iterator over the listed lines (Line), in the lister's order, read a text block "
           "at a time. style is \"off\", \"normal\" or \"full\". Raises NotAWorkfile where the "
           "lister lists nothing because of the file's opening.")
      .def("listing", &WorkfileHandle::listing, py::arg("style") = "normal",
           "The whole listing, exactly what QEBPLList -s STYLE writes on standard output. "
           "Raises NotAWorkfile as lines() does.")
      .def("records", &WorkfileHandle::records,
           "Every line record the walk reaches (Record), skipped ones included.")
      .def("blocks", &WorkfileHandle::blocks,
           "Every text block the walk visits (Block), in its order: as often as entries name "
           "it, also where it lies outside the file (then it reads as zeros). Raises "
           "NotAWorkfile as lines() does.")
      .def("findings", &WorkfileHandle::findings,
           "What mkworkfile -check finds (Finding), in its order; empty for a sound file.")
      .def_property_readonly("ok", &WorkfileHandle::ok, "True when the check finds nothing.")
      .def(
          "describe", [](WorkfileHandle& w) { return w.describe(false); },
          "The description that builds the file again, exactly mkworkfile -describe's output.")
      .def(
          "salvage", [](WorkfileHandle& w) { return w.describe(true); },
          "The description of the mended copy, exactly mkworkfile -salvage's output.")
      .def("map", &WorkfileHandle::map, py::arg("name") = py::none(),
           "The page of the file's map, exactly mkworkfile -map's output: one HTML page that "
           "draws where every part lies and what the check finds in it. name is its title; by "
           "default the path, or \"<N bytes>\" for bytes.")
      .def_property_readonly("structure", &WorkfileHandle::structure,
                             "The index the walk reads: a list of MasterEntry, each with the "
                             "entries of its subindex.")
      .def("__repr__", &WorkfileHandle::repr)
      .def(
          "__iter__", [](WorkfileHandle& w) { return w.lines("normal"); },
          "The listed lines in the normal style: `for line in Workfile(p)`.");

  // build() and from_text() return bytes and write no file; Workfile() accepts such bytes
  // directly, so a result can be listed or checked without touching the disk.
  m.def("build", &build, py::arg("description"),
        "The bytes of the workfile that a description builds, as mkworkfile builds it. Raises "
        "DescriptionError for a bad description.");
  m.def("from_text", &fromText, py::arg("text"), py::arg("style") = "normal",
        "The bytes of the workfile whose listing in `style` is `text`, as mkworkfile -text "
        "makes it: with \"normal\" or \"full\" each line begins with its sequence number "
        "and \"=\", with \"off\" the n-th line is numbered 10 n. Raises DescriptionError, "
        ".line and .text, for a line that cannot be imported.");
}
