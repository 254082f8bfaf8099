// The command line of mkworkfile: build, describe, check, salvage, map, import a text, or print
// the help or the version.
#pragma once

#include <string>
#include <vector>

#include "format/line_text.h"

namespace qebpl::mkworkfile {

struct MkworkfileCommand {
  enum class Kind { help, version, build, describe, check, salvage, map, text, wrong };
  Kind kind = Kind::wrong;
  const char* input = nullptr;  // the description, the text, or the workfile to describe or map
  const char* output = "-";     // the workfile, the description or the page; "-" is standard output
  std::vector<const char*> files;   // the files to check, in the order given
  bool json = false;                // the check as JSON Lines
  SeqType style = SeqType::normal;  // of the text that -text imports
  std::string wrong;                // what is wrong with the command line
};

MkworkfileCommand parseMkworkfileCommand(int argc, const char* const* argv);

}  // namespace qebpl::mkworkfile
