// Files opened by name ("-" names standard input) and read line by line: a
// description. A file read at any position is a RandomAccessInput
// (io/random_access_input.h).
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string_view>

namespace qebpl {

// The file `name` open for reading raw bytes, standard input for "-"; null,
// with errno, when it cannot be opened.
std::FILE* openInput(const char* name);

// Closes a file that openInput opened (standard input stays open).
void closeInput(std::FILE* file);

// Hands each line of `file` to `line`, its newline included (the last line
// may have none), until `line` returns false. False, with `error` set, when
// a read failed.
bool readLines(std::FILE* file, const std::function<bool(std::string_view)>& line, int& error);

}  // namespace qebpl
