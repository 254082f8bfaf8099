#include "mkworkfile/check.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "description/file_words.h"
#include "description/workfile_image.h"
#include "format/damage.h"
#include "io/file_input.h"
#include "io/output_file.h"
#include "io/temporary_copy.h"
#include "mkworkfile/mkworkfile_diagnostics.h"

namespace qebpl::builder {

namespace {

enum class Outcome { sound, damaged, unreadable };

// The lines of one file, kept until the file has been read to its end: a
// file that fails to be read gets none.
Outcome checkFile(const char* name, std::string& lines) {
  std::FILE* file = openInput(name);
  if (file == nullptr) {
    diagnostics::fileFailed(name, errno);
    return Outcome::unreadable;
  }
  RandomAccessInput input(file);
  if (!input.load(kMaxFileBytes)) {
    if (input.failure() == LoadFailure::copy) {
      diagnostics::copyFailed(name, temporaryDirectory(), input.error());
    } else if (input.failure() == LoadFailure::tooLong) {
      diagnostics::tooLong(name, kMaxFileBytes);
    } else {
      diagnostics::fileFailed(name, input.error());
    }
    return Outcome::unreadable;
  }
  const FileWords words(input.descriptor(), input.size());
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
  findDamage(words, report, [&] { return words.size(); });
  if (words.error() != 0) {
    diagnostics::fileFailed(name, words.error());
    return Outcome::unreadable;
  }
  if (words.endedAt() < words.size()) {
    diagnostics::fileShrank(name, words.endedAt(), words.size());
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
  OutputFile output;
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
    if (!output.put(lines.data(), lines.size())) {
      diagnostics::outputFailed("-", output.error());
      return kMkworkfileFailed;
    }
  }
  if (!output.commit()) {
    diagnostics::outputFailed("-", output.error());
    return kMkworkfileFailed;
  }
  if (unreadable) {
    return kMkworkfileFailed;
  }
  return damaged ? kCheckFoundDamage : kCheckAllSound;
}

}  // namespace qebpl::builder
