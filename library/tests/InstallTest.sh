#!/bin/sh
# Installs the library's two components into a scratch prefix and builds C clients from what
# was installed alone (header, library, pkg-config file, the example among the docs), as
# docs/panelcast.md says; then removes everything but the run-time component and runs them,
# the example against a simulated card on loopback with a table of card addresses.
#   InstallTest.sh BUILD_DIR CLIENT_SOURCE CARDSIM EXAMPLE_IN_PREFIX
set -eu
build=$1
client=$2
cardsim=$3
example=$4
prefix=$(mktemp -d)
card=
cleanup() {
  if [ -n "$card" ]; then kill "$card" 2>/dev/null || true; wait "$card" 2>/dev/null || true; fi
  rm -rf "$prefix"
}
trap cleanup EXIT

# The run-time component alone first: what it installs is all a client needs to start.
cmake --install "$build" --component panelcast --prefix "$prefix" >/dev/null
run_time=$(cd "$prefix" && find . ! -type d | sort)
cmake --install "$build" --component panelcast-dev --prefix "$prefix" >/dev/null
pc=$(find "$prefix" -name panelcast.pc)
test -n "$pc" || { echo "panelcast.pc not installed"; exit 1; }
test -f "$prefix/include/panelcast.h" || { echo "panelcast.h not installed"; exit 1; }
test -f "$prefix/$example" || { echo "the example is not installed as $example"; exit 1; }

export PKG_CONFIG_PATH=$(dirname "$pc")
libdir=$prefix/lib
test "$(cd "$(pkg-config --variable=libdir panelcast)" && pwd)" = "$libdir" ||
  { echo "pkg-config's libdir is not $libdir"; exit 1; }
# The versioned library, with the run-time link and the link for building.
test -L "$libdir/libpanelcast.so" || { echo "no libpanelcast.so link in $libdir"; exit 1; }
test -L "$libdir/libpanelcast.so.1" || { echo "no libpanelcast.so.1 link in $libdir"; exit 1; }
soname=$(objdump -p "$libdir/libpanelcast.so" | sed -n 's/^ *SONAME *//p')
test "$soname" = libpanelcast.so.1 || { echo "soname is '$soname'"; exit 1; }
test "$run_time" = "$(printf './lib/libpanelcast.so.1\n./lib/libpanelcast.so.1.0.0')" ||
  { echo "the run-time component holds:"; echo "$run_time"; exit 1; }

# Built as docs/panelcast.md says, the run path naming the library folder itself.
unset LD_LIBRARY_PATH
flags="-std=c11 -Wall -Wextra -pedantic -Werror $(pkg-config --cflags panelcast)"
libs="$(pkg-config --libs panelcast) -Wl,-rpath,$libdir"
mkdir "$prefix/clients"
cc $flags "$client" -o "$prefix/clients/client" $libs
cc $flags "$prefix/$example" -o "$prefix/clients/send-to-card" $libs

# The development files go; the clients still start, found through the run path.
(cd "$prefix" && find . ! -type d ! -path './clients/*' | sort) | while read -r file; do
  echo "$run_time" | grep -qxF "$file" || rm "$prefix/$file"
done
find "$prefix" -depth -type d -empty -delete
test ! -e "$prefix/lib/pkgconfig" || { echo "development files left"; exit 1; }
"$prefix/clients/client"

# The simulated card prints where it listens first; its further lines are drained to a file.
mkfifo "$prefix/card-out"
"$cardsim" --udp 0 --address 0 --address 255 >"$prefix/card-out" &
card=$!
exec 3<"$prefix/card-out"
read -r started <&3
cat <&3 >"$prefix/card.log" &
port=${started##*:}
port=${port%%;*}
# example CARD STATUS TEXT: the example sends to card CARD, ends with STATUS and prints TEXT.
failures=0
example() {
  status=0
  "$prefix/clients/send-to-card" 127.0.0.1 "$port" "$1" >"$prefix/example.log" 2>&1 || status=$?
  if [ "$status" -ne "$2" ] || ! grep -qF "$3" "$prefix/example.log"; then
    echo "FAILED: card address '$1': status $status (expected $2), expected \"$3\" in:"
    cat "$prefix/example.log"
    failures=$((failures + 1))
  fi
}
example 256 1 "not a card address: 256"
example -1 1 "not a card address: -1"
example abc 1 "not a card address: abc"
example 1x 1 "not a card address: 1x"
example '' 1 "not a card address: "
example 0 0 "the card has the program"
example 255 0 "the card has the program"
if [ "$failures" -ne 0 ]; then cat "$prefix/card.log"; exit 1; fi
