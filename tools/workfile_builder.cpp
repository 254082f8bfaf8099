/*
 * Parses the description into word writes, then turns them into bytes; when parsing fails, `bytes`
 * keeps its old content.
 */
#include "workfile_builder.h"

#include "description_parser.h"
#include "workfile_image.h"

namespace qebpl::builder {

bool buildWorkfile(std::string_view description, std::string& bytes, std::string& error) {
  WorkfileImage image;
  if (!parseDescription(description, image, error)) {
    return false;
  }
  bytes = imageBytes(image);
  return true;
}

}  // namespace qebpl::builder
