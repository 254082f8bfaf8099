// Decoding one line record of a text block into one line of the listing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "format/cdc_word.h"
#include "format/layout.h"

namespace qebpl {

// The style of the sequence number in front of each listed line.
enum class SeqType : std::int32_t { off = 0, normal = 1, full = 2 };

// Line text codes: 00 starts a blank escape (the next code is a count of
// blanks), 70 to 72 select shift 0 to 2, every other code is a character of
// the current shift; a NUL entry has no character and ends the written line.
inline constexpr std::int32_t kBlankEscape = 000;
inline constexpr std::int32_t kShift0 = 070;
inline constexpr std::int32_t kShift2 = 072;
// The largest count that follows a blank escape: a run of 63 blanks.
inline constexpr std::int32_t kMaxBlankRun = 077;

inline constexpr std::array<std::array<char, 64>, 3> textChars = {{
    // Shift 0: display code, 63-character set.
    {
        '\0', 'A', 'B', 'C', 'D', 'E',  'F', 'G',  // 00-07
        'H',  'I', 'J', 'K', 'L', 'M',  'N', 'O',  // 10-17
        'P',  'Q', 'R', 'S', 'T', 'U',  'V', 'W',  // 20-27
        'X',  'Y', 'Z', '0', '1', '2',  '3', '4',  // 30-37
        '5',  '6', '7', '8', '9', '+',  '-', '*',  // 40-47
        '/',  '(', ')', '$', '=', ' ',  ',', '.',  // 50-57
        '#',  '[', ']', ':', '"', '_',  '!', '&',  // 60-67
        '\'', '?', '<', '>', '@', '\\', '^', ';',  // 70-77
    },
    // Shift 1: small letters; 60-67 hold what shift 0 has at 70-77.
    {
        '\0', 'a',  'b',  'c',  'd',  'e',  'f',  'g',   // 00-07
        'h',  'i',  'j',  'k',  'l',  'm',  'n',  'o',   // 10-17
        'p',  'q',  'r',  's',  't',  'u',  'v',  'w',   // 20-27
        'x',  'y',  'z',  '0',  '1',  '2',  '3',  '4',   // 30-37
        '5',  '6',  '7',  '8',  '9',  '+',  '-',  '*',   // 40-47
        '/',  '(',  ')',  '$',  '=',  ' ',  ',',  '.',   // 50-57
        '\'', '?',  '<',  '>',  '@',  '\\', '^',  ';',   // 60-67
        '\0', '\0', '\0', '\0', '\0', '\0', '\0', '\0',  // 70-77
    },
    // Shift 2: control bytes 00-1F, then the rest of ASCII.
    {
        '\x00', '\x01', '\x02', '\x03', '\x04', '\x05', '\x06', '\x07',  // 00-07
        '\x08', '\x09', '\x0A', '\x0B', '\x0C', '\x0D', '\x0E', '\x0F',  // 10-17
        '\x10', '\x11', '\x12', '\x13', '\x14', '\x15', '\x16', '\x17',  // 20-27
        '\x18', '\x19', '\x1A', '\x1B', '\x1C', '\x1D', '\x1E', '\x1F',  // 30-37
        '\0',   '\0',   '\0',   '\0',   '\0',   '\0',   '\0',   '_',     // 40-47
        '\0',   '\0',   '\0',   '\0',   '\0',   '\0',   '\0',   '\0',    // 50-57
        '\0',   '%',    '`',    '{',    '|',    '}',    '~',    '\x7F',  // 60-67
        '\0',   '\0',   '\0',   '\0',   '\0',   '\0',   '\0',   '\0',    // 70-77
    },
}};

// The longest sequence prefix, "1048575.1048575=".
inline constexpr std::size_t kMaxPrefixChars = 16;
// The most that one text word gives: five blank escapes of the longest run.
inline constexpr std::size_t kMaxWordTextChars = std::size_t{kWordChars} / 2 * kMaxBlankRun;
// The longest text: a record's text words.
inline constexpr std::size_t kMaxTextChars = kMaxTextWords * kMaxWordTextChars;
// Room that renderLine needs for any record: prefix, text and the newline.
inline constexpr std::size_t kMaxLineBytes = kMaxPrefixChars + kMaxTextChars + 1;

// Writes the sequence prefix of a line ("" / "123.05=" / "000123.050000=")
// for the 20-bit fields of a header word; `out` holds kMaxPrefixChars bytes,
// which may be written past the prefix.
std::size_t formatSequence(std::int32_t seqInt, std::int32_t seqFrac, SeqType seqtype, char* out);

// Decodes the codes of `count` text words; stops at the first NUL entry,
// and then sets `*cut` when `cut` is given (firstCodeWithoutCharacter finds
// that code). Past the end of the text it returns it may write up to a run
// of 63 bytes, never beyond 315 bytes for each text word (the most ten codes
// can give): `out` holds that much, kMaxTextChars for a record's
// kMaxTextWords.
std::size_t decodeText(const CdcWord* words, int count, char* out, bool* cut = nullptr);

// decodeText's own loop, one code at a time, for every text; decodeText hands
// the texts of shifts 0 and 1 without blank escapes or NUL entries to a
// vector decoder where the processor has one.
std::size_t decodeTextSerial(const CdcWord* words, int count, char* out, bool* cut = nullptr);

// A code of a line's text at an entry of the shift in force that has no
// character: the decoder ends the written line there.
struct CodeWithoutCharacter {
  std::int32_t code = 0;
  std::int32_t shift = 0;
};

// The first such code of `count` text words, read as decodeText reads them
// (shift codes, blank escapes and their counts, the padding of the last
// word too); none when every code has its character.
std::optional<CodeWithoutCharacter> firstCodeWithoutCharacter(const CdcWord* words, int count);

// True when either skip flag of the record's header word is set.
bool isSkipped(CdcWord header);

// Renders the record whose header word is word `index` (0 to kLastBlockWord) of a text
// block into `line`, with its newline; `line` holds lineRoom(block, index)
// bytes, at most kMaxLineBytes. Text words beyond the end of the block are
// taken as zero, so they add nothing. `*cut` is set, when `cut` is given,
// where the text holds a code without a character.
std::size_t renderLine(const CdcWord* block, std::int32_t index, SeqType seqtype, char* line,
                       bool* cut = nullptr);
std::size_t lineRoom(const CdcWord* block, std::int32_t index);

}  // namespace qebpl
