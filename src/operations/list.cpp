/*
 * Nothing goes to `out` until the opening has been read without a finding; from there one Workfile
 * does the whole listing and its state tells how it went.
 */
#include "operations/list.h"

#include "check/opening.h"

namespace qebpl {

Result<ListedFile> listFile(RandomAccessInput& input, const ListSettings& settings, Output& out,
                            const ListWarnings& warnings) {
  Workfile workfile;
  workfile.file = &input;
  workfile.out = &out;
  workfile.warnings = &warnings;
  workfile.debugLevel = settings.debugLevel;
  if (const ListedWalk opening = readOpening(input, workfile.buffers); opening.opening) {
    // A read error decides the kind before notListed can; the finding travels with either.
    Failure failure =
        opening.error != 0 ? readFailure(input, opening.error) : Failure(Failure::Kind::notListed);
    failure.finding = opening.opening;
    return failure;
  }
  workfile.seqtype = settings.seqtype;
  workfile.listWorkfile();
  if (workfile.readError != 0) {
    return readFailure(input, workfile.readError);
  }
  return ListedFile{workfile.linesListed};
}

}  // namespace qebpl
