#!/usr/bin/env bash
# Fails when a framework file includes a header of a higher layer, when the
# platform layers include the framework, or when code outside Platform/ tests
# the operating system.
set -uo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2

fail=0
base=Omber/Source/Common/Omber
if [ -d "$base" ]; then
  # One pass over every include line; the ranks of both sides are computed in awk.
  grep -rHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]Omber/' "$base" \
      --include='*.h' --include='*.cpp' --include='*.hpp' |
    sed -E 's/^([^:]*):[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]Omber\/([^>"]*)[>"].*/\1:\2/' |
    awk -F: -v base="$base/" '
      # Rank of a path relative to the framework root; lower layers have lower ranks.
      function rank(p) {
        if (p ~ /^(Core|Containers|CoreUtilities|Runtime|System)\//) return 0
        if (p ~ /^Serialization\//) return 1
        if (p ~ /^(Math\/|AppEngine\/Formula)/) return 2
        if (p ~ /^DataModel\//) return 3
        if (p ~ /^(AngelScriptEngine|Audio\/DSP|Audio\/MIDI)\//) return 4
        if (p ~ /^Audio\/Plugin\//) return 5
        if (p ~ /^Graphics\//) return 6
        if (p ~ /^(GUI|Layout)\//) return 7
        if (p ~ /^AppEngine\//) return 8
        if (p ~ /^AppEngineAngelScript\//) return 9
        return 10
      }
      {
        rel = $1; sub("^" base, "", rel)
        if (rank($2) > rank(rel)) { print "upward include: " $1 " includes <Omber/" $2 ">"; bad = 1 }
      }
      END { exit bad }' || fail=1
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
