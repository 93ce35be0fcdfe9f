#!/bin/sh
# Installs the build into a scratch prefix and builds C clients from what was installed alone
# (header, library, pkg-config file, the example among the docs), as someone using the library
# would; runs them, the example against a simulated card on loopback.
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

cmake --install "$build" --prefix "$prefix" >/dev/null
pc=$(find "$prefix" -name panelcast.pc)
test -n "$pc" || { echo "panelcast.pc not installed"; exit 1; }
test -f "$prefix/include/panelcast.h" || { echo "panelcast.h not installed"; exit 1; }
test -f "$prefix/$example" || { echo "the example is not installed as $example"; exit 1; }

export PKG_CONFIG_PATH=$(dirname "$pc")
libdir=$(pkg-config --variable=libdir panelcast)
# The versioned library, with the run-time link and the link for building.
test -L "$libdir/libpanelcast.so" || { echo "no libpanelcast.so link in $libdir"; exit 1; }
test -L "$libdir/libpanelcast.so.1" || { echo "no libpanelcast.so.1 link in $libdir"; exit 1; }
soname=$(objdump -p "$libdir/libpanelcast.so" | sed -n 's/^ *SONAME *//p')
test "$soname" = libpanelcast.so.1 || { echo "soname is '$soname'"; exit 1; }

# Built as the README says; run without LD_LIBRARY_PATH, found through the run path.
unset LD_LIBRARY_PATH
flags="-std=c11 -Wall -Wextra -pedantic -Werror $(pkg-config --cflags panelcast)"
libs="$(pkg-config --libs panelcast) -Wl,-rpath,$libdir"
cc $flags "$client" -o "$prefix/client" $libs
cc $flags "$prefix/$example" -o "$prefix/send-to-card" $libs
"$prefix/client"

# The simulated card prints where it listens first; its further lines are drained to a file.
mkfifo "$prefix/card-out"
"$cardsim" --udp 0 --address 1 >"$prefix/card-out" &
card=$!
exec 3<"$prefix/card-out"
read -r started <&3
cat <&3 >"$prefix/card.log" &
port=${started##*:}
port=${port%%;*}
"$prefix/send-to-card" 127.0.0.1 "$port" 1 >"$prefix/example.log" ||
  { cat "$prefix/example.log" "$prefix/card.log"; exit 1; }
grep -q "the card has the program" "$prefix/example.log" ||
  { cat "$prefix/example.log"; exit 1; }
