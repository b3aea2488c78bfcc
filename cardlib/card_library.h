// The nine functions of the lock-card library, as the maker's library exports
// them and as our simulated encoder exports them too. Plain C, so a C caller
// can include this header as it is.
#ifndef CARDLIB_CARD_LIBRARY_H_
#define CARDLIB_CARD_LIBRARY_H_

// The maker's 32-bit Windows library uses __stdcall; everywhere else the
// platform's own C convention applies.
#if defined(_WIN32) && !defined(_WIN64)
#define QUABEL_CALL __stdcall
#else
#define QUABEL_CALL
#endif

// Only the library's own build exports; everything else in it stays hidden.
#if defined(_WIN32)
#if defined(QUABEL_BUILDING_LIBRARY)
#define QUABEL_API __declspec(dllexport)
#else
#define QUABEL_API __declspec(dllimport)
#endif
#else
#define QUABEL_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The names and the C typedefs below are the library's own and fixed.
// NOLINTBEGIN(readability-identifier-naming, modernize-use-using)

// Output buffer sizes that every caller provides.
enum {
  QUABEL_CARD_DATA_BUFFER_SIZE = 129, /* ReadCard */
  QUABEL_TEXT_BUFFER_SIZE = 257,      /* GuestCard, CardErase, GetDLLVersion */
  QUABEL_SHORT_BUFFER_SIZE = 33       /* lock number, check-out time */
};

QUABEL_API int QUABEL_CALL initializeUSB(int port);
QUABEL_API int QUABEL_CALL Buzzer(int port, int duration);
QUABEL_API int QUABEL_CALL ReadCard(int port, char* card_data_buf129);
QUABEL_API int QUABEL_CALL GuestCard(int port, int coID, int reserved1, int Dai,
                                     int reserved2, int reserved3,
                                     const char* issue_time,
                                     const char* checkout_time,
                                     const char* LockNo,
                                     char* card_data_buf257);
QUABEL_API int QUABEL_CALL CardErase(int port, int coID,
                                     char* card_data_buf257);
QUABEL_API int QUABEL_CALL GetCardTypeByCardDataStr(const char* cardHexStr,
                                                    char* code);
QUABEL_API int QUABEL_CALL GetGuestLockNoByCardDataStr(int coID,
                                                       const char* cardHexStr,
                                                       char* lock_no_buf33);
QUABEL_API int QUABEL_CALL GetGuestETimeByCardDataStr(int coID,
                                                      const char* cardHexStr,
                                                      char* checkout_buf33);
QUABEL_API int QUABEL_CALL GetDLLVersion(char* version_buf257);

// Pointer types of the nine functions, for binding them by name at run time.
typedef int(QUABEL_CALL* initializeUSB_fn)(int);
typedef int(QUABEL_CALL* Buzzer_fn)(int, int);
typedef int(QUABEL_CALL* ReadCard_fn)(int, char*);
typedef int(QUABEL_CALL* GuestCard_fn)(int, int, int, int, int, int,
                                       const char*, const char*, const char*,
                                       char*);
typedef int(QUABEL_CALL* CardErase_fn)(int, int, char*);
typedef int(QUABEL_CALL* GetCardTypeByCardDataStr_fn)(const char*, char*);
typedef int(QUABEL_CALL* GetGuestLockNoByCardDataStr_fn)(int, const char*,
                                                         char*);
typedef int(QUABEL_CALL* GetGuestETimeByCardDataStr_fn)(int, const char*,
                                                        char*);
typedef int(QUABEL_CALL* GetDLLVersion_fn)(char*);

// NOLINTEND(readability-identifier-naming, modernize-use-using)

#ifdef __cplusplus
}
#endif

#endif  // CARDLIB_CARD_LIBRARY_H_
