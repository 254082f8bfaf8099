// Decoding the text of a line record 32 codes at a time, with the 256-bit
// vector instructions of AVX2, for the texts that nearly every record has.
#pragma once

#include <cstddef>

#include "format/cdc_word.h"

namespace qebpl {

// True when the processor runs AVX2 instructions (always false off x86).
bool haveAvx2();

// Decodes the codes of `count` text words exactly as decodeText does, when
// every code before the trailing 00 codes is a shift code or a character of
// shift 0 or shift 1: no blank escape, no NUL entry, no character of shift 2.
// Then it sets `size` to the length of the text and returns true. For any
// other text, and for more than 62 words, it returns false; what it wrote to
// `out` is then to be overwritten. It writes at most 10 * count + 8 bytes.
// `readable` (at least `count`) words from `words` may be read; what the
// words after the text hold does not matter. Needs haveAvx2().
bool decodeTextAvx2(const CdcWord* words, int count, int readable, char* out, std::size_t& size);

}  // namespace qebpl
