/* A desk program of one's own against the simulated encoder: open the port,
 * read the card, write a guest card and decode it again.
 *
 *   cc my_desk.c $(pkg-config --cflags --libs quabel-sim) -o my_desk
 *   ./my_desk [LOCK_NUMBER]
 *
 * On Windows (32-bit, beside Quabel.DLL):
 *
 *   i686-w64-mingw32-gcc my_desk.c -I include -L lib -lQuabel -o my_desk.exe
 *
 * The library's texts are GB2312; this program turns them into UTF-8
 * before printing them. */
#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif
#include <quabel.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kPort = 1 };

/* GB2312 bytes from the library, as UTF-8 for the terminal. */
static void PrintGb2312(const char* label, const char* text) {
  char utf8[4 * QUABEL_TEXT_BUFFER_SIZE] = "";
#if defined(_WIN32)
  wchar_t wide[QUABEL_TEXT_BUFFER_SIZE] = L"";
  if (MultiByteToWideChar(936, 0, text, -1, wide, QUABEL_TEXT_BUFFER_SIZE) >
      0) {
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, (int)sizeof utf8 - 1, NULL,
                        NULL);
  }
#else
  iconv_t to_utf8 = iconv_open("UTF-8", "GB2312");
  if (to_utf8 != (iconv_t)-1) {
    char* in = (char*)text;
    size_t in_left = strlen(text);
    char* out = utf8;
    size_t out_left = sizeof utf8 - 1;
    iconv(to_utf8, &in, &in_left, &out, &out_left);
    *out = '\0';
    iconv_close(to_utf8);
  }
#endif
  printf("%s: %s\n", label, utf8);
}

static int Check(const char* what, int status) {
  if (status != QUABEL_OK)
    fprintf(stderr, "%s failed: status %d\n", what, status);
  return status == QUABEL_OK;
}

/* Ten-digit local time YYMMDDHHMM, `days` from now; at 12:00 when asked. */
static void TenDigits(char out[11], int days, int at_noon) {
  time_t now = time(NULL) + (time_t)days * 24 * 60 * 60;
  struct tm parts = *localtime(&now);
  if (at_noon) {
    parts.tm_hour = 12;
    parts.tm_min = 0;
  }
  strftime(out, 11, "%y%m%d%H%M", &parts);
}

/* The hotel identifier held by a card: positions 9-10 and 11-14 (from 1)
 * of its card data string. */
static int HotelOf(const char* card) {
  char high[3] = {card[8], card[9], '\0'};
  char low[5] = {card[10], card[11], card[12], card[13], '\0'};
  return (int)(strtol(high, NULL, 16) * 65536 + strtol(low, NULL, 16) % 16384);
}

int main(int argc, char** argv) {
  /* The room the guest card opens. */
  const char* lock_number = argc > 1 ? argv[1] : "0315";
  char version[QUABEL_TEXT_BUFFER_SIZE] = "";
  char card[QUABEL_CARD_DATA_BUFFER_SIZE] = "";
  char written[QUABEL_TEXT_BUFFER_SIZE] = "";
  char lock_no[QUABEL_SHORT_BUFFER_SIZE] = "";
  char checkout[QUABEL_SHORT_BUFFER_SIZE] = "";
  char issue_time[11];
  char checkout_time[11];
  char type = '?';

  if (!Check("GetDLLVersion", GetDLLVersion(version))) return 1;
  PrintGb2312("library", version);
  if (!Check("initializeUSB", initializeUSB(kPort))) return 1;
  if (!Check("ReadCard", ReadCard(kPort, card))) return 1;
  printf("card on the encoder: %s\n", card);
  if (strlen(card) < 14 || strncmp(card + 4, "01", 2) != 0) {
    fprintf(stderr, "no card on the encoder\n");
    return 1;
  }
  const int coID = HotelOf(card);
  printf("hotel identifier: %d\n", coID);

  TenDigits(issue_time, 0, 0);
  TenDigits(checkout_time, 1, 1);
  if (!Check("GuestCard", GuestCard(kPort, coID, 0, 1, 0, 0, issue_time,
                                    checkout_time, lock_number, written))) {
    return 1;
  }
  printf("written: %s\n", written);

  if (!Check("GetCardTypeByCardDataStr",
             GetCardTypeByCardDataStr(written, &type)) ||
      !Check("GetGuestLockNoByCardDataStr",
             GetGuestLockNoByCardDataStr(coID, written, lock_no)) ||
      !Check("GetGuestETimeByCardDataStr",
             GetGuestETimeByCardDataStr(coID, written, checkout))) {
    return 1;
  }
  printf("card type: %c\nlock number: %s\ncheck-out: %s\n", type, lock_no,
         checkout);
  if (type != '6' || strcmp(lock_no, lock_number) != 0 ||
      strcmp(checkout, checkout_time) != 0) {
    fprintf(stderr, "the card does not read back as written\n");
    return 1;
  }
  return 0;
}
