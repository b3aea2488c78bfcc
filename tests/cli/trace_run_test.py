#!/usr/bin/env python3
"""quabel replay and quabel diff on traces of real runs.

Usage: trace_run_test.py STORY QUABEL SPY SIMULATED_ENCODER MY_DESK [WALK]
The C example, or the demo window walked through by WALK, runs under the
spy in front of the simulated encoder, and its logs are replayed and
compared. Exits 0 when every check holds, else prints what failed and
exits 1.
"""
import contextlib
import json
import os
import selectors
import shutil
import subprocess
import sys
import tempfile

STORY, QUABEL, SPY, ENCODER, MY_DESK = sys.argv[1:6]
WALK = sys.argv[6] if len(sys.argv) > 6 else None
PATIENCE = 60  # guards against a hang; nothing here is measured


def check(condition, what):
    if not condition:
        raise AssertionError(what)


class Folder:
    """A runtime folder and host name of this story's own."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="trace-run-")
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.path,
                        QUABEL_ENCODER="private", LC_ALL="C.UTF-8")

    def file(self, name):
        return os.path.join(self.path, name)

    def my_desk(self, log, *args):
        env = dict(self.env, LD_LIBRARY_PATH=os.path.dirname(SPY),
                   QUABEL_SPY_TARGET=ENCODER, QUABEL_SPY_LOG=self.file(log))
        done = subprocess.run([MY_DESK, *args], env=env, capture_output=True,
                              timeout=PATIENCE, check=False)
        check(done.returncode == 0, f"my_desk {args}: {done.stderr!r}")
        return self.file(log)

    def quabel(self, *args, env=None, stdin=None):
        done = subprocess.run([QUABEL, *args], env=env or self.env,
                              input=stdin, capture_output=True,
                              timeout=PATIENCE, check=False)
        return (done.returncode, done.stdout.decode("utf-8"),
                done.stderr.decode("utf-8"))


def replay_as_recorded(folder):
    log = folder.my_desk("run.jsonl")
    status, out, err = folder.quabel("replay", "--cards", log)
    check(status == 0, f"exit 0, not {status}: {out}{err}")
    check("7 of 7 calls answered as recorded" in out, out)
    # With --json, one object per call, both sides.
    status, out, err = folder.quabel("replay", "--cards", "--json", log)
    rows = [json.loads(line) for line in out.splitlines()]
    check(status == 0 and len(rows) == 7 and all(r["same"] for r in rows),
          f"every call the same: {out}{err}")
    guest = rows[3]
    check(guest["function"] == "GuestCard" and
          guest["recorded"]["outputs"] == guest["now"]["outputs"],
          "the card written, recorded and now")


@contextlib.contextmanager
def fresh_host(folder):
    """A host of this story's own name, ready; the environment that joins
    it."""
    env = dict(folder.env, QUABEL_ENCODER=f"trace-run-{os.getpid()}")
    host = subprocess.Popen([QUABEL, "serve"], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    try:
        with selectors.DefaultSelector() as selector:
            selector.register(host.stdout, selectors.EVENT_READ)
            check(selector.select(PATIENCE), "the host says it is ready")
        check("ready" in host.stdout.readline().decode("utf-8"), "ready line")
        yield env
    finally:
        host.terminate()
        host.wait(PATIENCE)


def replay_fails_once(folder, log, line, calls):
    """On a fresh host with one GuestCard fault set from outside, replay
    names exactly that call, the record's line `line` of `calls`."""
    with fresh_host(folder) as env:
        status, _, err = folder.quabel("sim", "fail-next", "GuestCard", "-3",
                                       env=env)
        check(status == 0, f"fail-next set: {err}")
        status, out, err = folder.quabel("replay", "--cards", log, env=env)
    check(status == 1, f"exit 1, not {status}: {out}{err}")
    named = [text for text in out.splitlines() if text.startswith("line ")]
    check(named == [f"line {line}: GuestCard answered otherwise"],
          f"exactly the GuestCard: {out}")
    check("status recorded: 0  (Success)" in out and
          "status now:      -3" in out, f"both statuses: {out}")
    check(f"{calls - 1} of {calls} calls answered as recorded, 1 otherwise"
          in out, out)


def replay_names_the_failed_call(folder):
    """A fresh host, one fault set from outside: exactly that call."""
    replay_fails_once(folder, folder.my_desk("run.jsonl"), 4, 7)


def replay_one_process(folder):
    """Two runs in one log: --process replays one run's calls alone."""
    log = folder.my_desk("both.jsonl")
    folder.my_desk("both.jsonl", "0316")
    with open(log, encoding="utf-8") as file:
        pids = [json.loads(line)["pid"] for line in file]
    first, second = pids[0], pids[-1]
    check(len(pids) == 14 and first != second and
          pids == [first] * 7 + [second] * 7, f"two runs of 7: {pids}")
    for pid, room in ((first, "0315"), (second, "0316")):
        status, out, err = folder.quabel("replay", "--cards", "--json",
                                         "--process", str(pid), log)
        rows = [json.loads(line) for line in out.splitlines()]
        check(status == 0 and [r["line"] for r in rows] ==
              [i + 1 for i, p in enumerate(pids) if p == pid] and
              all(r["same"] for r in rows), f"process {pid}: {out}{err}")
        guest = [r for r in rows if r["function"] == "GuestCard"]
        check(len(guest) == 1 and
              guest[0]["recorded"]["args"]["LockNo"]["text"] == room,
              f"process {pid} wrote room {room}: {guest}")
    absent = max(pids) + 1
    status, out, err = folder.quabel("replay", "--process", str(absent), log)
    check(status == 2 and f"no call of process {absent}" in err,
          f"a process the log lacks: {status} {out}{err}")


NINE = {"initializeUSB", "Buzzer", "ReadCard", "GuestCard", "CardErase",
        "GetCardTypeByCardDataStr", "GetGuestLockNoByCardDataStr",
        "GetGuestETimeByCardDataStr", "GetDLLVersion"}


def demo_window_walk(folder):
    """The demo window clicked through once under the spy: its log replays
    as recorded on a fresh encoder, and a fault set on a fresh host names
    exactly that call."""
    check(WALK is not None, "the walk program is given")
    log = folder.file("window.jsonl")
    env = dict(folder.env, QT_QPA_PLATFORM="offscreen",
               QUABEL_SPY_TARGET=ENCODER, QUABEL_SPY_LOG=log,
               ASAN_OPTIONS="detect_leaks=0")
    done = subprocess.run([WALK, "--library", SPY], env=env,
                          capture_output=True, timeout=PATIENCE, check=False)
    walked = done.stdout.decode("utf-8")
    check(done.returncode == 0, f"the walk: {walked}{done.stderr!r}")
    check("Button1: 打开USB成功" in walked, f"the port opened: {walked}")
    with open(log, encoding="utf-8") as file:
        functions = [json.loads(line)["function"] for line in file]
    check(set(functions) == NINE, f"every function called: {functions}")
    calls = len(functions)
    status, out, err = folder.quabel("replay", "--cards", log)
    check(status == 0, f"exit 0, not {status}: {out}{err}")
    check(f"{calls} of {calls} calls answered as recorded" in out, out)
    check(functions.count("GuestCard") == 1, f"one guest card: {functions}")
    replay_fails_once(folder, log, functions.index("GuestCard") + 1, calls)


def diff_of_two_runs(folder):
    first = folder.my_desk("first.jsonl")
    second = folder.my_desk("second.jsonl")
    other_room = folder.my_desk("other.jsonl", "0316")
    status, out, err = folder.quabel("diff", first, second)
    check(status == 0, f"two runs the same once masked, not {status}: {out}{err}")
    check(out.startswith("quabel diff: the same; 7 rows in A, 7 rows in B"),
          out)
    status, out, err = folder.quabel("diff", "--no-mask", first, second)
    check(status == 1 and "    pid\n" in out and "    start\n" in out,
          f"unmasked, the runs differ in pid and time: {out}{err}")

    status, out, err = folder.quabel("diff", first, other_room)
    check(status == 1, f"exit 1, not {status}: {out}{err}")
    check("A line 4, B line 4: GuestCard" in out, f"the guest card: {out}")
    for field in ("args.LockNo", "outputs.cardHexStr"):
        check(f"    {field}\n" in out, f"shows {field}: {out}")
    check('"0315" [30 33 31 35]' in out and '"0316" [30 33 31 36]' in out,
          f"both lock numbers, as text and bytes: {out}")
    check("diff: 4 calls differ, 0 only in A, 0 only in B" in out,
          f"the card written and its three decodes: {out}")
    status, out, _ = folder.quabel("diff", "--json", first, other_room)
    rows = [json.loads(line) for line in out.splitlines()]
    fields = [d["field"] for d in rows[0]["differences"]]
    check(status == 1 and "args.LockNo" in fields, f"JSON differences: {out}")
    check(rows[-1]["summary"]["different"] == 4, f"the summary: {out}")
    status, out, _ = folder.quabel("diff", "--mask", "LockNo", "--mask",
                                   "cardHexStr", "--mask", "decoded", first,
                                   other_room)
    check(status == 0, f"the lock number masked: {out}")


def diff_finds_missing_calls(folder):
    """A call left out is shown as such, not as a cascade."""
    first = folder.my_desk("first.jsonl")
    with open(first, encoding="utf-8") as file:
        lines = file.readlines()
    shorter = folder.file("shorter.jsonl")
    with open(shorter, "w", encoding="utf-8") as file:
        file.writelines(lines[:2] + lines[3:])
    status, out, err = folder.quabel("diff", first, shorter)
    check(status == 1, f"exit 1, not {status}: {out}{err}")
    check("A line 3: ReadCard only in A" in out, f"the missing read: {out}")
    check("diff: 0 calls differ, 1 only in A, 0 only in B" in out, out)


def skipped_rows(folder):
    """Controls and calls not forwarded are shown, not called."""
    script = folder.file("desk.quabel")
    with open(script, "w", encoding="utf-8") as file:
        file.write("sim put 1\nread\n")
    status, out, err = folder.quabel("--json", "--script", script)
    check(status == 0, err)
    trace = folder.file("script.jsonl")
    refused = {"seq": 1, "pid": 7, "forwarded": False,
               "function": "ReadCard", "spyError": "no target"}
    # As quabel watch --json tells it between the calls.
    state = {"encoder": {"cardInField": 0, "slowMs": 0, "noAnswer": False,
                         "readFails": False, "failNext": {}}}
    with open(trace, "w", encoding="utf-8") as file:
        file.write(json.dumps(refused) + "\n" + out + json.dumps(state) +
                   "\n")
    # The control laid the blank card; --cards lays it again from the
    # record, without the control.
    status, out, err = folder.quabel("replay", "--cards", trace)
    check(status == 0, f"exit 0, not {status}: {out}{err}")
    check("line 1: ReadCard skipped: not forwarded by the spy" in out and
          "line 2: skipped: a control" in out and
          "line 5: skipped: the encoder's state" in out and
          "2 of 2 calls answered as recorded; 3 rows skipped" in out,
          f"the skipped rows: {out}")
    status, out, err = folder.quabel("replay", trace)
    check(status == 1 and "line 4: ReadCard answered otherwise" in out,
          f"without --cards, the start card is read: {out}{err}")


def bad_input(folder):
    """Each bad trace is named by its line and nothing is called."""
    good = {"function": "initializeUSB", "args": {"port": 1},
            "called": True, "status": 0, "outputs": {}}

    def call(**change):
        row = json.loads(json.dumps(good))
        row.update(change)
        return json.dumps(row)

    long_text = {"text": "", "hex": "41" * 300}
    cases = [
        ("not JSON", "{\"function\":", "line 2: not JSON"),
        ("not an object", "[1,2]", "line 2: not a JSON object"),
        ("no such function", call(function="Format"),
         "line 2: function 'Format' is none of the library's functions"),
        ("number past 32 bits", call(args={"port": 4294967296}),
         "line 2: args.port is not a 32-bit integer"),
        ("number of the wrong type", call(args={"port": "1"}),
         "line 2: args.port is not a 32-bit integer"),
        ("status missing", call(status=None),
         "line 2: status is not a 32-bit integer"),
        ("text longer than a buffer",
         json.dumps({"function": "GetCardTypeByCardDataStr",
                     "args": {"cardHexStr": long_text}, "status": 0,
                     "outputs": {"cardType": {"hex": "36"}}}),
         "line 2: args.cardHexStr holds 300 bytes, more than its 256"),
        ("output past its buffer",
         json.dumps({"function": "ReadCard", "args": {"port": 1},
                     "status": 0, "outputs": {"cardHexStr": long_text}}),
         "line 2: outputs.cardHexStr holds 300 bytes, more than its 129"),
        ("hex that is not", call(function="GetDLLVersion", args={},
                                 outputs={"version": {"hex": "4G"}}),
         "line 2: outputs.version.hex is not hexadecimal bytes"),
    ]
    log = folder.file("spy.jsonl")
    spy_env = dict(folder.env, QUABEL_SPY_TARGET=ENCODER, QUABEL_SPY_LOG=log)
    for name, line, message in cases:
        trace = folder.file("bad.jsonl")
        with open(trace, "w", encoding="utf-8") as file:
            file.write(json.dumps(good) + "\n" + line + "\n")
        status, out, err = folder.quabel("replay", "--library", SPY, trace,
                                         env=spy_env)
        check(status == 2, f"{name}: exit 2, not {status}: {out}{err}")
        check(message in err and "nothing was called" in err,
              f"{name}: {message!r} in {err!r}")
        check(not os.path.exists(log), f"{name}: the spy saw no call")
        status, _, err = folder.quabel("diff", trace, trace)
        if name in ("not JSON", "not an object"):
            check(status == 2 and message in err, f"diff, {name}: {err}")

    # A line of 100 MB, and a file of 1 GB without a line end: refused at
    # the limit, without reading on.
    huge = folder.file("huge.jsonl")
    with open(huge, "wb") as file:
        file.write(b'{"function":"' + b"A" * (100 << 20) + b'"}\n')
    empty = folder.file("gigabyte.jsonl")
    with open(empty, "wb") as file:
        file.truncate(1 << 30)
    for path in (huge, empty):
        status, _, err = folder.quabel("replay", path)
        check(status == 2 and "line 1: longer than 1048576 bytes" in err,
              f"{path}: {err}")
        status, _, err = folder.quabel("diff", path, huge)
        check(status == 2 and "line 1: longer than 1048576 bytes" in err,
              f"diff {path}: {err}")

    # Within the limit, a long name above thousands of values would be held
    # once per value, and nesting deeper than any stack once crashed diff.
    wide = folder.file("wide.jsonl")
    with open(wide, "w", encoding="utf-8") as file:
        members = ",".join(f'"{i}":1' for i in range(4000))
        file.write('{"' + "x" * 600000 + '":{' + members + "}}\n")
    status, _, err = folder.quabel("diff", wide, wide)
    check(status == 2 and "line 1: more than 2097152 bytes of values and "
          "their names" in err, f"diff of a wide line: {status} {err}")
    deep = folder.file("deep.jsonl")
    with open(deep, "w", encoding="utf-8") as file:
        file.write('{"a":' + "[" * 400000 + "]" * 400000 + "}\n")
    status, out, err = folder.quabel("diff", deep, deep)
    check(status == 0 and "the same; 1 row in A, 1 row in B" in out,
          f"diff of a deep line: {status} {out}{err}")


STORIES = {
    "replay-as-recorded": replay_as_recorded,
    "replay-names-the-failed-call": replay_names_the_failed_call,
    "replay-one-process": replay_one_process,
    "diff-of-two-runs": diff_of_two_runs,
    "diff-finds-missing-calls": diff_finds_missing_calls,
    "skipped-rows": skipped_rows,
    "bad-input": bad_input,
    "demo-window-walk": demo_window_walk,
}


def main():
    folder = Folder()
    try:
        STORIES[STORY](folder)
    except AssertionError as failure:
        print(f"{STORY}: {failure}")
        return 1
    finally:
        shutil.rmtree(folder.path, ignore_errors=True)
    print(f"{STORY}: ok")
    return 0


sys.exit(main())
