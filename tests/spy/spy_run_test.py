#!/usr/bin/env python3
"""The built spy in front of the simulated encoder, under real programs.

Usage: spy_run_test.py CASE SPY SIMULATOR PROGRAM
CASE picks the story below; SPY and SIMULATOR are the two libQuabel.so
files; PROGRAM is the C example (my-desk) or quabel (every other story).
Exits 0 when every check holds, else prints what failed and exits 1.
"""
import glob
import json
import os
import re
import selectors
import shutil
import subprocess
import sys
import tempfile

CASE, SPY, SIMULATOR, PROGRAM = sys.argv[1:5]
SPY_STATUS = -100
ALL_NINE = ["initializeUSB", "Buzzer", "ReadCard", "GuestCard", "CardErase",
            "GetCardTypeByCardDataStr", "GetGuestLockNoByCardDataStr",
            "GetGuestETimeByCardDataStr", "GetDLLVersion"]
# Each of the nine (the decode commands read the card first).
EVERY_CALL = """open
beep
read
guest coID=74565 LockNo=0315 eTime=2612271200
type
lock-no coID=74565
checkout coID=74565
erase coID=74565
version
"""


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def run(args, folder, stdin=None, **variables):
    """Exit status, output and error of PROGRAM with the spy's variables."""
    env = dict(os.environ, LC_ALL="C.UTF-8",
               QUABEL_SPY_LOG=os.path.join(folder, "spy-%p.jsonl"))
    env.pop("QUABEL_SPY_TARGET", None)
    env.update(variables)
    done = subprocess.run([PROGRAM] + args, input=stdin, env=env,
                          capture_output=True, timeout=120, check=False)
    return (done.returncode, done.stdout.decode("utf-8"),
            done.stderr.decode("utf-8"))


def log_of(folder):
    """The one log the run left, its process id and its records."""
    logs = glob.glob(os.path.join(folder, "spy-*.jsonl"))
    check(len(logs) == 1, f"one log, not {logs}")
    pid = int(re.fullmatch(r"spy-(\d+)\.jsonl",
                           os.path.basename(logs[0])).group(1))
    # Calls and what they carried, for its user's eyes only, whatever the
    # program's umask.
    mode = os.stat(logs[0]).st_mode
    check(mode & 0o077 == 0, f"the log is its user's alone: {oct(mode)}")
    with open(logs[0], encoding="utf-8") as log:
        text = log.read()
    check(text.endswith("\n"), "the log ends with a line break")
    return pid, [json.loads(line) for line in text.split("\n")[:-1]]


def check_fields(records, pid, program, library):
    """What every record holds, whoever called."""
    for number, record in enumerate(records, start=1):
        check(record["seq"] == number, f"{record}: sequence {number}")
        check(record["pid"] == pid, f"{record}: the process id {pid}")
        check(isinstance(record["tid"], int) and record["tid"] > 0,
              f"{record}: a thread id")
        check(record["program"] == program, f"{record}: program {program}")
        check(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}",
                           record["start"]), f"{record}: start time")
        check(record["ms"] >= 0, f"{record}: a duration")
        check(record["library"] == library, f"{record}: library {library}")
        check(record["dropped"] == 0, f"{record}: nothing dropped")
        first = record["trace"][0]
        check(re.match(r"\d\d:\d\d:\d\d\.\d{3}  " + record["function"] +
                       " = " + str(record["status"]), first),
              f"{record}: the trace's first line")
        for name, value in record["outputs"].items():
            check(any(line.startswith(f"    {name} -> ")
                      for line in record["trace"][1:]),
                  f"{record}: the trace shows the output {name}")
            check(bytes.fromhex(value["hex"]).decode("gb2312") ==
                  value["text"], f"{record}: {name}'s bytes in hex")


def my_desk():
    with tempfile.TemporaryDirectory() as folder:
        status, out, err = run([], folder,
                               LD_LIBRARY_PATH=os.path.dirname(SPY),
                               QUABEL_SPY_TARGET=SIMULATOR)
        check(status == 0, f"my_desk exits 0, not {status}: {err}")
        pid, records = log_of(folder)
    check([r["function"] for r in records] == [
        "GetDLLVersion", "initializeUSB", "ReadCard", "GuestCard",
        "GetCardTypeByCardDataStr", "GetGuestLockNoByCardDataStr",
        "GetGuestETimeByCardDataStr"], "every call of the example, in order")
    check_fields(records, pid, os.path.basename(PROGRAM), SIMULATOR)
    for record in records:
        check(record["forwarded"] and record["status"] == 0 and
              record["meaning"] == "Success", f"{record}: forwarded, 0")
    guest = records[3]
    check(guest["args"]["LockNo"]["text"] == "0315" and
          guest["args"]["coID"] == guest_hotel(records[2]),
          f"{guest}: what the example passed")
    lock_no = records[5]["outputs"]["LockNo"]["text"]
    check(f"lock number: {lock_no}" in out,
          f"the example printed the lock number the log holds: {out}")


def guest_hotel(read_record):
    return read_record["decoded"]["coID"]


def quabel():
    with tempfile.TemporaryDirectory() as folder:
        status, out, err = run(["--json", "--library", SPY, "--script", "-"],
                               folder, stdin=EVERY_CALL.encode(),
                               QUABEL_SPY_TARGET=SIMULATOR)
        check(status == 0, f"quabel exits 0, not {status}: {err}")
        pid, records = log_of(folder)
    seen = [json.loads(line) for line in out.split("\n")[:-1]]
    functions = [r["function"] for r in records]
    check(functions == [c["function"] for c in seen],
          f"every call quabel made, in order: {functions}")
    check(set(functions) == set(ALL_NINE), f"all nine: {functions}")
    check_fields(records, pid, os.path.basename(PROGRAM), SIMULATOR)
    # What quabel saw through the spy is what the spy recorded.
    for record, call in zip(records, seen):
        for key in ("function", "args", "called", "status", "outputs",
                    "decoded"):
            check(record[key] == call[key],
                  f"{key}: the spy has {record[key]}, quabel {call[key]}")


def next_line(stream, what):
    with selectors.DefaultSelector() as selector:
        selector.register(stream, selectors.EVENT_READ)
        check(selector.select(120), f"{what} answers")
    return stream.readline().decode("utf-8")


def watched():
    """quabel, with the spy in front of the simulated encoder that joins a
    host: quabel watch shows each call twice, as the host served it and as
    the spy saw it, the spy's row with its thread and its log's meaning."""
    with tempfile.TemporaryDirectory() as folder:
        desk = {"XDG_RUNTIME_DIR": folder,
                "QUABEL_ENCODER": f"spy-watched-{os.getpid()}"}
        env = dict(os.environ, LC_ALL="C.UTF-8", **desk)
        host = subprocess.Popen([PROGRAM, "serve"], env=env, bufsize=0,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        watch = None
        try:
            check("is ready" in next_line(host.stdout, "quabel serve"),
                  "the host is ready")
            watch = subprocess.Popen([PROGRAM, "watch", "--json"], env=env,
                                     bufsize=0, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
            check("watching" in next_line(watch.stderr, "quabel watch"),
                  "the watch joined")
            check(run(["sim", "put", "none"], folder, **desk)[0] == 0,
                  "no card in the field")
            status, _, err = run(
                ["--library", SPY, "--script", "-"], folder,
                stdin=b"open\nguest coID=74565 LockNo=0315 eTime=2612271200\n",
                QUABEL_SPY_TARGET=SIMULATOR, **desk)
            check(status == 1, f"the guest card fails: {status} {err}")
            _, records = log_of(folder)
            calls = []
            while len([c for c in calls if c["through"] == "spy"]) < 2:
                line = json.loads(next_line(watch.stdout, "the watch"))
                if "function" in line:
                    calls.append(line)
        finally:
            for process in (watch, host):
                if process is not None:
                    process.terminate()
                    process.communicate(timeout=120)
    check([(r["function"], r["status"]) for r in records] ==
          [("initializeUSB", 0), ("GuestCard", -3)], f"the log: {records}")
    for record in records:
        rows = [c for c in calls if c["function"] == record["function"]]
        check([c["through"] for c in rows] == ["host", "spy"],
              f"served by the host, then seen by the spy: {rows}")
        host_row, spy_row = rows
        check(spy_row["tid"] == record["tid"] and
              spy_row["pid"] == record["pid"] == host_row["pid"],
              f"{spy_row}: the process and thread of the log's {record}")
        check(spy_row["meaning"] == record["meaning"] ==
              host_row["meaning"] and spy_row["status"] ==
              record["status"] == host_row["status"],
              f"one status, one meaning: {host_row}, {spy_row}, {record}")
    check(records[1]["meaning"] == "No card in the field",
          f"the simulator's meaning of -3: {records[1]}")


# A program of the desk's driven line by line: each line on its standard
# input is one call through the library named in argv[1], initializeUSB(1)
# or, for "beep", Buzzer(1, 1), answered with its status on standard output.
CALLER = """
import ctypes, sys
library = ctypes.CDLL(sys.argv[1])
for line in sys.stdin:
    if line == "beep\\n":
        print(library.Buzzer(1, 1), flush=True)
    else:
        print(library.initializeUSB(1), flush=True)
"""
TEST_DOUBLE = os.path.join(os.path.dirname(SIMULATOR), "..", "test_doubles",
                           "libquabel_test_double.so")


def sanitizer_runtimes(library):
    """The sanitizers' runtimes `library` was built with, which a program
    built without them must load first."""
    listed = subprocess.run(["ldd", library], capture_output=True, text=True,
                            check=True).stdout
    return [match.group(1) for match in
            re.finditer(r"=> (\S*/lib(?:asan|ubsan)\.so\S*)", listed)]


def caller(folder, **variables):
    """A process that calls through the spy when told, in front of the
    test double (which joins no host), its log in `folder`."""
    env = dict(os.environ, LC_ALL="C.UTF-8", XDG_RUNTIME_DIR=folder,
               QUABEL_SPY_LOG=os.path.join(folder, "spy-%p.jsonl"),
               QUABEL_SPY_TARGET=TEST_DOUBLE, **variables)
    runtimes = sanitizer_runtimes(SPY)
    if runtimes:
        env["LD_PRELOAD"] = " ".join(runtimes)
    # With no mask at all, the log must still be the user's alone.
    return subprocess.Popen([sys.executable, "-c", CALLER, SPY], env=env,
                            umask=0, bufsize=0, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE)


def call(process, line=b"open\n"):
    process.stdin.write(line)
    check(next_line(process.stdout, "the caller") == "0\n",
          f"{line} answers 0")


def host_and_watch(folder, name):
    """quabel serve under `name`, and quabel watch --json joined to it."""
    env = dict(os.environ, LC_ALL="C.UTF-8", XDG_RUNTIME_DIR=folder,
               QUABEL_ENCODER=name)
    host = subprocess.Popen([PROGRAM, "serve"], env=env, bufsize=0,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    check("is ready" in next_line(host.stdout, "quabel serve"),
          "the host is ready")
    watch = subprocess.Popen([PROGRAM, "watch", "--json"], env=env, bufsize=0,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    check("watching" in next_line(watch.stderr, "quabel watch"),
          "the watch joined")
    return host, watch


def spy_rows(watch, pid):
    """The watch's rows of the spy, as they come."""
    while True:
        row = json.loads(next_line(watch.stdout, "the watch"))
        if row.get("through") == "spy":
            check(row["pid"] == pid, f"{row}: made by process {pid}")
            yield row


def end(*processes):
    """Ends each process still running: a caller at the end of its input,
    a host or a watch by its own process id."""
    for process in processes:
        if process is None or process.returncode is not None:
            continue
        try:
            if process.stdin is None:
                process.terminate()
            process.communicate(timeout=120)
        finally:
            # Whatever went wrong above, nothing is left running.
            if process.poll() is None:
                process.kill()
                process.wait()


def no_monitor():
    """With no monitor the calls go on; the records that could not reach
    one are counted, and the first that does says how many were lost."""
    with tempfile.TemporaryDirectory() as folder:
        name = f"spy-alone-{os.getpid()}"
        program = caller(folder, QUABEL_ENCODER=name)
        host = watch = None
        try:
            lonely = 20
            for _ in range(lonely):
                call(program)
            host, watch = host_and_watch(folder, name)
            # The spy looks for a monitor again after a while, not at each
            # call: call until a record arrives.
            made = lonely
            seen = []
            with selectors.DefaultSelector() as selector:
                selector.register(watch.stdout, selectors.EVENT_READ)
                while not seen:
                    check(made < 10000, "a record reaches the monitor")
                    call(program)
                    made += 1
                    while not seen and selector.select(0.05):
                        row = json.loads(watch.stdout.readline())
                        if row.get("through") == "spy":
                            seen.append(row)
            call(program, b"beep\n")
            rows = spy_rows(watch, program.pid)
            while seen[-1]["function"] != "Buzzer":
                seen.append(next(rows))
        finally:
            end(program, watch, host)
        pid, records = log_of(folder)
    check(pid == program.pid and len(records) == made + 1,
          f"the log holds every call: {len(records)} of {made + 1}")
    # Lost: the calls before the monitor came, and those made before the
    # spy looked again; from the first through, every one.
    first = seen[0]
    check(first["dropped"] >= lonely and
          first["dropped"] + len(seen) == len(records),
          f"the first record through counts those lost before it: {first},"
          f" then {len(seen)} of {len(records)} through")
    check(all(r["dropped"] == 0 for r in seen[1:]), f"then none lost: {seen}")


def private_sends_nothing():
    """A program on the private encoder feeds no monitor: the first
    record the desk's monitor sees is the next program's."""
    with tempfile.TemporaryDirectory() as folder:
        name = f"spy-private-{os.getpid()}"
        host, watch = host_and_watch(folder, name)
        alone = joined = None
        try:
            alone = caller(folder, QUABEL_ENCODER="private")
            for _ in range(3):
                call(alone)
            end(alone)
            joined = caller(folder, QUABEL_ENCODER=name)
            call(joined)
            first = next(spy_rows(watch, joined.pid))
        finally:
            end(alone, joined, watch, host)
    check(first["function"] == "initializeUSB" and first["dropped"] == 0,
          f"the joined program's call, none lost: {first}")


def default_target():
    """Renamed: the simulator as libQuabel.real.so beside the spy."""
    with tempfile.TemporaryDirectory() as folder:
        os.mkdir(os.path.join(folder, "lib"))
        spy = os.path.join(folder, "lib", "libQuabel.so")
        real = os.path.join(folder, "lib", "libQuabel.real.so")
        shutil.copy(SPY, spy)
        shutil.copy(SIMULATOR, real)
        status, out, err = run(["--json", "--library", spy, "version"],
                               folder)
        check(status == 0, f"quabel exits 0, not {status}: {err}")
        pid, records = log_of(folder)
    check(len(records) == 1, "one call")
    check_fields(records, pid, os.path.basename(PROGRAM), real)
    check(records[0]["outputs"]["version"]["text"].startswith("模拟发卡器"),
          f"{records[0]}: the simulator's version")


def refused(target, reason):
    """Every call answers the spy's status; the reason is said once."""
    with tempfile.TemporaryDirectory() as folder:
        status, out, err = run(["--json", "--library", SPY, "--keep-going",
                                "--no-open", "--script", "-"], folder,
                               stdin=b"version\nbeep\nversion\n",
                               QUABEL_SPY_TARGET=target)
        check(status == 1, f"quabel exits 1, not {status}: {err}")
        check(err.count("quabel spy: ") == 1 and reason in err and
              err.count(f"every call returns {SPY_STATUS}") == 1,
              f"{reason!r} said once in: {err}")
        seen = [json.loads(line) for line in out.split("\n")[:-1]]
        check([c["status"] for c in seen] == [SPY_STATUS] * 3,
              f"every call gave {SPY_STATUS}: {seen}")
        pid, records = log_of(folder)
    check_fields(records, pid, os.path.basename(PROGRAM), "")
    check([("spyError" in r) for r in records] == [True, False, False],
          "the reason in the first record only")
    check(reason in records[0]["spyError"], f"{records[0]}: names {reason}")
    for record in records:
        check(not record["forwarded"], f"{record}: not forwarded")


STORIES = {
    "my-desk": my_desk,
    "quabel": quabel,
    "watched": watched,
    "no-monitor": no_monitor,
    "private-sends-nothing": private_sends_nothing,
    "default-target": default_target,
    "missing-target": lambda: refused("/nonexistent/libQuabel.so",
                                      "/nonexistent/libQuabel.so"),
    "target-lacks-a-function": lambda: refused(
        os.path.join(os.path.dirname(SIMULATOR), "..", "test_doubles",
                     "libquabel_test_double_without_etime.so"),
        "GetGuestETimeByCardDataStr"),
    "target-is-the-spy": lambda: refused(SPY, "is the spy itself"),
}

try:
    STORIES[CASE]()
except AssertionError as failure:
    print(f"{CASE}: {failure}")
    sys.exit(1)
print(f"{CASE}: ok")
