"""Prints, for each PREFIX given, the directory of site packages that the
interpreter running this script has for that prefix, relative to it: where
a module installed under PREFIX is found (lib/python3.11/dist-packages for
Debian's python3 and /usr/local).

Usage: python3 python_site_dir.py PREFIX...
"""

import os
import sys
import sysconfig


def preferred_scheme() -> str:
    """The install scheme this interpreter uses for a prefix."""
    try:
        return sysconfig.get_preferred_scheme("prefix")
    except AttributeError:  # before Python 3.10
        return "posix_prefix" if os.name == "posix" else "nt"


def site_dir(prefix: str) -> str:
    """The directory of platform-dependent site packages below `prefix`."""
    prefix = os.path.normpath(prefix)
    scheme, base = preferred_scheme(), prefix
    if scheme == "posix_local":
        # Debian's python3: its scheme names BASE/local below the
        # distribution's own prefix (/usr/local/lib/python3.X/dist-packages
        # for /usr), which site searches; the distribution's prefix, and any
        # other, has the layout of Debian's packages, lib/python3/dist-packages.
        if prefix == os.path.join(sys.base_prefix, "local"):
            base = sys.base_prefix
        else:
            scheme = "deb_system"
    path = sysconfig.get_path("platlib", scheme, vars={"base": base, "platbase": base})
    relative = os.path.relpath(path, prefix)
    if relative.startswith(os.pardir):
        sys.exit(f"{sys.executable}: the site directory {path} is not below {prefix}")
    return relative


if __name__ == "__main__":
    for given in sys.argv[1:]:
        print(site_dir(given))
