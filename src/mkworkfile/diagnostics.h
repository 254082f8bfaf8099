// Every line that mkworkfile writes to standard error, GNU style: the
// program, the file as named on the command line ("-" for standard input or
// output), the line of a description where there is one, and what happened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qebpl::mkworkfile {

// The exit statuses of mkworkfile: success (and -help), and every failure,
// a wrong command line included.
inline constexpr int kMkworkfileDone = 0;
inline constexpr int kMkworkfileFailed = 2;

namespace diagnostics {

// "mkworkfile: WHAT (mkworkfile -help shows the usage)".
void wrongUse(std::string_view what);
// "mkworkfile: NAME: REASON", REASON the text of the system's error number.
void fileFailed(const char* name, int error);
// A failed write: "mkworkfile: error writing standard output" for "-", else
// fileFailed.
void outputFailed(const char* name, int error);
// "mkworkfile: NAME: cannot make a temporary file in DIR: REASON", when the
// file that is to replace the output cannot be made beside it.
void temporaryFailed(const char* name, const char* directory, int error);
// "mkworkfile: NAME: NAME is a workfile, not a description (mkworkfile
// -describe NAME writes one)", for a description whose first word is the
// magic word.
void workfileGiven(const char* name);
// "mkworkfile: NAME: input and output are the same file".
void sameFile(const char* outputName);
// "mkworkfile: NAME: cannot keep a temporary copy in DIR: REASON".
void copyFailed(const char* name, const char* directory, int error);
// "mkworkfile: NAME: the file shrank while it was read: it ends at byte N,
// not at byte M as its size said".
void fileShrank(const char* name, std::uint64_t endedAt, std::uint64_t size);
// "mkworkfile: NAME: longer than N bytes, the most a description builds".
void tooLong(const char* name, std::uint64_t most);
// "mkworkfile: NAME: warning: N text blocks left out: an index names at
// most 3040" ("1 text block").
void blocksLeftOut(const char* name, std::size_t count);
// "mkworkfile: NAME: cannot salvage: its new subindexes would lie past PRU
// 1048575, the last an index entry names".
void subindexesPastLastPru(const char* name);
// "mkworkfile: checked N files: S OK, D damaged, U unreadable" ("1 file").
void checkSummary(std::size_t files, std::size_t sound, std::size_t damaged,
                  std::size_t unreadable);
// "mkworkfile: FILE:LINE: MESSAGE", for a warning or a mistake of a
// description (MESSAGE begins "warning: " for a warning). Every byte of
// MESSAGE that is not printable ASCII, in a token that it quotes, is shown as
// \xHH, so that the message is seen whole and sends nothing to a terminal.
void atLine(const char* file, std::size_t line, std::string_view message);

// `text` with every byte that is not printable ASCII (20-7E) written as \xHH.
std::string shownBytes(std::string_view text);

}  // namespace diagnostics

}  // namespace qebpl::mkworkfile
