/*
 * Builds workfiles from descriptions and runs bash scripts against the built program, giving back
 * the exit status and both output streams as strings. writeWorkfile passes the result of
 * buildBytes to writeFile; runScript stores its script in the directory and reads the captured
 * streams back with readFile. That directory must exist first, which scratchDir sees to.
 */
#include "mkworkfile_script.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "language/build_workfile.h"
#include "scratch_root.h"

namespace qebpl::description::testing {

using qebpl::testing::scratchRoot;
using qebpl::testing::testFileName;

std::string scratchDir(const std::string& prefix) {
  std::string dir = scratchRoot() + "/" + prefix + "." + testFileName();
  const int made = std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
  EXPECT_EQ(made, 0) << dir;
  return dir;
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are flushed before a
  // command reads the file.
  std::ofstream(path, std::ios::binary) << bytes;
}

ScriptResult runScript(const std::string& dir, const std::string& script) {
  writeFile(dir + "/.script", script + "\n");
  const std::string command =
      "cd '" + dir + "' && MKWORKFILE='" MKWORKFILE_PATH "' bash .script >.out 2>.err";
  const int status = std::system(command.c_str());
  ScriptResult result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = readFile(dir + "/.out");
  result.err = readFile(dir + "/.err");
  return result;
}

std::string buildBytes(const std::string& description) {
  std::string bytes;
  std::string error;
  EXPECT_TRUE(buildWorkfile(description, bytes, error)) << error << "\n" << description;
  return bytes;
}

void writeWorkfile(const std::string& path, const std::string& description) {
  writeFile(path, buildBytes(description));
}

}  // namespace qebpl::description::testing
