// A lock-card library that lacks GetDLLVersion, for checking that the
// program refuses to start without all nine functions.
#include <cstring>

#include "cardlib/card_library.h"

extern "C" {

// The port number has no parameter name and goes unused: whatever port is asked for, the answer is
// status 0.
QUABEL_API int QUABEL_CALL initializeUSB(int) { return 0; }
QUABEL_API int QUABEL_CALL Buzzer(int, int) { return 0; }
QUABEL_API int QUABEL_CALL ReadCard(int, char* buf) {
  // The NUL in the first byte makes the answer an empty string, so a caller that reads the buffer
  // as text stops there.
  buf[0] = '\0';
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
  *code = '0';
  return 0;
}
QUABEL_API int QUABEL_CALL GetGuestLockNoByCardDataStr(int, const char*,
                                                       char* buf) {
  buf[0] = '\0';
  return 0;
}
QUABEL_API int QUABEL_CALL GetGuestETimeByCardDataStr(int, const char*,
                                                      char* buf) {
  buf[0] = '\0';
  return 0;
}

}  // extern "C"
