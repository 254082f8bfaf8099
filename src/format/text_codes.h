// The codes of line text and the characters of the three shifts, for the
// serial and the vector decoders and the encoder alike.
#pragma once

#include <array>
#include <cstdint>

namespace qebpl {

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

}  // namespace qebpl
