#include "mkworkfile/check.h"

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

enum class Outcome { sound, damaged, unreadable };

// How many files had each outcome.
struct Tally {
  std::size_t sound = 0;
  std::size_t damaged = 0;
  std::size_t unreadable = 0;
};

// The start of every line of the file `name`: the name and ": ". A name
// that holds a backslash, a newline or a carriage return is written with
// "\\", "\n" and "\r" for them, and its lines begin with a backslash, so that
// no name can forge the line of another file.
std::string linePrefix(const char* name) {
  std::string escaped;
  bool changed = false;
  for (const char* c = name; *c != '\0'; ++c) {
    switch (*c) {
      case '\\':
        escaped += "\\\\";
        changed = true;
        break;
      case '\n':
        escaped += "\\n";
        changed = true;
        break;
      case '\r':
        escaped += "\\r";
        changed = true;
        break;
      default:
        escaped += *c;
    }
  }
  return (changed ? "\\" : "") + escaped + ": ";
}

// Why a file could not be read: the errno, and whether it is that the copy
// of a stream could not be kept.
struct ReadFailure {
  int error = 0;
  bool copyFailed = false;
};

// The lines of one file, kept until the file has been read to its end: a
// file that fails to be read gets one line that says why, and its failure.
// A stream is kept only as far as the lister would keep it, and the rest of
// it is counted for its length.
Outcome checkFile(const char* name, std::string& lines, ReadFailure& failure) {
  const std::string prefix = linePrefix(name);
  const auto unreadable = [&](ReadFailure why) {
    failure = why;
    lines = prefix + "cannot be read: " + std::strerror(why.error) + "\n";
    return Outcome::unreadable;
  };
  std::FILE* file = openInput(name);
  if (file == nullptr) {
    return unreadable({errno, false});
  }
  RandomAccessInput input(file, kHighestNamedByte);
  Outcome outcome = Outcome::sound;
  auto report = [&](const Damage& damage) {
    char text[kMaxDamageText];
    damageText(damage, text, sizeof text);
    lines += prefix;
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
    return unreadable({error != 0 ? error : input.error(), input.copyFailed()});
  }
  if (outcome == Outcome::sound) {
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
  Tally tally;
  std::string lines;
  for (const char* name : files) {
    lines.clear();
    ReadFailure failure;
    switch (checkFile(name, lines, failure)) {
      case Outcome::sound:
        ++tally.sound;
        break;
      case Outcome::damaged:
        ++tally.damaged;
        break;
      case Outcome::unreadable:
        ++tally.unreadable;
        // The reason stands on standard error after the lines of the files
        // before it.
        static_cast<void>(output.flush());
        if (failure.copyFailed) {
          diagnostics::copyFailed(name, temporaryDirectory(), failure.error);
        } else {
          diagnostics::fileFailed(name, failure.error);
        }
        break;
    }
    if (!output.write(lines.data(), lines.size())) {
      diagnostics::outputFailed("-", output.error());
      return kMkworkfileFailed;
    }
  }
  if (!output.finish()) {
    diagnostics::outputFailed("-", output.error());
    return kMkworkfileFailed;
  }
  if (tally.damaged > 0 || tally.unreadable > 0) {
    diagnostics::checkSummary(files.size(), tally.sound, tally.damaged, tally.unreadable);
  }
  if (tally.unreadable > 0) {
    return kMkworkfileFailed;
  }
  return tally.damaged > 0 ? kCheckFoundDamage : kCheckAllSound;
}

}  // namespace qebpl::mkworkfile
