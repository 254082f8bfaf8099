// What an imported text must give, for the fuzz target of the import and the
// tests: the listing that the lister writes of the workfile in a style, the
// damage the check finds in it, and the listing that a text imported in a
// style must have.
#pragma once

#include <string>
#include <string_view>

#include "check/damage_finder.h"
#include "format/line_text.h"
#include "io/output.h"
#include "io/random_access_input.h"
#include "operations/list.h"

namespace qebpl::text_pair {

// The listing of the workfile `bytes` in `style`; empty when it is refused.
inline std::string listing(const std::string& bytes, SeqType style) {
  RandomAccessInput input{std::string_view(bytes)};
  std::string listed;
  Output out(listed);
  const ListWarnings none;
  const bool made = static_cast<bool>(listFile(input, {style, 0}, out, none));
  out.flush();
  return made ? listed : std::string();
}

// What the check finds in `bytes`, one line for each finding; empty for a
// sound workfile.
inline std::string damage(const std::string& bytes) {
  RandomAccessInput input{std::string_view(bytes)};
  std::string found;
  auto report = [&](const Damage& damage) {
    char text[kMaxDamageText];
    damageText(damage, text, sizeof text);
    found.append(text).append("\n");
  };
  findDamage(input, report, [&] { return bytes.size(); });
  return found;
}

// The listing in `style` of the workfile imported from `text` in the same
// style: each line once more, its number as the lister writes it.
inline std::string expectedListing(std::string_view text, SeqType style) {
  std::string listed;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (style != SeqType::off) {
      const ParsedSequence number = parseSequence(line);
      char prefix[kMaxPrefixChars];
      listed.append(prefix, formatSequence(number.seqInt, number.seqFrac, style, prefix));
      line.remove_prefix(number.end);
    }
    listed.append(line).append("\n");
  }
  return listed;
}

}  // namespace qebpl::text_pair
