/*
 * Writes a finished FileMap as one HTML page, with its style and an SVG drawing inside, appended
 * to a string. PageWriter goes once through heading, drawing, legend and table, which append to
 * the same string, so the order of the calls is the order of the page. The part number ties the
 * sections together: a table row has it in its id, and the links of findings and drawn parts lead
 * there. The file's name, its line text, the tooltips and the finding texts pass through
 * appendHtmlText on their way in.
 */
#include "map/page_writer.h"

#include <algorithm>
#include <charconv>

#include "check/findings.h"
#include "format/line_text.h"
#include "format/part_name.h"
#include "map/html_text.h"

namespace qebpl::map {

namespace {

// The drawing, in CSS pixels: the labels of the rows, then the cells of a
// row, kMapWidth wide whatever their number.
constexpr double kLabelWidth = 76;
constexpr double kMapWidth = 1024;
constexpr double kRowHeight = 14;
constexpr double kRowStep = 18;
constexpr double kTop = 4;
// The row of the parts named outside the file: boxes of one width.
constexpr double kBoxWidth = 96;
// 1024 / 96 is 10.67, cut to 10 whole boxes.
constexpr int kBoxesPerRow = static_cast<int>(kMapWidth / kBoxWidth);

// The colours, of the palette of Okabe and Ito, which people with the
// common colour-vision deficiencies tell apart, with greys; the legend
// names each.
struct Colour {
  // Matches the data-kind or data-free attribute that the drawing writes, so a kind's name has to
  // be spelled here as partKindName() gives it; otherwise its shapes lose their colour.
  const char* selector;
  const char* value;
  const char* name;
  const char* meaning;
};
constexpr Colour kColours[] = {
    {"[data-kind=header]", "#0072B2", "blue", "the header PRU (PRU 1)"},
    {"[data-kind=master]", "#CC79A7", "reddish purple", "the master index (PRU 2)"},
    {"[data-kind=subindex]", "#E69F00", "orange", "a subindex (3 PRUs)"},
    {"[data-kind=block]", "#56B4E9", "sky blue", "a text block an index entry names (16 PRUs)"},
    {"[data-kind=found]", "#009E73", "bluish green",
     "a text block no entry names, found by its records (up to its word limit)"},
    {"[data-free=zero]", "#E4E4E4", "light grey", "bytes no part covers, all zero"},
    {"[data-free=nonzero]", "#F0E442", "yellow", "bytes no part covers, not all zero"},
    {"[data-kind=outside]", "#7F7F7F", "grey",
     "a part an entry names outside the file (past its end, or PRU 0)"},
};
constexpr char kHatchName[] = "black hatching";
constexpr char kOutlineColour[] = "#D55E00";
constexpr char kOutlineName[] = "vermillion outline";

void number(std::string& page, std::int64_t value) {
  // Room for the longest value, 20 characters with its sign. to_chars writes no ending NUL, so the
  // length comes from the pointer it returns.
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  page.append(digits, static_cast<std::size_t>(end - digits));
}

// A coordinate with at most two decimals, trailing zeros dropped; the map
// writes thousands of them, so without printf.
void coordinate(std::string& page, double value) {
  // Half a hundredth is added away from zero and the rest cut off: 4.567 becomes 456.7 + 0.5, cut
  // to 457 and written 4.57.
  const auto hundredths = static_cast<std::int64_t>(value * 100 + (value < 0 ? -0.5 : 0.5));
  // The sign goes first on its own, since the whole part of -0.3 is 0 and would lose it. A value
  // that rounds to 0 gets none.
  if (hundredths < 0) {
    page += '-';
  }
  const std::int64_t magnitude = hundredths < 0 ? -hundredths : hundredths;
  number(page, magnitude / 100);
  const auto cents = static_cast<int>(magnitude % 100);
  if (cents != 0) {
    page += '.';
    page += static_cast<char>('0' + cents / 10);
    if (cents % 10 != 0) {
      page += static_cast<char>('0' + cents % 10);
    }
  }
}

std::string partNameText(const PartName& name) {
  char text[kMaxPartText];
  partText(name, text, sizeof text);
  return text;
}

// A line number as -s normal lists it, without its "=".
std::string lineNumber(CdcWord header) {
  char text[kMaxPrefixChars];
  const std::size_t length = formatSequence(seqInt(header), seqFrac(header), SeqType::normal, text);
  return std::string(text, length - 1);
}

// The PRU that names a part: the header's and the master index's own.
std::int32_t namingPru(const MappedPart& part) {
  // FileMapBuilder leaves the PRU in the names of the two fixed parts at its default, so their
  // numbers come from the constants.
  switch (part.name.structure) {
    case Structure::headerPru:
      return kHeaderPru.number;
    case Structure::masterIndex:
      return kMasterIndexPru.number;
    default:
      return part.name.pru.number;
  }
}

std::string kindText(const MappedPart& part) {
  switch (part.kind) {
    case PartKind::header:
      return "header PRU";
    case PartKind::master:
      return "master index";
    case PartKind::subindex:
      return "subindex";
    case PartKind::block:
      return "text block";
    case PartKind::found:
      return "found block";
    case PartKind::outside:
      break;
  }
  return part.isBlock() ? "text block, outside" : "subindex, outside";
}

std::string namedByText(const MappedPart& part) {
  if (part.kind == PartKind::header || part.kind == PartKind::master) {
    return "its fixed place";
  }
  // Tested before isBlock(): a found block is a text block too, but its entry is -1 and its
  // indexPru unset.
  if (part.kind == PartKind::found) {
    return "no entry: found by its records";
  }
  if (part.isBlock()) {
    return "entry " + std::to_string(part.entry) + " of the subindex at PRU " +
           std::to_string(part.indexPru.number);
  }
  return "master entry " + std::to_string(part.entry);
}

// "bytes 2560-10751", with what the file holds of it.
std::string bytesText(const MappedPart& part, std::uint64_t fileBytes) {
  // The last byte belongs to the range: 8192 bytes from 2560 end at 10751.
  const std::int64_t last = part.begin.bytes + part.length - 1;
  std::string text = std::to_string(part.begin.bytes) + "-" + std::to_string(last);
  // Tested before inFile: a part before the start with no bytes in the file would otherwise be
  // called past its end.
  if (part.begin.bytes < 0) {
    return text + ", before the file's start";
  }
  if (part.inFile == 0) {
    return text + ", past the file's end";
  }
  if (static_cast<std::int64_t>(part.inFile) < part.length) {
    text += ", the file ends at byte " + std::to_string(fileBytes);
  }
  return text;
}

std::string countText(std::int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The lines of a text block: "word limit 156, 29 records, 28 listed, lines 230 to 510".
std::string blockText(const MappedPart& part) {
  std::string text = "word limit " + std::to_string(part.limit) + ", " +
                     countText(part.records, "record", "records") + ", " +
                     std::to_string(part.listed) + " listed";
  if (part.listed > 0) {
    text += ", lines " + lineNumber(part.firstListed) + " to " + lineNumber(part.lastListed);
  }
  return text;
}

// The tooltip of a part: its kind and PRU, its bytes, what names it, of a
// text block its lines, and its findings.
std::string tooltip(const MappedPart& part, std::uint64_t fileBytes) {
  std::string text = partNameText(part.name);
  if (part.kind == PartKind::found) {
    text += ", found by its records";
  } else if (part.kind == PartKind::outside) {
    text += ", outside the file";
  }
  text += ": bytes " + bytesText(part, fileBytes) + ", named by " + namedByText(part);
  // An outside block's words are not described, so its limit and counts would be bare zeros.
  if (part.isBlock() && part.kind != PartKind::outside) {
    text += "; " + blockText(part);
  } else if (part.kind == PartKind::subindex) {
    text += "; names " + countText(part.entriesWalked, "text block", "text blocks");
  }
  if (!part.findings.empty()) {
    text +=
        "; " + countText(static_cast<std::int64_t>(part.findings.size()), "finding", "findings");
  }
  return text;
}

class PageWriter {
 public:
  PageWriter(const FileMap& map, std::string_view name, std::string& page)
      : map_(map), name_(name), page_(page) {
    // cellsPerRow must be set, as finish() does, since rowBytes_ is a divisor from here on.
    rowBytes_ = map.cellsPerRow * kPruBytes;
    // Rounded up, so a last row that is not full counts too: 10,000 PRUs at 192 cells make 53
    // rows. An empty file has none.
    rows_ = (static_cast<std::int64_t>(map.bytes) + rowBytes_ - 1) / rowBytes_;
    for (const MappedPart& part : map.parts) {
      outside_ += part.kind == PartKind::outside ? 1 : 0;
    }
  }

  void write() {
    page_ += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    appendHtmlText(page_, name_);
    page_ += "</title>\n";
    style();
    page_ += "</head>\n<body>\n";
    heading();
    drawing();
    legend();
    table();
    page_ += "</body>\n</html>\n";
  }

 private:
  void style() {
    // The overlays (.hatch, .cells, .outline) take no pointer events, so hovering and clicking
    // reach the part drawn below them. The two url() fills name patterns that drawing() defines,
    // and the ids must stay the same in both places.
    page_ +=
        "<style>\n"
        "body{font:14px/1.4 sans-serif;margin:1em 2em;color:#111;background:#fff}\n"
        "h1{font-size:1.5em;margin:.2em 0}h2{font-size:1.15em;margin:1.2em 0 .3em}\n"
        ".ok{color:#006F50;font-weight:bold}.damaged{color:#A33F00;font-weight:bold}\n"
        "svg{display:block}svg text{font:10px monospace;fill:#333}\n"
        ".hatch{fill:url(#hatch);pointer-events:none}.cells{fill:url(#cells);"
        "pointer-events:none}\n.outline{fill:none;stroke:";
    page_ += kOutlineColour;
    page_ += ";stroke-width:2;pointer-events:none}\n";
    for (const Colour& colour : kColours) {
      page_ += colour.selector;
      // The rule holds for rectangles inside the element that carries the attribute, and it is
      // more specific than a class alone; an outline has to be written outside that element or it
      // would be filled.
      page_ += " rect{fill:";
      page_ += colour.value;
      page_ += "}\n";
    }
    page_ +=
        ".key{display:inline-block;width:1.6em;height:1em;vertical-align:middle;"
        "border:1px solid #999;margin-right:.4em}\n"
        ".key.hatched{background:repeating-linear-gradient(45deg,#000 0 2px,#fff 2px 5px)}\n"
        ".key.outlined{border:2px solid ";
    page_ += kOutlineColour;
    // The nth-child numbers follow the column order of table(): 2 is the PRU, 6 to 8 are lines,
    // first and last. tr:target marks the row a link has led to.
    page_ +=
        ";background:#fff}\n"
        ".legend{list-style:none;padding:0;columns:2}\n"
        "table{border-collapse:collapse;font-size:12px}\n"
        "th,td{border:1px solid #ccc;padding:1px 4px;text-align:left;vertical-align:top}\n"
        "td:nth-child(2),td:nth-child(6),td:nth-child(7),td:nth-child(8){text-align:right}\n"
        "tr:target{background:#FFF3C4}td{white-space:nowrap}\n"
        "td:last-child{white-space:normal;min-width:24em}\n"
        "td.t{font-family:monospace;white-space:pre}meter{width:4em}\n"
        "</style>\n";
  }

  void heading() {
    page_ += "<h1>";
    appendHtmlText(page_, name_);
    page_ += "</h1>\n<p>";
    number(page_, static_cast<std::int64_t>(map_.bytes));
    page_ += map_.bytes == 1 ? " byte, " : " bytes, ";
    const auto prus = (static_cast<std::int64_t>(map_.bytes) + kPruBytes - 1) / kPruBytes;
    page_ += countText(prus, "PRU", "PRUs");
    if (const std::uint64_t rest = map_.bytes % kPruBytes; rest != 0) {
      page_ += ", the last of them " + countText(static_cast<std::int64_t>(rest), "byte", "bytes");
    }
    page_ += ".</p>\n";
    if (map_.findings.empty()) {
      page_ += "<p id=\"verdict\" class=\"ok\">OK</p>\n";
      return;
    }
    page_ += "<p id=\"verdict\" class=\"damaged\">" +
             countText(static_cast<std::int64_t>(map_.findings.size()), "finding", "findings") +
             ":</p>\n<ol id=\"findings\">\n";
    for (std::size_t f = 0; f < map_.findings.size(); ++f) {
      page_ += "<li data-finding=\"";
      page_ += damageKindName(map_.findings[f].kind);
      page_ += "\"><a href=\"";
      target(map_.partOf(f));
      page_ += "\">";
      appendHtmlText(page_, damageText(map_.findings[f]));
      page_ += "</a></li>\n";
    }
    page_ += "</ol>\n";
  }

  // The link to part `p`, or to the map for a finding of the whole file.
  void target(std::size_t p) {
    // finish() gives a finding of the whole file the number parts.size(), one past the last part.
    if (p < map_.parts.size()) {
      page_ += "#p";
      number(page_, static_cast<std::int64_t>(p));
    } else {
      page_ += "#map";
    }
  }

  // Takes an offset from the start of its row, up to and including rowBytes_: in rows of 64 cells,
  // byte 512 lies at 76 + 16 = 92 and byte 32768 at the right edge, 1100.
  double x(std::int64_t byteInRow) const {
    return kLabelWidth +
           static_cast<double>(byteInRow) * kMapWidth / static_cast<double>(rowBytes_);
  }
  double rowY(std::int64_t row) const { return kTop + static_cast<double>(row) * kRowStep; }

  // ` name="value"`, the value to the hundredth.
  void attribute(const char* name, double value) {
    page_ += ' ';
    page_ += name;
    page_ += "=\"";
    coordinate(page_, value);
    page_ += '"';
  }

  // The opening of a <text> at (left, bottom), up to its own attributes.
  void textAt(double left, double bottom) {
    page_ += "<text";
    attribute("x", left);
    attribute("y", bottom);
  }

  // A rectangle, closed unless `closed` is false (a <title> follows it).
  void rect(double left, double top, double width, double height, const char* cls = nullptr,
            bool closed = true) {
    page_ += "<rect";
    if (cls != nullptr) {
      page_ += " class=\"";
      page_ += cls;
      page_ += "\"";
    }
    attribute("x", left);
    attribute("y", top);
    attribute("width", width);
    attribute("height", height);
    page_ += closed ? "/>" : ">";
  }

  // One shape for each row that the bytes [begin, end) reach.
  void shapes(std::int64_t begin, std::int64_t end, const char* cls = nullptr, bool closed = true) {
    // Bytes 32000 up to 40192 in rows of 32768 give two rectangles, 768 bytes at the end of row 0
    // and 7424 at the start of row 1.
    for (std::int64_t at = begin; at < end;) {
      const std::int64_t row = at / rowBytes_;
      const std::int64_t rowEnd = std::min(end, (row + 1) * rowBytes_);
      const std::int64_t inRow = at - row * rowBytes_;
      // The right edge is measured from this row's start, so a shape that fills the row ends at
      // the map's edge and not at the next row's left.
      rect(x(inRow), rowY(row), x(rowEnd - row * rowBytes_) - x(inRow), kRowHeight, cls, closed);
      at = rowEnd;
    }
  }

  // Opens the link and writes its tooltip, which holds for the shapes put inside; the caller adds
  // the shapes and closes the link. The address is the row that table() writes for the same
  // number.
  void partOpening(std::size_t p) {
    const MappedPart& part = map_.parts[p];
    page_ += "<a href=\"#p";
    number(page_, static_cast<std::int64_t>(p));
    page_ += "\" data-kind=\"";
    page_ += partKindName(part.kind);
    page_ += "\" data-pru=\"";
    number(page_, namingPru(part));
    page_ += "\"";
    if (!part.findings.empty()) {
      page_ += " data-findings=\"";
      number(page_, static_cast<std::int64_t>(part.findings.size()));
      page_ += "\"";
    }
    page_ += "><title>";
    appendHtmlText(page_, tooltip(part, map_.bytes));
    page_ += "</title>";
  }

  // SVG paints in the order of the text, so the layers follow from the order here: free bytes,
  // parts, cell edges, hatching, outlines. Drawing the parts after the hatching would hide it.
  void drawing() {
    const std::int64_t outsideRows = (outside_ + kBoxesPerRow - 1) / kBoxesPerRow;
    // One row step is left free above the boxes. With 1 row and 11 outside parts, outsideTop is 22
    // + 18 = 40 and the height 40 + 2 * 18 + 4 = 80.
    const double outsideTop = rowY(rows_) + (outside_ > 0 ? kRowStep : 0);
    const double height = outsideTop + static_cast<double>(outsideRows) * kRowStep + kTop;
    const double width = kLabelWidth + kMapWidth + 2;
    page_ += "<h2 id=\"map\">Map</h2>\n<p>Each cell is one PRU of 512 bytes by position, ";
    number(page_, map_.cellsPerRow);
    page_ +=
        " cells a row; each part is drawn by its share of the cells it covers, a text block "
        "from PRU 16 on beginning 16 bytes or more before its PRU. A part's tooltip tells what "
        "it is, and a click leads to its row in the table.";
    if (map_.freePieceBytes > kPruBytes) {
      page_ += " Bytes no part covers are drawn in pieces of ";
      number(page_, map_.freePieceBytes / kPruBytes);
      page_ += " cells.";
    }
    page_ += "</p>\n<svg";
    attribute("width", width);
    attribute("height", height);
    page_ += " viewBox=\"0 0 ";
    coordinate(page_, width);
    page_ += " ";
    coordinate(page_, height);
    page_ += "\" role=\"img\" aria-label=\"the map of the file's bytes\">\n<defs>";
    page_ +=
        "<pattern id=\"hatch\" width=\"5\" height=\"5\" patternUnits=\"userSpaceOnUse\" "
        "patternTransform=\"rotate(45)\"><rect width=\"2\" height=\"5\" fill=\"#000\"/>"
        "</pattern>";
    // The cells' edges, every cell where cells are wide enough to be told
    // apart, else every so many.
    const double cellWidth = kMapWidth / static_cast<double>(map_.cellsPerRow);
    double tick = cellWidth;
    // Doubling keeps the lines on cell edges: 64 cells are 16 pixels wide and each gets a line,
    // 192 cells are 5.33 wide and every second one does, at 10.67.
    while (tick < 6) {
      tick *= 2;
    }
    page_ += "<pattern id=\"cells\"";
    // The pattern repeats from here in the drawing's own coordinates; without it the lines would
    // be counted from 0 and miss the edges of 16 pixel cells.
    attribute("x", kLabelWidth);
    attribute("width", tick);
    attribute("height", kRowStep);
    page_ += " patternUnits=\"userSpaceOnUse\"><rect width=\"0.6\"";
    attribute("height", kRowStep);
    page_ += " fill=\"#fff\"/></pattern></defs>\n";
    for (std::int64_t row = 0; row < rows_; ++row) {
      textAt(kLabelWidth - 4, rowY(row) + kRowHeight - 3);
      page_ += " text-anchor=\"end\">PRU ";
      // PRUs count from 1: row 2 of 64 cells, counted from 0, starts at PRU 129.
      number(page_, row * map_.cellsPerRow + 1);
      page_ += "</text>\n";
    }
    // The free bytes of each colour as one element, each run a shape with
    // its own tooltip.
    for (const bool zero : {true, false}) {
      page_ += zero ? "<g data-kind=\"free\" data-free=\"zero\">\n"
                    : "<g data-kind=\"free\" data-free=\"nonzero\">\n";
      for (const FreeRun& run : map_.free) {
        if (run.zero != zero) {
          continue;
        }
        for (std::int64_t at = run.begin; at < run.end;) {
          const std::int64_t from = at;
          // Cut at the row's end, so that shapes() writes exactly one rectangle and leaves it open
          // for the title and end tag below; a call over two rows would leave the first without
          // either. The title names the whole run.
          at = std::min(run.end, (at / rowBytes_ + 1) * rowBytes_);
          shapes(from, at, nullptr, false);
          page_ += "<title>free bytes ";
          number(page_, run.begin);
          page_ += "-";
          number(page_, run.end - 1);
          page_ += zero ? ", all zero</title></rect>\n" : ", not all zero</title></rect>\n";
        }
      }
      page_ += "</g>\n";
    }
    for (std::size_t p = 0; p < map_.parts.size(); ++p) {
      const MappedPart& part = map_.parts[p];
      // Outside parts get their boxes further down. A fixed part that a short file does not reach
      // is not drawn, but has its row in the table.
      if (part.inFile == 0) {
        continue;
      }
      partOpening(p);
      shapes(part.drawnBegin(), part.drawnEnd());
      page_ += "</a>\n";
    }
    if (rows_ > 0) {
      rect(kLabelWidth, kTop, kMapWidth, static_cast<double>(rows_) * kRowStep, "cells");
      page_ += "\n";
    }
    for (const SharedRun& run : map_.shared) {
      page_ += "<g><title>bytes ";
      number(page_, run.begin);
      page_ += "-";
      number(page_, run.end - 1);
      page_ += ": shared by " + partNameText(map_.parts[run.first].name) + " and " +
               partNameText(map_.parts[run.second].name);
      // `count` includes the two named, so 4 parts read as two names and 2 others.
      if (run.count > 2) {
        page_ += " and " + countText(static_cast<std::int64_t>(run.count - 2), "other", "others");
      }
      page_ += "</title>";
      shapes(run.begin, run.end, "hatch");
      page_ += "</g>\n";
    }
    for (const MappedPart& part : map_.parts) {
      // Drawn after all the hatching, and outside the links, whose fill rule would otherwise
      // colour the outline.
      if (!part.findings.empty() && part.inFile > 0) {
        shapes(part.drawnBegin(), part.drawnEnd(), "outline");
      }
    }
    page_ += "\n";
    if (outside_ > 0) {
      textAt(kLabelWidth - 4, outsideTop + kRowHeight - 3);
      page_ += " text-anchor=\"end\">outside</text>\n";
      int box = 0;
      for (std::size_t p = 0; p < map_.parts.size(); ++p) {
        const MappedPart& part = map_.parts[p];
        if (part.kind != PartKind::outside) {
          continue;
        }
        // `box` counts outside parts alone, whatever their numbers: box 13 falls in row 1, column
        // 3, at 76 + 3 * 96 = 364.
        const int row = box / kBoxesPerRow;
        const double left = kLabelWidth + kBoxWidth * (box % kBoxesPerRow);
        const double top = outsideTop + kRowStep * row;
        ++box;
        partOpening(p);
        rect(left + 1, top, kBoxWidth - 2, kRowHeight);
        textAt(left + 4, top + kRowHeight - 3);
        // A style on the element overrides the stylesheet's dark text, which would be hard to read
        // on the grey box.
        page_ += " style=\"fill:#fff\">";
        page_ += part.isBlock() ? "block " : "subindex ";
        number(page_, part.name.pru.number);
        page_ += "</text></a>\n";
        if (!part.findings.empty()) {
          rect(left + 1, top, kBoxWidth - 2, kRowHeight, "outline");
          page_ += "\n";
        }
      }
    }
    page_ += "</svg>\n";
  }

  void legend() {
    page_ += "<ul class=\"legend\">\n";
    for (const Colour& colour : kColours) {
      page_ += "<li><span class=\"key\" style=\"background:";
      page_ += colour.value;
      page_ += "\"></span>";
      page_ += colour.name;
      page_ += ": ";
      page_ += colour.meaning;
      page_ += "</li>\n";
    }
    page_ += "<li><span class=\"key hatched\"></span>";
    page_ += kHatchName;
    page_ += ": bytes that two parts or more share</li>\n<li><span class=\"key outlined\"></span>";
    page_ += kOutlineName;
    page_ += ": a part with findings</li>\n</ul>\n";
  }

  // A cell of the table, whose end tag the next cell or row implies.
  void cell(const std::string& text) {
    // Written as it is, so a caller may pass text made of numbers and fixed words; text from the
    // file goes through appendHtmlText instead.
    page_ += "<td>";
    page_ += text;
  }

  void table() {
    page_ +=
        "<h2 id=\"parts\">Parts</h2>\n<table>\n<thead><tr><th>kind</th><th>PRU</th>"
        "<th>bytes</th><th>named by</th><th>words used</th><th>lines</th><th>first</th>"
        "<th>last</th><th>first line</th><th>findings</th></tr></thead>\n<tbody>\n";
    // Every part gets a row, outside and found ones too, since the links lead to these ids.
    for (std::size_t p = 0; p < map_.parts.size(); ++p) {
      const MappedPart& part = map_.parts[p];
      const bool block = part.isBlock() && part.kind != PartKind::outside;
      page_ += "<tr id=\"p";
      number(page_, static_cast<std::int64_t>(p));
      page_ += "\">";
      cell(kindText(part));
      cell(std::to_string(namingPru(part)));
      cell(bytesText(part, map_.bytes));
      cell(namedByText(part));
      if (block) {
        page_ += "<td><meter max=\"1024\" value=\"";
        // The bar is held to 0 to kBlockWords, while the number after it shows the limit
        // unchanged.
        number(page_, std::clamp(part.limit, 0, kBlockWords));
        page_ += "\"></meter> ";
        number(page_, part.limit);
        // 29 records of which 28 are listed read 28 (29 records); equal counts give one number.
        cell(part.records == part.listed ? std::to_string(part.listed)
                                         : std::to_string(part.listed) + " (" +
                                               countText(part.records, "record", "records") + ")");
        cell(part.listed > 0 ? lineNumber(part.firstListed) : "");
        cell(part.listed > 0 ? lineNumber(part.lastListed) : "");
        page_ += "<td class=\"t\">";
        appendHtmlText(page_, part.firstLine);
        page_ += part.firstLineCut ? "\u2026" : "";
      } else {
        // Five empty cells, from words used to first line, keep the findings in the tenth column.
        page_ += "<td><td><td><td><td>";
      }
      page_ += "<td>";
      for (std::size_t i = 0; i < part.findings.size(); ++i) {
        page_ += i == 0 ? "" : "<br>";
        appendHtmlText(page_, damageText(map_.findings[part.findings[i]]));
      }
      page_ += "\n";
    }
    page_ += "</tbody>\n</table>\n";
  }

  // Borrowed, like the page and the characters of the name: all must outlive the writer, which
  // writeMapPage() uses up in one statement.
  const FileMap& map_;
  std::string_view name_;
  std::string& page_;
  std::int64_t rowBytes_ = 0;
  std::int64_t rows_ = 0;
  std::int64_t outside_ = 0;
};

}  // namespace

void writeMapPage(const FileMap& map, std::string_view name, std::string& page) {
  // An estimate by parts and free runs that saves regrowing the string; a longer page still fits,
  // as appending grows it.
  page.reserve(page.size() + 4096 + 640 * map.parts.size() + 160 * map.free.size());
  PageWriter(map, name, page).write();
}

}  // namespace qebpl::map
