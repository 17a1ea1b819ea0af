#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
#   BUILD_DIR        build folder (default: build)
#   OMBER_CMAKE_ARGS extra configure arguments, e.g. -DOMBER_ASAN=ON
#   CI               when set (non-empty), the run is the CI run: sources must
#                    be formatted (clang-format), warnings are errors, a test
#                    that skips fails the run, and the concurrency, parser and
#                    DSP tests run again in an AddressSanitizer and
#                    UndefinedBehaviorSanitizer build (<BUILD_DIR>-asan).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
JOBS=$(nproc)
CMAKE_ARGS=${OMBER_CMAKE_ARGS:-}

step() { echo "== test.sh: $* ($(date +%H:%M:%S))"; }

if [ -n "${CI:-}" ]; then
  step "formatting check"
  # Fixtures are inputs of the tests and keep the shape they were given.
  git ls-files -z '*.h' '*.hpp' '*.c' '*.cpp' ':!:*/fixtures/*' |
    xargs -0 clang-format --dry-run --Werror ||
    { echo "test.sh: sources are not formatted; run clang-format -i on the files above" >&2; exit 1; }
  CMAKE_ARGS="$CMAKE_ARGS -DOMBER_WERROR=ON"
fi

step "build in $BUILD_DIR"
# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja $CMAKE_ARGS >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"

# Tests that need a display get a private X server.
display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  display=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi

# Runs ctest in a build folder with a number of parallel jobs and further
# arguments; under CI a skipped test fails.
run_tests() {
  local dir=$1 jobs=$2
  shift 2
  local log="$dir/ctest.log" status=0
  "${display[@]}" ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@" 2>&1 | tee "$log" || status=$?
  [ "$status" -eq 0 ] || exit "$status"
  if [ -n "${CI:-}" ] && grep -qE '\*\*\*(Skipped|Not Run)' "$log"; then
    echo "test.sh: tests were skipped; under CI every test must run:" >&2
    grep -E '\*\*\*(Skipped|Not Run)' "$log" >&2
    exit 1
  fi
}

step "tests (the layer check among them)"
run_tests "$BUILD_DIR" "$JOBS" -LE '^display$'
# The display tests drive one X server's pointer, focus and grabs and wait
# for its answers with time limits: they run one at a time, after the rest,
# so that a machine busy with parallel tests cannot starve them.
step "display tests"
LIBGL_ALWAYS_SOFTWARE=1 run_tests "$BUILD_DIR" 1 -L '^display$'

if [ -n "${CI:-}" ]; then
  # The test binaries of the threaded code, of the readers of outside input, of
  # the DSP framework, of the GUI (light widgets hold plain pointers to each
  # other), of AppKit's views, windows and drags, and of plug-in hosting (real
  # plug-ins from Debian in our process), each test labelled with its binary's
  # name; and the layer check, whose verdict must not depend on the
  # configuration (this one builds no benchmarks).
  sanitized=(
      SystemTests
      DataModelTests
      ObjectsTests
      PluginTests
      SerializationTests
      FormulaTests
      SkinParserTests
      AngelScriptEngineTests
      DSPTests
      MIDITests
      FiltersTests
      GUITests
      PlatformAppKitTests
      HostCommonTests
      GUIWidgetsTests
      PluginHostTests
      VSTHostTests
      PlatformVST3Tests
      VST3HostTests
      SkinModelTests
      SkinModelFactoryTests
      SkinModelLanguageTests
      AppEngineAngelScriptTests
      LayerCheck
      FuzzReplay
      PlatformCoreFoundationTests
      GUIActionsTests
      SkinUITests
      PluginHostActionsTests
      SkinScriptDrawingTests
      Skin3DTests
      PluginModelTests
      PluginEditorCommandsTests
      PluginDialogsTests
      PluginGUITests
    )
  ASAN_DIR="${BUILD_DIR}-asan"
  step "AddressSanitizer and UndefinedBehaviorSanitizer build in $ASAN_DIR"
  cmake -S . -B "$ASAN_DIR" -G Ninja -DOMBER_ASAN=ON -DOMBER_BENCHMARKS=OFF >/dev/null
  cmake --build "$ASAN_DIR" -j "$JOBS" --target "${sanitized[@]}"
  step "sanitized tests"
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  run_tests "$ASAN_DIR" "$JOBS" -L "^($(IFS='|'; echo "${sanitized[*]}"))\$"
fi
step "done"
