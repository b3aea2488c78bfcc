/* The nine functions of the lock-card library, as the maker's library
 * exports them and as our simulated encoder exports them too, written once:
 * QUABEL_FUNCTIONS lists each function with its parameters, and the
 * declarations, the pointer types, the program's table, the names, the
 * binder and the description of every argument are all made from that list,
 * so a name cannot meet the wrong slot.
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

/* Each function's arguments, in the order the library documents them, each
 * given as one of four kinds, with its name as a trace shows it:
 *   NUMBER(name)        a 32-bit signed integer passed in;
 *   TEXT(name)          a NUL-terminated GB2312 text passed in;
 *   BUFFER(name, size)  a caller-owned buffer of `size` bytes, zero-filled,
 *                       in which the library leaves a NUL-terminated text;
 *   CODE(name)          the address of one byte the library writes.
 * The four kinds are macro parameters, so one list gives C declarations,
 * argument descriptions, forwarding calls and records alike. */
#define QUABEL_ARGUMENTS_initializeUSB(NUMBER, TEXT, BUFFER, CODE) NUMBER(port)
#define QUABEL_ARGUMENTS_Buzzer(NUMBER, TEXT, BUFFER, CODE) \
  NUMBER(port), NUMBER(duration)
#define QUABEL_ARGUMENTS_ReadCard(NUMBER, TEXT, BUFFER, CODE) \
  NUMBER(port), BUFFER(cardHexStr, QUABEL_CARD_DATA_BUFFER_SIZE)
#define QUABEL_ARGUMENTS_GuestCard(NUMBER, TEXT, BUFFER, CODE)            \
  NUMBER(port), NUMBER(coID), NUMBER(reserved1), NUMBER(Dai),             \
      NUMBER(reserved2), NUMBER(reserved3), TEXT(issueTime), TEXT(eTime), \
      TEXT(LockNo), BUFFER(cardHexStr, QUABEL_TEXT_BUFFER_SIZE)
#define QUABEL_ARGUMENTS_CardErase(NUMBER, TEXT, BUFFER, CODE) \
  NUMBER(port), NUMBER(coID), BUFFER(cardHexStr, QUABEL_TEXT_BUFFER_SIZE)
#define QUABEL_ARGUMENTS_GetCardTypeByCardDataStr(NUMBER, TEXT, BUFFER, CODE) \
  TEXT(cardHexStr), CODE(cardType)
#define QUABEL_ARGUMENTS_GetGuestLockNoByCardDataStr(NUMBER, TEXT, BUFFER, \
                                                     CODE)                 \
  NUMBER(coID), TEXT(cardHexStr), BUFFER(LockNo, QUABEL_SHORT_BUFFER_SIZE)
#define QUABEL_ARGUMENTS_GetGuestETimeByCardDataStr(NUMBER, TEXT, BUFFER, \
                                                    CODE)                 \
  NUMBER(coID), TEXT(cardHexStr), BUFFER(eTime, QUABEL_SHORT_BUFFER_SIZE)
#define QUABEL_ARGUMENTS_GetDLLVersion(NUMBER, TEXT, BUFFER, CODE) \
  BUFFER(version, QUABEL_TEXT_BUFFER_SIZE)

/* X(name) for each function, in the order the library documents them;
 * QUABEL_ARGUMENTS(name, NUMBER, TEXT, BUFFER, CODE) gives its arguments. */
#define QUABEL_FUNCTIONS(X)      \
  X(initializeUSB)               \
  X(Buzzer)                      \
  X(ReadCard)                    \
  X(GuestCard)                   \
  X(CardErase)                   \
  X(GetCardTypeByCardDataStr)    \
  X(GetGuestLockNoByCardDataStr) \
  X(GetGuestETimeByCardDataStr)  \
  X(GetDLLVersion)
#define QUABEL_ARGUMENTS(name, NUMBER, TEXT, BUFFER, CODE) \
  QUABEL_ARGUMENTS_##name(NUMBER, TEXT, BUFFER, CODE)

/* The C parameters of each kind, and of a whole function. */
#define QUABEL_C_NUMBER(name) int name
#define QUABEL_C_TEXT(name) const char* name
#define QUABEL_C_BUFFER(name, size) char* name
#define QUABEL_C_CODE(name) char* name
#define QUABEL_PARAMETERS(name)                                            \
  (QUABEL_ARGUMENTS(name, QUABEL_C_NUMBER, QUABEL_C_TEXT, QUABEL_C_BUFFER, \
                    QUABEL_C_CODE))

/* The declarations; a definition that strays from them does not compile. */
#define QUABEL_DECLARE(name) \
  QUABEL_API int QUABEL_CALL name QUABEL_PARAMETERS(name);
QUABEL_FUNCTIONS(QUABEL_DECLARE)
#undef QUABEL_DECLARE

/* name_fn: the pointer type of each, for binding it by name at run time. */
#define QUABEL_POINTER_TYPE(name) \
  typedef int(QUABEL_CALL * name##_fn) QUABEL_PARAMETERS(name);
QUABEL_FUNCTIONS(QUABEL_POINTER_TYPE)
#undef QUABEL_POINTER_TYPE

/* NOLINTEND(readability-identifier-naming, modernize-use-using) */

#ifdef __cplusplus
}
#endif

#endif /* ABI_QUABEL_H_ */
