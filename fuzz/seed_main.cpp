// Makes one binary fuzz seed: the options byte that the seed's description
// asks for, then the workfile built from that description.
//
//   fuzz_seed DESCRIPTION WORKFILE SEED
//
// A description asks for options in a comment line of its own,
//   # fuzz options: -s full -d 0
// naming a sequence style and a debug level that the options byte can give
// (harness_options.h); without one the seed runs with -s normal -d 3.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "harness_options.h"

namespace {

constexpr char kOptionsComment[] = "# fuzz options:";

bool readFile(const char* path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

// The options byte of the description's options comment, or the default.
bool optionsOf(const std::string& description, std::uint8_t& options, std::string& error) {
  options = qebpl::fuzz::kDefaultOptionsByte;
  std::istringstream lines(description);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(kOptionsComment, 0) != 0) {
      continue;
    }
    std::istringstream words(line.substr(sizeof kOptionsComment - 1));
    std::string style = "normal";
    std::string level = "3";
    for (std::string option, value; words >> option;) {
      if ((option != "-s" && option != "-d") || !(words >> value)) {
        error = "bad options comment: " + line;
        return false;
      }
      (option == "-s" ? style : level) = value;
    }
    if (!qebpl::fuzz::optionsByteFor(style.c_str(), level.c_str(), options)) {
      error = "no options byte gives -s ";
      error += style;
      error += " -d ";
      error += level;
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    static_cast<void>(std::fputs("usage: fuzz_seed DESCRIPTION WORKFILE SEED\n", stderr));
    return 2;
  }
  std::string description;
  std::string workfile;
  if (!readFile(argv[1], description) || !readFile(argv[2], workfile)) {
    static_cast<void>(std::fprintf(stderr, "fuzz_seed: cannot read %s or %s\n", argv[1], argv[2]));
    return 1;
  }
  std::uint8_t options = 0;
  std::string error;
  if (!optionsOf(description, options, error)) {
    static_cast<void>(std::fprintf(stderr, "fuzz_seed: %s: %s\n", argv[1], error.c_str()));
    return 1;
  }
  std::ofstream seed(argv[3], std::ios::binary | std::ios::trunc);
  // Every seed is also listed forward only, so that replaying the corpus
  // compares the two ways of reading each seed.
  seed.put(static_cast<char>(options | qebpl::fuzz::kForwardOnlyBit));
  seed.write(workfile.data(), static_cast<std::streamsize>(workfile.size()));
  seed.close();
  if (!seed) {
    static_cast<void>(std::fprintf(stderr, "fuzz_seed: cannot write %s\n", argv[3]));
    return 1;
  }
  return 0;
}
