"""How run_e2e.py starts riruride on POSIX and reads back what it did.

riruride runs as a child of the runner in the case's working folder, with
TEMP and TMPDIR in the scratch tree. The browser is a recording shell script
(harness.write_recorder) named by BROWSER or found on PATH. The standalone
document is the default here: a case asks for the classic one with
RIRURIDE_VIEWER=classic.
"""

from __future__ import annotations

import dataclasses
import os
import shlex
import sys

import cases
import harness
from cases import Case
from harness import DOCUMENT_NAME, Observed, Scratch, Skipped

RUN_TIMEOUT = 20.0
LAUNCH_WAIT = 5.0        # how long a started browser may take to record
NO_LAUNCH_GRACE = 1.0    # how long to watch for a browser that must not start
PATH_BROWSER_NAME = "riruride-e2e-browser"


class Posix:
    FALLBACK_VARIABLE = "TMPDIR"
    SEPARATOR = "/"
    PATH_ENCODING = "utf-8"

    def __init__(self, exe: str):
        self.exe = os.path.abspath(exe)
        if not os.access(self.exe, os.X_OK):
            raise SystemExit("no executable riruride at " + self.exe)

    # --- what the case table means here ---

    @staticmethod
    def not_for_here(case: Case):
        """Why the case means nothing on this platform; None when it does."""
        return "Windows only" if case.windows_only else None

    @staticmethod
    def adapt(case: Case) -> Case:
        if case.viewer != cases.ASK_CLASSIC:
            return case
        return dataclasses.replace(case, viewer="classic")

    def admit(self, case: Case) -> None:
        """Raises Skipped when the case cannot run on this machine."""
        if case.browser == "fallback-on-path" and not sys.platform.startswith("linux"):
            raise Skipped("the xdg-open fallback is the Linux one")

    def fields(self, case: Case, s: Scratch) -> dict:
        return {"name": case.place, "abs": s.work + "/" + case.place,
                "real": os.path.normpath(s.work + "/" + case.place), "dir": s.work,
                "output": case.output or ""}

    @staticmethod
    def encode(text: str) -> bytes:
        return os.fsencode(text)

    @staticmethod
    def path_of(path: str) -> str:
        return path

    @staticmethod
    def limited_text(folder: str) -> str:
        """What the path-255 and path-256 kinds measure: the document path."""
        return folder + "/" + DOCUMENT_NAME

    def extra_cases(self) -> list:
        return []

    def close(self) -> None:
        pass

    # --- one run ---

    def run(self, case: Case, s: Scratch, variables: dict) -> Observed:
        env = harness.clean_environment(**{"TMPDIR": s.tmpdir,
                                           harness.VIEWER_VARIABLE: case.viewer, **variables})
        harness.look_up(BROWSERS, case.browser, "browser")(case, s, env)
        folder = env.get("TEMP") or env.get("TMPDIR")
        document = case.output or folder + "/" + DOCUMENT_NAME

        argv = [self.exe] + [s.expand(a) for a in case.args]
        cwd, preexec = s.work, None
        if case.setup == "cwd-removed":
            cwd = None

            def preexec():
                os.chdir(s.work)
                os.rmdir(s.work)
        code, err, elapsed = harness.run_program(argv, cwd, env, s.rec, RUN_TIMEOUT, preexec)

        if cases.expects_launch(case):
            wait = LAUNCH_WAIT + (cases.RECORDER_DELAY if case.browser == "slow-recorder" else 0)
        else:
            wait = NO_LAUNCH_GRACE
        return Observed(code, err, elapsed, os.fsencode(document),
                        harness.launched_arguments(harness.read_launches(s.rec, wait)),
                        stdout=harness.read_file(os.path.join(s.rec, "stdout")))


def write_script(path: str, body: str) -> None:
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body)
    os.chmod(path, 0o755)


def recorder_browser(case: Case, s: Scratch, env: dict, delay: float = 0) -> None:
    """BROWSER names the stand-in browser, which records after `delay` seconds."""
    env["BROWSER"] = shlex.quote(harness.write_recorder(os.path.join(s.rec, "browser"), s.rec,
                                                        delay))


def slow_recorder_browser(case: Case, s: Scratch, env: dict) -> None:
    recorder_browser(case, s, env, cases.RECORDER_DELAY)


def recorder_on_path(case: Case, s: Scratch, env: dict) -> None:
    harness.write_recorder(os.path.join(s.rec, PATH_BROWSER_NAME), s.rec)
    env["BROWSER"] = PATH_BROWSER_NAME
    env["PATH"] = s.rec + os.pathsep + env.get("PATH", os.defpath)


def fallback_on_path(case: Case, s: Scratch, env: dict) -> None:
    harness.write_recorder(os.path.join(s.rec, "xdg-open"), s.rec)
    env["PATH"] = s.rec + os.pathsep + env.get("PATH", os.defpath)


def browser_list(case: Case, s: Scratch, env: dict) -> None:
    recorder = harness.write_recorder(os.path.join(s.rec, "browser"), s.rec)
    env["BROWSER"] = (case.browser_value
                      .replace("{recorder}", shlex.quote(recorder))
                      .replace("{missing}", shlex.quote(os.path.join(s.root, "no-such"))))
    # Only the stand-in may open the document, not the system's xdg-open.
    env["PATH"] = s.rec


def browser_list_then_fallback(case: Case, s: Scratch, env: dict) -> None:
    browser_list(case, s, env)
    harness.write_recorder(os.path.join(s.rec, "xdg-open"), s.rec)


def missing_browser(case: Case, s: Scratch, env: dict) -> None:
    env["BROWSER"] = os.path.join(s.root, "no-such-browser")
    env["PATH"] = s.rec   # no xdg-open to fall back to


def failing_opener(case: Case, s: Scratch, env: dict) -> None:
    write_script(os.path.join(s.rec, "xdg-open"),
                 "echo 'xdg-open: no method available for opening' >&2\n"
                 "exit %d\n" % cases.FAILING_OPENER_STATUS)
    env["BROWSER"] = case.browser_value.replace(
        "{missing}", shlex.quote(os.path.join(s.root, "no-such")))
    env["PATH"] = s.rec


def foreground_opener(case: Case, s: Scratch, env: dict) -> None:
    recorder = harness.write_recorder(os.path.join(s.rec, "recorder"), s.rec)
    write_script(os.path.join(s.rec, "xdg-open"),
                 "%s \"$@\"\nsleep %g\n" % (shlex.quote(recorder), cases.FOREGROUND_OPENER_RUNS))
    env["PATH"] = s.rec + os.pathsep + "/bin:/usr/bin"


# Browser kinds: (case, scratch tree, environment) -> None, setting BROWSER
# and PATH in the environment. BROWSER's commands are split into words, so
# the paths put into it are quoted.
BROWSERS = {
    "recorder": recorder_browser,
    "recorder-blank-folder": recorder_browser,   # the scratch tree's rec folder has a blank
    "slow-recorder": slow_recorder_browser,
    "recorder-on-path": recorder_on_path,
    "fallback-on-path": fallback_on_path,
    "list": browser_list,
    "list-then-fallback": browser_list_then_fallback,
    "missing": missing_browser,
    "failing-opener": failing_opener,
    "foreground-opener": foreground_opener,
}
