#!/bin/sh
# Each bad argument of the program cardsim ends it with status 2 and one line on stderr that
# names the argument, before it binds anything.
#   bad_arguments.sh CARDSIM
set -u
cardsim=$1
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
failures=0
# check NAMED ARGUMENT...: cardsim ARGUMENT... must fail as described, its line holding NAMED.
check() {
  named=$1
  shift
  "$cardsim" "$@" >"$out" 2>"$err"
  status=$?
  lines=$(wc -l <"$err")
  if [ "$status" -ne 2 ] || [ "$lines" -ne 1 ] || [ -s "$out" ] || ! grep -qF -e "$named" "$err"; then
    echo "FAILED: cardsim $*: status $status, $lines lines on stderr, $(wc -c <"$out") bytes on stdout:"
    cat "$err"
    failures=$((failures + 1))
  fi
}
check '--udp 70000' --udp 70000
check '--udp abc' --udp abc
check '--udp -1' --udp -1
check '--udp 6666x' --udp 6666x
check '--udp' --udp
check '--address' --address
check '--address 256' --address 1 --address 256
check '--address -1' --address -1
check '--address abc' --address abc
check '--bind 127.0.0.256' --bind 127.0.0.256
check '--bind localhost' --bind localhost
check '--bind' --udp 0 --bind
check '--save' --save
check '--content' --content
check '--frob' --frob
check 'extra' --pty extra
[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "every bad argument refused"
