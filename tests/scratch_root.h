// The one directory under which a test process makes its scratch files:
// $TMPDIR/qebpl-PID, made on first use and removed with all it holds when
// the process ends, so that a run of the tests leaves nothing behind.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qebpl::testing {

inline const std::string& scratchRoot() {
  // Never destroyed: the removal at exit runs after static objects are gone.
  static const std::string* const root = [] {
    auto* dir = new std::string(::testing::TempDir() + "qebpl-" + std::to_string(getpid()));
    mkdir(dir->c_str(), 0700);
    static_cast<void>(std::atexit([] {
      if (std::system(("rm -rf '" + scratchRoot() + "'").c_str()) != 0) {
        std::perror("rm -rf of the scratch directory");
      }
    }));
    return dir;
  }();
  return *root;
}

// The running test's name, as a file name: its suite and its name.
inline std::string testFileName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info == nullptr ? std::string("global")
                                     : std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    if (c == '<' || c == '>' || c == ' ' || c == '/') {
      c = '_';
    }
  }
  return name;
}

}  // namespace qebpl::testing
