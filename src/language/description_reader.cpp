#include "language/description_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "format/layout.h"
#include "format/text_encoder.h"

namespace qebpl::description {

namespace {

constexpr std::size_t kMaxWordDigits = 22;  // 64 bits in octal
constexpr std::size_t kMaxCodeDigits = 2;

std::string quote(const Token& token) {
  const std::string text(token.text);
  return token.quoted ? "\"" + text + "\"" : "'" + text + "'";
}

// Reads the number of `token` into `value`, within min to max.
bool readNumber(const Token& token, const char* what, std::int64_t min, std::int64_t max,
                std::int64_t& value, std::string& error) {
  if (token.quoted || !parseNumber(token.text, min < 0, value)) {
    error = std::string("bad number ") + quote(token) + " for " + what;
    return false;
  }
  if (value < min || value > max) {
    error = std::string(what) + " " + std::string(token.text) + " out of range " +
            std::to_string(min) + "-" + std::to_string(max);
    return false;
  }
  return true;
}

bool isOctalDigit(char c) {
  return c >= '0' && c <= '7';
}

// An option KEY=N of a statement, N from min to max.
struct Option {
  std::string_view key;
  std::int64_t min;
  std::int64_t max;
};

// Reads the option `token` into values[k], k its place in `options`; false,
// with `error`, for a token that is none of them, one given twice or a bad
// number.
bool readOption(const Token& token, std::span<const Option> options,
                std::span<std::optional<std::int64_t>> values, std::string& error) {
  const std::size_t equals = token.quoted ? std::string_view::npos : token.text.find('=');
  const std::string_view key = token.text.substr(0, equals);
  const auto option = std::find_if(options.begin(), options.end(), [&](const Option& o) {
    return equals != std::string_view::npos && o.key == key;
  });
  if (option == options.end()) {
    error = "unexpected " + quote(token);
    return false;
  }
  std::optional<std::int64_t>& value = values[static_cast<std::size_t>(option - options.begin())];
  if (value) {
    error = std::string(key) + "= given twice";
    return false;
  }
  std::int64_t number = 0;
  if (!readNumber({token.text.substr(equals + 1), false}, (std::string(key) + "=").c_str(),
                  option->min, option->max, number, error)) {
    return false;
  }
  value = number;
  return true;
}

bool expectCount(const std::vector<Token>& tokens, std::size_t count, std::string& error) {
  if (tokens.size() < count) {
    error = std::string(tokens[0].text) + " needs " + std::to_string(count - 1) + " argument" +
            (count == 2 ? "" : "s");
    return false;
  }
  if (tokens.size() > count) {
    error = "unexpected " + quote(tokens[count]);
    return false;
  }
  return true;
}

}  // namespace

DescriptionReader::DescriptionReader(WorkfileImage& image, std::vector<LineMessage>* warnings)
    : builder_(image), warnings_(warnings) {}

bool DescriptionReader::statement(const std::vector<Token>& tokens, std::string& error) {
  const Token& keyword = tokens[0];
  if (!keyword.quoted) {
    const std::string_view k = keyword.text;
    if (k == "line") {  // the most frequent statement first
      return lineStatement(tokens, error);
    }
    if (k == "magic") {
      return magic(tokens, error);
    }
    if (k == "master") {
      return indexEntry(tokens, "master entry", pruOffset(kMasterIndexPru), kMasterEntries, error);
    }
    if (k == "entry") {
      if (!subindex_) {
        error = "entry before any subindex";
        return false;
      }
      return indexEntry(tokens, "subindex entry", pruOffset(*subindex_), kSubindexEntries, error);
    }
    if (k == "subindex") {
      return subindex(tokens, error);
    }
    if (k == "block") {
      return block(tokens, error);
    }
    if (k == "word" || k == "blockword") {
      return rawWord(tokens, k == "blockword", error);
    }
    if (k == "size") {
      return size(tokens, error);
    }
  }
  error = "unknown keyword " + quote(keyword);
  return false;
}

bool DescriptionReader::magic(const std::vector<Token>& tokens, std::string& error) {
  if (!expectCount(tokens, 1, error)) {
    return false;
  }
  statePart({Structure::headerPru, Pru{}});
  builder_.magic();
  return true;
}

// master K ... and entry J ...: word A holds format and nlines, word B pru
// and the line key.
bool DescriptionReader::indexEntry(const std::vector<Token>& tokens, const char* label,
                                   ByteOffset indexOffset, int entries, std::string& error) {
  if (tokens.size() < 2) {
    error = std::string(tokens[0].text) + " needs an entry number";
    return false;
  }
  std::int64_t entry = 0;
  if (!readNumber(tokens[1], label, 0, entries - 1, entry, error)) {
    return false;
  }
  constexpr std::int64_t kMost = (std::int64_t{1} << 62) - 1;  // each field keeps its own bits
  static constexpr std::array<Option, 4> kOptions = {
      {{"pru", 0, kMost}, {"key", 0, kMost}, {"format", 0, kMost}, {"nlines", 0, kMost}}};
  std::array<std::optional<std::int64_t>, kOptions.size()> values;
  for (std::size_t i = 2; i < tokens.size(); ++i) {
    if (!readOption(tokens[i], kOptions, values, error)) {
      return false;
    }
  }
  for (std::size_t required = 0; required < 2; ++required) {
    if (!values[required]) {
      error = std::string(tokens[0].text) + " needs " + std::string(kOptions[required].key) + "=";
      return false;
    }
  }
  auto value = [&](std::size_t k) { return static_cast<std::uint64_t>(values[k].value_or(0)); };
  const IndexEntry words = encodeIndexEntry(value(2), value(3), value(0), value(1));
  const bool isMaster = entries == kMasterEntries;
  (isMaster ? master_ : subindexes_[*subindex_])[entry] = {words.lineKey(), line_};
  if (words.lineKey() != 0 && !isMaster && entry < kFirstSubindexEntry) {
    warn(line_, "subindex entry 0 is never listed: the lister reads entries from 1");
  }
  if (words.lineKey() != 0 && words.pru() == Pru{}) {
    warn(line_, "pru=0 names no PRU (they are numbered from 1): the lister reads nothing there");
  }
  if (isMaster) {
    statePart({Structure::masterIndex, Pru{}});
  }
  builder_.indexEntry(indexOffset, static_cast<int>(entry), words);
  return true;
}

bool DescriptionReader::subindex(const std::vector<Token>& tokens, std::string& error) {
  std::int64_t pru = 0;
  if (!expectCount(tokens, 2, error) ||
      !readNumber(tokens[1], "PRU", 1, kMaxPru.number, pru, error)) {
    return false;
  }
  subindex_ = Pru{static_cast<std::int32_t>(pru)};
  statePart({Structure::subindex, *subindex_});
  return true;
}

// block P [limit=N]: a block named again goes on after its records so far.
bool DescriptionReader::block(const std::vector<Token>& tokens, std::string& error) {
  if (tokens.size() < 2 || tokens.size() > 3) {
    return expectCount(tokens, tokens.size() < 2 ? 2 : 3, error);
  }
  std::int64_t pru = 0;
  if (!readNumber(tokens[1], "PRU", 1, kMaxPru.number, pru, error)) {
    return false;
  }
  static constexpr std::array<Option, 1> kLimit = {{{"limit", INT32_MIN, INT32_MAX}}};
  std::array<std::optional<std::int64_t>, 1> limit;
  if (tokens.size() == 3 && !readOption(tokens[2], kLimit, limit, error)) {
    return false;
  }
  const Pru named{static_cast<std::int32_t>(pru)};
  statePart({Structure::textBlock, named});
  builder_.block(named, limit[0] ? std::optional<std::int32_t>(static_cast<std::int32_t>(*limit[0]))
                                 : std::nullopt);
  return true;
}

// line [seq=I] [frac=F] [skip57] [skip53] [len=N] ["TEXT" | codes C ...]: the
// fields, the text or codes, the codes packed ten to a word, the record.
bool DescriptionReader::lineStatement(const std::vector<Token>& tokens, std::string& error) {
  if (!builder_.inBlock()) {
    error = "line before any block";
    return false;
  }
  static constexpr std::array<Option, 3> kOptions = {{{"seq", 0, fieldMax(kSeqIntField)},
                                                      {"frac", 0, fieldMax(kSeqFracField)},
                                                      {"len", 0, fieldMax(kLineLengthField)}}};
  std::array<std::optional<std::int64_t>, kOptions.size()> values;
  RecordFields fields;
  std::size_t i = 1;
  for (; i < tokens.size() && !tokens[i].quoted && tokens[i].text != "codes"; ++i) {
    if (tokens[i].text == "skip57" || tokens[i].text == "skip53") {
      (tokens[i].text == "skip57" ? fields.skip57 : fields.skip53) = true;
    } else if (!readOption(tokens[i], kOptions, values, error)) {
      return false;
    }
  }
  if (!lineCodes(tokens, i, error)) {
    return false;
  }
  const std::vector<CdcWord> text = wordsOfCodes(codes_);
  fields.seqInt = static_cast<std::uint64_t>(values[0].value_or(0));
  fields.seqFrac = static_cast<std::uint64_t>(values[1].value_or(0));
  fields.length = static_cast<std::uint64_t>(values[2].value_or(1 + std::ssize(text)));
  return builder_.record(encodeRecordHeader(fields), text, error);
}

// The line's codes into codes_: of the quoted text from token i, or of the
// octal codes after "codes"; none where the line ends at token i.
bool DescriptionReader::lineCodes(const std::vector<Token>& tokens, std::size_t i,
                                  std::string& error) {
  codes_.clear();
  if (i < tokens.size() && tokens[i].quoted) {
    const std::string_view text = tokens[i].text;
    if (!canEncodeAll(text)) {
      const char bad = *std::find_if_not(text.begin(), text.end(), canEncode);
      char hex[8];
      static_cast<void>(std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(bad)));
      error = bad == '\0' ? std::string("NUL cannot be encoded")
                          : std::string("character ") + hex + " cannot be encoded";
      return false;
    }
    appendEncodedText(text, codes_);
    if (++i < tokens.size()) {
      error = "unexpected " + quote(tokens[i]);
      return false;
    }
    return true;
  }
  for (i += 1; i < tokens.size(); ++i) {  // codes C C ...
    // Two digits, as the describer writes every code, are read here: through
    // from_chars the codes took a fifth of the time of building a file of them.
    const std::string_view digits = tokens[i].text;
    if (!tokens[i].quoted && digits.size() == 2 && isOctalDigit(digits[0]) &&
        isOctalDigit(digits[1])) {
      codes_.push_back(static_cast<std::uint8_t>((digits[0] - '0') * 8 + (digits[1] - '0')));
      continue;
    }
    std::uint64_t code = 0;
    if (tokens[i].quoted || !parseOctal(digits, kMaxCodeDigits, code)) {
      error = "bad code " + quote(tokens[i]) + ": octal 00-77 expected";
      return false;
    }
    codes_.push_back(static_cast<std::uint8_t>(code));
  }
  return true;
}

// word P W OCTAL (W from 0 on, running on into later PRUs) and
// blockword P W OCTAL (W 0-1023 of the block named P).
bool DescriptionReader::rawWord(const std::vector<Token>& tokens, bool inBlock,
                                std::string& error) {
  std::int64_t pru = 0;
  std::int64_t index = 0;
  const std::int64_t maxIndex =
      inBlock ? kLastBlockWord : static_cast<std::int64_t>(kMaxFileBytes / kWordBytes);
  if (!expectCount(tokens, 4, error) ||
      !readNumber(tokens[1], "PRU", 1, kMaxPru.number, pru, error) ||
      !readNumber(tokens[2], "word", 0, maxIndex, index, error)) {
    return false;
  }
  std::uint64_t value = 0;
  if (tokens[3].quoted || !parseOctal(tokens[3].text, kMaxWordDigits, value)) {
    error = "bad word " + quote(tokens[3]) + ": at most 22 octal digits expected";
    return false;
  }
  const Pru p{static_cast<std::int32_t>(pru)};
  const std::uint64_t base =
      static_cast<std::uint64_t>((inBlock ? textBlockOffset(p) : pruOffset(p)).bytes);
  const std::uint64_t offset = base + kWordBytes * static_cast<std::uint64_t>(index);
  if (offset + kWordBytes > kMaxFileBytes) {
    error = "word lies past the largest file, " + std::to_string(kMaxFileBytes) + " bytes";
    return false;
  }
  builder_.rawWord(offset, value);
  return true;
}

bool DescriptionReader::size(const std::vector<Token>& tokens, std::string& error) {
  std::int64_t bytes = 0;
  if (!expectCount(tokens, 2, error) ||
      !readNumber(tokens[1], "size", 0, static_cast<std::int64_t>(kMaxFileBytes), bytes, error)) {
    return false;
  }
  builder_.size(static_cast<std::uint64_t>(bytes));
  return true;
}

// Notes the part that the statement at line_ names, with a warning for each
// part stated before it whose bytes it shares: once a pair, at the later.
void DescriptionReader::statePart(const PartName& part) {
  if (warnings_ == nullptr) {
    return;
  }
  parts_.state(part, line_, [&](const PartName& earlier, std::size_t earlierLine) {
    char later[kMaxPartText];
    char other[kMaxPartText];
    static_cast<void>(partText(part, later, sizeof later));
    static_cast<void>(partText(earlier, other, sizeof other));
    warn(line_, std::string(later) + " shares bytes with " + other + " (line " +
                    std::to_string(earlierLine) + ")");
  });
}

// Warns of each entry with a key that follows the first entry (from `first`)
// whose key is 0 or that no statement gives: the lister stops there.
void DescriptionReader::warnEntriesAfterTheEnd(const IndexEntries& index, const char* name,
                                               std::int64_t first) {
  std::int64_t end = first;
  while (index.count(end) != 0 && index.at(end).first != 0) {
    ++end;
  }
  for (const auto& [entry, keyAndLine] : index) {
    if (entry > end && keyAndLine.first != 0) {
      warn(keyAndLine.second, std::string(name) + " entry " + std::to_string(entry) +
                                  " is never read: the list ends at entry " + std::to_string(end) +
                                  ", whose key is 0");
    }
  }
}

// The warnings that need the whole description, then the word limits of the
// blocks.
void DescriptionReader::finish() {
  warnEntriesAfterTheEnd(master_, "master", 0);
  for (const auto& [pru, index] : subindexes_) {
    warnEntriesAfterTheEnd(index, "subindex", kFirstSubindexEntry);
  }
  builder_.finish();
}

bool DescriptionReader::line(std::string_view text, LineMessage& error) {
  ++line_;
  if (!text.empty() && text.back() == '\n') {
    text.remove_suffix(1);
  }
  if (!text.empty() && text.back() == '\r') {
    text.remove_suffix(1);
  }
  std::string what;
  if (!splitLine(text, tokens_, texts_, what) || (!tokens_.empty() && !statement(tokens_, what))) {
    error = {line_, what};
    return false;
  }
  return true;
}

std::string lineMessageText(const LineMessage& message) {
  return "line " + std::to_string(message.line) + ": " + message.text;
}

bool parseDescription(std::string_view description, WorkfileImage& image, std::string& error,
                      std::vector<std::string>* warnings) {
  std::vector<LineMessage> found;
  DescriptionReader reader(image, &found);
  LineMessage mistake;
  const bool parsed = readEachLine(description, reader, mistake);
  if (parsed) {
    reader.finish();
  } else {
    error = lineMessageText(mistake);
  }
  if (warnings != nullptr) {
    for (const LineMessage& warning : found) {
      warnings->push_back(lineMessageText(warning));
    }
  }
  return parsed;
}

}  // namespace qebpl::description
