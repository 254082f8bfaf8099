// mkworkfile DESCRIPTION OUTPUT: builds a workfile from its text description;
// mkworkfile -describe WORKFILE [DESCRIPTION]: describes any file as a text
// that builds the same bytes again. The output is replaced whole or not at
// all, and never names the file being read.
#pragma once

#include "mkworkfile/command.h"

namespace qebpl::mkworkfile {

// A whole run of mkworkfile on its arguments; returns the exit status.
int runMkworkfile(int argc, const char* const* argv);

}  // namespace qebpl::mkworkfile
