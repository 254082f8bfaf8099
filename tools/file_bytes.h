// Whole files read and written by mkworkfile; "-" names standard input or
// standard output. A failure leaves errno as the system set it.
#pragma once

#include <string>

namespace qebpl::builder {

// Reads the file `name` into `bytes`; at most `limit` bytes, false (errno
// EFBIG) for a longer one.
bool readFileBytes(const char* name, std::size_t limit, std::string& bytes);

bool writeFileBytes(const char* name, const std::string& bytes);

}  // namespace qebpl::builder
