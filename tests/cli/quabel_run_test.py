#!/usr/bin/env python3
"""quabel itself on the simulated encoder, its output parsed back.

Usage: quabel_run_test.py CASE FOLDER COMMAND...
CASE picks the story below; FOLDER holds first_use.quabel; COMMAND runs
quabel (for a Windows build, the Wine wrapper and the .exe). Exits 0 when
every check holds, else prints what failed and exits 1.
"""
import json
import os
import subprocess
import sys
import tempfile

CASE, FOLDER, QUABEL = sys.argv[1], sys.argv[2], sys.argv[3:]
# Wine reads the arguments in the locale's character set.
ENV = dict(os.environ, LC_ALL="C.UTF-8")
UNDER_WINE = any("wine" in os.path.basename(word) for word in QUABEL[:-1])


def run(*args, stdin=None):
    """quabel's exit status, standard output and error (strict UTF-8)."""
    done = subprocess.run(QUABEL + list(args), input=stdin, env=ENV,
                          capture_output=True, timeout=120, check=False)
    return (done.returncode, done.stdout.decode("utf-8"),
            done.stderr.decode("utf-8"))


def calls(stdout):
    """One JSON object per line, and nothing else."""
    lines = stdout.split("\n")
    check(lines[-1] == "", "the output ends with a line break")
    return [json.loads(line) for line in lines[:-1]]


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def expect_text(value, text):
    """An output or text argument: decoded, and its GB2312 bytes in hex."""
    check(value["text"] == text, f"{value} holds {text!r}")
    check(bytes.fromhex(value["hex"]).decode("gb2312") == text,
          f"{value}: hex is the text's GB2312 bytes")


def first_use():
    status, out, err = run("--json", "--script",
                           os.path.join(FOLDER, "first_use.quabel"))
    check(status == 0, f"exit 0, not {status}: {err}")
    made = calls(out)
    check([c["function"] for c in made] == [
        "initializeUSB", "ReadCard", "GuestCard",
        "ReadCard", "GetGuestLockNoByCardDataStr",
        "ReadCard", "GetGuestETimeByCardDataStr",
        "ReadCard", "GetCardTypeByCardDataStr",
        "CardErase", "ReadCard"], "the calls, the port opened once")
    for call in made:
        check(call["status"] == 0 and call["meaning"] == "Success",
              f"{call['function']} succeeded")
        check(isinstance(call["ms"], float) and call["ms"] >= 0,
              "each call's duration")
        for output in call["outputs"].values():
            expect_text(output, output["text"])
    read, guest, lock_read, lock_no, _, checkout = made[1:7]
    check(read["decoded"]["cardType"] == "6", "the start card is a guest card")
    hotel = read["decoded"]["coID"]
    check(guest["args"]["coID"] == hotel, "the guest card is for its hotel")
    expect_text(guest["args"]["LockNo"], "0315")
    written = guest["outputs"]["cardHexStr"]["text"]
    check(lock_read["automatic"] and
          lock_read["outputs"]["cardHexStr"]["text"] == written,
          "the decode reads the card just written")
    expect_text(lock_no["args"]["cardHexStr"], written)
    expect_text(lock_no["outputs"]["LockNo"], "0315")
    check(lock_no["decoded"]["lockNo"] == "0315", "the lock number")
    check(checkout["outputs"]["eTime"]["text"].startswith("2612271200"),
          "the check-out time as written")
    check(checkout["decoded"]["checkout"] == "2026-12-27 12:00",
          "the check-out moment")
    check(made[8]["decoded"]["cardTypeName"] == "客人卡", "its type's name")
    check(made[10]["decoded"]["cardType"] == "F", "erased: a blank card")


def guest_then_lock_no():
    status, out, err = run("read")
    check(status == 0, f"quabel read: exit 0, not {status}: {err}")
    check("ReadCard" in out and "A501" in out, "the start card's data")
    status, out, err = run("--json", "guest", "coID=74565", "LockNo=01020A",
                           "eTime=2612271200")
    check(status == 0, f"guest: exit 0, not {status}: {err}")
    written = calls(out)[-1]["outputs"]["cardHexStr"]["text"]
    status, out, err = run("--json", "lock-no", "coID=74565",
                           "cardHexStr=" + written)
    check(status == 0, f"lock-no: exit 0, not {status}: {err}")
    (decode,) = calls(out)
    expect_text(decode["args"]["cardHexStr"], written)
    expect_text(decode["outputs"]["LockNo"], "01020A")


def simulator():
    script = ("sim cards\nsim put 1\nread\nsim put none\nread\n"
              "sim read-fails on\nread\nsim reset\nread\n")
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "desk.quabel")
        with open(path, "w", encoding="utf-8") as file:
            file.write(script)
        status, out, err = run("--json", "--keep-going", "--script", path)
    check(status == 1, f"exit 1 for the failed read, not {status}")
    check("line 7: ReadCard returned" in err, f"names the failed read: {err}")
    made = calls(out)
    deck = made[0]
    check(deck["sim"] == "cards" and deck["inField"] == 0 and
          len(deck["cards"]) >= 6, "the deck, the start card in the field")
    reads = [c for c in made if c.get("function") == "ReadCard"]
    check(reads[0]["decoded"]["cardType"] == "F", "card 1 is blank")
    check(reads[1]["decoded"] == {"cardInField": False}, "no card")
    check(reads[2]["status"] == 1, "read fails")
    check(reads[3]["outputs"]["cardHexStr"]["text"] ==
          deck["cards"][0]["cardHexStr"], "reset: the start card again")
    opens = [c["line"] for c in made if c.get("function") == "initializeUSB"]
    check(opens == [3, 9], "opened once, and again after the reset")


def faults():
    """The slow fault holds each call until its time is up, and the call
    answers as without it; hang off and slow 0 clear both faults."""
    script = "sim slow 300\nsim hang off\nversion\nsim slow 0\nversion\n"
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "desk.quabel")
        with open(path, "w", encoding="utf-8") as file:
            file.write(script)
        status, out, err = run("--json", "--script", path)
    check(status == 0, f"exit 0, not {status}: {err}")
    made = calls(out)
    check(made[0] == {"sim": "slow", "ms": 300, "line": 1}, f"{made[0]}")
    check(made[1] == {"sim": "hang", "on": False, "line": 2}, f"{made[1]}")
    versions = [c for c in made if c.get("function") == "GetDLLVersion"]
    check([v["status"] for v in versions] == [0, 0], "both calls answer")
    check(versions[0]["outputs"] == versions[1]["outputs"], "the same answer")
    check(versions[0]["ms"] >= 300, "the slow call took its time")
    status, out, err = run("sim", "slow", "-5")
    check(status == 2 and "slow '-5'" in err, f"slow -5 refused: {err}")


def mistakes():
    for args, status, words in [
            (["--library", "/nonexistent/libQuabel.so", "read"], 3,
             "Cannot load the lock-card library /nonexistent/libQuabel.so"),
            (["guest", "coID=x", "eTime=1", "LockNo=1"], 2,
             "GuestCard: coID='x' is not a decimal integer"),
            (["sim", "put", "99"], 2, "the deck has cards 0 to"),
            (["frobnicate"], 2, "no command 'frobnicate'")]:
        got, out, err = run(*args)
        check(got == status, f"{args}: exit {status}, not {got}: {err}")
        check(words in err, f"{args}: {words!r} in {err!r}")
        check(out == "", f"{args}: nothing on standard output")


def encoding():
    status, out, err = run("--json", "--no-open", "guest", "coID=1",
                           "eTime=2612271200", "LockNo=锁号")
    check(status == 1, f"port not open: exit 1, not {status}")
    (call,) = calls(out)
    expect_text(call["args"]["LockNo"], "锁号")
    check(call["args"]["LockNo"]["hex"] == "CBF8BAC5", "sent as GB2312")
    status, out, err = run("--no-open", "guest", "coID=1",
                           "eTime=2612271200", "LockNo=锁号")
    check("锁号" in out, f"the trace shows the text: {out}")
    check("GuestCard returned" in err, f"and the failure: {err}")
    status, out, err = run("help", "GuestCard")
    check(status == 0 and "LockNo" in out, "help")
    if not UNDER_WINE:  # Wine's wrapper gives the program no input
        status, out, err = run("--script", "-", stdin=b"version\n")
        check(status == 0 and "GetDLLVersion" in out, "a script on stdin")


CASES = {"first-use": first_use, "guest-then-lock-no": guest_then_lock_no,
         "simulator": simulator, "faults": faults, "mistakes": mistakes,
         "encoding": encoding}

if __name__ == "__main__":
    try:
        CASES[CASE]()
    except (AssertionError, KeyError, ValueError, IndexError) as failure:
        print(f"{CASE}: FAILED: {failure!r}", file=sys.stderr)
        sys.exit(1)
    print(f"{CASE}: passed")
