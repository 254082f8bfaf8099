// Runs a piece of output code against an in-memory stream and returns the
// bytes it wrote.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "io/output.h"

namespace qebpl::testing {

template <typename Write>
std::string capture(Write write) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&data, &size);
  {
    const auto out = std::make_unique<Output>(stream);
    write(*out);
    out->flush();
  }
  static_cast<void>(std::fclose(stream));
  std::string bytes(data, size);
  std::free(data);
  return bytes;
}

}  // namespace qebpl::testing
