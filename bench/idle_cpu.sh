#!/usr/bin/env bash
# CPU time an idle GTP engine uses: starts the engine with its standard input open and silent,
# waits 3 seconds for the start-up, then reads the engine's on-CPU time (/proc/<pid>/schedstat,
# nanoseconds) over the next 10 seconds, and quits it.
# Usage: bench/idle_cpu.sh <zelk binary> [options...], e.g. bench/idle_cpu.sh build/zelk --9
set -eu
zelk="$(realpath "$1")"
shift
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkfifo "$dir/in"
(cd "$dir" && exec "$zelk" "$@" <"$dir/in" >/dev/null 2>&1) &
pid=$!
exec 3>"$dir/in"
sleep 3
before=$(cut -d' ' -f1 "/proc/$pid/schedstat")
sleep 10
after=$(cut -d' ' -f1 "/proc/$pid/schedstat")
echo quit >&3
exec 3>&-
wait "$pid"
awk -v a="$before" -v b="$after" \
  'BEGIN { printf "%.4f CPU seconds over 10 idle seconds (%.3f%% of a core)\n", (b - a) / 1e9, (b - a) / 1e8 }'
