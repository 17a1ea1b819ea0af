#!/usr/bin/env bash
# Fails when a framework file includes a header of a higher layer, when the
# platform layers include the framework, or when code outside Platform/ tests
# the operating system.
set -uo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2

# Rank of a framework path (relative to Omber/Source/Common/Omber/).
rank() {
  case "$1" in
    Core/*|Containers/*|CoreUtilities/*|Runtime/*|System/*) echo 0 ;;
    Serialization/*) echo 1 ;;
    Math/*|AppEngine/Formula*) echo 2 ;;
    DataModel/*) echo 3 ;;
    AngelScriptEngine/*) echo 4 ;;
    Audio/DSP/*|Audio/MIDI/*) echo 4 ;;
    Audio/Plugin/*) echo 5 ;;
    Graphics/*) echo 6 ;;
    GUI/*|Layout/*) echo 7 ;;
    AppEngine/*) echo 8 ;;
    AppEngineAngelScript/*) echo 9 ;;
    Audio/*) echo 10 ;;
    *) echo 10 ;;
  esac
}

fail=0
base=Omber/Source/Common/Omber
if [ -d "$base" ]; then
  while IFS= read -r file; do
    rel=${file#"$base"/}
    # tests may use anything their area may use
    own=$(rank "$rel")
    while IFS= read -r inc; do
      [ -n "$inc" ] || continue
      theirs=$(rank "$inc")
      if [ "$theirs" -gt "$own" ]; then
        echo "upward include: $file includes <Omber/$inc>"
        fail=1
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]Omber\/\([^>"]*\)[>"].*/\1/p' "$file")
  done < <(find "$base" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.hpp' \))
fi

if [ -d Platform ]; then
  if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]Omber/' Platform --include='*.h' --include='*.cpp' | grep -v '/TestPlugins/' | grep -v '/Hosts/'; then
    echo "platform layers must not include the framework"
    fail=1
  fi
fi

os_tests=$(grep -rnE '(defined[[:space:]]*\(?[[:space:]]*|#[[:space:]]*ifn?def[[:space:]]+)(__linux__|__APPLE__|_WIN32)' \
  --include='*.h' --include='*.cpp' Omber Plugins 2>/dev/null)
if [ -n "$os_tests" ]; then
  echo "operating-system tests outside Platform/:"
  echo "$os_tests"
  fail=1
fi
exit $fail
