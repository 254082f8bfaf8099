// mkworkfile DESCRIPTION OUTPUT: builds a workfile from its text description;
// mkworkfile -describe WORKFILE [DESCRIPTION]: describes any file as a text
// that builds the same bytes again.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "mkworkfile_command.h"
#include "mkworkfile_usage.h"
#include "workfile_builder.h"
#include "workfile_describer.h"
#include "workfile_image.h"

namespace {

using qebpl::builder::MkworkfileCommand;

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitWrongUse = 2;

int fail(const char* what, const char* name) {
  static_cast<void>(
      std::fprintf(stderr, "mkworkfile: %s %s: %s\n", what, name, std::strerror(errno)));
  return kExitFailed;
}

int build(const MkworkfileCommand& command) {
  std::string description;
  if (!qebpl::builder::readFileBytes(command.input, std::string().max_size(), description)) {
    return fail("cannot read", command.input);
  }
  std::string bytes;
  std::string error;
  std::vector<std::string> warnings;
  const bool built = qebpl::builder::buildWorkfile(description, bytes, error, warnings);
  for (const std::string& warning : warnings) {
    static_cast<void>(std::fprintf(stderr, "mkworkfile: %s\n", warning.c_str()));
  }
  if (!built) {
    static_cast<void>(std::fprintf(stderr, "mkworkfile: %s\n", error.c_str()));
    return kExitFailed;
  }
  if (!qebpl::builder::writeFileBytes(command.output, bytes)) {
    return fail("cannot write", command.output);
  }
  return kExitDone;
}

int describe(const MkworkfileCommand& command) {
  std::string bytes;
  if (!qebpl::builder::readFileBytes(command.input, qebpl::builder::kMaxFileBytes, bytes)) {
    if (errno == EFBIG) {
      static_cast<void>(std::fprintf(
          stderr,
          "mkworkfile: cannot describe %s: longer than %llu bytes, the most a description builds\n",
          command.input, static_cast<unsigned long long>(qebpl::builder::kMaxFileBytes)));
      return kExitFailed;
    }
    return fail("cannot read", command.input);
  }
  if (!qebpl::builder::writeFileBytes(command.output, qebpl::builder::describeWorkfile(bytes))) {
    return fail("cannot write", command.output);
  }
  return kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
  const MkworkfileCommand command = qebpl::builder::parseMkworkfileCommand(argc, argv);
  switch (command.kind) {
    case MkworkfileCommand::Kind::help:
      static_cast<void>(std::fputs(qebpl::builder::kMkworkfileUsage, stdout));
      return std::fflush(stdout) == 0 ? kExitDone : kExitFailed;
    case MkworkfileCommand::Kind::build:
      return build(command);
    case MkworkfileCommand::Kind::describe:
      return describe(command);
    case MkworkfileCommand::Kind::wrong:
      break;
  }
  static_cast<void>(std::fprintf(stderr, "mkworkfile: %s (mkworkfile -help shows the usage)\n",
                                 command.wrong.c_str()));
  return kExitWrongUse;
}
