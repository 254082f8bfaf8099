// Describes any file in the builder's own language: what the lister reads as
// structure (magic, master entries, subindexes and their entries, text blocks
// and their line records), with comments that say where each lies, then every
// word that the structure does not give as a raw word, so that building the
// description gives the same bytes again.
#pragma once

#include <string>
#include <string_view>

namespace qebpl::builder {

// The description of `bytes`, at most kMaxFileBytes of them:
// buildWorkfile(describeWorkfile(bytes)) gives `bytes` again.
std::string describeWorkfile(std::string_view bytes);

}  // namespace qebpl::builder
