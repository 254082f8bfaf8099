"""plovex's objects behave as Python users expect: a repr that shows what
an object holds, equality by value, a Workfile that iterates its lines, a
lines iterator that is a context manager, a TypeError for a text-mode file,
an OSError at construction for a path that cannot be read, and a
DescriptionError, with mkworkfile's own words, for any description."""

import io
import pathlib
import subprocess
from typing import List

import pytest

import plovex
from conftest import MKWORKFILE, SAMPLE


def test_reprs_show_the_fields_and_values_compare_equal() -> None:
    workfile = plovex.Workfile(SAMPLE)
    assert repr(workfile) == f"Workfile({str(SAMPLE)!r})"
    data = SAMPLE.read_bytes()
    assert repr(plovex.Workfile(data)) == f"Workfile(<{len(data)} bytes>)"
    first = next(iter(workfile))
    assert repr(first) == ("Line(seq_int=10, seq_frac=0, block=6, word=2, prefix='10=', "
                           "text='                           T I D E S')")
    assert first == next(iter(plovex.Workfile(data)))
    assert first != list(workfile.lines())[1]
    record = workfile.records()[0]
    assert repr(record) == ("Record(seq_int=10, seq_frac=0, skip57=False, skip53=False, "
                            "length=3, block=6, word=2)")
    assert workfile.records() == plovex.Workfile(data).records()
    master = workfile.structure[0]
    assert repr(master).startswith("MasterEntry(format=0, nlines=114, pru=3, key=10, entries=["
                                   "Entry(format=0, nlines=23, pru=6, key=10), ")
    assert workfile.structure == plovex.Workfile(data).structure
    assert master != workfile.structure[1]
    finding = plovex.Workfile(b"not a workfile").findings()[0]
    assert repr(finding) == ("Finding(kind='not_a_workfile', pru=None, "
                             "text='not a workfile: its first word is not QEBPLOVEX2')")
    assert finding == plovex.Workfile(b"not a workfile either").findings()[0]


def test_a_workfile_iterates_its_lines_in_the_normal_style() -> None:
    workfile = plovex.Workfile(SAMPLE)
    assert [str(line) for line in workfile] == workfile.listing().splitlines()


def test_the_lines_iterator_is_a_context_manager() -> None:
    with plovex.Workfile(SAMPLE).lines() as lines:
        assert str(next(lines)).startswith("10=")
    with pytest.raises(StopIteration):
        next(lines)  # closed on leaving the block


def test_a_text_mode_file_is_a_type_error(tmp_path: pathlib.Path) -> None:
    with open(SAMPLE, encoding="latin-1") as text:
        with pytest.raises(TypeError, match=r'open\(path, "rb"\)'):
            plovex.Workfile(text)  # type: ignore[arg-type]
    with pytest.raises(TypeError, match="binary file"):
        plovex.Workfile(io.StringIO("magic"))  # type: ignore[arg-type]
    with open(SAMPLE, "rb") as binary:
        assert plovex.Workfile(binary).ok


def test_a_path_that_cannot_be_read_fails_at_construction(tmp_path: pathlib.Path) -> None:
    with pytest.raises(IsADirectoryError):
        plovex.Workfile(tmp_path)
    with pytest.raises(FileNotFoundError):
        plovex.Workfile(tmp_path / "missing.wf")


def mkworkfile_says(tmp_path: pathlib.Path, description: bytes) -> str:
    """What mkworkfile writes of a bad description after FILE:LINE: ."""
    path = tmp_path / "d.txt"
    path.write_bytes(description)
    built = subprocess.run([str(MKWORKFILE), str(path), str(tmp_path / "d.wf")],
                           capture_output=True, check=False)
    assert built.returncode == 2
    line = built.stderr.decode("ascii").splitlines()[-1]
    prefix = f"mkworkfile: {path}:1: "
    assert line.startswith(prefix), line
    return line[len(prefix):]


def test_any_description_is_a_description_error_in_mkworkfiles_words(
        tmp_path: pathlib.Path) -> None:
    cases: List[str] = ['"\\ß'] + [f'"\\{chr(byte)}' for byte in range(0x80, 0x100)]
    for description in cases:
        with pytest.raises(plovex.DescriptionError) as raised:
            plovex.build(description)
        said = mkworkfile_says(tmp_path, description.encode())
        assert raised.value.text == said, description
        assert str(raised.value) == f"line 1: {said}"
        assert raised.value.line == 1
    with pytest.raises(plovex.DescriptionError) as raised:
        plovex.build("\ufeffmagic\n")
    assert raised.value.text == mkworkfile_says(
        tmp_path, "\ufeffmagic\n".encode())
