// Replays fuzz inputs through the fuzz target without libFuzzer: every file
// named on the command line, and every regular file of every directory named
// there, in name order. Fails when there is nothing to replay.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz_target.h"

namespace {

namespace fs = std::filesystem;

bool readFile(const fs::path& path, std::vector<std::uint8_t>& bytes) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  std::ifstream file(path, std::ios::binary);
  if (error || !file) {
    return false;
  }
  bytes.resize(size);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  return file.gcount() == static_cast<std::streamsize>(size);
}

// The files that `argument` names: itself, or the regular files in it.
bool collect(const fs::path& argument, std::vector<fs::path>& inputs) {
  std::error_code error;
  if (!fs::is_directory(argument, error)) {
    inputs.push_back(argument);
    return true;
  }
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(argument, error)) {
    if (entry.is_regular_file(error)) {
      found.push_back(entry.path());
    }
  }
  if (error) {
    static_cast<void>(
        std::fprintf(stderr, "fuzz_replay: cannot read directory %s\n", argument.c_str()));
    return false;
  }
  std::sort(found.begin(), found.end());
  inputs.insert(inputs.end(), found.begin(), found.end());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    if (!collect(argv[i], inputs)) {
      return 1;
    }
  }
  for (const fs::path& input : inputs) {
    std::vector<std::uint8_t> bytes;
    if (!readFile(input, bytes)) {
      static_cast<void>(std::fprintf(stderr, "fuzz_replay: cannot read %s\n", input.c_str()));
      return 1;
    }
    std::printf("replaying %s (%zu bytes)\n", input.c_str(), bytes.size());
    static_cast<void>(std::fflush(stdout));  // names the input that brings a crash
    // An exact copy, so that a read past the input's end is caught.
    const std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(exact.data(), exact.size());
  }
  std::printf("replayed %zu inputs\n", inputs.size());
  if (inputs.empty()) {
    static_cast<void>(std::fputs("fuzz_replay: no input to replay\n", stderr));
    return 1;
  }
  return 0;
}
