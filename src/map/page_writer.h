// The page of a file's map: one self-contained HTML5 document, inline SVG
// and CSS, no script, nothing it asks for beyond itself (its links go to
// its own #fragments). It holds:
//
// - a heading: the file's name, its size in bytes and PRUs, and the verdict,
//   OK or the check's findings in its words, each linked to its part (those
//   of the opening to the header PRU or the master index, a last word cut
//   short to the map);
// - the map: the file's bytes in cells of 512 (one PRU by position),
//   kCellsPerRow a row (more for a larger file, file_map.h), each part drawn
//   by its share of the cells it covers, one shape a row; bytes two parts
//   share hatched over them, a part with findings outlined; the parts named
//   outside the file in a row of their own below; a legend that names every
//   colour;
// - on each part a tooltip (SVG <title>) and a link to its row of the table
//   of the parts, in walk order and then the found blocks.
//
// Each drawn part is an element with data-kind (partKindName, or "free" for
// bytes no part covers, with data-free "zero" or "nonzero"), data-pru (the
// PRU that names the part; none on free bytes, which nothing names) and,
// where it has findings, data-findings (their count).
#pragma once

#include <string>
#include <string_view>

#include "map/file_map.h"

namespace qebpl::map {

// Appends the page of `map`, of the file called `name`, to `page`.
void writeMapPage(const FileMap& map, std::string_view name, std::string& page);

}  // namespace qebpl::map
