"""Opens a page in headless Chromium: its screenshot, its DOM as the browser
built it, and the requests the page itself made.

The browser is the one the setting QEBPL_CHROMIUM names, else chromium (or
chromium-browser, google-chrome) on PATH. Each run has an empty profile of
its own, and the flags that keep Chromium's own background traffic down;
what Chromium still asks for by itself (its update and account services) it
asks for from no origin, and is told apart from what a page asks for, whose
initiator is the page's origin.
"""

import json
import os
import shutil
import subprocess
import tempfile
from pathlib import Path

BROWSER_NAMES = ("chromium", "chromium-browser", "google-chrome")
FLAGS = (
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--hide-scrollbars",
)
# Chromium refuses to start as root without its sandbox turned off; a user
# who is not root keeps it.
ROOT_FLAGS = ("--no-sandbox",) if hasattr(os, "geteuid") and os.geteuid() == 0 else ()
TIMEOUT_SECONDS = 120


def find_browser():
    """The path of the browser, or None."""
    named = os.environ.get("QEBPL_CHROMIUM")
    if named:
        return shutil.which(named)
    for name in BROWSER_NAMES:
        found = shutil.which(name)
        if found:
            return found
    return None


def _run(browser, page, *flags):
    with tempfile.TemporaryDirectory(prefix="qebpl-chromium-") as profile:
        done = subprocess.run(
            [browser, *FLAGS, *ROOT_FLAGS, f"--user-data-dir={profile}", *flags,
             Path(page).resolve().as_uri()],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS,
            check=False)
    if done.returncode != 0:
        raise RuntimeError(f"{browser} ended with status {done.returncode}: "
                           f"{done.stderr.decode(errors='replace')[-2000:]}")
    return done.stdout


def screenshot(browser, page, png, width=1280, height=900):
    """Writes the page's screenshot, a window of width x height, to png."""
    _run(browser, page, f"--screenshot={png}", f"--window-size={width},{height}")
    if not Path(png).is_file():
        raise RuntimeError(f"{browser} wrote no screenshot of {page}")


def dump_dom(browser, page):
    """The page's DOM as the browser serialises it after loading it."""
    return _run(browser, page, "--dump-dom").decode("utf-8")


def _net_log_events(text):
    # A browser that ends at once may leave the log's closing brackets out.
    try:
        log = json.loads(text)
    except json.JSONDecodeError:
        log = json.loads(text.rstrip().rstrip(",") + "]}")
    names = {number: name for name, number in log["constants"]["logEventTypes"].items()}
    return [(names.get(event["type"]), event.get("params", {})) for event in log["events"]]


def page_requests(browser, page):
    """The URLs of every request the page made while the browser loaded it
    (its own file excluded), from Chromium's log of its network events."""
    with tempfile.TemporaryDirectory(prefix="qebpl-netlog-") as scratch:
        log = Path(scratch) / "net.json"
        _run(browser, page, f"--log-net-log={log}", "--dump-dom")
        events = _net_log_events(log.read_text(encoding="utf-8"))
    own = Path(page).resolve().as_uri()
    asked = []
    for name, params in events:
        if name != "URL_REQUEST_START_JOB" or "url" not in params:
            continue
        if params.get("initiator") == "not an origin" or params["url"] == own:
            continue
        asked.append(params["url"])
    return asked


def main(arguments):
    """chromium_page.py PAGE PNG [WIDTH HEIGHT]: writes the page's screenshot."""
    browser = find_browser()
    if not browser:
        raise SystemExit("no Chromium on PATH (chromium, chromium-browser, google-chrome) "
                         "or in QEBPL_CHROMIUM")
    size = [int(number) for number in arguments[2:4]]
    screenshot(browser, arguments[0], arguments[1], *size)


if __name__ == "__main__":
    import sys

    main(sys.argv[1:])
