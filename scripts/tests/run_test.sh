#!/usr/bin/env bash
# scripts/run configures only when the build folder is new or a CMake file changed, and starts
# corvane in the caller's folder: it runs in a copy of the scripts with a fake cmake on PATH that
# logs its calls, a setup that installs nothing and a corvane that only says it started (and what
# the file it was given holds).
#   run_test.sh [SOURCE_DIR]      (by default the checkout this script lies in)
set -euo pipefail
source_dir=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir -p "$tree/scripts" "$tree/cmake" "$tree/editor" "$work/bin"
cp "$source_dir/scripts/run" "$source_dir/scripts/build" "$tree/scripts/"
printf '#!/bin/sh\n' > "$tree/scripts/setup"
chmod +x "$tree/scripts/setup"
touch "$tree/CMakeLists.txt" "$tree/CMakePresets.json" "$tree/cmake/Helpers.cmake" "$tree/editor/CMakeLists.txt"
log=$work/log
cat > "$work/corvane" <<FAKE
#!/bin/sh
echo "corvane \$*" >> "$log"
if [ \$# -eq 2 ]; then echo "reads: \$(cat "\$2" 2>/dev/null || echo nothing)" >> "$log"; fi
FAKE
# What a configure and a build leave behind, as far as the scripts look.
cat > "$work/bin/cmake" <<FAKE
#!/bin/sh
echo "cmake \$*" >> "$log"
mkdir -p build/default/editor
case "\$1" in
  --preset) touch build/default/CMakeCache.txt build/default/build.ninja ;;
  --build) cp "$work/corvane" build/default/editor/corvane
           chmod +x build/default/editor/corvane ;;
esac
FAKE
chmod +x "$work/bin/cmake"
export PATH=$work/bin:$PATH

failures=0
# run_case NAME EXPECTED...: scripts/run with the argument "p", then the calls it made.
run_case() {
  : > "$log"
  (cd "$work" && "$tree/scripts/run" p > /dev/null)
  check "$@"
}
# check NAME EXPECTED...: the calls logged are the lines expected.
check() {
  local name=$1
  shift
  local expected
  expected=$(printf '%s\n' "$@")
  if [[ "$(cat "$log")" != "$expected" ]]; then
    echo "FAILED: $name"
    echo "  expected: $(echo "$expected" | paste -sd '|')"
    echo "  got:      $(paste -sd '|' "$log")"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}
# A file made before the last configure: a second's step, as file times may be that coarse.
age() { touch -d '2000-01-01 00:00:00' "$@"; }
configure_and_build=("cmake --preset default" "cmake --build --preset default -j $(nproc)" "corvane p")
build_only=("cmake --build --preset default -j $(nproc)" "corvane p")

age "$tree"/CMakeLists.txt "$tree"/CMakePresets.json "$tree"/cmake/Helpers.cmake "$tree"/editor/CMakeLists.txt
run_case "no build folder: configure" "${configure_and_build[@]}"
run_case "built tree: no configure" "${build_only[@]}"
run_case "built tree again: no configure" "${build_only[@]}"
for changed in CMakeLists.txt editor/CMakeLists.txt cmake/Helpers.cmake CMakePresets.json; do
  touch "$tree/$changed"
  age "$tree/build/default/build.ninja"
  run_case "$changed changed: configure" "${configure_and_build[@]}"
  age "$tree/$changed"
done
# A CMake file inside the build folder is CMake's own, not a change.
touch "$tree/build/default/CMakeLists.txt"
run_case "a CMake file in the build folder: no configure" "${build_only[@]}"
rm "$tree/build/default/build.ninja"
run_case "configure that never finished: configure" "${configure_and_build[@]}"

# A file named relative to the caller's folder is the caller's, not one of the same name in the
# repository's root.
caller=$work/shows
mkdir -p "$caller"
echo "the caller's show" > "$caller/show.fmt"
echo "the repository's show" > "$tree/show.fmt"
: > "$log"
(cd "$caller" && "$tree/scripts/run" p show.fmt > /dev/null)
check "a relative name from another folder" "${build_only[0]}" "corvane p show.fmt" "reads: the caller's show"

if ((failures > 0)); then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
