#!/usr/bin/env python3
"""How long quabel takes, printed, not asserted.

Usage: cli_bench.py BIN RUNS SCRIPT_RUNS
BIN holds quabel, bare_read_probe and libQuabel.so.

1. `quabel read` from spawn to exit against bare_read_probe, which loads the
   same library and makes the same two calls; the two alternate, RUNS each,
   after one unrecorded run each. Wall time and CPU time (user + system, of
   the child alone, from wait4).
2. A script of 1,000 lines run by `quabel --script`, text and JSON, minus an
   empty script: the time per line. SCRIPT_RUNS runs each.
"""
import os
import statistics
import sys
import tempfile
import time

BIN, RUNS, SCRIPT_RUNS = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
QUABEL = os.path.join(BIN, "quabel")
BARE = os.path.join(BIN, "bare_read_probe")
LIBRARY = os.path.join(BIN, "libQuabel.so")
GOAL = 1.5
LINES = 1000
# What a desk check does, over and over: every function, and the decodes
# reading the card first.
SCRIPT_CYCLE = ["read", "guest coID=74565 LockNo=0315 eTime=2612271200",
                "type", "lock-no coID=74565", "checkout coID=74565",
                "version", "beep", "erase coID=74565"]


def run_once(argv):
    """(wall ms, cpu ms) from spawn to exit; output thrown away."""
    with open(os.devnull, "wb") as sink:
        actions = [(os.POSIX_SPAWN_DUP2, sink.fileno(), 1)]
        started = time.perf_counter_ns()
        pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
        _, status, usage = os.wait4(pid, 0)
        ended = time.perf_counter_ns()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv}: exit status {os.waitstatus_to_exitcode(status)}")
    return (ended - started) / 1e6, (usage.ru_utime + usage.ru_stime) * 1e3


def p95(values):
    return sorted(values)[max(0, int(round(0.95 * len(values))) - 1)]


def compare_read():
    quabel, bare = [QUABEL, "read"], [BARE, LIBRARY]
    run_once(quabel)
    run_once(bare)
    times = {"quabel": [], "bare": []}
    for _ in range(RUNS):
        times["quabel"].append(run_once(quabel))
        times["bare"].append(run_once(bare))
    print(f"spawn to exit, {RUNS} runs each, alternating")
    print(f"{'':22}{'wall median':>12}{'wall p95':>10}{'cpu median':>12}")
    medians = {}
    for name, label in (("quabel", "quabel read"),
                        ("bare", "bare C, same calls")):
        walls = [wall for wall, _ in times[name]]
        cpus = [cpu for _, cpu in times[name]]
        medians[name] = statistics.median(walls)
        print(f"{label:22}{medians[name]:9.2f} ms{p95(walls):7.2f} ms"
              f"{statistics.median(cpus):9.2f} ms")
    ratio = medians["quabel"] / medians["bare"]
    verdict = "met" if ratio <= GOAL else "MISSED"
    print(f"ratio {ratio:.2f}   goal <= {GOAL}: {verdict}")


def time_script(path, *options):
    return statistics.median(
        run_once([QUABEL, *options, "--script", path])[0]
        for _ in range(SCRIPT_RUNS))


def per_line():
    with tempfile.TemporaryDirectory() as folder:
        script = os.path.join(folder, "desk.quabel")
        empty = os.path.join(folder, "empty.quabel")
        with open(script, "w", encoding="utf-8") as file:
            for i in range(LINES):
                file.write(SCRIPT_CYCLE[i % len(SCRIPT_CYCLE)] + "\n")
        open(empty, "w", encoding="utf-8").close()
        print(f"\nscript of {LINES} lines ({len(SCRIPT_CYCLE)} commands in "
              f"turn), median of {SCRIPT_RUNS} runs")
        base = time_script(empty)
        for label, options in (("text", ()), ("--json", ("--json",))):
            total = time_script(script, *options)
            print(f"{label:8} total {total:8.1f} ms   per line "
                  f"{(total - base) / LINES * 1000:6.1f} us"
                  f"   (empty script {base:.2f} ms)")


if __name__ == "__main__":
    load = open("/proc/loadavg", encoding="ascii").read().split()[:3]
    print(f"load      {' '.join(load)} (1, 5, 15 min) before the run\n")
    compare_read()
    per_line()
