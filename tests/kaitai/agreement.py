"""The parser that the Kaitai Struct compiler generates from
formats/plovex_workfile.ksy against the library, through the module plovex,
on every workfile at hand: part by part, the master and subindex entries
(Workfile.structure), each text block's word limit (blocks()), its records
(records()) and the text of each listed record (lines()), which this test
decodes from the parsed codes through the description's shift tables.

    agreement.py PARSER_DIR BUILD_DIR SCRATCH_DIR

PARSER_DIR holds the generated plovex_workfile.py; BUILD_DIR is the build
tree (mkworkfile, examples/sample.wf, fuzz/workfiles/, bench/bench_workfile;
the module plovex on PYTHONPATH); SCRATCH_DIR takes the files built here.

Where the file's end cuts a part, the library reads zeros past it and the
generated parser fails: the test says so, checks that the library finds the
file ending inside that part, and compares what the parser read of it
before the failure. Prints a line for each disagreement and for each part
where the generated parser fails, then a summary; exits 1 on any
disagreement.
"""

import dataclasses
import importlib
import pathlib
import random
import subprocess
import sys
import unicodedata
from typing import Any, Dict, List, Optional, Set, Tuple

import kaitaistruct  # type: ignore[import]

import plovex

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = HERE.parent.parent
# The generated class PlovexWorkfile, imported by main().
K: Any = None

# An index entry (format, nlines, pru, key); a record (seq_int, seq_frac,
# skip57, skip53, length, block, word).
EntryFields = Tuple[int, int, int, int]
RecordFields = Tuple[int, int, bool, bool, int, int, int]


@dataclasses.dataclass
class Block:
    pru: int
    word_limit: int = 0
    records: List[RecordFields] = dataclasses.field(default_factory=list)
    texts: List[str] = dataclasses.field(default_factory=list)  # of the listed records
    failure: Optional[BaseException] = None  # where the generated parser failed in it
    bytes_in_file: int = 0  # of the generated parser's stream of it


@dataclasses.dataclass
class Subindex:
    master: EntryFields
    entries: List[EntryFields] = dataclasses.field(default_factory=list)
    blocks: List[Block] = dataclasses.field(default_factory=list)  # one for each entry
    failure: Optional[BaseException] = None


# A file as one side reads it: the subindexes of its master entries in use,
# in the walk's order.
Walk = List[Subindex]


# The characters of the shift tables' entries: an entry's id is the name of
# its character in Unicode (a control byte's by its alias), in small letters
# with blanks and hyphens as "_".
PRINTABLE = {
    unicodedata.name(chr(b)).lower().replace(" ", "_").replace("-", "_"): chr(b)
    for b in range(0x20, 0x7F)
}


def char_of(name: str) -> str:
    return PRINTABLE.get(name) or unicodedata.lookup(name.replace("_", " "))


def decode(words: List[Any], used: Set[Tuple[int, int]]) -> str:
    """The text of a record's text words as the listing decodes it: 00 a
    blank escape whose next code, whatever it is, counts blanks; 70 to 72
    select a shift; any other code is the entry of the current shift's
    table, and a code without one ends the line."""
    tables = [K.Shift0, K.Shift1, K.Shift2]
    selects = {K.TextCode.shift_0.value: 0, K.TextCode.shift_1.value: 1, K.TextCode.shift_2.value: 2}
    shift, pending, text = 0, False, []
    for word in words:
        for code in (getattr(word, f"code_{position}") for position in range(10)):
            if pending:
                text.append(" " * code)
                pending = False
            elif code == K.TextCode.blank_escape.value:
                pending = True
            elif code in selects:
                shift = selects[code]
            else:
                try:
                    entry = tables[shift](code)
                except ValueError:
                    return "".join(text)
                used.add((shift, code))
                text.append(char_of(entry.name))
    return "".join(text)


def kaitai_fields(entry: Any) -> EntryFields:
    return (entry.format, entry.nlines, entry.pru, entry.line_key)


def in_use(entries: List[Any]) -> List[Any]:
    """The entries of a list that name a part: all but the one whose key 0
    ends it."""
    return [e for e in entries if e.line_key != 0]


def read_before_failure(part: Any, instance: str) -> List[Any]:
    """What a repeated instance of the generated parser had read when it
    failed: the generated code fills the list as it reads."""
    read: List[Any] = getattr(part, "_m_" + instance, None) or []
    return read


def kaitai_walk(data: bytes, used: Set[Tuple[int, int]]) -> "Walk | Exception":
    """The walk over what the generated parser gives; its error where it
    refuses the file's opening."""
    try:
        parsed = K.from_bytes(data)
    except (EOFError, kaitaistruct.KaitaiStructError) as error:
        return error
    walk: Walk = []
    for master in in_use(parsed.master_index.entries):
        subindex = Subindex(kaitai_fields(master))
        walk.append(subindex)
        if master.subindex is None:  # not one byte in the file: zeros to the library
            continue
        try:
            entries = master.subindex.entries
        except EOFError as error:
            subindex.failure = error
            entries = read_before_failure(master.subindex, "entries")
        for entry in in_use(entries):
            subindex.entries.append(kaitai_fields(entry))
            subindex.blocks.append(kaitai_block(entry, used))
    return walk


def kaitai_block(entry: Any, used: Set[Tuple[int, int]]) -> Block:
    block = Block(entry.pru)
    text_block = None
    try:
        text_block = entry.text_block
        if text_block is None:  # not one byte in the file: zeros to the library
            return block
        block.bytes_in_file = entry.bytes_in_file
        block.word_limit = text_block.word_limit
        records = text_block.records or []
    except EOFError as error:
        block.failure = error
        records = read_before_failure(text_block, "records")
    for record in records:
        skipped = record.skip_flag57 or record.skip_flag53
        block.records.append((record.seq_int, record.seq_frac, record.skip_flag57,
                              record.skip_flag53, record.line_length, entry.pru, record.word))
        if not skipped:
            block.texts.append(decode(record.text_words, used))
    return block


def plovex_walk(workfile: plovex.Workfile) -> Optional[Walk]:
    """The walk as the library gives it; None where it lists nothing."""
    try:
        structure = workfile.structure
    except plovex.NotAWorkfile:
        return None
    records = workfile.records()
    texts = [line.text for line in workfile.lines("off")]
    visits = iter(workfile.blocks())
    walk: Walk = []
    for master in structure:
        subindex = Subindex((master.format, master.nlines, master.pru, master.key))
        walk.append(subindex)
        for e in master.entries:
            subindex.entries.append((e.format, e.nlines, e.pru, e.key))
            visit = next(visits)
            block = Block(visit.pru, visit.word_limit)
            subindex.blocks.append(block)
            # A visit's records: the one at word 2, and those after it up to
            # the next visit's, which begins at word 2 again.
            while records and records[0].block == visit.pru and (
                records[0].word != 2 or not block.records
            ):
                r = records.pop(0)
                block.records.append((r.seq_int, r.seq_frac, r.skip57, r.skip53, r.length,
                                      r.block, r.word))
                if not (r.skip57 or r.skip53):
                    block.texts.append(texts.pop(0))
    assert next(visits, None) is None and not records and not texts, "walks that differ"
    return walk


@dataclasses.dataclass
class Tally:
    files: int = 0
    whole: int = 0  # read alike throughout
    refused: int = 0  # refused by both
    failing: int = 0  # files where the generated parser fails in a part
    failed_parts: int = 0
    records: int = 0  # records compared
    disagreements: List[str] = dataclasses.field(default_factory=list)


def cut_by_end(workfile: plovex.Workfile, structure: str, pru: int) -> bool:
    """True when the library finds that the file ends inside the part."""
    return any(f.kind == "ends_inside" and f.pru == pru and structure in str(f)
               for f in workfile.findings())


def cut_skipped(block: Block, other: Block) -> Optional[RecordFields]:
    """The library's record at which the generated parser failed in
    `block`, where it is a skipped one whose text words reach past what the
    file holds of the block: the generated parser reads them, the lister
    does not."""
    if len(block.records) >= len(other.records):
        return None
    record = other.records[len(block.records)]
    seq_int, seq_frac, skip57, skip53, length, pru, word = record
    reaches = min(word + length, 1024) * 8 > block.bytes_in_file
    return record if (skip57 or skip53) and reaches else None


def compare_file(name: str, path: pathlib.Path, used: Set[Tuple[int, int]], tally: Tally) -> None:
    tally.files += 1
    workfile = plovex.Workfile(path)
    expected = plovex_walk(workfile)
    got = kaitai_walk(path.read_bytes(), used)
    problems: List[str] = []
    if expected is None or not isinstance(got, list):
        if expected is None and not isinstance(got, list):
            # Not the magic word, or a file that ends before the master index
            # does, which the generated parser reads whole or not at all.
            finding = workfile.findings()[0].kind
            if isinstance(got, kaitaistruct.ValidationNotEqualError):
                agrees = finding == "not_a_workfile"
            else:
                agrees = isinstance(got, EOFError) and path.stat().st_size < 1024
            if not agrees:
                problems.append(f"the library finds {finding}, the generated parser raises {got!r}")
            tally.refused += 1
        elif expected is None:
            problems.append("the library lists nothing, the generated parser reads the file")
        else:
            problems.append(f"the generated parser refuses the file: {got!r}")
    else:
        problems = compare_walks(name, workfile, expected, got, tally)
    for problem in problems:
        tally.disagreements.append(f"{name}: {problem}")


def compare_walks(name: str, workfile: plovex.Workfile, expected: Walk, got: Walk,
                  tally: Tally) -> List[str]:
    problems: List[str] = []
    failures: Dict[str, int] = {}  # each failure told, and how often it came

    def failed(structure: str, pru: int, error: BaseException, read: str,
               skipped: Optional[RecordFields] = None) -> None:
        part = f"the {structure} at PRU {pru}"
        if cut_by_end(workfile, structure, pru):
            told = f"{part}, which the file's end cuts"
        elif skipped is not None:
            told = (f"{part}, in the skipped record at word {skipped[6]}, whose text words the "
                    f"file's end cuts and the lister does not read")
        else:
            problems.append(f"the generated parser fails in {part} ({error}), which the file's "
                            f"end does not cut for the library")
            return
        told += f" ({type(error).__name__}: {error}; {read} before it agree)"
        failures[told] = failures.get(told, 0) + 1

    def agree(what: str, mine: List[Any], theirs: List[Any], cut: bool) -> bool:
        if mine == theirs or (cut and theirs[: len(mine)] == mine):
            return True
        problems.append(f"{what}: the generated parser gives {mine}, the library {theirs}")
        return False

    if [s.master for s in got] != [s.master for s in expected]:
        return [f"master entries: the generated parser gives {[s.master for s in got]}, "
                f"the library {[s.master for s in expected]}"]
    for mine, theirs in zip(got, expected):
        where = f"subindex at PRU {theirs.master[2]}"
        agree(f"the entries of the {where}", mine.entries, theirs.entries, mine.failure is not None)
        if mine.failure is not None:
            failed("subindex", theirs.master[2], mine.failure, f"its {len(mine.entries)} entries read")
        for block, other in zip(mine.blocks, theirs.blocks):
            where = f"text block at PRU {other.pru}"
            cut = block.failure is not None
            if not cut and block.word_limit != other.word_limit:
                problems.append(f"the {where}: word limit {block.word_limit}, the library's "
                                f"{other.word_limit}")
            if agree(f"the records of the {where}", block.records, other.records, cut):
                agree(f"the texts of the {where}", block.texts, other.texts, cut)
                tally.records += len(block.records)
            if block.failure is not None:
                failed("text block", other.pru, block.failure,
                       f"its {len(block.records)} records read", cut_skipped(block, other))
    if failures:
        tally.failing += 1
        tally.failed_parts += sum(failures.values())
        told = [t if n == 1 else f"{t} x {n} visits" for t, n in failures.items()]
        print(f"kaitai: {name}: the generated parser fails in " + "; in ".join(told))
    elif not problems:
        tally.whole += 1
    return problems


def run(*args: object) -> bytes:
    done = subprocess.run([str(a) for a in args], capture_output=True, check=False)
    if done.returncode != 0:
        raise SystemExit(f"kaitai: {' '.join(map(str, args))} failed: {done.stderr.decode()}")
    return done.stdout


def cases(path: pathlib.Path) -> Dict[str, List[str]]:
    """The cases of a file of "case NAME" sections, each its lines up to the
    next; the lines before the first are its header."""
    found: Dict[str, List[str]] = {}
    lines: Optional[List[str]] = None
    for line in path.read_text().splitlines():
        if line.startswith("case "):
            lines = found.setdefault(line[5:].strip(), [])
        elif lines is not None:
            lines.append(line)
    return found


def built(mkworkfile: pathlib.Path, directory: pathlib.Path, name: str, lines: List[str]) -> pathlib.Path:
    description = directory / f"{name}.txt"
    description.write_text("\n".join(lines) + "\n")
    workfile = directory / f"{name}.wf"
    run(mkworkfile, description, workfile)
    return workfile


def slug(text: str) -> str:
    return "".join(c if c.isalnum() else "_" for c in text)[:60]


def damaged(source: pathlib.Path, directory: pathlib.Path, rng: random.Random) -> List[pathlib.Path]:
    """Copies of a workfile cut at the edges of its parts and in between,
    and with bytes past its opening changed at random."""
    data = source.read_bytes()
    ends = {0, 7, 8, 511, 512, 1023, 1024, 1500, 2000, 2567, 2600, 9000, len(data) - 3}
    ends |= {rng.randrange(1024, len(data)) for _ in range(4)} if len(data) > 1024 else set()
    made = []
    for end in sorted(e for e in ends if 0 <= e < len(data)):
        made.append(directory / f"{source.stem}_cut_{end}.wf")
        made[-1].write_bytes(data[:end])
    for n in range(6 if len(data) > 1024 else 0):
        changed = bytearray(data)
        for _ in range(1 + n * 3):
            changed[rng.randrange(512, len(changed))] = rng.randrange(256)
        made.append(directory / f"{source.stem}_changed_{n}.wf")
        made[-1].write_bytes(bytes(changed))
    return made


def workfiles(build: pathlib.Path, scratch: pathlib.Path) -> Dict[str, pathlib.Path]:
    """Every workfile compared, by a name that says where it comes from;
    and, for the files of the record rules, the words of their records."""
    mkworkfile = build / "mkworkfile"
    files: Dict[str, pathlib.Path] = {"examples/sample.wf": build / "examples" / "sample.wf"}
    seeds = sorted((build / "fuzz" / "workfiles").glob("*.wf"))
    if not seeds:
        raise SystemExit(f"kaitai: {build}/fuzz/workfiles holds no seed workfile")
    files.update({f"fuzz/{p.name}": p for p in seeds})
    generated = scratch / "generated"
    generated.mkdir()
    for kind, masters, entries in [("text", 2, 3), ("blanks", 1, 2), ("codes", 2, 2)]:
        description = run(build / "bench" / "bench_workfile", kind, masters, entries)
        name = f"{kind}_{masters}x{entries}"
        files[f"generated/{name}.wf"] = built(mkworkfile, generated, name, description.decode().splitlines())
    lost = scratch / "lost_lines"
    lost.mkdir()
    for case, lines in cases(SOURCE / "tests" / "lost_lines.txt").items():
        statements = [l for l in lines if not l.startswith(("warns:", "finds:"))]
        files[f"lost_lines/{slug(case)}"] = built(mkworkfile, lost, slug(case), statements)
    files["every_code.wf"] = built(mkworkfile, scratch, "every_code",
                                   (HERE / "every_code.txt").read_text().splitlines())
    broken = scratch / "damaged"
    broken.mkdir()
    rng = random.Random(39)
    for source in [files["examples/sample.wf"], *seeds]:
        files.update({f"damaged/{p.name}": p for p in damaged(source, broken, rng)})
    return files


def record_rules(build: pathlib.Path, scratch: pathlib.Path) -> Dict[str, Tuple[pathlib.Path, List[int]]]:
    """The files of tests/kaitai/record_rules.txt and the words at which
    each has its records."""
    directory = scratch / "rules"
    directory.mkdir()
    found = {}
    for case, lines in cases(HERE / "record_rules.txt").items():
        expect = [l for l in lines if l.startswith("expect")]
        words = [int(w) for w in expect[0].split()[1:]]
        path = built(build / "mkworkfile", directory, slug(case), [l for l in lines if l not in expect])
        found[case] = (path, words)
    return found


def main(parser_dir: pathlib.Path, build: pathlib.Path, scratch: pathlib.Path) -> int:
    global K
    sys.path.insert(0, str(parser_dir))
    K = importlib.import_module("plovex_workfile").PlovexWorkfile
    tally = Tally()
    used: Set[Tuple[int, int]] = set()
    for name, path in workfiles(build, scratch).items():
        compare_file(name, path, used, tally)
    for case, (path, words) in record_rules(build, scratch).items():
        listed = [r.word for r in plovex.Workfile(path).records()]
        if listed != words:
            tally.disagreements.append(f"record rule {case!r}: the library's records lie at "
                                       f"words {listed}, not {words}")
        whole = tally.whole
        compare_file(f"rule: {case}", path, used, tally)
        if tally.whole == whole:
            tally.disagreements.append(f"record rule {case!r}: the file is not read alike throughout")
    tables = [K.Shift0, K.Shift1, K.Shift2]
    unused = [f"shift {s} code {m.value:02o} ({m.name})"
              for s, table in enumerate(tables) for m in table if (s, m.value) not in used]
    if unused:
        tally.disagreements.append("entries of the shift tables no listed line compared: "
                                   + ", ".join(unused))
    for line in tally.disagreements:
        print(f"kaitai: DISAGREE {line}")
    print(f"kaitai: {tally.files} files compared: {tally.whole} read alike throughout, "
          f"{tally.refused} refused by both, {tally.failing} where the generated parser fails in "
          f"{tally.failed_parts} visits of parts that the file's end cuts (what it read of them "
          f"agrees); {tally.records} records and every entry of the three shift tables "
          f"compared; {len(tally.disagreements)} disagreements")
    return 1 if tally.disagreements else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        raise SystemExit("usage: agreement.py PARSER_DIR BUILD_DIR SCRATCH_DIR")
    sys.exit(main(*(pathlib.Path(a) for a in sys.argv[1:])))
