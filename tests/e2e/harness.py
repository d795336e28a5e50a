"""What every script that runs the real riruride shares: the scratch tree of
one case, the stand-in browser and its records, one run of the POSIX binary,
what is left on disk, the document's shape, and the report.

The report has one form for every runner, which scripts/test_all.sh reads:
    PASS <case>
    FAIL <case>: <problem>; <problem>
    SKIP <case>: <reason>
    <N> passed, <M> failed, <K> skipped      (the last line)
"""

from __future__ import annotations

import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback
from dataclasses import dataclass, field
from typing import Callable, Optional

DOCUMENT_NAME = "zuvaduv_multiview.htm"
VIEWER_VARIABLE = "RIRURIDE_VIEWER"   # which viewer document riruride writes
RECORD_PREFIX = "launch-"


class Skipped(Exception):
    """A case that cannot run here; its text says why."""


def running_as_root() -> bool:
    return hasattr(os, "geteuid") and os.geteuid() == 0


def look_up(table: dict, kind, what: str):
    """The entry of `table` (a table of `what` kinds) for `kind`; raises
    ValueError naming the kind when the table has none."""
    try:
        return table[kind]
    except KeyError:
        raise ValueError("unknown %s kind %s" % (what, kind)) from None


# --- the scratch tree -----------------------------------------------------------

class Scratch:
    """A fresh folder below `base` for one case:
        work/    the current directory of the run (fragments appear here)
        temp/    TEMP
        tmpdir/  TMPDIR when TEMP names another folder: must stay empty
        rec/     the stand-in browser, its records, riruride's stdout and stderr
    With `shared`, an unprivileged user may enter the tree and write into
    work, temp and rec."""

    def __init__(self, base: Optional[str], prefix: str, rec_name: str = "rec",
                 shared: bool = False):
        if base:
            os.makedirs(base, exist_ok=True)
        self.root = os.path.realpath(tempfile.mkdtemp(prefix=prefix, dir=base))
        self.work = os.path.join(self.root, "work")
        self.temp = os.path.join(self.root, "temp")
        self.tmpdir = os.path.join(self.root, "tmpdir")
        self.rec = os.path.join(self.root, rec_name)
        for folder in (self.work, self.tmpdir, self.rec):
            os.mkdir(folder)
        if shared:
            os.mkdir(self.temp)
            os.chmod(self.root, 0o755)
            for folder in (self.work, self.temp, self.tmpdir, self.rec):
                os.chmod(folder, 0o777)
        self.fields: dict = {}

    def expand(self, template: str) -> str:
        return template.format(**self.fields)

    def remove(self, keep: bool = False) -> None:
        """Makes every folder writable again, then removes the tree (unless
        `keep`)."""
        for folder, dirs, _ in os.walk(self.root):
            for name in dirs:
                full = os.path.join(folder, name)
                if not os.path.islink(full):
                    os.chmod(full, 0o755)
        if keep:
            print("  kept " + self.root)
        else:
            shutil.rmtree(self.root, ignore_errors=True)


def fragments_left(work: str, names) -> list:
    return [n for n in names if os.path.isfile(os.path.join(work, n))]


def read_file(path: str) -> Optional[bytes]:
    """The bytes of the regular file at `path`; None when there is none."""
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return f.read()


@dataclass
class Observed:
    """What a platform read back from one run of riruride."""
    exit_code: Optional[int]        # None: the run did not end in time
    stderr: Optional[bytes]         # None: not observable on this platform
    elapsed: float = 0.0            # seconds until riruride ended
    document_path: bytes = b""      # where the document must be, as handed to the browser
    launched: Optional[list] = None   # what the stand-in browser got; None: not started
    problems: list = field(default_factory=list)   # what the platform's own checks found
    stdout: Optional[bytes] = None  # None: not observable on this platform


def exit_problems(outcome, wanted: int) -> list:
    """What is wrong with how the run of `outcome` (an Observed, or anything
    with its exit_code and stderr) ended, when it should have ended with
    `wanted`."""
    if outcome.exit_code is None:
        return ["did not end in time"]
    if outcome.exit_code != wanted:
        return ["exit code %d, expected %d (%r)" % (outcome.exit_code, wanted, outcome.stderr)]
    return []


def launched_arguments(launches: list) -> Optional[list]:
    """The arguments of every start in order; None when there was none."""
    return [arg for launch in launches for arg in launch] if launches else None


# --- the stand-in browser ---------------------------------------------------------
# Every start of a stand-in browser leaves one record in its record folder: a
# file "launch-<id>" holding what it was given, each field ended by a NUL
# byte. It is written under another name and then renamed, so a half-written
# record is never read. The POSIX recorder's fields are its arguments; the
# Windows recorder (tests/wine/recorder.cpp) has one field, its command line.

def write_recorder(path: str, records: str, delay: float = 0) -> str:
    """Writes the POSIX stand-in browser to `path`; it records into the
    folder `records` after `delay` seconds. Returns `path`."""
    record = os.path.join(records, RECORD_PREFIX)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n"
                "# Stands in for the web browser: records its arguments.\n"
                "PATH=/bin:/usr/bin\n")
        if delay:
            f.write("sleep %g\n" % delay)
        f.write("record='%s'$$\n"
                "for a in \"$@\"; do printf '%%s\\000' \"$a\"; done > \"$record.part\"\n"
                "mv \"$record.part\" \"$record\"\n" % record)
    os.chmod(path, 0o755)
    return path


def read_launches(records: str, wait: float) -> list:
    """The starts recorded in `records`, each as its list of fields (bytes),
    waiting up to `wait` seconds for the first one."""
    deadline = time.monotonic() + wait
    while True:
        names = sorted(n for n in os.listdir(records)
                       if n.startswith(RECORD_PREFIX) and not n.endswith(".part"))
        if names or time.monotonic() >= deadline:
            break
        time.sleep(0.05)
    launches = []
    for name in names:
        with open(os.path.join(records, name), "rb") as f:
            launches.append(f.read().split(b"\0")[:-1])
    return launches


# --- one run of the POSIX binary ------------------------------------------------------

def clean_environment(**values) -> dict:
    """This process's environment without the variables riruride reads, then
    with `values` (a value None leaves its variable unset)."""
    env = dict(os.environ)
    for name in ("TEMP", "TMPDIR", "TMP", "BROWSER", VIEWER_VARIABLE):
        env.pop(name, None)
    for name, value in values.items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    return env


def run_program(argv: list, cwd: Optional[str], env: dict, output_folder: str,
                timeout: float, preexec: Optional[Callable] = None,
                user: Optional[int] = None):
    """Runs `argv` with its stdout and stderr in files of `output_folder`
    (a browser that inherits them must not keep the caller waiting). Returns
    (exit code, None when it did not end in time; stderr bytes; seconds)."""
    err_path = os.path.join(output_folder, "stderr")
    extra = {} if user is None else dict(user=user, group=user, extra_groups=[])
    with open(os.path.join(output_folder, "stdout"), "wb") as out, \
            open(err_path, "wb") as err:
        start = time.monotonic()
        proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                stdout=out, stderr=err, preexec_fn=preexec, **extra)
        try:
            code = proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            code = None
        elapsed = time.monotonic() - start
    with open(err_path, "rb") as f:
        return code, f.read(), elapsed


# --- the document's shape ---------------------------------------------------------------

def document_shape(checker: str, document: str, source: bytes):
    """Checks the document at `document`, written for a source whose path
    reads `source` in it, with riruride_check_document (fuzz/document_shape.h).
    Returns (page count, None) when it keeps every rule, else (None, what is
    broken)."""
    done = subprocess.run([checker, document, source], stdin=subprocess.DEVNULL,
                          capture_output=True)
    words = done.stdout.split()
    if done.returncode == 0 and len(words) == 3 and words[0] == b"pages":
        return int(words[1]), None
    return None, (done.stdout + done.stderr).decode("utf-8", "replace").strip()


# --- the report ----------------------------------------------------------------------------

class Tally:
    """Counts and prints the outcome of each case in the one report form."""

    def __init__(self):
        self.passed = self.failed = self.skipped = 0

    def report(self, name: str, problems: list) -> None:
        if problems:
            self.failed += 1
            print("FAIL %s: %s" % (name, "; ".join(problems)))
        else:
            self.passed += 1
            print("PASS " + name)
        sys.stdout.flush()

    def skip(self, name: str, reason) -> None:
        self.skipped += 1
        print("SKIP %s: %s" % (name, reason))
        sys.stdout.flush()

    def run(self, name: str, case: Callable[[], list]) -> None:
        """Runs `case`, which returns its problems or raises Skipped; any
        other exception fails the case with the exception's message, then
        its traceback."""
        try:
            problems = case()
        except Skipped as why:
            self.skip(name, why)
            return
        except Exception as error:   # noqa: BLE001 - one broken case must not hide the others
            problems = ["the runner stopped: %s: %s\n%s" % (
                type(error).__name__, error, traceback.format_exc().strip())]
        self.report(name, problems)

    def finish(self) -> int:
        """Prints the summary line; returns the exit status of the runner."""
        print("%d passed, %d failed, %d skipped" % (self.passed, self.failed, self.skipped))
        return 1 if self.failed else 0
