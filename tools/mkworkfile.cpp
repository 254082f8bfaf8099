// mkworkfile DESCRIPTION OUTPUT: builds a workfile from its text description.
#include <cstdio>
#include <cstring>
#include <string>

#include "mkworkfile_usage.h"
#include "workfile_builder.h"

namespace {

bool readAll(const char* name, std::string& text) {
  const bool isStdin = std::strcmp(name, "-") == 0;
  std::FILE* file = isStdin ? stdin : std::fopen(name, "rb");
  if (file == nullptr) {
    return false;
  }
  char buffer[65536];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, count);
  }
  const bool ok = std::ferror(file) == 0;
  if (!isStdin) {
    static_cast<void>(std::fclose(file));
  }
  return ok;
}

bool writeAll(const char* name, const std::string& bytes) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) {
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "-help") == 0) {
    static_cast<void>(std::fputs(qebpl::builder::kMkworkfileUsage, stdout));
    return 0;
  }
  if (argc != 3) {
    static_cast<void>(std::fputs(qebpl::builder::kMkworkfileUsage, stderr));
    return 2;
  }
  std::string description;
  if (!readAll(argv[1], description)) {
    static_cast<void>(std::fprintf(stderr, "mkworkfile: cannot read %s\n", argv[1]));
    return 1;
  }
  std::string bytes;
  std::string error;
  if (!qebpl::builder::buildWorkfile(description, bytes, error)) {
    static_cast<void>(std::fprintf(stderr, "mkworkfile: %s\n", error.c_str()));
    return 1;
  }
  if (!writeAll(argv[2], bytes)) {
    static_cast<void>(std::fprintf(stderr, "mkworkfile: cannot write %s\n", argv[2]));
    return 1;
  }
  return 0;
}
