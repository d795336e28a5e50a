#!/usr/bin/env python3
"""Counts what the test legs did, for scripts/test_all.sh.

    test_report.py ctest JUNIT_FILE     a CTest run's counts, as result lines
    test_report.py runner LOG_FILE      the counts a runner's own report gives
    test_report.py summary RESULT_FILE...

Result lines, one leg's file:
    passed N
    failed N
    skip <test>: <reason>
    fail <test>: <what failed>
A CTest test whose output ends its report with "N passed, M failed, K
skipped" (the runners of tests/e2e/harness.py, the browser test) counts as
those N, M and K, with its "SKIP <case>: <reason>" and "FAIL <case>: <detail>"
lines; a GoogleTest binary run as one test (under Wine) counts as its own
tests; any other test counts once. `summary` prints every skipped leg and case
with its reason, then every failed check, then the line "N passed, M failed,
K skipped" over all legs: a log cut short still shows what failed.
"""

import os
import re
import sys
import xml.etree.ElementTree as ElementTree

SUMMARY = re.compile(r"^(\d+) passed, (\d+) failed, (\d+) skipped$", re.M)
SKIP = re.compile(r"^SKIP:? ?(.*)$", re.M)
FAIL = re.compile(r"^FAIL:? ?(.*)$", re.M)
GTEST_PASSED = re.compile(r"^\[  PASSED  \] (\d+) tests?\.$", re.M)
GTEST_FAILED = re.compile(r"^\[  FAILED  \] (\d+) tests?, listed below:$", re.M)
GTEST_SKIPPED = re.compile(r"^\[  SKIPPED \] (\d+) tests?, listed below:$", re.M)
GTEST_SKIP_REASON = re.compile(r"^(.*)\n\[  SKIPPED \] (\S+) \(\d+ ms\)$", re.M)
GTEST_FAILED_TEST = re.compile(r"^\[  FAILED  \] (\S+)(?: \(\d+ ms\))?$", re.M)
# A failed check's detail may quote a whole document: the summary shows its start.
DETAIL_LIMIT = 400


def runner_counts(name: str, output: str):
    """(passed, failed, skip lines, fail lines) from a runner's report, each
    line led by `name` when there is one; None without a report."""
    found = SUMMARY.findall(output)
    if not found:
        return None
    passed, failed, skipped = (int(n) for n in found[-1])
    lead = name + ": " if name else ""
    skips = [lead + text for text in SKIP.findall(output)]
    skips += [lead + "(no reason given)"] * (skipped - len(skips))
    fails = [lead + text for text in FAIL.findall(output)]
    return passed, failed, skips[:max(skipped, 0)], fails


def runner_results(log: str) -> list:
    """A leg whose log ends with a runner's report counts as that report; a
    log without one is a failure."""
    with open(log, errors="replace") as f:
        counts = runner_counts("", f.read())
    if counts is None:
        return result_lines(0, 1, [], ["the leg ended before its report (see its log)"])
    return result_lines(*counts)


def gtest_counts(name: str, output: str):
    """(passed, failed, skip lines, fail lines) from a GoogleTest binary's own
    summary."""
    passed = GTEST_PASSED.findall(output)
    if not passed:
        return None
    failed = GTEST_FAILED.findall(output)
    skipped = GTEST_SKIPPED.findall(output)
    skips = []
    if skipped:
        # GTEST_SKIP's message is the line before "[  SKIPPED ] Suite.Test (N ms)".
        skips = ["%s: %s: %s" % (name, test, reason) for reason, test in
                 GTEST_SKIP_REASON.findall(output)]
        skips += ["%s: (skipped by GoogleTest)" % name] * (int(skipped[-1]) - len(skips))
    # Each failed test is named twice: where it ends and in the closing list.
    fails = ["%s: %s" % (name, test) for test in dict.fromkeys(GTEST_FAILED_TEST.findall(output))]
    return int(passed[-1]), int(failed[-1]) if failed else 0, skips, fails


def ctest_results(junit: str) -> list:
    passed = failed = 0
    skips = []
    fails = []
    for case in ElementTree.parse(junit).getroot().iter("testcase"):
        name = case.get("name")
        status = case.get("status")
        output = case.findtext("system-out") or ""
        counts = runner_counts(name, output) or gtest_counts(name, output)
        if counts is not None:
            p, f, s, why = counts
            if status == "fail" and f == 0:
                f = 1   # it failed after its report, or its report is not all
                why = why or ["%s: failed after its report (see the leg's log)" % name]
            passed, failed, skips, fails = passed + p, failed + f, skips + s, fails + why
        elif status == "run":
            passed += 1
        elif status in ("notrun", "disabled"):
            reasons = SKIP.findall(output)
            skips.append("%s: %s" % (name, reasons[0] if reasons
                                     else "skipped by CTest (%s)" % status))
        else:
            failed += 1
            fails.append("%s: failed (see the leg's log)" % name)
    return result_lines(passed, failed, skips, fails)


def result_lines(passed: int, failed: int, skips: list, fails: list) -> list:
    return (["passed %d" % passed, "failed %d" % failed] + ["skip " + s for s in skips] +
            ["fail " + shortened(f) for f in fails])


def shortened(line: str) -> str:
    return line if len(line) <= DETAIL_LIMIT else line[:DETAIL_LIMIT] + " ..."


def summary(files: list) -> list:
    passed = failed = 0
    skips = []
    fails = []
    for path in files:
        leg = os.path.basename(path).split(".")[0]
        with open(path) as f:
            for line in f.read().splitlines():
                word, _, rest = line.partition(" ")
                if word == "passed":
                    passed += int(rest)
                elif word == "failed":
                    failed += int(rest)
                elif word == "skip":
                    skips.append("skipped: %s: %s" % (leg, rest))
                elif word == "fail":
                    fails.append("failed: %s: %s" % (leg, rest))
    return skips + fails + ["%d passed, %d failed, %d skipped" % (passed, failed, len(skips))]


def main() -> int:
    if len(sys.argv) < 3 or sys.argv[1] not in ("ctest", "runner", "summary"):
        print("usage: test_report.py ctest JUNIT_FILE | runner LOG_FILE | summary RESULT_FILE...",
              file=sys.stderr)
        return 2
    if sys.argv[1] == "ctest":
        lines = ctest_results(sys.argv[2])
    elif sys.argv[1] == "runner":
        lines = runner_results(sys.argv[2])
    else:
        lines = summary(sys.argv[2:])
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
