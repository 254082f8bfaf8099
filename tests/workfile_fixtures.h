// What the describer's tests share: files read whole, workfiles built from
// their descriptions, and numbers for generated workfiles that are the same
// on every platform.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "language/build_workfile.h"

namespace qebpl::fixtures {

inline std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << "cannot read " << path;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The bytes that `description` describes; a bad description fails the test.
inline std::string build(const std::string& description) {
  std::string bytes;
  std::string error;
  EXPECT_TRUE(description::buildWorkfile(description, bytes, error)) << error << "\n"
                                                                     << description;
  return bytes;
}

// The engine's own numbers, which are the same on every platform (the
// standard distributions are not).
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  std::uint64_t below(std::uint64_t n) { return engine_() % n; }
  bool oneIn(std::uint64_t n) { return below(n) == 0; }
  std::uint64_t word() { return engine_(); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace qebpl::fixtures
