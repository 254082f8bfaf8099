"""No call crashes the interpreter: every function of the module on the fuzz
seeds as the fuzzer takes them (an options byte before a workfile, so that
its words lie off the word grid), on the seeds' workfiles, and on copies of
them cut short and changed at random (a fixed seed). Each call gives its
answer or raises one of the module's errors; anything else fails. Under the
sanitizer build the module is checked by AddressSanitizer as it runs."""

import random
from typing import Iterator, List

import plovex
from conftest import BUILD, SAMPLE


def inputs() -> Iterator[bytes]:
    files = sorted((BUILD / "fuzz" / "seeds").iterdir())
    files += sorted((BUILD / "fuzz" / "workfiles").glob("*.wf")) + [SAMPLE]
    rng = random.Random(3030)
    for path in files:
        data = path.read_bytes()
        yield data
        if not data:
            continue
        for _ in range(6):
            yield data[: rng.randrange(len(data))]
            changed = bytearray(data)
            for _ in range(rng.randrange(1, 40)):
                changed[rng.randrange(len(changed))] = rng.randrange(256)
            yield bytes(changed)


def every_answer(data: bytes) -> List[object]:
    workfile = plovex.Workfile(data)
    answers: List[object] = []
    calls = [
        lambda: [str(line) for line in workfile.lines("full")],
        lambda: workfile.listing("off"),
        workfile.records,
        lambda: [(f.kind, f.pru, str(f)) for f in workfile.findings()],
        lambda: workfile.ok,
        lambda: workfile.structure,
        workfile.describe,
        workfile.salvage,
    ]
    for call in calls:
        try:
            answers.append(call())
        except (plovex.NotAWorkfile, ValueError):
            answers.append(None)
    return answers


def test_no_input_crashes_a_call() -> None:
    count = 0
    for data in inputs():
        answers = every_answer(data)
        description = answers[6]
        if isinstance(description, str):
            assert plovex.build(description) == data
        count += 1
    assert count > 100


def test_no_description_crashes_the_builder() -> None:
    description = plovex.Workfile(SAMPLE).describe()
    rng = random.Random(29)
    for _ in range(200):
        at = rng.randrange(len(description))
        mangled = description[:at] + rng.choice(["", "=", "0x", "-1", "\n", "pru=", "9" * 30]) + \
            description[at + rng.randrange(1, 20):]
        try:
            plovex.build(mangled)
        except plovex.DescriptionError as error:
            assert error.line >= 1 and str(error).startswith(f"line {error.line}: ")
