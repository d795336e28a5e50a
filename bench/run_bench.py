#!/usr/bin/env python3
"""Times riruride on every source shape of make_source.py against a bare floor
(floor.c: the source read in 128 KiB reads, the two working files and the
document written at the sizes riruride writes them, in 1 MiB writes, the
working files deleted, nothing looked at) and against `grep -c '<g id="page'`,
and measures its peak resident memory.

Targets: on every shape riruride within 2.0 times the floor, on the typical
drawing riruride at most as slow as grep -c, and peak memory below 4 MiB and
within 10 % between a small and a large typical drawing.

It builds floor.c with the system C compiler (cc) into the work folder and
takes the riruride binary to measure. The sources are generated into the work
folder when they are missing there. All commands run with a warm cache,
interleaved (one run of each command on each shape per round); a target is
judged on the best (minimum) of the runs, the median is shown beside it.
Exit status 0 when every target is met, 1 when not or when a command fails,
2 on a usage error. With --smoke the figures are shown but no target is
judged: small sources say nothing about speed; the run only proves that the
generator, the floor, riruride and the measurement work together.

Before it times a shape it checks riruride's document with
riruride_check_document (the rules every document keeps, fuzz/document_shape.h)
and takes the page count from it.

With --before OTHER_RIRURIDE, another build (an earlier commit's, say) runs in
the same rounds, each shape in folders of its own, and the table shows it
beside riruride: a before/after comparison from one interleaved run. No
target is judged on it.

usage: run_bench.py [RIRURIDE] [--checker PATH] [--work DIR] [--repeat N] [--mib N]
                    [--small-mib N] [--large-mib N] [--one-line-mib N] [--shapes A,B]
                    [--before OTHER_RIRURIDE] [--smoke] [--markdown]
"""

import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

BENCH_DIR = Path(__file__).resolve().parent
REPO_DIR = BENCH_DIR.parent
sys.path.insert(0, str(REPO_DIR / "tests" / "e2e"))

import harness  # noqa: E402
from harness import DOCUMENT_NAME  # noqa: E402
from make_source import SHAPES  # noqa: E402

FLOOR_TARGET = 2.0    # riruride's time / the floor's, at most, on every shape
GREP_TARGET = 1.0     # riruride's time / grep -c's, at most, on the typical drawing
MEMORY_TARGET = 0.10  # growth of the peak memory from the small to the large drawing
PEAK_TARGET_KIB = 4096
PAGE_MARKER = '<g id="page'
GNU_TIME = "/usr/bin/time"
# Shapes on which grep -c counts exactly the page groups riruride counts.
GREP_COUNTS_PAGES = {"typical", "pages", "long-lines"}
# riruride's working files, which the floor writes and deletes as it does.
PAGE_LIST_NAME = "tmp2.htm"
OUTLINE_NAME = "tmp3.htm"
# The document's pieces around the two fragments it copies in.
PAGE_LIST_START = b'<NOBR><A name="page'
DOCUMENT_TAIL = b"</body>\r\n</html>\r\n"
OUTLINE_START = b"<H4>\x96\xDA\x8E\x9F</H4>\r\n<UL>\r\n"
OUTLINE_END = b"</UL>\r\n\r\n<H4>\x93\xE0\x97e</H4>\r\n"


def generator_stamp():
    """A short hash of make_source.py: a changed generator makes new sources."""
    return hashlib.sha256((BENCH_DIR / "make_source.py").read_bytes()).hexdigest()[:8]


def make_source(work, shape, mib):
    """Returns the source of `shape` and `mib` MiB in `work`, generated unless
    it is already there."""
    path = work / f"{shape}-{mib:g}mib-{generator_stamp()}.svg"
    if path.exists():
        return path
    print(f"generating {path.name} ...", flush=True)
    partial = path.with_suffix(".partial")
    subprocess.run([sys.executable, str(BENCH_DIR / "make_source.py"), str(partial),
                    "--shape", shape, "--mib", f"{mib:g}"], check=True)
    partial.rename(path)
    return path


def build_floor(work):
    """Compiles floor.c into `work` unless the binary there is newer."""
    source = BENCH_DIR / "floor.c"
    binary = work / "floor"
    if binary.exists() and binary.stat().st_mtime >= source.stat().st_mtime:
        return binary
    compiler = os.environ.get("CC", "cc")
    if shutil.which(compiler) is None:
        sys.exit(f"run_bench.py: no C compiler ({compiler}) to build {source}")
    subprocess.run([compiler, "-O2", "-std=c11", "-o", str(binary), str(source)], check=True)
    return binary


class Seconds(float):
    """A run's wall time in seconds, with the processor time it took (user and
    system, its children's included) as `cpu`: on a machine loaded by other
    work the wall time stretches with the wait for a processor, the processor
    time much less."""

    def __new__(cls, wall, cpu):
        seconds = super().__new__(cls, wall)
        seconds.cpu = cpu
        return seconds


def run_once(command, cwd=None, env=None, stdout=subprocess.DEVNULL):
    """Runs `command` and returns (Seconds, exit status)."""
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, env=env, stdout=stdout)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    return Seconds(wall, usage.ru_utime + usage.ru_stime), process.returncode


def checked(name, result):
    seconds, status = result
    if status != 0:
        sys.exit(f"run_bench.py: {name} ended with status {status}")
    return seconds


def peak_memory(command, cwd, env, report):
    """Runs `command` under GNU time and returns its peak resident memory in
    KiB. A child of this script would carry the script's own resident pages
    into its peak through the fork; GNU time is small enough not to matter."""
    checked(" ".join(command), run_once(
        [GNU_TIME, "-f", "%M", "-o", str(report)] + command, cwd=cwd, env=env))
    return int(report.read_text().split()[-1])


def fragment_sizes(document):
    """Returns the bytes of the page-list and outline fragments as the
    document holds them."""
    start = document.find(PAGE_LIST_START)
    page_list = len(document) - len(DOCUMENT_TAIL) - start if start >= 0 else 0
    outline = 0
    begin = document.find(OUTLINE_START)
    if begin >= 0:
        outline = document.rfind(OUTLINE_END) - (begin + len(OUTLINE_START))
    return page_list, outline


class Riruride:
    """Runs riruride the way a user would, from a scratch folder that also
    receives the document, with a browser that does nothing."""

    def __init__(self, binary, checker, scratch):
        self.binary = str(binary)
        self.checker = str(checker)
        self.scratch = scratch
        scratch.mkdir(parents=True, exist_ok=True)
        # The stand-in browser by its full path: no search of PATH. The floor
        # is the classic document's work.
        self.env = harness.clean_environment(TEMP=str(scratch), TMPDIR=str(scratch),
                                             BROWSER=shutil.which("true") or "true", LC_ALL="C",
                                             **{harness.VIEWER_VARIABLE: "classic"})

    def command(self, source):
        return [self.binary, str(source)]

    def run(self, source):
        return checked(f"{self.binary} {source}",
                       run_once(self.command(source), cwd=self.scratch, env=self.env))

    def document(self):
        return (self.scratch / DOCUMENT_NAME).read_bytes()

    def page_count(self, source):
        """The page count of the document of the last run, on `source`;
        exits when the document breaks a rule."""
        pages, broken = harness.document_shape(self.checker, str(self.scratch / DOCUMENT_NAME),
                                               os.fsencode(str(source)))
        if broken is not None:
            sys.exit(f"run_bench.py: the document of {source} breaks a rule: {broken}")
        return pages

    def peak_memory(self, source):
        return peak_memory(self.command(source), self.scratch, self.env,
                           self.scratch / "time-report.txt")


class Shape:
    """One source shape and the commands timed on it: riruride, the floor,
    grep -c and, when given, the other build `before`."""

    def __init__(self, name, source, riruride, floor, work, tool_env, before=None):
        self.name = name
        self.source = source
        self.riruride = riruride
        self.before = before
        self.tool_env = tool_env
        self.grep_output = work / "grep-output.txt"
        self.times = {"riruride": [], "floor": [], "grep -c": [], "before": []}
        if before is not None:
            before.run(source)
        # Warm the cache, check the page count and size the floor's writes on
        # what riruride wrote: both fragments and the document.
        checked("cat", run_once(["cat", str(source)]))
        riruride.run(source)
        document = riruride.document()
        self.pages = riruride.page_count(source)
        page_list, outline = fragment_sizes(document)
        floor_dir = work / "floor-run" / name
        floor_dir.mkdir(parents=True, exist_ok=True)
        self.floor = [str(floor), str(source), str(len(document)), str(floor_dir / "output"),
                      str(page_list), str(floor_dir / PAGE_LIST_NAME),
                      str(outline), str(floor_dir / OUTLINE_NAME)]
        # Once before it is timed, as riruride: every timed run then replaces
        # the output of an earlier one.
        checked("floor", run_once(self.floor))
        self.grep()
        if name in GREP_COUNTS_PAGES and int(self.grep_output.read_text()) != self.pages:
            sys.exit(f"run_bench.py: on {name} riruride counted {self.pages} pages, "
                     f"grep -c {self.grep_output.read_text().strip()}")
        self.peak = None

    def grep(self):
        # grep's output goes to a file: GNU grep stops at the first match when
        # its output is /dev/null. It exits with 1 when nothing matches.
        with open(self.grep_output, "wb") as output:
            seconds, status = run_once(["grep", "-c", PAGE_MARKER, str(self.source)],
                                       env=self.tool_env, stdout=output)
        if status not in (0, 1):
            sys.exit(f"run_bench.py: grep -c ended with status {status}")
        return seconds

    def run_round(self):
        # Each run starts with nothing left to write back: the hundreds of
        # MB that a run on an output-bound shape writes would otherwise slow
        # down the runs after it.
        os.sync()
        self.times["riruride"].append(self.riruride.run(self.source))
        os.sync()
        if self.before is not None:
            self.times["before"].append(self.before.run(self.source))
            os.sync()
        self.times["floor"].append(checked("floor", run_once(self.floor)))
        os.sync()
        self.times["grep -c"].append(self.grep())

    def ratio(self, to, pick, of="riruride"):
        return pick(self.times[of]) / pick(self.times[to])

    def cpu_ratio(self, to, of="riruride"):
        return min(t.cpu for t in self.times[of]) / min(t.cpu for t in self.times[to])


def milliseconds(times):
    return f"{min(times) * 1000:.1f} ({statistics.median(times) * 1000:.1f})"


def ratios(shape, to, of="riruride"):
    return (f"{shape.ratio(to, min, of):.2f} "
            f"({shape.ratio(to, statistics.median, of):.2f})")


def print_table(shapes, markdown):
    with_before = shapes[0].before is not None
    header = ["shape", "MiB", "pages", "riruride ms", "floor ms", "grep -c ms",
              "riruride/floor", "riruride/grep -c", "peak KiB"]
    if with_before:
        header[4:4] = ["before ms"]
        header[8:8] = ["before/floor"]
    rows = []
    for shape in shapes:
        row = [
            shape.name, f"{shape.source.stat().st_size / 2**20:.0f}", str(shape.pages),
            milliseconds(shape.times["riruride"]), milliseconds(shape.times["floor"]),
            milliseconds(shape.times["grep -c"]), ratios(shape, "floor"),
            ratios(shape, "grep -c"), str(shape.peak)]
        if with_before:
            row[4:4] = [milliseconds(shape.times["before"])]
            row[8:8] = [ratios(shape, "floor", "before")]
        rows.append(row)
    print_rows(header, rows, markdown)


def print_rows(header, rows, markdown):
    if markdown:
        print("| " + " | ".join(header) + " |")
        print("|" + "---|" * len(header))
        for row in rows:
            print("| " + " | ".join(row) + " |")
        return
    widths = [max(len(row[i]) for row in rows + [header]) for i in range(len(header))]
    for row in [header] + rows:
        print("  " + "  ".join(cell.ljust(width) for cell, width in zip(row, widths)))


def print_cpu_table(shapes, markdown):
    """The best processor time of each command, and riruride's over the
    floor's: a second view where other work on the machine stretches the wall
    times. No target is judged on it."""
    with_before = shapes[0].before is not None
    commands = ["riruride", "before", "floor"] if with_before else ["riruride", "floor"]
    header = (["shape"] + [f"{name} cpu ms" for name in commands] + ["riruride/floor"]
              + (["before/floor"] if with_before else []))
    rows = []
    for shape in shapes:
        row = [shape.name] + [f"{min(t.cpu for t in shape.times[name]) * 1000:.1f}"
                              for name in commands]
        row.append(f"{shape.cpu_ratio('floor'):.2f}")
        if with_before:
            row.append(f"{shape.cpu_ratio('floor', 'before'):.2f}")
        rows.append(row)
    print("processor time (user + system), best of each:")
    print_rows(header, rows, markdown)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("riruride", nargs="?", default=str(REPO_DIR / "build" / "riruride"))
    parser.add_argument("--checker", help="riruride_check_document (default: "
                        "fuzz/riruride_check_document beside RIRURIDE)")
    parser.add_argument("--work", default=os.path.join(
        os.environ.get("TMPDIR", "/tmp"), "riruride-bench"),
        help="folder for the generated sources and the runs (default: %(default)s)")
    parser.add_argument("--repeat", type=int, default=7, help="rounds of runs")
    parser.add_argument("--mib", type=float, default=64, help="size of the timed sources")
    parser.add_argument("--one-line-mib", type=float, default=16,
                        help="size of the one-line source, at most --mib")
    parser.add_argument("--small-mib", type=float, default=1,
                        help="size of the small drawing for the memory target")
    parser.add_argument("--large-mib", type=float, default=None,
                        help="size of the large drawing for the memory target "
                             "(default 256, with --smoke the --mib)")
    parser.add_argument("--shapes", default=",".join(SHAPES),
                        help="shapes to time, comma-separated (default: all)")
    parser.add_argument("--before", help="another riruride binary to time in the same "
                        "rounds, for a before/after table")
    parser.add_argument("--smoke", action="store_true",
                        help="show the figures but judge no target")
    parser.add_argument("--markdown", action="store_true", help="print the table in Markdown")
    args = parser.parse_args()
    large_mib = args.large_mib or (args.mib if args.smoke else 256)
    names = args.shapes.split(",")
    for name in names:
        if name not in SHAPES:
            parser.error(f"no shape {name}; the shapes are {', '.join(SHAPES)}")

    binary = Path(args.riruride).resolve()
    if not os.access(binary, os.X_OK):
        parser.error(f"no riruride binary at {binary}")
    before = Path(args.before).resolve() if args.before else None
    if before is not None and not os.access(before, os.X_OK):
        parser.error(f"no riruride binary at {before}")
    checker = Path(args.checker or binary.parent / "fuzz" / "riruride_check_document").resolve()
    if not os.access(checker, os.X_OK):
        parser.error(f"no riruride_check_document at {checker} (a build with the tests has it)")
    for tool in ("grep", "cat"):
        if shutil.which(tool) is None:
            parser.error(f"{tool} is not on PATH")
    if not os.access(GNU_TIME, os.X_OK):
        parser.error(f"GNU time is needed at {GNU_TIME} (Debian package time)")

    work = Path(args.work).resolve()
    work.mkdir(parents=True, exist_ok=True)
    floor = build_floor(work)
    sources = {name: make_source(work, name, min(args.mib, args.one_line_mib)
                                 if name == "one-line" else args.mib) for name in names}
    small = make_source(work, "typical", args.small_mib)
    large = make_source(work, "typical", large_mib)
    # A freshly written source is still being flushed to disk; that would
    # slow down whatever runs meanwhile.
    os.sync()
    tool_env = dict(os.environ, LC_ALL="C")
    # Each shape runs in folders of its own: a run replaces the document of
    # the run before it, and emptying a large document of another shape would
    # be counted in.
    shapes = [Shape(name, sources[name], Riruride(binary, checker, work / "run" / name), floor,
                    work, tool_env,
                    before and Riruride(before, checker, work / "run-before" / name))
              for name in names]
    riruride = Riruride(binary, checker, work / "run" / "memory")

    for _ in range(args.repeat):
        for shape in shapes:
            shape.run_round()
    for shape in shapes:
        shape.peak = shape.riruride.peak_memory(shape.source)
    peaks = {"small": [], "large": []}
    for _ in range(3):
        peaks["small"].append(riruride.peak_memory(small))
        peaks["large"].append(riruride.peak_memory(large))

    print(f"riruride: {binary}")
    if before is not None:
        print(f"before: {before}")
    print(f"{args.repeat} interleaved rounds, warm cache; best (median) of each:")
    print_table(shapes, args.markdown)
    print_cpu_table(shapes, args.markdown)
    small_peak, large_peak = max(peaks["small"]), max(peaks["large"])
    growth = (large_peak - small_peak) / small_peak
    print(f"peak resident memory, typical drawing: {small_peak} KiB on {args.small_mib:g} MiB, "
          f"{large_peak} KiB on {large_mib:g} MiB: {growth * 100:+.1f} % "
          f"(target within {MEMORY_TARGET * 100:.0f} %, below {PEAK_TARGET_KIB} KiB)")

    if args.smoke:
        print("smoke run: no target judged")
        return 0
    verdicts = []
    for shape in shapes:
        verdicts.append((f"{shape.name}: riruride/floor <= {FLOOR_TARGET}",
                         shape.ratio("floor", min) <= FLOOR_TARGET))
        if shape.name == "typical":
            verdicts.append((f"typical: riruride/grep -c <= {GREP_TARGET}",
                             shape.ratio("grep -c", min) <= GREP_TARGET))
    all_peaks = [shape.peak for shape in shapes] + peaks["small"] + peaks["large"]
    verdicts.append((f"peak memory below {PEAK_TARGET_KIB} KiB",
                     max(all_peaks) < PEAK_TARGET_KIB))
    verdicts.append((f"memory flat within {MEMORY_TARGET * 100:.0f} %",
                     abs(growth) <= MEMORY_TARGET))
    for what, ok in verdicts:
        print(f"{'PASS' if ok else 'FAIL'}  {what}")
    return 0 if all(ok for _, ok in verdicts) else 1


if __name__ == "__main__":
    sys.exit(main())
