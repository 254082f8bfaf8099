"""The build backend (PEP 517) of the Python module plovex, of the standard
library alone: it runs CMake for the module's target _plovex, for the
interpreter that runs it, and writes the wheel by the wheel format's rules.

    pip install --no-build-isolation --no-index .
    python3 -m build --wheel --no-isolation

The name, summary and the Python versions come from pyproject.toml's
[project] table, the version from the top CMakeLists.txt. CMake builds in a
temporary directory, never in the source tree. config_settings "build-dir"
keeps the build in that directory instead (a second build there is quick).
"""

import base64
import hashlib
import io
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import time
import zipfile

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The files of the package, as CMake lays it out in BUILD/python/plovex,
# beside the extension _plovex*.so.
PACKAGE = "plovex"
PACKAGE_FILES = ("__init__.py", "__init__.pyi", "py.typed")
# Zip entries carry this date (the earliest a zip can hold) unless
# SOURCE_DATE_EPOCH says otherwise, so that a wheel depends on its files alone.
ZIP_EPOCH = 315532800


def _read(name):
    with open(os.path.join(SOURCE_DIR, name), encoding="utf-8") as f:
        return f.read()


def _version():
    found = re.search(r"project\(\s*QEBPLList\s+VERSION\s+([0-9.]+)", _read("CMakeLists.txt"))
    if not found:
        raise RuntimeError("CMakeLists.txt: no project(QEBPLList VERSION x.y.z)")
    return found.group(1)


def _project():
    """The string keys of pyproject.toml's [project] table (name,
    description, requires-python): tomllib is not in every Python 3."""
    keys, inside = {}, False
    for line in _read("pyproject.toml").splitlines():
        line = line.strip()
        if line.startswith("["):
            inside = line == "[project]"
        elif inside:
            pair = re.fullmatch(r'([A-Za-z0-9_-]+)\s*=\s*"([^"]*)"', line)
            if pair:
                keys[pair.group(1)] = pair.group(2)
    return keys


def _dist_name():
    return re.sub(r"[-_.]+", "_", _project()["name"]).lower()


def _tag():
    """The running interpreter's tag, e.g. cp312-cp312-linux_x86_64."""
    if sys.implementation.name != "cpython":
        raise RuntimeError("plovex is built for CPython only, not " + sys.implementation.name)
    python = "cp%d%d" % sys.version_info[:2]
    # SOABI is e.g. cpython-312-x86_64-linux-gnu, cpython-37m-... or
    # cpython-313t-...: its second field with its flags names the ABI.
    soabi = sysconfig.get_config_var("SOABI") or ""
    abi = "cp" + soabi.split("-")[1] if soabi.startswith("cpython-") else python
    platform = re.sub(r"[-.]", "_", sysconfig.get_platform())
    return "%s-%s-%s" % (python, abi, platform)


def _metadata():
    project = _project()
    lines = ["Metadata-Version: 2.1", "Name: " + project["name"], "Version: " + _version()]
    if "description" in project:
        lines.append("Summary: " + project["description"])
    if "requires-python" in project:
        lines.append("Requires-Python: " + project["requires-python"])
    return "\n".join(lines) + "\n"


def _wheel_file():
    return "Wheel-Version: 1.0\nGenerator: plovex_build\nRoot-Is-Purelib: false\nTag: %s\n" % _tag()


def _dist_info():
    return "%s-%s.dist-info" % (_dist_name(), _version())


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    info = os.path.join(metadata_directory, _dist_info())
    os.makedirs(info, exist_ok=True)
    for name, text in (("METADATA", _metadata()), ("WHEEL", _wheel_file())):
        with open(os.path.join(info, name), "w", encoding="utf-8") as f:
            f.write(text)
    return _dist_info()


def _cmake(build_dir):
    """Configures BUILD_DIR for this interpreter and builds _plovex there;
    returns the package's directory."""
    if shutil.which("cmake") is None:
        raise RuntimeError("plovex is built with CMake (3.25 or later), and PATH has no cmake")
    subprocess.run(
        ["cmake", "-S", SOURCE_DIR, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
         "-DQEBPL_BUILD_TESTS=OFF", "-DPython3_EXECUTABLE=" + sys.executable],
        check=True, stdout=sys.stderr)
    with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as f:
        skipped = re.search(r"^QEBPL_PYTHON_SKIPPED:INTERNAL=(.*)$", f.read(), re.M)
    if skipped:
        raise RuntimeError(skipped.group(1))
    build = ["cmake", "--build", build_dir, "--target", "_plovex"]
    # Every core, unless the environment says how many (CMake reads it).
    if "CMAKE_BUILD_PARALLEL_LEVEL" not in os.environ:
        build += ["--parallel", str(os.cpu_count() or 2)]
    subprocess.run(build, check=True, stdout=sys.stderr)
    return os.path.join(build_dir, "python", PACKAGE)


def _package_files(package_dir):
    suffix = sysconfig.get_config_var("EXT_SUFFIX")
    extension = "_plovex" + suffix
    names = list(PACKAGE_FILES) + [extension]
    missing = [n for n in names if not os.path.isfile(os.path.join(package_dir, n))]
    if missing:
        raise RuntimeError("%s lacks %s" % (package_dir, ", ".join(missing)))
    return [(PACKAGE + "/" + n, os.path.join(package_dir, n)) for n in names]


def _zip_date():
    epoch = max(int(os.environ.get("SOURCE_DATE_EPOCH", ZIP_EPOCH)), ZIP_EPOCH)
    return time.gmtime(epoch)[:6]


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return "%s,sha256=%s,%d" % (name, digest, len(data))


def _write_wheel(path, files):
    """Writes the wheel at PATH: FILES (name in the wheel, bytes), then the
    dist-info's METADATA, WHEEL and RECORD, the last without its own digest."""
    info = _dist_info()
    files = files + [(info + "/METADATA", _metadata().encode()),
                     (info + "/WHEEL", _wheel_file().encode())]
    record = [_record_line(name, data) for name, data in files] + [info + "/RECORD,,"]
    files.append((info + "/RECORD", ("\n".join(record) + "\n").encode()))
    date = _zip_date()
    partial = path + ".part"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED) as wheel:
        for name, data in files:
            entry = zipfile.ZipInfo(name, date)
            entry.compress_type = zipfile.ZIP_DEFLATED
            mode = 0o755 if name.endswith(".so") else 0o644
            entry.external_attr = (0o100000 | mode) << 16
            wheel.writestr(entry, data)
    os.replace(partial, path)


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    name = "%s-%s-%s.whl" % (_dist_name(), _version(), _tag())
    kept = (config_settings or {}).get("build-dir")
    build_dir = os.path.abspath(kept) if kept else tempfile.mkdtemp(prefix="plovex-build-")
    try:
        files = []
        for inside, path in _package_files(_cmake(build_dir)):
            with open(path, "rb") as f:
                files.append((inside, f.read()))
        os.makedirs(wheel_directory, exist_ok=True)
        _write_wheel(os.path.join(wheel_directory, name), files)
    finally:
        if not kept:
            shutil.rmtree(build_dir, ignore_errors=True)
    return name


def _source_files():
    """The files of the checkout that git tracks, else every file but the
    build trees and git's own."""
    def git(*arguments):
        return subprocess.run(["git", "-C", SOURCE_DIR] + list(arguments), check=True,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout

    try:
        # An unpacked source tree may lie inside another checkout.
        top = git("rev-parse", "--show-toplevel").decode().strip()
        if os.path.realpath(top) == os.path.realpath(SOURCE_DIR):
            return sorted(n for n in git("ls-files", "-z").decode().split("\0") if n)
    except (OSError, subprocess.CalledProcessError):
        pass
    found = []
    for top, dirs, names in os.walk(SOURCE_DIR):
        dirs[:] = [d for d in dirs if d not in (".git", "build", "__pycache__")]
        found += [os.path.relpath(os.path.join(top, n), SOURCE_DIR) for n in names]
    return sorted(found)


def build_sdist(sdist_directory, config_settings=None):
    base = "%s-%s" % (_dist_name(), _version())
    name = base + ".tar.gz"
    os.makedirs(sdist_directory, exist_ok=True)
    path = os.path.join(sdist_directory, name)
    with tarfile.open(path + ".part", "w:gz", format=tarfile.PAX_FORMAT) as sdist:
        for relative in _source_files():
            full = os.path.join(SOURCE_DIR, relative)
            if os.path.isfile(full):
                sdist.add(full, base + "/" + relative, recursive=False)
        info = tarfile.TarInfo(base + "/PKG-INFO")
        data = _metadata().encode()
        info.size = len(data)
        info.mode = 0o644
        sdist.addfile(info, io.BytesIO(data))
    os.replace(path + ".part", path)
    return name
