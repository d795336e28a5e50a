#!/usr/bin/env python3
"""riruride's Windows installer under Wine, as a user meets it, in one fresh
Wine prefix of the scratch folder: an older package installs with
`msiexec /i ... /qn`, the current one replaces it, the files, shortcuts and
registry values are where they belong, what the Send to shortcut runs writes
the standalone document and opens it, and `msiexec /x` leaves the prefix's
files and registry as they were; `ADDLOCAL=Main` leaves RIRURIDE_VIEWER out.
Also reads back the icon and version information of riruride.exe.

    check_msi.py --build BUILD_DIR [--scratch DIR] [--keep]

BUILD_DIR is a MinGW-w64 build folder with riruride.exe, settings_changed.exe
and tests/wine's launcher.exe and explorer.exe (the recorder that stands in
for the shell). Needs wixl and msiextract (Debian: wixl, msitools).
"""

from __future__ import annotations

import argparse
import hashlib
import ntpath
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import harness  # noqa: E402
import windows_files as wf  # noqa: E402
from wine_platform import windows_path, write_job  # noqa: E402

RUN_IN_WINE = os.path.join(HERE, "run_in_wine.sh")
BUILD_MSI = os.path.join(ROOT, "scripts", "build_msi.sh")
ICON = os.path.join(ROOT, "app", "riruride.ico")
TIMEOUT = 120.0
SHORTCUT_NAME = "ZUV Aduv multi-page viewer.lnk"
HELPER = "settings_changed.exe"
HKCU_ENVIRONMENT = "environment"
SHELL_FOLDERS = r"software\microsoft\windows\currentversion\explorer\shell folders"
UNINSTALL = "software\\microsoft\\windows\\currentversion\\uninstall\\"
# The broadcast of settings_changed.exe as Wine's relay channel traces it:
# HWND_BROADCAST, WM_SETTINGCHANGE.
BROADCAST = re.compile(r"Call user32\.SendMessageTimeoutW\(0000ffff,0000001a,")
# What Windows Installer keeps for itself whatever it installs, empty once
# the product is gone: Wine makes these folders and keys on the first
# installation, where Windows has them already.
INSTALLER_OWN_FOLDERS = ("windows/Installer/", "users/{user}/AppData/Roaming/Microsoft/Installer/")
INSTALLER_OWN_KEYS = ("system\\software\\microsoft\\windows\\currentversion\\installer\\",
                      "user\\software\\microsoft\\installer\\")
# The device classes, which Wine writes anew as it starts.
WINE_OWN_KEYS = ("system\\system\\currentcontrolset\\control\\class\\",)


class Failed(Exception):
    """A step the later cases need went wrong; its text says how."""


def project_version(build: str) -> str:
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
        found = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.+)$", f.read(), re.M)
    if not found:
        raise SystemExit("no project version in " + build + "/CMakeCache.txt")
    return found.group(1)


def lower_version(version: str) -> str:
    """A version below `version`, for the package to upgrade from."""
    parts = [int(p) for p in version.split(".")]
    for i in reversed(range(len(parts))):
        if parts[i] > 0:
            parts[i] -= 1
            parts[i + 1:] = [999] * (len(parts) - i - 1)
            return ".".join(map(str, parts))
    raise SystemExit("no version below " + version)


def file_digests(folder: str) -> dict:
    """{relative path: digest} of the files below `folder`."""
    digests = {}
    for parent, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(parent, name)
            with open(path, "rb") as f:
                digests[os.path.relpath(path, folder)] = hashlib.sha256(f.read()).hexdigest()
    return digests


class Prefix:
    """One fresh Wine prefix below the scratch folder, with the recorder in
    place of explorer.exe, and Wine's relay channel set to trace the
    broadcast of settings_changed.exe."""

    def __init__(self, scratch: str, build: str):
        self.path = os.path.join(scratch, "wineprefix")
        self.scratch = scratch
        # Wine links the prefix's user folders to those of HOME: a home of
        # the scratch folder keeps the test inside it.
        home = os.path.join(scratch, "home")
        os.mkdir(home)
        self.env = harness.clean_environment(TMPDIR=os.path.join(scratch, "tmp"), HOME=home,
                                             XDG_CONFIG_HOME=os.path.join(home, ".config"),
                                             XDG_DATA_HOME=os.path.join(home, ".local/share"))
        self.env.pop("RIRURIDE_WINEDEBUG", None)
        self.wine(["reg", "add", r"HKCU\Software\Wine\Debug", "/v", "RelayInclude", "/t",
                   "REG_SZ", "/d", "user32.SendMessageTimeoutW", "/f"])
        shutil.copyfile(os.path.join(build, "tests", "wine", "explorer.exe"),
                        os.path.join(self.path, "drive_c", "windows", "explorer.exe"))
        folders = self.registry()["user"][SHELL_FOLDERS]
        self.local_app_data = wf.string_value(folders["local appdata"])
        self.send_to = wf.string_value(folders["sendto"])
        self.start_menu = wf.string_value(folders["programs"])
        self.user = ntpath.basename(ntpath.dirname(ntpath.dirname(self.local_app_data)))
        self.temp = wf.string_value(self.registry()["user"][HKCU_ENVIRONMENT]["temp"])

    def wine(self, argv: list, trace: bool = False):
        """Runs a program of the prefix and waits until Wine has written its
        registry files; returns (exit code, stdout, stderr)."""
        env = dict(self.env, RIRURIDE_WINEDEBUG="-all,+relay" if trace else "-all")
        done = subprocess.run([RUN_IN_WINE, self.path] + argv, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT,
                              cwd=self.scratch)
        subprocess.run(["wineserver", "--wait"], env=dict(env, WINEPREFIX=self.path),
                       timeout=TIMEOUT)
        return (done.returncode, done.stdout.decode("latin-1"),
                done.stderr.decode("latin-1"))

    def unix(self, path: str) -> str:
        """The Linux path of a path on the prefix's drive C: or Z:."""
        drive, rest = path[:2].upper(), path[2:].replace("\\", "/")
        if drive == "Z:":
            return rest
        if drive == "C:":
            return os.path.join(self.path, "drive_c") + rest
        raise ValueError("not on drive C: or Z: " + path)

    def registry(self) -> dict:
        hives = {}
        for hive, name in (("user", "user.reg"), ("system", "system.reg")):
            with open(os.path.join(self.path, name), encoding="latin-1") as f:
                hives[hive] = wf.registry_file(f.read())
        return hives

    def snapshot(self):
        """(files and folders of drive C: with their digests, registry)."""
        drive = os.path.join(self.path, "drive_c")
        entries = {}
        for parent, dirs, names in os.walk(drive):
            for name in dirs:
                entries[os.path.relpath(os.path.join(parent, name), drive) + "/"] = ""
            for name in names:
                path = os.path.join(parent, name)
                if os.path.islink(path):
                    entries[os.path.relpath(path, drive)] = "link " + os.readlink(path)
                    continue
                with open(path, "rb") as f:
                    entries[os.path.relpath(path, drive)] = hashlib.sha256(f.read()).hexdigest()
        registry = {}
        for hive, keys in self.registry().items():
            for key, values in keys.items():
                registry[hive + "\\" + key] = values
        return entries, registry

    def products(self) -> list:
        """(display name, display version) of every riruride entry in Apps &
        features (Wine keeps per-user ones in HKLM as well)."""
        found = []
        for keys in self.registry().values():
            for key, values in keys.items():
                if key.startswith(UNINSTALL) and \
                        wf.string_value(values.get("displayname", "")) == "riruride":
                    found.append((key, wf.string_value(values.get("displayversion", '""'))))
        return found


class Session:
    """The state the cases pass on: the packages, the prefix, and the first
    failure that the later cases cannot do without."""

    def __init__(self, build: str, scratch: str):
        self.build = build
        self.scratch = scratch
        os.makedirs(os.path.join(scratch, "tmp"))
        self.version = project_version(build)
        self.old_version = lower_version(self.version)
        self.prefix = None
        self.packages = {}
        self.tree = None
        self.package_files = {}
        self.before = None
        self.broken = None
        self.installed_broadcast = False
        self.launcher_path = windows_path(os.path.join(build, "tests", "wine", "launcher.exe"))

    def need(self, *what) -> None:
        if self.broken:
            raise Failed("not checked: " + self.broken)
        for name in what:
            if getattr(self, name) is None:
                raise Failed("not checked: no " + name)

    def step(self, name: str, problems: list) -> list:
        """`problems`; a step with problems breaks the cases after it."""
        if problems and not self.broken:
            self.broken = name + " failed"
        return problems


# --- the cases ---------------------------------------------------------------------------

def exe_icon(s: Session) -> list:
    with open(os.path.join(s.build, "riruride.exe"), "rb") as f:
        resources = wf.pe_resources(f.read())
    with open(ICON, "rb") as f:
        wanted = wf.ico_images(f.read())
    groups = wf.of_type(resources, wf.RT_GROUP_ICON)
    icons = wf.of_type(resources, wf.RT_ICON)
    if len(groups) != 1:
        return ["%d icon groups, expected 1" % len(groups)]
    group = next(iter(groups.values()))
    images = [(w, h, icons.get(ident)) for w, h, ident in wf.icon_group(group)]
    if images != wanted:
        return ["the icon's images (%s) are not those of app/riruride.ico (%s)"
                % ([(w, h, len(b or b"")) for w, h, b in images],
                   [(w, h, len(b)) for w, h, b in wanted])]
    return []


def exe_version(s: Session) -> list:
    with open(os.path.join(s.build, "riruride.exe"), "rb") as f:
        blocks = wf.of_type(wf.pe_resources(f.read()), wf.RT_VERSION)
    if len(blocks) != 1:
        return ["%d version resources, expected 1" % len(blocks)]
    file_version, product_version, strings = wf.version_info(next(iter(blocks.values())))
    dotted = s.version + ".0"
    wanted = {"ProductName": "riruride", "ProductVersion": s.version,
              "FileVersion": s.version, "FileDescription": "ZUV Aduv multi-page viewer",
              "OriginalFilename": "riruride.exe"}
    problems = ["%s is %r, expected %r" % (name, strings.get(name), value)
                for name, value in wanted.items() if strings.get(name) != value]
    if (file_version, product_version) != (dotted, dotted):
        problems.append("fixed versions %s, %s, expected %s" % (file_version, product_version,
                                                                 dotted))
    return problems


def build_packages(s: Session) -> list:
    """Both packages, and the install tree of the ZIP they come from."""
    folder = os.path.join(s.scratch, "packages")
    for version in (s.old_version, s.version):
        done = subprocess.run(["bash", BUILD_MSI, s.build, folder, version],
                              capture_output=True, text=True, env=harness.clean_environment(
                                  TMPDIR=os.path.join(s.scratch, "tmp")))
        if done.returncode != 0:
            return s.step("building the packages", ["build_msi.sh %s ended with %d: %s"
                                                     % (version, done.returncode, done.stderr)])
        s.packages[version] = done.stdout.strip().splitlines()[-1]
    name = os.path.basename(s.packages[s.version])
    if name != "riruride-%s-x64.msi" % s.version:
        return s.step("building the packages", ["the package is named " + name])
    s.tree = os.path.join(s.scratch, "tree")
    done = subprocess.run(["cmake", "--install", s.build, "--prefix", s.tree, "--strip"],
                          capture_output=True, text=True)
    if done.returncode != 0:
        return s.step("building the packages", ["cmake --install: " + done.stderr])
    shutil.copyfile(os.path.join(s.build, HELPER), os.path.join(s.tree, HELPER))
    extracted = os.path.join(s.scratch, "extracted")
    subprocess.run(["msiextract", "-C", extracted, s.packages[s.version]],
                   capture_output=True, check=True)
    s.package_files = file_digests(os.path.join(extracted, "Programs", "riruride"))
    in_package = sorted(s.package_files)
    in_tree = sorted(file_digests(s.tree))
    if in_package != in_tree:
        return s.step("building the packages", ["the package holds %s, the install tree and "
                                                 "its helper %s" % (in_package, in_tree)])
    return []


def make_prefix(s: Session) -> list:
    s.need("tree")
    try:
        s.prefix = Prefix(s.scratch, s.build)
    except (OSError, subprocess.SubprocessError, KeyError) as error:
        return s.step("making the prefix", ["%s: %s" % (type(error).__name__, error)])
    # Windows' SendTo folder always holds entries of its own, Wine's is empty:
    # Windows Installer would take it for a folder of the package's and
    # remove it with the shortcut.
    send_to = s.prefix.unix(s.prefix.send_to)
    os.makedirs(send_to, exist_ok=True)
    open(os.path.join(send_to, "Desktop (create shortcut).DeskLink"), "wb").close()
    s.before = s.prefix.snapshot()
    return []


def msiexec(s: Session, *argv) -> tuple:
    """Runs msiexec in the prefix, /qn; returns (problems, whether
    settings_changed.exe broadcast the change)."""
    code, out, err = s.prefix.wine(["msiexec"] + list(argv) + ["/qn"], trace=True)
    broadcast = bool(BROADCAST.search(err))
    if code != 0:
        return ["msiexec %s ended with %d: %s" % (" ".join(argv), code, out + err[-2000:])], \
            broadcast
    return [], broadcast


def install_older(s: Session) -> list:
    s.need("prefix")
    # The broadcast of a first installation: an upgrade's comes from the
    # removal of the older product as well.
    problems, s.installed_broadcast = msiexec(s, "/i", windows_path(s.packages[s.old_version]))
    if not problems and [v for _, v in s.prefix.products()] != [s.old_version]:
        problems.append("Apps & features lists %s" % s.prefix.products())
    return s.step("installing the older package", problems)


def upgrade(s: Session) -> list:
    s.need("prefix")
    problems, _ = msiexec(s, "/i", windows_path(s.packages[s.version]))
    products = s.prefix.products()
    if not problems and [v for _, v in products] != [s.version]:
        problems.append("Apps & features lists %s, expected riruride %s alone"
                        % (products, s.version))
    return s.step("the upgrade", problems)


def downgrade_refused(s: Session) -> list:
    s.need("prefix")
    code, out, err = s.prefix.wine(["msiexec", "/i", windows_path(s.packages[s.old_version]),
                                    "/qn"])
    problems = [] if code != 0 else ["msiexec installed the older package over the newer"]
    if [v for _, v in s.prefix.products()] != [s.version]:
        problems.append("Apps & features lists %s" % s.prefix.products())
    return s.step("the refused downgrade", problems)


def installed_folder(s: Session) -> str:
    return s.prefix.unix(ntpath.join(s.prefix.local_app_data, "Programs", "riruride"))


def work_folder(s: Session) -> str:
    return ntpath.join(s.prefix.local_app_data, "riruride")


def installed_files(s: Session) -> list:
    s.need("prefix")
    found, wanted = file_digests(installed_folder(s)), s.package_files
    problems = []
    if found != wanted:
        problems.append("%LOCALAPPDATA%\\Programs\\riruride holds "
                        + ", ".join("%s (%s)" % (n, "same" if wanted.get(n) == d else "differs")
                                    for n, d in sorted(found.items()))
                        + "; expected " + ", ".join(sorted(wanted)))
    work = s.prefix.unix(work_folder(s))
    if not os.path.isdir(work) or os.listdir(work):
        problems.append("%s is not an empty folder" % work)
    return problems


def shortcuts(s: Session) -> list:
    s.need("prefix")
    target = ntpath.join(s.prefix.local_app_data, "Programs", "riruride", "riruride.exe")
    problems = []
    for folder in (s.prefix.start_menu, s.prefix.send_to):
        path = s.prefix.unix(ntpath.join(folder, SHORTCUT_NAME))
        if not os.path.isfile(path):
            problems.append("no " + path)
            continue
        with open(path, "rb") as f:
            link = wf.shell_link(f.read())
        wanted = {"target": target, "working folder": work_folder(s)}
        got = {key: link.get(key) for key in wanted}
        if {k: folder_name(v) for k, v in got.items()} != \
                {k: folder_name(v) for k, v in wanted.items()}:
            problems.append("%s: %s, expected %s" % (path, got, wanted))
        if link.get("arguments"):
            problems.append("%s passes arguments %r" % (path, link["arguments"]))
    return problems


def folder_name(path) -> str:
    """`path` as Windows compares it: without case, a trailing backslash or
    a NUL (Wine ends a link's strings with one)."""
    return (path or "").rstrip("\0").rstrip("\\").lower()


def viewer_value(s: Session):
    """RIRURIDE_VIEWER of HKCU\\Environment as the registry file writes it."""
    return s.prefix.registry()["user"].get(HKCU_ENVIRONMENT, {}).get("riruride_viewer")


def registry_values(s: Session) -> list:
    s.need("prefix")
    value = viewer_value(s)
    problems = []
    if value != '"standalone"':
        problems.append("HKCU\\Environment RIRURIDE_VIEWER is %s, expected \"standalone\""
                        % value)
    if not s.installed_broadcast:
        problems.append("settings_changed.exe did not broadcast WM_SETTINGCHANGE "
                        "when the package was first installed")
    return problems


def send_to(s: Session) -> list:
    """Runs what Explorer runs for Send to: the shortcut's target with the
    drawing's path, in the shortcut's Start in folder, in an environment of
    a new process, which holds RIRURIDE_VIEWER from the registry."""
    s.need("prefix")
    with open(s.prefix.unix(ntpath.join(s.prefix.send_to, SHORTCUT_NAME)), "rb") as f:
        link = wf.shell_link(f.read())
    drawings = os.path.join(s.scratch, "my drawings")
    os.makedirs(drawings, exist_ok=True)
    drawing = os.path.join(drawings, "plan 1.svg")
    shutil.copyfile(os.path.join(s.tree, "examples", "sample.svg"), drawing)
    records = os.path.join(s.scratch, "records")
    os.makedirs(records, exist_ok=True)
    job = os.path.join(s.scratch, "job")
    target = link["target"].rstrip("\0").encode("ascii")
    write_job(job, target, {"RIRURIDE_RECORDER_DIR": windows_path(records).encode()},
              b'"' + target + b'" "' + windows_path(drawing).encode() + b'"',
              link["working folder"].rstrip("\0").encode("ascii"))
    code, out, err = s.prefix.wine([s.launcher_path, windows_path(job)])
    problems = [] if code == 0 else ["riruride.exe ended with %d: %s" % (code, out + err)]
    document_windows = ntpath.join(s.prefix.temp, harness.DOCUMENT_NAME)
    document = s.prefix.unix(document_windows)
    content = harness.read_file(document)
    if content is None:
        problems.append("no document " + document)
    elif b'id="viewer-data"' not in content or b"<embed" in content:
        problems.append("the document is not the standalone one: " + content[:300].decode(
            "latin-1"))
    launches = harness.read_launches(records, 10)
    wanted = [[("C:\\windows\\explorer.exe " + document_windows).encode()]]
    if [[field.lower() for field in launch] for launch in launches] != \
            [[field.lower() for field in launch] for launch in wanted]:
        problems.append("launched %r, expected %r" % (launches, wanted))
    left = os.listdir(s.prefix.unix(work_folder(s))) + \
        [n for n in os.listdir(drawings) if n != "plan 1.svg"]
    if left:
        problems.append("files left beside the drawing or in the Start in folder: %s" % left)
    # What riruride made is no part of what the uninstallation must remove.
    for path in (document, drawing):
        if os.path.exists(path):
            os.remove(path)
    return problems


def feature_off_and_on(s: Session) -> list:
    """What the README tells a user who wants the other viewer, and back."""
    s.need("prefix")
    package = windows_path(s.packages[s.version])
    problems, broadcast = msiexec(s, "/i", package, "REMOVE=StandaloneViewer")
    if viewer_value(s) is not None:
        problems.append("after REMOVE=StandaloneViewer RIRURIDE_VIEWER is " + viewer_value(s))
    if not broadcast:
        problems.append("no WM_SETTINGCHANGE after REMOVE=StandaloneViewer")
    more, _ = msiexec(s, "/i", package, "ADDLOCAL=StandaloneViewer")
    if viewer_value(s) != '"standalone"':
        more.append("after ADDLOCAL=StandaloneViewer RIRURIDE_VIEWER is %s" % viewer_value(s))
    if not os.path.isfile(os.path.join(installed_folder(s), "riruride.exe")):
        more.append("riruride.exe is gone")
    return s.step("turning the feature off and on", problems + more)


def differences(before, after, user: str) -> list:
    files_before, registry_before = before
    files_after, registry_after = after
    own = {folder.format(user=user) for folder in INSTALLER_OWN_FOLDERS}
    problems = []
    for path in sorted(set(files_before) | set(files_after)):
        if path in own and path not in files_before:
            continue
        if files_before.get(path) != files_after.get(path):
            state = ("left behind" if path not in files_before else
                     "removed" if path not in files_after else "changed")
            problems.append("C:/%s %s" % (path, state))
    for key in sorted(set(registry_before) | set(registry_after)):
        old, new = registry_before.get(key), registry_after.get(key)
        if old == new or key.startswith(WINE_OWN_KEYS):
            continue
        if old is None and not new and key.startswith(INSTALLER_OWN_KEYS):
            continue
        if old is None or new is None:
            problems.append("registry key %s %s" % (key, "left behind" if old is None
                                                     else "removed"))
            continue
        for name in sorted(set(old) | set(new)):
            if old.get(name) != new.get(name):
                problems.append("registry %s\\%s: %s before, %s after"
                                % (key, name, old.get(name), new.get(name)))
    return problems


def uninstall(s: Session, package: str, wanted_broadcast: bool = True) -> list:
    problems, broadcast = msiexec(s, "/x", windows_path(package))
    if s.prefix.products():
        problems.append("Apps & features still lists %s" % s.prefix.products())
    if wanted_broadcast and not broadcast:
        problems.append("settings_changed.exe did not broadcast WM_SETTINGCHANGE")
    return problems + differences(s.before, s.prefix.snapshot(), s.prefix.user)


def uninstall_all(s: Session) -> list:
    s.need("prefix")
    return s.step("the uninstallation", uninstall(s, s.packages[s.version]))


def without_variable(s: Session) -> list:
    s.need("prefix")
    problems, _ = msiexec(s, "/i", windows_path(s.packages[s.version]), "ADDLOCAL=Main")
    if problems:
        return problems
    if not os.path.isfile(os.path.join(installed_folder(s), "riruride.exe")):
        problems.append("no riruride.exe installed")
    value = viewer_value(s)
    if value is not None:
        problems.append("HKCU\\Environment RIRURIDE_VIEWER is set: " + value)
    return problems + uninstall(s, s.packages[s.version], wanted_broadcast=False)


CASES = (
    ("riruride.exe carries the icon of app/riruride.ico", exe_icon),
    ("riruride.exe carries its version information", exe_version),
    ("wixl builds an older and the current package from the ZIP's files", build_packages),
    ("a fresh Wine prefix", make_prefix),
    ("msiexec /i /qn installs the older package for the user", install_older),
    ("the current package replaces it: one Apps & features entry", upgrade),
    ("the older package, started again, refuses to replace the current one",
     downgrade_refused),
    ("the program, README, examples and helper in %LOCALAPPDATA%\\Programs\\riruride",
     installed_files),
    ("Start menu and Send to shortcuts start riruride.exe in %LOCALAPPDATA%\\riruride",
     shortcuts),
    ("RIRURIDE_VIEWER=standalone in HKCU\\Environment, WM_SETTINGCHANGE sent on installing",
     registry_values),
    ("Send to on a drawing writes the standalone document and opens it", send_to),
    ("REMOVE=StandaloneViewer takes the variable away, ADDLOCAL brings it back",
     feature_off_and_on),
    ("msiexec /x leaves the prefix's files and registry as they were", uninstall_all),
    ("ADDLOCAL=Main installs without RIRURIDE_VIEWER and uninstalls cleanly",
     without_variable),
)


def missing_tools() -> str:
    for tool, package in (("wixl", "wixl"), ("msiextract", "msitools"), ("wine", "wine"),
                          ("wineserver", "wine"), ("cmake", "cmake")):
        if not shutil.which(tool):
            return "%s not found (Debian: %s)" % (tool, package)
    return ""


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="the MinGW-w64 build folder")
    parser.add_argument("--scratch", help="where the scratch folder goes (default: TMPDIR)")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    opts = parser.parse_args()
    build = os.path.abspath(opts.build)
    for name in ("riruride.exe", HELPER, "tests/wine/launcher.exe", "tests/wine/explorer.exe"):
        if not os.path.isfile(os.path.join(build, name)):
            raise SystemExit("missing %s in %s: build the windows preset first" % (name, build))
    tally = harness.Tally()
    missing = missing_tools()
    if opts.scratch:
        os.makedirs(opts.scratch, exist_ok=True)
    scratch = os.path.realpath(tempfile.mkdtemp(prefix="riruride-msi-", dir=opts.scratch))
    session = Session(build, scratch)
    try:
        for name, case in CASES:
            if missing and case not in (exe_icon, exe_version):
                tally.skip(name, missing)
                continue
            tally.run(name, lambda case=case: run_case(session, case))
    finally:
        if session.prefix:
            subprocess.run(["wineserver", "--kill"],
                           env=dict(session.prefix.env, WINEPREFIX=session.prefix.path))
        if opts.keep:
            print("  kept " + scratch)
        else:
            shutil.rmtree(scratch, ignore_errors=True)
    return tally.finish()


def run_case(session: Session, case) -> list:
    try:
        return case(session)
    except Failed as why:
        return [str(why)]


if __name__ == "__main__":
    sys.exit(main())
