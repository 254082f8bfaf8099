// The command line of mkworkfile: build, describe, check, salvage, or print the help
// or the version.
#pragma once

#include <string>
#include <vector>

namespace qebpl::mkworkfile {

struct MkworkfileCommand {
  enum class Kind { help, version, build, describe, check, salvage, wrong };
  Kind kind = Kind::wrong;
  const char* input = nullptr;     // the description, or the workfile to describe
  const char* output = "-";        // the workfile, or the description; "-" is standard output
  std::vector<const char*> files;  // the files to check, in the order given
  std::string wrong;               // what is wrong with the command line
};

MkworkfileCommand parseMkworkfileCommand(int argc, const char* const* argv);

}  // namespace qebpl::mkworkfile
