#include "cli/diagnostics.h"

#include <cstring>

namespace qebpl {

void Diagnostics::inputFailed(int error) const {
  if (sink != nullptr) {
    static_cast<void>(std::fprintf(sink, "QEBPLList: %s: %s\n", fileName, std::strerror(error)));
  }
}

void Diagnostics::copyFailed(const char* directory, int error) const {
  if (sink != nullptr) {
    static_cast<void>(std::fprintf(sink, "QEBPLList: %s: cannot keep a temporary copy in %s: %s\n",
                                   fileName, directory, std::strerror(error)));
  }
}

namespace {

const char* partName(Structure part) {
  return part == Structure::subindex ? "subindex" : "text block";
}

}  // namespace

void Diagnostics::partOutside(Structure part, std::int32_t pru) const {
  if (sink != nullptr) {
    static_cast<void>(
        std::fprintf(sink, "QEBPLList: warning: %s: the %s at PRU %d lies outside the file\n",
                     fileName, partName(part), pru));
  }
}

void Diagnostics::partEndsInside(Structure part, std::int32_t pru) const {
  if (sink != nullptr) {
    static_cast<void>(
        std::fprintf(sink, "QEBPLList: warning: %s: the file ends inside the %s at PRU %d\n",
                     fileName, partName(part), pru));
  }
}

void Diagnostics::notAWorkfile() const {
  if (sink != nullptr) {
    static_cast<void>(std::fprintf(
        sink, "QEBPLList: %s: not a workfile: its first word is not QEBPLOVEX2\n", fileName));
  }
}

void Diagnostics::masterIndexIncomplete(std::uint64_t fileBytes) const {
  if (sink != nullptr) {
    static_cast<void>(std::fprintf(
        sink, "QEBPLList: %s: the master index is incomplete: the file has %llu bytes\n", fileName,
        static_cast<unsigned long long>(fileBytes)));
  }
}

void reportOutputFailed() {
  static_cast<void>(std::fputs("QEBPLList: error writing standard output\n", stderr));
}

}  // namespace qebpl
