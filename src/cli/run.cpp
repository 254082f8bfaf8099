#include "cli/run.h"

#include <cerrno>
#include <cstdio>

#include "cli/diagnostics.h"
#include "cli/options.h"
#include "cli/workfile.h"
#include "io/random_access_input.h"

namespace qebpl {

namespace {

// The failure exit: the message on standard output, then the system's reason
// when a read or the open failed with an error (`copyFailed`: the copy of a
// stream).
int failUnableToOpen(Output& out, const Diagnostics& diagnostics, int error, bool copyFailed) {
  out.puts("Unable to open ");
  out.puts(diagnostics.fileName);
  out.put('\n');
  if (error != 0) {
    out.flush();
    diagnostics.inputFailed(error, copyFailed);
  }
  return kExitFailure;
}

// Parses the command line, opens and checks the workfile and lists it into
// `out`, with the reasons of failures and the warnings on standard error;
// returns the exit status.
int listNamedWorkfile(int argc, const char* const* argv, Output& out) {
  const Options options = parseOptions(argc, argv);
  if (options.usage) {
    out.puts(kUsageText);
    reportArgumentFault(options, stderr);
    return kExitUsage;
  }
  warnOfOptions(options, stderr);
  errno = 0;
  std::FILE* file = std::fopen(options.fileName, "rb");
  if (file == nullptr) {
    const int error = errno != 0 ? errno : ENOENT;
    return failUnableToOpen(out, Diagnostics{stderr, options.fileName}, error, false);
  }
  return listOpenWorkfile(file, options.fileName, options.seqtype, options.debugLevel, out, stderr);
}

}  // namespace

int listOpenWorkfile(std::FILE* file, const char* fileName, SeqType seqtype,
                     std::int32_t debugLevel, Output& out, std::FILE* messages) {
  RandomAccessInput input(file, kHighestNamedByte);
  const Diagnostics diagnostics{messages, fileName};
  Workfile workfile;
  workfile.file = &input;
  workfile.out = &out;
  workfile.diagnostics = &diagnostics;
  workfile.debugLevel = debugLevel;

  if (const ListedWalk opening = readOpening(input, workfile.buffers); opening.opening) {
    if (opening.opening->kind == DamageKind::notAWorkfile) {
      out.puts("First word is not QEBPLOVEX2\n");
    }
    failUnableToOpen(out, diagnostics, opening.error, input.copyFailed());
    if (opening.error == 0) {
      out.flush();
      diagnostics.damage(*opening.opening);
    }
    return kExitFailure;
  }
  workfile.seqtype = seqtype;
  workfile.listWorkfile();
  if (workfile.readError != 0) {
    out.flush();
    diagnostics.inputFailed(workfile.readError, input.copyFailed());
    return kExitFailure;
  }
  return kExitListed;
}

int runOnStandardOutput(int argc, const char* const* argv, Output& out) {
  const int status = listNamedWorkfile(argc, argv, out);
  if (!out.flush()) {
    reportOutputFailed();
    return kExitFailure;
  }
  return status;
}

}  // namespace qebpl
