/*
 * Turns the lines of a text description into words written to a WorkfileImage.
 * DescriptionReader::line splits a line into tokens and hands them to Parser::statement, which
 * picks a handler by the first token; a handler checks its whole line before it writes. Lines
 * depend on those before them: entries go to the subindex named last, and records go to the block
 * named last, after the records it already has. Word limits and the warnings about unreachable
 * entries depend on all statements, so finish() has to follow the last line. parseDescription runs
 * that sequence over a text in memory and stops at the first mistake.
 */
#include "description/description_parser.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "description/description_tokens.h"
#include "format/layout.h"
#include "format/text_encoder.h"

namespace qebpl::builder {

namespace {

constexpr std::size_t kMaxWordDigits = 22;  // 64 bits in octal
constexpr std::size_t kMaxCodeDigits = 2;

// Puts a token in an error message with the kind of quotes that shows how it was read: "line" for
// a quoted text, 'line' for a bare word.
std::string quote(const Token& token) {
  const std::string text(token.text);
  return token.quoted ? "\"" + text + "\"" : "'" + text + "'";
}

// Reads the number of `token` into `value`, within min to max.
bool readNumber(const Token& token, const char* what, std::int64_t min, std::int64_t max,
                std::int64_t& value, std::string& error) {
  // A quoted token is refused even when it holds digits. The sign argument is true for ranges that
  // begin below zero, which here is limit= alone.
  if (token.quoted || !parseNumber(token.text, min < 0, value)) {
    error = std::string("bad number ") + quote(token) + " for " + what;
    return false;
  }
  // By now the number is already in `value`, so a caller must not use `value` after a false
  // result.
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

// Splits "key=value"; false when the token has no "=".
bool splitOption(const Token& token, std::string_view& key, Token& value) {
  // The split is at the first "=": key=1=2 gives the key "key" and the value "1=2", which
  // readNumber then refuses. A quoted text is not taken as an option, whatever it contains.
  const std::size_t equals = token.text.find('=');
  if (token.quoted || equals == std::string_view::npos) {
    return false;
  }
  key = token.text.substr(0, equals);
  value = {token.text.substr(equals + 1), false};
  return true;
}

// The entries that statements give to one index (the master index or a
// subindex), for the warnings about entries the lister never reads.
struct IndexState {
  // Filed by entry number, so an entry given twice keeps the key and line of the later statement,
  // as its words in the image are also the later ones.
  std::map<std::int64_t, std::pair<std::uint64_t, std::size_t>> entries;  // key and line
};

// What is remembered of a block between statements. An empty `limit` means that finish() takes
// `nextWord` instead, the word after the last record placed.
struct BlockState {
  int nextWord = kFirstRecordWord;  // where the next record begins
  std::optional<std::int64_t> limit;
};

// Holds what one statement leaves for the next. The handlers get all tokens of the line, keyword
// included, and report a mistake by returning false with `error` set, before they have written
// anything to the image.
class Parser {
 public:
  Parser(WorkfileImage& image, std::vector<LineMessage>& warnings)
      : image_(image), warnings_(warnings) {}

  bool statement(const std::vector<Token>& tokens, std::size_t lineNumber, std::string& error);
  void finish();

 private:
  bool magic(const std::vector<Token>& tokens, std::string& error);
  bool indexEntry(const std::vector<Token>& tokens, const char* label, std::uint64_t indexOffset,
                  int entries, std::string& error);
  bool subindex(const std::vector<Token>& tokens, std::string& error);
  bool block(const std::vector<Token>& tokens, std::string& error);
  bool line(const std::vector<Token>& tokens, std::string& error);
  bool rawWord(const std::vector<Token>& tokens, bool inBlock, std::string& error);
  bool size(const std::vector<Token>& tokens, std::string& error);

  // A structure word. It writes over the word limit of a block, should it
  // fall there, as it would over any word written before it.
  void write(std::uint64_t offset, CdcWord value) {
    // A clear flag proves that no limit is pending at this word. A set one may stem from another
    // word with the same flag, so the erase can find nothing, which does no harm.
    if (mayBePending_[static_cast<std::size_t>(offset / kWordBytes) % mayBePending_.size()]) {
      pendingLimits_.erase(offset);
    }
    image_.write(offset, value);
  }
  void warn(std::size_t line, const std::string& what) {
    warnings_.push_back({line, "warning: " + what});
  }
  void warnEntriesAfterTheEnd(const IndexState& index, const char* name, std::int64_t first);

  WorkfileImage& image_;
  std::vector<LineMessage>& warnings_;
  std::size_t line_ = 0;
  IndexState master_;
  std::map<std::int32_t, IndexState> subindexes_;
  std::optional<std::int32_t> subindex_;
  std::map<std::int32_t, BlockState> blocks_;
  std::int32_t block_ = 0;         // the current block's PRU, 0 before any
  // Stays valid while blocks are added, because a std::map does not move its elements; `line` uses
  // it to avoid a lookup for each record.
  BlockState* current_ = nullptr;  // its state in blocks_
  // Word 0 of each block, where its limit is written at the end unless a
  // later statement writes over it: offset and the block's PRU. A word
  // whose flag (its index modulo the flags) is clear holds none, so that
  // most writes look nothing up.
  std::unordered_map<std::uint64_t, std::int32_t> pendingLimits_;
  // Flags are set and never cleared, even when their limit is erased: that costs a needless lookup
  // at most. Words 65536 apart share a flag.
  std::bitset<std::size_t{1} << 16> mayBePending_;
  // A line's codes and its text words, kept from one line to the next.
  std::vector<std::uint8_t> codes_;
  std::vector<CdcWord> text_;
};

// `count` includes the keyword, so a message speaks of count - 1 arguments. With too many tokens,
// tokens[count] is the first one that does not belong.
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

bool Parser::statement(const std::vector<Token>& tokens, std::size_t lineNumber,
                       std::string& error) {
  line_ = lineNumber;
  // There must be at least one token; DescriptionReader::line does not call this for a line
  // without any. A quoted first token is never a keyword and falls through to the error.
  const Token& keyword = tokens[0];
  if (!keyword.quoted) {
    const std::string_view k = keyword.text;
    if (k == "line") {  // the most frequent statement first
      return line(tokens, error);
    }
    if (k == "magic") {
      return magic(tokens, error);
    }
    if (k == "master") {
      return indexEntry(tokens, "master entry", static_cast<std::uint64_t>(pruOffset(2)),
                        kMasterEntries, error);
    }
    if (k == "entry") {
      if (!subindex_) {
        error = "entry before any subindex";
        return false;
      }
      // The entry lands in the subindex named last. There is no default one, hence the check
      // before this.
      return indexEntry(tokens, "subindex entry", static_cast<std::uint64_t>(pruOffset(*subindex_)),
                        kSubindexEntries, error);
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

bool Parser::magic(const std::vector<Token>& tokens, std::string& error) {
  if (!expectCount(tokens, 1, error)) {
    return false;
  }
  write(0, magicWord());
  return true;
}

// master K ... and entry J ...: word A holds format and nlines, word B pru
// and the line key.
bool Parser::indexEntry(const std::vector<Token>& tokens, const char* label,
                        std::uint64_t indexOffset, int entries, std::string& error) {
  if (tokens.size() < 2) {
    error = std::string(tokens[0].text) + " needs an entry number";
    return false;
  }
  std::int64_t entry = 0;
  if (!readNumber(tokens[1], label, 0, entries - 1, entry, error)) {
    return false;
  }
  // The -1 values are never packed: `pru` and `key` are required below, while `format` and
  // `nlines` may be left out and are then 0. The keys of this map are also the list of the options
  // accepted.
  std::map<std::string, std::int64_t> fields = {
      {"pru", -1}, {"key", -1}, {"format", 0}, {"nlines", 0}};
  std::map<std::string, bool> given;
  for (std::size_t i = 2; i < tokens.size(); ++i) {
    std::string_view keyText;
    Token value;
    const bool option = splitOption(tokens[i], keyText, value);
    const std::string key(keyText);
    if (!option || fields.count(key) == 0) {
      error = "unexpected " + quote(tokens[i]);
      return false;
    }
    // given[key] creates a false flag at the first sight of a key, so the second pru= on a line is
    // refused instead of replacing the first.
    if (given[key]) {
      error = key + "= given twice";
      return false;
    }
    given[key] = true;
    if (!readNumber(value, (key + "=").c_str(), 0, (std::int64_t{1} << 62) - 1, fields[key],
                    error)) {
      return false;
    }
  }
  // Checked after all options are read, since they may come in any order.
  for (const char* required : {"pru", "key"}) {
    if (!given[required]) {
      error = std::string(tokens[0].text) + " needs " + required + "=";
      return false;
    }
  }
  auto value = [&](const char* key) { return static_cast<std::uint64_t>(fields[key]); };
  const CdcWord a =
      withField(withField(0, kFormatField, value("format")), kNlinesField, value("nlines"));
  const CdcWord b = withField(withField(0, kPruField, value("pru")), kLineKeyField, value("key"));
  // An entry takes two words, so entry 3 begins six words after the start of its index.
  const std::uint64_t offset = indexOffset + 2 * kWordBytes * static_cast<std::uint64_t>(entry);
  // Read back from the packed word, so that the warnings judge the key as the field holds it.
  const std::uint64_t key = fieldOf(b, kLineKeyField);
  // The index is told by its number of entries. This needs kMasterEntries and kSubindexEntries to
  // differ: were they equal, subindex entries would be recorded in `master_`.
  const bool isMaster = entries == kMasterEntries;
  (isMaster ? master_ : subindexes_[*subindex_]).entries[entry] = {key, line_};
  // A key of 0 marks the end of a list, so such an entry draws no warning here or below.
  if (key != 0 && !isMaster && entry < kFirstSubindexEntry) {
    warn(line_, "subindex entry 0 is never listed: the lister reads entries from 1");
  }
  if (key != 0 && fieldOf(b, kPruField) == 0) {
    warn(line_, "pru=0 names no PRU (they are numbered from 1): the lister reads nothing there");
  }
  write(offset, a);
  write(offset + kWordBytes, b);
  return true;
}

bool Parser::subindex(const std::vector<Token>& tokens, std::string& error) {
  std::int64_t pru = 0;
  if (!expectCount(tokens, 2, error) || !readNumber(tokens[1], "PRU", 1, kMaxPru, pru, error)) {
    return false;
  }
  // Sets only where the following entries go. Nothing is written, and a subindex named again keeps
  // the entries recorded for it.
  subindex_ = static_cast<std::int32_t>(pru);
  return true;
}

// block P [limit=N]: a block named again goes on after its records so far.
bool Parser::block(const std::vector<Token>& tokens, std::string& error) {
  if (tokens.size() < 2 || tokens.size() > 3) {
    // Both counts that reach this fail in expectCount: one token gives "needs 1 argument", four
    // give "unexpected" with the fourth.
    return expectCount(tokens, tokens.size() < 2 ? 2 : 3, error);
  }
  std::int64_t pru = 0;
  if (!readNumber(tokens[1], "PRU", 1, kMaxPru, pru, error)) {
    return false;
  }
  std::optional<std::int64_t> limit;
  if (tokens.size() == 3) {
    std::string_view key;
    Token value;
    if (!splitOption(tokens[2], key, value) || key != "limit") {
      error = "unexpected " + quote(tokens[2]);
      return false;
    }
    std::int64_t n = 0;
    if (!readNumber(value, "limit=", INT32_MIN, INT32_MAX, n, error)) {
      return false;
    }
    limit = n;
  }
  block_ = static_cast<std::int32_t>(pru);
  // try_emplace leaves the state of a block already known as it is, so `nextWord` goes on from its
  // last record.
  auto [state, isNew] = blocks_.try_emplace(block_);
  current_ = &state->second;
  // Done once per block. Registering again when a block is reopened would bring back a limit that
  // a later statement had written over.
  if (isNew) {
    const auto limitOffset = static_cast<std::uint64_t>(textBlockOffset(block_));
    // The placeholder goes in before the limit is registered: in the other order, write() would
    // take it for a later statement and drop the limit just registered.
    write(limitOffset, 0);
    pendingLimits_[limitOffset] = block_;
    mayBePending_.set(static_cast<std::size_t>(limitOffset / kWordBytes) % mayBePending_.size());
  }
  // The last limit= given counts; reopening a block without one keeps the earlier value.
  if (limit) {
    state->second.limit = limit;
  }
  return true;
}

// line [seq=I] [frac=F] [skip57] [skip53] [len=N] ["TEXT" | codes C ...]
bool Parser::line(const std::vector<Token>& tokens, std::string& error) {
  if (block_ == 0) {
    error = "line before any block";
    return false;
  }
  struct Field {
    std::string_view key;
    const char* what;
    std::int64_t max;
  };
  static constexpr std::array<Field, 3> kFields = {{{"seq", "seq=", fieldMax(kSeqIntField)},
                                                    {"frac", "frac=", fieldMax(kSeqFracField)},
                                                    {"len", "len=", fieldMax(kLineLengthField)}}};
  std::array<std::optional<std::int64_t>, kFields.size()> values;
  const std::optional<std::int64_t>& seq = values[0];
  const std::optional<std::int64_t>& frac = values[1];
  const std::optional<std::int64_t>& len = values[2];
  bool skip57 = false;
  bool skip53 = false;
  std::size_t i = 1;
  // Options may come in any order and end at the first quoted token or the bare word `codes`. A
  // quoted "codes" is therefore text of the line.
  for (; i < tokens.size() && !tokens[i].quoted && tokens[i].text != "codes"; ++i) {
    std::string_view key;
    Token value;
    bool* flag = tokens[i].text == "skip57"   ? &skip57
                 : tokens[i].text == "skip53" ? &skip53
                                              : nullptr;
    if (flag != nullptr) {
      *flag = true;
      continue;
    }
    // kFields.size() stands for "no such option", both for a token without "=" and for an unknown
    // key. Otherwise `field` is also the place of the number in `values`.
    std::size_t field = kFields.size();
    if (splitOption(tokens[i], key, value)) {
      for (std::size_t f = 0; f < kFields.size(); ++f) {
        field = kFields[f].key == key ? f : field;
      }
    }
    if (field == kFields.size()) {
      error = "unexpected " + quote(tokens[i]);
      return false;
    }
    if (values[field]) {
      error = std::string(key) + "= given twice";
      return false;
    }
    std::int64_t number = 0;
    if (!readNumber(value, kFields[field].what, 0, kFields[field].max, number, error)) {
      return false;
    }
    values[field] = number;
  }
  // A line without text or codes leaves this empty and makes a record of a header word alone.
  codes_.clear();
  if (i < tokens.size() && tokens[i].quoted) {
    // The first character that cannot be encoded, looked for only where
    // there is one.
    const std::string_view text = tokens[i].text;
    for (const char c : canEncodeAll(text) ? std::string_view() : text) {
      if (!canEncode(c)) {
        char hex[8];
        static_cast<void>(std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(c)));
        error = c == '\0' ? std::string("NUL cannot be encoded")
                          : std::string("character ") + hex + " cannot be encoded";
        return false;
      }
    }
    appendEncodedText(tokens[i].text, codes_);
    if (++i < tokens.size()) {
      error = "unexpected " + quote(tokens[i]);
      return false;
    }
  } else if (i < tokens.size()) {  // codes C C ...
    // Steps over the word `codes` first; with nothing after it the record has no text.
    for (++i; i < tokens.size(); ++i) {
      const std::string_view digits = tokens[i].text;
      // Two octal digits are converted on the spot: 17 gives 1 * 8 + 7 = 15. Other tokens, such as
      // a single digit, go through parseOctal, which also leads to the error message.
      if (digits.size() == 2 && !tokens[i].quoted && isOctalDigit(digits[0]) &&
          isOctalDigit(digits[1])) {  // as the describer writes every code
        codes_.push_back(static_cast<std::uint8_t>((digits[0] - '0') * 8 + (digits[1] - '0')));
        continue;
      }
      std::uint64_t code = 0;
      if (tokens[i].quoted || !parseOctal(tokens[i].text, kMaxCodeDigits, code)) {
        error = "bad code " + quote(tokens[i]) + ": octal 00-77 expected";
        return false;
      }
      codes_.push_back(static_cast<std::uint8_t>(code));
    }
  }
  // The codes ten to a word, as wordsOfCodes packs them.
  text_.resize((codes_.size() + kWordChars - 1) / kWordChars);
  // With 23 codes there are (23 + 9) / 10 = 3 words, and the last takes codes 20 to 22. Each word
  // starts as 0, so the places after the last code stay 0. The resize may keep words of the line
  // before, and each is overwritten here.
  for (std::size_t w = 0; w < text_.size(); ++w) {
    const std::size_t first = w * kWordChars;
    const std::size_t count = std::min<std::size_t>(kWordChars, codes_.size() - first);
    CdcWord word = 0;
    for (std::size_t c = 0; c < count; ++c) {
      word = withChar(word, static_cast<int>(c), codes_[first + c]);
    }
    text_[w] = word;
  }
  if (static_cast<std::int64_t>(text_.size()) > kMaxTextWords) {
    error = "text needs " + std::to_string(text_.size()) + " words, a record holds at most " +
            std::to_string(kMaxTextWords);
    return false;
  }
  BlockState& state = *current_;
  // The header word counts as part of the record: 23 codes make a length of 4.
  const int length = 1 + static_cast<int>(text_.size());
  // A record that brings `nextWord` to exactly kBlockWords still fits. The test comes before the
  // first write, so a record is never placed in part.
  if (state.nextWord + length > kBlockWords) {
    error = "records of block " + std::to_string(block_) + " run past word " +
            std::to_string(kLastBlockWord);
    return false;
  }
  // len= changes the header field alone. With len=9 and two text words the header says 9, but the
  // record still takes three words and the next one begins right after them.
  CdcWord header = withField(0, kLineLengthField, static_cast<std::uint64_t>(len.value_or(length)));
  header = withField(header, kSeqIntField, static_cast<std::uint64_t>(seq.value_or(0)));
  header = withField(header, kSeqFracField, static_cast<std::uint64_t>(frac.value_or(0)));
  header = withField(header, kSkip57Field, skip57 ? 1 : 0);
  header = withField(header, kSkip53Field, skip53 ? 1 : 0);
  std::uint64_t offset = static_cast<std::uint64_t>(textBlockOffset(block_)) +
                         kWordBytes * static_cast<std::uint64_t>(state.nextWord);
  // Goes through write() because a record can fall on word 0 of another block; that block's limit
  // is then not written at the end.
  write(offset, header);
  for (const CdcWord word : text_) {
    offset += kWordBytes;
    write(offset, word);
  }
  // Moves by the words really placed, not by len=. Without a limit= this is also the word limit
  // that finish() writes.
  state.nextWord += length;
  return true;
}

// word P W OCTAL (W from 0 on, running on into later PRUs) and
// blockword P W OCTAL (W 0-1023 of the block named P).
bool Parser::rawWord(const std::vector<Token>& tokens, bool inBlock, std::string& error) {
  std::int64_t pru = 0;
  std::int64_t index = 0;
  // For `word` this bounds the index alone; PRU and index together are checked once the offset is
  // known.
  const std::int64_t maxIndex =
      inBlock ? kLastBlockWord : static_cast<std::int64_t>(kMaxFileBytes / kWordBytes);
  if (!expectCount(tokens, 4, error) || !readNumber(tokens[1], "PRU", 1, kMaxPru, pru, error) ||
      !readNumber(tokens[2], "word", 0, maxIndex, index, error)) {
    return false;
  }
  std::uint64_t value = 0;
  if (tokens[3].quoted || !parseOctal(tokens[3].text, kMaxWordDigits, value)) {
    error = "bad word " + quote(tokens[3]) + ": at most 22 octal digits expected";
    return false;
  }
  const auto p = static_cast<std::int32_t>(pru);
  const std::uint64_t base =
      static_cast<std::uint64_t>(inBlock ? textBlockOffset(p) : pruOffset(p));
  const std::uint64_t offset = base + kWordBytes * static_cast<std::uint64_t>(index);
  // The whole word has to fit, not just its first byte: one that ends exactly at kMaxFileBytes is
  // accepted.
  if (offset + kWordBytes > kMaxFileBytes) {
    error = "word lies past the largest file, " + std::to_string(kMaxFileBytes) + " bytes";
    return false;
  }
  // Bypasses write(), so a raw word on word 0 of a block does not cancel the pending limit.
  // `nextWord` does not move either: records are placed as if the raw word were not there.
  image_.writeRaw(offset, value);
  return true;
}

bool Parser::size(const std::vector<Token>& tokens, std::string& error) {
  std::int64_t bytes = 0;
  if (!expectCount(tokens, 2, error) ||
      !readNumber(tokens[1], "size", 0, static_cast<std::int64_t>(kMaxFileBytes), bytes, error)) {
    return false;
  }
  image_.setSize(static_cast<std::uint64_t>(bytes));
  return true;
}

// Warns of each entry with a key that follows the first entry (from `first`)
// whose key is 0 or that no statement gives: the lister stops there.
void Parser::warnEntriesAfterTheEnd(const IndexState& index, const char* name, std::int64_t first) {
  // With keys for entries 0, 1 and 3, `end` stops at 2 and entry 3 is warned about. The entry at
  // `end` itself has no key or is not given, so the test below can be a plain "greater than".
  std::int64_t end = first;
  while (index.entries.count(end) != 0 && index.entries.at(end).first != 0) {
    ++end;
  }
  for (const auto& [entry, keyAndLine] : index.entries) {
    if (entry > end && keyAndLine.first != 0) {
      warn(keyAndLine.second, std::string(name) + " entry " + std::to_string(entry) +
                                  " is never read: the list ends at entry " + std::to_string(end) +
                                  ", whose key is 0");
    }
  }
}

// Word 0 of each block gets its limit where no later statement wrote over
// it; raw words stay as they are (the image keeps them).
void Parser::finish() {
  warnEntriesAfterTheEnd(master_, "master", 0);
  // The count starts at entry 1 here; entry 0 of a subindex lies before `end` and has had its own
  // warning in indexEntry.
  for (const auto& [pru, index] : subindexes_) {
    warnEntriesAfterTheEnd(index, "subindex", kFirstSubindexEntry);
  }
  for (const auto& [offset, pru] : pendingLimits_) {
    const BlockState& state = blocks_.at(pru);
    const std::int64_t limit = state.limit.value_or(state.nextWord);
    // Writes to the image directly, since write() would erase from the map this loop runs over.
    // The cast keeps a negative limit in the low 32 bits: -1 becomes 0xFFFFFFFF with zeros above
    // it.
    image_.write(offset, static_cast<std::uint32_t>(limit));
  }
  pendingLimits_.clear();
}

}  // namespace

// The parser keeps a reference to `ignored` when the caller wants no warnings, so a State must
// stay where it was made; the reader holds it through a pointer. `tokens` and `texts` are kept to
// reuse their memory from line to line.
struct DescriptionReader::State {
  State(WorkfileImage& image, std::vector<LineMessage>* warnings)
      : parser(image, warnings != nullptr ? *warnings : ignored) {}

  std::vector<LineMessage> ignored;
  Parser parser;
  std::vector<Token> tokens;
  std::string texts;  // the quoted texts of the tokens
  std::size_t lineNumber = 0;
};

DescriptionReader::DescriptionReader(WorkfileImage& image, std::vector<LineMessage>* warnings)
    : state_(std::make_unique<State>(image, warnings)) {}

// Defined here because unique_ptr can delete a State only where the type is complete.
DescriptionReader::~DescriptionReader() = default;

bool DescriptionReader::line(std::string_view text, LineMessage& error) {
  // Blank lines count too, so that the numbers in messages match the text.
  ++state_->lineNumber;
  // Takes off one line end, "\n" or "\r\n"; a last line without any is read the same way.
  if (!text.empty() && text.back() == '\n') {
    text.remove_suffix(1);
  }
  if (!text.empty() && text.back() == '\r') {
    text.remove_suffix(1);
  }
  std::string what;
  // A line that splits into no tokens is accepted without reaching the parser, which relies on
  // having a keyword.
  if (!splitLine(text, state_->tokens, state_->texts, what) ||
      (!state_->tokens.empty() &&
       !state_->parser.statement(state_->tokens, state_->lineNumber, what))) {
    error = {state_->lineNumber, what};
    return false;
  }
  return true;
}

void DescriptionReader::finish() {
  state_->parser.finish();
}

std::string lineMessageText(const LineMessage& message) {
  return "line " + std::to_string(message.line) + ": " + message.text;
}

bool parseDescription(std::string_view description, WorkfileImage& image, std::string& error,
                      std::vector<std::string>* warnings) {
  std::vector<LineMessage> found;
  DescriptionReader reader(image, &found);
  LineMessage mistake;
  bool parsed = true;
  while (parsed && !description.empty()) {
    const std::size_t newline = description.find('\n');
    // The piece handed over includes its newline: "magic\nsize 0" is read as "magic\n" and "size
    // 0". A newline at the very end starts no further line.
    const std::size_t length = newline == std::string_view::npos ? description.size() : newline + 1;
    parsed = reader.line(description.substr(0, length), mistake);
    description.remove_prefix(length);
  }
  if (parsed) {
    // Skipped after a mistake: the image then holds the statements before it, with 0 as the
    // placeholder for limits still pending.
    reader.finish();
  } else {
    error = lineMessageText(mistake);
  }
  // Warnings found before a mistake are passed on as well; `error` is set only on failure.
  if (warnings != nullptr) {
    for (const LineMessage& warning : found) {
      warnings->push_back(lineMessageText(warning));
    }
  }
  return parsed;
}

}  // namespace qebpl::builder
