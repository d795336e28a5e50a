#!/usr/bin/env python3
"""Runs riruride end to end: every case of cases.CASES that means something on
the platform, each in a scratch tree of its own (see harness.Scratch), and
judges what it did with cases.check().

    run_e2e.py --exe build/riruride [--checker PATH] [--scratch DIR]
    run_e2e.py --wine build-win [--linux-exe build/riruride] [--checker PATH] [--scratch DIR]
    ... [--only TEXT] [--keep] [--list]

The only part that differs per platform is how riruride is started and how
what it did is read back: posix_platform.py runs the binary here,
tests/wine/wine_platform.py runs riruride.exe under Wine as a drop onto it
would. Every case's environment names TEMP and TMPDIR inside its scratch
tree (the fallback to /tmp is the safety suite's, in a private /tmp).
"""

from __future__ import annotations

import argparse
import os
import shutil
import socket
import sys
from dataclasses import dataclass
from typing import Callable, Optional

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "wine"))

import cases  # noqa: E402
import harness  # noqa: E402
from cases import Case, Outcome  # noqa: E402
from harness import DOCUMENT_NAME, Scratch, Skipped  # noqa: E402

SOURCES = os.path.join(HERE, "sources")
EXPECTED = os.path.join(HERE, "expected")


# --- setting up one case ----------------------------------------------------------

def bind_socket(source: str) -> None:
    """Puts a socket at `source`, bound by its name from its folder: a
    socket's path is short."""
    here = os.getcwd()
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        os.chdir(os.path.dirname(source))
        sock.bind(os.path.basename(source))
    finally:
        os.chdir(here)
        sock.close()


def write_stale_document(s: Scratch, source: str, doc_folder) -> None:
    with open(os.path.join(doc_folder, DOCUMENT_NAME), "wb") as f:
        f.write(b"<html>document of an earlier run</html>\r\n" * 200)


def write_stale_fragments(s: Scratch, source: str, doc_folder) -> None:
    with open(os.path.join(s.work, "tmp2.htm"), "wb") as f:
        f.write(b'<NOBR><A name="page9"><embed src="old.svg"> 9</A></NOBR>\r\n' * 50)
    with open(os.path.join(s.work, "tmp3.htm"), "wb") as f:
        f.write(b'<LI><A href="#page9">[9] Old</A>\r\n' * 50)


def users_file_named(name: str):
    """The setup that puts a file of the user's own named `name` in the
    working folder."""
    def prepare(s: Scratch, source: str, doc_folder) -> None:
        with open(os.path.join(s.work, name), "wb") as f:
            f.write(b"notes of the user's own\n")
    return prepare


def link_document_to_source(s: Scratch, source: str, doc_folder) -> None:
    os.link(source, os.path.join(doc_folder, DOCUMENT_NAME))


def make_source_unreadable(s: Scratch, source: str, doc_folder) -> None:
    if harness.running_as_root():
        raise Skipped("running as root, file permissions are not enforced")
    os.chmod(source, 0)


def make_work_readonly(s: Scratch, source: str, doc_folder) -> None:
    if harness.running_as_root():
        raise Skipped("running as root, folder permissions are not enforced "
                      "('working folder removed' covers an unusable folder)")
    os.chmod(s.work, 0o555)


def block_fragment(s: Scratch, source: str, doc_folder) -> None:
    os.mkdir(os.path.join(s.work, "tmp3.htm"))
    with open(os.path.join(s.work, "tmp3.htm", "keep"), "wb") as f:
        f.write(b"keep\n")


def copy_pictures_beside(s: Scratch, source: str, doc_folder) -> None:
    """The pictures of sources/pictures/ beside the source, sub-folders and all."""
    shutil.copytree(os.path.join(SOURCES, "pictures"), os.path.dirname(source),
                    dirs_exist_ok=True)


def copy_second_drawing(s: Scratch, source: str, doc_folder) -> None:
    shutil.copyfile(source, os.path.join(os.path.dirname(source), "b.svg"))


def in_work(action):
    """The setup that does `action` with the working folder's path."""
    def prepare(s: Scratch, source: str, doc_folder) -> None:
        action(s.work)
    return prepare


def write_old_viewer(work: str) -> None:
    with open(os.path.join(work, "viewer.htm"), "wb") as f:
        f.write(b"<html>a viewer of the user's own</html>\r\n")


def make_readonly_folder(work: str) -> None:
    if harness.running_as_root():
        raise Skipped("running as root, folder permissions are not enforced")
    os.mkdir(os.path.join(work, "locked"), 0o555)


def link_output_to_file(work: str) -> None:
    with open(os.path.join(work, "target.htm"), "wb") as f:
        f.write(b"the file the link leads to\n")
    os.symlink("target.htm", os.path.join(work, "viewer.htm"))


def make_output_folder(work: str) -> None:
    os.mkdir(os.path.join(work, "viewer.htm"))
    with open(os.path.join(work, "viewer.htm", "keep"), "wb") as f:
        f.write(b"keep\n")


def leave_as_is(*_) -> None:
    pass


@dataclass(frozen=True)
class Setup:
    """What a setup kind does to a case's scratch tree."""
    # Makes what stands at the source's place, given its path, instead of the
    # case's fixture.
    source: Optional[Callable[[str], None]] = None
    # Changes the tree (scratch tree, source path, the document's folder or
    # None) once the source and the document's folder are in place.
    prepare: Callable[[Scratch, str, Optional[str]], None] = leave_as_is


SETUPS = {
    None: Setup(),
    "source-dir": Setup(source=os.mkdir),
    "source-socket": Setup(source=bind_socket),
    "stale-document": Setup(prepare=write_stale_document),
    "stale-fragments": Setup(prepare=write_stale_fragments),
    "fragment-file": Setup(prepare=users_file_named("tmp2.htm")),
    "fragment-file-tmp4": Setup(prepare=users_file_named("tmp4.htm")),
    "document-hard-link": Setup(prepare=link_document_to_source),
    "source-unreadable": Setup(prepare=make_source_unreadable),
    "cwd-readonly": Setup(prepare=make_work_readonly),
    "fragment-blocked": Setup(prepare=block_fragment),
    # The platform removes the working folder as it starts riruride.
    "cwd-removed": Setup(),
    "pictures-beside": Setup(prepare=copy_pictures_beside),
    "second-drawing": Setup(prepare=copy_second_drawing),
    "output-folder": Setup(prepare=in_work(lambda work: os.mkdir(os.path.join(work, "out")))),
    "output-file": Setup(prepare=in_work(write_old_viewer)),
    "output-folder-readonly": Setup(prepare=in_work(make_readonly_folder)),
    "output-link": Setup(prepare=in_work(link_output_to_file)),
    "output-is-folder": Setup(prepare=in_work(make_output_folder)),
    "output-fifo": Setup(prepare=in_work(lambda work: os.mkfifo(os.path.join(work, "viewer.htm")))),
}


def place_source(case: Case, setup: Setup, source: str) -> None:
    """Puts the case's source (or what stands in for it) at `source`."""
    os.makedirs(os.path.dirname(source), exist_ok=True)
    if setup.source is not None:
        setup.source(source)
    elif case.fixture is not None:
        with open(os.path.join(SOURCES, case.fixture), "rb") as f:
            data = f.read()
        with open(source, "wb") as f:
            f.write(data)


def temp_with_blanks(s: Scratch, platform):
    folder = os.path.join(s.root, "temp with blanks")
    return {"TEMP": platform.path_of(folder)}, folder


def temp_of_length(total: int):
    """The TEMP kind of a folder whose limited text (platform.limited_text)
    is exactly `total` long."""
    def setting(s: Scratch, platform):
        seen = platform.path_of
        base = s.root + "/"
        folder = base + "t" * (total - len(platform.limited_text(seen(base))))
        assert len(platform.limited_text(seen(folder))) == total
        return {"TEMP": seen(folder)}, folder
    return setting


# TEMP kinds: (scratch tree, platform) -> (variables: name -> value as
# riruride sees it, None to unset; the folder here that receives the
# document, None when none may).
TEMP_SETTINGS = {
    "plain": lambda s, p: ({"TEMP": p.path_of(s.temp)}, s.temp),
    "blanks": temp_with_blanks,
    "trailing-slash": lambda s, p: ({"TEMP": p.path_of(s.temp) + p.SEPARATOR}, s.temp),
    "missing": lambda s, p: ({"TEMP": p.path_of(os.path.join(s.root, "no such folder"))},
                             None),
    "path-255": temp_of_length(255),
    "path-256": temp_of_length(256),
    "command-255": temp_of_length(255),
    "command-256": temp_of_length(256),
    "unset": lambda s, p: ({"TEMP": None, p.FALLBACK_VARIABLE: p.path_of(s.temp)}, s.temp),
    "empty": lambda s, p: ({"TEMP": "", p.FALLBACK_VARIABLE: p.path_of(s.temp)}, s.temp),
    "none": lambda s, p: ({"TEMP": None, p.FALLBACK_VARIABLE: None}, None),
    "work": lambda s, p: ({"TEMP": p.path_of(s.work)}, s.work),
}


# --- one case --------------------------------------------------------------------------

def run_case(case: Case, platform, opts) -> list:
    """Sets up one case in a fresh scratch tree, runs riruride and returns
    everything wrong with what it did; Skipped when it cannot run here."""
    case = platform.adapt(case)
    platform.admit(case)
    setup = harness.look_up(SETUPS, case.setup, "setup")
    temp_setting = harness.look_up(TEMP_SETTINGS, case.temp, "temp")
    s = Scratch(opts.scratch, "riruride-e2e-",
                "rec folder" if case.browser == "recorder-blank-folder" else "rec")
    try:
        source = os.path.normpath(os.path.join(s.work, case.place))
        s.fields = platform.fields(case, s)
        place_source(case, setup, source)
        variables, doc_folder = temp_setting(s, platform)
        if doc_folder:
            os.makedirs(doc_folder, exist_ok=True)
        setup.prepare(s, source, doc_folder)

        before = cases.snapshot(s.root, s.rec)
        run = platform.run(case, s, variables)
        after = cases.snapshot(s.root, s.rec)
        if case.setup == "cwd-removed":
            after["work"] = before["work"]   # removed by the platform's start, not by riruride

        if case.output:
            doc_file = os.path.join(s.work, case.output)
        else:
            doc_file = os.path.join(doc_folder, DOCUMENT_NAME) if doc_folder else None
        outcome = Outcome(
            exit_code=run.exit_code, stdout=run.stdout, stderr=run.stderr,
            elapsed=run.elapsed,
            source_path=platform.encode(s.expand(case.source_path)),
            document_path=run.document_path,
            document=harness.read_file(doc_file) if doc_file else None,
            launched=run.launched,
            fragments_left=harness.fragments_left(s.work, cases.FRAGMENT_NAMES),
            document_key=os.path.relpath(doc_file, s.root) if doc_file else None,
            **cases.differences(before, after),
            path_encoding=platform.PATH_ENCODING,
            work_folder=platform.encode(s.fields["dir"]),
            separator=platform.SEPARATOR)
        problems = cases.check(case, outcome, EXPECTED) + run.problems
        # The rules are those of the default viewer document.
        if (opts.checker and case.expected is not None
                and not case.expected.startswith("standalone_") and not problems):
            problems += shape_problems(opts.checker, doc_file, outcome)
        return problems
    finally:
        s.remove(opts.keep)


def shape_problems(checker: str, doc_file: str, outcome: Outcome) -> list:
    """The document also keeps the rules every document keeps (a check of
    the checker against the documents written by hand)."""
    source = cases.path_as_classic_text(outcome.source_path).replace(b"\n", b"\r\n")
    _, broken = harness.document_shape(checker, doc_file, source)
    return [] if broken is None else ["document shape: " + broken]


# --- driver -------------------------------------------------------------------------------

def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--exe", help="the riruride binary to run here")
    where.add_argument("--wine", metavar="BUILD", help="the windows preset's build folder")
    parser.add_argument("--linux-exe", help="with --wine: the Linux riruride, whose "
                        "documents riruride.exe must match")
    parser.add_argument("--checker", help="riruride_check_document, to check the shape "
                        "of every document as well")
    parser.add_argument("--scratch", help="folder for the scratch trees "
                        "(default: TMPDIR or /tmp)")
    parser.add_argument("--viewer", help="the build's generated/viewer folder, with the joined "
                        "script and style sheet the standalone documents carry (default: "
                        "generated/viewer beside --exe, or in the --wine build folder)")
    parser.add_argument("--only", help="run only cases whose name holds this text")
    parser.add_argument("--keep", action="store_true", help="keep the scratch trees")
    parser.add_argument("--list", action="store_true", help="list the cases and stop")
    opts = parser.parse_args()
    if opts.scratch:
        opts.scratch = os.path.abspath(opts.scratch)
    if opts.checker:
        opts.checker = os.path.abspath(opts.checker)
    build = opts.wine or os.path.dirname(os.path.abspath(opts.exe))
    cases.BUILT_VIEWER = os.path.abspath(opts.viewer or os.path.join(build, "generated", "viewer"))

    if opts.exe:
        import posix_platform
        platform = posix_platform.Posix
    else:
        import wine_platform
        platform = wine_platform.Wine
    selected = [c for c in cases.CASES if not opts.only or opts.only in c.name]
    if opts.list:
        for c in selected:
            why = platform.not_for_here(c)
            print(c.name + (" (not here: %s)" % why if why else ""))
        return 0

    # Cases that mean nothing on this platform are neither run nor counted.
    selected = [c for c in selected if not platform.not_for_here(c)]
    if opts.exe:
        platform = posix_platform.Posix(opts.exe)
    else:
        platform = wine_platform.Wine(opts.wine, opts.scratch, opts.linux_exe)
    tally = harness.Tally()
    try:
        for case in selected:
            tally.run(case.name, lambda: run_case(case, platform, opts))
        if not opts.only:
            for name, extra in platform.extra_cases():
                tally.run(name, extra)
    finally:
        platform.close()
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
