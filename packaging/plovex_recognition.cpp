// Writes the files by which other programs recognise a workfile, from the
// magic word that the lister checks: word 0 of the file holds it, 8 bytes
// least significant first, bits 63 to 60 free.
//
//   plovex_recognition magic FILE   a magic(5) entry, for file(1)
//   plovex_recognition mime FILE    a shared-mime-info package file
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "format/cdc_word.h"
#include "format/layout.h"

namespace {

constexpr char kMimeType[] = "application/x-plovex-workfile";
constexpr char kName[] = "PLOVEX workfile";

// Write errors show in ferror(out), which main tests before closing.
void writeMagic(std::FILE* out) {
  static_cast<void>(
      std::fprintf(out,
                   "# A workfile of PLOVEX, the line editor of a CDC mainframe with 60-bit words:\n"
                   "# word 0, stored in 8 bytes least significant first with bits 63 to 60\n"
                   "# free, holds the magic word %s in 6-bit display codes (%s).\n"
                   "0\tlequad&0x%016" PRIx64 "\t0x%016" PRIx64 "\t%s\n"
                   "!:mime\t%s\n"
                   "!:ext\twf\n",
                   qebpl::kMagicText, qebpl::magicCodesText().data(), qebpl::kWordBitsMask,
                   qebpl::magicWord(), kName, kMimeType));
}

// shared-mime-info has no 64-bit match: the low and the high half of word 0
// are matched as two little-endian 32-bit values, the high half without
// its four free bits.
void writeMime(std::FILE* out) {
  const auto low = static_cast<std::uint32_t>(qebpl::magicWord());
  const auto high = static_cast<std::uint32_t>(qebpl::magicWord() >> 32);
  const auto highMask = static_cast<std::uint32_t>(qebpl::kWordBitsMask >> 32);
  static_cast<void>(
      std::fprintf(out,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                   "  <mime-type type=\"%s\">\n"
                   "    <comment>%s</comment>\n"
                   "    <magic priority=\"50\">\n"
                   "      <match type=\"little32\" offset=\"0\" value=\"0x%08" PRIx32 "\">\n"
                   "        <match type=\"little32\" offset=\"4\" value=\"0x%08" PRIx32
                   "\" mask=\"0x%08" PRIx32 "\"/>\n"
                   "      </match>\n"
                   "    </magic>\n"
                   "  </mime-type>\n"
                   "</mime-info>\n",
                   kMimeType, kName, low, high, highMask));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "magic") != 0 && std::strcmp(argv[1], "mime") != 0)) {
    static_cast<void>(std::fputs("usage: plovex_recognition magic|mime FILE\n", stderr));
    return 2;
  }
  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 2;
  }
  if (std::strcmp(argv[1], "magic") == 0) {
    writeMagic(out);
  } else {
    writeMime(out);
  }
  if (std::ferror(out) != 0 || std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 2;
  }
  return 0;
}
