/* A caller that knows nothing but the library's C header: it loads the library
 * at run time, as the desktop tool does, and walks one guest card through
 * open, read, write and decode. Exits non-zero on the first surprise. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "abi/quabel.h"

/* Counted by Check and read by main, both to stop early and to choose the exit status. */
static int failures = 0;

/* Records a surprise and returns, so the later steps still run and print their results. */
static void Check(const char* what, int ok) {
  printf("  -> %s\n", ok ? "as expected" : "UNEXPECTED");
  if (!ok) {
    fprintf(stderr, "unexpected result: %s\n", what);
    ++failures;
  }
}

/* Never returns NULL: a missing function ends the program with status 2, so main can call each
   pointer without testing it. */
static void* Symbol(void* library, const char* name) {
  void* address = dlsym(library, name);
  if (address == NULL) {
    fprintf(stderr, "missing function %s\n", name);
    exit(2);
  }
  return address;
}

/* Hex digits text[first-1 .. last-1] as a number, as the program reads a
 * card field. */
static long HexField(const char* text, int first, int last) {
  /* Zero-filled so that strtol finds an end after the copied digits; a field may therefore have at
     most 15 of them. */
  char field[16] = {0};
  memcpy(field, text + first - 1, (size_t)(last - first + 1));
  return strtol(field, NULL, 16);
}

/* Exit status 2 means the walk could not start (wrong usage, no library, a missing function), and
   1 means that a step gave an unexpected result. */
int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s path/to/libQuabel.so\n", argv[0]);
    return 2;
  }
  /* RTLD_NOW resolves the library's undefined functions here, so a missing dependency fails at
     this point and not in the middle of the walk. */
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    fprintf(stderr, "dlopen failed: %s\n", dlerror());
    return 2;
  }
  initializeUSB_fn initialize_usb =
      (initializeUSB_fn)Symbol(library, "initializeUSB");
  Buzzer_fn buzzer = (Buzzer_fn)Symbol(library, "Buzzer");
  ReadCard_fn read_card = (ReadCard_fn)Symbol(library, "ReadCard");
  GuestCard_fn guest_card = (GuestCard_fn)Symbol(library, "GuestCard");
  CardErase_fn card_erase = (CardErase_fn)Symbol(library, "CardErase");
  GetCardTypeByCardDataStr_fn card_type =
      (GetCardTypeByCardDataStr_fn)Symbol(library, "GetCardTypeByCardDataStr");
  GetGuestLockNoByCardDataStr_fn lock_no_of =
      (GetGuestLockNoByCardDataStr_fn)Symbol(library,
                                             "GetGuestLockNoByCardDataStr");
  GetGuestETimeByCardDataStr_fn checkout_of =
      (GetGuestETimeByCardDataStr_fn)Symbol(library,
                                            "GetGuestETimeByCardDataStr");
  GetDLLVersion_fn version = (GetDLLVersion_fn)Symbol(library, "GetDLLVersion");

  char text[QUABEL_TEXT_BUFFER_SIZE];
  char card[QUABEL_CARD_DATA_BUFFER_SIZE];
  char written[QUABEL_TEXT_BUFFER_SIZE];
  char field[QUABEL_SHORT_BUFFER_SIZE];
  char code = '?';
  int status;

  status = version(text);
  printf("GetDLLVersion -> %d, %zu bytes\n", status, strlen(text));
  Check("GetDLLVersion", status == 0 && strlen(text) > 0);

  /* Has to come before initializeUSB, because a closed port is what this step tests. */
  status = read_card(1, card);
  printf("ReadCard(1) before initializeUSB -> %d\n", status);
  Check("ReadCard on a closed port", status != 0);

  status = initialize_usb(1);
  printf("initializeUSB(1) -> %d\n", status);
  Check("initializeUSB", status == 0);

  status = buzzer(1, 50);
  printf("Buzzer(1, 50) -> %d\n", status);
  Check("Buzzer", status == 0);

  status = read_card(1, card);
  printf("ReadCard(1) -> %d \"%s\"\n", status, card);
  Check("ReadCard",
        status == 0 && strlen(card) >= 88 && strncmp(card + 4, "01", 2) == 0);
  /* The steps below take the hotel number from this card, so they would mean nothing after a
     failed start. */
  if (failures != 0) return 1;

  /* The low part holds flags in its two top bits, and the remainder by 16384 removes them. For
     digits "A5D234", 0xA5 * 65536 + 0x1234 gives 10818100. */
  const int co_id =
      (int)(HexField(card, 9, 10) * 65536 + HexField(card, 11, 14) % 16384);
  printf("hotel from the card: %d\n", co_id);

  status = card_type(card, &code);
  printf("GetCardTypeByCardDataStr -> %d '%c'\n", status, code);
  Check("card type", status == 0 && code == '6');

  status = guest_card(1, co_id, 0, 2, 0, 0, "2501011400", "2501031200", "0315",
                      written);
  printf(
      "GuestCard(1, %d, 0, 2, 0, 0, \"2501011400\", \"2501031200\", "
      "\"0315\") -> %d \"%s\"\n",
      co_id, status, written);
  /* Only the length is compared with the old card here; the content is checked by reading the card
     back. */
  Check("GuestCard", status == 0 && strlen(written) == strlen(card));

  status = read_card(1, card);
  printf("ReadCard(1) -> %d \"%s\"\n", status, card);
  /* card now holds the fresh read, which must match character for character what GuestCard
     reported as written. */
  Check("ReadCard after writing", status == 0 && strcmp(card, written) == 0);

  status = lock_no_of(co_id, written, field);
  printf("GetGuestLockNoByCardDataStr -> %d \"%s\"\n", status, field);
  Check("lock number", status == 0 && strcmp(field, "0315") == 0);

  status = checkout_of(co_id, written, field);
  printf("GetGuestETimeByCardDataStr -> %d \"%s\"\n", status, field);
  Check("check-out time", status == 0 && strcmp(field, "2501031200") == 0);

  /* The same card data with a hotel number one higher must be refused with its own status, not
     merely with some failure. */
  status = lock_no_of(co_id + 1, written, field);
  printf("GetGuestLockNoByCardDataStr(other hotel) -> %d\n", status);
  Check("other hotel", status == QUABEL_CARD_OF_OTHER_HOTEL);

  /* Reuses written, so the guest card's text is gone from here on and the type check below sees
     the erased card. */
  status = card_erase(1, co_id, written);
  printf("CardErase(1, %d) -> %d \"%s\"\n", co_id, status, written);
  /* The length test comes first because the comparison covers characters 24 to 31, which must all
     be F after an erase. */
  Check("CardErase", status == 0 && strlen(written) >= 32 &&
                         strncmp(written + 24, "FFFFFFFF", 8) == 0);

  /* Reset so that the '6' from the first type check cannot linger and pass for an answer of this
     call. */
  code = '?';
  status = card_type(written, &code);
  printf("GetCardTypeByCardDataStr -> %d '%c'\n", status, code);
  Check("blank card type", status == 0 && code == 'F');

  /* Must follow the last library call, since the function pointers are no longer valid once the
     library is unloaded. */
  dlclose(library);
  printf("%s\n", failures == 0 ? "all as expected" : "FAILED");
  return failures == 0 ? 0 : 1;
}
