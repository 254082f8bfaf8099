"""mkworkfile -map draws what -describe and -check say: the page, read back
with html.parser, holds each part the walk reaches once, with its kind and
PRU as the description names it, the found blocks as the check finds them,
and the check's findings in its words, each linked to the part it concerns,
whose data-findings counts them. On the example and copies of it damaged
through their descriptions: the master index zeroed, cut short, two entries
naming one block, parts that overlap. Text from the file and its name is
escaped; the page is valid HTML5 (html5lib, where installed) and asks for
nothing outside itself; Workfile.map() is the same page, and so is the map
of the same bytes on standard input, called "standard input"."""

import importlib
import pathlib
import re
import subprocess
from html.parser import HTMLParser
from typing import Any, Callable, Dict, List, Optional, Set, Tuple

import pytest

import plovex
from conftest import MKWORKFILE, run

EXAMPLE = pathlib.Path(__file__).resolve().parents[2] / "examples" / "sample.txt"

# The copies of the example, each by what is done to its description.
CASES: Dict[str, Callable[[str], str]] = {
    "sample": lambda d: d,
    # Without master entries the index names nothing: nine blocks are found.
    "lost": lambda d: re.sub(r"(?m)^master .*$", "", d),
    # The file ends inside the records of block 57; subindex 73 lies past it.
    "cut": lambda d: d + "\nsize 29000\n",
    # Entry 2 names block 6 again; block 23 is named by none.
    "named_twice": lambda d: d.replace("entry 2 pru=23 ", "entry 2 pru=6 "),
    # Block 30 lies over block 23 and block 40's records.
    "overlap": lambda d: d.replace("entry 3 pru=40 ", "entry 3 pru=30 "),
    # A subindex over the master index, and an entry naming PRU 0.
    "over_master": lambda d: d.replace("master 1 pru=73 ", "master 1 pru=2 ")
    .replace("entry 4 pru=57 ", "entry 4 pru=0 "),
}


class Page(HTMLParser):
    """What a page holds for the tests: its title, the drawn parts (the
    elements of the map with data-kind, and their tooltips), the findings
    of its heading, the rows of its table, and every reference it makes."""

    def __init__(self, text: str) -> None:
        super().__init__(convert_charrefs=True)
        self.title = ""
        self.drawn: List[Dict[str, str]] = []
        self.free: Dict[str, int] = {"zero": 0, "nonzero": 0}
        self.findings: List[Tuple[str, str, str]] = []  # kind, href, text
        self.rows: Dict[str, List[str]] = {}
        self.references: List[str] = []
        self.styles = ""
        self.hatched = 0
        self._stack: List[Tuple[str, Dict[str, str]]] = []
        self._text: Optional[List[str]] = None
        self._row: Optional[str] = None
        self._finding: Optional[Dict[str, str]] = None
        self._in = {"title": False, "style": False}
        self.feed(text)
        self.close()

    def handle_starttag(self, tag: str, attrs: List[Tuple[str, Optional[str]]]) -> None:
        a = {k: v or "" for k, v in attrs}
        for name in ("href", "src", "xlink:href", "action", "srcset", "poster"):
            if name in a:
                self.references.append(a[name])
        if "style" in a:
            self.styles += a["style"]
        if tag in ("title", "style"):
            self._in[tag] = True
            self._text = []
        if tag == "a" and "data-kind" in a:
            self.drawn.append(a)
        if tag == "rect" and self._stack and "data-free" in self._stack[-1][1]:
            self.free[self._stack[-1][1]["data-free"]] += 1
        if tag == "rect" and a.get("class") == "hatch":
            self.hatched += 1
        if tag == "li" and "data-finding" in a:
            self._finding = {"kind": a["data-finding"], "text": ""}
        if tag == "a" and self._finding is not None:
            self._finding["href"] = a["href"]
        if tag == "tr" and "id" in a:
            self._row = a["id"]
            self.rows[self._row] = []
        if tag == "td" and self._row is not None:
            self.rows[self._row].append("")
        if tag not in ("br", "meta"):
            self._stack.append((tag, a))

    def handle_endtag(self, tag: str) -> None:
        if tag in ("title", "style") and self._text is not None:
            text = "".join(self._text)
            if tag == "style":
                self.styles += text
            elif len(self._stack) >= 2 and self._stack[-2][0] == "a":
                self.drawn[-1]["title"] = text if self.drawn else ""
            elif len(self._stack) >= 2 and self._stack[-2][0] == "head":
                self.title = text
            self._text = None
            self._in[tag] = False
        if tag == "li" and self._finding is not None:
            self.findings.append((self._finding["kind"], self._finding["href"],
                                  self._finding["text"]))
            self._finding = None
        if tag in ("tbody", "table"):
            self._row = None
        while self._stack:
            if self._stack.pop()[0] == tag:
                break

    def handle_data(self, data: str) -> None:
        if self._text is not None:
            self._text.append(data)
        if self._finding is not None:
            self._finding["text"] += data
        if self._row is not None and self.rows[self._row]:
            self.rows[self._row][-1] += data


@pytest.fixture(scope="module")
def copies(tmp_path_factory: pytest.TempPathFactory) -> Dict[str, pathlib.Path]:
    directory = tmp_path_factory.mktemp("maps")
    example = EXAMPLE.read_text()
    made = {}
    for name, change in CASES.items():
        description = directory / f"{name}.txt"
        description.write_text(change(example))
        workfile = directory / f"{name}.wf"
        built = run(MKWORKFILE, description, workfile)
        assert built.returncode == 0, built.stderr
        made[name] = workfile
    return made


def page_of(path: pathlib.Path) -> str:
    mapped = run(MKWORKFILE, "-map", path)
    assert mapped.returncode == 0 and mapped.stderr == b"", mapped.stderr
    return mapped.stdout.decode()


def check_lines(path: pathlib.Path) -> List[str]:
    checked = run(MKWORKFILE, "-check", path).stdout.decode().splitlines()
    prefix = f"{path}: "
    assert all(line.startswith(prefix) for line in checked)
    return [line[len(prefix):] for line in checked]


def described_parts(path: pathlib.Path) -> Set[Tuple[str, int]]:
    """The subindexes and text blocks the walk reaches, as -describe states
    the entries that name them: (kind, PRU), outside for a part past the
    file's end or at PRU 0."""
    described = run(MKWORKFILE, "-describe", path)
    assert described.returncode == 0, described.stderr
    parts = set()
    for line in described.stdout.decode().splitlines():
        entry = re.match(r"(master|entry) \d+ pru=(\d+) .*# (master|subindex) entry", line)
        if entry:
            pru = int(entry.group(2))
            outside = pru == 0 or "past the end of the file" in line
            kind = "subindex" if entry.group(1) == "master" else "block"
            parts.add(("outside" if outside else kind, pru))
    return parts


@pytest.mark.parametrize("name", list(CASES))
def test_the_page_draws_what_describe_and_check_say(copies: Dict[str, pathlib.Path],
                                                    name: str) -> None:
    path = copies[name]
    page = Page(page_of(path))
    assert page.title == str(path)
    # The findings in -check's words and order, each linked to the part
    # whose PRU plovex gives it, or to the map for one of the whole file.
    found = plovex.Workfile(path).findings()
    checked = check_lines(path)
    if checked == ["OK"]:
        assert page.findings == [] and found == []
    else:
        assert [text for _, _, text in page.findings] == checked
    assert [kind for kind, _, _ in page.findings] == [f.kind for f in found]
    by_id = {p["href"]: p for p in page.drawn}
    links: Dict[str, int] = {}
    for (_, href, _), finding in zip(page.findings, found):
        if finding.pru is None:  # of the whole file: the header's or the master's, else the map's
            assert href == {"not_a_workfile": "#p0", "master_incomplete": "#p1"}.get(
                finding.kind, "#map")
        else:
            assert by_id[href]["data-pru"] == str(finding.pru), finding
        if href != "#map":
            links[href] = links.get(href, 0) + 1
    for part in page.drawn:
        assert int(part.get("data-findings", "0")) == links.get(part["href"], 0), part
    # Each part once, of the kinds and PRUs the description names.
    kinds = [(p["data-kind"], int(p["data-pru"])) for p in page.drawn]
    assert len(set(p["href"] for p in page.drawn)) == len(page.drawn)
    assert kinds[:2] == [("header", 1), ("master", 2)]
    walked = {k for k in kinds if k[0] in ("subindex", "block", "outside")}
    assert walked == described_parts(path)
    assert sorted(pru for kind, pru in kinds if kind == "found") == sorted(
        f.pru or 0 for f in found if f.kind == "unnamed_block")
    # A row of the table for each part, with its tooltip's PRU.
    assert sorted(page.rows) == sorted(h[1:] for h in by_id)
    for part in page.drawn:
        row = page.rows[part["href"][1:]]
        assert row[1] == part["data-pru"]
        assert f" at PRU {part['data-pru']}" in part["title"] or part["data-kind"] in (
            "header", "master")
    # Shared bytes are hatched exactly where the check finds an overlap.
    assert (page.hatched > 0) == any(f.kind == "overlaps" for f in found)


def test_the_example_and_its_copies_show_their_damage(copies: Dict[str, pathlib.Path]) -> None:
    pages = {name: Page(page_of(path)) for name, path in copies.items()}
    kinds = {name: [p["data-kind"] for p in page.drawn] for name, page in pages.items()}
    assert kinds["lost"].count("found") == 9
    assert kinds["lost"][2:] == ["found"] * 9
    assert kinds["sample"].count("block") == 9 and "found" not in kinds["sample"]
    # The sample's rows give every listed line: 245 in all.
    listed = sum(int(row[5].split()[0]) for row in pages["sample"].rows.values() if row[5])
    assert listed == len(plovex.Workfile(copies["sample"]).listing().splitlines())
    assert "outside" in kinds["cut"] and "outside" in kinds["over_master"]
    assert pages["sample"].free["nonzero"] == 0 and pages["sample"].free["zero"] > 0


def test_text_and_names_are_escaped(tmp_path: pathlib.Path) -> None:
    hostile = 'a<b>&"x\x1b[31m\x07.wf'
    path = tmp_path / hostile
    text = '<i>&amp;\\"quoted\\" \\x1B[2J\\x07 end'
    description = tmp_path / "hostile.txt"
    description.write_text("magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=6 key=1\n"
                           f'block 6\nline seq=10 "{text}"\n')
    built = run(MKWORKFILE, description, path)
    assert built.returncode == 0, built.stderr
    mapped = subprocess.run([str(MKWORKFILE), "-map", hostile], cwd=tmp_path,
                            capture_output=True, check=False)
    assert mapped.returncode == 0, mapped.stderr
    raw = mapped.stdout.decode()
    # No control byte but newline, and no tag of the file's own.
    assert all(c == "\n" or c >= " " for c in raw) and "\x7f" not in raw
    assert "<i>" not in raw and "<b>" not in raw
    page = Page(raw)
    shown = 'a<b>&"x\u241b[31m\u2407.wf'
    assert page.title == shown
    first_lines = [row[8] for row in page.rows.values() if row[0] == "text block"]
    assert first_lines == ['<i>&amp;"quoted" \u241b[2J\u2407 end']
    # The module's page of the same file under the same name is the same.
    assert plovex.Workfile(path).map(hostile) == raw
    assert Page(plovex.Workfile(path.read_bytes()).map(hostile + "\x00")).title == shown + "\u2400"


def test_the_page_is_the_modules_and_refers_to_nothing_outside(
        copies: Dict[str, pathlib.Path]) -> None:
    for path in copies.values():
        text = page_of(path)
        assert plovex.Workfile(path).map(str(path)) == text
        assert plovex.Workfile(path).map() == text
        piped = subprocess.run([str(MKWORKFILE), "-map", "-"], input=path.read_bytes(),
                               capture_output=True, check=False)
        assert piped.stdout.decode() == plovex.Workfile(path).map("standard input")
        page = Page(text)
        assert page.references and all(r.startswith("#") for r in page.references)
        assert all(u.startswith("#") for u in re.findall(r"url\(\s*['\"]?([^)'\"]*)",
                                                         page.styles))
        assert re.search(r"<(script|link|img|iframe|object|embed)\b|@import", text) is None
        ids = set(re.findall(r'\bid="([^"]+)"', text))
        assert {r[1:] for r in page.references} <= ids


def test_the_page_is_valid_html5(copies: Dict[str, pathlib.Path]) -> None:
    try:
        html5lib: Any = importlib.import_module("html5lib")
    except ImportError:
        pytest.skip("html5lib is missing (Debian: python3-html5lib): validity not checked")
    for path in copies.values():
        parser = html5lib.HTMLParser(strict=True)
        parser.parse(page_of(path))
        assert parser.errors == []


def test_every_workfile_maps_with_its_findings(workfiles: Dict[str, pathlib.Path],
                                               tmp_path: pathlib.Path) -> None:
    """The fuzz seeds' workfiles, generated ones and damaged copies, cut at
    every edge of the example's parts and changed at random, an empty file
    and one that is no workfile: the check's findings, each finding of a
    part counted on it (that the opening stops the lister on the header PRU
    or the master index), every part a row."""
    (tmp_path / "empty.wf").write_bytes(b"")
    (tmp_path / "text.wf").write_bytes(b"not a workfile\n" * 100)
    paths = list(workfiles.values()) + [tmp_path / "empty.wf", tmp_path / "text.wf"]
    try:
        html5lib: Any = importlib.import_module("html5lib")
    except ImportError:
        html5lib = None
    for path in paths:
        text = page_of(path)
        page = Page(text)
        found = plovex.Workfile(path).findings()
        assert [t for _, _, t in page.findings] == [str(f) for f in found], path
        drawn = {p["href"][1:] for p in page.drawn}
        assert drawn <= set(page.rows), path
        if path.stat().st_size >= 1024:  # the header and the master index are drawn too
            assert drawn == set(page.rows), path
            assert sum(int(p.get("data-findings", "0")) for p in page.drawn) == sum(
                f.kind != "partial_word" for f in found), path
        if html5lib is not None:
            html5lib.HTMLParser(strict=True).parse(text)
