#include "cli/run.h"

#include <cstdio>
#include <cstring>

#include "cli/options.h"
#include "cli/workfile.h"

namespace qebpl {

namespace {

int failUnableToOpen(Workfile& workfile, const char* fileName, Output& out) {
  out.puts("Unable to open ");
  out.puts(fileName);
  out.put('\n');
  if (workfile.file != nullptr) {
    std::fclose(workfile.file);
  }
  return kExitFailure;
}

}  // namespace

int runTool(int argc, const char* const* argv, Output& out) {
  const Options options = parseOptions(argc, argv);
  if (options.usage) {
    out.puts(kUsageText);
    return kExitUsage;
  }

  Workfile workfile;
  workfile.out = &out;
  workfile.file = std::fopen(options.fileName, "rb");
  if (workfile.file == nullptr) {
    return failUnableToOpen(workfile, options.fileName, out);
  }
  // Every read is a whole PRU run into a buffer of its own: no read-ahead.
  std::setvbuf(workfile.file, nullptr, _IONBF, 0);

  readWords(workfile.file, workfile.header, kPruWords);
  char magic[16];
  wordText(workfile.header[0], 0, kWordChars, magic);
  if (std::strcmp(magic, kMagicText) != 0) {
    out.puts("First word is not QEBPLOVEX2\n");
    return failUnableToOpen(workfile, options.fileName, out);
  }
  if (readWords(workfile.file, workfile.masterIndex, kMasterIndexWords) <
      static_cast<std::size_t>(kPruBytes)) {
    return failUnableToOpen(workfile, options.fileName, out);
  }
  workfile.seqtype = options.seqtype;

  workfile.listWorkfile();
  std::fclose(workfile.file);
  return kExitListed;
}

int runOnStandardOutput(int argc, const char* const* argv) {
  static Output out(stdout);
  const int status = runTool(argc, argv, out);
  if (!out.flush()) {
    std::fputs("QEBPLList: error writing standard output\n", stderr);
    return kExitFailure;
  }
  return status;
}

}  // namespace qebpl
