// The findings of the check of a workfile: what is wrong, with the part
// and the words it concerns, and their texts as mkworkfile -check writes
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "format/cdc_word.h"
#include "format/part_name.h"

namespace qebpl {

enum class DamageKind {
  notAWorkfile,           // word 0 is not the magic word
  masterIndexIncomplete,  // fileBytes: fewer than the header PRU and the master index
  outside,                // part: no byte of it lies in the file
  endsInside,             // part: the file's end cuts a word the walk reads
  namedAgain,             // part, by entry (of the subindex at indexPru)
  overlaps,               // part shares bytes with other
  recordPastBlock,        // the record at word of part runs past word 1023
  doesNotRise,            // the line (record) at word of part does not follow previous
  noCharacter,            // the line (record) at word of part holds code with none in shift
  earlyEnd,               // the records of part end at word, before limit; unread is not zero
  shortLimit,             // limit ends part inside the record at word; unread is not zero
  countDiffers,  // entry of the subindex at indexPru gives part nlines, not records (lines)
  unnamedBlock,  // no entry names part, a sound block of lines listed lines
  partialWord,   // fileBytes: not a whole number of words
};

struct Damage {
  DamageKind kind = DamageKind::notAWorkfile;
  PartName part;
  PartName other;
  int entry = 0;
  Pru indexPru;
  std::int32_t word = 0;
  CdcWord record = 0;    // the header word of the record at word
  CdcWord previous = 0;  // the header word of the listed record before it
  std::int32_t code = 0;
  std::int32_t shift = 0;
  std::int32_t lines = 0;
  std::int32_t limit = 0;    // the word limit of part
  std::int32_t unread = 0;   // the first word the lister never reads that is not zero
  std::int32_t nlines = 0;   // the count of the entry that names part
  std::int32_t records = 0;  // the records of part, skipped ones included
  std::uint64_t fileBytes = 0;
  bool operator==(const Damage&) const = default;
};

// The stable name of a kind of finding, as scripts see it: "not_a_workfile",
// "master_incomplete", "outside", "ends_inside", "named_again", "overlaps",
// "runs_past", "does_not_rise", "no_character", "early_end", "short_limit",
// "count_differs", "unnamed_block", "partial_word".
const char* damageKindName(DamageKind kind);

// True for the kinds of findings that concern one part, named by its PRU;
// the others concern the whole file.
constexpr bool namesPart(DamageKind kind) {
  return kind != DamageKind::notAWorkfile && kind != DamageKind::masterIndexIncomplete &&
         kind != DamageKind::partialWord;
}

// The finding as -check writes it, without the file's name: "the text block
// at PRU 7 overlaps the subindex at PRU 3". Writes at most `room` bytes with
// the NUL; returns the length it has (or would have had).
std::size_t damageText(const Damage& damage, char* text, std::size_t room);

// The same as a string.
std::string damageText(const Damage& damage);

// The longest text damageText writes, with its NUL.
inline constexpr std::size_t kMaxDamageText = 192;

}  // namespace qebpl
