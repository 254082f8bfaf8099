// Text of a workfile or of its name put into an HTML page: every byte that
// HTML gives a meaning (<, >, &, " and ') as a character reference, and
// every byte that would not be seen as itself as a visible stand-in, so that
// no name or line text can add markup to the page or hide in it:
//
// - a control byte, 00-1F and 7F, as its picture from the block of control
//   pictures: 00 as U+2400 (␀), 1B as U+241B (␛), 7F as U+2421 (␡);
// - a sequence of bytes that is not UTF-8, byte by byte, and a character
//   that HTML does not take in a page (80-9F, a noncharacter), as U+FFFD (�).
//
// Everything else, UTF-8 included, is written as it is.
#pragma once

#include <string>
#include <string_view>

namespace qebpl::map {

// Appends `text` to `page` as above, for the text of an element or the
// value of an attribute in double quotes.
void appendHtmlText(std::string& page, std::string_view text);

}  // namespace qebpl::map
