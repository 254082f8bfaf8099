#include "cli/run.h"

#include <cstdio>

#include "cli/diagnostics.h"
#include "cli/options.h"
#include "io/random_access_input.h"
#include "operations/list.h"
#include "operations/source.h"

namespace qebpl {

namespace {

// The failure exit: the message on standard output, then the reason of the
// failure when a read or the open failed with an error.
int failUnableToOpen(Output& out, const Diagnostics& diagnostics, const Failure& failure) {
  out.puts("Unable to open ");
  out.puts(diagnostics.fileName);
  out.put('\n');
  if (failure.error != 0) {
    out.flush();
    diagnostics.failed(failure);
  }
  return kExitFailure;
}

// Lists the file that `input` reads into `out`, with the messages of
// `diagnostics`; returns the exit status.
int listInput(RandomAccessInput& input, const Diagnostics& diagnostics, SeqType seqtype,
              std::int32_t debugLevel, Output& out) {
  const ListWarnings warnings{
      [&](const Damage& found) { diagnostics.damage(found); },
      [&](std::int32_t blocks, std::int32_t lines) { diagnostics.unnamedBlocks(blocks, lines); }};
  const Result<ListedFile> listed = listFile(input, {seqtype, debugLevel}, out, warnings);
  if (listed) {
    return kExitListed;
  }
  const Failure& failure = listed.failure();
  if (failure.finding) {  // of the opening
    if (failure.finding->kind == DamageKind::notAWorkfile) {
      out.puts("First word is not QEBPLOVEX2\n");
    }
    failUnableToOpen(out, diagnostics, failure);
    if (failure.error == 0) {
      out.flush();
      diagnostics.damage(*failure.finding);
    }
    return kExitFailure;
  }
  out.flush();
  diagnostics.failed(failure);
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
  const Diagnostics diagnostics{stderr, options.fileName};
  Result<Source> source = openSource(options.fileName, kHighestNamedByte);
  if (!source) {
    return failUnableToOpen(out, diagnostics, source.failure());
  }
  return listInput(*source.value(), diagnostics, options.seqtype, options.debugLevel, out);
}

}  // namespace

int listOpenWorkfile(std::FILE* file, const char* fileName, SeqType seqtype,
                     std::int32_t debugLevel, Output& out, std::FILE* messages) {
  RandomAccessInput input(file, kHighestNamedByte);
  return listInput(input, Diagnostics{messages, fileName}, seqtype, debugLevel, out);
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
