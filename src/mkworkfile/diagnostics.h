// Every line that mkworkfile writes to standard error, GNU style: the
// program, the file as named on the command line ("-" for standard input or
// output), the line of a description where there is one, and what happened.
// Each is written by io/messages.h, shown safely on a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "operations/failure.h"

namespace qebpl::mkworkfile {

// The exit statuses of mkworkfile: success (and -help), and every failure,
// a wrong command line included.
inline constexpr int kMkworkfileDone = 0;
inline constexpr int kMkworkfileFailed = 2;

namespace diagnostics {

// Each writes its one line, whose text stands in diagnostics.cpp.

// What is wrong with the command line.
void wrongUse(std::string_view what);
// NAME and the text of the system's error number.
void fileFailed(const char* name, int error);
// A failed write: of standard output for "-", else as fileFailed.
void outputFailed(const char* name, int error);
// The file that is to replace the output cannot be made beside it.
void temporaryFailed(const char* name, const char* directory, int error);
// A description whose first word is the magic word.
void workfileGiven(const char* name);
void sameFile(const char* outputName);
// What an operation on `name` failed with, in the words of failureText.
void failed(const char* name, const Failure& failure);
// The warning of a salvage that leaves `count` text blocks out of its index.
void blocksLeftOut(const char* name, std::size_t count);
// The salvage of `name` finds no text block, in the index or by its records.
void noTextBlockFound(const char* name);
// After a check that found a damaged or unreadable file.
void checkSummary(std::size_t files, std::size_t sound, std::size_t damaged,
                  std::size_t unreadable);

// "mkworkfile: FILE:LINE: MESSAGE", for a warning or a mistake of a
// description (MESSAGE begins "warning: " for a warning). Every byte of
// MESSAGE that is not printable ASCII, in a token that it quotes, is shown as
// \xHH, so that the message is seen whole and sends nothing to a terminal.
void atLine(const char* file, std::size_t line, std::string_view message);
// "mkworkfile: FILE: MESSAGE", the same for a message of the whole file.
void ofFile(const char* file, std::string_view message);

}  // namespace diagnostics

}  // namespace qebpl::mkworkfile
