#!/usr/bin/env python3
"""A desk program of one's own against the simulated encoder, in Python:
open the port, read the card, write a guest card and decode it again.

    python3 my_desk.py [path/to/libQuabel.so]

Without a path the library is found through pkg-config (quabel-sim; the
pkg-config program is in the Debian package of that name). On
Windows the 32-bit Quabel.DLL uses __stdcall: load it with
ctypes.WinDLL("Quabel.DLL") from a 32-bit Python instead of CDLL.
Texts cross the library boundary as GB2312 bytes in buffers the caller
owns, of the sizes below."""
import ctypes
import datetime
import subprocess
import sys

CARD_DATA_BUFFER_SIZE = 129  # ReadCard
TEXT_BUFFER_SIZE = 257  # GuestCard, CardErase, GetDLLVersion
SHORT_BUFFER_SIZE = 33  # lock number, check-out time
PORT = 1


def library_path():
    if len(sys.argv) > 1:
        return sys.argv[1]
    try:
        found = subprocess.run(
            ["pkg-config", "--variable=libdir", "quabel-sim"],
            capture_output=True, text=True)
    except FileNotFoundError:
        sys.exit("pkg-config is not installed (sudo apt install pkg-config);"
                 " or give the library's path: python3 my_desk.py PATH")
    if found.returncode != 0:
        sys.exit(("pkg-config does not know quabel-sim: is lockcard-demo"
                  " installed? " + found.stderr).strip())
    return found.stdout.strip() + "/libQuabel.so"


def text(buffer):
    """The library's GB2312 bytes up to the first NUL, as str."""
    return buffer.value.decode("gb2312")


def check(what, status):
    if status != 0:
        sys.exit(f"{what} failed: status {status}")


def main():
    lib = ctypes.CDLL(library_path())
    c_int, c_char_p = ctypes.c_int, ctypes.c_char_p
    lib.GuestCard.argtypes = [c_int, c_int, c_int, c_int, c_int, c_int,
                              c_char_p, c_char_p, c_char_p, c_char_p]

    version = ctypes.create_string_buffer(TEXT_BUFFER_SIZE)
    check("GetDLLVersion", lib.GetDLLVersion(version))
    print("library:", text(version))
    check("initializeUSB", lib.initializeUSB(PORT))

    card = ctypes.create_string_buffer(CARD_DATA_BUFFER_SIZE)
    check("ReadCard", lib.ReadCard(PORT, card))
    card_text = text(card)
    print("card on the encoder:", card_text)
    if card_text[4:6] != "01":
        sys.exit("no card on the encoder")
    # Positions 9-10 and 11-14 (from 1) hold the hotel identifier.
    co_id = int(card_text[8:10], 16) * 65536 + int(card_text[10:14], 16) % 16384
    print("hotel identifier:", co_id)

    now = datetime.datetime.now()
    issue_time = now.strftime("%y%m%d%H%M")
    checkout_time = (now + datetime.timedelta(days=1)).strftime("%y%m%d") + "1200"
    lock_no = "0315"
    written = ctypes.create_string_buffer(TEXT_BUFFER_SIZE)
    check("GuestCard",
          lib.GuestCard(PORT, co_id, 0, 1, 0, 0, issue_time.encode("gb2312"),
                        checkout_time.encode("gb2312"),
                        lock_no.encode("gb2312"), written))
    print("written:", text(written))

    card_type = ctypes.create_string_buffer(1)
    check("GetCardTypeByCardDataStr",
          lib.GetCardTypeByCardDataStr(written, card_type))
    read_lock_no = ctypes.create_string_buffer(SHORT_BUFFER_SIZE)
    check("GetGuestLockNoByCardDataStr",
          lib.GetGuestLockNoByCardDataStr(co_id, written, read_lock_no))
    checkout = ctypes.create_string_buffer(SHORT_BUFFER_SIZE)
    check("GetGuestETimeByCardDataStr",
          lib.GetGuestETimeByCardDataStr(co_id, written, checkout))
    print("card type:", card_type.raw.decode("ascii"))
    print("lock number:", text(read_lock_no))
    print("check-out:", text(checkout))
    if (card_type.raw != b"6" or text(read_lock_no) != lock_no
            or text(checkout) != checkout_time):
        sys.exit("the card does not read back as written")


if __name__ == "__main__":
    main()
