// Runs the built mkworkfile from bash scripts in a scratch directory of the
// running test, for the tests of what it writes and of its check.
#pragma once

#include <string>

namespace qebpl::description::testing {

struct ScriptResult {
  int status = -1;  // the script's exit status, -1 when a signal ended it
  std::string out;
  std::string err;
};

// A fresh, empty scratch directory of the running test; `prefix` names the
// test file, and the process's number keeps runs in other builds apart.
std::string scratchDir(const std::string& prefix);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// The bytes of the workfile that `description` describes; a bad description
// fails the test.
std::string buildBytes(const std::string& description);
// Builds that workfile into `path`.
void writeWorkfile(const std::string& path, const std::string& description);

// Runs `script` with bash in `dir`, $MKWORKFILE naming the built mkworkfile.
ScriptResult runScript(const std::string& dir, const std::string& script);

}  // namespace qebpl::description::testing
