#include <cstdio>

#include "cli/run.h"
#include "io/output.h"

int main(int argc, char** argv) {
  qebpl::Output standardOutput(stdout);  // the only buffer of standard output
  return qebpl::runOnStandardOutput(argc, argv, standardOutput);
}
