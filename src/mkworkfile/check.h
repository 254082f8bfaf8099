// mkworkfile -check FILE...: which files of an archive are damaged, and how.
// For each file in the order given, standard output gets "FILE: OK" or one
// line "FILE: FINDING" for each finding of the walk (check/damage.h); a file
// that cannot be opened or read gets the one line "FILE: cannot be read:
// REASON" and its reason on standard error, and the check goes on.
#pragma once

#include <vector>

namespace qebpl::mkworkfile {

// The exit statuses of the check.
inline constexpr int kCheckAllSound = 0;
inline constexpr int kCheckFoundDamage = 1;  // and every file could be read

// Checks `files` ("-" is standard input); returns 0 when every file is
// sound, 1 when some file is damaged and all could be read, 2 when a file
// could not be opened or read or standard output failed.
int checkFiles(const std::vector<const char*>& files);

}  // namespace qebpl::mkworkfile
