#!/usr/bin/env python3
"""The desk's encoder under load, printed, not asserted.

Usage: desk_bench.py BIN CALLS ROUNDS
BIN holds quabel, desk_load_probe and libQuabel.so.

1. Round trip: CALLS ReadCard calls in one process, on the library's own
   encoder (QUABEL_ENCODER=private) and through `quabel serve`; the time
   per call of each. Goal: under 0.2 ms through the host.
2. Load: four processes at once, each writing CALLS guest cards of its own
   lock number and decoding each card it gets back; every call must be
   answered and no card may hold another's lock number. ROUNDS rounds, with
   the host's resident memory after each.
"""
import os
import selectors
import subprocess
import sys
import tempfile

BIN, CALLS, ROUNDS = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
QUABEL = os.path.join(BIN, "quabel")
PROBE = os.path.join(BIN, "desk_load_probe")
GOAL_MS = 0.2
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


def main():
    folder = tempfile.mkdtemp(prefix="desk-bench-")
    env = dict(os.environ, XDG_RUNTIME_DIR=folder, QUABEL_ENCODER="bench")
    host = subprocess.Popen([QUABEL, "serve"], env=env, stdout=subprocess.PIPE,
                            text=True)
    with selectors.DefaultSelector() as selector:
        selector.register(host.stdout, selectors.EVENT_READ)
        if not selector.select(60) or "ready" not in host.stdout.readline():
            sys.exit("quabel serve did not get ready")
    try:
        own = probe(dict(env, QUABEL_ENCODER="private"), "round-trip", CALLS)
        in_process = float(own.communicate()[0].split()[1])
        joined = probe(env, "round-trip", CALLS)
        through_host = float(joined.communicate()[0].split()[1])
        verdict = "met" if through_host / 1000 < GOAL_MS else "MISSED"
        print(f"round trip ({CALLS} ReadCard)   in process "
              f"{in_process:.2f} us   through the host {through_host:.2f} us"
              f"   goal < {GOAL_MS} ms: {verdict}")

        print(f"load: {PROCESSES} processes x {CALLS} GuestCard at once")
        print(f"  host memory before: {resident_kib(host.pid)} KiB")
        for round_number in range(1, ROUNDS + 1):
            writers = [probe(env, "load", CALLS, f"L{n}{round_number}")
                       for n in range(PROCESSES)]
            totals = [0, 0, 0]
            for writer in writers:
                words = writer.communicate()[0].split()
                for i, value in enumerate(words[1::2]):
                    totals[i] += int(value)
            print(f"  round {round_number}: answered {totals[0]} of "
                  f"{PROCESSES * CALLS}, failed {totals[1]}, mixed "
                  f"{totals[2]}; host memory {resident_kib(host.pid)} KiB")
    finally:
        host.terminate()
        host.wait(timeout=60)


if __name__ == "__main__":
    main()
