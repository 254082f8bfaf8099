#include "operations/map.h"

#include <utility>

#include "map/page_writer.h"
#include "operations/check.h"

namespace qebpl {

Result<map::FileMap> mapFile(RandomAccessInput& input) {
  if (!input.readToEnd()) {
    if (input.tooLong()) {
      Failure tooLong(Failure::Kind::tooLongToMap);
      tooLong.bytes = kMostMappedBytes;
      return tooLong;
    }
    return readFailure(input, input.error());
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
  if (input.error() != 0) {
    return readFailure(input, input.error());
  }
  if (input.endedAt() < input.size()) {
    Failure shrank(Failure::Kind::shrank);
    shrank.bytes = input.size();
    shrank.endedAt = input.endedAt();
    return shrank;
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
