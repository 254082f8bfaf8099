// Runs the built QEBPLList as a process and captures what it writes, and
// writes workfiles from their text descriptions for it to read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qebpl::testing {

// A workfile's index down to one text block: the master entry 0 names the
// subindex at PRU 3, whose entry 1 names the text block 6. The block's
// records follow a "block 6" statement.
inline constexpr char kOneBlock[] = R"(
magic
master 0 pru=3 key=1
subindex 3
entry 1 pru=6 key=1
)";

struct ToolResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;  // standard output, every byte
  std::string err;  // standard error, every byte
};

// Runs QEBPLList with `args` in the directory `dir` (the test's scratch
// directory when empty).
ToolResult runQebplList(const std::vector<std::string>& args, const std::string& dir = "");

// Runs `script` with bash in the test's scratch directory; $QEBPLLIST names
// the built tool there.
ToolResult runShell(const std::string& script);

// The argument vector for exec: the built tool, then `args`; it points into
// `args`, which must outlive it.
std::vector<char*> toolArgv(const std::vector<std::string>& args);

// A fresh scratch directory for the running test.
std::string scratchDir();

// Builds the workfile that `description` describes into `name` in the
// scratch directory and returns its path; a bad description fails the test.
std::string writeWorkfile(std::string_view description, const std::string& name = "wf");

}  // namespace qebpl::testing
