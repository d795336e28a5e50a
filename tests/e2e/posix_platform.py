"""How run_e2e.py starts riruride on POSIX and reads back what it did.

riruride runs as a child of the runner in the case's working folder, with
TEMP and TMPDIR in the scratch tree. The browser is a recording shell script
(harness.write_recorder) named by BROWSER or found on PATH. The case with TEMP
and TMPDIR unset runs in a private mount namespace with a tmpfs of its own on
/tmp, so the real /tmp is never touched; what the run left there is copied out
before the namespace goes.
"""

from __future__ import annotations

import os
import shutil
import subprocess
import sys

import cases
import harness
from cases import Case
from harness import DOCUMENT_NAME, Observed, Scratch, Skipped

RUN_TIMEOUT = 20.0
LAUNCH_WAIT = 5.0        # how long a started browser may take to record
NO_LAUNCH_GRACE = 1.0    # how long to watch for a browser that must not start
PATH_BROWSER_NAME = "riruride-e2e-browser"
SYSTEM_FOLDER = "/tmp"   # riruride's folder when TEMP and TMPDIR are unset or empty

# Run by `sh -c` inside the namespace: $1 is where the private /tmp's content
# goes afterwards, the rest is the command. Exits with the command's status.
PRIVATE_TMP_SCRIPT = r'''
mount -t tmpfs -o mode=1777 riruride-e2e /tmp || exit 125
copy=$1
shift
"$@"
status=$?
mkdir "$copy" && cp -a /tmp/. "$copy/" || exit 125
exit $status
'''


class Posix:
    FALLBACK_VARIABLE = "TMPDIR"
    SEPARATOR = "/"

    def __init__(self, exe: str, scratch):
        self.exe = os.path.abspath(exe)
        if not os.access(self.exe, os.X_OK):
            raise SystemExit("no executable riruride at " + self.exe)
        self.scratch = scratch
        self.no_private_tmp = None   # why there is no private /tmp here; "" when there is

    # --- what the case table means here ---

    @staticmethod
    def not_for_here(case: Case):
        """Why the case means nothing on this platform; None when it does."""
        return "Windows only" if case.windows_only else None

    @staticmethod
    def adapt(case: Case) -> Case:
        return case

    def admit(self, case: Case) -> None:
        """Raises Skipped when the case cannot run on this machine."""
        if case.browser == "fallback-on-path" and not sys.platform.startswith("linux"):
            raise Skipped("the xdg-open fallback is the Linux one")
        if case.temp == "system" and self.private_tmp_missing():
            raise Skipped(self.no_private_tmp)

    def fields(self, case: Case, s: Scratch) -> dict:
        return {"name": case.place, "abs": s.work + "/" + case.place,
                "real": os.path.normpath(s.work + "/" + case.place), "dir": s.work}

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
        env = harness.clean_environment()
        env["TMPDIR"] = s.tmpdir
        for name, value in variables.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        browser_environment(case, s, env)
        folder = env.get("TEMP") or env.get("TMPDIR") or SYSTEM_FOLDER
        document = folder + "/" + DOCUMENT_NAME

        argv = [self.exe] + [s.expand(a) for a in case.args]
        cwd, preexec = s.work, None
        if case.setup == "cwd-removed":
            cwd = None

            def preexec():
                os.chdir(s.work)
                os.rmdir(s.work)
        private_tmp = os.path.join(s.rec, "private tmp")
        if case.temp == "system":
            argv = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                    PRIVATE_TMP_SCRIPT, "sh", private_tmp] + argv
        code, err, elapsed = harness.run_program(argv, cwd, env, s.rec, RUN_TIMEOUT, preexec)

        if cases.expects_launch(case):
            wait = LAUNCH_WAIT + (cases.RECORDER_DELAY if case.browser == "slow-recorder" else 0)
        else:
            wait = NO_LAUNCH_GRACE
        observed = Observed(code, err, elapsed, os.fsencode(document),
                            harness.launched_arguments(harness.read_launches(s.rec, wait)))
        if case.temp == "system":
            if code == 125 or not os.path.isdir(private_tmp):
                raise RuntimeError("the private /tmp failed: %r" % err)
            observed.document_file = os.path.join(
                private_tmp, os.path.relpath(document, SYSTEM_FOLDER))
            observed.document_key = document
            observed.created_elsewhere = {
                os.path.join(SYSTEM_FOLDER, p) for p in cases.snapshot(private_tmp, None)}
        return observed

    def private_tmp_missing(self) -> str:
        """Why no case can have a private /tmp here; "" when it can."""
        if self.no_private_tmp is None:
            self.no_private_tmp = ""
            base = os.path.realpath(self.scratch or os.environ.get("TMPDIR") or "/tmp")
            if base == "/tmp" or base.startswith("/tmp/"):
                self.no_private_tmp = ("the scratch trees are below /tmp, which the private "
                                       "/tmp would hide (give --scratch)")
            elif shutil.which("unshare") is None:
                self.no_private_tmp = "no unshare (util-linux) for a private /tmp"
            else:
                done = subprocess.run(
                    ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                     "mount -t tmpfs riruride-e2e /tmp"],
                    stdin=subprocess.DEVNULL, capture_output=True)
                if done.returncode != 0:
                    self.no_private_tmp = ("no private mount namespace with its own /tmp "
                                           "here (needs root): " +
                                           done.stderr.decode(errors="replace").strip())
        return self.no_private_tmp


def browser_environment(case: Case, s: Scratch, env: dict) -> None:
    kind = case.browser
    if kind in ("recorder", "recorder-blank-folder"):
        env["BROWSER"] = harness.write_recorder(os.path.join(s.rec, "browser"), s.rec)
    elif kind == "slow-recorder":
        env["BROWSER"] = harness.write_recorder(os.path.join(s.rec, "browser"), s.rec,
                                                cases.RECORDER_DELAY)
    elif kind == "recorder-on-path":
        harness.write_recorder(os.path.join(s.rec, PATH_BROWSER_NAME), s.rec)
        env["BROWSER"] = PATH_BROWSER_NAME
        env["PATH"] = s.rec + os.pathsep + env.get("PATH", os.defpath)
    elif kind == "fallback-on-path":
        harness.write_recorder(os.path.join(s.rec, "xdg-open"), s.rec)
        env["PATH"] = s.rec + os.pathsep + env.get("PATH", os.defpath)
    elif kind == "missing":
        env["BROWSER"] = os.path.join(s.root, "no-such-browser")
    else:
        raise ValueError("unknown browser kind " + kind)
