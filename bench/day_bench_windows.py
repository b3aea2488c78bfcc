#!/usr/bin/env python3
"""A day at the desk through the Win32 encoder monitor under wine64, printed,
not asserted. Run inside a Wine prefix and an X screen of its own
(scripts/wine-session), as scripts/bench-day does.

Usage: day_bench_windows.py WINDOWS_BUILD [CALLS]
WINDOWS_BUILD/bin holds quabel-monitor.exe, quabel.exe, desk_load_probe.exe
and Quabel.DLL (the simulated encoder); WINDOWS_BUILD/spy/Quabel.DLL is the
spy.

1. Bulk: the monitor hosts the encoder that QUABEL_ENCODER names; four
   programs (quabel.exe --script loops, one of them through the spy, whose
   calls the monitor shows twice) make CALLS calls each, in blocks: each
   block is the four programs at once making a quarter of 5,000 calls.
   After each block, once the monitor's CPU has stopped rising: its CPU per
   call (utime + stime of its process) and its resident memory. Goals: the
   last block's CPU per call within 1.2x of the first's; resident memory
   flat once the history is full.
2. Trickle: one call every 0.2 s, 30 calls, on a fresh monitor, on one
   that keeps 200 calls (more than its list shows at once, so that it
   scrolls) and on one that keeps 20,000 calls already: the monitor's CPU
   for them. Goal: within 1.2x of fresh.

The Qt probe's click timing has no counterpart here: nothing of ours runs
inside the Win32 monitor to see the click's lines painted.
"""
import contextlib
import os
import subprocess
import sys
import tempfile
import time

from day_bench import (cpu_ms, report_blocks, report_trickle, resident_mib,
                       script, trickled)

BUILD = sys.argv[1]
CALLS = int(sys.argv[2]) if len(sys.argv) > 2 else 25000
BIN = os.path.abspath(os.path.join(BUILD, "bin"))
WINE = "/usr/lib/wine/wine64"
MONITOR = os.path.join(BIN, "quabel-monitor.exe")
QUABEL = os.path.join(BIN, "quabel.exe")
LOAD = os.path.join(BIN, "desk_load_probe.exe")
SIMULATOR = "Z:" + os.path.join(BIN, "Quabel.DLL").replace("/", "\\")
SPY = "Z:" + os.path.abspath(os.path.join(BUILD, "spy", "Quabel.DLL")).replace(
    "/", "\\")
BLOCK = 5000
KEPT = 20000
PATIENCE_S = 120


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def settle(pid, quiet_s=1.0, patience_s=PATIENCE_S):
    """Until `pid`'s CPU has not risen for `quiet_s`."""
    deadline = time.monotonic() + patience_s
    last = cpu_ms(pid)
    while time.monotonic() < deadline:
        time.sleep(quiet_s)
        now = cpu_ms(pid)
        if now == last:
            return
        last = now


class Monitor:
    """quabel-monitor.exe hosting an encoder name of its own, up once a
    control call through that name answers; ended by its process id."""

    def __init__(self):
        self.env = dict(os.environ, WINEDEBUG="-all",
                        QUABEL_ENCODER=f"bench-day-{os.getpid()}-"
                                       f"{time.monotonic_ns()}")
        self.process = subprocess.Popen(
            [WINE, MONITOR], env=self.env, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                sys.exit(f"quabel-monitor.exe ended ({self.process.returncode})")
            asked = subprocess.run([WINE, QUABEL, "sim", "cards"], env=self.env,
                                   stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, check=False)
            if asked.returncode == 0:
                break
        else:
            sys.exit("quabel-monitor.exe did not host its encoder in 60 s")
        settle(self.process.pid)

    def close(self):
        self.process.terminate()
        self.process.wait()


@contextlib.contextmanager
def monitor():
    watched = Monitor()
    try:
        yield watched
    finally:
        watched.close()


def program(env, path, spied=False):
    command = [WINE, QUABEL, "--keep-going", "--script", windows_path(path)]
    env = dict(env)
    if spied:
        command[2:2] = ["--library", SPY]
        env["QUABEL_SPY_TARGET"] = SIMULATOR
    return subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def bulk(folder):
    per_program = BLOCK // 4
    blocks = max(CALLS // per_program, 1)
    path = script(folder, per_program)
    print(f"bulk: 4 programs x {blocks * per_program} calls, in {blocks} "
          f"blocks of {per_program} each at once, one through the spy "
          f"(whose calls show twice)")
    print("  block     calls   CPU us/call   resident MiB")
    with monitor() as watched:
        pid = watched.process.pid
        ready_rss = resident_mib(pid)
        results = []
        last_cpu = cpu_ms(pid)
        for block in range(1, blocks + 1):
            programs = [program(watched.env, path, spied=(i == 3))
                        for i in range(4)]
            for each in programs:
                each.wait()
            settle(pid)
            now_cpu, rss = cpu_ms(pid), resident_mib(pid)
            # Each program also opens the port; the spy's rows come twice.
            rows = 5 * (per_program + 1)
            per_call = (now_cpu - last_cpu) * 1000.0 / rows
            results.append((block * rows, per_call, rss))
            print(f"  {block:5d} {block * rows:9d} {per_call:13.1f} "
                  f"{rss:14.1f}")
            last_cpu = now_cpu
    report_blocks(results, ready_rss)


def trickle(folder):
    results = {}
    # A screenful kept apart from fresh: a list longer than its window
    # scrolls with every new row, which one that fits does not.
    for name, calls_before in (("fresh", 0), ("200 kept", 200),
                               ("20,000 kept", KEPT + 1000)):
        with monitor() as watched:
            pid = watched.process.pid
            if calls_before:
                program(watched.env, script(folder, calls_before)).wait()
                settle(pid)
            results[name] = trickled(
                name, pid,
                lambda: subprocess.run([WINE, LOAD, "trickle", "30", "200"],
                                       env=watched.env, check=True,
                                       stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL),
                lambda: settle(pid, 0.5))
    report_trickle(results)


def main():
    with tempfile.TemporaryDirectory(prefix="bench-day-windows-") as folder:
        bulk(folder)
        print("trickle: one ReadCard every 0.2 s, 30 calls")
        trickle(folder)


if __name__ == "__main__":
    main()
