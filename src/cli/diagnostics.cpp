/*
 * Words each message of a run about its workfile and prints it to the sink, with the file name in
 * front of the reason. The failure of standard output concerns no workfile, so it needs no
 * Diagnostics and goes straight to stderr.
 */
#include "cli/diagnostics.h"

#include <cstring>

#include "io/messages.h"
#include "io/output.h"

namespace qebpl {

void Diagnostics::failed(const Failure& failure) const {
  printMessage(sink, "QEBPLList: %s: %s\n", fileName, failureText(failure).c_str());
}

void Diagnostics::damage(const Damage& found) const {
  if (sink != nullptr) {
    char text[kMaxDamageText];
    damageText(found, text, sizeof text);
    // The two findings of the opening end the run in failure and so go out without "warning: ";
    // every other kind concerns one part.
    const bool ofAPart =
        found.kind != DamageKind::notAWorkfile && found.kind != DamageKind::masterIndexIncomplete;
    printMessage(sink, "QEBPLList: %s%s: %s\n", ofAPart ? "warning: " : "", fileName, text);
  }
}

void Diagnostics::unnamedBlocks(std::int32_t blocks, std::int32_t lines) const {
  if (sink != nullptr) {
    // Each count picks its own ending: 1 and 5 give "1 text block with 5 lines".
    printMessage(sink,
                 "QEBPLList: warning: %s: no line is listed, but the file holds "
                 "%d text block%s with %d line%s that no index entry names: "
                 "mkworkfile -salvage can index them\n",
                 fileName, blocks, blocks == 1 ? "" : "s", lines, lines == 1 ? "" : "s");
  }
}

void reportOutputFailed() {
  printMessage(stderr, "QEBPLList: %s\n", kStandardOutputFailed);
}

}  // namespace qebpl
