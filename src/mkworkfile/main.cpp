/*
 * Passes the arguments to runMkworkfile and exits with the status it returns.
 */
#include "mkworkfile/run.h"

int main(int argc, char** argv) {
  return qebpl::mkworkfile::runMkworkfile(argc, argv);
}
