// The command line of a run: options, file name and the usage text.
#pragma once

#include <cstdint>

#include "format/line_text.h"

namespace qebpl {

// The debug level of the run: above 0 adds the index dumps, above 2 also the
// text block dumps. Written only by parseOptions.
extern std::int32_t debugLevel;

struct Options {
  const char* fileName = "PWFILE";
  SeqType seqtype = SeqType::normal;
  bool usage = false;  // print the usage text and open nothing
};

inline constexpr char kUsageText[] =
    "QEBPLList: Displays the contents of an QEB PLOVEX workfile.\n"
    "Usage: QEBPLList [-d debug] [-s seqtype] [pwfile] \n"
    "where:\n"
    "debug     is the debug level, 0-3\n"
    "seqtype   selects the type of sequence numbers of beg of lines:\n"
    "          off      means none\n"
    "          normal   means no extra 0's; e.g. 123.05 (default).\n"
    "          full     means sequence numbers like 000123.050000.\n"
    "pwfile    is the name of an PLOVEX workfile.  Each 60-bit CDC word\n"
    "          should be stored in 64-bit words, in Intel byte order.\n"
    "          Default: PWFILE (of course).\n";

// The value of -d: leading white space, an optional sign, the digits up to the
// first other character; no digits give 0, and a number beyond the signed
// 32-bit range gives the nearest bound.
std::int32_t parseDebugValue(const char* value);

// Reads the arguments after the program name from left to right and sets
// debugLevel. An option that lacks its value sets the usage flag.
Options parseOptions(int argc, const char* const* argv);

}  // namespace qebpl
