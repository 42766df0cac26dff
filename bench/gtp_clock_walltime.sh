#!/usr/bin/env bash
# Wall time of each move of the engine under a GTP clock that this script keeps the way a server
# keeps it: "time_settings" once, then before each genmove "time_left b" with the real time left
# (main time, then the current byo-yomi period and its stones). The engine plays black against
# GNU Go level 1, at 1 and 8 workers, pinned to one processor and on all processors. Prints one
# line per move (the wall seconds from sending genmove to its reply), then a table per run: moves,
# median and largest wall time, periods overrun, and whether the clock ran out.
# Usage: bench/gtp_clock_walltime.sh <zelk binary> [moves per game, default 10]
#        [processors of the pinned runs, a taskset list such as "2,3", default the last]
#        [board size, default 9] [clock "main period stones", default "0 5 1"]
#        [runs, default "1:one 1:all 8:one 8:all"] [busy processes, default 0]
# With busy processes, that many endless shell loops run pinned to the same processors during
# each pinned run (they are ended with it). GNU Go is never pinned.
# Needs taskset and gnugo (/usr/games).
set -euo pipefail
zelk="$(realpath "$1")"
moves="${2:-10}"
cpu="${3:-$(($(nproc) - 1))}"
size="${4:-9}"
clock="${5:-0 5 1}"
runs="${6:-1:one 1:all 8:one 8:all}"
busy="${7:-0}"
export PATH="$PATH:/usr/games"
command -v gnugo >/dev/null || { echo "gtp_clock_walltime.sh: gnugo not found" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - "$zelk" "$moves" "$cpu" "$(nproc)" "$size" "$clock" "$runs" "$busy" <<'PYTHON'
import atexit, os, select, statistics, subprocess, sys, time

zelk, moves, cpu, nproc, size = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), sys.argv[5]
MAIN, PERIOD, STONES = (int(w) for w in sys.argv[6].split())
RUNS = [(int(r.split(":")[0]), r.split(":")[1] == "one") for r in sys.argv[7].split()]
BUSY = int(sys.argv[8])
LOOPS = []  # every busy loop started, ended at exit whatever happens

@atexit.register
def end_loops():
    for loop in LOOPS:
        if loop.poll() is None:
            loop.kill()
            loop.wait()

class Engine:
    def __init__(self, argv):
        self.p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL)
        self.buffer = b""

    def send(self, line, seconds=600.0):
        self.p.stdin.write((line + "\n").encode())
        self.p.stdin.flush()
        deadline = time.monotonic() + seconds
        while b"\n\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.p.stdout], [], [], left)[0]:
                raise RuntimeError("no reply to " + line)
            chunk = os.read(self.p.stdout.fileno(), 4096)
            if not chunk:
                raise RuntimeError("engine ended at " + line)
            self.buffer += chunk.replace(b"\r", b"")
        reply, self.buffer = self.buffer.split(b"\n\n", 1)
        reply = reply.decode()
        if not reply.startswith("="):
            raise RuntimeError(line + ": " + reply)
        return reply[1:].strip()

    def close(self):
        try:
            self.send("quit", 60)
        except (RuntimeError, OSError):
            pass
        try:
            self.p.wait(60)
        except subprocess.TimeoutExpired:
            self.p.kill()
            self.p.wait()

class Clock:
    """Black's clock as a server keeps it; flag set once the time ran out."""
    def __init__(self):
        self.main, self.period, self.stones = float(MAIN), float(PERIOD), STONES
        self.overruns, self.flag = 0, False

    def report(self):
        if self.main > 0 or PERIOD == 0:
            return "time_left b %d 0" % int(self.main)
        return "time_left b %d %d" % (int(self.period), self.stones)

    def spend(self, wall):
        if self.main > 0 or PERIOD == 0:
            self.main -= wall
            if self.main >= 0:
                return
            if PERIOD == 0:
                self.flag = True
                return
            wall, self.main = -self.main, 0.0
        self.period -= wall
        if self.period < 0:
            self.overruns += 1
            self.flag = True
        self.stones -= 1
        if self.stones == 0:
            self.period, self.stones = float(PERIOD), STONES

rows = []
for threads, pinned in RUNS:
    where = "processors " + cpu if pinned else "all %d processors" % nproc
    if pinned and BUSY:
        where += " + %d busy" % BUSY
    argv = [zelk, "--" + size, "--nbThreads", str(threads), "--srandByTime", "off"]
    loops = []
    if pinned:
        argv = ["taskset", "-c", cpu] + argv
        loops = [subprocess.Popen(["taskset", "-c", cpu, "sh", "-c", "while :; do :; done"])
                 for _ in range(BUSY)]
        LOOPS.extend(loops)
    engine = Engine(argv)
    gnugo = Engine(["gnugo", "--mode", "gtp", "--quiet", "--chinese-rules", "--level", "1", "--seed", "1"])
    for e in (engine, gnugo):
        e.send("boardsize " + size)
        e.send("clear_board")
        e.send("komi 7.5")
    engine.send("time_settings %d %d %d" % (MAIN, PERIOD, STONES))
    clock, walls, end, passes = Clock(), [], "move limit", 0
    for n in range(1, moves + 1):
        engine.send(clock.report())
        start = time.monotonic()
        move = engine.send("genmove b")
        wall = time.monotonic() - start
        walls.append(wall)
        clock.spend(wall)
        print("%d workers, %s: move %d %s %.2f s" % (threads, where, n, move, wall), flush=True)
        if move.lower() == "resign" or clock.flag:
            end = "black resigned" if move.lower() == "resign" else "black lost on time"
            break
        passes = passes + 1 if move.lower() == "pass" else 0
        gnugo.send("play b " + move)
        answer = gnugo.send("genmove w")
        if answer.lower() == "resign":
            end = "white resigned"
            break
        passes = passes + 1 if answer.lower() == "pass" else 0
        engine.send("play w " + answer)
        if passes >= 2:
            end = gnugo.send("final_score")
            break
    engine.close()
    gnugo.close()
    for loop in loops:
        loop.kill()
        loop.wait()
    rows.append((threads, where, walls, clock.overruns, end))

print()
print("| workers | processors | moves | median wall s | largest wall s | periods overrun | end |")
print("|---|---|---|---|---|---|---|")
for threads, where, walls, overruns, end in rows:
    print("| %d | %s | %d | %.2f | %.2f | %d | %s |" % (threads, where, len(walls), statistics.median(walls),
                                                    max(walls), overruns, end))
PYTHON
