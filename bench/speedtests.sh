#!/usr/bin/env bash
# The playout speed modes through the zelk binary (whole-process runs): "speed1" with policies
# 0, 1 and 2015445 on 9x9, 13x13 and 19x19, then "cfg", "forced" and "testFastBoard".
# Usage: bench/speedtests.sh [build dir] [games of speed1]. Figures go to docs/PERFORMANCE.md.
set -euo pipefail
build="${1:-build}"
games="${2:-20000}"
zelk="$(realpath "$build")/zelk"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
run() { (cd "$work" && "$zelk" --mode test "$@" </dev/null); }
for size in 9 13 19; do
  for policy in 0 1 2015445; do
    echo "== speed1 gobanSize $size randomMode $policy ($games games)"
    run --test speed1 --gobanSize "$size" --randomMode "$policy" --nbTotalSimulations "$games" >"$work/out"
    grep -E "average game length|Time used" "$work/out"
    echo "games cut at the move limit: $(grep -c "loop infinite" "$work/out" || true)"
  done
done
echo "== cfg"
run --test cfg | grep -E "average game length|Time used"
echo "== forced"
run --test forced | grep -E "Time used"
echo "== testFastBoard"
run --test testFastBoard --playout_cnt 100000
