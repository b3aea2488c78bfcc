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

/* What an argument can be, each kind once, by its properties: the C type a
 * caller passes, the direction (In: the library reads it; Out: the library
 * writes into a buffer the caller owns, zero-filled, of the argument's size)
 * and what it holds (Number; Text: GB2312 ending at its first NUL, never
 * read past the buffer; Bytes: every byte of the buffer, NUL included).
 * QUABEL_KIND_<kind>(X) gives X(type, direction, content); a further kind
 * is one more such line. */
#define QUABEL_KIND_NUMBER(X) X(int, In, Number)
#define QUABEL_KIND_TEXT(X) X(const char*, In, Text)
#define QUABEL_KIND_BUFFER(X) X(char*, Out, Text)
#define QUABEL_KIND_CODE(X) X(char*, Out, Bytes)

/* Each function's arguments, in the order the library documents them:
 * ARG(kind, name, size), the name as a trace shows it and the size in bytes
 * of an output's buffer (0 for an input). One list gives C declarations,
 * argument descriptions, forwarding calls and records alike. */
#define QUABEL_ARGUMENTS_initializeUSB(ARG) ARG(NUMBER, port, 0)
#define QUABEL_ARGUMENTS_Buzzer(ARG) \
  ARG(NUMBER, port, 0), ARG(NUMBER, duration, 0)
#define QUABEL_ARGUMENTS_ReadCard(ARG) \
  ARG(NUMBER, port, 0), ARG(BUFFER, cardHexStr, QUABEL_CARD_DATA_BUFFER_SIZE)
#define QUABEL_ARGUMENTS_GuestCard(ARG)                                        \
  ARG(NUMBER, port, 0), ARG(NUMBER, coID, 0), ARG(NUMBER, reserved1, 0),       \
      ARG(NUMBER, Dai, 0), ARG(NUMBER, reserved2, 0),                          \
      ARG(NUMBER, reserved3, 0), ARG(TEXT, issueTime, 0), ARG(TEXT, eTime, 0), \
      ARG(TEXT, LockNo, 0), ARG(BUFFER, cardHexStr, QUABEL_TEXT_BUFFER_SIZE)
#define QUABEL_ARGUMENTS_CardErase(ARG)       \
  ARG(NUMBER, port, 0), ARG(NUMBER, coID, 0), \
      ARG(BUFFER, cardHexStr, QUABEL_TEXT_BUFFER_SIZE)
#define QUABEL_ARGUMENTS_GetCardTypeByCardDataStr(ARG) \
  ARG(TEXT, cardHexStr, 0), ARG(CODE, cardType, 1)
#define QUABEL_ARGUMENTS_GetGuestLockNoByCardDataStr(ARG) \
  ARG(NUMBER, coID, 0), ARG(TEXT, cardHexStr, 0),         \
      ARG(BUFFER, LockNo, QUABEL_SHORT_BUFFER_SIZE)
#define QUABEL_ARGUMENTS_GetGuestETimeByCardDataStr(ARG) \
  ARG(NUMBER, coID, 0), ARG(TEXT, cardHexStr, 0),        \
      ARG(BUFFER, eTime, QUABEL_SHORT_BUFFER_SIZE)
#define QUABEL_ARGUMENTS_GetDLLVersion(ARG) \
  ARG(BUFFER, version, QUABEL_TEXT_BUFFER_SIZE)

/* X(name) for each function, in the order the library documents them;
 * QUABEL_ARGUMENTS(name, ARG) gives its arguments. */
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
#define QUABEL_ARGUMENTS(name, ARG) QUABEL_ARGUMENTS_##name(ARG)

/* The C parameters of each argument, and of a whole function. */
#define QUABEL_C_TYPE(type, direction, content) type
#define QUABEL_C_ARGUMENT(kind, name, size) \
  QUABEL_KIND_##kind(QUABEL_C_TYPE) name
#define QUABEL_PARAMETERS(name) (QUABEL_ARGUMENTS(name, QUABEL_C_ARGUMENT))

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
