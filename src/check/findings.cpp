/*
 * Turns a finding into words: a fixed name that scripts can match, and an English sentence with
 * the finding's numbers filled in. Both are chosen by a switch over the kind, so a new kind needs
 * a case in each. The sentence is built in the caller's buffer from pieces prepared first, the
 * names of the parts and the sequence numbers; the string form wraps that in a local buffer. No
 * state is kept between calls.
 */
#include "check/findings.h"

#include <cstdio>

#include "format/line_text.h"
#include "format/part_name.h"

namespace qebpl {

namespace {

// A sequence number as -s normal shows it, without its "=".
void numberText(CdcWord header, char (&text)[kMaxPrefixChars]) {
  // The length counts the closing "=", so the last character written is at length - 1; putting the
  // NUL there drops the sign and ends the string.
  const std::size_t length = formatSequence(seqInt(header), seqFrac(header), SeqType::normal, text);
  text[length - 1] = '\0';
}

}  // namespace

// The switch has no default, so a compiler that warns of unhandled enumerators points out a kind
// added without a name. Without its own case, such a kind would come out as "partial_word".
const char* damageKindName(DamageKind kind) {
  switch (kind) {
    case DamageKind::notAWorkfile:
      return "not_a_workfile";
    case DamageKind::masterIndexIncomplete:
      return "master_incomplete";
    case DamageKind::outside:
      return "outside";
    case DamageKind::endsInside:
      return "ends_inside";
    case DamageKind::namedAgain:
      return "named_again";
    case DamageKind::overlaps:
      return "overlaps";
    case DamageKind::recordPastBlock:
      return "runs_past";
    case DamageKind::doesNotRise:
      return "does_not_rise";
    case DamageKind::noCharacter:
      return "no_character";
    case DamageKind::earlyEnd:
      return "early_end";
    case DamageKind::shortLimit:
      return "short_limit";
    case DamageKind::countDiffers:
      return "count_differs";
    case DamageKind::unnamedBlock:
      return "unnamed_block";
    case DamageKind::partialWord:
      break;
  }
  return "partial_word";
}

// The pieces are made before the switch for every kind, even those that don't print them. The
// helpers therefore also get the default part and a header word of 0, and must cope with both.
std::size_t damageText(const Damage& damage, char* text, std::size_t room) {
  char part[kMaxDamageText];
  char other[kMaxDamageText];
  static_cast<void>(partText(damage.part, part, sizeof part));
  static_cast<void>(partText(damage.other, other, sizeof other));
  // The cast makes the argument match %llu on platforms where std::uint64_t is unsigned long.
  const auto bytes = static_cast<unsigned long long>(damage.fileBytes);
  char number[kMaxPrefixChars];
  char previous[kMaxPrefixChars];
  numberText(damage.record, number);
  numberText(damage.previous, previous);
  int length = 0;
  switch (damage.kind) {
    case DamageKind::notAWorkfile:
      length = std::snprintf(text, room, "not a workfile: its first word is not %s", kMagicText);
      break;
    case DamageKind::masterIndexIncomplete:
      length = std::snprintf(text, room, "the master index is incomplete: the file has %llu bytes",
                             bytes);
      break;
    case DamageKind::outside:
      length = std::snprintf(text, room, "%s lies outside the file", part);
      break;
    case DamageKind::endsInside:
      length = std::snprintf(text, room, "the file ends inside %s", part);
      break;
    case DamageKind::namedAgain:
      // Subindexes are named by the master index, of which there is one, so the entry number is
      // enough; a text block's entry also needs the PRU of its subindex.
      length =
          damage.part.structure == Structure::subindex
              ? std::snprintf(text, room, "%s is named again by master entry %d", part,
                              damage.entry)
              : std::snprintf(text, room, "%s is named again by entry %d of the subindex at PRU %d",
                              part, damage.entry, damage.indexPru.number);
      break;
    case DamageKind::overlaps:
      length = std::snprintf(text, room, "%s overlaps %s", part, other);
      break;
    case DamageKind::recordPastBlock:
      length = std::snprintf(text, room,
                             "the record at word %d of the text block at PRU %d runs past the end "
                             "of the block",
                             damage.word, damage.part.pru.number);
      break;
    // An equal number is reported too, since a line must have a greater number than the one
    // before.
    case DamageKind::doesNotRise:
      length = std::snprintf(text, room,
                             "the line numbered %s at word %d of %s does not follow line %s: the "
                             "numbers do not rise",
                             number, damage.word, part, previous);
      break;
    case DamageKind::noCharacter:
      // The code is shown as two octal digits: decimal 45 gives 55, and 5 gives 05.
      length = std::snprintf(text, room,
                             "the line numbered %s at word %d of %s holds code %02o, which has no "
                             "character in shift %d: the listing cuts the line there",
                             number, damage.word, part, static_cast<unsigned>(damage.code),
                             damage.shift);
      break;
    case DamageKind::earlyEnd:
      // For example, records that end at word 10 under a limit of 50, with word 12 the first later
      // one not zero, give 10, 50 and 12.
      length = std::snprintf(text, room,
                             "the records of %s end at word %d, before its word limit %d, but the "
                             "lister never reads word %d, which is not zero",
                             part, damage.word, damage.limit, damage.unread);
      break;
    case DamageKind::shortLimit:
      // A record of 5 words at word 40 under a limit of 42 ends before word 45, so the unread word
      // is 45 or later.
      length =
          std::snprintf(text, room,
                        "the word limit %d of %s ends it inside the record at word %d, but the "
                        "lister never reads word %d, which is not zero",
                        damage.limit, part, damage.word, damage.unread);
      break;
    case DamageKind::countDiffers:
      // Here lines holds the listed records, while records includes the skipped ones. The entry's
      // count has only 10 bits, so it can be far below both for a large block.
      length = std::snprintf(
          text, room,
          "entry %d of the subindex at PRU %d gives %s %d line%s, but it holds %d "
          "record%s (%d listed)",
          damage.entry, damage.indexPru.number, part, damage.nlines, damage.nlines == 1 ? "" : "s",
          damage.records, damage.records == 1 ? "" : "s", damage.lines);
      break;
    case DamageKind::unnamedBlock:
      length = std::snprintf(text, room, "no index entry names %s, which holds %d line%s", part,
                             damage.lines, damage.lines == 1 ? "" : "s");
      break;
    case DamageKind::partialWord:
      length =
          std::snprintf(text, room,
                        "the file ends inside a word: its %llu bytes are not a whole number of "
                        "words",
                        bytes);
      break;
  }
  // snprintf returns a negative value on an encoding error, which would become a huge std::size_t
  // if cast unchecked.
  return length < 0 ? 0 : static_cast<std::size_t>(length);
}

std::string damageText(const Damage& damage) {
  // A sentence longer than the array would be cut, not overrun it, so kMaxDamageText must grow
  // with the longest wording.
  char text[kMaxDamageText];
  damageText(damage, text, sizeof text);
  return text;
}

}  // namespace qebpl
