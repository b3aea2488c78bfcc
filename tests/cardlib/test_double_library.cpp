// A stand-in library loaded by name in the loader tests. Built three times:
// whole, without GetGuestETimeByCardDataStr, and with initializeUSB alone,
// to see the loader refuse them.
#include <cstring>

#include "abi/quabel.h"

extern "C" {

QUABEL_API int QUABEL_CALL initializeUSB(int port) { return port == 1 ? 0 : 3; }
#ifndef TEST_DOUBLE_OPEN_ONLY
QUABEL_API int QUABEL_CALL Buzzer(int, int) { return 0; }
QUABEL_API int QUABEL_CALL ReadCard(int, char* buf) {
  std::strcpy(buf, "00000100");
  return 0;
}
QUABEL_API int QUABEL_CALL GuestCard(int, int, int, int, int, int, const char*,
                                     const char*, const char*, char* buf) {
  buf[0] = '\0';
  return 0;
}
QUABEL_API int QUABEL_CALL CardErase(int, int, char* buf) {
  buf[0] = '\0';
  return 0;
}
QUABEL_API int QUABEL_CALL GetCardTypeByCardDataStr(const char*, char* code) {
  *code = '6';
  return 0;
}
// Fills every byte of the buffer and leaves no NUL.
QUABEL_API int QUABEL_CALL GetGuestLockNoByCardDataStr(int, const char*,
                                                       char* buf) {
  std::memset(buf, 'L', QUABEL_SHORT_BUFFER_SIZE);
  return 0;
}
#ifndef TEST_DOUBLE_WITHOUT_ETIME
QUABEL_API int QUABEL_CALL GetGuestETimeByCardDataStr(int, const char*,
                                                      char* buf) {
  std::strcpy(buf, "2501251234");
  return 0;
}
#endif
// Writes eight bytes past the end of its buffer.
QUABEL_API int QUABEL_CALL GetDLLVersion(char* buf) {
  std::memset(buf, 'V', QUABEL_TEXT_BUFFER_SIZE + 8);
  buf[QUABEL_TEXT_BUFFER_SIZE + 7] = '\0';
  return 0;
}
#endif
}
