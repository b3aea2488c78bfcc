#!/usr/bin/env python3
"""The desk's encoder with real programs: quabel serve, two peers and quabel.

Usage: desk_run_test.py STORY QUABEL PEER [EMULATOR...]
STORY picks the story below; QUABEL runs quabel, PEER the peer program
(one library call per line on its standard input, or bytes of its own to
the host). EMULATOR, when given, runs the Windows programs (scripts/wine-run
win64). Each story has its own runtime folder and host name, waits for the
host's ready line and stops the host by its process id. Exits 0 when every
check holds, else prints what failed and exits 1.
"""
import json
import os
import re
import selectors
import shutil
import signal
import struct
import subprocess
import sys
import tempfile

STORY, QUABEL, PEER = sys.argv[1], sys.argv[2], sys.argv[3]
EMULATOR = sys.argv[4:]
# Only guards against a hang; nothing here is measured.
PATIENCE = 60
NOT_CONNECTED = -15
PORT_NOT_OPEN = -1
NOT_GUEST_CARD = 3
START_CARD_LOCK = "01020A"
# How long a client once gave a call before it called the host gone.
FORMER_ANSWER_LIMIT_S = 15


def command(program, *args):
    """How to start one of the programs under test."""
    return [*EMULATOR, program, *args]


def stop(process):
    """Asks a program to end, as a user or a CI job does."""
    # Wine turns SIGINT into the console's Ctrl+C.
    process.send_signal(signal.SIGINT if EMULATOR else signal.SIGTERM)


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def read_line(stream, what):
    """One line from a child's pipe, waiting no longer than PATIENCE."""
    with selectors.DefaultSelector() as selector:
        selector.register(stream, selectors.EVENT_READ)
        check(selector.select(PATIENCE), f"{what} answers")
    return stream.readline().decode("utf-8")


class Desk:
    """A runtime folder and host name of this story's own."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="desk-run-")
        self.name = f"{STORY}-{os.getpid()}"
        # Under Wine, the programs' output reaches us as it comes.
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.folder,
                        QUABEL_ENCODER=self.name, LC_ALL="C.UTF-8",
                        LOCKCARD_WINE_DIRECT="1")
        self.hosts = []
        self.peers = []
        self.watches = []

    def with_encoder(self, choice):
        env = dict(self.env)
        if choice is None:
            del env["QUABEL_ENCODER"]
        else:
            env["QUABEL_ENCODER"] = choice
        return env

    def serve(self):
        host = Host(self.env)
        self.hosts.append(host)
        return host

    def peer(self, choice=""):
        peer = Peer(self.env if choice == "" else self.with_encoder(choice))
        self.peers.append(peer)
        return peer

    def quabel(self, *args):
        done = subprocess.run(command(QUABEL, *args), env=self.env,
                              capture_output=True, timeout=PATIENCE,
                              check=False)
        return (done.returncode, done.stdout.decode("utf-8"),
                done.stderr.decode("utf-8"))

    def watch(self, host):
        watch = Watch(self.env, host)
        self.watches.append(watch)
        return watch

    def close(self):
        for peer in self.peers:
            peer.close()
        for watch in self.watches:
            watch.close()
        for host in self.hosts:
            host.stop()
        shutil.rmtree(self.folder, ignore_errors=True)


class Host:
    """quabel serve, ready once it has printed its line; its log is read as
    it comes."""

    def __init__(self, env):
        # Unbuffered, so a line waiting is one the selector sees.
        self.process = subprocess.Popen(command(QUABEL, "serve"), env=env,
                                        stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, bufsize=0)
        self.log = ""
        self.ready = read_line(self.process.stdout, "quabel serve")
        check("is ready" in self.ready, f"ready line: {self.ready!r}")
        named = re.search(r"\(process (\d+),", self.ready)
        check(named, f"the ready line names the host's process: {self.ready!r}")
        # Windows has process ids of its own.
        self.pid = int(named.group(1))
        check(EMULATOR or self.pid == self.process.pid,
              f"the ready line names the host's process: {self.ready!r}")

    def wait_for_log(self, words):
        """Reads the log until a line holds `words`."""
        while True:
            line = read_line(self.process.stderr, f"a log line {words!r}")
            check(line, f"the log ended before {words!r}:\n{self.log}")
            self.log += line
            if words in line:
                return

    def stop(self):
        if self.process.poll() is None:
            stop(self.process)
            _, rest = self.process.communicate(timeout=PATIENCE)
            self.log += rest.decode("utf-8")
            check(self.process.returncode == 0,
                  f"quabel serve ends cleanly when stopped:\n{self.log}")
            check("stopped" in self.log, f"and says so:\n{self.log}")
        return self.log


class Peer:
    """A program on the desk, asked one call at a time."""

    def __init__(self, env):
        self.process = subprocess.Popen(command(PEER), env=env,
                                        stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, bufsize=0)
        # As the host knows it: under Wine, not our child's id.
        self.pid = int(self.ask("pid")[1])

    def ask(self, command):
        self.process.stdin.write((command + "\n").encode())
        self.process.stdin.flush()
        # Windows programs end their lines with "\r\n".
        status, _, text = read_line(self.process.stdout, command).rstrip(
            "\r\n").partition(" ")
        return int(status), text

    def answered(self):
        """Whether an answer waits to be read, without waiting for one."""
        with selectors.DefaultSelector() as selector:
            selector.register(self.process.stdout, selectors.EVENT_READ)
            return bool(selector.select(0))

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait(timeout=PATIENCE)
        self.process.stdout.close()


class Watch:
    """quabel watch --json: the calls the host serves and the encoder's
    state it tells, line by line as they come."""

    def __init__(self, env, host):
        self.process = subprocess.Popen(command(QUABEL, "watch", "--json"),
                                        env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, bufsize=0)
        joined = read_line(self.process.stderr, "quabel watch")
        check(f"(host process {host.pid})" in joined,
              f"the watch names the host's process: {joined!r}")
        self.calls = []

    def next(self):
        line = read_line(self.process.stdout, "the watch")
        check(line, "the watch goes on")
        return json.loads(line)

    def state_where(self, holds, what):
        """Reads until an encoder state of which `holds` is true."""
        while True:
            line = self.next()
            if "encoder" in line and holds(line["encoder"]):
                return line["encoder"]
            if "function" in line:
                self.calls.append(line)

    def call_where(self, holds, what):
        """The first call, seen or to come, of which `holds` is true."""
        for call in self.calls:
            if holds(call):
                return call
        while True:
            line = self.next()
            if "function" in line:
                self.calls.append(line)
                if holds(line):
                    return line

    def close(self):
        if self.process.poll() is None:
            stop(self.process)
            self.process.wait(timeout=PATIENCE)
        self.process.stdout.close()
        self.process.stderr.close()


def waited(function, seconds, pid):
    """An encoder state whose faults have held `function` of `pid` for at
    least `seconds`."""
    def holds(encoder):
        held = encoder.get("waiting")
        return (held is not None and held["function"] == function and
                held["pid"] == pid and held["seconds"] >= seconds)
    return holds


def card_read_by_quabel(desk):
    status, out, err = desk.quabel("--json", "read")
    check(status == 0, f"quabel read: exit 0, not {status}: {err}")
    read = [json.loads(line) for line in out.splitlines()][-1]
    return read["outputs"]["cardHexStr"]["text"]


def shared(desk):
    desk.serve()
    writer, reader = desk.peer(), desk.peer()
    check(writer.ask("open") == (0, ""), "the writer opens the port")
    status, written = writer.ask("guest ABC123")
    check(status == 0, f"the writer's guest card: {status}")
    check(reader.ask("open")[0] == 0, "the reader opens the port")
    check(reader.ask("lockno") == (0, "ABC123"),
          "the reader reads the writer's card")
    check(card_read_by_quabel(desk) == written, "quabel reads it too")

    status, _, err = desk.quabel("sim", "put", "1")
    check(status == 0, f"quabel sim put 1: {err}")
    check(writer.ask("read") == reader.ask("read"), "both read one card")
    check(reader.ask("lockno")[0] == NOT_GUEST_CARD,
          "the blank card both read now")

    status, _, err = desk.quabel("sim", "put-data", written)
    check(status == 0, f"quabel sim put-data: {err}")
    check(reader.ask("lockno") == (0, "ABC123"), "the card laid from its data")

    status, _, err = desk.quabel("sim", "fail-next", "ReadCard", "9")
    check(status == 0, f"quabel sim fail-next: {err}")
    check(reader.ask("read")[0] == 9, "the next ReadCard fails as asked")
    check(writer.ask("read") == (0, written), "only the next one")


def private(desk):
    desk.serve()
    joined, own = desk.peer(), desk.peer("private")
    check(joined.ask("open")[0] == 0 and joined.ask("guest XYZ9")[0] == 0,
          "the joined program writes a guest card")
    check(own.ask("open")[0] == 0, "the private program opens its own port")
    check(own.ask("lockno") == (0, START_CARD_LOCK),
          "the private program reads its own start card")
    check(desk.quabel("sim", "put", "1")[0] == 0, "quabel sim put 1")
    check(own.ask("lockno") == (0, START_CARD_LOCK),
          "the host's controls leave the private encoder alone")
    check(joined.ask("lockno")[0] == NOT_GUEST_CARD,
          "while the joined program reads the blank card")


def restart(desk):
    host = desk.serve()
    peer = desk.peer()
    check(peer.ask("open")[0] == 0 and peer.ask("read")[0] == 0,
          "the peer reads through the host")
    host.stop()
    check(peer.ask("read")[0] == NOT_CONNECTED, "host gone: not connected")
    check(peer.ask("open")[0] == NOT_CONNECTED, "and again, no fallback")
    desk.serve()
    check(peer.ask("read")[0] == PORT_NOT_OPEN,
          "joined again, the port must be opened again")
    check(peer.ask("open")[0] == 0, "the port opens on the new host")
    check(peer.ask("lockno") == (0, START_CARD_LOCK),
          "the new host's start card")


def second_host(desk):
    first = desk.serve()
    done = subprocess.run(command(QUABEL, "serve"), env=desk.env,
                          capture_output=True, timeout=PATIENCE, check=False)
    err = done.stderr.decode("utf-8")
    check(done.returncode == 3, f"a second host refuses: {done.returncode}")
    check(f"already served by process {first.pid}" in err,
          f"and names the first: {err!r}")
    peer = desk.peer()
    check(peer.ask("open")[0] == 0, "the first host still serves")


def held_call(desk):
    host = desk.serve()
    peer = desk.peer()
    check(peer.ask("open")[0] == 0, "the peer opens the port")
    check(peer.ask("hold-read")[0] == 0, "the peer's read starts")
    host.wait_for_log(f"holds ReadCard of process {peer.pid}")
    check(peer.ask("release-read")[0] == 0,
          "a fault cleared by the program whose call it holds lets the call "
          "return")


def watch(desk):
    host = desk.serve()
    watcher = subprocess.Popen(command(QUABEL, "watch", "--json"),
                               env=desk.env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               bufsize=0)
    try:
        joined = read_line(watcher.stderr, "quabel watch")
        check(f"(host process {host.pid})" in joined,
              f"the watch names the host's process: {joined!r}")
        peer = desk.peer()
        check(peer.ask("open")[0] == 0 and peer.ask("read")[0] == 0,
              "the peer reads through the host")
        check(desk.quabel("sim", "put", "1")[0] == 0, "quabel sim put 1")
        check(desk.quabel("read")[0] == 0, "quabel reads")
        calls = []
        while len(calls) < 4:
            line = json.loads(read_line(watcher.stdout, "a watched call"))
            # The encoder's state shows between the calls.
            if "encoder" not in line:
                calls.append(line)
        seen = [(call["function"], call["pid"], call["program"])
                for call in calls]
        pid = peer.pid
        check(seen[:2] == [("initializeUSB", pid, "desk_peer"),
                           ("ReadCard", pid, "desk_peer")],
              f"the watch prints the peer's calls: {seen}")
        check([name for name, _, program in seen[2:]] ==
              ["initializeUSB", "ReadCard"] and seen[2][2] == "quabel",
              f"then quabel's, and no control function: {seen}")
        check(calls[1]["outputs"]["cardHexStr"]["text"] !=
              calls[3]["outputs"]["cardHexStr"]["text"] and
              [call["seq"] for call in calls] == [1, 2, 3, 4],
              f"each call with its outputs, numbered: {calls}")
        stop(watcher)
        check(watcher.wait(timeout=PATIENCE) == 0, "the watch ends when stopped")
        check(peer.ask("read")[0] == 0,
              "a watch gone costs the others nothing")
    finally:
        if watcher.poll() is None:
            watcher.kill()
            watcher.wait(timeout=PATIENCE)
        watcher.stdout.close()
        watcher.stderr.close()


def answered_once(desk, watch, peer, function, status):
    """The program's call came back with `status`, and the watch shows it
    served once, with that same status."""
    call = watch.call_where(lambda c: c["function"] == function and
                            c["pid"] == peer.pid, f"the {function} served")
    check(call["status"] == status,
          f"the watch shows the program's status {status}: {call}")
    more = [c for c in watch.calls if c["function"] == function and
            c["pid"] == peer.pid]
    check(len(more) == 1, f"served once: {more}")
    return call


def slow_call(desk):
    host = desk.serve()
    watch = desk.watch(host)
    peer = desk.peer()
    check(peer.ask("open")[0] == 0, "the peer opens the port")
    slow_ms = (FORMER_ANSWER_LIMIT_S + 2) * 1000
    check(desk.quabel("sim", "slow", str(slow_ms))[0] == 0, "quabel sim slow")
    check(peer.ask("begin guest SLOW17") == (0, "begun"), "the guest card")
    watch.state_where(waited("GuestCard", FORMER_ANSWER_LIMIT_S + 1, peer.pid),
                      "the call waits past the former limit")
    status, written = peer.ask("end")
    check(status == 0 and written, f"the slow call's own answer: {status}")
    call = answered_once(desk, watch, peer, "GuestCard", 0)
    check(call["ms"] >= slow_ms, f"after the whole delay: {call['ms']} ms")
    check(desk.quabel("sim", "slow", "0")[0] == 0, "quabel sim slow 0")
    check(peer.ask("lockno") == (0, "SLOW17"),
          "the card written, and the port still open")


def hung_call(desk):
    host = desk.serve()
    watch = desk.watch(host)
    peer = desk.peer()
    check(peer.ask("open")[0] == 0, "the peer opens the port")
    check(desk.quabel("sim", "hang", "on")[0] == 0, "quabel sim hang on")
    check(peer.ask("begin read") == (0, "begun"), "the read")
    state = watch.state_where(waited("ReadCard", 20, peer.pid),
                              "the read held for 20 s")
    check(state["noAnswer"], f"the fault shows while it holds: {state}")
    # A control meanwhile, as a monitor's panel makes them, changes nothing:
    # the held call stays in every state told until it is answered.
    check(desk.quabel("sim", "cards")[0] == 0, "quabel sim cards")
    for _ in range(3):
        state = watch.state_where(lambda e: True, "the state after a control")
        check(state.get("waiting") is not None,
              f"the held call stays shown after a control: {state}")
    check(desk.quabel("sim", "hang", "off")[0] == 0, "quabel sim hang off")
    status, card = peer.ask("end")
    check(status == 0 and card, f"the read's own answer: {status}")
    call = answered_once(desk, watch, peer, "ReadCard", 0)
    check(call["outputs"]["cardHexStr"]["text"] == card,
          "the watch shows what the program read")
    check(peer.ask("read") == (0, card), "the port still open")


def host_stops_mid_call(desk):
    """Ctrl+C to the host while it holds a call: the host ends cleanly, and
    the waiting program hears "not connected" then and only then."""
    host = desk.serve()
    watch = desk.watch(host)
    peer = desk.peer()
    check(peer.ask("open")[0] == 0, "the peer opens the port")
    check(desk.quabel("sim", "hang", "on")[0] == 0, "quabel sim hang on")
    check(peer.ask("begin read") == (0, "begun"), "the read")
    host.wait_for_log(f"holds ReadCard of process {peer.pid}")
    watch.state_where(waited("ReadCard", FORMER_ANSWER_LIMIT_S + 1, peer.pid),
                      "the read held past the former limit")
    check(not peer.answered(), "no answer while the host lives")
    host.stop()
    check(peer.ask("end")[0] == NOT_CONNECTED,
          "the host gone: the held call is not connected")
    check(peer.ask("read")[0] == NOT_CONNECTED, "and the next, at once")
    desk.serve()
    check(peer.ask("read")[0] == PORT_NOT_OPEN,
          "the name free again: a new host serves it")


def client_dies_mid_call(desk):
    """A program killed while the host holds its call: the call is carried
    out when released, as the encoder would, and the host serves the
    others as before."""
    host = desk.serve()
    watch = desk.watch(host)
    gone, other = desk.peer(), desk.peer()
    check(gone.ask("open")[0] == 0 and other.ask("open")[0] == 0,
          "both open the port")
    check(desk.quabel("sim", "hang", "on")[0] == 0, "quabel sim hang on")
    check(gone.ask("begin guest GONE01") == (0, "begun"), "the guest card")
    watch.state_where(waited("GuestCard", 0, gone.pid), "the call held")
    gone.process.kill()
    gone.process.wait(timeout=PATIENCE)
    check(desk.quabel("sim", "hang", "off")[0] == 0, "quabel sim hang off")
    answered_once(desk, watch, gone, "GuestCard", 0)
    check(other.ask("lockno") == (0, "GONE01"),
          "the card written, and the next program served")
    check(host.process.poll() is None, "the host goes on")


def faults_shown(desk):
    host = desk.serve()
    watch = desk.watch(host)
    first = watch.state_where(lambda e: True, "the state on joining")
    check(not first["noAnswer"] and first["slowMs"] == 0 and
          first["failNext"] == {}, f"no fault at first: {first}")
    steps = [
        (("hang", "on"), lambda e: e["noAnswer"]),
        (("slow", "250"), lambda e: e["slowMs"] == 250),
        (("read-fails", "on"), lambda e: e["readFails"]),
        (("fail-next", "GuestCard", "-3"),
         lambda e: e["failNext"] == {"GuestCard": -3}),
        (("put", "1"), lambda e: e["cardInField"] == 1),
    ]
    for args, shown in steps:
        check(desk.quabel("sim", *args)[0] == 0, f"quabel sim {args}")
        watch.state_where(shown, f"sim {args} shown to the watch")
    status, out, err = desk.quabel("sim", "cards")
    check(status == 0, f"quabel sim cards while calls are held: {err}")
    check("sim: faults: read-fails on, slow 250, hang on, "
          "fail-next GuestCard -3" in out, f"every fault listed: {out}")
    check(desk.quabel("sim", "reset")[0] == 0, "quabel sim reset")
    watch.state_where(lambda e: not e["noAnswer"] and e["failNext"] == {} and
                      not e["readFails"] and e["slowMs"] == 0,
                      "the reset shown")
    status, out, _ = desk.quabel("sim", "cards")
    check("sim: faults: none" in out, f"none after the reset: {out}")


def arrival_order(desk):
    host = desk.serve()
    watch = desk.watch(host)
    first, second = desk.peer(), desk.peer()
    check(first.ask("open")[0] == 0 and second.ask("open")[0] == 0,
          "both open the port")
    check(desk.quabel("sim", "hang", "on")[0] == 0, "quabel sim hang on")
    check(first.ask("begin read") == (0, "begun"), "the first's read")
    watch.state_where(waited("ReadCard", 1, first.pid), "the first waits")
    check(second.ask("begin guest LATER2") == (0, "begun"), "then a guest card")
    check(desk.quabel("sim", "hang", "off")[0] == 0, "quabel sim hang off")
    check(first.ask("end")[0] == 0 and second.ask("end")[0] == 0,
          "both answered")
    answered_once(desk, watch, second, "GuestCard", 0)
    served = [(c["pid"], c["function"]) for c in watch.calls
              if c["function"] in ("ReadCard", "GuestCard")]
    check(served == [(first.pid, "ReadCard"), (second.pid, "GuestCard")],
          f"served in the order they came: {served}")
    check(desk.quabel("sim", "reset")[0] == 0, "quabel sim reset")
    check(first.ask("read")[0] == PORT_NOT_OPEN and
          second.ask("read")[0] == PORT_NOT_OPEN,
          "a reset closes the port for every program")


def joins_later(desk):
    early = desk.peer()
    check(early.ask("open")[0] == NOT_CONNECTED,
          "before its host: not connected")
    desk.serve()
    check(early.ask("open")[0] == 0 and early.ask("lockno") ==
          (0, START_CARD_LOCK), "the host started: the program joins it")


def named_absent(desk):
    named = desk.peer()
    check(named.ask("open")[0] == NOT_CONNECTED,
          "a named host that does not run: not connected")
    own = desk.peer(None)
    check(own.ask("open")[0] == 0 and own.ask("read")[0] == 0,
          "no host and no name: the library's own encoder")


def frame(kind, number=0, name=b"", values=(), version=1, magic=b"QDSK",
          reserved=b"\0\0", count=None, extra=b"", length=None):
    payload = (struct.pack("<i", number) + bytes([len(name)]) + name +
               bytes([len(values) if count is None else count]) +
               b"".join(values) + extra)
    size = len(payload) if length is None else length
    return (magic + bytes([version, kind]) + reserved +
            struct.pack("<I", size) + payload)


def number(value):
    return b"\x01" + struct.pack("<i", value)


def text(value):
    return b"\x02" + struct.pack("<I", len(value)) + value


def buffer(capacity):
    return b"\x04" + struct.pack("<II", capacity, 0)


HELLO = frame(1, os.getpid(), b"bad-frames")
READ = frame(3, 0, b"ReadCard", [number(1), buffer(129)])
# Each is sent on a connection of its own, which the host must close, and
# the words the host's log gives for it.
BAD_FRAMES = [
    ("not a frame", b"GET / HTTP/1.1\r\n\r\n", "not a desk frame"),
    ("another version", frame(1, version=2), "protocol version 2"),
    ("unknown kind", frame(99), "unknown message kind 99"),
    ("reserved bytes", frame(1, reserved=b"\1\0"), "reserved header bytes"),
    ("oversized", frame(1, length=1 << 20)[:12], "frame of 1048576 bytes"),
    ("call before hello", READ, "no hello first"),
    ("welcome from a program", HELLO + frame(2), "a message out of order"),
    ("unknown function", HELLO + frame(3, name=b"Frobnicate"),
     "no library function Frobnicate"),
    ("missing argument", HELLO + frame(3, name=b"ReadCard", values=[number(1)]),
     "ReadCard with 1 arguments"),
    ("wrong buffer size",
     HELLO + frame(3, name=b"ReadCard", values=[number(1), buffer(5)]),
     "argument cardHexStr of the wrong kind or size"),
    ("NUL in a text",
     HELLO + frame(3, name=b"GetCardTypeByCardDataStr",
                   values=[text(b"A\0B"), buffer(1)]), "NUL inside a text"),
    ("text over its limit",
     HELLO + frame(3, values=[b"\x02" + struct.pack("<I", 5000)]),
     "over its size limit"),
    ("control character in a name", HELLO + frame(3, name=b"Read\nCard"),
     "control character in name"),
    ("fewer values than counted", HELLO + frame(3, values=[number(1)], count=2),
     "truncated field"),
    ("bytes after the last value", HELLO + frame(3, extra=b"x"),
     "bytes after the last value"),
    ("unknown control", HELLO + frame(5, name=b"QuabelSim_Explode"),
     "no control function QuabelSim_Explode"),
    ("a text for a number",
     HELLO + frame(5, name=b"QuabelSim_PutCard", values=[text(b"1")]),
     "QuabelSim_PutCard with arguments that do not fit it"),
    ("a size past its buffer",
     HELLO + frame(5, name=b"QuabelSim_CardName",
                   values=[number(0), buffer(4), number(100)]),
     "QuabelSim_CardName with arguments that do not fit it"),
    ("hello twice", HELLO + HELLO, "a message out of order"),
    ("a reply from a program", HELLO + frame(4), "a message out of order"),
    ("a served call from a program", HELLO + frame(9), "a message out of order"),
]


def bad_frames(desk):
    host = desk.serve()
    peer, raw = desk.peer(), desk.peer()
    check(peer.ask("open")[0] == 0, "the well-behaved program opens the port")
    # One that stops in the middle of a header and stays: it holds up no one.
    check(raw.ask("hold " + (HELLO + READ[:5]).hex())[0] == 0, "held")
    for what, data, words in BAD_FRAMES:
        check(raw.ask("raw " + data.hex()) == (0, "closed"), f"{what}: closed")
        host.wait_for_log(words)
        check(peer.ask("read")[0] == 0, f"{what}: the others are served")
    check(raw.ask("hold " + (HELLO + READ[:15]).hex())[0] == 0, "held again")
    check(raw.ask("drop")[0] == 0, "and gone")
    host.wait_for_log("stopped in the middle of a message")
    check(peer.ask("read")[0] == 0, "a program gone mid-message costs nothing")
    check(raw.ask("drop")[0] == 0, "the first gone too")
    host.wait_for_log("stopped in the middle of a message")


STORIES = {"shared": shared, "private": private, "restart": restart,
           "second-host": second_host, "named-absent": named_absent,
           "bad-frames": bad_frames, "held-call": held_call, "watch": watch,
           "slow-call": slow_call, "hung-call": hung_call,
           "host-stops-mid-call": host_stops_mid_call,
           "faults-shown": faults_shown, "arrival-order": arrival_order,
           "joins-later": joins_later,
           "client-dies-mid-call": client_dies_mid_call}

if __name__ == "__main__":
    if EMULATOR:
        # Wine's own services start with the session's first program and
        # keep its output open: that program is this one, whose output the
        # emulator keeps to files.
        subprocess.run(command(QUABEL, "--version"), capture_output=True,
                       timeout=PATIENCE * 3, check=True)
    DESK = Desk()
    try:
        STORIES[STORY](DESK)
    except AssertionError as failure:
        print(f"{STORY}: FAILED: {failure}")
        sys.exit(1)
    finally:
        DESK.close()
    print(f"{STORY}: passed")
