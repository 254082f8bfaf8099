// Describes any file in the builder's own language: what the lister reads as
// structure (magic, master entries, subindexes and their entries, text blocks
// and their line records), with comments that say where each lies, then every
// word that the structure does not give as a raw word, so that building the
// description gives the same bytes again.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qebpl::builder {

// Takes the next piece of a description; false stops the description.
using DescriptionSink = std::function<bool(std::string_view)>;

class FileWords;

// Writes the description of the words of `file`, at most kMaxFileBytes of
// them, into `put`, piece by piece, so that it is never held whole; false
// when `put` refused a piece. buildWorkfile of the pieces gives the file's
// bytes again (where reading the file failed, file.error() says so).
bool describeWorkfile(const FileWords& file, const DescriptionSink& put);

// Writes the description of `bytes`, at most kMaxFileBytes of them, into
// `put`, piece by piece, so that it is never held whole; false when `put`
// refused a piece. buildWorkfile of the pieces gives `bytes` again.
bool describeWorkfile(std::string_view bytes, const DescriptionSink& put);

// The whole description as one text.
std::string describeWorkfile(std::string_view bytes);

}  // namespace qebpl::builder
