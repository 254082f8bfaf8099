#include "cli/diagnostics.h"

#include <cstring>

#include "io/messages.h"
#include "io/random_access_input.h"

namespace qebpl {

void Diagnostics::inputFailed(int error, bool copyFailed) const {
  if (sink == nullptr) {
    return;
  }
  if (copyFailed) {
    printMessage(sink, "QEBPLList: %s: cannot keep a temporary copy in %s: %s\n", fileName,
                 temporaryDirectory(), std::strerror(error));
  } else {
    printMessage(sink, "QEBPLList: %s: %s\n", fileName, std::strerror(error));
  }
}

void Diagnostics::damage(const Damage& found) const {
  if (sink != nullptr) {
    char text[kMaxDamageText];
    damageText(found, text, sizeof text);
    const bool ofAPart =
        found.kind != DamageKind::notAWorkfile && found.kind != DamageKind::masterIndexIncomplete;
    printMessage(sink, "QEBPLList: %s%s: %s\n", ofAPart ? "warning: " : "", fileName, text);
  }
}

void Diagnostics::unnamedBlocks(std::int32_t blocks, std::int32_t lines) const {
  if (sink != nullptr) {
    printMessage(sink,
                 "QEBPLList: warning: %s: no line is listed, but the file holds "
                 "%d text block%s with %d line%s that no index entry names: "
                 "mkworkfile -salvage can index them\n",
                 fileName, blocks, blocks == 1 ? "" : "s", lines, lines == 1 ? "" : "s");
  }
}

void reportOutputFailed() {
  writeMessage(stderr, "QEBPLList: error writing standard output\n");
}

}  // namespace qebpl
