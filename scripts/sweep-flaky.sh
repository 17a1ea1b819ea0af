#!/usr/bin/env bash
# Looks for flaky tests: runs every test of every test binary many times in a
# row (ctest --repeat until-fail:N) while the machine is busy, in the plain
# build and again in the AddressSanitizer build that CI builds and runs. Not
# part of CI; see CONTRIBUTING.md.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'EOF'
Usage: scripts/sweep-flaky.sh [options]

Runs each test of each test binary up to N times (ctest --repeat
until-fail:N), one binary (CTest label) after another with parallel jobs; the
display tests (label display) run one at a time under xvfb-run, as
scripts/test.sh runs them. Then the same in the AddressSanitizer build,
configured as CI configures it. Meanwhile a
niced build without ccache in a folder of its own keeps the machine busy.
Prints a line per binary and a summary of the failed tests; exits 1 when a
test failed.

Options:
  --build DIR        the plain build folder (default: build)
  --asan DIR         the AddressSanitizer build folder (default: <build>-asan)
  --no-asan          skip the AddressSanitizer build
  --no-plain         skip the plain build (only the AddressSanitizer one)
  --repeat N         runs of each test (default: 30)
  --jobs N           parallel tests (default: the number of processors)
  --only REGEX       only the binaries (labels) that match REGEX
  --no-build         run what is built; do not configure or build first
  --load DIR         the folder of the load build (default: <build>-load)
  --load-jobs N      its parallel jobs (default: the number of processors)
  --no-load          no load build (the machine is busy already)
  -h, --help         this text

Logs: <build folder>/sweep/<label>.log
EOF
}

BUILD_DIR=build
ASAN_DIR=
ASAN=1
PLAIN=1
REPEAT=30
JOBS=$(nproc)
ONLY=
BUILD=1
LOAD_DIR=
LOAD=1
LOAD_JOBS=$(nproc)

need_value() {
  if [ $# -lt 2 ] || [ -z "$2" ]; then
    echo "sweep-flaky.sh: $1 needs a value" >&2
    exit 2
  fi
}
while [ $# -gt 0 ]; do
  case $1 in
    --build) need_value "$@"; BUILD_DIR=$2; shift 2 ;;
    --asan) need_value "$@"; ASAN_DIR=$2; shift 2 ;;
    --no-asan) ASAN=0; shift ;;
    --no-plain) PLAIN=0; shift ;;
    --repeat) need_value "$@"; REPEAT=$2; shift 2 ;;
    --jobs) need_value "$@"; JOBS=$2; shift 2 ;;
    --only) need_value "$@"; ONLY=$2; shift 2 ;;
    --no-build) BUILD=0; shift ;;
    --load) need_value "$@"; LOAD_DIR=$2; shift 2 ;;
    --load-jobs) need_value "$@"; LOAD_JOBS=$2; shift 2 ;;
    --no-load) LOAD=0; shift ;;
    -h | --help) usage; exit 0 ;;
    *) echo "sweep-flaky.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done
for number in "$REPEAT" "$JOBS" "$LOAD_JOBS"; do
  [[ $number =~ ^[1-9][0-9]*$ ]] || { echo "sweep-flaky.sh: not a positive number: $number" >&2; exit 2; }
done
ASAN_DIR=${ASAN_DIR:-${BUILD_DIR}-asan}
LOAD_DIR=${LOAD_DIR:-${BUILD_DIR}-load}

step() { echo "== sweep-flaky.sh: $* ($(date +%H:%M:%S))"; }

if [ "$BUILD" = 1 ]; then
  if [ "$PLAIN" = 1 ]; then
    step "build in $BUILD_DIR"
    cmake -S . -B "$BUILD_DIR" -G Ninja >/dev/null
    nice -n 10 cmake --build "$BUILD_DIR" -j "$JOBS"
  fi
  if [ "$ASAN" = 1 ]; then
    step "AddressSanitizer build in $ASAN_DIR"
    cmake -S . -B "$ASAN_DIR" -G Ninja -DOMBER_ASAN=ON -DOMBER_BENCHMARKS=OFF >/dev/null
    nice -n 10 cmake --build "$ASAN_DIR" -j "$JOBS"
  fi
fi

# The load: a build without the compiler cache, started again from clean
# each time it ends, at the lowest priority, in a process group of its own.
load_pid=
stop_load() {
  if [ -n "$load_pid" ]; then
    kill -- "-$load_pid" 2>/dev/null || true
    wait "$load_pid" 2>/dev/null || true
    load_pid=
  fi
}
trap stop_load EXIT
trap 'exit 130' INT TERM
if [ "$LOAD" = 1 ]; then
  step "load build in $LOAD_DIR ($LOAD_JOBS jobs)"
  cmake -S . -B "$LOAD_DIR" -G Ninja -DOMBER_BENCHMARKS=OFF >/dev/null
  # shellcheck disable=SC2016 # the loop's own arguments
  setsid bash -c 'while :; do CCACHE_DISABLE=1 nice -n 19 cmake --build "$1" -j "$2" --clean-first >/dev/null 2>&1; sleep 1; done' \
    load "$LOAD_DIR" "$LOAD_JOBS" &
  load_pid=$!
fi

display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  display=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

failures=()
failed_groups=0
progress=

# Runs one group of tests of a build folder: a name for the log, the number
# of parallel jobs, then ctest's selection arguments. Prints one line.
sweep() {
  local dir=$1 name=$2 jobs=$3 kind=$4
  shift 4
  local log="$dir/sweep/$name.log" status=0 start=$SECONDS
  local wrapper=()
  [ "$name" = display ] && wrapper=(env LIBGL_ALWAYS_SOFTWARE=1 "${display[@]}")
  mkdir -p "$dir/sweep"
  "${wrapper[@]}" ctest --test-dir "$dir" --output-on-failure \
    --repeat "until-fail:$REPEAT" -j "$jobs" "$@" >"$log" 2>&1 || status=$?
  local count
  count=$(sed -n 's/.* tests failed out of \([0-9]\+\)$/\1/p' "$log" | tail -n 1)
  local what="${count:-0} tests x $REPEAT runs, $((SECONDS - start)) s"
  if [ "$status" -eq 0 ] && [ -n "$count" ]; then
    echo "   $progress$kind $name: passed ($what)"
    return
  fi
  failed_groups=$((failed_groups + 1))
  local names
  names=$(sed -n '/The following tests FAILED:/,$p' "$log" | sed -n 's/^[[:space:]]*[0-9]\+ - \(.*\)$/\1/p')
  if [ -z "$names" ]; then
    names="(no test named; ctest exited with $status, see $log)"
  fi
  echo "   $progress$kind $name: FAILED ($what); log: $log"
  while IFS= read -r line; do
    echo "     $line"
    failures+=("$kind $name: $line")
  done <<<"$names"
}

# The labels of a build folder's tests that match `pattern`, but display.
labels_of() {
  local dir=$1 pattern=$2
  ctest --test-dir "$dir" --print-labels 2>/dev/null | sed -n 's/^  \(.*\)$/\1/p' |
    grep -vx display | { grep -E "$pattern" || true; }
}

sweep_build() {
  local dir=$1 kind=$2 pattern=$3
  [ -f "$dir/CTestTestfile.cmake" ] || { echo "sweep-flaky.sh: $dir is no build folder" >&2; exit 2; }
  mapfile -t labels < <(labels_of "$dir" "$pattern")
  local total=${#labels[@]} index=0 label
  step "$kind: $total binaries in $dir, each test $REPEAT times, $JOBS jobs"
  for label in "${labels[@]}"; do
    index=$((index + 1))
    progress="[$index/$total] "
    sweep "$dir" "$label" "$JOBS" "$kind" -L "^${label}\$" -LE '^display$'
  done
  progress=
  if [ -z "$ONLY" ] || [[ display =~ $ONLY ]]; then
    step "$kind: display tests, one at a time"
    sweep "$dir" display 1 "$kind" -L '^display$'
  fi
  if [ -z "$ONLY" ]; then
    # Tests without a label (not of a test binary of an area).
    if ctest --test-dir "$dir" -N -LE '.' | grep -q 'Test *#'; then
      sweep "$dir" unlabelled "$JOBS" "$kind" -LE '.'
    fi
  fi
}

if [ "$PLAIN" = 1 ]; then
  sweep_build "$BUILD_DIR" plain "${ONLY:-.}"
fi
if [ "$ASAN" = 1 ]; then
  sweep_build "$ASAN_DIR" asan "${ONLY:-.}"
fi

stop_load
step "summary"
if [ ${#failures[@]} -eq 0 ]; then
  echo "no failure in $REPEAT runs of each test"
  exit 0
fi
echo "$failed_groups binaries with failures; failed tests:"
printf '  %s\n' "${failures[@]}"
exit 1
