// The workfile of a description, or of a text whose listing it is (the
// import), read a line at a time from a source of lines, so that only the
// image is held. Its warnings go to a list as they are found, in the order
// of the lines (line 0: of the whole input), also when the build fails.
#pragma once

#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include "format/line_text.h"
#include "language/description_reader.h"
#include "language/workfile_image.h"
#include "operations/failure.h"

namespace qebpl {

// Where the lines come from: each handed to `line`, newline and all (the last
// may have none), until it refuses one. False, with `error`, when a read
// failed.
using LineSource =
    std::function<bool(const std::function<bool(std::string_view)>& line, int& error)>;

// The lines of an open file; of a text in memory, which must outlive the
// source.
LineSource linesOfFile(std::FILE* file);
LineSource linesOfText(std::string_view text);

// Builds the workfile of a description. Failures: mistake (line and text)
// at the first bad line, a first line that begins with a UTF-8 byte order
// mark among them; workfileGiven, where the first line begins with the
// magic word of a workfile given in place of a description; readFailed.
Result<description::WorkfileImage> buildDescription(
    const LineSource& lines, std::vector<description::LineMessage>& warnings);

// Builds the workfile whose listing in `style` is the text of `lines`, one
// record a line. Failures: mistake at the first line that cannot be
// imported; readFailed.
Result<description::WorkfileImage> importText(const LineSource& lines, SeqType style,
                                              std::vector<description::LineMessage>& warnings);

}  // namespace qebpl
