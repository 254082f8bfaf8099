"""The pages of mkworkfile -map in a real browser: headless Chromium draws
each one (a PNG that is not blank), builds its DOM with every drawn part of
the page and its tooltip, and the page asks for nothing over the network.

Usage: map_browser_test.py MKWORKFILE SCRATCH EXAMPLE [WORKFILE...]
EXAMPLE is the example workfile; the test maps it, the damaged copies of it
that COPIES makes, and each further WORKFILE. Exits 77 (skipped) with one
line where no Chromium is found.
"""

import itertools
import struct
import subprocess
import sys
import zlib
from html.parser import HTMLParser
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools"))
import chromium_page  # noqa: E402  (tools/ is put on the path just above)

SKIPPED = 77
# A page that asks for a style sheet, an image, an SVG image and a
# background over the network, each of which the log of requests must show:
# without them a page that asks for nothing would prove nothing.
FETCHING_PAGE = """<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>fetching</title>
<link rel="stylesheet" href="http://fetch.invalid/sheet.css"></head>
<body><img src="http://fetch.invalid/image.png" alt="">
<svg width="10" height="10"><image href="http://fetch.invalid/image.svg"/></svg>
<div style="background: url(http://fetch.invalid/background.png)">x</div></body></html>
"""
FETCHED = {"http://fetch.invalid/sheet.css", "http://fetch.invalid/image.png",
           "http://fetch.invalid/image.svg", "http://fetch.invalid/background.png"}


SHAPES = {"rect", "path", "polygon", "polyline", "circle", "ellipse", "line", "use", "text"}


# Damaged copies of the example, each made by editing its bytes: what is cut
# off or overwritten where. Byte 1069 is the low byte of the pru field of
# entry 2 of the subindex at PRU 3 (byte 1024 + 16 x 2 + 8, bits 47..40 of
# word B), which names PRU 23; PRU 2, bytes 512 to 1023, is the master index.
COPIES = {
    "outside": ("overwrite", 1070, b"\x07"),  # entry 2 names PRU 1815, past the end
    "named_twice": ("overwrite", 1069, b"\x06"),  # entries 1 and 2 name PRU 6
    "overlapping": ("overwrite", 1069, b"\x07"),  # the block at PRU 7 overlaps PRU 6's
    "master_zeroed": ("overwrite", 512, bytes(512)),  # nine blocks no entry names
    "cut_short": ("cut", 40000, None),  # the file ends inside the block at PRU 77
}


def damaged_copies(example, scratch):
    """Writes the copies of COPIES into scratch; their paths."""
    original = Path(example).read_bytes()
    made = []
    for name, (how, at, data) in COPIES.items():
        copy = bytearray(original)
        if how == "cut":
            del copy[at:]
        else:
            copy[at:at + len(data)] = data
        path = scratch / f"{name}.wf"
        path.write_bytes(bytes(copy))
        made.append(str(path))
    return made


class DrawnParts(HTMLParser):
    """The drawn parts of a page, the elements of its SVG with a data-kind
    that hold a shape, as (data-kind, data-pru, data-findings, the text of
    its first <title>) in document order, and the page's <title>."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts = []
        self.page_title = None
        self._open = []  # per open element: the index of its part, or None
        self._svg_depth = 0
        self._title_of = None
        self._title_text = []
        self._drawn = set()  # the parts that hold a shape

    def handle_starttag(self, tag, attrs):
        found = dict(attrs)
        part = None
        if tag == "svg":
            self._svg_depth += 1
        if "data-kind" in found and self._svg_depth:
            self.parts.append([found["data-kind"], found.get("data-pru"),
                               found.get("data-findings"), None])
            part = len(self.parts) - 1
        if tag in SHAPES:
            self._drawn.update(index for index in self._open if index is not None)
        if tag == "title":
            # The page's own title, a drawn part's tooltip, or one of the
            # drawing's other tooltips (shared bytes), which is no part's.
            inside = [index for index in self._open if index is not None]
            self._title_of = inside[-1] if inside else None if self._svg_depth else "page"
            self._title_text = []
        self._open.append(part)

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        self.handle_endtag(tag)

    def handle_endtag(self, tag):
        if tag == "title" and self._title_of is not None:
            text = "".join(self._title_text)
            if self._title_of == "page":
                self.page_title = text
            elif self.parts[self._title_of][3] is None:
                self.parts[self._title_of][3] = text
            self._title_of = None
        if tag == "svg" and self._svg_depth:
            self._svg_depth -= 1
        if self._open:
            self._open.pop()

    def keep_drawn(self):
        """Leaves out of parts those that hold no shape."""
        self.parts = [part for index, part in enumerate(self.parts) if index in self._drawn]

    def handle_data(self, data):
        if self._title_of is not None:
            self._title_text.append(data)


def drawn_parts(text):
    parser = DrawnParts()
    parser.feed(text)
    parser.close()
    parser.keep_drawn()
    return parser


def png_pixels(data):
    """The width, height and rows of RGB(A) bytes of an 8-bit PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    position, chunks, header = 8, [], None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        position += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f"a PNG of depth {depth}, colour type {colour}, interlace {interlace}")
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - step] if x >= step else 0
            up = previous[x]
            corner = previous[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - corner
                pick = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                           (abs(guess - corner), 2, corner))[2]
                line[x] = (line[x] + pick) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, step, rows


def blankness(png):
    """What is wrong with a screenshot that shows nothing, or None: it must
    show several colours, and no one colour may fill nearly all of it."""
    width, height, step, rows = png_pixels(Path(png).read_bytes())
    counts = {}
    for row in rows[::4]:
        for x in range(0, width * step, step * 4):
            pixel = row[x:x + 3]
            counts[pixel] = counts.get(pixel, 0) + 1
    total = sum(counts.values())
    most = max(counts.values())
    if len(counts) < 4:
        return f"the screenshot shows {len(counts)} colours"
    if most > 0.97 * total:
        return f"one colour fills {100 * most // total}% of the screenshot"
    return None


def check_page(browser, page, png):
    """The faults the browser shows in page, as lines."""
    faults = []
    source = drawn_parts(page.read_text(encoding="utf-8"))
    if not source.parts:
        faults.append("the page draws no part")
    untitled = [part for part in source.parts if not part[3]]
    if untitled:
        faults.append(f"{len(untitled)} drawn parts have no tooltip, the first {untitled[0][:3]}")
    chromium_page.screenshot(browser, page, png)
    fault = blankness(png)
    if fault:
        faults.append(fault)
    dom = drawn_parts(chromium_page.dump_dom(browser, page))
    if dom.parts != source.parts:
        differs = next((a, b) for a, b in itertools.zip_longest(dom.parts, source.parts) if a != b)
        faults.append(f"the browser's DOM holds {len(dom.parts)} drawn parts, the page "
                      f"{len(source.parts)}; the first that differs: {differs}")
    if dom.page_title != source.page_title:
        faults.append(f"the DOM's title is {dom.page_title!r}, the page's {source.page_title!r}")
    asked = chromium_page.page_requests(browser, page)
    if asked:
        faults.append(f"the page asks for {asked}")
    return faults


def main():
    mkworkfile, scratch, example, more = sys.argv[1], Path(sys.argv[2]), sys.argv[3], sys.argv[4:]
    browser = chromium_page.find_browser()
    if not browser:
        print("no Chromium on PATH (chromium, chromium-browser, google-chrome) or in "
              "QEBPL_CHROMIUM: the pages are not opened in a browser")
        return SKIPPED
    scratch.mkdir(parents=True, exist_ok=True)
    fetching = scratch / "fetching.html"
    fetching.write_text(FETCHING_PAGE, encoding="utf-8")
    seen = set(chromium_page.page_requests(browser, fetching))
    if seen != FETCHED:
        print(f"the log of requests shows {sorted(seen)} of a page that asks for {sorted(FETCHED)}")
        return 1
    failed = 0
    workfiles = [example, *damaged_copies(example, scratch), *more]
    for number, workfile in enumerate(workfiles):
        page = scratch / f"map{number}.html"
        subprocess.run([mkworkfile, "-map", workfile, str(page)], check=True)
        faults = check_page(browser, page, scratch / f"map{number}.png")
        print(f"{workfile}: {'; '.join(faults) if faults else 'drawn'}")
        failed += bool(faults)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
