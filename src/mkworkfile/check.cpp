#include "mkworkfile/check.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "format/damage.h"
#include "format/walk.h"
#include "io/file_input.h"
#include "io/output.h"
#include "io/random_access_input.h"
#include "io/temporary_copy.h"
#include "mkworkfile/mkworkfile_diagnostics.h"

namespace qebpl::builder {

namespace {

enum class Outcome { sound, damaged, unreadable };

// The lines of one file, kept until the file has been read to its end: a
// file that fails to be read gets none. A stream is kept only as far as the
// lister would keep it, and the rest of it is counted for its length.
Outcome checkFile(const char* name, std::string& lines) {
  std::FILE* file = openInput(name);
  if (file == nullptr) {
    diagnostics::fileFailed(name, errno);
    return Outcome::unreadable;
  }
  RandomAccessInput input(file, kHighestNamedByte);
  Outcome outcome = Outcome::sound;
  auto report = [&](const Damage& damage) {
    char text[kMaxDamageText];
    damageText(damage, text, sizeof text);
    lines += name;
    lines += ": ";
    lines += text;
    lines += '\n';
    outcome = Outcome::damaged;
  };
  bool counted = true;
  const int error = findDamage(input, report, [&] {
    counted = input.countToEnd();
    return input.size();
  });
  if (error != 0 || !counted) {
    if (input.copyFailed()) {
      diagnostics::copyFailed(name, temporaryDirectory(), input.error());
    } else {
      diagnostics::fileFailed(name, error != 0 ? error : input.error());
    }
    return Outcome::unreadable;
  }
  if (outcome == Outcome::sound) {
    lines += name;
    lines += ": OK\n";
  }
  return outcome;
}

}  // namespace

int checkFiles(const std::vector<const char*>& files) {
  Output output;
  if (!output.open("-")) {
    diagnostics::outputFailed("-", output.error());
    return kMkworkfileFailed;
  }
  bool damaged = false;
  bool unreadable = false;
  std::string lines;
  for (const char* name : files) {
    lines.clear();
    const Outcome outcome = checkFile(name, lines);
    damaged = damaged || outcome == Outcome::damaged;
    unreadable = unreadable || outcome == Outcome::unreadable;
    if (!output.write(lines.data(), lines.size())) {
      diagnostics::outputFailed("-", output.error());
      return kMkworkfileFailed;
    }
  }
  if (!output.finish()) {
    diagnostics::outputFailed("-", output.error());
    return kMkworkfileFailed;
  }
  if (unreadable) {
    return kMkworkfileFailed;
  }
  return damaged ? kCheckFoundDamage : kCheckAllSound;
}

}  // namespace qebpl::builder
