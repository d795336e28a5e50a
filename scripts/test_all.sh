#!/usr/bin/env bash
# Builds riruride and runs every test leg whose tools this machine has:
#   native   the unit, end-to-end, fault and fuzz-replay tests of the release build
#   asan     the same tests (and the viewer's browser test) built with AddressSanitizer and UBSan
#   fuzz     the libFuzzer target for 60 s on the seed corpus (clang)
#   windows  riruride.exe cross-built with MinGW-w64, its tests under Wine
#   browser  the viewer document in headless Chromium, the standalone one in Chromium,
#            Firefox ESR and WebKit (WebKitGTK's MiniBrowser under Xvfb)
#   bench    the benchmarks on small sources (proves they work, judges no target),
#            the viewer's beside pdf.js
#   packages the Debian package (and lintian's verdict on it) and the ZIP of
#            riruride.exe, built and listed
#
#   bash scripts/test_all.sh [--leg NAME]...
#
# Independent legs run side by side. Each leg's whole output goes to
# build/test-logs/<leg>.log; the terminal gets one line per leg (the whole log
# when the leg fails), then every skipped leg and case with its reason, then
# every failed check, then "N passed, M failed, K skipped" over all legs.
# Exit status 1 when any leg failed. The browser tests' npm packages, and
# the benchmarks' (pdf.js), are installed first (npm ci in tests/browser and
# in bench) when they are missing or older than their package-lock.json.
set -uo pipefail
cd "$(dirname "$0")/.."

all_legs="native asan fuzz windows browser bench packages"
usage() {
  echo "usage: $0 [--leg ${all_legs// /|}]..." >&2
  exit 2
}
legs=""
while [ $# -gt 0 ]; do
  case $1 in
    --leg)
      [ $# -ge 2 ] && [[ " $all_legs " == *" $2 "* ]] || usage
      legs="$legs $2"
      shift 2 ;;
    *) usage ;;
  esac
done
legs=${legs:-$all_legs}
wants() { [[ " $legs " == *" $1 "* ]]; }

jobs=$(nproc 2>/dev/null || echo 2)
logs=$PWD/build/test-logs
mkdir -p "$logs"
rm -f "$logs"/*.result "$logs"/*.log "$logs"/*.junit.xml

# --- what each leg writes: its log, and its result lines (scripts/test_report.py)

# skip_leg LEG REASON: the leg cannot run here.
skip_leg() {
  echo "skip the whole leg: $2" > "$logs/$1.result"
  echo "skipped: $2" > "$logs/$1.log"
}

# ctest_leg LEG CTEST-ARGUMENTS...: runs CTest; its counts are the leg's result.
ctest_leg() {
  local leg=$1
  shift
  local status=0
  # The whole output of every test: the counts are at its end.
  ctest "$@" --output-junit "$logs/$leg.junit.xml" \
    --test-output-size-passed 4000000 --test-output-size-failed 4000000 || status=$?
  if [ -f "$logs/$leg.junit.xml" ]; then
    python3 scripts/test_report.py ctest "$logs/$leg.junit.xml" > "$logs/$leg.result"
  fi
  if [ "$status" -ne 0 ] && ! grep -qx 'failed [1-9][0-9]*' "$logs/$leg.result" 2>/dev/null; then
    printf 'passed 0\nfailed 1\nfail CTest stopped (exit %s) before its tests ended\n' \
      "$status" > "$logs/$leg.result"
  fi
  return "$status"
}

# one_test_leg LEG COMMAND...: a leg that is one test: passed when COMMAND is.
one_test_leg() {
  local leg=$1
  shift
  if "$@"; then
    printf 'passed 1\nfailed 0\n' > "$logs/$leg.result"
  else
    printf 'passed 0\nfailed 1\nfail %s\n' "$*" > "$logs/$leg.result"
    return 1
  fi
}

native_build() {
  cmake --preset default && cmake --build --preset default --parallel "$jobs"
}

leg_native() {
  ctest_leg native --preset default --parallel "$jobs" --label-exclude browser
}

leg_browser() {
  ctest_leg browser --preset default --label-regex browser
}

# The standalone viewer's browser tests stay with the browser leg: under the
# sanitizers riruride writes the standalone documents in the end-to-end cases.
leg_asan() {
  cmake --preset asan && cmake --build --preset asan --parallel "$jobs" &&
    ctest_leg asan --preset asan --parallel "$jobs" --exclude-regex '^(standalone|behaviour|pages_view|touch|export|hostile|print|fidelity|a11y)_in_'
}

# The fuzzer needs clang with libFuzzer (Debian: clang, libclang-rt-14-dev).
fuzz_missing() {
  command -v clang++ >/dev/null || { echo "clang++ not found (Debian: clang)"; return; }
  local probe
  probe=$(mktemp -d "$logs/fuzz-probe-XXXXXX")
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' \
    > "$probe/probe.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" \
    2>/dev/null || echo "clang++ cannot link libFuzzer (Debian: libclang-rt-14-dev)"
  rm -rf "$probe"
}

run_fuzzer() {
  # Each input is a whole run with files: keep them in memory when possible.
  local base=/dev/shm
  [ -d "$base" ] && [ -w "$base" ] || base=$logs
  local scratch status=0
  scratch=$(mktemp -d "$base/riruride-fuzz-XXXXXX")
  mkdir "$scratch/corpus" "$scratch/tmp"
  cp fuzz/corpus/* "$scratch/corpus/"
  mkdir -p build-fuzz/artifacts
  TMPDIR="$scratch/tmp" build-fuzz/fuzz/riruride_fuzz \
    -max_total_time=60 -max_len=8192 -close_fd_mask=2 -print_final_stats=1 \
    -dict=fuzz/riruride.dict -artifact_prefix="$PWD/build-fuzz/artifacts/" \
    "$scratch/corpus" || status=$?
  rm -rf "$scratch"
  [ "$status" -eq 0 ] || echo "the fuzzer found an input that breaks a rule: see build-fuzz/artifacts/"
  return "$status"
}

leg_fuzz() {
  cmake --preset fuzz && cmake --build --preset fuzz --parallel "$jobs" &&
    one_test_leg fuzz run_fuzzer
}

# Debian: g++-mingw-w64-x86-64, wine, and the GoogleTest sources (googletest).
windows_missing() {
  if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    echo "x86_64-w64-mingw32-g++-posix not found (Debian: g++-mingw-w64-x86-64)"
  elif ! command -v wine >/dev/null || ! command -v wineserver >/dev/null; then
    echo "wine not found (Debian: wine)"
  elif [ ! -f /usr/src/googletest/CMakeLists.txt ]; then
    echo "no GoogleTest sources in /usr/src/googletest (Debian: googletest)"
  fi
}

# Also compares riruride.exe's documents byte for byte with the native build's.
leg_windows() {
  cmake --preset windows -DRIRURIDE_LINUX_RIRURIDE="$PWD/build/riruride" &&
    cmake --build --preset windows --parallel "$jobs" &&
    ctest_leg windows --preset windows
}

# The benchmarks' generators and scripts on small sources, no target judged;
# the real measurements are bench/run_bench.py (256 MiB),
# bench/standalone_bench.mjs (20 MiB), bench/viewer_bench.mjs (1,000 and
# 10,000 pages against pdf.js; 20 MiB) and bench/print_bench.mjs (10,000
# titled pages), see docs/performance.md. Reports in the tests' form: each
# benchmark counts once, skipped when it says SKIP (no browser, no
# puppeteer-core); the viewer's anchor, pdf.js, counts once more, skipped
# when the viewer's benchmark says "SKIP pdf.js: ..." (no pdfjs-dist in
# bench/).
bench_passed=0
bench_failed=0
bench_skipped=0

# bench_count NAME STATUS SKIPS: counts one benchmark or part of one: failed
# when STATUS is not 0, skipped when SKIPS (its SKIP lines) is not empty,
# else passed.
bench_count() {
  if [ "$2" -ne 0 ]; then
    echo "FAIL $1: ended with $2, see above"
    bench_failed=$((bench_failed + 1))
  elif [ -n "$3" ]; then
    bench_skipped=$((bench_skipped + 1))
  else
    echo "PASS $1"
    bench_passed=$((bench_passed + 1))
  fi
}

# bench_run NAME PART COMMAND...: runs one benchmark's smoke run and counts
# it; when PART is not empty, counts that part of it once more, skipped when
# the run says "SKIP PART: ...". The benchmark itself is skipped when it says
# SKIP of anything else.
bench_run() {
  local name=$1 part=$2 output status=0 skips
  shift 2
  output=$("$@" 2>&1) || status=$?
  printf '%s\n' "$output"
  skips=$(printf '%s\n' "$output" | grep '^SKIP ')
  if [ -n "$part" ]; then
    bench_count "$name: $part" "$status" "$(printf '%s\n' "$skips" | grep -F "SKIP $part:")"
    skips=$(printf '%s\n' "$skips" | grep -vF "SKIP $part:")
  fi
  bench_count "$name" "$status" "$skips"
}

bench_smoke() {
  bench_run bench/run_bench.py "" python3 bench/run_bench.py build/riruride \
    --work build/bench-smoke --mib 2 --small-mib 1 --repeat 3 --smoke
  bench_run bench/standalone_bench.mjs "" node bench/standalone_bench.mjs build/riruride \
    --work build/bench-smoke/standalone --mib 1 --pages 5 --repeat 2 --smoke
  bench_run bench/viewer_bench.mjs pdf.js node bench/viewer_bench.mjs build/riruride \
    --work build/bench-smoke/viewer --repeat 1 --smoke
  bench_run bench/print_bench.mjs "" node bench/print_bench.mjs build/riruride \
    --work build/bench-smoke/print --smoke
  echo "$bench_passed passed, $bench_failed failed, $bench_skipped skipped"
  [ "$bench_failed" -eq 0 ]
}

leg_bench() {
  runner_leg bench bench_smoke
}

# The packages in their own release build folders; package.sh reports each
# package, and lintian's verdict, in the tests' form.
leg_packages() {
  runner_leg packages bash scripts/package.sh
}

# The browser tests and the browser benchmarks drive the browsers with the
# npm packages of tests/browser; the viewer's benchmark measures pdf.js from
# those of bench/. install_npm_packages FOLDER installs a folder's when they
# are missing or older than its lock file. Without npm, or when npm ci
# fails, what needs them says SKIP with the reason, which the summary lists.
# Further arguments go to npm ci.
install_npm_packages() {
  local folder=$1 lock=$1/package-lock.json installed=$1/node_modules/.package-lock.json
  shift
  [ -f "$installed" ] && ! [ "$lock" -nt "$installed" ] && return
  if ! command -v npm >/dev/null; then
    echo "== no npm (Debian: npm): the packages of $folder cannot be installed"
    return
  fi
  local began=$SECONDS log
  log="$logs/npm-ci-${folder//\//-}.log"
  if (cd "$folder" && npm ci --no-audit --no-fund "$@") > "$log" 2>&1; then
    echo "== npm ci in $folder ($((SECONDS - began)) s)"
  else
    echo "== npm ci in $folder failed, see $log:"
    tail -n 5 "$log"
  fi
}

# runner_leg LEG COMMAND...: a leg whose command reports in the tests' form
# ("PASS ...", "FAIL ...: ...", "SKIP ...: ...", then "N passed, M failed, K
# skipped"): that report is the leg's result.
runner_leg() {
  local leg=$1 status=0
  shift
  "$@" || status=$?
  python3 scripts/test_report.py runner "$logs/$leg.log" > "$logs/$leg.result"
  if [ "$status" -ne 0 ] && grep -qx 'failed 0' "$logs/$leg.result"; then
    printf 'failed 1\nfail %s ended with %s after its report\n' "$*" "$status" >> "$logs/$leg.result"
  fi
  return "$status"
}

# --- running the legs ---------------------------------------------------------------

declare -A pids
# start LEG: runs leg_LEG in the background, its output in its log; its exit
# status and its seconds go to LEG.status.
start() {
  local began=$SECONDS
  { "leg_$1" > "$logs/$1.log" 2>&1; echo "$? $((SECONDS - began))" > "$logs/$1.status"; } &
  pids[$1]=$!
}

if wants asan || wants browser || wants bench; then install_npm_packages tests/browser; fi
# pdf.js's optional canvas package is for Node.js; the benchmark runs pdf.js
# in the browsers.
if wants bench; then install_npm_packages bench --omit=optional; fi

missing=$(wants fuzz && fuzz_missing)
if wants fuzz; then
  if [ -n "$missing" ]; then skip_leg fuzz "$missing"; else start fuzz; fi
fi
wants asan && start asan
wants packages && start packages

# The native build comes first: the native, browser, bench and windows legs use it.
native_status=0
if wants native || wants browser || wants bench || wants windows; then
  began=$SECONDS
  native_build > "$logs/native-build.log" 2>&1 || native_status=$?
  echo "== native build ($((SECONDS - began)) s)"
  if [ "$native_status" -ne 0 ]; then
    echo "== the native build failed: $logs/native-build.log"
    cat "$logs/native-build.log"
    for leg in native browser bench windows; do
      wants "$leg" && printf 'passed 0\nfailed 1\nfail the native build failed\n' > "$logs/$leg.result"
    done
  else
    wants native && start native
    wants browser && start browser
    if wants bench; then
      if [ ! -x /usr/bin/time ]; then skip_leg bench "no GNU time at /usr/bin/time (Debian: time)"
      elif ! command -v node >/dev/null; then skip_leg bench "node not found (Debian: nodejs)"
      else start bench; fi
    fi
    if wants windows; then
      missing=$(windows_missing)
      if [ -n "$missing" ]; then skip_leg windows "$missing"; else start windows; fi
    fi
  fi
fi

failed_legs=""
for leg in $legs; do
  if [ -z "${pids[$leg]:-}" ]; then   # skipped, or its build failed
    echo "== $leg: $(python3 scripts/test_report.py summary "$logs/$leg.result" | tail -n 1)"
    continue
  fi
  wait "${pids[$leg]}"
  seconds="?"
  read -r status seconds < "$logs/$leg.status" || status=1
  rm -f "$logs/$leg.status"
  [ -f "$logs/$leg.result" ] ||
    printf 'passed 0\nfailed 1\nfail the leg ended before its tests (its build?)\n' > "$logs/$leg.result"
  counts=$(python3 scripts/test_report.py summary "$logs/$leg.result" | tail -n 1)
  if [ "$status" -ne 0 ]; then
    failed_legs="$failed_legs $leg"
    echo "== $leg FAILED: its log, $logs/$leg.log:"
    cat "$logs/$leg.log"
    echo "== end of the $leg log"
  fi
  echo "== $leg: $counts ($seconds s)"
done

results=()
for leg in $legs; do
  [ -f "$logs/$leg.result" ] && results+=("$logs/$leg.result")
done
python3 scripts/test_report.py summary "${results[@]}"
[ -z "$failed_legs" ] && [ "$native_status" -eq 0 ]
