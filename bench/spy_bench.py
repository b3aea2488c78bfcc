#!/usr/bin/env python3
"""What the spy adds to a call on the simulated encoder.

Usage: spy_bench.py BUILD CALLS
Runs BUILD/bin/spy_call_probe on BUILD/bin/libQuabel.so directly, then on
BUILD/spy/libQuabel.so in front of it without a log and with one, each set-up
in turns, and prints the median time per call and what the spy added. Then
the same with an encoder monitor's host running (BUILD/bin/quabel serve):
the simulated encoder joins that host too, so both the direct call and the
call through the spy cross to it, and the difference is what the spy's
records to the monitor add.
"""
import contextlib
import os
import statistics
import subprocess
import sys
import tempfile

BUILD, CALLS = sys.argv[1], sys.argv[2]
PROBE = os.path.join(BUILD, "bin", "spy_call_probe")
QUABEL = os.path.join(BUILD, "bin", "quabel")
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


@contextlib.contextmanager
def monitor_host():
    """A host of the bench's own, in a runtime folder of its own, up once it
    says it is ready; ended by its process id."""
    with tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime,
                   QUABEL_ENCODER=f"bench-spy-{os.getpid()}")
        host = subprocess.Popen([QUABEL, "serve"], env=env,
                                stdout=subprocess.PIPE, text=True)
        try:
            host.stdout.readline()
            yield {k: env[k] for k in ("XDG_RUNTIME_DIR", "QUABEL_ENCODER")}
        finally:
            host.terminate()
            host.wait()


def with_monitor(turns):
    """Direct and through the spy, both on a monitor's host."""
    runs = {"direct, host": [], "spy, monitor": []}
    with monitor_host() as env:
        for _ in range(turns):
            runs["direct, host"].append(probe(SIMULATOR, **env))
            runs["spy, monitor"].append(
                probe(SPY, QUABEL_SPY_TARGET=SIMULATOR, **env))
    return runs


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
    runs.update(with_monitor(TURNS))
    functions = list(runs["direct"][0])
    medians = {name: {f: statistics.median(r[f] for r in results)
                      for f in functions}
               for name, results in runs.items()}
    print(f"ns per call, median of {TURNS} runs (each the median of 7 "
          f"rounds of {CALLS} calls); the log in {tempfile.gettempdir()}")
    print(f"{'':14}" + "".join(f"{name:>14}" for name in runs) +
          f"{'added':>10}{'added, log':>12}{'added, monitor':>16}")
    for f in functions:
        direct = medians["direct"][f]
        row = "".join(f"{medians[name][f]:>14.0f}" for name in runs)
        added = medians["spy, no log"][f] - direct
        added_log = medians["spy, log"][f] - direct
        added_monitor = medians["spy, monitor"][f] - medians["direct, host"][f]
        print(f"{f:14}{row}{added:>10.0f}{added_log:>12.0f}"
              f"{added_monitor:>16.0f}")
    worst = max(medians["spy, no log"][f] - medians["direct"][f]
                for f in functions)
    worst_log = max(medians["spy, log"][f] - medians["direct"][f]
                    for f in functions)
    print(f"most added: {worst / 1000:.2f} us without a log (goal < 5 us: "
          f"{'met' if worst < 5000 else 'missed'}), "
          f"{worst_log / 1000:.2f} us with it (goal < 50 us: "
          f"{'met' if worst_log < 50000 else 'missed'})")


main()
