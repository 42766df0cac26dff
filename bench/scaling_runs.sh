#!/usr/bin/env bash
# Search scaling over repeated runs: single runs of search_bench vary by a third on shared virtual
# machines (a vCPU's speed changes with the host's load), so this takes medians.
# For each board size, `runs` rounds, each one search_bench run of 1, 2, 4 and 8 workers (scheme 4)
# followed by eight single-worker runs at once (the machine's own figure for eight searches that
# share nothing). Prints, per board, the median simulations per wall second and per CPU second of
# each worker count, the median of the eight independent runs' summed rate, and the ratios: of
# the medians, and the medians of each round's ratios to its own one-worker run.
# Usage: bench/scaling_runs.sh <search_bench binary> [runs, default 5] [seconds per case, default 3]
set -eu
bench="$(realpath "$1")"
runs="${2:-5}"
seconds="${3:-3}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT

for size in 9 19; do
  for ((r = 0; r < runs; r++)); do
    "$bench" "$seconds" 4 "$size" 1248 2>/dev/null |
      awk -F'|' -v s="$size" -v r="$r" '$2 ~ /4/ && $4 ~ /^ *[0-9]+ *$/ && NF == 10 { printf "%s w%d %d %d %d\n", s, $4, $8, $9, r }' >>"$out"
    for ((i = 0; i < 8; i++)); do
      "$bench" "$seconds" 4 "$size" 1 2>/dev/null |
        awk -F'|' '$2 ~ /4/ && $4 ~ /^ *1 *$/ && NF == 10 { print $8 }' >"$out.$i" &
    done
    wait
    cat "$out".? | awk -v s="$size" -v r="$r" '{ t += $1 } END { printf "%s apart %d %d %d\n", s, t, t / 8, r }' >>"$out"
    rm -f "$out".?
  done
done

awk -f "$(dirname "$0")/median.awk" -f /dev/stdin "$out" <<'PROGRAM'
{ wall[$1 " " $2] = wall[$1 " " $2] " " $3; cpu[$1 " " $2] = cpu[$1 " " $2] " " $4
  round[$1 " " $2 " " $5] = $3; roundCpu[$1 " " $2 " " $5] = $4; runs = $5 + 1 }
# The medians of the ratios of each round to its own one-worker run: the speed of the host drifts
# between rounds, the runs of one round follow each other within seconds.
function roundRatios(key, one, perCpu,   r, list) {
  list = ""
  for (r = 0; r < runs; r++)
    list = list " " (perCpu ? roundCpu[key " " r] / roundCpu[one " " r] : round[key " " r] / round[one " " r])
  return median(list)
}
END {
  print "| board | workers | simulations / wall s | simulations / CPU s | wall ratio to 1 worker | per CPU s, share of 1 worker | median of the round wall ratios | median of the round per CPU shares |"
  print "|---|---|---|---|---|---|---|---|"
  split("9 19", sizes, " ")
  for (k = 1; k <= 2; k++) {
    s = sizes[k]
    one = median(wall[s " w1"]); oneCpu = median(cpu[s " w1"])
    for (w = 1; w <= 8; w *= 2) {
      key = s " w" w
      printf "| %sx%s | %d | %d | %d | %.2fx | %.0f%% | %.2fx | %.0f%% |\n", s, s, w, median(wall[key]), median(cpu[key]),
             median(wall[key]) / one, 100 * median(cpu[key]) / oneCpu,
             roundRatios(key, s " w1", 0), 100 * roundRatios(key, s " w1", 1)
    }
    apart = median(wall[s " apart"])
    printf "| %sx%s | 8 searches apart | %d | %d | %.2fx | %.0f%% | %.2fx | %.0f%% |\n", s, s, apart, median(cpu[s " apart"]),
           apart / one, 100 * median(cpu[s " apart"]) / oneCpu,
           roundRatios(s " apart", s " w1", 0), 100 * roundRatios(s " apart", s " w1", 1)
  }
}
PROGRAM
