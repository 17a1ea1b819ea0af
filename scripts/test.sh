#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
#   BUILD_DIR        build folder (default: build)
#   OMBER_CMAKE_ARGS extra configure arguments, e.g. -DOMBER_ASAN=ON
#   CI               when set (non-empty), a test that skips fails the run
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
JOBS=$(nproc)
# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja ${OMBER_CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"

# Tests that need a display get a private X server.
display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  display=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
log="$BUILD_DIR/ctest.log"
status=0
"${display[@]}" ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" 2>&1 | tee "$log" || status=$?
[ "$status" -eq 0 ] || exit "$status"
if [ -n "${CI:-}" ] && grep -qE '\*\*\*(Skipped|Not Run)' "$log"; then
  echo "test.sh: tests were skipped; under CI every test must run:" >&2
  grep -E '\*\*\*(Skipped|Not Run)' "$log" >&2
  exit 1
fi
