#!/usr/bin/env python3
"""Installs the build with `cmake --install` into a scratch prefix and checks
what a user gets there: the program, which runs from its new place on the
installed example, the manual page, which names the examples' folder under
that prefix, and the README with the examples, the licence, the changelog and
every page and picture the installed documents link.

    check_install.py --build BUILD_DIR [--cmake CMAKE]
"""

from __future__ import annotations

import argparse
import base64
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, os.pardir, "e2e")]

import doc_links  # noqa: E402
import harness  # noqa: E402

INSTALLED_FILES = (
    "bin/riruride",
    "share/man/man1/riruride.1",
    "share/doc/riruride/README.md",
    "share/doc/riruride/examples/sample.svg",
    "share/doc/riruride/examples/untitled.svg",
    "share/doc/riruride/LICENSE",
    "share/doc/riruride/CHANGELOG.md",
)
DOC_DIR = "share/doc/riruride"


def install(cmake: str, build: str, prefix: str) -> list:
    done = subprocess.run([cmake, "--install", build, "--prefix", prefix],
                          capture_output=True, text=True)
    if done.returncode != 0:
        return ["cmake --install failed: " + done.stdout + done.stderr]
    return ["missing " + name for name in INSTALLED_FILES
            if not os.path.isfile(os.path.join(prefix, name))]


def check_program_runs(prefix: str, scratch: str) -> list:
    """The installed program writes the viewer of the installed example."""
    temp = os.path.join(scratch, "temp")
    work = os.path.join(scratch, "work")
    os.mkdir(temp)
    os.mkdir(work)
    env = harness.clean_environment(TEMP=temp, TMPDIR=temp)
    example = os.path.join(prefix, "share/doc/riruride/examples/sample.svg")
    done = subprocess.run([os.path.join(prefix, "bin/riruride"), "--no-open", example],
                          cwd=work, env=env, capture_output=True, timeout=20)
    document = os.path.join(temp, harness.DOCUMENT_NAME)
    if done.returncode != 0 or done.stdout != os.fsencode(document) + b"\n":
        return ["installed riruride --no-open ended with %d, stdout %r, stderr %r"
                % (done.returncode, done.stdout, done.stderr)]
    # The standalone viewer carries the example, named by its file name alone.
    with open(document, "rb") as f:
        viewer = f.read()
    with open(example, "rb") as f:
        carried = base64.b64encode(f.read())[:76]
    if carried not in viewer or "<title>sample.svg \u2014 ".encode() not in viewer:
        return ["the viewer does not carry " + example + " under its file name"]
    return []


def check_links(prefix: str) -> list:
    """Every relative link of every installed Markdown document leads to an
    installed file."""
    return [os.path.join(DOC_DIR, link) + ", which is not installed"
            for link in doc_links.broken_links(os.path.join(prefix, DOC_DIR))]


def check_manual(prefix: str) -> list:
    """Every option that --help names is described in the manual page, which
    names the installed examples' folder and which groff (when installed)
    reads without a warning."""
    page = os.path.join(prefix, "share/man/man1/riruride.1")
    with open(page, encoding="utf-8") as f:
        source = f.read()
    examples = os.path.join(prefix, DOC_DIR, "examples")
    problems = []
    if ".I %s\n" % examples not in source:
        problems.append("the manual page does not name the examples' folder " + examples)
    if re.search(r"@[A-Z_]+@", source):
        problems.append("the install left a name between at signs in the manual page")
    done = subprocess.run([os.path.join(prefix, "bin/riruride"), "--help"],
                          capture_output=True, text=True, timeout=20)
    options = set(re.findall(r"(?<![\w-])--?[a-z][a-z-]*", done.stdout))
    problems += ["the manual page lacks " + option for option in sorted(options)
                 if option.replace("-", r"\-") not in source]
    if not options:
        problems.append("--help names no option: %r" % done.stdout)
    if shutil.which("groff"):
        lint = subprocess.run(["groff", "-man", "-ww", "-z", page],
                              capture_output=True, text=True)
        if lint.returncode != 0 or lint.stderr:
            problems.append("groff warns about the manual page: " + lint.stderr)
    return problems


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="the configured and built build folder")
    parser.add_argument("--cmake", default="cmake", help="the cmake that configured it")
    opts = parser.parse_args()

    scratch = os.path.realpath(tempfile.mkdtemp(prefix="riruride-install-"))
    try:
        prefix = os.path.join(scratch, "prefix with blank")
        problems = install(opts.cmake, opts.build, prefix)
        if not problems:
            problems = (check_program_runs(prefix, scratch) + check_manual(prefix) +
                        check_links(prefix))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for problem in problems:
        print("FAIL " + problem)
    if problems:
        return 1
    print("PASS cmake --install gives the program, its manual page, README, the pages it "
          "links, examples, licence and changelog")
    return 0


if __name__ == "__main__":
    sys.exit(main())
