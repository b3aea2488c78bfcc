/* Control functions of the simulated encoder, beside the nine library
 * functions: they let a test tool see the deck, lay a card in the field or
 * take it away, and switch the "read fails" fault. Texts are UTF-8 and
 * NUL-terminated; a text function writes at most `size` bytes (cut at a
 * character boundary) and returns the text's full length in bytes, or a
 * negative status. Plain C, looked up with dlsym by the names below. */
#ifndef SIMULATOR_SIMULATOR_CONTROL_H_
#define SIMULATOR_SIMULATOR_CONTROL_H_

#include "cardlib/card_library.h"
#include "simulator/status_codes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Number of cards in the deck; their indices are 0 .. size-1. */
QUABEL_API int QUABEL_CALL QuabelSim_DeckSize(void);
/* Name of a deck card, Chinese with the English name in brackets. */
QUABEL_API int QUABEL_CALL QuabelSim_CardName(int index, char* buf, int size);
/* The card's current card data string, as ReadCard would give it. */
QUABEL_API int QUABEL_CALL QuabelSim_CardData(int index, char* buf, int size);
/* Deck index of the card in the field, or -1 when there is none. */
QUABEL_API int QUABEL_CALL QuabelSim_CardInField(void);
/* Lays a deck card in the field; -1 takes the card away. 0, or
 * QUABEL_SIM_BAD_DECK_INDEX with nothing changed. */
QUABEL_API int QUABEL_CALL QuabelSim_PutCard(int index);
/* Non-zero makes every read of the card fail. Returns 0. */
QUABEL_API int QUABEL_CALL QuabelSim_SetReadFails(int on);
/* 1 while reads fail, else 0. */
QUABEL_API int QUABEL_CALL QuabelSim_ReadFails(void);
/* Back to the start state: port closed, no fault, the start card in the
 * field and every deck card as at start. */
QUABEL_API void QUABEL_CALL QuabelSim_Reset(void);

/* C typedefs, so a C caller can look the functions up too. */
/* NOLINTBEGIN(modernize-use-using, modernize-redundant-void-arg) */
typedef int(QUABEL_CALL* QuabelSim_DeckSize_fn)(void);
typedef int(QUABEL_CALL* QuabelSim_CardName_fn)(int, char*, int);
typedef int(QUABEL_CALL* QuabelSim_CardData_fn)(int, char*, int);
typedef int(QUABEL_CALL* QuabelSim_CardInField_fn)(void);
typedef int(QUABEL_CALL* QuabelSim_PutCard_fn)(int);
typedef int(QUABEL_CALL* QuabelSim_SetReadFails_fn)(int);
typedef int(QUABEL_CALL* QuabelSim_ReadFails_fn)(void);
typedef void(QUABEL_CALL* QuabelSim_Reset_fn)(void);
/* NOLINTEND(modernize-use-using, modernize-redundant-void-arg) */

#ifdef __cplusplus
}
#endif

#endif /* SIMULATOR_SIMULATOR_CONTROL_H_ */
