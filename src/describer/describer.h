// Describes any file in the builder's own language: what the lister reads as
// structure (magic, master entries, subindexes and their entries, text blocks
// and their line records), with comments that say where each lies, then every
// word that the structure does not give as a raw word, so that building the
// description gives the same bytes again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "format/file_positions.h"

namespace qebpl {
class RandomAccessInput;
}  // namespace qebpl

namespace qebpl::description {

// Takes the next piece of a description; false stops the description.
using DescriptionSink = std::function<bool(std::string_view)>;

// What a description says beyond what the describer finds in the file.
struct DescriptionNotes {
  std::string heading;           // whole comment lines in place of the first ones
  std::string comments;          // whole comment lines after the opening's
  std::vector<Pru> foundBlocks;  // in order: the blocks found by their records
};

// Writes the description of the words of `file`, at most kMaxFileBytes of
// them, with `notes` among its comments, into `put`, piece by piece, so that
// it is never held whole; false when `put` refused a piece. buildWorkfile of
// the pieces gives the file's bytes again (where reading the file failed,
// file.error() says so).
bool describeWorkfile(RandomAccessInput& file, const DescriptionSink& put,
                      const DescriptionNotes& notes = {});

// The whole description of `bytes`, at most kMaxFileBytes of them, as one
// text.
std::string describeWorkfile(std::string_view bytes);

}  // namespace qebpl::description
