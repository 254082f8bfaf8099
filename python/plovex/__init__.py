"""Workfiles of PLOVEX, the line editor of a CDC mainframe, read with the
library of QEBPLList and mkworkfile: the same listing, findings and
descriptions as the programs give, byte for byte.

    >>> import plovex
    >>> wf = plovex.Workfile("sample.wf")
    >>> for line in wf.lines():
    ...     print(line)
    >>> wf.ok, [str(f) for f in wf.findings()]
    >>> plovex.build(wf.describe()) == open("sample.wf", "rb").read()

Workfile(source) reads a path (str or os.PathLike), bytes, or a binary file
object (read whole); build(description) makes the bytes of a workfile, and
from_text(text, style) the workfile whose listing is a text.
Errors: OSError for a file that cannot be read, DescriptionError for a bad
description, NotAWorkfile where the lister lists nothing.
"""

from plovex._plovex import (
    Block,
    DescriptionError,
    Entry,
    Finding,
    Line,
    LineIterator,
    MasterEntry,
    NotAWorkfile,
    Record,
    Workfile,
    __version__,
    build,
    from_text,
)

__all__ = [
    "Block",
    "DescriptionError",
    "Entry",
    "Finding",
    "Line",
    "LineIterator",
    "MasterEntry",
    "NotAWorkfile",
    "Record",
    "Workfile",
    "__version__",
    "build",
    "from_text",
]

for _name in __all__:
    _object = globals()[_name]
    if isinstance(_object, type):
        _object.__module__ = "plovex"
del _name, _object
