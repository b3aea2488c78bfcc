#!/usr/bin/env python3
"""The desk's encoder under load, printed, not asserted.

Usage: desk_bench.py BIN CALLS ROUNDS TURNS CALLGRIND
BIN holds quabel, desk_load_probe, desk_floor_probe and libQuabel.so;
CALLGRIND is 1 to count instructions under valgrind too.

1. Round trip: CALLS ReadCard calls in one process through `quabel serve`,
   beside its floor: the same bytes bounced over a Unix stream socket
   between two bare processes (and two threads), and the call on the
   library's own encoder (QUABEL_ENCODER=private). TURNS turns, the four
   in a different order each turn so load hits them alike; the median of
   each and of the host's ratio to the floor within a turn. Goals: under
   0.2 ms through the host, within 1.3x the floor.
2. Instructions per call (CALLGRIND=1): the host, the program and each end
   of the floor under callgrind, each run with CALLS and 2 x CALLS calls;
   the difference over CALLS, which repeats whatever the load.
3. Load: four processes at once, each writing CALLS guest cards of its own
   lock number and decoding each card it gets back; every call must be
   answered and no card may hold another's lock number. ROUNDS rounds, with
   the host's resident memory after each.
"""
import glob
import os
import selectors
import shutil
import statistics
import subprocess
import sys
import tempfile

BIN, CALLS, ROUNDS = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
TURNS, CALLGRIND = int(sys.argv[4]), sys.argv[5] == "1"
QUABEL = os.path.join(BIN, "quabel")
PROBE = os.path.join(BIN, "desk_load_probe")
FLOOR = os.path.join(BIN, "desk_floor_probe")
GOAL_MS = 0.2
GOAL_RATIO = 1.3
PROCESSES = 4


def resident_kib(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def probe(env, *args):
    return subprocess.Popen([PROBE, *map(str, args)], env=env,
                            stdout=subprocess.PIPE, text=True)


def us_per_call(command, env):
    """The first figure a probe prints, and the rest of its words."""
    words = subprocess.run(command, env=env, stdout=subprocess.PIPE,
                           text=True, check=True).stdout.split()
    return float(words[1]), words[2:]


class Serving:
    """`quabel serve` in a runtime folder of its own, ready, until closed."""

    def __init__(self, env, wrapper=()):
        self.folder = tempfile.mkdtemp(prefix="desk-bench-")
        self.env = dict(env, XDG_RUNTIME_DIR=self.folder,
                        QUABEL_ENCODER="bench")
        self.host = subprocess.Popen([*wrapper, QUABEL, "serve"],
                                     env=self.env, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True)
        with selectors.DefaultSelector() as selector:
            selector.register(self.host.stdout, selectors.EVENT_READ)
            if (not selector.select(120)
                    or "ready" not in self.host.stdout.readline()):
                self.close()
                sys.exit("quabel serve did not get ready")

    def close(self):
        self.host.terminate()
        self.host.wait(timeout=120)
        shutil.rmtree(self.folder, ignore_errors=True)


def round_trips(serving):
    private = dict(serving.env, QUABEL_ENCODER="private")
    runs = {
        "floor, processes": lambda: us_per_call(
            [FLOOR, "processes", str(CALLS)], serving.env),
        "through the host": lambda: us_per_call(
            [PROBE, "round-trip", str(CALLS)], serving.env),
        "floor, threads": lambda: us_per_call(
            [FLOOR, "threads", str(CALLS)], serving.env),
        "in process": lambda: us_per_call(
            [PROBE, "round-trip", str(CALLS)], private),
    }
    names = list(runs)
    figures = {name: [] for name in names}
    ratios = []
    sizes = []
    for turn in range(TURNS):
        order = names[turn % len(names):] + names[:turn % len(names)]
        for name in order:
            value, rest = runs[name]()
            figures[name].append(value)
            if name == "floor, processes":
                sizes = rest[1:]
        ratios.append(figures["through the host"][-1] /
                      figures["floor, processes"][-1])
    print(f"round trip: {CALLS} ReadCard per run, {TURNS} turns, the four "
          f"in turns; the floor bounces {sizes[0]} bytes and {sizes[1]} back")
    print(f"  {'':18}{'median us':>10}{'least us':>10}")
    for name in names:
        print(f"  {name:18}{statistics.median(figures[name]):10.2f}"
              f"{min(figures[name]):10.2f}")
    host = statistics.median(figures["through the host"])
    ratio = statistics.median(ratios)
    print(f"  through the host / floor, median of the turns' ratios: "
          f"{ratio:.2f} (each turn: "
          f"{', '.join(f'{r:.2f}' for r in ratios)})")
    print(f"  goal < {GOAL_MS} ms: "
          f"{'met' if host / 1000 < GOAL_MS else 'MISSED'};  goal within "
          f"{GOAL_RATIO}x the floor: "
          f"{'met' if ratio <= GOAL_RATIO else 'MISSED'}")


def instructions(pattern):
    """The instructions callgrind counted, summed over its files."""
    total = 0
    for path in glob.glob(pattern):
        with open(path, encoding="ascii", errors="replace") as counts:
            for line in counts:
                if line.startswith("totals:") or line.startswith("summary:"):
                    total += int(line.split()[1])
                    break
    return total


def callgrind_counts():
    folder = tempfile.mkdtemp(prefix="desk-callgrind-")
    valgrind = ["valgrind", "--tool=callgrind", "--quiet"]

    def counted(kind, calls, measure):
        out = os.path.join(folder, f"{kind}-{calls}.%p")
        measure(calls, [*valgrind, f"--callgrind-out-file={out}"])
        return out.replace("%p", "*")

    def host_side(calls, wrapper):
        serving = Serving(os.environ, wrapper)
        try:
            us_per_call([PROBE, "round-trip", str(calls)], serving.env)
        finally:
            serving.close()

    def program_side(calls, wrapper):
        serving = Serving(os.environ)
        try:
            us_per_call([*wrapper, PROBE, "round-trip", str(calls)],
                        serving.env)
        finally:
            serving.close()

    def floor(calls, wrapper):
        us_per_call([*wrapper, FLOOR, "processes", str(calls)], os.environ)

    per_call = {}
    for kind, measure in (("host", host_side), ("program", program_side),
                          ("floor", floor)):
        once = counted(kind, CALLS, measure)
        twice = counted(kind, 2 * CALLS, measure)
        if kind == "floor":
            # Each end of the floor in a file of its own: the asker is the
            # parent, the lower process id.
            ends = []
            for pattern in (once, twice):
                paths = sorted(glob.glob(pattern),
                               key=lambda p: int(p.rsplit(".", 1)[1]))
                ends.append([instructions(p) for p in paths])
            per_call["floor, asking end"] = (ends[1][0] - ends[0][0]) / CALLS
            per_call["floor, answering end"] = (
                (ends[1][1] - ends[0][1]) / CALLS)
        else:
            per_call[kind] = (instructions(twice) - instructions(once)) / CALLS
    shutil.rmtree(folder, ignore_errors=True)
    print(f"instructions per ReadCard round trip (callgrind, runs of {CALLS} "
          f"and {2 * CALLS} calls, the difference):")
    for name, count in per_call.items():
        print(f"  {name:22}{count:10.0f}")
    both_ends = per_call["floor, asking end"] + per_call["floor, answering end"]
    desk = per_call["host"] + per_call["program"]
    print(f"  host and program {desk:.0f}, floor's two ends {both_ends:.0f}")


def main():
    serving = Serving(os.environ)
    try:
        round_trips(serving)
        print(f"load: {PROCESSES} processes x {CALLS} GuestCard at once")
        print(f"  host memory before: {resident_kib(serving.host.pid)} KiB")
        for round_number in range(1, ROUNDS + 1):
            writers = [probe(serving.env, "load", CALLS, f"L{n}{round_number}")
                       for n in range(PROCESSES)]
            totals = [0, 0, 0]
            for writer in writers:
                words = writer.communicate()[0].split()
                for i, value in enumerate(words[1::2]):
                    totals[i] += int(value)
            print(f"  round {round_number}: answered {totals[0]} of "
                  f"{PROCESSES * CALLS}, failed {totals[1]}, mixed "
                  f"{totals[2]}; host memory "
                  f"{resident_kib(serving.host.pid)} KiB")
    finally:
        serving.close()
    if CALLGRIND:
        callgrind_counts()


if __name__ == "__main__":
    main()
