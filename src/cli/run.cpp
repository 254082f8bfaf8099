#include "cli/run.h"

#include <cstdio>
#include <cstring>

#include "cli/options.h"
#include "cli/workfile.h"

namespace qebpl {

namespace {

int failUnableToOpen(std::FILE* file, const char* fileName, Output& out) {
  out.puts("Unable to open ");
  out.puts(fileName);
  out.put('\n');
  if (file != nullptr) {
    static_cast<void>(std::fclose(file));  // read only: nothing to lose
  }
  return kExitFailure;
}

}  // namespace

int listOpenWorkfile(std::FILE* file, const char* fileName, SeqType seqtype, Output& out) {
  Workfile workfile;
  workfile.file = file;
  workfile.out = &out;
  // Every read is a whole PRU run into a buffer of its own: no read-ahead.
  static_cast<void>(std::setvbuf(file, nullptr, _IONBF, 0));

  readWords(file, workfile.header, kPruWords);
  char magic[16];
  wordText(workfile.header[0], 0, kWordChars, magic);
  if (std::strcmp(magic, kMagicText) != 0) {
    out.puts("First word is not QEBPLOVEX2\n");
    return failUnableToOpen(file, fileName, out);
  }
  if (readWords(file, workfile.masterIndex, kMasterIndexWords) <
      static_cast<std::size_t>(kPruBytes)) {
    return failUnableToOpen(file, fileName, out);
  }
  workfile.seqtype = seqtype;

  workfile.listWorkfile();
  static_cast<void>(std::fclose(file));
  return kExitListed;
}

int runTool(int argc, const char* const* argv, Output& out) {
  const Options options = parseOptions(argc, argv);
  if (options.usage) {
    out.puts(kUsageText);
    return kExitUsage;
  }
  std::FILE* file = std::fopen(options.fileName, "rb");
  if (file == nullptr) {
    return failUnableToOpen(file, options.fileName, out);
  }
  return listOpenWorkfile(file, options.fileName, options.seqtype, out);
}

namespace {

// Standard output's buffer, made before main runs.
Output standardOutput(stdout);

}  // namespace

int runOnStandardOutput(int argc, const char* const* argv) {
  Output& out = standardOutput;
  const int status = runTool(argc, argv, out);
  if (!out.flush()) {
    // Standard output is the broken stream: this is the one message for stderr.
    static_cast<void>(std::fputs("QEBPLList: error writing standard output\n", stderr));
    return kExitFailure;
  }
  return status;
}

}  // namespace qebpl
