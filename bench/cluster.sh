#!/usr/bin/env bash
# Simulations per wall second of a type-3 cluster on loopback against single processes, 9x9:
# a master (one thread, one CPU second a move) with N = 1, 2 and 4 workers (one thread each),
# counting the master's own simulations plus the root visits its workers add, and one process
# with 1 and N + 1 threads. Each case plays the same self-play moves after the fixed first move.
# Then the synchronous scheme (the research defaults of --mode gtp, one thread): one process, and
# masters of types 1 and 2 with N = 1, 2 and 4 workers; type 1 counts the workers' playouts whose
# moves became children (one "nbAddedValues=" line a thousand), type 2 the visits the workers
# reported for their root moves ("Computed :").
# Type 2 shares only searches of 5 seconds or more, and its master's first tenth of the simulation
# budget (not counted in its final line) runs before the workers get their moves: its moves have
# 5 seconds and a simulation budget, default 30,000.
# Last, a type-3 master with 2 workers in ordinary use: root visits added per searched move after
# the fixed first move; the same while 2,000 junk datagrams (from other addresses) arrive during
# each move; and the CPU a worker uses in the 10 s after its master is killed during a move, then
# in the two next 10 s (the worker gives its job up after 10 s of silence by default).
# Then, against a master played by hand on loopback (python3), a worker stopped (SIGSTOP) for 20 s
# during a job while the master sends 30 moves' jobs and stops, then the current job: the stale
# results it sends after SIGCONT before its first result for the current job, the seconds until
# that result and its CPU seconds meanwhile; and a worker sent 10,000 copies of one job then a
# stop (sent every half second, since what does not fit the worker's receive buffer is lost): the
# seconds it goes on sending results after the copies and its CPU seconds until then.
# With parts "honest" alone: a one-thread master (one CPU second a move) on processor 2, which a
# busy loop (yes) shares, and one worker of 8 threads on processors 3-7, joined through a relay on
# loopback that notes the root visits of the worker's last result before each stop; after
# "play b E5", 20 searched moves (genmove w, b, ...): the share of those visits the master added,
# the moves that added none and the master's lines on refused results (at most one a second).
# Usage: bench/cluster.sh [build dir] [measured moves, default 8] [type-2 budget, default 30000]
# [parts: all (default), quiet (the last two parts), stale (the last part alone) or honest].
# Figures go to docs/PERFORMANCE.md.
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
moves="${2:-8}"
splitBudget="${3:-30000}"
parts="${4:-all}"
zelk="$build/zelk"
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# gtp <command>: sends one command to the engine and reads its reply.
gtp() {
  echo "$1" >&"${engine[1]}"
  local line
  while IFS= read -r line <&"${engine[0]}"; do
    [ -z "$line" ] && break
  done
}

# startWorkers <n> <port> <text>: n zelk workers of one thread against the master on
# 127.0.0.1:port; then searched moves of a fresh 9x9 game until the master's log says text (the
# master registers its workers while it searches).
startWorkers() {
  local n="$1" port="$2" text="$3"
  gtp "name"
  for ((w = 0; w < n; w++)); do
    (cd "$work" && exec "$zelk" --mode test --9 --test client --nbThreads 1 --serverHostName 127.0.0.1 \
      --serverPort "$port" >"$work/worker$w.log" 2>&1 </dev/null) &
    pids+=("$!")
  done
  for ((tries = 0; tries < 30; tries++)); do
    grep -q "$text" "$work/master.err" && break
    gtp "boardsize 9"
    gtp "clear_board"
    gtp "play b E5"
    gtp "genmove w"
  done
}

# stopMaster: the master quits, its workers are stopped.
stopMaster() {
  gtp "quit"
  wait "$engine_PID" || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  pids=()
}

# timeMoves <err file>: times $moves searched moves; sets start, end, sims (the master's
# simulations) and leaves the moves' part of the log in <err file>.part.
timeMoves() {
  local err="$1"
  local before; before=$(wc -l <"$err")
  start=$(date +%s.%N)
  for ((i = 0; i < moves; i++)); do
    if ((i % 2 == 0)); then gtp "genmove w"; else gtp "genmove b"; fi
  done
  end=$(date +%s.%N)
  tail -n +"$((before + 1))" "$err" >"$err.part"
  sims=$(grep -oE '^[0-9]+ simulations\(' "$err.part" | grep -oE '^[0-9]+' | paste -sd+ | bc)
}

# printRow <label> <added>: one table row from timeMoves' figures.
printRow() {
  printf '| %s | %s | %s | %.1f | %.0f |\n' "$1" "$sims" "$2" "$(echo "$end - $start" | bc)" \
    "$(echo "($sims + $2) / ($end - $start)" | bc -l)"
}

# measure <label> <err file>: plays the fixed first move, then times $moves searched moves.
measure() {
  local label="$1" err="$2" start end sims added
  gtp "clear_board"
  gtp "genmove b"
  timeMoves "$err"
  added=$(grep -A1 '^added simulations:' "$err.part" | grep -vE '^(added simulations:|--)$' | tr ' ' '\n' |
            grep -E '^[0-9]+$' | paste -sd+ | bc || true)
  printRow "$label" "${added:-0}"
}

if [ "$parts" = all ]; then
echo "| case | master simulations | added by workers | wall s | simulations / wall s |"
echo "|---|---|---|---|---|"
for threads in 1 2 3 5; do
  coproc engine { cd "$work" && exec "$zelk" --9 --nbThreads "$threads" --time 1 2>"$work/single.err"; }
  pids+=("$engine_PID")
  measure "one process, $threads threads" "$work/single.err"
  gtp "quit"
  wait "$engine_PID" || true
done
for n in 1 2 4; do
  port=$((20000 + RANDOM % 20000))
  coproc engine { cd "$work" && exec "$zelk" --9 --nbThreads 1 --time 1 --useServer 1 --typeOfComputation 3 \
    --serverPort "$port" 2>"$work/master.err"; }
  pids+=("$engine_PID")
  startWorkers "$n" "$port" "We have $n machines"
  measure "master + $n workers" "$work/master.err"
  stopMaster
done

# measureSync <label> <err file> <type>: as measure, for the synchronous scheme's masters.
measureSync() {
  local label="$1" err="$2" type="$3" start end sims added=0
  gtp "boardsize 9"
  gtp "clear_board"
  gtp "play b E5"
  timeMoves "$err"
  if [ "$type" = 1 ]; then
    # One "nbAddedValues=" line per thousand children made from the workers' playouts.
    added=$(( 1000 * $(grep -c '^nbAddedValues=' "$err.part" || true) ))
  elif [ "$type" = 2 ]; then
    added=$(grep -A1 '^Computed :' "$err.part" | grep -oE '/[0-9]+' | tr -d / | paste -sd+ | bc || true)
    added=${added:-0}
  fi
  printRow "$label" "$added"
}

echo
echo "| synchronous scheme | master simulations | added by workers | wall s | simulations / wall s |"
echo "|---|---|---|---|---|"
for type in 1 2; do
  limits=(--time 1)
  [ "$type" = 2 ] && limits=(--time 5 --nbTotalSimulations "$splitBudget")
  coproc engine { cd "$work" && exec "$zelk" --mode gtp "${limits[@]}" 2>"$work/single.err"; }
  pids+=("$engine_PID")
  measureSync "one process, ${limits[*]}" "$work/single.err" 0
  gtp "quit"
  wait "$engine_PID" || true
  for n in 1 2 4; do
    port=$((20000 + RANDOM % 20000))
    coproc engine { cd "$work" && exec "$zelk" --mode gtp "${limits[@]}" --useServer 1 --typeOfComputation "$type" \
      --serverPort "$port" 2>"$work/master.err"; }
    pids+=("$engine_PID")
    startWorkers "$n" "$port" "Now $n machines"
    measureSync "type $type master + $n workers, ${limits[*]}" "$work/master.err" "$type"
    stopMaster
  done
done
fi

# addedPerMove <err part>: root visits the workers added, per searched move.
addedPerMove() {
  local added
  added=$(grep -A1 '^added simulations:' "$1" | grep -vE '^(added simulations:|--)$' | tr ' ' '\n' |
            grep -E '^[0-9]+$' | paste -sd+ | bc || true)
  echo "${added:-0} / $moves" | bc
}

# junk <port>: 2,000 datagrams of 200 bytes, each from a socket of its own.
junk() {
  local i
  for ((i = 0; i < 2000; i++)); do
    printf '\xd5\x61\x01\x00\xca\x00%0200d' 0 >/dev/udp/127.0.0.1/"$1" 2>/dev/null || true
  done
}

# cpuTicks <pid>: user + system clock ticks of a process.
cpuTicks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

if [ "$parts" = all ] || [ "$parts" = quiet ]; then
echo
echo "| type-3 master + 2 workers, --time 1 | root visits added per searched move | worker results sent |"
echo "|---|---|---|"
for flood in 0 1; do
  port=$((20000 + RANDOM % 20000))
  coproc engine { cd "$work" && exec "$zelk" --9 --nbThreads 1 --time 1 --useServer 1 --typeOfComputation 3 \
    --serverPort "$port" 2>"$work/master.err"; }
  pids+=("$engine_PID")
  startWorkers 2 "$port" "We have 2 machines"
  before=$(cat "$work"/worker*.log | grep -c '^sentMessages' || true)
  gtp "clear_board"
  gtp "genmove b"
  lines=$(wc -l <"$work/master.err")
  for ((i = 0; i < moves; i++)); do
    if ((flood)); then
      # The junk leaves once the move's jobs are out, while the master searches.
      (for ((t = 0; t < 200; t++)); do
         [ "$(tail -n +"$((lines + 1))" "$work/master.err" | grep -c 'all goban sent')" -gt "$i" ] && break
         sleep 0.01
       done
       junk "$port") &
      junkPid=$!
    fi
    if ((i % 2 == 0)); then gtp "genmove w"; else gtp "genmove b"; fi
    if ((flood)); then wait "$junkPid" || true; fi
  done
  tail -n +"$((lines + 1))" "$work/master.err" >"$work/master.err.part"
  after=$(cat "$work"/worker*.log | grep -c '^sentMessages' || true)
  label="quiet"
  ((flood)) && label="2,000 junk datagrams a move"
  printf '| %s | %s | about %s |\n' "$label" "$(addedPerMove "$work/master.err.part")" "$((10 * (after - before)))"
  stopMaster
  rm -f "$work"/worker*.log
done

# A worker whose master is killed during a move of 30 CPU seconds.
port=$((20000 + RANDOM % 20000))
coproc engine { cd "$work" && exec "$zelk" --9 --nbThreads 1 --time 30 --useServer 1 --typeOfComputation 3 \
  --serverPort "$port" 2>"$work/master.err"; }
pids+=("$engine_PID")
gtp "name"
(cd "$work" && exec "$zelk" --mode test --9 --test client --nbThreads 1 --serverHostName 127.0.0.1 \
  --serverPort "$port" >"$work/worker0.log" 2>&1 </dev/null) &
worker=$!
pids+=("$worker")
sleep 4 # the worker asks every 3 seconds; the master reads at its next move
gtp "play b E5"
echo "genmove w" >&"${engine[1]}"
for ((t = 0; t < 500; t++)); do
  grep -q 'We have 1 machines' "$work/master.err" && break
  sleep 0.05
done
sleep 1
kill -9 "$engine_PID"
wait "$engine_PID" 2>/dev/null || true
t0=$(cpuTicks "$worker"); sleep 10
t1=$(cpuTicks "$worker"); sleep 10
t2=$(cpuTicks "$worker"); sleep 10
t3=$(cpuTicks "$worker")
hz=$(getconf CLK_TCK)
echo
echo "| worker after its master is killed | CPU s in 0-10 s | in 10-20 s | in 20-30 s | lines written |"
echo "|---|---|---|---|---|"
printf '| 1 thread, job of 30 s | %.2f | %.2f | %.2f | %s |\n' "$(echo "($t1 - $t0) / $hz" | bc -l)" \
  "$(echo "($t2 - $t1) / $hz" | bc -l)" "$(echo "($t3 - $t2) / $hz" | bc -l)" "$(wc -l <"$work/worker0.log")"
fi

if [ "$parts" = honest ]; then
port=$((20000 + RANDOM % 20000))
relayPort=$((port + 1))
taskset -c 2 yes >/dev/null &
pids+=("$!")
coproc engine { cd "$work" && exec taskset -c 2 "$zelk" --9 --nbThreads 1 --time 1 --useServer 1 \
  --typeOfComputation 3 --serverPort "$port" 2>"$work/master.err"; }
pids+=("$engine_PID")
python3 - "$relayPort" "$port" "$work/offered" <<'PYTHON' &
import select, socket, struct, sys
relay_port, master_port, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
def payloads(d):
    count, at, found = struct.unpack_from("<h", d, 2)[0], 4, []
    for _ in range(max(count, 0)):
        length = struct.unpack_from("<h", d, at)[0]
        found.append(d[at + 2:at + length])
        at += length
    return found
to_worker = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
to_worker.bind(("127.0.0.1", relay_port))
to_master = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
to_master.bind(("127.0.0.1", 0))
worker, last = None, 0
with open(out, "w", buffering=1) as log:
    while True:
        for s in select.select([to_worker, to_master], [], [])[0]:
            data, sender = s.recvfrom(100001)
            if s is to_worker:
                worker = sender
                to_master.sendto(data, ("127.0.0.1", master_port))
                for p in payloads(data):
                    if len(p) > 8 and len(p) == 4 + 4 * struct.unpack_from("<I", p)[0] + 4 + 4 * 121:
                        last = sum(struct.unpack_from("<121I", p, len(p) - 484))
            elif worker:
                to_worker.sendto(data, worker)
                if b"\x00\x00" in payloads(data):
                    print(last, file=log)
                    last = 0
PYTHON
pids+=("$!")
gtp "name"
(cd "$work" && exec taskset -c 3-7 "$zelk" --mode test --9 --test client --nbThreads 8 --serverHostName 127.0.0.1 \
  --serverPort "$relayPort" >"$work/worker0.log" 2>&1 </dev/null) &
pids+=("$!")
for ((tries = 0; tries < 30; tries++)); do
  grep -q "We have 1 machines" "$work/master.err" && break
  gtp "clear_board"
  gtp "play b E5"
  gtp "genmove w"
done
gtp "clear_board"
gtp "play b E5"
lines=$(wc -l <"$work/master.err")
stops=$(wc -l <"$work/offered")
for ((i = 0; i < 20; i++)); do
  if ((i % 2 == 0)); then gtp "genmove w"; else gtp "genmove b"; fi
done
sleep 1
tail -n +"$((lines + 1))" "$work/master.err" >"$work/master.err.part"
added=$(grep -A1 '^added simulations:' "$work/master.err.part" | grep -vE '^(added simulations:|--)$' |
          tr -d ' ' | paste -sd+ | bc)
refused=$(grep -A1 '^added simulations:' "$work/master.err.part" | grep -cE '^0 ?$' || true)
offered=$(tail -n +"$((stops + 1))" "$work/offered" | paste -sd+ | bc)
refusals=$(grep -c 'more visits than a worker searches' "$work/master.err.part" || true)
echo
echo "| 1-thread master sharing its processor, 8-thread worker | worker visits offered | added | share | moves adding none | refusal lines |"
echo "|---|---|---|---|---|---|"
printf '| 20 searched moves | %s | %s | %.0f%% | %s | %s |\n' "$offered" "$added" "$(echo "100 * $added / $offered" | bc -l)" \
  "$refused" "$refusals"
exit 0 # the master, the busy loop, the relay and the worker go with the clean-up
fi

# Stale jobs: a master played by hand sends one worker the jobs of moves it cannot serve.
port=$((20000 + RANDOM % 20000))
(cd "$work" && exec "$zelk" --mode test --9 --test client --nbThreads 1 --serverHostName 127.0.0.1 \
  --serverPort "$port" >"$work/stale.log" 2>&1 </dev/null) &
worker=$!
pids+=("$worker")
echo
echo "| worker | stale results before the current job's | seconds to that result | worker CPU s |"
echo "|---|---|---|---|"
python3 - "$port" "$worker" <<'PYTHON'
import os, socket, struct, sys, time
port, worker = int(sys.argv[1]), int(sys.argv[2])
hz = os.sysconf("SC_CLK_TCK")
def cpu():
    with open(f"/proc/{worker}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / hz
def datagram(*payloads):
    out = struct.pack("<BBh", 0xD5, 0x61, len(payloads))
    for p in payloads:
        out += struct.pack("<h", len(p) + 2) + p
    return out
def stone_key(k):  # 9x9, one black stone at point k (1..80), white to play
    words = [9 | 9 << 5 | 1 << 19, 0, 0, 0, 0]
    words[1 + (k - 1) // 20] = 3 ** ((k - 1) % 20)
    return struct.pack("<I", 5) + b"".join(struct.pack("<I", w) for w in words)
def job(k, t=1):
    return datagram(b"\x01\x00" + stone_key(k) + struct.pack("<I", t))
STOP = datagram(b"\x00\x00")
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", port))
s.settimeout(60)
data, peer = s.recvfrom(100001)  # the connection request
s.sendto(datagram(struct.pack("<hhhh", 0, 3, 2, 1)), peer)
def next_result(timeout):
    s.settimeout(timeout)
    try:
        while True:
            data, _ = s.recvfrom(100001)
            if len(data) > 40:
                return data[6:6 + 24]
    except socket.timeout:
        return None
# Pause figure.
s.sendto(job(1), peer)
next_result(60)
os.kill(worker, 19)
time.sleep(1)
s.settimeout(0.01)
try:
    while True:
        s.recvfrom(100001)
except socket.timeout:
    pass
s.sendto(STOP, peer)
for k in range(2, 32):
    time.sleep(20 / 30)
    s.sendto(job(k), peer)
    s.sendto(STOP, peer)
s.sendto(job(60), peer)
current = stone_key(60)
c0, t0 = cpu(), time.time()
os.kill(worker, 18)
stale = 0
while True:
    key = next_result(120)
    if key is None or key == current:
        break
    stale += 1
print(f"| stopped 20 s, 30 moves queued | {stale} | {time.time() - t0:.1f} | {cpu() - c0:.2f} |")
s.sendto(STOP, peer)
time.sleep(1)
# Replay figure.
for i in range(10000):
    s.sendto(job(70), peer)
c0, t0 = cpu(), time.time()
last = t0
stops = 0
# The stop is sent every half second (what does not fit the worker's receive buffer is dropped by
# the kernel) until the results end.
while time.time() - t0 < 120:
    if stops < 6:
        s.sendto(STOP, peer)
        stops += 1
    if next_result(0.5) is not None:
        last = time.time()
    elif stops >= 6 and time.time() - last > 3:
        break
print(f"| 10,000 copies of one job, then a stop | {last - t0:.1f} s of results after the copies | | {cpu() - c0:.2f} |")
PYTHON

