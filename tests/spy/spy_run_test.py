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
