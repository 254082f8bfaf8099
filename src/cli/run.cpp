#include "cli/run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/diagnostics.h"
#include "cli/options.h"
#include "cli/workfile.h"
#include "io/random_access_input.h"

namespace qebpl {

namespace {

// The reason of a failed read of `input`, or of the open when it is null.
void reportInputFailed(const Diagnostics& diagnostics, const RandomAccessInput* input, int error) {
  if (input != nullptr && input->copyFailed()) {
    diagnostics.copyFailed(temporaryDirectory(), error);
  } else {
    diagnostics.inputFailed(error);
  }
}

// The failure exit: the message on standard output, then the system's reason
// when a read or the open failed with an error.
int failUnableToOpen(Output& out, const Diagnostics& diagnostics, const RandomAccessInput* input,
                     int error) {
  out.puts("Unable to open ");
  out.puts(diagnostics.fileName);
  out.put('\n');
  if (error != 0) {
    out.flush();
    reportInputFailed(diagnostics, input, error);
  }
  return kExitFailure;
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

  if (const ListedWalk opening = readOpening(input, workfile.header, workfile.masterIndex);
      opening.opening) {
    if (opening.opening->kind == DamageKind::notAWorkfile) {
      out.puts("First word is not QEBPLOVEX2\n");
    }
    failUnableToOpen(out, diagnostics, &input, opening.error);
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
    reportInputFailed(diagnostics, &input, workfile.readError);
    return kExitFailure;
  }
  return kExitListed;
}

int runTool(int argc, const char* const* argv, Output& out, std::FILE* messages) {
  const Options options = parseOptions(argc, argv);
  if (options.usage) {
    out.puts(kUsageText);
    reportArgumentFault(options, messages);
    return kExitUsage;
  }
  warnOfOptions(options, argv, messages);
  errno = 0;
  std::FILE* file = std::fopen(options.fileName, "rb");
  if (file == nullptr) {
    const int error = errno != 0 ? errno : ENOENT;
    return failUnableToOpen(out, Diagnostics{messages, options.fileName}, nullptr, error);
  }
  return listOpenWorkfile(file, options.fileName, options.seqtype, options.debugLevel, out,
                          messages);
}

int runOnStandardOutput(int argc, const char* const* argv, Output& out) {
  const int status = runTool(argc, argv, out, stderr);
  if (!out.flush()) {
    reportOutputFailed();
    return kExitFailure;
  }
  return status;
}

}  // namespace qebpl
