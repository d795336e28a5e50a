"""End-to-end cases for riruride, and the judgement of one observed run.

This module knows nothing about how riruride is started: the runner
(run_e2e.py) sets up a case, runs the real program on one platform, observes
what it did and hands an Outcome to check(). The case table below is written
in terms that every platform can map to its own: file names relative to the
working folder, argument templates, and named kinds of environment.

Argument and path templates:
  {name}  the source's place as given in the case (relative to the working folder)
  {abs}   the working folder, the separator, then {name}: what riruride makes
          of a relative name (no normalisation)
  {real}  {abs} normalised (for runs whose working folder cannot be used)
  {dir}   the working folder
Windows cases may give the whole command line (command_line), in which
  {program}       is riruride.exe's path in a folder with a blank, quoted
  {bare_program}  is its path in a folder without blanks, unquoted
Without it the command line is {program}, a blank and the arguments, where a
drop gives {abs} for {name}.

Expected documents live in expected/; the ASCII placeholder @SOURCE@ in them
stands for the source path as the document must name it. Those of the
standalone viewer (expected/standalone_*.htm) hold instead @NAME_TEXT@ (the
source's file name as HTML text), @NAME_JSON@ (the file name inside a JSON
string), @STYLE@ and @SCRIPT@ (the viewer's style sheet and joined script as
the build carries them, from BUILT_VIEWER), @SOURCE_BASE64@ (the fixture's
bytes) and @BASE64:<file>@ (the bytes of sources/<file>, a picture the
drawing links), which check() works out on its own.

A case with `output` runs with -o: the document must be at that path
(relative to the working folder) instead of the folder in TEMP.

BROWSER lists (browser kinds "list", "list-then-fallback", "failing-opener",
POSIX): the case's browser_value, where {recorder} is the stand-in browser's
path and {missing} a program that does not exist, both quoted for BROWSER's word
splitting. What the stand-in must get is the case's `launched`, with {document}
for the document path.

The classic document is the default on Windows, the standalone one on Linux
and macOS. A case asks for the classic document with ASK_CLASSIC, its
default viewer: each platform turns that into what it takes there (see
adapt() in posix_platform.py and ../wine/wine_platform.py).
"""

from __future__ import annotations

import base64
import errno
import hashlib
import os
import re
import stat
from dataclasses import dataclass, field
from typing import Optional

import harness
from harness import DOCUMENT_NAME

USAGE_TEXT = ("ZUV Aduv で作成した .svg ファイルを、riruride.exe に"
              "ドラッグ＆ドロップしてください。")
HELP_HINT = "Try 'riruride --help' for more information."
# The usage on Linux and macOS, where riruride runs from a command line.
COMMAND_LINE_USAGE = ("ZUV Aduv マルチページビューア\n"
                      "ZUV Aduv で作成した .svg ファイルを指定して、riruride を実行してください。\n"
                      "Usage: riruride [OPTION]... FILE.svg\n" + HELP_HINT + "\n")
FRAGMENT_NAMES = ("tmp2.htm", "tmp3.htm")
ASK_CLASSIC = "ask for the classic document"   # see the module's comment
PLACEHOLDER = b"@SOURCE@"
HERE = os.path.dirname(os.path.abspath(__file__))
# The viewer's joined script and its style sheet as the build carries them
# into the program (generated/viewer/ of the build); run_e2e.py sets it.
BUILT_VIEWER = None

# The slow stand-in browser sleeps this long before it records anything;
# riruride must have ended well before that.
RECORDER_DELAY = 4.0

# Browser kinds whose stand-in records the arguments it was started with.
RECORDING_BROWSERS = ("recorder", "recorder-on-path", "recorder-blank-folder",
                      "slow-recorder", "fallback-on-path", "list", "list-then-fallback",
                      "foreground-opener")

# The stand-in xdg-open of "foreground-opener" runs this long after it has
# recorded, as xdg-open without a desktop runs the browser until it is
# closed; riruride must have ended before that.
FOREGROUND_OPENER_RUNS = 12.0
# The stand-in xdg-open of "failing-opener" ends with this status.
FAILING_OPENER_STATUS = 4

HELP_FIRST_LINE = b"Usage: riruride [OPTION]... FILE.svg\n"


@dataclass(frozen=True)
class Case:
    name: str
    fixture: Optional[str]           # file in sources/; None: no source is put in place
    expected: Optional[str] = None   # document in expected/; None: no document may appear
    exit_code: int = 0
    place: str = "plan.svg"          # where the source goes, relative to the working folder
    args: tuple = ("{name}",)
    source_path: str = "{abs}"       # the source path the document must name
    temp: str = "plain"              # plain, blanks, trailing-slash, missing, path-255,
                                     # path-256, unset, empty, work (the working folder);
                                     # on Windows also command-255, command-256 (the
                                     # launch command's length), none (TEMP and TMP unset)
    browser: str = "recorder"        # a RECORDING_BROWSERS kind, missing (no BROWSER
                                     # starts, no xdg-open), failing-opener (xdg-open
                                     # fails after it started)
    browser_value: str = ""          # list kinds: the BROWSER template
    launched: tuple = ("{document}",)  # what the browser must get, when it is started
    opens: bool = True               # False: a run that succeeds starts no browser
    stdout: str = ""                 # exact standard output ({document}, {version}),
                                     # or "help" for the help text
    setup: Optional[str] = None      # stale-document, stale-fragments, source-dir,
                                     # source-socket, source-unreadable, cwd-readonly,
                                     # cwd-removed, fragment-blocked, fragment-file,
                                     # fragment-file-tmp4, document-hard-link
    stderr: tuple = ()               # usage, note, {source}, {document}, {dir}, {temp},
                                     # errno:NAME, text:<exact text>
    posix_only: bool = False
    windows_only: bool = False
    command_line: Optional[str] = None   # Windows: the whole command line (see above)
    viewer: Optional[str] = ASK_CLASSIC   # RIRURIDE_VIEWER; None: removed from the
                                          # environment
    output: Optional[str] = None     # the path -o names ({output} in args), relative to
                                     # the working folder; the document goes there


def known_viewer(case: Case) -> bool:
    return case.viewer in (None, "", "standalone", "classic", ASK_CLASSIC)


def expects_launch(case: Case) -> bool:
    return case.exit_code == 0 and case.browser in RECORDING_BROWSERS and case.opens


def program_version() -> str:
    """The version in the project() line of the top CMakeLists.txt."""
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    with open(os.path.join(top, "CMakeLists.txt")) as f:
        return re.search(r"project\(riruride VERSION ([0-9.]+)", f.read()).group(1)


@dataclass
class Outcome:
    exit_code: Optional[int]         # None: the run did not end in time
    stderr: Optional[bytes]          # None: not observable on this platform
    elapsed: float                   # seconds until riruride ended
    source_path: bytes               # the source path the document must name
    document_path: bytes             # where the document must be, as handed to the browser
    document: Optional[bytes]        # its bytes, None when there is none
    launched: Optional[list]         # arguments the stand-in browser got; None: not started
    fragments_left: list = field(default_factory=list)
    created: set = field(default_factory=set)   # paths that appeared in the scratch tree
    removed: set = field(default_factory=set)   # paths that vanished from it
    changed: set = field(default_factory=set)   # paths whose kind or bytes changed
    document_key: Optional[str] = None          # the document's entry in created
    stdout: Optional[bytes] = None              # None: not observable on this platform
    path_encoding: str = "utf-8"     # the system's encoding of source_path
    work_folder: bytes = b""         # the working folder, as riruride names it
    separator: str = "/"             # the system's separator of folders in paths


THREE = "three_pages_lf.svg"
# What a run that found no page group says (the viewer is written all the same).
NO_PAGE_NOTE = ("text:riruride: found no page group", "{source}")
LONG_NAME = "long-" + "n" * 170 + ".svg"

CASES = [
    # --- reading the source ---------------------------------------------
    Case("three pages, LF line ends", THREE, "three_pages.htm"),
    Case("three pages, CR LF line ends", "three_pages_crlf.svg", "three_pages.htm"),
    Case("UTF-16 LE with byte-order mark", "three_pages_utf16le.svg", "three_pages.htm"),
    Case("UTF-16 BE with byte-order mark", "three_pages_utf16be.svg", "three_pages.htm"),
    Case("UTF-16 without byte-order mark is read as plain bytes",
         "three_pages_utf16le_nobom.svg", "no_pages.htm", stderr=NO_PAGE_NOTE),
    Case("no page groups", "no_pages.svg", "no_pages.htm", stderr=NO_PAGE_NOTE),
    Case("empty source", "empty.svg", "no_pages.htm", stderr=NO_PAGE_NOTE),
    Case("one-byte source", "one_byte.svg", "no_pages.htm", stderr=NO_PAGE_NOTE),
    Case("marker at the first byte is lost to the byte-order probe",
         "first_line_marker.svg", "first_line_marker.htm"),
    Case("page-group lines: decimals, stroke-width, auto, high bytes, no digit, "
         "saturation, marker rules", "page_group_rules.svg", "page_group_rules.htm"),
    Case("lines over 255 bytes are cut without losing a byte",
         "long_lines.svg", "long_lines.htm"),
    Case("UTF-16 LE low bytes: early line end, NUL, digit look-alikes, odd last byte",
         "utf16le_edges.svg", "utf16le_edges.htm"),

    # --- page outline ---------------------------------------------------
    Case("outline: two chapters, self-closing children",
         "outline_two_self.svg", "outline_two_self.htm"),
    Case("outline: two chapters, children with end tags",
         "outline_two_nested.svg", "outline_two_nested.htm"),
    Case("outline: New Page among real titles",
         "outline_new_page_mix.svg", "outline_new_page_mix.htm"),
    Case("outline: title differing from New Page in letter case",
         "outline_lookalike_case.svg", "outline_lookalike_case.htm"),
    Case("outline: title New Page with a trailing blank",
         "outline_lookalike_blank.svg", "outline_lookalike_blank.htm"),
    Case("outline: empty title", "outline_empty_title.svg", "outline_empty_title.htm"),
    Case("outline: end tags without an open entry",
         "outline_unbalanced.svg", "outline_unbalanced.htm"),
    Case("outline: skipped entries, slashes, < as &lt; and & % as they are in a title",
         "outline_odd_entries.svg", "outline_odd_entries.htm"),
    Case("outline: titles without page groups",
         "outline_no_pages.svg", "outline_no_pages.htm", stderr=NO_PAGE_NOTE),
    Case("outline: list line over 255 bytes",
         "outline_long_title.svg", "outline_long_title.htm"),
    Case("outline: only New Page titles keep the plain page bar",
         "outline_all_new_page.svg", "outline_all_new_page.htm"),
    Case("outline: UTF-16 BE titles reduced to low bytes",
         "outline_utf16be.svg", "outline_utf16be.htm"),

    # --- the command argument and the source path ------------------------
    Case("absolute path", THREE, "three_pages.htm", args=("{abs}",)),
    Case("quoted path", THREE, "three_pages.htm", args=('"{abs}"',)),
    Case("opening quote only", THREE, "three_pages.htm", args=('"{name}',)),
    Case("closing quote only", THREE, "three_pages.htm", args=('{abs}"',)),
    Case("blanks and non-ASCII in the file name", THREE, "three_pages.htm",
         place="plan é 図 v2.svg"),
    Case("path given as several arguments", THREE, "three_pages.htm",
         place="my plan 2.svg", args=("my", "plan", "2.svg")),
    Case("two quoted paths become one path", THREE, "three_pages.htm",
         place='a.svg" "b.svg', args=('"a.svg"', '"b.svg"')),
    Case("percent signs and ampersand in the file name", THREE, "three_pages.htm",
         place="100% & %s%n.svg"),
    Case("relative path into a subfolder", THREE, "three_pages.htm",
         place="drawings/plan.svg"),
    Case("relative path with .. is prefixed, not normalised", THREE, "three_pages.htm",
         place="../elsewhere/plan.svg"),
    Case("long path: embed lines over 255 bytes", THREE, "three_pages.htm",
         place=LONG_NAME),
    Case("long path in the outline heading", "outline_two_self.svg",
         "outline_two_self.htm", place=LONG_NAME),
    Case("CR and LF bytes in the file name", THREE, "three_pages.htm",
         place="odd\rname\nhere.svg", posix_only=True),
    Case("markup in a folder's name is text in the title, heading and embeds",
         "outline_two_self.svg", "outline_two_self.htm",
         place='a"><img src=x onerror=alert(1)>/plan.svg', posix_only=True),

    # --- usage ------------------------------------------------------------
    Case("no argument", None, exit_code=2, args=(), stderr=("usage",)),
    Case("no argument with RIRURIDE_VIEWER=standalone", None, exit_code=2, args=(),
         stderr=("usage",), viewer="standalone"),
    Case('empty quoted argument ""', None, exit_code=2, args=('""',), stderr=("usage",)),
    Case("lone double quote", None, exit_code=2, args=('"',), stderr=("usage",)),
    Case("empty argument", None, exit_code=2, args=("",), stderr=("usage",)),

    # --- where the document goes ------------------------------------------
    Case("TEMP with blanks", THREE, "three_pages.htm", temp="blanks"),
    Case("TEMP ending in a slash", THREE, "three_pages.htm", temp="trailing-slash"),
    Case("TEMP unset: TMPDIR is used", THREE, "three_pages.htm", temp="unset"),
    Case("TEMP empty: TMPDIR is used", THREE, "three_pages.htm", temp="empty"),
    Case("document path of exactly 255 bytes", THREE, "three_pages.htm", temp="path-255"),
    Case("document path of 256 bytes", THREE, None, exit_code=1, temp="path-256",
         stderr=("note",)),
    Case("TEMP folder missing: the message names the folder and what to do", THREE, None,
         exit_code=1, temp="missing",
         stderr=("text:cannot create the viewer in ", "{temp}", "errno:ENOENT",
                 "text:; give TEMP a folder that exists")),
    Case("earlier document is replaced", THREE, "three_pages.htm",
         setup="stale-document"),

    # --- launching the browser --------------------------------------------
    Case("browser found on PATH", THREE, "three_pages.htm", browser="recorder-on-path"),
    Case("browser in a folder with blanks", THREE, "three_pages.htm",
         browser="recorder-blank-folder"),
    Case("browser is not waited for", THREE, "three_pages.htm", browser="slow-recorder"),
    Case("nothing can show the viewer: riruride says so and names the document", THREE,
         "three_pages.htm", browser="missing",
         stderr=("text:nothing could show the viewer", "text:cannot start xdg-open",
                 "text:open it by hand: ", "{document}")),
    Case("BROWSER unset: xdg-open from PATH", THREE, "three_pages.htm",
         browser="fallback-on-path", posix_only=True),

    # --- BROWSER: a colon-separated list of commands ------------------------
    Case("BROWSER list: the first command that starts opens the document", THREE,
         "three_pages.htm", browser="list", browser_value="{missing}:{recorder}",
         posix_only=True),
    Case("BROWSER list: the commands after the one that starts are not tried", THREE,
         "three_pages.htm", browser="list",
         browser_value="{recorder} first:{recorder} second", launched=("first", "{document}"),
         posix_only=True),
    Case("BROWSER list: empty commands are passed over", THREE, "three_pages.htm",
         browser="list", browser_value=": :{recorder}:", posix_only=True),
    Case("BROWSER: %s between arguments", THREE, "three_pages.htm", browser="list",
         browser_value="{missing} %s:{recorder} --new-window %s --private",
         launched=("--new-window", "{document}", "--private"), posix_only=True),
    Case("BROWSER: %s inside a word, %% and a lone %", THREE, "three_pages.htm",
         browser="list", browser_value="{recorder} '--page=file://%s' 100%% 5%",
         launched=("--page=file://{document}", "100%", "5%"), posix_only=True),
    Case("BROWSER: %%s is no placeholder, the path goes last", THREE, "three_pages.htm",
         browser="list", browser_value="{recorder} %%s", launched=("%s", "{document}"),
         posix_only=True),
    Case("BROWSER: quotes, backslashes and empty quotes make words", THREE,
         "three_pages.htm", browser="list",
         browser_value="{recorder} 'a b' \"c \\\"d\\\" $e\" f\\ g ''",
         launched=("a b", 'c "d" $e', "f g", "", "{document}"), posix_only=True),
    Case("BROWSER: %s gives a document path with blanks as one word", THREE,
         "three_pages.htm", temp="blanks", browser="list", browser_value="{recorder} %s",
         posix_only=True),
    Case("BROWSER: no command starts, xdg-open opens the document", THREE,
         "three_pages.htm", browser="list-then-fallback",
         browser_value="{missing}:{missing} --new-window %s", posix_only=True),
    Case("BROWSER empty: xdg-open opens the document", THREE, "three_pages.htm",
         browser="list-then-fallback", browser_value="", posix_only=True),
    Case("xdg-open starts but fails: riruride says so and names the document", THREE,
         "three_pages.htm", browser="failing-opener",
         stderr=("text:xdg-open ended with exit status %d" % FAILING_OPENER_STATUS,
                 "text:open it by hand: ", "{document}"), posix_only=True),
    Case("no BROWSER command starts and xdg-open fails: both are named", THREE,
         "three_pages.htm", browser="failing-opener", browser_value="{missing} %s",
         stderr=("text:cannot start ", "text:no-such",
                 "text:xdg-open ended with exit status %d" % FAILING_OPENER_STATUS,
                 "{document}"), posix_only=True),
    Case("xdg-open that runs the browser until it is closed is not waited for", THREE,
         "three_pages.htm", browser="foreground-opener", posix_only=True),
    Case("BROWSER with a quote not closed stops before any file is made", THREE, None,
         exit_code=1, browser="list", browser_value="{recorder} 'new window",
         stderr=("text:BROWSER",), posix_only=True),

    # --- options (POSIX) ----------------------------------------------------
    Case("--help prints the help on stdout", None, args=("--help",), opens=False,
         stdout="help", posix_only=True),
    Case("-h prints the help, whatever follows", None, args=("-h", "{name}"), opens=False,
         stdout="help", posix_only=True),
    Case("--help after another option", None, args=("--no-open", "--help"), opens=False,
         stdout="help", posix_only=True),
    Case("--version prints the project's version", None, args=("--version",), opens=False,
         stdout="riruride {version}\n", posix_only=True),
    Case("unknown long option", THREE, None, exit_code=2, args=("--x", "{name}"),
         stderr=("text:riruride: unknown option '--x'\n", "text:--help"), posix_only=True),
    Case("unknown short option after a known one", THREE, None, exit_code=2,
         args=("--no-open", "-x", "{name}"),
         stderr=("text:riruride: unknown option '-x'\n", "text:--help"), posix_only=True),
    Case("--no-open writes the document, prints its path, opens nothing", THREE,
         "three_pages.htm", args=("--no-open", "{name}"), opens=False,
         stdout="{document}\n", posix_only=True),
    Case("--no-open with a blank in the document path", THREE, "three_pages.htm",
         temp="blanks", args=("--no-open", "{name}"), opens=False,
         stdout="{document}\n", posix_only=True),
    Case("--no-open without a file shows the usage", None, exit_code=2,
         args=("--no-open",), stderr=("usage",), posix_only=True),
    Case("-- ends the options: a file named --help", THREE, "three_pages.htm",
         place="--help", args=("--", "{name}"), posix_only=True),
    Case("-- after --no-open: a file named -x", THREE, "three_pages.htm", place="-x",
         args=("--no-open", "--", "{name}"), opens=False, stdout="{document}\n",
         posix_only=True),
    Case("-- alone shows the usage", None, exit_code=2, args=("--",), stderr=("usage",),
         posix_only=True),
    Case("options after the file are options", THREE, "three_pages.htm",
         args=("{name}", "--no-open"), opens=False, stdout="{document}\n", posix_only=True),
    Case("options between the words of a path with blanks", THREE, "three_pages.htm",
         place="my plan.svg", args=("my", "--no-open", "plan.svg"), opens=False,
         stdout="{document}\n", posix_only=True),
    Case("-- after the file: what follows is part of its name", THREE, "three_pages.htm",
         place="plan.svg --no-open", args=("plan.svg", "--", "--no-open"), posix_only=True),
    Case("--help after the file", None, args=("{name}", "--help"), opens=False,
         stdout="help", posix_only=True),
    Case("unknown option after the file", THREE, None, exit_code=2,
         args=("{name}", "-x.svg"),
         stderr=("text:riruride: unknown option '-x.svg'\n", "text:--help"), posix_only=True),
    Case("a lone - is a file name", THREE, "three_pages.htm", place="-", posix_only=True),

    # --- Windows: the command line as it reaches the program ---------------
    Case("two quoted paths stay one path, which names no file", THREE, None,
         exit_code=1, place="a.svg", source_path='{abs}" "{dir}\\b.svg',
         stderr=("{source}",), windows_only=True,
         command_line='{program} "{abs}" "{dir}\\b.svg"'),
    Case("relative name stays as given", THREE, "three_pages.htm", source_path="{name}",
         windows_only=True, command_line="{program} {name}"),
    Case("quoted name, no blank before the quoted path", THREE, "three_pages.htm",
         windows_only=True, command_line='{program}"{abs}"'),
    Case("unquoted program name, tab and blanks before the path", THREE,
         "three_pages.htm", windows_only=True,
         command_line='{bare_program}\t \t "{abs}"'),
    # Windows drops trailing blanks when it opens a file; the document keeps them.
    Case("blanks after the path are part of it", THREE, "three_pages.htm",
         source_path="{abs}  ", windows_only=True, command_line="{program} {abs}  "),
    Case("ANSI non-ASCII bytes in the file name", THREE, "three_pages.htm",
         place="plan \u00e9 v2.svg", windows_only=True, command_line='{program} "{abs}"'),
    # The standalone document names the path as characters read from the ANSI
    # code page, in its title and its URL alike.
    Case("standalone: ANSI non-ASCII bytes in the file name", THREE,
         "standalone_three_pages.htm", place="plan \u00e9 & v2.svg", viewer="standalone",
         windows_only=True, command_line='{program} "{abs}"'),

    # --- Windows: the launch command's limit and the missing TEMP -----------
    Case("launch command of 255 bytes", THREE, "three_pages.htm", temp="command-255",
         windows_only=True, command_line='{program} "{abs}"'),
    Case("launch command of 256 bytes is not run", THREE, None, exit_code=1,
         temp="command-256", stderr=("note",), windows_only=True,
         command_line='{program} "{abs}"'),
    Case("TEMP and TMP unset: nothing is made", THREE, None, exit_code=1, temp="none",
         stderr=("note",), windows_only=True, command_line='{program} "{abs}"'),

    # --- failures ---------------------------------------------------------
    Case("missing source", None, None, exit_code=1, place="absent.svg",
         stderr=("{source}", "errno:ENOENT")),
    Case("directory as source", None, None, exit_code=1, place="folder.svg",
         setup="source-dir", stderr=("{source}",)),
    Case("source that cannot be opened (a socket)", None, None, exit_code=1,
         setup="source-socket", stderr=("{source}",), posix_only=True),
    Case("unreadable source", THREE, None, exit_code=1, setup="source-unreadable",
         stderr=("{source}", "errno:EACCES")),
    Case("read-only working folder: the message names it and what to do", THREE, None,
         exit_code=1, setup="cwd-readonly", place="../elsewhere/plan.svg", args=("{real}",),
         source_path="{real}", stderr=("text:tmp2.htm", "{dir}",
                                       "text:start it in a folder you can write")),
    Case("working folder removed", THREE, None, exit_code=1, setup="cwd-removed",
         place="../elsewhere/plan.svg", args=("{real}",), source_path="{real}",
         stderr=("text:start it in a folder you can write",), posix_only=True),
    Case("fragment name taken by a folder", THREE, None, exit_code=1,
         setup="fragment-blocked", stderr=("note",)),
    Case("a file of the user's named like a fragment is kept", THREE, None, exit_code=1,
         setup="fragment-file", stderr=("note",)),
    Case("fragments left by an interrupted run are kept and stop the run", THREE, None,
         exit_code=1, setup="stale-fragments", stderr=("note",)),
    Case("source named like a fragment is kept", THREE, None, exit_code=1,
         place="tmp2.htm", stderr=("note",)),
    Case("source is the document: TEMP is the working folder", THREE, None, exit_code=1,
         place=DOCUMENT_NAME, temp="work", stderr=("{source}",)),
    Case("source is a hard link of the document", THREE, None, exit_code=1,
         setup="document-hard-link", stderr=("{source}",)),

    # --- choosing the viewer ----------------------------------------------
    Case("RIRURIDE_VIEWER unset: the standalone document on POSIX",
         "outline_two_self.svg", "standalone_outline_two_self.htm", viewer=None,
         posix_only=True),
    Case("RIRURIDE_VIEWER empty: the standalone document on POSIX", THREE,
         "standalone_three_pages.htm", viewer="", posix_only=True),
    Case("RIRURIDE_VIEWER unset: the classic document on Windows, byte for byte",
         "outline_two_self.svg", "outline_two_self.htm", viewer=None, windows_only=True),
    Case("RIRURIDE_VIEWER empty: the classic document on Windows, byte for byte", THREE,
         "three_pages.htm", viewer="", windows_only=True),
    Case("RIRURIDE_VIEWER=classic: the classic document, byte for byte",
         "outline_two_self.svg", "outline_two_self.htm", viewer="classic"),
    Case("--classic: the classic document, byte for byte", "outline_two_self.svg",
         "outline_two_self.htm", viewer=None, args=("--classic", "{name}"), posix_only=True),
    Case("--classic after the file", THREE, "three_pages.htm", viewer=None,
         args=("{name}", "--classic"), posix_only=True),
    Case("--classic over RIRURIDE_VIEWER=standalone", THREE, "three_pages.htm",
         viewer="standalone", args=("--classic", "{name}"), posix_only=True),
    Case("--standalone over RIRURIDE_VIEWER=classic", THREE, "standalone_three_pages.htm",
         viewer="classic", args=("--standalone", "{name}"), posix_only=True),
    Case("the later of --classic and --standalone counts", THREE,
         "standalone_three_pages.htm", viewer=None,
         args=("--classic", "{name}", "--standalone"), posix_only=True),
    Case("no page group, standalone viewer: written, and riruride says so", "no_pages.svg",
         "standalone_no_pages.htm", viewer=None, posix_only=True,
         stderr=("text:found no page group", "{source}",
                 "text:the viewer shows the drawing whole")),
    Case("RIRURIDE_VIEWER of another value: exit 2, naming it", THREE, None, exit_code=2,
         viewer="Standalone %s", stderr=('text:RIRURIDE_VIEWER is "Standalone %s"',)),
    Case("standalone: page bar, iframes and the source in base64", THREE,
         "standalone_three_pages.htm", viewer="standalone"),
    Case("--standalone chooses the standalone viewer", THREE, "standalone_three_pages.htm",
         args=("--standalone", "{name}"), posix_only=True),
    Case("--standalone without a path shows the usage", None, exit_code=2,
         args=("--standalone",), stderr=("usage",), posix_only=True),
    Case("standalone: outline layout headed by the path as text", "outline_two_self.svg",
         "standalone_outline_two_self.htm", viewer="standalone"),
    Case("standalone: UTF-16 source carried whole, byte-order mark included",
         "three_pages_utf16be.svg", "standalone_three_pages.htm", viewer="standalone"),
    Case("standalone: empty source", "empty.svg", "standalone_no_pages.htm",
         viewer="standalone", stderr=NO_PAGE_NOTE),
    Case("standalone: one-byte source", "one_byte.svg", "standalone_no_pages.htm",
         viewer="standalone", stderr=NO_PAGE_NOTE),
    Case("standalone: path with blanks, & < > \" ' % # and Japanese", "outline_two_self.svg",
         "standalone_outline_two_self.htm", viewer="standalone",
         place="plan <1> & \"2\" 'x' 100% #3 \u56f3\u9762.svg", posix_only=True),
    Case("standalone: a path given relative is made absolute", THREE,
         "standalone_three_pages.htm", viewer="standalone", place="drawings/plan.svg"),
    Case("standalone: an earlier document is replaced", THREE,
         "standalone_three_pages.htm", viewer="standalone", setup="stale-document"),
    Case("standalone: unreadable source", THREE, None, exit_code=1, viewer="standalone",
         setup="source-unreadable", stderr=("{source}", "errno:EACCES")),
    Case("standalone: a tmp4.htm, an earlier version's third fragment, is left alone",
         THREE, "standalone_three_pages.htm", viewer="standalone", setup="fragment-file-tmp4"),

    # --- pictures the drawing links -----------------------------------------
    Case("standalone: pictures beside and below the drawing are carried, the others named",
         "pictures.svg", "standalone_pictures.htm", viewer="standalone", setup="pictures-beside",
         stderr=("text:riruride: carried 2 pictures (116 bytes) into the viewer",
                 "text:riruride: left out missing.png: not found",
                 "text:riruride: left out notes.txt: not a picture",
                 "text:riruride: left out 1 link to the network: the viewer fetches nothing")),
    Case("standalone: pictures are read from the drawing's folder, not the current one",
         "pictures.svg", "standalone_pictures.htm", viewer="standalone", setup="pictures-beside",
         place="drawings/plan.svg",
         stderr=("text:riruride: carried 2 pictures (116 bytes) into the viewer",)),
    Case("classic: the document is as ever, whatever the drawing links", "pictures.svg",
         "classic_pictures.htm", setup="pictures-beside"),

    # --- -o: the standalone viewer at a path of the user's (POSIX) ---------------
    Case("-o writes the standalone viewer there and opens it", THREE,
         "standalone_three_pages.htm", viewer=None, output="out/viewer.htm",
         args=("-o", "{output}", "{name}"), setup="output-folder", posix_only=True),
    Case("--output after the file, --no-open prints its path", THREE,
         "standalone_three_pages.htm", viewer=None, output="viewer.htm",
         args=("{name}", "--no-open", "--output", "{output}"), opens=False,
         stdout="{document}\n", posix_only=True),
    Case("-o replaces a file there", THREE, "standalone_three_pages.htm", viewer=None,
         output="viewer.htm", args=("-o", "{output}", "{name}"), setup="output-file",
         posix_only=True),
    Case("-o writes the standalone viewer whatever RIRURIDE_VIEWER says", THREE,
         "standalone_three_pages.htm", viewer="classic", output="viewer.htm",
         args=("--output={output}", "{name}"), posix_only=True),
    Case("-o into a folder that does not exist: nothing is made", THREE, None, exit_code=1,
         output="nowhere/viewer.htm", args=("-o", "{output}", "{name}"),
         stderr=("text:cannot create the viewer in nowhere: ", "errno:ENOENT",
                 "text:; -o must name a file in a folder that exists"), posix_only=True),
    Case("-o into a folder that cannot be written", THREE, None, exit_code=1,
         output="locked/viewer.htm", args=("-o", "{output}", "{name}"),
         setup="output-folder-readonly",
         stderr=("text:cannot create locked/viewer.htm.", "errno:EACCES"), posix_only=True),
    Case("-o naming the source itself: refused, the source kept", THREE, None, exit_code=1,
         output="plan.svg", args=("-o", "{output}", "{name}"),
         stderr=("text:the source ", "{source}",
                 "text: is the output plan.svg; riruride never writes over its source"),
         posix_only=True),
    Case("-o naming a symbolic link: refused, the link and its file kept", THREE, None,
         exit_code=1, output="viewer.htm", args=("-o", "{output}", "{name}"),
         setup="output-link",
         stderr=("text:viewer.htm is a symbolic link, which riruride does not replace",),
         posix_only=True),
    Case("-o naming a folder: refused", THREE, None, exit_code=1, output="viewer.htm",
         args=("-o", "{output}", "{name}"), setup="output-is-folder",
         stderr=("text:viewer.htm is a folder; -o names the file to write",), posix_only=True),
    Case("-o naming a FIFO: refused", THREE, None, exit_code=1, output="viewer.htm",
         args=("-o", "{output}", "{name}"), setup="output-fifo",
         stderr=("text:viewer.htm is not a regular file",), posix_only=True),
    Case("-o without a path: usage", THREE, None, exit_code=2, args=("{name}", "-o"),
         stderr=("text:riruride: option '-o' needs the path of the file to write\n",
                 "text:--help"), posix_only=True),
    Case("--classic with -o: usage", THREE, None, exit_code=2, viewer=None,
         args=("--classic", "-o", "viewer.htm", "{name}"),
         stderr=("text:riruride: --classic and -o do not go together",), posix_only=True),

    # --- several drawings where one path was meant ----------------------------
    Case("two files given: riruride takes one drawing per run", THREE, None, exit_code=1,
         place="a.svg", args=("a.svg", "b.svg"), setup="second-drawing",
         stderr=("text:one drawing per run: a.svg and b.svg are 2 files; "
                 "run riruride once for each",), posix_only=True),
    Case("two dropped files: riruride takes one drawing per run", THREE, None, exit_code=1,
         place="a.svg", setup="second-drawing",
         stderr=("text:one drawing per run: ", "{source}",
                 "text: are 2 files; run riruride once for each"),
         windows_only=True, command_line='{program} "{abs}" "{dir}\\b.svg"'),
]


def expected_stderr_bytes(token: str, outcome: Outcome) -> Optional[bytes]:
    """The bytes a stderr token stands for; None for 'note' (any message)."""
    if token == "usage":
        return COMMAND_LINE_USAGE.encode("utf-8")
    if token.startswith("text:"):
        return token[len("text:"):].encode()
    if token == "note":
        return None
    if token == "{source}":
        return outcome.source_path
    if token == "{document}":
        return outcome.document_path
    if token == "{dir}":
        return outcome.work_folder
    if token == "{temp}":
        # The document's folder: its path without the separator and the name.
        return outcome.document_path[:-len(DOCUMENT_NAME) - 1]
    if token.startswith("errno:"):
        return os.strerror(getattr(errno, token[len("errno:"):])).encode()
    raise ValueError("unknown stderr token " + token)


def check_stderr(case: Case, outcome: Outcome) -> list:
    """Each of the case's tokens is on stderr; a run that succeeds without
    any says nothing."""
    if outcome.stderr is None:
        return []
    if not case.stderr and case.exit_code == 0 and outcome.stderr:
        return ["unexpected stderr %r" % outcome.stderr]
    problems = []
    for token in case.stderr:
        wanted = expected_stderr_bytes(token, outcome)
        if wanted is None:
            if not outcome.stderr.strip():
                problems.append("nothing on stderr")
        elif wanted not in outcome.stderr:
            problems.append("stderr lacks %s (%r); got %r" % (token, wanted, outcome.stderr))
    return problems


def first_difference(got: bytes, want: bytes) -> str:
    at = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b),
              min(len(got), len(want)))
    line = want.count(b"\n", 0, at) + 1
    return ("document differs at byte %d (line %d): got %r, expected %r"
            % (at, line, got[max(0, at - 30):at + 50], want[max(0, at - 30):at + 50]))


def path_as_classic_text(path: bytes) -> bytes:
    """The path as the classic document writes it: its bytes, but " < and >
    as character references."""
    return (path.replace(b'"', b"&quot;").replace(b"<", b"&lt;")
            .replace(b">", b"&gt;"))


def path_as_html_text(path: str) -> bytes:
    """The path as the standalone document writes it: printable ASCII but
    < > & " ' as it is, every other character as a character reference."""
    return "".join(c if " " <= c <= "~" and c not in "<>&\"'" else "&#%d;" % ord(c)
                   for c in path).encode("ascii")


def path_as_json(path: str) -> bytes:
    """The path inside a JSON string as the standalone document writes it:
    " \\ < and control characters as \\u00XX, every other character as
    UTF-8."""
    return "".join("\\u%04x" % ord(c) if c in '"\\<' or ord(c) < 0x20 or ord(c) == 0x7F
                   else c for c in path).encode("utf-8")


def base64_lines(path: str) -> bytes:
    """The bytes of the file at `path` in base64, lines of 76 characters each
    ended by CR LF."""
    with open(path, "rb") as f:
        encoded = base64.b64encode(f.read())
    return b"".join(encoded[i:i + 76] + b"\r\n" for i in range(0, len(encoded), 76))


def standalone_parts(case: Case, outcome: Outcome, expected_dir: str, template: bytes) -> dict:
    """What the placeholders of a standalone document stand for."""
    path = outcome.source_path.decode(outcome.path_encoding)
    name = path.rsplit(outcome.separator, 1)[-1]
    if outcome.separator == "\\":
        name = name.rsplit("/", 1)[-1]
    sources = os.path.join(expected_dir, "..", "sources")
    def read(name):
        with open(os.path.join(BUILT_VIEWER, name), "rb") as f:
            return f.read()
    parts = {b"@NAME_TEXT@": path_as_html_text(name),
             b"@NAME_JSON@": path_as_json(name),
             b"@SCRIPT@": read("viewer.js").replace(b"\n", b"\r\n"),
             b"@STYLE@": read("viewer.css").replace(b"\n", b"\r\n"),
             b"@SOURCE_BASE64@": base64_lines(os.path.join(sources, case.fixture))}
    for picture in re.findall(rb"@BASE64:([^@]+)@", template):
        parts[b"@BASE64:" + picture + b"@"] = base64_lines(
            os.path.join(sources, picture.decode()))
    return parts


def check_document(case: Case, outcome: Outcome, expected_dir: str) -> list:
    if case.expected is None:
        # A file that was at the document's place before and stayed as it
        # was is no document of this run.
        key = outcome.document_key
        kept = key is not None and key not in outcome.created | outcome.changed
        return [] if outcome.document is None or kept else ["a document was written"]
    if outcome.document is None:
        return ["no document at %r" % outcome.document_path]
    with open(os.path.join(expected_dir, case.expected), "rb") as f:
        template = f.read()
    # The document is a text file: every LF it is given, also one inside the
    # source path, reaches the disk as CR LF. The path is text in it.
    source_on_disk = path_as_classic_text(outcome.source_path).replace(b"\n", b"\r\n")
    want = template.replace(PLACEHOLDER, source_on_disk)
    if b"@SCRIPT@" in template:
        for placeholder, value in standalone_parts(case, outcome, expected_dir, template).items():
            want = want.replace(placeholder, value)
    if outcome.document != want:
        return [first_difference(outcome.document, want)]
    return []


def check_files(case: Case, outcome: Outcome) -> list:
    """Only the document may appear or change; nothing that was there before
    the run may go, whatever its name."""
    problems = []
    if outcome.fragments_left and case.exit_code == 0:
        problems.append("fragments left: " + ", ".join(outcome.fragments_left))
    allowed = set()
    if case.expected is not None and outcome.document_key:
        allowed.add(outcome.document_key)
    stray = sorted(outcome.created - allowed)
    if stray:
        problems.append("files created: %r" % stray)
    gone = sorted(outcome.removed)
    if gone:
        problems.append("files removed: %r" % gone)
    altered = sorted(outcome.changed - allowed)
    if altered:
        problems.append("files changed: %r" % altered)
    return problems


def check_stdout(case: Case, outcome: Outcome) -> list:
    if outcome.stdout is None:
        return []
    if case.stdout == "help":
        if outcome.stdout.startswith(HELP_FIRST_LINE):
            return []
        return ["stdout is not the help: %r" % outcome.stdout[:200]]
    want = case.stdout.encode().replace(b"{version}", program_version().encode())
    want = want.replace(b"{document}", outcome.document_path)
    if outcome.stdout != want:
        return ["stdout %r, expected %r" % (outcome.stdout, want)]
    return []


def check_launch(case: Case, outcome: Outcome) -> list:
    if expects_launch(case):
        want = [a.encode().replace(b"{document}", outcome.document_path)
                for a in case.launched]
        if outcome.launched is None:
            return ["browser was not started with the document"]
        if outcome.launched != want:
            return ["browser got %r, expected %r" % (outcome.launched, want)]
        if case.browser == "slow-recorder" and outcome.elapsed > RECORDER_DELAY / 2:
            return ["riruride took %.1f s: it waited for the browser" % outcome.elapsed]
        if case.browser == "foreground-opener" and outcome.elapsed >= FOREGROUND_OPENER_RUNS:
            return ["riruride took %.1f s: it waited for xdg-open to end" % outcome.elapsed]
        return []
    if outcome.launched is not None:
        return ["a browser was started with %r" % outcome.launched]
    return []


def check(case: Case, outcome: Outcome, expected_dir: str) -> list:
    """Everything wrong with one observed run; empty when it is as it should be."""
    problems = harness.exit_problems(outcome, case.exit_code)
    for part in (check_stderr, check_stdout, check_files, check_launch):
        problems += part(case, outcome)
    problems += check_document(case, outcome, expected_dir)
    return problems


def fingerprint(path: str):
    """What an entry is, compared before and after a run: its kind, and for a
    file its bytes, for a link its target."""
    status = os.lstat(path)
    if stat.S_ISLNK(status.st_mode):
        return ("link", os.readlink(path))
    if stat.S_ISREG(status.st_mode):
        try:
            with open(path, "rb") as f:
                return ("file", hashlib.sha256(f.read()).hexdigest())
        except OSError:
            return ("file", "unreadable", status.st_size, status.st_mtime_ns)
    return (stat.S_IFMT(status.st_mode),)


def snapshot(root: str, skip: str) -> dict:
    """Returns every file and folder below `root`, as paths relative to it
    mapped to their fingerprint, leaving out the folder `skip` (the
    recorder's) and what it holds."""
    seen = {}
    for folder, dirs, files in os.walk(root):
        if folder == skip:
            dirs[:] = []
            continue
        for name in dirs + files:
            full = os.path.join(folder, name)
            if full != skip:
                seen[os.path.relpath(full, root)] = fingerprint(full)
    return seen


def differences(before: dict, after: dict) -> dict:
    """The created, removed and changed fields of an Outcome."""
    return dict(created=set(after) - set(before), removed=set(before) - set(after),
                changed={p for p in set(before) & set(after) if before[p] != after[p]})
