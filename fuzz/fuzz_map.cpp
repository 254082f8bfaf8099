// The map of a file (mkworkfile -map) on arbitrary bytes: the whole input is
// the file. A run fails where the map does not account for the file's bytes
// as it must: every byte lies in a part or in one free run, never in both;
// the bytes that two parts or more cover are exactly the shared runs; a run
// called all zero holds only zeros and one not called so some other byte.
// Its findings must be the check's, each on a part or on the file, and its
// page must draw each part and hold no control byte but the line feed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "check/findings.h"
#include "fuzz_target.h"
#include "map/file_map.h"
#include "map/page_writer.h"
#include "operations/check.h"
#include "operations/map.h"
#include "operations/source.h"

namespace {

using qebpl::map::FileMap;

[[noreturn]] void fail(const std::string& what) {
  static_cast<void>(std::fprintf(stderr, "fuzz_map: %s\n", what.c_str()));
  std::abort();
}

std::string range(std::int64_t begin, std::int64_t end) {
  return "bytes " + std::to_string(begin) + "-" + std::to_string(end - 1);
}

// How many parts and free runs cover each stretch of the file, from the
// edges of both; fails on a stretch covered otherwise than the map says.
void checkCoverage(const FileMap& map, std::string_view file) {
  struct Edge {
    std::int64_t at;
    int parts;  // +1 or -1 of a part, 0 of a free run
    int free;   // +1 or -1 of a free run
  };
  std::vector<Edge> edges;
  for (const auto& part : map.parts) {
    if (part.inFile == 0) {
      continue;  // drawn nowhere in the map: outside the file, or after its end
    }
    if (part.drawnBegin() >= part.drawnEnd() ||
        part.drawnEnd() > static_cast<std::int64_t>(file.size())) {
      fail("a part lies at " + range(part.drawnBegin(), part.drawnEnd()) + " of a file of " +
           std::to_string(file.size()) + " bytes");
    }
    edges.push_back({part.drawnBegin(), 1, 0});
    edges.push_back({part.drawnEnd(), -1, 0});
  }
  for (const auto& run : map.free) {
    if (run.begin >= run.end) {
      fail("an empty free run at byte " + std::to_string(run.begin));
    }
    const auto bytes = file.substr(static_cast<std::size_t>(run.begin),
                                   static_cast<std::size_t>(run.end - run.begin));
    const bool zero = std::all_of(bytes.begin(), bytes.end(), [](char b) { return b == 0; });
    if (zero != run.zero) {
      fail("the free run of " + range(run.begin, run.end) + " is called " +
           (run.zero ? "all zero" : "not all zero"));
    }
    edges.push_back({run.begin, 0, 1});
    edges.push_back({run.end, 0, -1});
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.at < b.at; });
  std::vector<std::pair<std::int64_t, std::int64_t>> shared;
  int parts = 0;
  int free = 0;
  std::int64_t from = 0;
  for (std::size_t e = 0; e <= edges.size(); ++e) {
    const std::int64_t at = e < edges.size() ? edges[e].at : static_cast<std::int64_t>(file.size());
    if (at > from) {
      if (parts + free == 0 || free > 1 || (free == 1 && parts > 0)) {
        fail(range(from, at) + " lie in " + std::to_string(parts) + " parts and " +
             std::to_string(free) + " free runs");
      }
      if (parts > 1) {
        if (!shared.empty() && shared.back().second == from) {
          shared.back().second = at;
        } else {
          shared.emplace_back(from, at);
        }
      }
      from = at;
    }
    if (e < edges.size()) {
      parts += edges[e].parts;
      free += edges[e].free;
    }
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> said;
  for (const auto& run : map.shared) {
    if (!said.empty() && said.back().second == run.begin) {
      said.back().second = run.end;
    } else {
      said.emplace_back(run.begin, run.end);
    }
  }
  if (said != shared) {
    fail("the map shares " + std::to_string(said.size()) + " stretches of bytes, the parts " +
         std::to_string(shared.size()));
  }
}

// The map's findings against the check's, in the same words and order.
void checkFindings(const FileMap& map, std::string_view file) {
  qebpl::Source input = qebpl::sourceOfBytes(file, qebpl::kMostMappedBytes);
  const qebpl::Result<qebpl::CheckedFile> checked = qebpl::checkWorkfile(*input);
  if (!checked) {
    fail("the check failed where the map did not");
  }
  if (checked->findings.size() != map.findings.size()) {
    fail("the map has " + std::to_string(map.findings.size()) + " findings, the check " +
         std::to_string(checked->findings.size()));
  }
  for (std::size_t f = 0; f < map.findings.size(); ++f) {
    if (qebpl::damageText(map.findings[f]) != qebpl::damageText(checked->findings[f])) {
      fail("finding " + std::to_string(f) + " of the map is \"" +
           qebpl::damageText(map.findings[f]) + "\", of the check \"" +
           qebpl::damageText(checked->findings[f]) + "\"");
    }
    if (map.partOf(f) > map.parts.size()) {
      fail("finding " + std::to_string(f) + " is on no part");
    }
  }
}

// The page draws each part that the file holds or that lies outside it as
// one link, and holds no control byte but the line feed.
void checkPage(const FileMap& map) {
  std::string page;
  qebpl::map::writeMapPage(map, "fuzz", page);
  const auto control = std::find_if(page.begin(), page.end(), [](char c) {
    return (static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f;
  });
  if (control != page.end()) {
    fail("the page holds the control byte " + std::to_string(static_cast<unsigned char>(*control)) +
         " at byte " + std::to_string(control - page.begin()));
  }
  std::size_t drawn = 0;
  for (const auto& part : map.parts) {
    drawn += part.inFile > 0 || part.kind == qebpl::map::PartKind::outside ? 1 : 0;
  }
  // The map's drawing, whose links to the table are the drawn parts (the
  // findings above it link to their parts too).
  const std::size_t svg = page.find("<svg");
  const std::size_t svgEnd = page.find("</svg>", svg);
  if (svg == std::string::npos || svgEnd == std::string::npos) {
    fail("the page has no drawing");
  }
  std::size_t links = 0;
  for (std::size_t at = page.find("<a href=\"#p", svg); at < svgEnd;
       at = page.find("<a href=\"#p", at + 1)) {
    ++links;
  }
  if (links != drawn) {
    fail("the page draws " + std::to_string(links) + " parts of " + std::to_string(drawn));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  qebpl::Source input = qebpl::sourceOfBytes(file, qebpl::kMostMappedBytes);
  const qebpl::Result<FileMap> map = qebpl::mapFile(*input);
  if (!map) {
    fail("the map of bytes in memory failed");
  }
  checkCoverage(map.value(), file);
  checkFindings(map.value(), file);
  checkPage(map.value());
  return 0;
}
