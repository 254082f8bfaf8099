/*
 * Turns a description into file bytes: the parser fills an image, which is copied out only when
 * parsing succeeds, so a failure leaves `bytes` as it was.
 */
#include "description/workfile_builder.h"

#include "description/description_parser.h"
#include "description/workfile_image.h"

namespace qebpl::builder {

bool buildWorkfile(std::string_view description, std::string& bytes, std::string& error,
                   std::vector<std::string>& warnings) {
  WorkfileImage image;
  if (!parseDescription(description, image, error, &warnings)) {
    return false;
  }
  bytes = image.bytes();
  return true;
}

// The warnings are collected locally and dropped.
bool buildWorkfile(std::string_view description, std::string& bytes, std::string& error) {
  std::vector<std::string> warnings;
  return buildWorkfile(description, bytes, error, warnings);
}

}  // namespace qebpl::builder
