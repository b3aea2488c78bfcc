#!/usr/bin/env python3
"""A day at the desk through the Qt encoder monitor, printed, not asserted.

Usage: day_bench.py BUILD [CALLS]
BUILD/bin holds monitor_day_probe (the monitor as quabel-monitor runs it),
quabel, desk_load_probe and libQuabel.so; BUILD/spy/libQuabel.so is the spy.

1. Bulk: the monitor hosts the encoder; four programs (quabel --script
   loops, one of them through the spy, whose calls the monitor shows twice:
   the host's row and the spy's) make CALLS calls each at once. Per block of
   5,000 calls the monitor took: its CPU per call (utime + stime from
   /proc/PID/stat) and its resident memory. The time the monitor takes to
   answer a click on a row (queued behind what waits for the window, to the
   selected call's lines painted), in the first blocks and in the last.
   Goals: the last block's CPU per call within 1.2x of the first's; memory
   flat once the history is full, at most 600 B per kept call.
2. Trickle: one call every 0.2 s, 30 calls (and the port opened first), on
   a fresh monitor and on one that keeps 20,000 calls already: the
   monitor's CPU for them. Goal: within 1.2x of fresh.
"""
import contextlib
import os
import selectors
import subprocess
import sys
import tempfile
import time

BUILD = sys.argv[1]
CALLS = int(sys.argv[2]) if len(sys.argv) > 2 else 25000
BIN = os.path.join(BUILD, "bin")
PROBE = os.path.join(BIN, "monitor_day_probe")
QUABEL = os.path.join(BIN, "quabel")
LOAD = os.path.join(BIN, "desk_load_probe")
SIMULATOR = os.path.abspath(os.path.join(BIN, "libQuabel.so"))
SPY = os.path.abspath(os.path.join(BUILD, "spy", "libQuabel.so"))
BLOCK = 5000
KEPT = 20000
TICKS = os.sysconf("SC_CLK_TCK")
PATIENCE_S = 120


def cpu_ms(pid):
    """utime + stime of `pid`, in milliseconds."""
    with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000.0 / TICKS


def resident_mib(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def goal_line(what, ratio):
    verdict = "met" if ratio <= 1.2 else "MISSED"
    return f"  {what}: {ratio:.2f}   goal <= 1.2: {verdict}"


def report_blocks(blocks, ready_rss):
    """The bulk's verdicts, from blocks of (calls taken, CPU us per call,
    resident MiB, ...) and the resident memory at ready."""
    print(f"  resident at ready {ready_rss:.1f} MiB")
    if len(blocks) >= 2:
        first, last = blocks[0][1], blocks[-1][1]
        ratio = last / first if first > 0 else float("inf")
        print(goal_line("CPU per call, last block / first", ratio))
    full = [b for b in blocks if b[0] >= KEPT]
    if len(full) >= 2:
        print(f"  resident once {KEPT} calls are kept: {full[0][2]:.1f} MiB, "
              f"at the end {full[-1][2]:.1f} MiB")


def trickled(name, pid, run, settled):
    """The monitor `pid`'s CPU, in ms, for the trickle that `run` makes
    and until `settled` returns; printed beside its CPU idle for 6 s."""
    idle_from = cpu_ms(pid)
    time.sleep(6.0)
    idle = cpu_ms(pid) - idle_from
    start = cpu_ms(pid)
    run()
    settled()
    spent = cpu_ms(pid) - start
    print(f"  {name:12s} CPU for the 30 calls {spent:7.0f} ms"
          f"   (idle for 6 s before: {idle:.0f} ms)")
    return spent


def report_trickle(results):
    ratio = results["20,000 kept"] / max(results["fresh"], 1e-9)
    print(goal_line("after 20,000 / fresh", ratio))
    if "200 kept" in results:
        print(f"  after 20,000 / after 200: "
              f"{results['20,000 kept'] / max(results['200 kept'], 1e-9):.2f}")


class Monitor:
    """monitor_day_probe on a host name and runtime folder of its own, up
    once it says "ready"; ended by its process id."""

    def __init__(self, block):
        self.runtime = tempfile.TemporaryDirectory(prefix="bench-day-")
        os.chmod(self.runtime.name, 0o700)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime.name,
                        QUABEL_ENCODER=f"bench-day-{os.getpid()}-{block}",
                        BENCH_DAY_BLOCK=str(block))
        self.process = subprocess.Popen(
            [PROBE], env=self.env, stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
            bufsize=1)
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.process.stdout, selectors.EVENT_READ)
        self.taken = 0
        if self.line(60) != "ready":
            sys.exit("monitor_day_probe did not get ready")

    def line(self, timeout):
        if not self.selector.select(timeout):
            return None
        return self.process.stdout.readline().strip()

    def click(self):
        self.process.stdin.write("click\n")
        self.process.stdin.flush()

    def program_env(self):
        return {k: self.env[k] for k in ("XDG_RUNTIME_DIR", "QUABEL_ENCODER")}

    def close(self):
        self.process.terminate()
        self.process.wait()
        self.runtime.cleanup()


@contextlib.contextmanager
def monitor(block=BLOCK):
    watched = Monitor(block)
    try:
        yield watched
    finally:
        watched.close()


def script(folder, lines):
    """A desk's loop: reads, beeps and guest cards, `lines` calls."""
    cycle = ["read", "beep",
             "guest coID=74565 LockNo=01020A eTime=2612271200", "read"]
    path = os.path.join(folder, f"day-{lines}.quabel")
    with open(path, "w", encoding="ascii") as out:
        for i in range(lines):
            out.write(cycle[i % len(cycle)] + "\n")
    return path


def program(env, path, spied=False):
    command = [QUABEL, "--keep-going", "--script", path]
    env = dict(os.environ, **env)
    if spied:
        command[1:1] = ["--library", SPY]
        env["QUABEL_SPY_TARGET"] = SIMULATOR
    return subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def bulk(folder):
    path = script(folder, CALLS)
    # Each program opens the port once; the spy's calls show twice.
    expected = 5 * (CALLS + 1)
    print(f"bulk: 4 programs x {CALLS} calls at once, one through the spy "
          f"({expected} rows in all)")
    print("  block     calls   CPU us/call   resident MiB   heap MiB"
          "   calls/batch")
    with monitor() as watched:
        pid = watched.process.pid
        before_cpu, before_rss = cpu_ms(pid), resident_mib(pid)
        programs = [program(watched.program_env(), path, spied=(i == 3))
                    for i in range(4)]
        blocks, clicks = [], {"start": [], "end": []}
        last_cpu, last_taken, last_batches = before_cpu, 0, 0
        last_block = expected // BLOCK
        while True:
            line = watched.line(PATIENCE_S)
            if line is None:
                print("  the monitor took no more calls for "
                      f"{PATIENCE_S} s; stopping")
                break
            words = line.split()
            if words[0] == "click_ms":
                side = "start" if len(blocks) <= 3 else "end"
                clicks[side].append(words[1])
                continue
            taken, batches, heap = int(words[1]), int(words[3]), int(words[5])
            now_cpu, rss = cpu_ms(pid), resident_mib(pid)
            per_call = (now_cpu - last_cpu) * 1000.0 / (taken - last_taken)
            per_batch = (taken - last_taken) / max(batches - last_batches, 1)
            blocks.append((taken, per_call, rss, heap))
            print(f"  {len(blocks):5d} {taken:9d} {per_call:13.1f} "
                  f"{rss:14.1f} {heap / 1048576:12.1f} {per_batch:14.1f}")
            last_cpu, last_taken, last_batches = now_cpu, taken, batches
            if len(blocks) in (1, 2, 3) or len(blocks) in range(
                    last_block - 3, last_block):
                watched.click()
            if len(blocks) >= last_block:
                break
        for each in programs:
            each.wait()
        # The last clicks' answers, if they are still on their way.
        while len(clicks["end"]) < 3:
            line = watched.line(10)
            if line is None:
                break
            if line.startswith("click_ms"):
                clicks["end"].append(line.split()[1])
    report_blocks(blocks, before_rss)
    if len(blocks) >= 4:
        kept_from = blocks[0]
        kept_to = next(b for b in blocks if b[0] >= KEPT)
        calls = kept_to[0] - kept_from[0]
        resident = (kept_to[2] - kept_from[2]) * 1024 * 1024 / calls
        heap = (kept_to[3] - kept_from[3]) / calls
        verdict = "met" if heap <= 600 else "MISSED"
        print(f"  memory per kept call, from {kept_from[0]} to {kept_to[0]} "
              f"calls: heap in use {heap:.0f} B (resident {resident:.0f} B)"
              f"   goal <= 600 B: {verdict}")
    for side in ("start", "end"):
        print(f"  click answered at the {side}: "
              f"{', '.join(clicks[side]) or 'none'} ms")


def settle(watched, seconds=1.0):
    """Until the monitor has had `seconds` with nothing to take."""
    time.sleep(seconds)
    while watched.line(0) is not None:
        time.sleep(seconds)


def trickle(folder):
    fill = script(folder, KEPT + 1000)
    results = {}
    for name, calls_before in (("fresh", 0), ("20,000 kept", KEPT + 1000)):
        with monitor(block=1000) as watched:
            pid = watched.process.pid
            if calls_before:
                program(watched.program_env(), fill).wait()
                while True:
                    line = watched.line(PATIENCE_S)
                    if line is None or int(line.split()[1]) >= KEPT:
                        break
            settle(watched)
            results[name] = trickled(
                name, pid,
                lambda: subprocess.run(
                    [LOAD, "trickle", "30", "200"],
                    env=dict(os.environ, **watched.program_env()),
                    check=True, stdout=subprocess.DEVNULL),
                lambda: settle(watched, 0.5))
    report_trickle(results)


def main():
    with tempfile.TemporaryDirectory(prefix="bench-day-scripts-") as folder:
        bulk(folder)
        print("trickle: one ReadCard every 0.2 s, 30 calls")
        trickle(folder)


if __name__ == "__main__":
    main()
