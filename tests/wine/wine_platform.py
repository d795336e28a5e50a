"""How run_e2e.py starts riruride.exe under Wine, as a Windows user would by
dropping a file onto it, and reads back what it did; and a byte-for-byte
comparison of the documents of riruride.exe and of the Linux build for the
same source path.

Wine rewrites the arguments it is given from Linux, replaces TEMP and TMP with
its own values and sets SystemRoot to C:\\windows in every process. So each
run is described in a job file that launcher.exe, already inside Wine, carries
out: it sets TEMP (and TMP) for riruride.exe, hands the raw command line to
CreateProcessA and waits for riruride.exe and everything it started. In place
of explorer.exe in the test's own Wine prefix (drive_c/windows/explorer.exe,
where the launch command finds it) stands recorder explorer.exe, which leaves
a record of its command line in the folder RIRURIDE_RECORDER_DIR (the record
form of harness.read_launches). Z:\\ is the Linux root under Wine.
"""

from __future__ import annotations

import dataclasses
import ntpath
import os
import re
import shutil
import subprocess
import tempfile

import cases
import harness
from cases import Case
from harness import DOCUMENT_NAME, Observed, Scratch, Skipped

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = os.path.join(os.path.dirname(HERE), "e2e", "sources")
RUN_IN_WINE = os.path.join(HERE, "run_in_wine.sh")
RUN_TIMEOUT = 60.0
LAUNCHER_FAILED = 100
SYSTEM_ROOT = "C:\\windows"      # what Wine gives every process
LAUNCH_PREFIX = SYSTEM_ROOT + "\\explorer.exe "
USAGE_CAPTION = "ZUV Aduv マルチページビューア"
# Wine traces these calls (and nothing else) when its relay channel is on;
# the usage cases read the message box's arguments from the trace.
TRACED_CALLS = "user32.MessageBoxW;user32.MessageBoxA"


def windows_path(unix_path: str) -> str:
    """The path under Wine's drive Z:, which is the Linux root."""
    return "Z:" + unix_path.replace("/", "\\")


def write_job(path: str, program: bytes, env: dict, command_line: bytes,
              directory: bytes = b"") -> None:
    """The job file of launcher.exe: the program, its current folder (the
    launcher's own when empty), the environment, then '--' and the command
    line byte for byte."""
    lines = [b"program " + program]
    if directory:
        lines.append(b"directory " + directory)
    for name, value in env.items():
        lines.append(b"unset " + name.encode() if value is None
                     else b"set " + name.encode() + b"=" + value)
    with open(path, "wb") as f:
        f.write(b"\n".join(lines) + b"\n--\n" + command_line)


class Wine:
    """The test's Wine prefix, with the recorder in place of explorer.exe and
    copies of riruride.exe in a folder with a blank, as under Program Files,
    and in one without."""

    FALLBACK_VARIABLE = "TMP"
    SEPARATOR = "\\"

    def __init__(self, build: str, scratch, linux_exe=None):
        build = os.path.abspath(build)
        self.scratch = scratch
        self.linux_exe = os.path.abspath(linux_exe) if linux_exe else None
        self.prefix = os.path.join(build, "wineprefix")
        self.launcher = os.path.join(build, "tests", "wine", "launcher.exe")
        recorder = os.path.join(build, "tests", "wine", "explorer.exe")
        exe = os.path.join(build, "riruride.exe")
        for path in (self.launcher, recorder, exe):
            if not os.path.isfile(path):
                raise SystemExit("missing " + path + ": build the windows preset first")
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all")
        self.env.pop("RIRURIDE_WINEDEBUG", None)
        self.env.pop(harness.VIEWER_VARIABLE, None)
        self.code_page = "cp" + self.wine([self.launcher, "--acp"]).strip()
        self.wine(["reg", "add", "HKCU\\Software\\Wine\\Debug", "/v", "RelayInclude",
                   "/t", "REG_SZ", "/d", TRACED_CALLS, "/f"])
        windows_dir = os.path.join(self.prefix, "drive_c", "windows")
        shutil.copyfile(recorder, os.path.join(windows_dir, "explorer.exe"))
        # One wineserver for the whole suite instead of one per run: the one
        # left from the run above gives way to one that stays.
        subprocess.run(["wineserver", "--kill"], env=self.env)
        subprocess.run(["wineserver", "--wait"], env=self.env)
        subprocess.run(["wineserver", "--persistent"], env=self.env, check=True)
        self.PATH_ENCODING = self.code_page   # the ANSI code page
        if scratch:
            os.makedirs(scratch, exist_ok=True)
        self.session = os.path.realpath(tempfile.mkdtemp(prefix="riruride-wine-session-",
                                                         dir=scratch))
        self.programs = {}
        for folder in ("Program Files", "bin"):
            os.makedirs(os.path.join(self.session, folder))
            copy = os.path.join(self.session, folder, "riruride.exe")
            shutil.copyfile(exe, copy)
            self.programs[folder] = windows_path(copy)

    def wine(self, argv: list) -> str:
        """Runs a program of the prefix; returns what it printed."""
        proc = subprocess.run([RUN_IN_WINE, self.prefix] + argv, env=self.env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              timeout=RUN_TIMEOUT)
        return proc.stdout.decode("ascii")

    def close(self) -> None:
        subprocess.run(["wineserver", "--kill"], env=self.env)
        shutil.rmtree(self.session, ignore_errors=True)

    # --- what the case table means here ---

    @staticmethod
    def not_for_here(case: Case):
        """Why the case means nothing on Windows; None when it does."""
        if case.posix_only:
            return "POSIX only"
        if case.browser != "recorder":
            return "the browser is chosen on POSIX only; Windows starts explorer.exe"
        if case.temp in ("path-255", "path-256"):
            return ("on Windows the launch command is the tighter limit "
                    "(see 'launch command of 255 bytes')")
        if any(c in case.place for c in '"\r\n'):
            return "Windows file names cannot hold this character"
        if case.command_line is None and (
                len(case.args) > 1 or any("{" not in a for a in case.args if a.strip('"'))):
            return "Windows hands over one command line, not arguments to join"
        return None

    @staticmethod
    def adapt(case: Case) -> Case:
        """The case as it reads on Windows: the usage is a message box (see
        check_message_boxes), not a text on stderr."""
        return dataclasses.replace(case, stderr=tuple(t for t in case.stderr if t != "usage"))

    def admit(self, case: Case) -> None:
        for text in (case.place, case.source_path):
            self.ansi(text)

    def fields(self, case: Case, s: Scratch) -> dict:
        work = windows_path(s.work)
        place = case.place.replace("/", "\\")
        return {"name": place, "abs": work + "\\" + place,
                "real": ntpath.normpath(work + "\\" + place), "dir": work,
                "program": '"' + self.programs["Program Files"] + '"',
                "bare_program": self.programs["bin"]}

    def encode(self, text: str) -> bytes:
        return self.ansi(text)

    def ansi(self, text: str) -> bytes:
        """`text` in the ANSI code page; Skipped when it has no such bytes."""
        try:
            return text.encode(self.code_page)
        except UnicodeEncodeError:
            raise Skipped("%r has no bytes in Wine's ANSI code page %s"
                          % (text, self.code_page))

    path_of = staticmethod(windows_path)

    @staticmethod
    def limited_text(folder: str) -> str:
        """What the command-255 and command-256 kinds measure: the launch command."""
        return LAUNCH_PREFIX + folder + "\\" + DOCUMENT_NAME

    # --- one run ---

    def run(self, case: Case, s: Scratch, variables: dict) -> Observed:
        env = {name: None if value is None else self.ansi(value)
               for name, value in variables.items()}
        env[harness.VIEWER_VARIABLE] = None if case.viewer is None else self.ansi(case.viewer)
        temp = env.get("TEMP") or env.get("TMP") or b""
        document = temp + b"\\" + DOCUMENT_NAME.encode()
        command_line = case.command_line or (
            "{program} " + " ".join(a.replace("{name}", "{abs}") for a in case.args))
        program = self.programs["bin" if "{bare_program}" in command_line
                                else "Program Files"]
        code, err, elapsed = self.launch(s, self.ansi(program), env,
                                         self.ansi(s.expand(command_line)))
        err, boxes = split_trace(err)
        launches = harness.read_launches(s.rec, 0)
        observed = Observed(code, err, elapsed, document,
                            harness.launched_arguments(launches))
        if launches:
            # The check of cases.py compares what the viewer was given.
            wanted = self.ansi(LAUNCH_PREFIX) + document
            observed.launched = [document if launch == [wanted]
                                 else b"command %r, expected %r" % (launch, wanted)
                                 for launch in launches]
        observed.problems = check_message_boxes(case, boxes)
        return observed

    def launch(self, s: Scratch, program: bytes, env: dict, command_line: bytes):
        """Runs one job, with the message boxes traced; returns (exit code,
        stderr bytes with the trace, seconds)."""
        job = os.path.join(s.rec, "job")
        env = dict(env, RIRURIDE_RECORDER_DIR=self.ansi(windows_path(s.rec)))
        write_job(job, program, env, command_line)
        code, err_bytes, elapsed = harness.run_program(
            [RUN_IN_WINE, self.prefix, self.launcher, windows_path(job)], s.work,
            dict(self.env, RIRURIDE_WINEDEBUG="-all,+relay"), s.rec, RUN_TIMEOUT)
        if code is not None and code >= LAUNCHER_FAILED:
            raise RuntimeError("launcher failed: "
                               + split_trace(err_bytes)[0].decode("latin-1").strip())
        return code, err_bytes, elapsed

    # --- the same document as the Linux build ---

    def extra_cases(self) -> list:
        fixtures = sorted({c.fixture for c in cases.CASES
                           if c.expected and c.exit_code == 0 and c.fixture})
        if not self.linux_exe:
            return [("same document as the Linux build",
                     lambda: skip("no --linux-exe given"))]
        return [("same %s as the Linux build: %s" % (what, f),
                 lambda f=f, viewer=viewer: self.compare_with_linux(f, viewer))
                for f in fixtures
                for viewer, what in (("", "document"), ("standalone", "standalone document"))]

    def compare_with_linux(self, fixture: str, viewer: str) -> list:
        """Runs both builds on `fixture` with the same source path string (a
        Linux absolute path, which riruride.exe opens on Wine's drive Z:) and
        RIRURIDE_VIEWER=`viewer` ("" for the default viewer), and returns what
        differs between their documents."""
        s = Scratch(self.scratch, "riruride-same-")
        try:
            source = os.path.join(s.work, "plan 1 & 100%.svg")
            shutil.copyfile(os.path.join(SOURCES, fixture), source)
            linux_temp, windows_temp = os.path.join(s.root, "lt"), os.path.join(s.root, "wt")
            os.mkdir(linux_temp)
            os.mkdir(windows_temp)
            env = harness.clean_environment(TEMP=linux_temp, TMPDIR=s.tmpdir, BROWSER="true",
                                            **{harness.VIEWER_VARIABLE: viewer})
            code, err, _ = harness.run_program([self.linux_exe, source], s.work, env, s.rec,
                                               RUN_TIMEOUT)
            if code != 0:
                return ["Linux build ended with %s: %r" % (code, err)]
            program = self.programs["Program Files"]
            code, err, _ = self.launch(s, self.ansi(program),
                                       {"TEMP": self.ansi(windows_path(windows_temp)),
                                        harness.VIEWER_VARIABLE: viewer.encode()},
                                       b'"' + self.ansi(program) + b'" ' + os.fsencode(source))
            if code != 0:
                return ["riruride.exe ended with %s: %r" % (code, err)]
            documents = [harness.read_file(os.path.join(folder, DOCUMENT_NAME))
                         for folder in (linux_temp, windows_temp)]
            if documents[0] != documents[1]:
                return [cases.first_difference(documents[1] or b"", documents[0] or b"")]
            return []
        finally:
            s.remove()


def skip(reason: str):
    raise Skipped(reason)


# --- the message boxes, read from Wine's trace -----------------------------------------

TRACE_LINE = re.compile(rb"^[0-9a-f]{4}:(Call|Ret |trace:|warn:|err:|fixme:)")
BOX_CALL = re.compile(rb"Call user32\.(MessageBox[AW])\(([0-9a-f]+),[0-9a-f]+ L?\"(.*)\","
                      rb"[0-9a-f]+ L?\"(.*)\",([0-9a-f]+)\)")


def split_trace(err: bytes):
    """(riruride's own stderr, the message box calls Wine traced in it as
    (function, owner, text, caption, style))."""
    own, boxes = [], []
    for line in err.splitlines(keepends=True):
        if TRACE_LINE.match(line):
            found = BOX_CALL.search(line)
            if found:
                function, owner, text, caption, style = found.groups()
                boxes.append((function.decode(), int(owner, 16), text, caption,
                              int(style, 16)))
        else:
            own.append(line)
    return b"".join(own), boxes


def traced_text(text: str) -> bytes:
    """`text` as Wine's trace writes a wide string: ASCII as it is, every
    other character as a backslash and four hex digits."""
    out = []
    for c in text:
        if c in '"\\':
            out.append("\\" + c)
        elif " " <= c <= "~":
            out.append(c)
        else:
            out.append("\\%04x" % ord(c))
    return "".join(out).encode()


def check_message_boxes(case: Case, boxes: list) -> list:
    """The usage message is one wide message box without owner, icon or
    other buttons than OK (style 0); no other run shows a box. An unknown
    RIRURIDE_VIEWER ends with exit code 2 as well, reported like a failure
    (on the standard error the launcher hands down)."""
    if case.exit_code != 2 or not cases.known_viewer(case):
        return ["message box shown: %r" % boxes] if boxes else []
    wanted = [("MessageBoxW", 0, traced_text(cases.USAGE_TEXT), traced_text(USAGE_CAPTION), 0)]
    return [] if boxes == wanted else ["message boxes %r, expected %r" % (boxes, wanted)]
