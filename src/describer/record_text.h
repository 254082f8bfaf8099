// How the describer writes a line record's text words: as a quoted text when
// the builder's encoding of that text gives exactly the same words back, else
// as its codes.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/cdc_word.h"

namespace qebpl::description {

// `text` in quotes, with the escapes that the description language reads:
// \\ \" \t \r \n, and \xHH for the other control characters and 7F.
std::string quotedText(std::string_view text);
// The same, appended to `out`.
void appendQuotedText(std::string& out, std::string_view text);

// The text statement part for `words` (bits 59..0 of each count): a quoted
// text if encodeText of it packs into exactly these words, else
// "codes C C ...", ten to a word, trailing 00 codes of the last word left out
// (one kept where the last word is all 00). Empty for no words.
std::string recordText(const std::vector<CdcWord>& words);
// The same, appended to `out`; `decoded` is room for the decoded text, kept
// from one record to the next.
void appendRecordText(std::string& out, std::span<const CdcWord> words, std::string& decoded);

}  // namespace qebpl::description
