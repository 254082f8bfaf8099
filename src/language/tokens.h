// The words of one line of a workfile description: blank-separated tokens, a
// quoted text with its escapes undone, a comment cut off; and the numbers
// written in them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qebpl::description {

// A token's text lies in the line it was read from or, for a quoted text with
// its escapes undone, in the `texts` that splitLine was given: either must
// outlive the token.
struct Token {
  std::string_view text;  // a quoted text without its quotes, escapes undone
  bool quoted = false;    // written as "..."
};

// Splits `line` into tokens at blanks and tabs; `#` outside a quoted text
// starts a comment. In a quoted text \\ \" \t \r \n and \xHH stand for one
// byte each; the texts with their escapes undone are kept in `texts`. False,
// with `error`, for a bad escape or an unclosed text.
bool splitLine(std::string_view line, std::vector<Token>& tokens, std::string& texts,
               std::string& error);

// A number: decimal, or octal after "0o", with a leading "-" where
// `allowNegative`. False when it is none or its magnitude is 2^62 or more.
bool parseNumber(std::string_view text, bool allowNegative, std::int64_t& value);

// Octal digits only, at most `maxDigits` of them; of a value of more than 64
// bits (22 digits can hold 66) the low 64 bits are kept.
bool parseOctal(std::string_view text, std::size_t maxDigits, std::uint64_t& value);

}  // namespace qebpl::description
