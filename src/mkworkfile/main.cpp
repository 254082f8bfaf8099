#include "mkworkfile/run.h"

int main(int argc, char** argv) {
  return qebpl::builder::runMkworkfile(argc, argv);
}
