/*
 * Turns a description into file bytes by way of a local image.
 */
#include "language/build_workfile.h"

#include "language/description_reader.h"
#include "language/workfile_image.h"

namespace qebpl::description {

bool buildWorkfile(std::string_view description, std::string& bytes, std::string& error,
                   std::vector<std::string>* warnings) {
  WorkfileImage image;
  // On failure `bytes` stays untouched, yet `warnings` still gains those found before the bad
  // line.
  if (!parseDescription(description, image, error, warnings)) {
    return false;
  }
  bytes = image.bytes();
  return true;
}

}  // namespace qebpl::description
