// The listing of a workfile, as QEBPLList writes it: the opening read and
// checked, then every line record the walk reaches, with the dumps that the
// debug level asks for, into an output; the warnings to their sink as the
// walk meets what they tell of.
#pragma once

#include <cstdint>

#include "format/line_text.h"
#include "io/output.h"
#include "io/random_access_input.h"
#include "operations/failure.h"
#include "operations/workfile.h"

namespace qebpl {

struct ListSettings {
  SeqType seqtype = SeqType::normal;
  std::int32_t debugLevel = 0;  // above 0 the index dumps, above 2 also the block dumps
};

struct ListedFile {
  std::uint64_t lines = 0;
};

// Lists the file that `input` reads into `out`. Fails where the lister
// lists nothing: notListed with the finding of the opening (not a workfile,
// an incomplete master index); readFailed or copyFailed where a read of the
// opening failed (with that finding, which the zeros of the failed read
// make) or a read of the walk (what was listed before stays in `out`).
Result<ListedFile> listFile(RandomAccessInput& input, const ListSettings& settings, Output& out,
                            const ListWarnings& warnings);

}  // namespace qebpl
