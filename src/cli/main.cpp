#include "cli/run.h"

int main(int argc, char** argv) {
  return qebpl::runOnStandardOutput(argc, argv);
}
