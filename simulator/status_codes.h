// Every status the simulated encoder answers: 0 and the small positive codes
// that a caller of the real library already tells apart (abi/quabel.h), and
// the negative codes below, each one reason of the simulator's own, so a
// test tool can see exactly why a call was refused. Plain C so C callers
// can include it.
#ifndef SIMULATOR_STATUS_CODES_H_
#define SIMULATOR_STATUS_CODES_H_

#include "abi/quabel.h"

/* C constants, named the C way. */
/* NOLINTBEGIN(readability-identifier-naming) */
enum QuabelSimStatus {
  QUABEL_SIM_PORT_NOT_OPEN = -1,
  QUABEL_SIM_NO_SUCH_PORT = -2,
  QUABEL_SIM_NO_CARD = -3,
  QUABEL_SIM_READ_FAULT = -4,
  QUABEL_SIM_CARD_OF_OTHER_HOTEL = -5,
  QUABEL_SIM_CARD_NOT_WRITABLE = -6,
  QUABEL_SIM_BAD_HOTEL_ID = -7,
  QUABEL_SIM_BAD_LOCK_NUMBER = -8,
  QUABEL_SIM_BAD_ISSUE_TIME = -9,
  QUABEL_SIM_BAD_CHECKOUT_TIME = -10,
  QUABEL_SIM_BAD_DAI = -11,
  QUABEL_SIM_NO_OUTPUT_BUFFER = -12,
  QUABEL_SIM_BAD_DECK_INDEX = -13,
  QUABEL_SIM_TEXT_NOT_ENCODABLE = -14
};
/* NOLINTEND(readability-identifier-naming) */

#endif  // SIMULATOR_STATUS_CODES_H_
