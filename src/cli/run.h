// One whole run of the tool, callable from main, the tests and the fuzzer.
#pragma once

#include <cstdint>
#include <cstdio>

#include "format/line_text.h"
#include "io/output.h"

namespace qebpl {

inline constexpr int kExitListed = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitFailure = 2;

// Parses the command line, opens and checks the workfile and lists it into
// `out`; the reasons of failures and the warnings go to `messages` (null
// discards them). Returns the exit status; the caller flushes `out`.
int runTool(int argc, const char* const* argv, Output& out, std::FILE* messages);

// Checks the magic word and the master index of an open workfile and lists
// it in `seqtype`, with the dumps that `debugLevel` asks for; `fileName`
// names it in the messages. Closes `file`.
int listOpenWorkfile(std::FILE* file, const char* fileName, SeqType seqtype,
                     std::int32_t debugLevel, Output& out, std::FILE* messages);

// runTool into `out`, the Output of standard output, with its messages on
// standard error; a failed write to standard output is reported there too
// and gives status 2.
int runOnStandardOutput(int argc, const char* const* argv, Output& out);

}  // namespace qebpl
