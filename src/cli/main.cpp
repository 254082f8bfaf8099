#include "cli/run.h"
#include "io/output.h"

int main(int argc, char** argv) {
  qebpl::Output standardOutput;
  static_cast<void>(standardOutput.open("-"));  // standard output opens without fail
  return qebpl::runOnStandardOutput(argc, argv, standardOutput);
}
