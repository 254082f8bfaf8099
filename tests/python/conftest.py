"""The files and programs of the build that the tests of plovex compare the
module with, from the environment that CTest gives them:

PLOVEX_BUILD_DIR  the build tree: QEBPLList, mkworkfile, examples/sample.wf,
                  fuzz/workfiles/ (the seed corpus's workfiles), fuzz/seeds/
                  (the seeds as the fuzzer takes them) and
                  bench/bench_workfile (the generator of workfile
                  descriptions).
"""

import os
import pathlib
import random
import subprocess
from typing import Dict, List

import pytest

BUILD = pathlib.Path(os.environ.get("PLOVEX_BUILD_DIR", "build/default"))
LISTER = BUILD / "QEBPLList"
MKWORKFILE = BUILD / "mkworkfile"
SAMPLE = BUILD / "examples" / "sample.wf"

# Generated workfiles: bench_workfile's kinds in small shapes.
GENERATED = [("text", 2, 3), ("blanks", 1, 2), ("codes", 2, 2)]


def run(*args: object) -> "subprocess.CompletedProcess[bytes]":
    return subprocess.run([str(a) for a in args], capture_output=True, check=False)


def _generated(directory: pathlib.Path) -> List[pathlib.Path]:
    made = []
    for kind, masters, entries in GENERATED:
        description = run(BUILD / "bench" / "bench_workfile", kind, masters, entries)
        assert description.returncode == 0, description.stderr
        text = directory / f"{kind}_{masters}x{entries}.txt"
        text.write_bytes(description.stdout)
        workfile = directory / f"{kind}_{masters}x{entries}.wf"
        built = run(MKWORKFILE, text, workfile)
        assert built.returncode == 0, built.stderr
        made.append(workfile)
    return made


def _damaged(directory: pathlib.Path) -> List[pathlib.Path]:
    """Copies of the example, cut at the edges of its parts and with bytes
    changed at random (a fixed seed)."""
    sample = SAMPLE.read_bytes()
    made = []
    for end in (0, 7, 8, 511, 512, 1024, 1500, 2000, 9000, len(sample) - 3):
        path = directory / f"cut_{end}.wf"
        path.write_bytes(sample[:end])
        made.append(path)
    rng = random.Random(30)
    for n in range(12):
        changed = bytearray(sample)
        for _ in range(1 + n * 3):
            changed[rng.randrange(512, len(changed))] = rng.randrange(256)
        path = directory / f"changed_{n}.wf"
        path.write_bytes(bytes(changed))
        made.append(path)
    return made


@pytest.fixture(scope="session")
def workfiles(tmp_path_factory: pytest.TempPathFactory) -> Dict[str, pathlib.Path]:
    """Every workfile the comparisons run on, by name."""
    directory = tmp_path_factory.mktemp("workfiles")
    files = [SAMPLE]
    files += sorted((BUILD / "fuzz" / "workfiles").glob("*.wf"))
    files += _generated(directory)
    files += _damaged(directory)
    return {path.name: path for path in files}
