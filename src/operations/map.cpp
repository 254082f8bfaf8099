/*
 * Makes the map while the check walks the file, so one pass yields both parts and findings, then
 * writes it as a page in memory.
 */
#include "operations/map.h"

#include <utility>

#include "map/page_writer.h"
#include "operations/check.h"
#include "operations/whole_input.h"

namespace qebpl {

Result<map::FileMap> mapFile(RandomAccessInput& input) {
  // Read to its end first, so a file over the limit fails before any walk.
  if (auto failure = readWhole(input, Failure::Kind::tooLongToMap, kMostMappedBytes)) {
    return *failure;
  }
  map::FileMapBuilder builder;
  Result<CheckedFile> checked = checkWorkfileWith(input, builder);
  if (!checked) {
    return checked.failure();
  }
  if (const int error = builder.finish(input, std::move(checked->findings), checked->bytes);
      error != 0) {
    return readFailure(input, error);
  }
  // Asked last, since the check and finish() read the input too.
  if (auto failure = unreadWhole(input)) {
    return *failure;
  }
  return builder.take();
}

Result<std::string> mapWorkfile(RandomAccessInput& input, std::string_view name) {
  Result<map::FileMap> mapped = mapFile(input);
  if (!mapped) {
    return mapped.failure();
  }
  std::string page;
  map::writeMapPage(mapped.value(), name, page);
  return page;
}

}  // namespace qebpl
