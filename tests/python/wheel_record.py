"""Checks a wheel of plovex by the wheel format's rules, for the interpreter
that runs it:

    python wheel_record.py WHEEL VERSION

Its name carries the project's VERSION and this interpreter's tag; WHEEL
names the same tag, METADATA the version; RECORD lists every other entry
once with its sha256 digest (urlsafe base64, unpadded) and size, and itself
without them; the package holds the module's Python face, its stubs,
py.typed and the extension for this interpreter. Prints what is wrong and
exits 1, else prints nothing.
"""

import base64
import hashlib
import os
import sys
import sysconfig
import zipfile


def problems(path: str, version: str) -> list[str]:
    found: list[str] = []
    name = os.path.basename(path)
    parts = name[: -len(".whl")].split("-") if name.endswith(".whl") else []
    if len(parts) != 5 or parts[:2] != ["plovex", version]:
        return ["%s is not named plovex-%s-TAG.whl" % (name, version)]
    tag = "-".join(parts[2:])
    python, abi, platform = parts[2:]
    if python != "cp%d%d" % sys.version_info[:2] or abi in ("none", "abi3") or platform == "any":
        found.append("the tag %s is not this interpreter's" % tag)
    info = "plovex-%s.dist-info/" % version
    with zipfile.ZipFile(path) as wheel:
        entries = {e: wheel.read(e) for e in wheel.namelist()}
    wheel_file = entries.get(info + "WHEEL", b"").decode().splitlines()
    for line in ("Wheel-Version: 1.0", "Root-Is-Purelib: false", "Tag: " + tag):
        if line not in wheel_file:
            found.append("WHEEL lacks " + line)
    metadata = entries.get(info + "METADATA", b"").decode().splitlines()
    for line in ("Name: plovex", "Version: " + version):
        if line not in metadata:
            found.append("METADATA lacks " + line)
    record = [line.rsplit(",", 2) for line in entries.get(info + "RECORD", b"").decode().splitlines()]
    listed = [fields[0] for fields in record]
    if sorted(listed) != sorted(entries) or len(set(listed)) != len(listed):
        found.append("RECORD lists %s, the wheel holds %s" % (sorted(listed), sorted(entries)))
    for entry, digest, size in (fields for fields in record if len(fields) == 3):
        if entry == info + "RECORD":
            if digest or size:
                found.append("RECORD gives its own digest or size")
            continue
        data = entries.get(entry, b"")
        want = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
        if digest != "sha256=" + want or size != str(len(data)):
            found.append("RECORD: %s,%s,%s, not sha256=%s,%d" % (entry, digest, size, want, len(data)))
    extension = "_plovex" + str(sysconfig.get_config_var("EXT_SUFFIX"))
    for file in ("__init__.py", "__init__.pyi", "py.typed", extension):
        if "plovex/" + file not in entries:
            found.append("the package lacks " + file)
    return found


if __name__ == "__main__":
    wrong = problems(sys.argv[1], sys.argv[2])
    for problem in wrong:
        print(problem)
    sys.exit(1 if wrong else 0)
