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

void Diagnostics::partOutside(Structure part, std::int32_t pru) const {
  if (sink != nullptr) {
    const char* what = part == Structure::subindex ? "subindex" : "text block";
    static_cast<void>(
        std::fprintf(sink, "QEBPLList: warning: %s: the %s at PRU %d lies outside the file\n",
                     fileName, what, pru));
  }
}

void reportOutputFailed() {
  static_cast<void>(std::fputs("QEBPLList: error writing standard output\n", stderr));
}

}  // namespace qebpl
