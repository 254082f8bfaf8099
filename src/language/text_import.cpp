/*
 * Turns a text into the words of a workfile, one record for each line. A line is checked,
 * numbered, encoded and appended to the open block; when it does not fit, the block is closed and
 * the next one placed, behind a new subindex if the current one is full. An index entry is written
 * when its part closes, because its line count is complete only then. So finish has to follow the
 * last line, or the last block and subindex go unnamed.
 */
#include "language/text_import.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "format/layout.h"
#include "format/text_encoder.h"

namespace qebpl::description {

namespace {

// -s off numbers line n 10 * n.
constexpr std::int32_t kOffStep = 10;
// Rounded down so that the last number still fits its field: a largest value of 1048575 gives
// 104857 lines, the last numbered 1048570.
constexpr std::size_t kMostOffLines = fieldMax(kSeqIntField) / kOffStep;
// With -s off, the lines looked at for sequence numbers that -s normal or
// -s full would take: the first ten, or all of a shorter text.
constexpr std::size_t kLinesLookedAt = 10;

std::string columnText(std::size_t index) {
  return "column " + std::to_string(index + 1);
}

// "column C: byte 0xHH cannot be encoded: ...", for the first byte of `line`
// that line text cannot hold; empty where there is none.
std::string badByte(std::string_view line) {
  if (canEncodeAll(line)) {  // eight bytes at a time
    return {};
  }
  const auto bad = std::find_if_not(line.begin(), line.end(), canEncode);
  char hex[8];
  // Without the cast, a byte such as 80 would print as 0xFFFFFF80 where char is signed.
  static_cast<void>(std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(*bad)));
  return columnText(static_cast<std::size_t>(bad - line.begin())) + ": byte " + hex +
         " cannot be encoded: a line holds the bytes 01-7F";
}

}  // namespace

TextImporter::TextImporter(WorkfileImage& image, SeqType style)
    : builder_(image), style_(style), end_(kOpeningBytes) {
  builder_.magic();
}

bool TextImporter::line(std::string_view text, LineMessage& error) {
  ++line_;
  error.line = line_;
  // The LF has to go before the encoding: 0A lies within 01-7F and would become a character of the
  // line.
  if (text.ends_with('\n')) {
    text.remove_suffix(1);
  }
  error.text = badByte(text);
  if (!error.text.empty()) {
    return false;
  }
  RecordFields fields;
  if (style_ == SeqType::off) {
    if (line_ <= kLinesLookedAt) {
      lookedAtNumbered_ =
          lookedAtNumbered_ && parseSequence(text).result == ParsedSequence::Result::ok;
      // finish gives the warning for texts of fewer than ten lines, so it comes at most once.
      if (line_ == kLinesLookedAt) {
        warnOfNumbers();
      }
    }
    if (line_ > kMostOffLines) {
      error.text = "more than " + std::to_string(kMostOffLines) +
                   " lines: -s off numbers them 10, 20, ... to " +
                   std::to_string(kMostOffLines * kOffStep);
      return false;
    }
    fields.seqInt = line_ * kOffStep;
  } else {
    const ParsedSequence number = parseSequence(text);
    const std::string_view written = text.substr(0, number.end);
    switch (number.result) {
      case ParsedSequence::Result::noNumber:
        error.text = columnText(number.end) +
                     ": a sequence number and '=' expected (-s off takes lines without them)";
        return false;
      case ParsedSequence::Result::outOfRange:
        error.text = "sequence number " + std::string(written) +
                     " is out of range (at most 1048575.1048575)";
        return false;
      case ParsedSequence::Result::ok:
        break;
    }
    const std::string_view numberText = written.substr(0, written.size() - 1);
    // The fraction decides only between equal integers: after 5.2, both 5.3 and 6.1 rise, while
    // 5.2 and 5.1 are refused. lastInt_ starts at -1, so a first line numbered 0 passes.
    if (number.seqInt < lastInt_ || (number.seqInt == lastInt_ && number.seqFrac <= lastFrac_)) {
      error.text = "sequence number " + std::string(numberText) + " does not rise above " +
                   lastNumber_ + ", the number of line " + std::to_string(line_ - 1);
      return false;
    }
    lastInt_ = number.seqInt;
    lastFrac_ = number.seqFrac;
    lastNumber_.assign(numberText);
    fields.seqInt = static_cast<std::uint64_t>(number.seqInt);
    fields.seqFrac = static_cast<std::uint64_t>(number.seqFrac);
    text.remove_prefix(number.end);
  }
  if (text.ends_with('\r')) {
    ++carriageReturns_;
  }
  words_.clear();
  appendTextWords(text, words_);
  if (words_.size() > static_cast<std::size_t>(kMaxTextWords)) {
    error.text = "the line needs " + std::to_string(words_.size()) + " words (" +
                 std::to_string(text.size()) +
                 " characters after the number), a record holds at most " +
                 std::to_string(kMaxTextWords);
    return false;
  }
  const int length = 1 + static_cast<int>(words_.size());
  fields.length = static_cast<std::uint64_t>(length);
  // The test for no block must come first, as nextWord reads the builder's current block, which is
  // null until one is placed. A record that ends exactly at kBlockWords still fits.
  if (block_.pru == Pru{} || builder_.nextWord() + length > kBlockWords) {
    // The old block is closed first because its entry belongs to the subindex still open, and that
    // entry may be the one that makes placeBlock start another subindex.
    closeBlock();
    if (!placeBlock(error.text)) {
      return false;
    }
  }
  if (!builder_.record(encodeRecordHeader(fields), words_, error.text)) {
    return false;
  }
  if (block_.lines++ == 0) {
    block_.key = entryKey(static_cast<std::int32_t>(fields.seqInt));
  }
  return true;
}

bool TextImporter::placeBlock(std::string& error) {
  if (blocks_ == kMostIndexedBlocks) {
    error = "more than " + std::to_string(kMostIndexedBlocks) +
            " text blocks needed, the most an index names";
    return false;
  }
  if (subindex_.pru == Pru{} || subindex_.entries == kSubindexEntries - kFirstSubindexEntry) {
    closeSubindex();
    // Rounds end_ up to a whole PRU, then adds 1 because PRU 1 begins at byte 0: an end_ of
    // exactly two PRUs gives PRU 3, one byte more gives PRU 4.
    subindex_.pru = Pru{static_cast<std::int32_t>((end_ + kPruBytes - 1) / kPruBytes) + 1};
    end_ = static_cast<std::uint64_t>(pruOffset(subindex_.pru).bytes) + kSubindexWords * kWordBytes;
  }
  // The first name whose block begins at or after end_: at most two steps
  // past the PRU that holds end_, as a block begins up to 16 bytes before
  // its PRU for each whole 16 in its name.
  Pru pru{static_cast<std::int32_t>(end_ / kPruBytes) + 1};
  while (static_cast<std::uint64_t>(textBlockOffset(pru).bytes) < end_) {
    ++pru;
  }
  builder_.block(pru, std::nullopt);
  // Reserves the whole block however few records it gets, so the next part never depends on how
  // full this one is.
  end_ = static_cast<std::uint64_t>(textBlockOffset(pru).bytes) + kBlockWords * kWordBytes;
  ++blocks_;
  block_.pru = pru;
  return true;
}

void TextImporter::closeBlock() {
  if (block_.pru == Pru{}) {
    return;
  }
  // The first block closed under a subindex also lends it its key; this has to be tested before
  // the count goes up below.
  if (subindex_.entries == 0) {
    subindex_.key = block_.key;
  }
  subindex_.lines += block_.lines;
  closePart(block_, pruOffset(subindex_.pru), kFirstSubindexEntry + subindex_.entries++);
}

void TextImporter::closeSubindex() {
  if (subindex_.pru != Pru{}) {
    closePart(subindex_, pruOffset(kMasterIndexPru), subindexes_++);
  }
}

void TextImporter::closePart(OpenPart& part, ByteOffset index, int k) {
  builder_.indexEntry(index, k,
                      encodeIndexEntry(0, heldNlines(part.lines),
                                       static_cast<std::uint64_t>(part.pru.number), part.key));
  // Back to PRU 0, which marks the part as not open; the lines and entries of the next one count
  // from zero.
  part = {};
}

void TextImporter::warnOfNumbers() {
  // lookedAtNumbered_ starts true, so without the line count an empty text would be warned about.
  if (line_ > 0 && lookedAtNumbered_) {
    warnings_.push_back({1,
                         "warning: the lines begin with line numbers and '=': -s normal or -s "
                         "full takes them as numbers"});
  }
}

void TextImporter::finish() {
  if (style_ == SeqType::off && line_ < kLinesLookedAt) {
    warnOfNumbers();
  }
  if (carriageReturns_ > 0) {
    warnings_.push_back({0, "warning: " + std::to_string(carriageReturns_) +
                                (carriageReturns_ == 1 ? " line ends" : " lines end") +
                                " in a carriage return, which is kept as a character (CR LF "
                                "line ends?)"});
  }
  // The block goes first, since closing the subindex resets the PRU and the counts that the
  // block's entry needs. With an empty text both do nothing and the file ends after the master
  // index.
  closeBlock();
  closeSubindex();
  builder_.finish();
  builder_.size(end_);
}

bool importText(std::string_view text, SeqType style, WorkfileImage& image, std::string& error,
                std::vector<std::string>* warnings) {
  TextImporter importer(image, style);
  LineMessage mistake;
  const bool imported = readEachLine(text, importer, mistake);
  if (imported) {
    importer.finish();
  } else {
    error = std::to_string(mistake.line) + ": " + mistake.text;
  }
  // Warnings are handed over after a failure too, but those that finish adds are then absent.
  if (warnings != nullptr) {
    for (const LineMessage& warning : importer.warnings()) {
      warnings->push_back(warning.line == 0 ? warning.text
                                            : std::to_string(warning.line) + ": " + warning.text);
    }
  }
  return imported;
}

}  // namespace qebpl::description
