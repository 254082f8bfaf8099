#include "mkworkfile/check.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "check/findings.h"
#include "format/walk.h"
#include "io/output.h"
#include "io/random_access_input.h"
#include "mkworkfile/diagnostics.h"
#include "operations/check.h"
#include "operations/source.h"

namespace qebpl::mkworkfile {

namespace {

// The start of every line of the file `name`: the name and ": ". A name
// that holds a backslash, a newline or a carriage return is written with
// "\\", "\n" and "\r" for them, and its lines begin with a backslash, so that
// no name can forge the line of another file.
std::string linePrefix(const char* name) {
  std::string escaped;
  for (const char* c = name; *c != '\0'; ++c) {
    switch (*c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        escaped += *c;
    }
  }
  // Each of them is written longer than it stands in the name.
  const bool changed = escaped.size() != std::strlen(name);
  return (changed ? "\\" : "") + escaped + ": ";
}

// The lines of one file as text.
std::string fileLines(const char* name, const Result<CheckedFile>& checked) {
  const std::string prefix = linePrefix(name);
  if (!checked) {
    return prefix + "cannot be read: " + std::strerror(checked.failure().error) + "\n";
  }
  if (checked->sound()) {
    return prefix + "OK\n";
  }
  std::string lines;
  for (const Damage& damage : checked->findings) {
    lines += prefix + damageText(damage) + '\n';
  }
  return lines;
}

}  // namespace

int checkFiles(const std::vector<const char*>& files, const CheckFormat& format) {
  Output output;
  if (!output.open("-")) {
    diagnostics::outputFailed("-", output.error());
    return kMkworkfileFailed;
  }
  CheckCounts counts;
  counts.files = files.size();
  for (const char* name : files) {
    // Each file is read to its end before its lines are written: the reason
    // of a file that cannot be read goes to standard error after the lines
    // of the files before it.
    const Result<CheckedFile> checked = checkNamedFile(name);
    if (!checked) {
      static_cast<void>(output.flush());
      diagnostics::failed(name, checked.failure());
    }
    ++(!checked ? counts.unreadable : checked->sound() ? counts.sound : counts.damaged);
    const std::string lines = format.file(name, checked);
    if (!output.write(lines.data(), lines.size())) {
      diagnostics::outputFailed("-", output.error());
      return kMkworkfileFailed;
    }
  }
  if (format.summary != nullptr) {
    const std::string summary = format.summary(counts);
    static_cast<void>(output.write(summary.data(), summary.size()));
  }
  if (!output.finish()) {
    diagnostics::outputFailed("-", output.error());
    return kMkworkfileFailed;
  }
  if (format.summary == nullptr && counts.sound < files.size()) {
    diagnostics::checkSummary(files.size(), counts.sound, counts.damaged, counts.unreadable);
  }
  if (counts.unreadable > 0) {
    return kMkworkfileFailed;
  }
  return counts.damaged > 0 ? kCheckFoundDamage : kCheckAllSound;
}

int checkFiles(const std::vector<const char*>& files) {
  return checkFiles(files, CheckFormat{fileLines, nullptr});
}

}  // namespace qebpl::mkworkfile
