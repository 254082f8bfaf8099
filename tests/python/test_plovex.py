"""plovex gives the programs' answers, byte for byte: the listing and the
lines against QEBPLList, the findings against mkworkfile -check, the
descriptions against mkworkfile -describe and -salvage, on the example, the
fuzz seeds' workfiles, generated and damaged files."""

import errno
import io
import os
import pathlib
import re
import shutil
import sys
from typing import Dict, List

import pytest

import plovex
from conftest import LISTER, MKWORKFILE, SAMPLE, run

STYLES = ["off", "normal", "full"]
Files = Dict[str, pathlib.Path]


def lister_output(path: pathlib.Path, style: str) -> "tuple[int, str]":
    listed = run(LISTER, "-s", style, path)
    return listed.returncode, listed.stdout.decode("latin-1")


def test_version_is_the_projects() -> None:
    version = run(MKWORKFILE, "-version").stdout.decode()
    assert plovex.__version__ in version
    assert re.fullmatch(r"\d+\.\d+\.\d+", plovex.__version__)


@pytest.mark.parametrize("style", STYLES)
def test_listing_and_lines_are_the_listers(workfiles: Files, style: str) -> None:
    listed_any = 0
    for name, path in workfiles.items():
        status, expected = lister_output(path, style)
        workfile = plovex.Workfile(path)
        if status != 0:
            assert "Unable to open" in expected, name
            with pytest.raises(plovex.NotAWorkfile):
                workfile.listing(style)
            with pytest.raises(plovex.NotAWorkfile):
                workfile.lines(style)
            continue
        listed_any += 1
        assert workfile.listing(style) == expected, name
        lines = list(workfile.lines(style))
        assert "".join(str(line) + "\n" for line in lines) == expected, name
        assert all(str(line) == line.prefix + line.text for line in lines), name
    assert listed_any > len(workfiles) // 2


def test_lines_carry_their_numbers_and_places() -> None:
    lines = list(plovex.Workfile(SAMPLE).lines("full"))
    records = [r for r in plovex.Workfile(SAMPLE).records() if not (r.skip57 or r.skip53)]
    assert [(l.seq_int, l.seq_frac, l.block, l.word) for l in lines] == [
        (r.seq_int, r.seq_frac, r.block, r.word) for r in records
    ]
    first = lines[0]
    assert (first.seq_int, first.seq_frac, first.prefix) == (10, 0, "000010.000000=")


def check_lines(path: pathlib.Path) -> List[str]:
    checked = run(MKWORKFILE, "-check", path)
    assert checked.returncode in (0, 1), checked.stderr
    prefix = f"{path}: "
    lines = checked.stdout.decode().splitlines()
    assert all(line.startswith(prefix) for line in lines)
    found = [line[len(prefix) :] for line in lines]
    return [] if found == ["OK"] else found


KINDS = {
    "outside", "ends_inside", "named_again", "overlaps", "runs_past", "does_not_rise",
    "no_character", "early_end", "short_limit", "count_differs", "unnamed_block",
    "partial_word", "not_a_workfile", "master_incomplete",
}

# The table of the lines a block shows lost, which the C++ tests read too.
LOST_LINES = pathlib.Path(__file__).resolve().parent.parent / "lost_lines.txt"
# The kind of each of those findings, by the start of its text.
LOST_KINDS = {"the records of ": "early_end", "the word limit ": "short_limit",
              "entry ": "count_differs"}


def lost_lines_cases() -> "List[tuple[str, str, List[str]]]":
    cases: "List[tuple[str, str, List[str]]]" = []
    for line in LOST_LINES.read_text().splitlines():
        if line.startswith("case "):
            cases.append((line[5:], "", []))
        elif not cases:
            continue
        elif line.startswith(("warns: ", "finds: ")):
            cases[-1][2].append(line[7:])
        else:
            name, description, findings = cases[-1]
            cases[-1] = (name, description + line + "\n", findings)
    return cases


def test_findings_of_lines_lost_name_their_kind_and_block() -> None:
    cases = lost_lines_cases()
    assert cases
    kinds_seen = set()
    for name, description, findings in cases:
        found = plovex.Workfile(plovex.build(description)).findings()
        assert [str(f) for f in found] == findings, name
        for finding in found:
            kind = next((k for start, k in LOST_KINDS.items() if str(finding).startswith(start)),
                        None)
            if kind is not None:
                assert finding.kind == kind, name
                assert f"text block at PRU {finding.pru}" in str(finding), name
                kinds_seen.add(kind)
    assert kinds_seen == set(LOST_KINDS.values())


def test_findings_are_the_checks(workfiles: Files) -> None:
    kinds_seen = set()
    for name, path in workfiles.items():
        workfile = plovex.Workfile(path)
        findings = workfile.findings()
        assert [str(f) for f in findings] == check_lines(path), name
        assert workfile.ok == (not findings)
        for finding in findings:
            assert finding.kind in KINDS
            kinds_seen.add(finding.kind)
            if finding.kind in ("not_a_workfile", "master_incomplete", "partial_word"):
                assert finding.pru is None
            else:
                assert finding.pru is not None and f"PRU {finding.pru}" in str(finding)
    assert len(kinds_seen) >= 6, kinds_seen


def test_descriptions_are_mkworkfiles_and_build_the_file_again(workfiles: Files) -> None:
    for name, path in workfiles.items():
        workfile = plovex.Workfile(path)
        described = run(MKWORKFILE, "-describe", path)
        assert described.returncode == 0, name
        description = workfile.describe()
        assert description == described.stdout.decode(), name
        assert plovex.build(description) == path.read_bytes(), name
        salvaged = run(MKWORKFILE, "-salvage", path)
        if salvaged.returncode == 0:
            assert workfile.salvage() == salvaged.stdout.decode(), name
        else:
            with pytest.raises(ValueError):
                workfile.salvage()


def test_the_structure_is_what_the_dump_shows() -> None:
    dump = run(LISTER, "-d", "1", SAMPLE).stdout.decode().splitlines()
    shown = [l for l in dump if l.startswith("Dumping") or l.startswith("  format=")]

    def entry(e: "plovex.Entry | plovex.MasterEntry") -> str:
        return f"  format={e.format}  nlines={e.nlines}  pru={e.pru}  *L={e.key}"

    structure = plovex.Workfile(SAMPLE).structure
    made = ["Dumping master index"] + [entry(m) for m in structure]
    for master in structure:
        made += [f"Dumping subindex at PRU {master.pru}"] + [entry(e) for e in master.entries]
    assert made == shown


def test_blocks_are_the_blocks_the_dump_shows(workfiles: Files) -> None:
    """blocks() gives each text block the walk visits, as the lister dumps
    it at -d 3: its PRU and word 0, whose low 32 bits signed are the word
    limit; a block is first where no dump of it came before."""
    compared = 0
    for name, path in workfiles.items():
        dumped = run(LISTER, "-d", "3", path)
        workfile = plovex.Workfile(path)
        if dumped.returncode != 0:
            with pytest.raises(plovex.NotAWorkfile):
                workfile.blocks()
            continue
        dump = dumped.stdout.decode("latin-1").splitlines()
        expected = []
        seen = set()
        for at, line in enumerate(dump):
            if line.startswith("Dumping textblock at PRU "):
                pru = int(line.rsplit(" ", 1)[1])
                word0 = int(dump[at + 1].split()[0], 8)
                limit = word0 & 0xFFFFFFFF
                expected.append((pru, limit - (1 << 32) if limit >> 31 else limit, pru not in seen))
                seen.add(pru)
        assert [(b.pru, b.word_limit, b.first) for b in workfile.blocks()] == expected, name
        compared += len(expected)
    assert compared > 50


def test_blocks_name_again_outside_and_negative() -> None:
    description = (
        "magic\nmaster 0 pru=3 key=1\nmaster 1 pru=9 key=5\n"
        "subindex 3\nentry 1 pru=6 key=1\nentry 2 pru=900 key=2\nentry 3 pru=6 key=3\n"
        "subindex 9\nentry 1 pru=22 key=5\n"
        'block 6 limit=-3\nline seq=1 "A"\nline seq=2 "B"\nblock 22\nline seq=5 "C"\n'
    )
    blocks = plovex.Workfile(plovex.build(description)).blocks()
    assert [repr(b) for b in blocks] == [
        "Block(pru=6, word_limit=-3, first=True)",
        "Block(pru=900, word_limit=0, first=True)",
        "Block(pru=6, word_limit=-3, first=False)",
        "Block(pru=22, word_limit=4, first=True)",
    ]
    assert blocks[0] == blocks[0] and blocks[0] != blocks[2]


def test_a_file_object_and_bytes_give_what_the_path_gives(workfiles: Files) -> None:
    for name in ["sample.wf", "cut_1500.wf", "changed_5.wf", "bad_magic.wf"]:
        path = workfiles[name]
        by_path = plovex.Workfile(path)
        data = path.read_bytes()
        with open(path, "rb") as opened:
            others = [plovex.Workfile(data), plovex.Workfile(opened),
                      plovex.Workfile(io.BytesIO(data)), plovex.Workfile(bytearray(data)),
                      plovex.Workfile(str(path))]
        for other in others:
            assert [str(f) for f in other.findings()] == [str(f) for f in by_path.findings()]
            assert other.describe() == by_path.describe()
            try:
                expected = by_path.listing("full")
            except plovex.NotAWorkfile:
                with pytest.raises(plovex.NotAWorkfile):
                    other.listing("full")
                continue
            assert other.listing("full") == expected
            assert [str(l) for l in other.lines("full")] == expected.splitlines()


def test_a_file_that_cannot_be_read_is_an_oserror(tmp_path: pathlib.Path) -> None:
    missing = tmp_path / "missing.wf"
    with pytest.raises(OSError) as raised:
        plovex.Workfile(missing)
    assert raised.value.errno == errno.ENOENT
    assert raised.value.filename == str(missing)
    with pytest.raises(OSError) as raised:
        plovex.Workfile(tmp_path).listing()
    assert raised.value.errno == errno.EISDIR
    assert raised.value.filename == str(tmp_path)


def test_a_read_failing_part_way_gives_the_lines_before_it(workfiles: Files) -> None:
    """lines() yields the lines of the blocks read before a read of the
    file fails, then raises the failure, as the lister lists them before
    it gives its reason. The failure is put into the file's reads by
    strace, which is needed (and allowed to trace) for this test."""
    strace = shutil.which("strace")
    if strace is None or run(strace, "-o", os.devnull, "true").returncode != 0:
        pytest.skip("strace is not installed or may not trace here")
    path = workfiles["text_2x3.wf"]
    count = (
        "import sys, plovex\n"
        "n = 0\n"
        "try:\n"
        "    for _ in plovex.Workfile(sys.argv[1]).lines():\n"
        "        n += 1\n"
        "except OSError as e:\n"
        "    print(n, e.errno)\n"
        "else:\n"
        "    print(n, 0)\n"
    )
    command = [sys.executable, "-c", count, path]
    reads = run(strace, "-f", "-qq", "-e", "trace=pread64", "-o", "/dev/stdout", *command)
    # strace numbers the calls of each thread apart: the read that fails is
    # the middle read of a text block (8192 bytes), numbered among the reads
    # of the thread that reads the blocks.
    calls = [line.split(maxsplit=1) for line in reads.stdout.splitlines() if b"pread64(" in line]
    walker = next((thread for thread, call in calls if b", 8192, " in call), None)
    own = [call for thread, call in calls if thread == walker]
    blocks = [n + 1 for n, call in enumerate(own) if b", 8192, " in call]
    assert len(blocks) > 2, reads.stdout
    failed = run(
        strace, "-f", "-qq", "-o", os.devnull, "-e", "trace=pread64",
        "-e", f"inject=pread64:error=EIO:when={blocks[len(blocks) // 2]}", *command,
    )
    listed, error = (int(field) for field in failed.stdout.split())
    assert error == errno.EIO
    assert 0 < listed < len(plovex.Workfile(path).listing().splitlines())


def test_a_bad_description_is_a_description_error(tmp_path: pathlib.Path) -> None:
    description = "magic\nmaster 0 pru=3 key=10\nnonsense here\n"
    with pytest.raises(plovex.DescriptionError) as raised:
        plovex.build(description)
    assert isinstance(raised.value, ValueError)
    assert raised.value.line == 3
    text = tmp_path / "bad.txt"
    text.write_text(description)
    built = run(MKWORKFILE, text, tmp_path / "bad.wf")
    assert built.returncode == 2
    assert built.stderr.decode() == f"mkworkfile: {text}:3: {raised.value.text}\n"
    assert str(raised.value) == f"line 3: {raised.value.text}"


@pytest.mark.parametrize("style", STYLES)
def test_from_text_is_mkworkfile_text(tmp_path: pathlib.Path, style: str) -> None:
    status, listing = lister_output(SAMPLE, style)
    assert status == 0
    text = tmp_path / "sample.lst"
    text.write_text(listing, encoding="latin-1")
    made = run(MKWORKFILE, "-text", "-s", style, text, tmp_path / "made.wf")
    assert made.returncode == 0, made.stderr
    imported = plovex.from_text(listing, style)
    assert imported == (tmp_path / "made.wf").read_bytes()
    assert plovex.Workfile(imported).listing(style) == listing
    assert plovex.Workfile(imported).ok


def test_a_text_that_cannot_be_imported_is_a_description_error(tmp_path: pathlib.Path) -> None:
    bad = "10=A\n20=B\n15=C\n"
    with pytest.raises(plovex.DescriptionError) as raised:
        plovex.from_text(bad)
    assert raised.value.line == 3
    text = tmp_path / "bad.lst"
    text.write_text(bad)
    made = run(MKWORKFILE, "-text", text, tmp_path / "bad.wf")
    assert made.returncode == 2
    assert made.stderr.decode() == f"mkworkfile: {text}:3: {raised.value.text}\n"
    with pytest.raises(ValueError):
        plovex.from_text("10=A\n", "sideways")


def test_a_file_the_lister_cannot_open_is_not_a_workfile(workfiles: Files) -> None:
    for name in ["bad_magic.wf", "cut_in_master_index.wf", "cut_0.wf"]:
        workfile = plovex.Workfile(workfiles[name])
        with pytest.raises(plovex.NotAWorkfile):
            workfile.blocks()
        with pytest.raises(plovex.NotAWorkfile) as raised:
            workfile.listing()
        assert isinstance(raised.value, ValueError)
        assert [str(raised.value)] == [str(f) for f in workfile.findings()]


def test_a_style_that_is_none_is_a_value_error() -> None:
    with pytest.raises(ValueError):
        plovex.Workfile(SAMPLE).listing("short")


def test_an_iteration_left_part_of_the_way_ends_cleanly(workfiles: Files) -> None:
    lines = plovex.Workfile(workfiles["text_2x3.wf"]).lines()
    assert next(lines).seq_int > 0
    lines.close()
    with pytest.raises(StopIteration):
        next(lines)
    for _ in range(20):  # walks dropped after a block, their files closed
        iterator = plovex.Workfile(workfiles["text_2x3.wf"]).lines()
        next(iterator)
        del iterator


def test_every_class_and_function_has_a_docstring() -> None:
    assert plovex.__doc__
    for name in plovex.__all__:
        value = getattr(plovex, name)
        if callable(value):
            assert value.__doc__, name
    for method in ["lines", "listing", "records", "blocks", "findings", "describe", "salvage"]:
        assert getattr(plovex.Workfile, method).__doc__, method


def test_records_carry_each_skip_flag_as_its_own() -> None:
    description = (
        "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=6 key=1\nblock 6\n"
        'line seq=1 skip57 "A"\nline seq=2 skip53 "B"\nline seq=3 "C"\n'
    )
    records = plovex.Workfile(plovex.build(description)).records()
    assert [(r.seq_int, r.skip57, r.skip53) for r in records] == [
        (1, True, False), (2, False, True), (3, False, False),
    ]


def test_a_listing_whose_read_fails_part_way_is_an_oserror(workfiles: Files) -> None:
    """listing() raises the failure of a read after the opening, as the
    lister ends with it, in place of the text listed before it. strace
    fails the last of the file's reads, as in the test of lines()."""
    strace = shutil.which("strace")
    if strace is None or run(strace, "-o", os.devnull, "true").returncode != 0:
        pytest.skip("strace is not installed or may not trace here")
    listing = (
        "import sys, plovex\n"
        "try:\n"
        "    plovex.Workfile(sys.argv[1]).listing()\n"
        "except OSError as e:\n"
        "    print(e.errno)\n"
        "else:\n"
        "    print('listed')\n"
    )
    command = [sys.executable, "-c", listing, workfiles["text_2x3.wf"]]
    reads = run(strace, "-f", "-qq", "-e", "trace=pread64", "-o", "/dev/stdout", *command)
    total = reads.stdout.count(b"pread64(")
    assert total > 4, reads.stdout
    failed = run(
        strace, "-f", "-qq", "-o", os.devnull, "-e", "trace=pread64",
        "-e", f"inject=pread64:error=EIO:when={total}", *command,
    )
    assert failed.stdout.split() == [str(errno.EIO).encode()]
