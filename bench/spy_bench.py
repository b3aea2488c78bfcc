#!/usr/bin/env python3
"""What the spy adds to a call on the simulated encoder.

Usage: spy_bench.py BUILD CALLS
Runs BUILD/bin/spy_call_probe on BUILD/bin/libQuabel.so directly, then on
BUILD/spy/libQuabel.so in front of it without a log and with one, each set-up
in turns, and prints the median time per call and what the spy added.
"""
import os
import statistics
import subprocess
import sys
import tempfile

BUILD, CALLS = sys.argv[1], sys.argv[2]
PROBE = os.path.join(BUILD, "bin", "spy_call_probe")
SIMULATOR = os.path.abspath(os.path.join(BUILD, "bin", "libQuabel.so"))
SPY = os.path.abspath(os.path.join(BUILD, "spy", "libQuabel.so"))
TURNS = 5


def probe(library, **variables):
    env = dict(os.environ, **variables)
    out = subprocess.run([PROBE, library, CALLS], env=env, check=True,
                         capture_output=True, text=True).stdout
    return {name: float(ns) for name, ns in
            (line.split() for line in out.splitlines())}


def logged_probe():
    """Through the spy with a log, which goes when the run ends: a run
    writes some 70 MB."""
    with tempfile.TemporaryDirectory() as folder:
        return probe(SPY, QUABEL_SPY_TARGET=SIMULATOR,
                     QUABEL_SPY_LOG=os.path.join(folder, "spy-%p.jsonl"))


def main():
    setups = {
        "direct": lambda: probe(SIMULATOR),
        "spy, no log": lambda: probe(SPY, QUABEL_SPY_TARGET=SIMULATOR),
        "spy, log": logged_probe,
    }
    runs = {name: [] for name in setups}
    for _ in range(TURNS):
        for name, run in setups.items():
            runs[name].append(run())
    functions = list(runs["direct"][0])
    medians = {name: {f: statistics.median(r[f] for r in results)
                      for f in functions}
               for name, results in runs.items()}
    print(f"ns per call, median of {TURNS} runs (each the median of 7 "
          f"rounds of {CALLS} calls); the log in {tempfile.gettempdir()}")
    print(f"{'':14}" + "".join(f"{name:>14}" for name in setups) +
          f"{'added':>10}{'added, log':>12}")
    for f in functions:
        direct = medians["direct"][f]
        row = "".join(f"{medians[name][f]:>14.0f}" for name in setups)
        added = medians["spy, no log"][f] - direct
        added_log = medians["spy, log"][f] - direct
        print(f"{f:14}{row}{added:>10.0f}{added_log:>12.0f}")
    worst = max(medians["spy, no log"][f] - medians["direct"][f]
                for f in functions)
    worst_log = max(medians["spy, log"][f] - medians["direct"][f]
                    for f in functions)
    print(f"most added: {worst / 1000:.2f} us without a log (goal < 5 us: "
          f"{'met' if worst < 5000 else 'missed'}), "
          f"{worst_log / 1000:.2f} us with it (goal < 50 us: "
          f"{'met' if worst_log < 50000 else 'missed'})")


main()
