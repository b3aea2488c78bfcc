/* The one status of the spy's own: what every call returns when the spy
 * has no library to forward to (the target could not be loaded, lacks one
 * of the nine functions, or is the spy itself). Far from the simulated
 * encoder's -1 to -14 and from the statuses in quabel.h, so a trace never
 * mistakes it for the target's answer. Plain C, for a caller to include. */
#ifndef ABI_QUABEL_SPY_H_
#define ABI_QUABEL_SPY_H_

/* NOLINTBEGIN(readability-identifier-naming) */
enum { QUABEL_SPY_NO_TARGET = -100 };
/* NOLINTEND(readability-identifier-naming) */

#endif /* ABI_QUABEL_SPY_H_ */
