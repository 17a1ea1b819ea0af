#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
#   BUILD_DIR        build folder (default: build)
#   OMBER_CMAKE_ARGS extra configure arguments, e.g. -DOMBER_ASAN=ON
#   OMBER_TESTS      test binaries to build and run instead of every target
#                    and test (names as in CTest's labels, space-separated);
#                    "threaded" stands for THREADED_TESTS below, the binaries
#                    whose tests run threads against each other (the
#                    ThreadSanitizer run of the README)
#   CI               when set (non-empty), the run is the CI run: sources must
#                    be formatted (clang-format), and the one tree built is
#                    sanitized (AddressSanitizer and UndefinedBehaviorSanitizer,
#                    <BUILD_DIR>-asan, benchmarks included) with warnings as
#                    errors; every test runs there, each benchmark once as a
#                    smoke test, and a test that skips fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

# The command takes its settings from the environment only: --help shows them,
# and any argument else is refused before anything is installed or built.
case "${1:-}" in
  -h | --help)
    echo "usage: scripts/test.sh (settings in the environment; no arguments)"
    sed -n '2,/^set /p' "$0" | grep '^#' | sed 's/^# \{0,1\}//'
    exit 0
    ;;
esac
if [ $# -gt 0 ]; then
  echo "test.sh: error: no arguments are taken ('$1'); the settings are environment variables (scripts/test.sh --help)" >&2
  exit 2
fi
scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
JOBS=$(nproc)
CMAKE_ARGS=${OMBER_CMAKE_ARGS:-}
# Threads of the framework, the plug-in, the script thread, the hosts'
# any-thread calls and the hosting of VST 2 and VST3 plug-ins.
THREADED_TESTS="CoreTests SystemTests DataModelTests DSPTests PluginTests FiltersTests
  HostCommonTests AAXHostThreadTests AUHostThreadTests AAXTests AUTests VSTHostTests VST3HostTests"
TESTS=${OMBER_TESTS:-}
[ "$TESTS" = threaded ] && TESTS=$THREADED_TESTS

step() { echo "== test.sh: $* ($(date +%H:%M:%S))"; }

if [ -n "${CI:-}" ]; then
  step "formatting check"
  # Fixtures are inputs of the tests and keep the shape they were given.
  git ls-files -z '*.h' '*.hpp' '*.c' '*.cpp' ':!:*/fixtures/*' |
    xargs -0 clang-format --dry-run --Werror ||
    { echo "test.sh: sources are not formatted; run clang-format -i on the files above" >&2; exit 1; }
  # One build, sanitized, runs every test: a plain build beside it would
  # double the compile time and check nothing the sanitized one does not.
  # The benchmarks are built there too and run once each, so that a change
  # that breaks one fails CI (they are measured in the plain build).
  BUILD_DIR="${BUILD_DIR}-asan"
  CMAKE_ARGS="$CMAKE_ARGS -DOMBER_WERROR=ON -DOMBER_ASAN=ON"
fi
# The test binaries that drive GTK keep its accessibility bridge off, as the
# hosts do for themselves before their first thread: the bridge asks for a
# session bus, which a test's private X server has not, and leaks in libdbus.
export NO_AT_BRIDGE=${NO_AT_BRIDGE:-1}
# Leaks of system libraries are not ours to report (sanitized builds only).
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

step "build in $BUILD_DIR"
# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja $CMAKE_ARGS >/dev/null
targets=()
# Each test binary is built with what its tests run (modules, plug-ins).
for t in $TESTS; do targets+=(--target "$t"); done
[ ${#targets[@]} -eq 0 ] || targets+=(--target omber_test_locales)
cmake --build "$BUILD_DIR" -j "$JOBS" "${targets[@]}"

# Tests that need a display get a private X server.
display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  display=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi

# Runs ctest in a build folder with a number of parallel jobs and further
# arguments; under CI a skipped test fails. The resource file caps the tests
# that hold exported bundles at once (scripts/ctest-resources.json), so the
# disk they take does not grow with the number of jobs.
run_tests() {
  local dir=$1 jobs=$2
  shift 2
  local log="$dir/ctest.log" status=0
  "${display[@]}" ctest --test-dir "$dir" --output-on-failure -j "$jobs" \
    --resource-spec-file "$PWD/scripts/ctest-resources.json" "$@" 2>&1 | tee "$log" || status=$?
  [ "$status" -eq 0 ] || exit "$status"
  if [ -n "${CI:-}" ] && grep -qE '\*\*\*(Skipped|Not Run)' "$log"; then
    echo "test.sh: tests were skipped; under CI every test must run:" >&2
    grep -E '\*\*\*(Skipped|Not Run)' "$log" >&2
    exit 1
  fi
}

if [ -n "$TESTS" ]; then
  step "tests of $TESTS"
  run_tests "$BUILD_DIR" "$JOBS" -L "^($(tr -s ' \n' '|' <<<"$TESTS" | sed 's/^|//; s/|$//'))\$"
  step "done"
  exit 0
fi
step "tests (the layer check and the benchmarks' smoke runs among them)"
run_tests "$BUILD_DIR" "$JOBS" -LE '^display$'
# The display tests drive one X server's pointer, focus and grabs and wait
# for its answers with time limits: they run one at a time, after the rest,
# so that a machine busy with parallel tests cannot starve them.
step "display tests"
LIBGL_ALWAYS_SOFTWARE=1 run_tests "$BUILD_DIR" 1 -L '^display$'
step "done"
