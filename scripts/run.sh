#!/usr/bin/env bash
# The run command: installs what is missing, builds what it needs, exports the
# example player project (Plugins/Projects/StereoFilter) as an Audio Unit
# bundle and renders an audio file through it with the stand-in host au-host.
#
#   scripts/run.sh [INPUT] [au-host options...]
#
# INPUT is any audio file libsndfile reads (WAV, AIFF, FLAC, Ogg...); without
# one, a generated 5-second test sweep is rendered. Further options go to
# au-host, for example: -p Cutoff=6000Hz --rate 48000 --block 256
# --midi song.mid --transport tempo=120,sig=4/4,play=1 (build/bin/au-host --help).
# With a display (DISPLAY set to one that opens), the plug-in's editor is
# shown in a window first; the render then uses the values left when the
# window is closed. Without one (DISPLAY unset, or a display that cannot be
# opened), the editor is drawn off-screen into <BUILD_DIR>/run/editor.png.
# --no-editor renders at once; --editor asks for the window (and fails
# without a display); --snapshot FILE writes the picture to FILE instead.
# The build's output goes to <BUILD_DIR>/run/build.log; a failed build prints
# its errors. aax-host and the AAX player module are built too, for the same
# project by hand: <BUILD_DIR>/bin/aax-host <BUILD_DIR>/Plugins/quillon-player-aax.so
# render --signal 5 --output FILE.wav [--snapshot FILE.png | --editor].
#   BUILD_DIR  build folder (default: build)
#   OUTPUT     the rendered WAV file (default: <BUILD_DIR>/run/output.wav; -o FILE or
#              --output FILE among the options says the same)
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  -h | --help)
    sed -n '2,/^set /p' "$0" | grep '^#' | sed 's/^# \{0,1\}//'
    exit 0
    ;;
esac

input="test:5"
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  input=$1
  shift
  [ -r "$input" ] || { echo "run.sh: error: $input: no readable file" >&2; exit 1; }
fi

BUILD_DIR=${BUILD_DIR:-build}
OUTPUT=${OUTPUT:-$BUILD_DIR/run/output.wav}
# An output named among the options is the output: it replaces OUTPUT.
options=()
editor=auto
while [ $# -gt 0 ]; do
  case "$1" in
    --editor) editor=window; shift ;;
    --no-editor) editor=none; shift ;;
    --snapshot | --snapshot=*) editor=none; options+=("$1"); shift ;;
    -o | --output | --out)
      [ $# -ge 2 ] || { echo "run.sh: error: $1 needs a file name" >&2; exit 2; }
      OUTPUT=$2
      shift 2
      ;;
    --output=* | --out=*) OUTPUT=${1#*=}; shift ;;
    -o?*) OUTPUT=${1#-o}; shift ;;
    *) options+=("$1"); shift ;;
  esac
done

if [ "$editor" = window ] && [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: error: --editor needs a display (DISPLAY is not set)" >&2
  exit 2
fi

scripts/install-deps.sh
step() { echo "== run.sh: $*" >&2; }

# Whether the display DISPLAY names can be opened (xdpyinfo, from x11-utils,
# which install-deps.sh installs; without it the display is taken as it is).
display_opens() {
  command -v xdpyinfo >/dev/null 2>&1 || return 0
  xdpyinfo >/dev/null 2>&1
}
# A display that does not open counts as none: au-host then draws off-screen
# without trying it.
if [ -n "${DISPLAY:-}" ] && ! display_opens; then
  if [ "$editor" = window ]; then
    echo "run.sh: error: --editor needs a display, and DISPLAY=$DISPLAY cannot be opened" >&2
    exit 2
  fi
  unopened_display=$DISPLAY
  unset DISPLAY
fi

# The build is quiet while it goes well; when it fails, its errors are shown
# (the progress lines left out) and the whole log stays.
mkdir -p "$BUILD_DIR/run"
build_log="$BUILD_DIR/run/build.log"
run_build() {
  if ! "$@" >"$build_log" 2>&1; then
    echo "run.sh: error: the build failed ($*); its output (whole in $build_log):" >&2
    grep -Ev '^\[[0-9]+/[0-9]+\] ' "$build_log" >&2 || true
    exit 1
  fi
}
step "building au-host, aax-host, the bundle exporter and the player modules in $BUILD_DIR (log: $build_log)"
run_build cmake -S . -B "$BUILD_DIR" -G Ninja
run_build cmake --build "$BUILD_DIR" -j "$(nproc)" --target au-host aax-host export-player quillon-player-au \
  quillon-player-aax quillon-player-aax-data pfgtk

bundle="$BUILD_DIR/run/StereoFilter.component"
step "exporting the example project to $bundle"
mkdir -p "$(dirname "$OUTPUT")"
"$BUILD_DIR/bin/export-player" --project Plugins/Projects/StereoFilter \
  --executable "$BUILD_DIR/lib/quillon-player-au.so" "$bundle" >/dev/null

if [ "$editor" = auto ]; then
  if [ -n "${DISPLAY:-}" ]; then editor=window; else editor=snapshot; fi
fi
case "$editor" in
  window)
    step "showing the editor; close its window to render"
    options+=(--editor)
    ;;
  snapshot)
    if [ -n "${unopened_display:-}" ]; then
      why="DISPLAY=$unopened_display cannot be opened"
    else
      why="DISPLAY is not set"
    fi
    step "no display ($why): drawing the editor into $BUILD_DIR/run/editor.png"
    options+=(--snapshot "$BUILD_DIR/run/editor.png")
    ;;
esac
step "rendering ${input/test:5/a generated 5-second test sweep} through it"
status=0
"$BUILD_DIR/bin/au-host" "$bundle" --input "$input" --output "$OUTPUT" --list-params \
  ${options[@]+"${options[@]}"} || status=$?
if [ "$status" -ne 0 ]; then
  echo "run.sh: au-host failed (exit status $status, see $BUILD_DIR/bin/au-host --help)" >&2
  exit "$status"
fi
echo "run.sh: the rendered audio is in $OUTPUT"
