/* The nine functions of the lock-card library, as the maker's library
 * exports them and as our simulated encoder exports them too, written once:
 * QUABEL_FUNCTIONS lists each function with its parameters, and the
 * declarations, the pointer types, the program's table, the names and the
 * binder are all made from that list, so a name cannot meet the wrong slot.
 * Plain C, so a C caller can include it as it is. */
#ifndef ABI_QUABEL_H_
#define ABI_QUABEL_H_

/* The maker's 32-bit Windows library uses __stdcall with undecorated export
 * names (the linker's --kill-at drops the "@40"); everywhere else the
 * platform's own C convention applies. */
#if defined(_WIN32) && !defined(_WIN64)
#define QUABEL_CALL __stdcall
#else
#define QUABEL_CALL
#endif

/* Only the library's own build exports; everything else in it stays
 * hidden. */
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

/* The names and the C typedefs below are the library's own and fixed. */
/* NOLINTBEGIN(readability-identifier-naming, modernize-use-using) */

/* Output buffer sizes that every caller provides. */
enum {
  QUABEL_CARD_DATA_BUFFER_SIZE = 129, /* ReadCard */
  QUABEL_TEXT_BUFFER_SIZE = 257,      /* GuestCard, CardErase, GetDLLVersion */
  QUABEL_SHORT_BUFFER_SIZE = 33       /* lock number, check-out time */
};

/* The statuses a caller tells apart; every other non-zero one is a failure
 * that is shown as its number. */
enum {
  QUABEL_OK = 0,
  /* ReadCard: nothing could be read; the operator is asked for a card. */
  QUABEL_READ_FAILED = 1,
  /* The two guest decode functions (any non-zero status of the card type
   * decoder means the same). */
  QUABEL_INVALID_CARD_DATA = 1,
  QUABEL_CARD_OF_OTHER_HOTEL = 2,
  QUABEL_NOT_GUEST_CARD = 3
};

/* X(name, parameters), in the order the library documents them. */
#define QUABEL_FUNCTIONS(X)                                                    \
  X(initializeUSB, (int port))                                                 \
  X(Buzzer, (int port, int duration))                                          \
  X(ReadCard, (int port, char* card_data_buf129))                              \
  X(GuestCard,                                                                 \
    (int port, int coID, int reserved1, int Dai, int reserved2, int reserved3, \
     const char* issue_time, const char* checkout_time, const char* LockNo,    \
     char* card_data_buf257))                                                  \
  X(CardErase, (int port, int coID, char* card_data_buf257))                   \
  X(GetCardTypeByCardDataStr, (const char* cardHexStr, char* code))            \
  X(GetGuestLockNoByCardDataStr,                                               \
    (int coID, const char* cardHexStr, char* lock_no_buf33))                   \
  X(GetGuestETimeByCardDataStr,                                                \
    (int coID, const char* cardHexStr, char* checkout_buf33))                  \
  X(GetDLLVersion, (char* version_buf257))

/* The declarations; a definition that strays from them does not compile. */
#define QUABEL_DECLARE(name, params) QUABEL_API int QUABEL_CALL name params;
QUABEL_FUNCTIONS(QUABEL_DECLARE)
#undef QUABEL_DECLARE

/* name_fn: the pointer type of each, for binding it by name at run time. */
#define QUABEL_POINTER_TYPE(name, params) \
  typedef int(QUABEL_CALL * name##_fn) params;
QUABEL_FUNCTIONS(QUABEL_POINTER_TYPE)
#undef QUABEL_POINTER_TYPE

/* NOLINTEND(readability-identifier-naming, modernize-use-using) */

#ifdef __cplusplus
}
#endif

#endif /* ABI_QUABEL_H_ */
