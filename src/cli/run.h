// One whole run of the tool, and the listing of an open workfile that the
// tests, the fuzzers and the Python module call.
#pragma once

#include <cstdint>
#include <cstdio>

#include "format/line_text.h"
#include "io/output.h"

namespace qebpl {

inline constexpr int kExitListed = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitFailure = 2;

// Checks the magic word and the master index of an open workfile and lists
// it in `seqtype`, with the dumps that `debugLevel` asks for; `fileName`
// names it in the messages to `messages` (null discards them). Closes `file`
// and returns the exit status.
int listOpenWorkfile(std::FILE* file, const char* fileName, SeqType seqtype,
                     std::int32_t debugLevel, Output& out, std::FILE* messages);

// The whole run of the command line `argv`: its listing into `out`, the
// Output of standard output, and its messages on standard error; a failed
// write to standard output is reported there too and gives status 2.
int runOnStandardOutput(int argc, const char* const* argv, Output& out);

}  // namespace qebpl
