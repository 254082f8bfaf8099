#include "mkworkfile/check.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "check/damage.h"
#include "format/walk.h"
#include "io/file_input.h"
#include "io/output.h"
#include "io/random_access_input.h"
#include "mkworkfile/diagnostics.h"

namespace qebpl::mkworkfile {

namespace {

// What the check makes of a file; counted by it.
enum Outcome : std::size_t { sound, damaged, unreadable };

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

// The lines of one file, kept in `lines` until the file has been read to its
// end; the reason that a file cannot be read goes to standard error after the
// lines of the files before it in `output`. A stream is kept only as far as
// the lister would keep it, and the rest of it is counted for its length.
Outcome checkFile(const char* name, Output& output, std::string& lines) {
  const std::string prefix = linePrefix(name);
  const auto cannotRead = [&](int error, bool copyFailed) {
    lines = prefix + "cannot be read: " + std::strerror(error) + "\n";
    static_cast<void>(output.flush());
    if (copyFailed) {
      diagnostics::copyFailed(name, temporaryDirectory(), error);
    } else {
      diagnostics::fileFailed(name, error);
    }
    return unreadable;
  };
  std::FILE* file = openInput(name);
  if (file == nullptr) {
    return cannotRead(errno, false);
  }
  RandomAccessInput input(file, kHighestNamedByte);
  Outcome outcome = sound;
  auto report = [&](const Damage& damage) {
    char text[kMaxDamageText];
    damageText(damage, text, sizeof text);
    lines += prefix + text + '\n';
    outcome = damaged;
  };
  bool counted = true;
  const int error = findDamage(input, report, [&] {
    counted = input.countToEnd();
    return input.size();
  });
  if (error != 0 || !counted) {
    return cannotRead(error != 0 ? error : input.error(), input.copyFailed());
  }
  if (outcome == sound) {
    lines += prefix + "OK\n";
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
  std::array<std::size_t, unreadable + 1> count{};  // the files of each outcome
  std::string lines;
  for (const char* name : files) {
    lines.clear();
    ++count[checkFile(name, output, lines)];
    if (!output.write(lines.data(), lines.size())) {
      diagnostics::outputFailed("-", output.error());
      return kMkworkfileFailed;
    }
  }
  if (!output.finish()) {
    diagnostics::outputFailed("-", output.error());
    return kMkworkfileFailed;
  }
  if (count[sound] < files.size()) {
    diagnostics::checkSummary(files.size(), count[sound], count[damaged], count[unreadable]);
  }
  if (count[unreadable] > 0) {
    return kMkworkfileFailed;
  }
  return count[damaged] > 0 ? kCheckFoundDamage : kCheckAllSound;
}

}  // namespace qebpl::mkworkfile
