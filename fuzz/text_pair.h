// What an imported text must give, for the fuzz target of the import and the
// tests: the listing that the lister writes of the workfile in a style, the
// damage the check finds in it, and the listing that a text imported in a
// style must have.
#pragma once

#include <sys/mman.h>  // memfd_create
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check/damage_finder.h"
#include "cli/run.h"
#include "format/line_text.h"
#include "io/output.h"
#include "io/random_access_input.h"

namespace qebpl::text_pair {

// The listing of the workfile `bytes` in `style`, from a file in memory as
// the lister reads one on disk; empty when it is refused.
inline std::string listing(const std::string& bytes, SeqType style) {
  const int descriptor = memfd_create("text_pair", 0);
  if (descriptor < 0 ||
      pwrite(descriptor, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    std::abort();
  }
  std::FILE* file = fdopen(descriptor, "rb");
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&data, &size);
  int status = 0;
  {
    Output out(stream);
    status = listOpenWorkfile(file, "text", style, 0, out, nullptr);
    out.flush();
  }
  static_cast<void>(std::fclose(stream));
  std::string listed = status == kExitListed ? std::string(data, size) : std::string();
  std::free(data);
  return listed;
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
