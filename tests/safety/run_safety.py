#!/usr/bin/env python3
"""Safety tests: run the real riruride binary where other files, other runs,
other users and signals get in its way, and check that no file of the user's
is changed or deleted, that no wrong document comes with exit code 0, that
nothing planted is followed and that an interrupted run leaves nothing behind.

- a file, link, FIFO or folder of the fragments' names in the working folder;
- a source that is the document (by name, by a link, by a hard link);
- pairs of runs at once in one working folder, with one TEMP, or both;
- SIGINT, SIGTERM and SIGHUP during the scan and while the document is
  written, and SIGKILL followed by another run;
- control characters in the paths that messages name;
- with TEMP and TMPDIR unset, entries another user planted in /tmp. These
  cases run in a private mount namespace with a tmpfs of their own on /tmp,
  so the machine's /tmp is never touched; where no such namespace can be
  made they are skipped with the reason.

Runs as the unprivileged user nobody where permissions matter, when run as
root. Builds on the trees and checks of tests/faults/run_faults.py and
reports in the one form of tests/e2e/harness.py.

Usage: run_safety.py RIRURIDE_BINARY RIRURIDE_CHECK_DOCUMENT
"""

import os
import signal
import shutil
import stat
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(HERE)
EXPECTED_THREE_PAGES = os.path.join(TESTS, "e2e", "expected", "three_pages.htm")
sys.path.insert(0, os.path.join(TESTS, "faults"))
sys.path.insert(0, os.path.join(TESTS, "e2e"))

import cases as e2e  # noqa: E402
import harness  # noqa: E402
import run_faults as faults  # noqa: E402
from harness import DOCUMENT_NAME, Observed  # noqa: E402
from run_faults import NOBODY, Skipped, Tree, page_group_lines  # noqa: E402

FRAGMENTS = e2e.FRAGMENT_NAMES
ATTACKER = 65533            # another local user, without a name
RUN_TIMEOUT = 10.0
PAIRS = 40                  # parallel pairs per arrangement
INTERRUPTED_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
# The mark that this process already runs in a private mount namespace
# ("yes"), or why it cannot ("no: <reason>").
PRIVATE_MOUNTS = "RIRURIDE_SAFETY_PRIVATE_MOUNTS"

EARLIER = b"<html>document of an earlier run</html>\r\n" * 100
USERS_OWN = b"notes of the user's own\n"
THREE_PAGES = open(os.path.join(TESTS, "e2e", "sources", e2e.THREE), "rb").read()
# Some 10 MB of page list: the document takes a while to write.
LARGE = b"<svg>\n" + page_group_lines(150000) + b"</svg>\n"


# --- running ------------------------------------------------------------------

def environment(tree: Tree, **values) -> dict:
    """riruride's environment: the tree's TEMP, TMPDIR and recorder, the
    classic viewer (whose fragments and document the cases know), then
    `values` (None unsets a variable)."""
    return harness.clean_environment(**{"TEMP": tree.temp, "TMPDIR": tree.tmpdir,
                                        "BROWSER": tree.recorder,
                                        harness.VIEWER_VARIABLE: "classic", **values})


def default_signals() -> None:
    # A runner may have been started with some of them ignored, which
    # riruride then keeps ignoring.
    for number in INTERRUPTED_SIGNALS:
        signal.signal(number, signal.SIG_DFL)


def start(binary: str, argv: list, cwd: str, env: dict, user=None,
          gate=None) -> subprocess.Popen:
    """Starts a run. Given `gate`, the read end of a pipe, the run begins
    only once a line is written to it, so that several begin together."""
    extra = {}
    if user is not None and harness.running_as_root():
        extra = dict(user=user, group=user, extra_groups=[])
    command = [binary] + argv
    if gate is not None:
        command = ["sh", "-c", 'read go; exec "$@"', "sh"] + command
    return subprocess.Popen(command, cwd=cwd, env=env,
                            stdin=subprocess.DEVNULL if gate is None else gate,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            preexec_fn=default_signals, **extra)


def finish(proc: subprocess.Popen, timeout: float = RUN_TIMEOUT) -> Observed:
    """Waits for the run; an exit code None means it had to be killed."""
    try:
        _, err = proc.communicate(timeout=timeout)
        return Observed(proc.returncode, err)
    except subprocess.TimeoutExpired:
        proc.kill()
        _, err = proc.communicate()
        return Observed(None, err)


def run(binary: str, argv: list, cwd: str, env: dict, user=None) -> Observed:
    return finish(start(binary, argv, cwd, env, user))


def read(path: str) -> bytes:
    with open(path, "rb") as f:
        return f.read()


def write(path: str, data: bytes, mode: int = 0o644) -> None:
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)


# --- checks ---------------------------------------------------------------------

def one_line_problems(outcome: Observed, *parts: bytes) -> list:
    """The message is one line, without other control characters, holding
    each of `parts`."""
    err = outcome.stderr
    problems = []
    if not err.startswith(b"riruride: ") or not err.endswith(b"\n"):
        problems.append("message %r is not one riruride line" % err)
    if any(b < 0x20 or b == 0x7F for b in err[:-1]):
        problems.append("control character in the message %r" % err)
    for part in parts:
        if part not in err:
            problems.append("message %r lacks %r" % (err, part))
    return problems


def busy_message_problems(outcome: Observed, folder: str) -> list:
    """The message of a working folder that holds a fragment's name."""
    return one_line_problems(outcome, os.fsencode(folder),
                             b"another riruride may be running there",
                             b"interrupted run")


def tree_changes(before: dict, after: dict, allowed=()) -> list:
    found = e2e.differences(before, after)
    problems = []
    for what in ("created", "removed", "changed"):
        paths = sorted(found[what] - set(allowed))
        if paths:
            problems.append("%s: %r" % (what, paths))
    return problems


def no_launch_problems(tree: Tree) -> list:
    started = faults.launches(tree.rec, faults.NO_LAUNCH_GRACE)
    return ["a browser was started: %r" % started] if started else []


def lone_document(binary: str, root: str, source: str) -> bytes:
    """The document a run alone makes of `source` (same path, fresh folders)."""
    work = os.path.join(root, "lone-work")
    temp = os.path.join(root, "lone-temp")
    for folder in (work, temp):
        shutil.rmtree(folder, ignore_errors=True)
        os.mkdir(folder)
    env = harness.clean_environment(TEMP=temp, BROWSER="true",
                                    **{harness.VIEWER_VARIABLE: "classic"})
    outcome = run(binary, [source], work, env)
    if outcome.exit_code != 0:
        raise RuntimeError("a lone run failed: %r" % outcome.stderr)
    return read(os.path.join(temp, DOCUMENT_NAME))


# --- the fragments' names are taken -------------------------------------------------

def plant_folder(path: str, victim: str) -> None:
    os.mkdir(path)
    write(os.path.join(path, "keep"), USERS_OWN)


# What may stand at a fragment's name: (its path, a file of the user's) -> None.
FRAGMENT_PLANTS = {
    "file": lambda path, victim: write(path, USERS_OWN),
    "link": lambda path, victim: os.symlink(victim, path),
    "dangling link": lambda path, victim: os.symlink(victim + ".absent", path),
    "FIFO": lambda path, victim: os.mkfifo(path),
    "folder": plant_folder,
}


def fragment_taken(name: str, kind: str):
    plant = harness.look_up(FRAGMENT_PLANTS, kind, "planted entry")

    def case(binary, tree):
        victim = os.path.join(tree.root, "victim.txt")
        write(victim, USERS_OWN)
        write(tree.document, EARLIER)
        plant(os.path.join(tree.work, name), victim)
        before = e2e.snapshot(tree.root, tree.rec)
        outcome = run(binary, [tree.source], tree.work, environment(tree))
        after = e2e.snapshot(tree.root, tree.rec)
        return (harness.exit_problems(outcome, 1) + busy_message_problems(outcome, tree.work)
                + tree_changes(before, after) + no_launch_problems(tree))
    return case


# --- the source is the document ----------------------------------------------------

def source_at_document_name(tree: Tree, env: dict) -> str:
    """TEMP "." with the source at the document's name in the working folder."""
    source = os.path.join(tree.work, DOCUMENT_NAME)
    write(source, THREE_PAGES)
    env["TEMP"] = "."
    return source


def document_linked_by(link):
    """The document made a link to the source by `link` (os.symlink or os.link)."""
    def arrange(tree: Tree, env: dict) -> str:
        link(tree.source, tree.document)
        return tree.source
    return arrange


# How the source comes to be the document: (tree, riruride's environment) ->
# the source's path.
SOURCE_AS_DOCUMENT = {
    "TEMP=.": source_at_document_name,
    "link": document_linked_by(os.symlink),
    "hard link": document_linked_by(os.link),
}


def source_is_document(how: str):
    """The source is the document, as the SOURCE_AS_DOCUMENT kind `how`
    arranges it: the run stops, naming the source, and changes nothing."""
    arrange = harness.look_up(SOURCE_AS_DOCUMENT, how, "source as document")

    def case(binary, tree):
        env = environment(tree)
        source = arrange(tree, env)
        before = e2e.snapshot(tree.root, tree.rec)
        outcome = run(binary, [source], tree.work, env)
        after = e2e.snapshot(tree.root, tree.rec)
        return (harness.exit_problems(outcome, 1) + one_line_problems(outcome, os.fsencode(source))
                + tree_changes(before, after) + no_launch_problems(tree))
    return case


def case_private_document(binary, tree):
    """The new document replaces an earlier one readable by all, and is
    neither readable nor writable by other users."""
    write(tree.document, EARLIER, 0o644)
    outcome = run(binary, [tree.source], tree.work, environment(tree))
    problems = faults.check_whole_document(tree, outcome, 3)
    mode = stat.S_IMODE(os.stat(tree.document).st_mode)
    if mode & 0o077:
        problems.append("document mode %o: other users may reach it" % mode)
    left = sorted(set(os.listdir(tree.temp)) - {DOCUMENT_NAME})
    if left:
        problems.append("left in TEMP: %r" % left)
    return problems


# --- runs at once ----------------------------------------------------------------------

def parallel_pairs(arrangement: str):
    """PAIRS pairs of runs started together, a 3-page and a 3000-page source,
    in one working folder ("folder"), with one TEMP ("temp") or both. A run
    either fails with the message of a busy folder or ends with 0 and a
    document that is that source's document from a lone run."""
    def case(binary, tree):
        sources = {}
        for label, pages in (("small", 3), ("large", 3000)):
            sources[label] = os.path.join(tree.root, label + ".svg")
            write(sources[label], b"<svg>\n" + page_group_lines(pages) + b"</svg>\n")
        lone = {label: lone_document(binary, tree.root, path)
                for label, path in sources.items()}
        folders = {}
        for label in sources:
            work = tree.work if "folder" in arrangement else os.path.join(tree.root, "w-" + label)
            temp = tree.temp if "temp" in arrangement else os.path.join(tree.root, "t-" + label)
            for folder in (work, temp):
                os.makedirs(folder, exist_ok=True)
            folders[label] = (work, temp)
        problems = []
        both_done = 0
        for pair in range(PAIRS):
            for _, temp in folders.values():
                for name in os.listdir(temp):
                    os.remove(os.path.join(temp, name))
            order = ["large", "small"] if pair % 2 == 0 else ["small", "large"]
            gate, opener = os.pipe()
            procs = {label: start(binary, [sources[label]], folders[label][0],
                                  environment(tree, TEMP=folders[label][1], BROWSER="true"),
                                  gate=gate)
                     for label in order}
            os.write(opener, b"go\ngo\n")
            os.close(gate)
            os.close(opener)
            outcomes = {label: finish(proc) for label, proc in procs.items()}
            problems += pair_problems(pair, outcomes, folders, lone, tree)
            both_done += all(o.exit_code == 0 for o in outcomes.values())
        print("     %d pairs: both runs ended with 0 in %d, one stopped in %d"
              % (PAIRS, both_done, PAIRS - both_done))
        return problems
    return case


def pair_problems(pair: int, outcomes: dict, folders: dict, lone: dict, tree: Tree) -> list:
    problems = []
    done = [label for label, o in outcomes.items() if o.exit_code == 0]
    for label, outcome in outcomes.items():
        if outcome.exit_code == 1:
            problems += busy_message_problems(outcome, folders[label][0])
        elif outcome.exit_code != 0:
            problems.append("exit code %s (%r)" % (outcome.exit_code, outcome.stderr))
    for temp in sorted({temp for _, temp in folders.values()}):
        present = os.listdir(temp)
        owners = [label for label, (_, t) in folders.items() if t == temp]
        wanted = [lone[label] for label in owners if label in done]
        if not wanted:
            if present:
                problems.append("TEMP holds %r though no run ended with 0" % present)
            continue
        if present != [DOCUMENT_NAME]:
            problems.append("TEMP holds %r" % present)
            continue
        if read(os.path.join(temp, DOCUMENT_NAME)) not in wanted:
            problems.append("ended with 0, but the document is no lone run's")
    for work in sorted({work for work, _ in folders.values()}):
        if os.listdir(work):
            problems.append("left in the working folder: %r" % os.listdir(work))
    return ["pair %d: %s" % (pair + 1, p) for p in problems]


# --- signals ----------------------------------------------------------------------------

class FifoSource:
    """A source that the test feeds by hand, so a run can be caught mid-scan."""

    def __init__(self, tree: Tree):
        os.remove(tree.source)
        os.mkfifo(tree.source)
        os.chmod(tree.source, 0o666)
        self.path = tree.source
        self.fd = -1

    def open(self, proc: subprocess.Popen) -> None:
        deadline = time.monotonic() + RUN_TIMEOUT
        while self.fd < 0:
            try:
                self.fd = os.open(self.path, os.O_WRONLY | os.O_NONBLOCK)
            except OSError:   # no reader yet
                if proc.poll() is not None or time.monotonic() > deadline:
                    raise RuntimeError("riruride never opened its source")
                time.sleep(0.01)
        os.set_blocking(self.fd, True)

    def feed(self, data: bytes) -> None:
        os.write(self.fd, data)

    def close(self) -> None:
        if self.fd >= 0:
            os.close(self.fd)
            self.fd = -1


def wait_for(condition, proc: subprocess.Popen, what: str) -> None:
    deadline = time.monotonic() + RUN_TIMEOUT
    while not condition():
        if proc.poll() is not None or time.monotonic() > deadline:
            raise RuntimeError("never saw " + what)
        time.sleep(0.005)


def fragments_present(tree: Tree) -> bool:
    return all(os.path.lexists(os.path.join(tree.work, n)) for n in FRAGMENTS)


def new_document_written(tree: Tree) -> bool:
    """TEMP holds a new document with bytes in it."""
    return any(os.path.getsize(os.path.join(tree.temp, name)) > 0
               for name in os.listdir(tree.temp) if name != DOCUMENT_NAME)


def stop_during_scan(binary: str, tree: Tree, viewer: str = "classic") -> subprocess.Popen:
    """Starts a run on a FIFO source and returns it blocked in the middle of
    its scan, both fragments made; the standalone viewer's new document
    already holds the start of the source's bytes."""
    source = FifoSource(tree)
    proc = start(binary, [tree.source], tree.work,
                 environment(tree, **{harness.VIEWER_VARIABLE: viewer}))
    try:
        source.open(proc)
        source.feed(b"<svg>\n" + page_group_lines(2000))
        wait_for(lambda: fragments_present(tree), proc, "the fragments")
        if viewer == "standalone":
            wait_for(lambda: new_document_written(tree), proc, "the new document's first bytes")
        time.sleep(0.05)
        proc.send_signal(signal.SIGSTOP)
    finally:
        # The run keeps waiting for more source; closing lets it go on once
        # it is continued, so it cannot hang should the signal be lost.
        source.close()
    return proc


def document_begun(tree: Tree, earlier_inode: int) -> bool:
    """TEMP holds a new file with bytes in it beside the earlier document (a
    new document is made before the scan and written after it), or that
    document is being written in place. A new document already moved into
    place is not."""
    try:
        return (new_document_written(tree)
                or (os.stat(tree.document).st_ino == earlier_inode
                    and read(tree.document) != EARLIER))
    except OSError:
        return False


def stop_while_writing(binary: str, tree: Tree):
    """Starts a run on a large source and returns it stopped while it writes
    its document: a new file in TEMP beside the earlier document, or (for a
    program that writes in place) that document no longer as it was. Tries
    again when the run got past that moment; None when it never could."""
    tree.write_source(LARGE)
    for _ in range(10):
        earlier_inode = os.stat(tree.document).st_ino
        proc = start(binary, [tree.source], tree.work, environment(tree, BROWSER="true"))
        while proc.poll() is None and not document_begun(tree, earlier_inode):
            pass
        if proc.poll() is None:
            proc.send_signal(signal.SIGSTOP)
            if document_begun(tree, earlier_inode) and fragments_present(tree):
                return proc
            proc.send_signal(signal.SIGCONT)
        finish(proc)
        for name in os.listdir(tree.temp):
            os.remove(os.path.join(tree.temp, name))
        for name in os.listdir(tree.work):
            os.remove(os.path.join(tree.work, name))
        write(tree.document, EARLIER)
    return None


# The moments a run is caught at: (binary, tree) -> the run, stopped there;
# None when it never could be caught there.
STOPPED_RUNS = {
    "scan": stop_during_scan,
    "standalone scan": lambda binary, tree: stop_during_scan(binary, tree, "standalone"),
    "document's writing": stop_while_writing,
}


def interrupted(number: int, moment: str):
    stopped_run = harness.look_up(STOPPED_RUNS, moment, "moment")

    def case(binary, tree):
        write(tree.document, EARLIER)
        proc = stopped_run(binary, tree)
        if proc is None:
            return ["never caught the run while it wrote its document"]
        proc.send_signal(number)
        proc.send_signal(signal.SIGCONT)
        outcome = finish(proc)
        problems = []
        if outcome.exit_code != -number:
            problems.append("ended with %s, expected death by %s (%r)"
                            % (outcome.exit_code, signal.Signals(number).name,
                               outcome.stderr))
        left = sorted(os.listdir(tree.work))
        if left:
            problems.append("left in the working folder: %r" % left)
        in_temp = sorted(os.listdir(tree.temp))
        if in_temp != [DOCUMENT_NAME]:
            problems.append("TEMP holds %r" % in_temp)
        elif read(tree.document) != EARLIER:
            problems.append("the earlier document was changed")
        return problems
    return case


def case_killed_then_run_again(binary, tree):
    """SIGKILL leaves the fragments; the next run there keeps them and the
    earlier document, and says why it stops."""
    write(tree.document, EARLIER)
    proc = stop_during_scan(binary, tree)
    proc.kill()
    finish(proc)
    if not fragments_present(tree):
        raise Skipped("the killed run left no fragment")
    os.remove(tree.source)   # the FIFO
    tree.write_source(THREE_PAGES)
    before = e2e.snapshot(tree.root, tree.rec)
    outcome = run(binary, [tree.source], tree.work, environment(tree))
    after = e2e.snapshot(tree.root, tree.rec)
    return (harness.exit_problems(outcome, 1) + busy_message_problems(outcome, tree.work)
            + tree_changes(before, after) + no_launch_problems(tree))


# --- messages ----------------------------------------------------------------------------

def forged_temp(tree: Tree, env: dict):
    env["TEMP"] = tree.root + "/none\nriruride: forged line"
    return tree.source, b"none\\nriruride: forged line"


def forged_source(tree: Tree, env: dict):
    return tree.work + "/a\x1b[2J\r\x7f\tb.svg", b"a\\x1b[2J\\r\\x7f\\tb.svg"


# Where a path with control characters goes: (tree, riruride's environment)
# -> (the source's path, the path's part as the message must show it).
FORGED_PATHS = {"TEMP": forged_temp, "source path": forged_source}


def control_characters(where: str):
    """A path with a line end and other control characters, named in the
    message of a failed run, is shown escaped on one line."""
    forge = harness.look_up(FORGED_PATHS, where, "forged path")

    def case(binary, tree):
        env = environment(tree)
        source, shown = forge(tree, env)
        outcome = run(binary, [source], tree.work, env)
        return harness.exit_problems(outcome, 1) + one_line_problems(outcome, shown)
    return case


# --- a shared /tmp ------------------------------------------------------------------------

class PrivateTmp:
    """A fresh tmpfs on /tmp, seen by this process and its children only,
    for the length of a with block: the victim (nobody), its source, working
    folder and a file of its own, the binary and a recording browser."""

    def __init__(self, binary: str):
        self.binary_source = binary

    def __enter__(self):
        mark = os.environ.get(PRIVATE_MOUNTS, "no: not started")
        if mark != "yes":
            raise Skipped(mark[len("no: "):])
        # The tmpfs hides where the binary and the expected document lie,
        # which may well be below /tmp.
        program = read(self.binary_source)
        self.expected_template = read(EXPECTED_THREE_PAGES)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64m,mode=1777",
                        "riruride-safety", "/tmp"], check=True)
        os.makedirs("/tmp/riruride-safety/record")
        os.chmod("/tmp/riruride-safety", 0o755)
        os.chmod("/tmp/riruride-safety/record", 0o777)
        self.binary = "/tmp/riruride-safety/riruride"
        write(self.binary, program, 0o755)
        self.recorder = "/tmp/riruride-safety/browser.sh"
        self.record = "/tmp/riruride-safety/record"
        harness.write_recorder(self.recorder, self.record)
        self.home = "/tmp/victim"
        self.work = self.home + "/work"
        self.source = self.home + "/plan.svg"
        self.own = self.home + "/own.txt"
        os.makedirs(self.work)
        write(self.source, THREE_PAGES)
        write(self.own, USERS_OWN)
        for path in (self.home, self.work, self.source, self.own):
            os.chown(path, NOBODY, NOBODY)
        os.chmod(self.home, 0o700)
        self.folder = "/tmp/riruride-%d" % NOBODY
        self.planted = "/tmp/" + DOCUMENT_NAME
        return self

    def __exit__(self, *exc):
        if subprocess.run(["umount", "/tmp"]).returncode != 0:
            subprocess.run(["umount", "-l", "/tmp"], check=True)

    def run(self) -> Observed:
        env = harness.clean_environment(BROWSER=self.recorder,
                                        **{harness.VIEWER_VARIABLE: "classic"})
        return run(self.binary, [self.source], self.work, env, NOBODY)

    def snapshot(self) -> dict:
        return e2e.snapshot("/tmp", "/tmp/riruride-safety")


def expected_three_pages(t: PrivateTmp) -> bytes:
    return t.expected_template.replace(e2e.PLACEHOLDER, os.fsencode(t.source))


def owned_by_attacker(make):
    """The plant that runs `make` (PrivateTmp -> None), which puts an entry
    at t.planted, then hands that entry to the other user."""
    def plant(t: PrivateTmp) -> None:
        make(t)
        os.lchown(t.planted, ATTACKER, ATTACKER)
    return plant


# What the other user leaves at /tmp/zuvaduv_multiview.htm: PrivateTmp -> None.
TMP_PLANTS = {
    "nothing": lambda t: None,
    "link to a file of the victim's": owned_by_attacker(lambda t: os.symlink(t.own, t.planted)),
    "FIFO": owned_by_attacker(lambda t: os.mkfifo(t.planted, 0o666)),
    "file all may write": owned_by_attacker(
        lambda t: write(t.planted, b"<html>the other user's page</html>\n", 0o666)),
    # The victim's own file under another name: it stays the victim's.
    "hard link to a file of the victim's": lambda t: os.link(t.own, t.planted),
}


def default_folder_used(kind: str):
    """With TEMP and TMPDIR unset, the document goes to the victim's own
    folder in /tmp, made private, whatever lies at /tmp/zuvaduv_multiview.htm."""
    plant = harness.look_up(TMP_PLANTS, kind, "planted entry")

    def case(binary, tree):
        with PrivateTmp(binary) as t:
            plant(t)
            before = t.snapshot()
            outcome = t.run()
            after = t.snapshot()
            document = os.path.join(t.folder, DOCUMENT_NAME)
            problems = harness.exit_problems(outcome, 0)
            if outcome.stderr:
                problems.append("unexpected message %r" % outcome.stderr)
            problems += tree_changes(before, after,
                                     allowed=[os.path.relpath(t.folder, "/tmp"),
                                              os.path.relpath(document, "/tmp")])
            folder = os.lstat(t.folder) if os.path.lexists(t.folder) else None
            if (folder is None or not stat.S_ISDIR(folder.st_mode)
                    or folder.st_uid != NOBODY or stat.S_IMODE(folder.st_mode) != 0o700):
                problems.append("%s is not a folder of the victim's, mode 700" % t.folder)
            elif not os.path.isfile(document):
                problems.append("no document in " + t.folder)
            else:
                if stat.S_IMODE(os.stat(document).st_mode) != 0o600:
                    problems.append("document mode %o, expected 600"
                                    % stat.S_IMODE(os.stat(document).st_mode))
                if read(document) != expected_three_pages(t):
                    problems.append("the document is not the three pages' document")
            started = faults.launches(t.record, faults.LAUNCH_WAIT)
            if started != [[document]]:
                problems.append("browser started with %r, expected once with %r"
                                % (started, document))
            return problems
    return case


def folder_open_to_all(owner: int):
    def plant(t: PrivateTmp, elsewhere: str) -> None:
        os.mkdir(t.folder)
        os.chmod(t.folder, 0o777)
        os.chown(t.folder, owner, owner)
    return plant


def link_to_elsewhere(t: PrivateTmp, elsewhere: str) -> None:
    os.symlink(elsewhere, t.folder)
    os.lchown(t.folder, ATTACKER, ATTACKER)


def file_of_attackers(t: PrivateTmp, elsewhere: str) -> None:
    write(t.folder, USERS_OWN)
    os.chown(t.folder, ATTACKER, ATTACKER)


# What lies at /tmp/riruride-<uid>: (PrivateTmp, a folder of the other
# user's that all may write) -> None.
FOLDER_PLANTS = {
    "folder of another user": folder_open_to_all(ATTACKER),
    "link to a folder": link_to_elsewhere,
    "own folder others may write": folder_open_to_all(NOBODY),
    "file": file_of_attackers,
}


def default_folder_refused(kind: str):
    """A /tmp/riruride-<uid> that is no private folder of the user's stops
    the run before any file is made, with a message that names it."""
    plant = harness.look_up(FOLDER_PLANTS, kind, "planted entry")

    def case(binary, tree):
        with PrivateTmp(binary) as t:
            elsewhere = "/tmp/elsewhere"
            os.mkdir(elsewhere, 0o777)
            os.chmod(elsewhere, 0o777)
            os.chown(elsewhere, ATTACKER, ATTACKER)
            plant(t, elsewhere)
            before = t.snapshot()
            outcome = t.run()
            after = t.snapshot()
            problems = (harness.exit_problems(outcome, 1)
                        + one_line_problems(outcome, os.fsencode(t.folder))
                        + tree_changes(before, after))
            started = faults.launches(t.record, faults.NO_LAUNCH_GRACE)
            if started:
                problems.append("a browser was started: %r" % started)
            return problems
    return case


# --- the table ---------------------------------------------------------------------------------

CASES: list = (
    [("%s taken by a %s" % (name, kind), fragment_taken(name, kind))
     for name in FRAGMENTS for kind in FRAGMENT_PLANTS]
    + [("source is the document: %s" % how, source_is_document(how))
       for how in SOURCE_AS_DOCUMENT]
    + [("document is private to its user", case_private_document)]
    + [("%d parallel pairs in %s" % (PAIRS, where), parallel_pairs(arrangement))
       for arrangement, where in (("folder", "one working folder"), ("temp", "one TEMP"),
                                  ("folder temp", "one working folder with one TEMP"))]
    + [("%s during the %s" % (signal.Signals(number).name, moment), interrupted(number, moment))
       for number in INTERRUPTED_SIGNALS for moment in ("scan", "document's writing")]
    # The standalone viewer writes its new document during the scan.
    + [("SIGINT during the standalone scan", interrupted(signal.SIGINT, "standalone scan"))]
    + [("SIGKILL then another run", case_killed_then_run_again)]
    + [("control characters in the %s are escaped" % where, control_characters(where))
       for where in FORGED_PATHS]
    + [("TEMP and TMPDIR unset, /tmp/%s: %s" % (DOCUMENT_NAME, kind), default_folder_used(kind))
       for kind in TMP_PLANTS]
    + [("TEMP and TMPDIR unset, /tmp/riruride-<uid> is a %s" % kind,
        default_folder_refused(kind))
       for kind in FOLDER_PLANTS]
)


def enter_private_mounts() -> None:
    """Starts this script again in a private mount namespace when it can be
    made; otherwise notes why not for the cases that need it."""
    if PRIVATE_MOUNTS in os.environ:
        return
    if not harness.running_as_root():
        os.environ[PRIVATE_MOUNTS] = "no: a private mount namespace needs root"
        return
    if shutil.which("unshare") is None:
        os.environ[PRIVATE_MOUNTS] = "no: unshare (util-linux) is not installed"
        return
    probe = subprocess.run(["unshare", "-m", "--propagation", "private", "true"],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if probe.returncode != 0:
        os.environ[PRIVATE_MOUNTS] = ("no: cannot make a private mount namespace: %s"
                                      % probe.stdout.decode().strip())
        return
    sys.stdout.flush()
    env = dict(os.environ, **{PRIVATE_MOUNTS: "yes"})
    os.execvpe("unshare", ["unshare", "-m", "--propagation", "private",
                           sys.executable, os.path.abspath(__file__)] + sys.argv[1:], env)


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    enter_private_mounts()
    return faults.run_suite(CASES, os.path.abspath(sys.argv[1]), sys.argv[2],
                            "riruride-safety-")


if __name__ == "__main__":
    sys.exit(main())
