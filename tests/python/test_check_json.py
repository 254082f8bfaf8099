"""mkworkfile -check -json says what -check says, as JSON Lines: each line
parsed by json, a file object for each file in order with the findings of
-check's lines and their kinds as plovex names them, the path as text or as
the bytes of a name that is not UTF-8, an unreadable file with its errno,
and the summary last; statuses as -check's, and nothing on standard error
but the reasons of files that cannot be read."""

import base64
import errno
import json
import os
import pathlib
import shutil
import subprocess
from typing import Any, Dict, List, Set

import plovex
from conftest import MKWORKFILE, run

Files = Dict[str, pathlib.Path]


def run_check_json(*paths: "str | bytes | pathlib.Path",
                   cwd: "pathlib.Path | None" = None) -> "subprocess.CompletedProcess[bytes]":
    return subprocess.run([os.fsencode(MKWORKFILE), b"-check", b"-json",
                           *[os.fsencode(p) for p in paths]],
                          capture_output=True, check=False, cwd=cwd)


def check_json(*paths: "str | bytes | pathlib.Path",
               cwd: "pathlib.Path | None" = None) -> "tuple[int, List[Any], bytes]":
    checked = run_check_json(*paths, cwd=cwd)
    objects = [json.loads(line) for line in checked.stdout.decode().splitlines()]
    return checked.returncode, objects, checked.stderr


def test_every_file_as_check_says_it(workfiles: Files) -> None:
    paths = sorted(workfiles.values())
    status, objects, err = check_json(*paths)
    text = run(MKWORKFILE, "-check", *paths)
    assert status == text.returncode
    assert err == b""
    assert [o["type"] for o in objects] == ["file"] * len(paths) + ["summary"]
    kinds_seen: Set[str] = set()
    lines = text.stdout.decode().splitlines()
    expected: List[str] = []
    for path, obj in zip(paths, objects):
        assert list(obj)[:3] == ["type", "path", "status"]
        assert obj["path"] == {"text": str(path)}
        found = plovex.Workfile(path).findings()
        assert obj["status"] == ("ok" if not found else "damaged")
        assert obj["bytes"] == path.stat().st_size
        assert [f["text"] for f in obj["findings"]] == [str(f) for f in found]
        assert [f["kind"] for f in obj["findings"]] == [f.kind for f in found]
        assert [f["pru"] for f in obj["findings"]] == [f.pru for f in found]
        kinds_seen.update(f["kind"] for f in obj["findings"])
        expected += [f"{path}: OK"] if not found else [f"{path}: {f}" for f in found]
        try:
            listed = sum(not (r.skip57 or r.skip53) for r in plovex.Workfile(path).records())
        except plovex.NotAWorkfile:
            listed = 0
        assert obj["lines"] == listed, path
    assert expected == lines
    summary = objects[-1]
    ok = sum(o["status"] == "ok" for o in objects[:-1])
    assert summary == {"type": "summary", "files": len(paths), "ok": ok,
                       "damaged": len(paths) - ok, "unreadable": 0}
    assert len(kinds_seen) >= 8, kinds_seen


def test_lost_lines_kinds(tmp_path: pathlib.Path) -> None:
    path = tmp_path / "limit.wf"
    path.write_bytes(plovex.build(
        "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=6 key=1 nlines=3\n"
        "block 6 limit=0\nline seq=1 \"A\"\nline seq=2 \"B\"\nline seq=3 \"C\"\n"))
    status, objects, _ = check_json(path)
    assert status == 1
    assert [(f["kind"], f["pru"]) for f in objects[0]["findings"]] == [
        ("short_limit", 6), ("count_differs", 6)]
    assert objects[0]["lines"] == 1


def test_unreadable_names_and_bytes(tmp_path: pathlib.Path, workfiles: Files) -> None:
    sample = next(p for n, p in workfiles.items() if n == "sample.wf")
    (tmp_path / "adir").mkdir()
    odd = b"latin\xe9.wf"
    hostile = "esc\x1b[31m\x07\r.wf"
    shutil.copy(os.fsencode(sample), os.path.join(os.fsencode(tmp_path), odd))
    shutil.copy(sample, tmp_path / hostile)
    status, objects, err = check_json("adir", odd, hostile, "missing.wf", cwd=tmp_path)
    assert status == 2
    adir, latin, esc, missing, summary = objects
    assert adir["status"] == "unreadable"
    assert adir["error"] == {"errno": errno.EISDIR, "text": os.strerror(errno.EISDIR)}
    assert missing["error"]["errno"] == errno.ENOENT
    assert latin["path"] == {"bytes": base64.b64encode(odd).decode()}
    assert base64.b64decode(latin["path"]["bytes"]) == odd
    assert latin["status"] == "ok" and latin["lines"] == 245
    assert esc["path"] == {"text": hostile}
    assert summary == {"type": "summary", "files": 4, "ok": 2, "damaged": 0, "unreadable": 2}
    # Standard error: the reasons of the two files that cannot be read, no
    # summary.
    assert err.decode().splitlines() == [
        f"mkworkfile: adir: {os.strerror(errno.EISDIR)}",
        f"mkworkfile: missing.wf: {os.strerror(errno.ENOENT)}"]
    sound, objects, err = check_json(sample)
    assert (sound, err) == (0, b"")
    assert objects[-1] == {"type": "summary", "files": 1, "ok": 1, "damaged": 0, "unreadable": 0}
    # Every byte of a line is ASCII: the control bytes of a name are escaped.
    raw = run_check_json(hostile, cwd=tmp_path).stdout
    assert all(b < 0x80 and (b >= 0x20 or b == 0x0A) for b in raw)
