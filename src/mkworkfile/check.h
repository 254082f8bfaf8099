// mkworkfile -check FILE...: which files of an archive are damaged, and how.
// For each file in the order given, standard output gets "FILE: OK" or one
// line "FILE: FINDING" for each finding of the walk (check/findings.h); a
// file that cannot be opened or read gets the one line "FILE: cannot be
// read: REASON" and its reason on standard error, and the check goes on.
// With -json the same as JSON Lines (check_json.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "operations/check.h"

namespace qebpl::mkworkfile {

// The exit statuses of the check.
inline constexpr int kCheckAllSound = 0;
inline constexpr int kCheckFoundDamage = 1;  // and every file could be read

// The files of a check by what it made of them.
struct CheckCounts {
  std::size_t files = 0;
  std::size_t sound = 0;
  std::size_t damaged = 0;
  std::size_t unreadable = 0;
};

// How a check writes what it found on standard output: the text of each
// file, and the text after the last (the summary of the text check goes to
// standard error instead, and only when some file is not sound).
struct CheckFormat {
  std::string (*file)(const char* name, const Result<CheckedFile>& checked);
  std::string (*summary)(const CheckCounts& counts);  // null: the summary on standard error
};

// The JSON Lines of -check -json.
extern const CheckFormat kJsonCheck;

// Checks `files` ("-" is standard input) and writes them as `format` says;
// returns 0 when every file is sound, 1 when some file is damaged and all
// could be read, 2 when a file could not be opened or read or standard
// output failed.
int checkFiles(const std::vector<const char*>& files, const CheckFormat& format);

// The check's lines as text.
int checkFiles(const std::vector<const char*>& files);

}  // namespace qebpl::mkworkfile
