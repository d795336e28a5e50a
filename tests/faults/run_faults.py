#!/usr/bin/env python3
"""Fault tests: run the real riruride binary where the machine lets it down.

Each case builds a scratch tree (source, working folder, TEMP and TMPDIR, a
recording BROWSER), breaks one thing - an unreadable source, a folder the user may not
write, a disk that fills up while the fragments or the document are written,
a source that fails to read - runs riruride and checks what a user would see:
exit code 1, one message naming the path and the reason, no browser started,
no fragment and no half-written document left behind. Some cases then free
the machine again and check that the next run writes the whole document.

Permission cases run riruride as an unprivileged user (nobody) when the tests
run as root, since root may read and write anything. The full disk comes from
a file size limit (SIGXFSZ at its default), and, where mounting is permitted,
from a small tmpfs.

The report has the one form of tests/e2e/harness.py.

Usage: run_faults.py RIRURIDE_BINARY RIRURIDE_CHECK_DOCUMENT
"""

import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
from typing import Optional

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "e2e"))

import harness  # noqa: E402
from harness import DOCUMENT_NAME, Observed, Scratch, Skipped  # noqa: E402

NOBODY = 65534
RUN_TIMEOUT = 60.0
NO_LAUNCH_GRACE = 0.5   # how long to watch for a browser that must not start
LAUNCH_WAIT = 5.0       # how long a started browser may take to record
CHECKER = None          # riruride_check_document, from the command line


# --- sources ------------------------------------------------------------------

def page_group_lines(count: int) -> bytes:
    return b"".join(b'<g id="page%d" width="210" height="297" visibility="hidden">\n</g>\n'
                    % (k + 1) for k in range(count))


def outline_lines(count: int) -> bytes:
    return b"".join(b'<page num="%d" title="Chapter %d"/>\n' % (k + 1, k + 1)
                    for k in range(count))


SMALL_SOURCE = b"<svg>\n" + page_group_lines(3) + b"</svg>\n"
# About 1.7 MB of page list: far beyond the 256 KiB limit set below.
MANY_PAGES = b"<svg>\n" + page_group_lines(12000) + b"</svg>\n"
# About 1.3 MB of outline and a page list of one line.
MANY_ENTRIES = b"<svg>\n" + outline_lines(30000) + page_group_lines(1) + b"</svg>\n"
FILE_LIMIT = 256 * 1024


# --- one case's tree ------------------------------------------------------------

class Tree(Scratch):
    """The scratch tree of one case (harness.Scratch, open to an unprivileged
    user) with the source, and the recording browser."""

    def __init__(self, base: str, name: str):
        super().__init__(base, re.sub(r"[^A-Za-z0-9.-]+", "_", name) + "-", shared=True)
        self.source = os.path.join(self.root, "source.svg")
        self.recorder = harness.write_recorder(os.path.join(self.root, "browser.sh"), self.rec)
        self.write_source(SMALL_SOURCE)

    @property
    def document(self) -> str:
        return os.path.join(self.temp, DOCUMENT_NAME)

    def write_source(self, data: bytes) -> None:
        with open(self.source, "wb") as f:
            f.write(data)
        os.chmod(self.source, 0o644)


def run_riruride(binary: str, tree: Tree, unprivileged: bool = False,
                 file_limit: Optional[int] = None,
                 viewer: Optional[str] = "classic", options: tuple = ()) -> Observed:
    """Runs riruride with `options` on the tree's source from its working
    folder, with RIRURIDE_VIEWER set to `viewer` (removed when None)."""
    env = harness.clean_environment(**{"TEMP": tree.temp, "TMPDIR": tree.tmpdir,
                                       "BROWSER": tree.recorder, harness.VIEWER_VARIABLE: viewer})

    def in_child():
        if file_limit is not None:
            # SIGXFSZ stays at its default, as after a shell's `ulimit -f`:
            # riruride itself ignores it, so that a write past the limit fails
            # with EFBIG, as a full disk fails with ENOSPC, and it cleans up.
            signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_limit, file_limit))

    user = NOBODY if unprivileged and harness.running_as_root() else None
    code, err, elapsed = harness.run_program([binary, *options, tree.source], tree.work, env,
                                             tree.rec, RUN_TIMEOUT, in_child, user)
    return Observed(code, err, elapsed, os.fsencode(tree.document), None)


# --- checks ---------------------------------------------------------------------

def launches(records: str, wait: float) -> list:
    """What each start of the browser was given, as text."""
    return [[os.fsdecode(a) for a in launch] for launch in harness.read_launches(records, wait)]


def forget_launches(tree: Tree) -> None:
    for name in os.listdir(tree.rec):
        if name.startswith(harness.RECORD_PREFIX):
            os.remove(os.path.join(tree.rec, name))


def check_failed(tree: Tree, outcome: Observed, message: str,
                 document_before: Optional[bytes]) -> list:
    """The run failed as it should: exit 1, exactly `message` ({new} in it
    stands for the suffix of the new document's name), no browser, no
    fragment, no new document, and the document as it was before the run
    (absent when None)."""
    problems = harness.exit_problems(outcome, 1)
    expected = "riruride: " + message + "\n"
    pattern = re.escape(expected).replace(re.escape("{new}"), r"\.[0-9a-f]{8}")
    if not re.fullmatch(pattern.encode(), outcome.stderr):
        problems.append("message %r, expected %r" % (outcome.stderr, expected))
    left = sorted(os.listdir(tree.work))
    if left:
        problems.append("left behind in the working folder: %s" % left)
    left = sorted(set(os.listdir(tree.temp)) - {DOCUMENT_NAME})
    if left:
        problems.append("left behind in TEMP: %s" % left)
    if document_before is None:
        if os.path.lexists(tree.document):
            problems.append("a document was left in TEMP")
    else:
        with open(tree.document, "rb") as f:
            if f.read() != document_before:
                problems.append("the earlier document was changed")
    started = launches(tree.rec, NO_LAUNCH_GRACE)
    if started:
        problems.append("a browser was started: %r" % started)
    return problems


def check_whole_document(tree: Tree, outcome: Observed, pages: int, messages: str = "") -> list:
    """The run succeeded: exit 0, saying `messages` and nothing else, one
    browser on the document, which is whole: it keeps every rule of
    riruride_check_document and counts `pages`."""
    problems = harness.exit_problems(outcome, 0)
    if outcome.stderr != messages.encode():
        problems.append("message %r, expected %r" % (outcome.stderr, messages))
    left = sorted(os.listdir(tree.work))
    if left:
        problems.append("left behind in the working folder: %s" % left)
    counted, broken = harness.document_shape(CHECKER, tree.document, os.fsencode(tree.source))
    if broken is not None:
        problems.append("the document is not whole: " + broken)
    elif counted != pages:
        problems.append("the document counts %d pages, expected %d" % (counted, pages))
    started = launches(tree.rec, LAUNCH_WAIT)
    if started != [[tree.document]]:
        problems.append("browser started with %r, expected once with the document" % started)
    return problems


# --- the machine let down ----------------------------------------------------------

class Tmpfs:
    """A small tmpfs mounted on `folder` for the length of a with block."""

    def __init__(self, folder: str, size: str):
        self.folder = folder
        self.size = size

    def __enter__(self):
        if not harness.running_as_root() or not shutil.which("mount"):
            raise Skipped("mounting a tmpfs needs root")
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%s,mode=0777" % self.size,
                               "riruride-faults", self.folder],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if done.returncode != 0:
            raise Skipped("cannot mount a tmpfs here: %s" % done.stdout.decode().strip())
        return self

    def __exit__(self, *exc):
        subprocess.run(["umount", self.folder], check=True)


def recovered(binary: str, tree: Tree, pages: int) -> list:
    """With the machine whole again, the next run writes the whole document."""
    return ["after the fault: " + p
            for p in check_whole_document(tree, run_riruride(binary, tree), pages)]


def disk_full(binary: str, tree: Tree, source: bytes, message: str,
              file_limit: Optional[int] = None) -> list:
    tree.write_source(source)
    return check_failed(tree, run_riruride(binary, tree, file_limit=file_limit),
                        message, None)


def case_unreadable_source(binary, tree):
    os.chmod(tree.source, 0)
    return check_failed(tree, run_riruride(binary, tree, unprivileged=True),
                        "cannot open %s: Permission denied" % tree.source, None)


def case_source_read_error(binary, tree):
    # Reading this process's memory from offset 0 fails with EIO after the
    # open has succeeded, so the scan itself meets the read error.
    tree.source = "/proc/self/mem"
    if not os.path.exists(tree.source):
        raise Skipped("no /proc/self/mem on this system")
    return check_failed(tree, run_riruride(binary, tree),
                        "cannot read /proc/self/mem: Input/output error", None)


def case_source_read_error_standalone(binary, tree):
    # The standalone viewer writes the bytes the scan reads into its new
    # document: the same read error fails the run and takes that document
    # away as well.
    tree.source = "/proc/self/mem"
    if not os.path.exists(tree.source):
        raise Skipped("no /proc/self/mem on this system")
    return check_failed(tree, run_riruride(binary, tree, viewer="standalone"),
                        "cannot read /proc/self/mem: Input/output error", None)


def case_working_folder_not_writable(binary, tree):
    os.chmod(tree.work, 0o555)
    return check_failed(tree, run_riruride(binary, tree, unprivileged=True),
                        "cannot create tmp2.htm: Permission denied; riruride makes its "
                        "working files in the current folder, %s: start it in a folder you "
                        "can write" % tree.work, None)


def case_temp_not_writable(binary, tree):
    os.chmod(tree.temp, 0o555)
    return check_failed(tree, run_riruride(binary, tree, unprivileged=True),
                        "cannot create %s{new}: Permission denied" % tree.document, None)


def case_output_folder_not_writable(binary, tree):
    folder = os.path.join(tree.root, "locked")
    os.mkdir(folder, 0o555)
    output = os.path.join(folder, "viewer.htm")
    problems = check_failed(tree, run_riruride(binary, tree, unprivileged=True,
                                               options=("-o", output)),
                            "cannot create %s{new}: Permission denied" % output, None)
    if os.listdir(folder):
        problems.append("left behind in the output's folder: %s" % os.listdir(folder))
    return problems


def case_picture_not_readable(binary, tree):
    # The document is written all the same, without the picture, and says why.
    picture = os.path.join(tree.root, "secret.png")
    with open(picture, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
    os.chmod(picture, 0)
    tree.write_source(b'<svg>\n<g id="page1" width="10" height="10">\n'
                      b'<image href="secret.png"/>\n</g>\n</svg>\n')
    if not harness.running_as_root():
        raise Skipped("needs root to read as another user")
    outcome = run_riruride(binary, tree, unprivileged=True, viewer="standalone")
    problems = harness.exit_problems(outcome, 0)
    expected = b"riruride: left out secret.png: cannot be read (Permission denied)\n"
    if outcome.stderr != expected:
        problems.append("message %r, expected %r" % (outcome.stderr, expected))
    with open(tree.document, "rb") as f:
        if b'id="file-1"' in f.read():
            problems.append("the document carries the picture")
    return problems


def case_earlier_document_of_another_user(binary, tree):
    # A shared TEMP such as /tmp: sticky, and the earlier document belongs to
    # someone else, so it may be neither replaced nor removed. The new
    # document is written, cannot take the earlier one's place, and goes.
    if not harness.running_as_root():
        raise Skipped("needs root to make a document of another user")
    os.chmod(tree.temp, 0o1777)
    earlier = b"<html>document of an earlier run by another user</html>\r\n"
    with open(tree.document, "wb") as f:
        f.write(earlier)
    os.chmod(tree.document, 0o644)
    return check_failed(tree, run_riruride(binary, tree, unprivileged=True),
                        "cannot replace %s: Operation not permitted" % tree.document,
                        earlier)


def case_page_list_over_file_limit(binary, tree):
    return (disk_full(binary, tree, MANY_PAGES, "cannot write tmp2.htm: File too large",
                      FILE_LIMIT)
            + recovered(binary, tree, 12000))


def case_outline_over_file_limit(binary, tree):
    return (disk_full(binary, tree, MANY_ENTRIES, "cannot write tmp3.htm: File too large",
                      FILE_LIMIT)
            + recovered(binary, tree, 1))


def case_document_over_file_limit(binary, tree):
    # The document is the page list plus the head and a page bar of some
    # 30 bytes per page, so a limit 60000 bytes below the document's size
    # lets both fragments through and stops the document within its page list.
    tree.write_source(MANY_PAGES)
    first = run_riruride(binary, tree)
    problems = check_whole_document(tree, first, 12000)
    forget_launches(tree)
    limit = os.path.getsize(tree.document) - 60000
    os.remove(tree.document)
    return (problems
            + disk_full(binary, tree, MANY_PAGES,
                        "cannot write %s{new}: File too large" % tree.document, limit)
            + recovered(binary, tree, 12000))


# Once the tmpfs is gone, the folder below it is roomy again.
def case_working_folder_full(binary, tree):
    with Tmpfs(tree.work, "128k"):
        problems = disk_full(binary, tree, MANY_PAGES,
                             "cannot write tmp2.htm: No space left on device")
    return problems + recovered(binary, tree, 12000)


def case_temp_full(binary, tree):
    with Tmpfs(tree.temp, "128k"):
        problems = disk_full(binary, tree, MANY_PAGES,
                             "cannot write %s{new}: No space left on device" % tree.document)
    return problems + recovered(binary, tree, 12000)


def case_earlier_document_replaced(binary, tree):
    earlier = b"<html>document of an earlier run</html>\r\n" * 5000
    with open(tree.document, "wb") as f:
        f.write(earlier)
    problems = check_whole_document(tree, run_riruride(binary, tree), 3)
    with open(tree.document, "rb") as f:
        if b"earlier run" in f.read():
            problems.append("bytes of the earlier document remain")
    return problems


CASES: list = [
    ("unreadable source", case_unreadable_source),
    ("source read error during the scan", case_source_read_error),
    ("source read error, standalone viewer", case_source_read_error_standalone),
    ("working folder not writable", case_working_folder_not_writable),
    ("TEMP not writable", case_temp_not_writable),
    ("-o into a folder the user may not write", case_output_folder_not_writable),
    ("a picture the user may not read is left out", case_picture_not_readable),
    ("earlier document of another user in a sticky TEMP",
     case_earlier_document_of_another_user),
    ("page list over the file size limit", case_page_list_over_file_limit),
    ("outline over the file size limit", case_outline_over_file_limit),
    ("document over the file size limit", case_document_over_file_limit),
    ("working folder on a full tmpfs", case_working_folder_full),
    ("TEMP on a full tmpfs", case_temp_full),
    ("earlier document replaced by a successful run", case_earlier_document_replaced),
]


def run_suite(cases: list, binary_path: str, checker_path: str, prefix: str) -> int:
    """Runs each (name, check) of `cases` on a copy of the binary in a fresh
    Tree of its own below a folder named from `prefix`, and reports them.
    Returns the exit status."""
    global CHECKER
    CHECKER = os.path.abspath(checker_path)
    root = tempfile.mkdtemp(prefix=prefix)
    os.chmod(root, 0o755)
    tally = harness.Tally()
    try:
        # A copy that the unprivileged user can reach wherever the build lies.
        binary = os.path.join(root, "riruride")
        shutil.copy(binary_path, binary)
        os.chmod(binary, 0o755)
        for name, check in cases:
            tree = Tree(root, name)
            tally.run(name, lambda: check(binary, tree))
            tree.remove()
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return tally.finish()


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    return run_suite(CASES, sys.argv[1], sys.argv[2], "riruride-faults-")


if __name__ == "__main__":
    sys.exit(main())
