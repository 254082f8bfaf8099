// The command line of a run: options, file name and the usage text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "format/line_text.h"

namespace qebpl {

struct Options {
  const char* fileName = "PWFILE";
  SeqType seqtype = SeqType::normal;
  // The debug level of the run: above 0 adds the index dumps, above 2 also
  // the text block dumps.
  std::int32_t debugLevel = 0;
  bool usage = false;  // print the usage text and open nothing
  // What is wrong with the first argument at fault, for the line after the
  // usage text ("unknown option -x"); empty when none is (-help, --help and
  // -h ask for the usage text and are not wrong).
  std::string fault;
  // The value of the -d in force when it is not wholly a number.
  const char* debugNotANumber = nullptr;
  std::vector<const char*> replacedNames;  // the file names before the last one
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

// Reads the arguments after the program name from left to right. An option
// that lacks its value sets the usage flag. The value of -d converts as an
// editor's number does: leading white space, an optional sign, the digits up
// to the first other character; no digits give 0, and a number beyond the
// signed 32-bit range gives the nearest bound.
Options parseOptions(int argc, const char* const* argv);

// With the usage text: "QEBPLList: unknown option ARG", "QEBPLList: -s
// takes off, normal or full, not VALUE" or "QEBPLList: -d needs a value" (or
// -s), for the first argument at fault; nothing when there is none.
void reportArgumentFault(const Options& options, std::FILE* messages);

// Before a listing: "QEBPLList: warning: NAME: not listed: only the last file
// named is listed" for each file name that a later one replaced, then
// "QEBPLList: warning: -d VALUE is not a number: debug level N" when the -d
// in force is not wholly a number.
void warnOfOptions(const Options& options, std::FILE* messages);

}  // namespace qebpl
