#!/usr/bin/env bash
# Search scaling with every run pinned to known processors. On a shared virtual machine the
# processors do not run at one speed (one worker alone makes from 22,000 to 34,000 9x9 simulations
# per second depending on the processor it lands on, and a processor's speed changes within
# minutes), so a ratio to one unpinned worker measures the host as much as the search. Here each
# round measures every processor's own one-worker rate (pinned, one after another), then 4 workers
# pinned to processors 0-3, 4 workers pinned to 4-7 and 8 workers pinned to 0-7. Each ratio is
# workers x (their rate / the summed one-worker rates of the same processors): the wall ratio to
# one worker that the search would reach on processors of equal speed, with every processor of the
# run busy (any slowing of a busy machine counts against the search).
# Prints each round, then per board the median of each ratio over the rounds.
# Usage: bench/pinned_scaling.sh <search_bench binary> [rounds, default 5] [seconds per run, default 3]
#        [boards, default "9 19"]. Needs 8 processors and taskset.
set -eu
bench="$(realpath "$1")"
rounds="${2:-5}"
seconds="${3:-3}"
boards="${4:-9 19}"
if (($(nproc) < 8)); then
  echo "pinned_scaling.sh: needs 8 processors, this machine has $(nproc)" >&2
  exit 2
fi

# Simulations per wall second of the one run of search_bench with w workers (scheme 4); with a
# fourth argument, per wall second and per CPU second.
rate() {
  local cpus="$1" size="$2" w="$3" both="${4:-}"
  taskset -c "$cpus" "$bench" "$seconds" 4 "$size" "$w" 2>/dev/null |
    awk -F'|' -v w="$w" -v both="$both" '$2 ~ /4/ && $4 ~ "^ *" w " *$" && NF == 10 {
      if (both) print $8 + 0, $9 + 0; else print $8 + 0 }'
}

out="$(mktemp)"
trap 'rm -f "$out"' EXIT
for size in $boards; do
  for ((r = 0; r < rounds; r++)); do
    singles=()
    for c in 0 1 2 3 4 5 6 7; do
      singles+=("$(rate "$c" "$size" 1)")
    done
    low="$(rate 0-3 "$size" 4)"
    high="$(rate 4-7 "$size" 4)"
    all="$(rate 0-7 "$size" 8 both)"
    echo "$size ${singles[*]} $low $high $all" >>"$out"
    echo "${size}x$size round $((r + 1)): one worker per processor ${singles[*]}; 4 workers on 0-3 $low, on 4-7 $high; 8 workers $all" >&2
  done
done

awk -f "$(dirname "$0")/median.awk" -f /dev/stdin "$out" <<'PROGRAM'
{
  low = $2 + $3 + $4 + $5; high = $6 + $7 + $8 + $9
  four[$1] = four[$1] " " 4 * $10 / low " " 4 * $11 / high
  eight[$1] = eight[$1] " " 8 * $12 / (low + high)
  perCpu[$1] = perCpu[$1] " " 8 * $13 / (low + high)
  if (!($1 in seen)) { order[++n] = $1; seen[$1] = 1 }
}
END {
  print "| board | 4 workers: ratio to one worker of the same processors (median, lowest, highest) | 8 workers: the same | 8 workers: simulations per CPU s, share of one worker (median) |"
  print "|---|---|---|---|"
  for (k = 1; k <= n; k++) {
    s = order[k]
    m = split(four[s], f, " "); lo4 = f[1]; hi4 = f[1]
    for (i = 2; i <= m; i++) { if (f[i] < lo4) lo4 = f[i]; if (f[i] > hi4) hi4 = f[i] }
    m = split(eight[s], e, " "); lo8 = e[1]; hi8 = e[1]
    for (i = 2; i <= m; i++) { if (e[i] < lo8) lo8 = e[i]; if (e[i] > hi8) hi8 = e[i] }
    printf "| %sx%s | %.2fx (%.2fx, %.2fx) | %.2fx (%.2fx, %.2fx) | %.0f%% |\n", s, s, median(four[s]), lo4, hi4,
           median(eight[s]), lo8, hi8, 100 * median(perCpu[s])
  }
}
PROGRAM
