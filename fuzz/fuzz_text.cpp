// The import of a text (mkworkfile -text) on arbitrary bytes: byte 0 gives
// the style (its value modulo 3: off, normal, full), the rest is the text.
// A text that is imported must make a workfile that the check finds sound
// and whose listing in that style is the text, each number as the lister
// writes it; a run fails, with what differs, where it is not so.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "format/line_text.h"
#include "fuzz_target.h"
#include "language/text_import.h"
#include "language/workfile_image.h"
#include "text_pair.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
  static_cast<void>(std::fprintf(stderr, "fuzz_text: %s\n", what.c_str()));
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  constexpr int kStyles = 3;
  const auto style = static_cast<qebpl::SeqType>(data[0] % kStyles);
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  qebpl::description::WorkfileImage image;
  std::string error;
  if (!qebpl::description::importText(text, style, image, error)) {
    return 0;
  }
  const std::string bytes = image.bytes();
  const std::string damage = qebpl::text_pair::damage(bytes);
  if (!damage.empty()) {
    fail("a text of " + std::to_string(text.size()) + " bytes made a damaged workfile: " + damage);
  }
  if (qebpl::text_pair::listing(bytes, style) != qebpl::text_pair::expectedListing(text, style)) {
    fail("a text of " + std::to_string(text.size()) + " bytes is listed otherwise");
  }
  return 0;
}
