// Reads a workfile description, statement by statement, into the words it
// writes (see mkworkfile -help for the statements).
#pragma once

#include <string>
#include <string_view>

#include "workfile_image.h"

namespace qebpl::builder {

// Fills `image` from `description`. False, with `error` as
// "line N: what is wrong", at the first bad line.
bool parseDescription(std::string_view description, WorkfileImage& image, std::string& error);

}  // namespace qebpl::builder
