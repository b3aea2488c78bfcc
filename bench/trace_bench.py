#!/usr/bin/env python3
"""How long quabel replay and quabel diff take on 100,000 recorded calls,
and how much memory they hold. Figures only: nothing is asserted.

Usage: trace_bench.py BIN_FOLDER [CALLS]
"""
import os
import subprocess
import sys
import tempfile
import time

BIN, CALLS = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 100000
QUABEL = os.path.join(BIN, "quabel")
ENV = dict(os.environ, QUABEL_ENCODER="private", LC_ALL="C.UTF-8")
# What a desk does all day: read a card, decode it, write one.
ROUND = ["read", "lock-no coID=74565 cardHexStr={card}",
         "guest coID=74565 LockNo=0315 eTime=2612271200 issueTime=2612261200",
         "version"]


def run(*args, stdin=None, stdout=subprocess.DEVNULL):
    """Seconds taken (wall clock and processor) and the largest resident
    memory (MiB) of one run. Beside other work the wall clock says little:
    the processor time is the run's own. The memory is GNU time's word for
    quabel alone: a child of this script counts this script's own image,
    about 14 MiB, from before it became quabel."""
    with tempfile.NamedTemporaryFile("r") as measured:
        started = time.perf_counter()
        process = subprocess.Popen(
            ["/usr/bin/time", "-f", "%M", "-o", measured.name, QUABEL, *args],
            env=ENV, stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        took = time.perf_counter() - started
        memory = int(measured.read().split()[-1]) / 1024
    cpu = usage.ru_utime + usage.ru_stime
    return (f"{took:6.2f} s wall {cpu:6.2f} s cpu", memory,
            os.waitstatus_to_exitcode(status))


def main():
    folder = tempfile.mkdtemp(prefix="trace-bench-")
    card = subprocess.run([QUABEL, "--json", "read"], env=ENV,
                          capture_output=True, check=True).stdout
    card = card.decode().split('"cardHexStr":{"text":"')[1].split('"')[0]
    script = os.path.join(folder, "desk.quabel")
    with open(script, "w", encoding="utf-8") as file:
        for i in range(CALLS // len(ROUND) + 1):
            for line in ROUND:
                file.write(line.format(card=card) + "\n")
    traces = []
    for name in ("a.jsonl", "b.jsonl"):
        path = os.path.join(folder, name)
        with open(path, "wb") as out:
            took, memory, _ = run("--json", "--script", script,
                                  stdout=out)
        traces.append(path)
        size = os.path.getsize(path) / (1 << 20)
        print(f"quabel --json --script   {took}  {memory:6.1f} MiB  "
              f"({CALLS} lines, trace {size:.1f} MiB)")
    took, memory, status = run("replay", traces[0])
    print(f"quabel replay            {took}  {memory:6.1f} MiB  "
          f"(exit {status})")
    took, memory, status = run("replay", "--cards", traces[0])
    print(f"quabel replay --cards    {took}  {memory:6.1f} MiB  "
          f"(exit {status})")
    for label, pair in (("same length", traces),
                        ("a trace, itself", [traces[0], traces[0]])):
        took, memory, status = run("diff", *pair)
        print(f"quabel diff ({label:15}) {took}  {memory:6.1f} MiB  "
              f"(exit {status})")
    half = os.path.join(folder, "half.jsonl")
    with open(traces[0], "rb") as source, open(half, "wb") as out:
        for i, line in enumerate(source):
            if i < CALLS // 2:
                out.write(line)
    took, memory, status = run("diff", half, traces[1])
    print(f"quabel diff (half a trace)  {took}  {memory:6.1f} MiB  "
          f"(exit {status})")
    for path in (*traces, script, half):
        os.remove(path)
    os.rmdir(folder)


main()
