/* Control functions of the simulated encoder, beside the nine library
 * functions: they let a test tool see the deck, lay a card in the field or
 * take it away, switch the "read fails" fault and ask what a status means.
 * The maker's library has none of them. Texts are UTF-8 and NUL-terminated;
 * a text function writes at most `size` bytes (cut at a character boundary)
 * and returns the text's full length in bytes, or a negative status. Plain
 * C, looked up by name like the nine. */
#ifndef ABI_QUABEL_SIM_H_
#define ABI_QUABEL_SIM_H_

/* Beside this header, also where it is installed for other programs. */
#include "quabel.h"

#ifdef __cplusplus
extern "C" {
#endif

/* NOLINTBEGIN(readability-identifier-naming, modernize-use-using) */

/* The simulator's own statuses, beside 0 and the positive codes of
 * quabel.h: each one reason, so a test tool sees exactly why a call was
 * refused. QuabelSim_StatusMeaning gives the full text of each. */
enum QuabelSimStatus {
  QUABEL_SIM_PORT_NOT_OPEN = -1,       /* port not open, or not port 1 */
  QUABEL_SIM_NO_SUCH_PORT = -2,        /* initializeUSB: only port 1 exists */
  QUABEL_SIM_NO_CARD = -3,             /* no card in the field */
  QUABEL_SIM_READ_FAULT = -4,          /* the "read fails" fault is on */
  QUABEL_SIM_CARD_OF_OTHER_HOTEL = -5, /* another hotel's card: not written */
  QUABEL_SIM_CARD_NOT_WRITABLE = -6,   /* neither blank nor a guest card */
  QUABEL_SIM_BAD_HOTEL_ID = -7,        /* coID the card cannot store */
  QUABEL_SIM_BAD_LOCK_NUMBER = -8,    /* LockNo empty, too long or not A-Z0-9 */
  QUABEL_SIM_BAD_ISSUE_TIME = -9,     /* issueTime not ten digits of a date */
  QUABEL_SIM_BAD_CHECKOUT_TIME = -10, /* eTime not ten digits of a date */
  QUABEL_SIM_BAD_DAI = -11,           /* Dai outside 0-255 */
  QUABEL_SIM_NO_OUTPUT_BUFFER = -12,  /* a null output pointer: nothing done */
  QUABEL_SIM_BAD_DECK_INDEX = -13,    /* a deck index outside the deck */
  QUABEL_SIM_TEXT_NOT_ENCODABLE = -14, /* internal: a text had no GB2312 form */
  QUABEL_SIM_NOT_CONNECTED = -15,      /* the desk's encoder is not reachable */
  QUABEL_SIM_NO_SUCH_FUNCTION = -16,   /* not one of the nine functions */
  QUABEL_SIM_BAD_CARD_DATA = -17       /* not a card data string of ours */
};

/* X(return type, name, parameters):
 * - QuabelSim_DeckSize: number of cards in the deck, indices 0 .. size-1;
 * - QuabelSim_CardName: a deck card's name, Chinese with the English name in
 *   brackets;
 * - QuabelSim_CardData: the card's current card data string, as ReadCard
 *   would give it;
 * - QuabelSim_CardInField: deck index of the card in the field, or -1;
 * - QuabelSim_PutCard: lays a deck card in the field, -1 takes the card
 *   away; 0, or a negative status with nothing changed;
 * - QuabelSim_SetReadFails: non-zero makes every read of the card fail;
 *   returns 0;
 * - QuabelSim_ReadFails: 1 while reads fail, else 0;
 * - QuabelSim_SetSlow: every call of the nine takes `ms` milliseconds
 *   before it answers; 0 (or less) clears the fault; returns 0. A call
 *   already waiting answers by the new delay, counted from its start;
 * - QuabelSim_Slow: the delay now set, in milliseconds, 0 when none;
 * - QuabelSim_SetNoAnswer: non-zero makes every call of the nine wait,
 *   without answering, until the fault is cleared; returns 0;
 * - QuabelSim_NoAnswer: 1 while calls get no answer, else 0;
 * - QuabelSim_StatusMeaning: what `status` from the library function named
 *   `function` means, in English; the text is empty when the simulator
 *   never returns that status from it;
 * - QuabelSim_Reset: back to the start state: port closed, no fault, the
 *   start card in the field and every deck card as at start;
 * - QuabelSim_FailNext: the next call of the library function named
 *   `function` returns `status` and does nothing else; 0, or
 *   QUABEL_SIM_NO_SUCH_FUNCTION;
 * - QuabelSim_PutData: lays the card that the card data string `hex`
 *   describes in the field, as the deck's last card; 0, or
 *   QUABEL_SIM_BAD_CARD_DATA with nothing changed;
 * - QuabelSim_PendingFailures: the failures QuabelSim_FailNext set that no
 *   call has used up yet, one "FUNCTION STATUS" line each, in the order of
 *   the nine functions; empty when none.
 * The nine functions answer one call at a time; the control functions
 * answer at once, also while a call waits on the slow or no-answer fault,
 * so they can clear it from another thread. */
#define QUABEL_SIM_FUNCTIONS(X)                                  \
  X(int, QuabelSim_DeckSize, (void))                             \
  X(int, QuabelSim_CardName, (int index, char* buf, int size))   \
  X(int, QuabelSim_CardData, (int index, char* buf, int size))   \
  X(int, QuabelSim_CardInField, (void))                          \
  X(int, QuabelSim_PutCard, (int index))                         \
  X(int, QuabelSim_SetReadFails, (int on))                       \
  X(int, QuabelSim_ReadFails, (void))                            \
  X(int, QuabelSim_SetSlow, (int ms))                            \
  X(int, QuabelSim_Slow, (void))                                 \
  X(int, QuabelSim_SetNoAnswer, (int on))                        \
  X(int, QuabelSim_NoAnswer, (void))                             \
  X(int, QuabelSim_StatusMeaning,                                \
    (const char* function, int status, char* buf, int size))     \
  X(void, QuabelSim_Reset, (void))                               \
  X(int, QuabelSim_FailNext, (const char* function, int status)) \
  X(int, QuabelSim_PutData, (const char* hex))                   \
  X(int, QuabelSim_PendingFailures, (char* buf, int size))

#define QUABEL_SIM_DECLARE(result, name, params) \
  QUABEL_API result QUABEL_CALL name params;
QUABEL_SIM_FUNCTIONS(QUABEL_SIM_DECLARE)
#undef QUABEL_SIM_DECLARE

/* A parameter list takes no parentheses of its own. */
/* NOLINTBEGIN(bugprone-macro-parentheses) */
#define QUABEL_SIM_POINTER_TYPE(result, name, params) \
  typedef result(QUABEL_CALL* name##_fn) params;
/* NOLINTEND(bugprone-macro-parentheses) */
QUABEL_SIM_FUNCTIONS(QUABEL_SIM_POINTER_TYPE)
#undef QUABEL_SIM_POINTER_TYPE

/* NOLINTEND(readability-identifier-naming, modernize-use-using) */

#ifdef __cplusplus
}
#endif

#endif /* ABI_QUABEL_SIM_H_ */
