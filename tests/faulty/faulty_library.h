// A lock-card library that misbehaves on request, to see the program survive
// what a broken or half-finished library hands it. Plain C, like the library.
#ifndef TESTS_FAULTY_FAULTY_LIBRARY_H_
#define TESTS_FAULTY_FAULTY_LIBRARY_H_

#include "abi/quabel.h"

#ifdef __cplusplus
extern "C" {
#endif

enum FaultyQuabelFault {
  // Everything answers 0 with a good guest card and sensible texts.
  FAULTY_QUABEL_NONE = 0,
  // Every output buffer filled to its last byte, no NUL anywhere.
  FAULTY_QUABEL_UNTERMINATED,
  // Bytes that are no GB2312 (0xFF, and a lead byte without its trail) in
  // every text output.
  FAULTY_QUABEL_NOT_GB2312,
  // A card type code outside the table: 0xFF.
  FAULTY_QUABEL_TYPE_FF,
  // A card type code outside the table: 'a' (the table is upper case).
  FAULTY_QUABEL_TYPE_LOWER_A,
  // Every function returns the given status, ReadCard included.
  FAULTY_QUABEL_STATUS_EVERYWHERE,
  // ReadCard reads the good card; every other function returns the status.
  FAULTY_QUABEL_STATUS_AFTER_READ,
  // ReadCard leaves 128 characters of junk with "01" at 5-6.
  FAULTY_QUABEL_JUNK_CARD,
  // Every output is good but 16 bytes are written past its end.
  FAULTY_QUABEL_OVERRUN,
};

// How far FAULTY_QUABEL_OVERRUN writes past a buffer; the caller's guard
// region is larger.
enum { FAULTY_QUABEL_OVERRUN_BYTES = 16 };

// `status` is what FAULTY_QUABEL_STATUS_* return; other faults ignore it.
QUABEL_API void FaultyQuabel_SetFault(int fault, int status);
typedef void (*FaultyQuabel_SetFault_fn)(int, int);

// The card data string the last decode function was given, byte for byte:
// up to `size` - 1 bytes and a NUL into `buf`; returns its full length.
QUABEL_API int FaultyQuabel_LastCardData(char* buf, int size);
typedef int (*FaultyQuabel_LastCardData_fn)(char*, int);

#ifdef __cplusplus
}
#endif

#endif  // TESTS_FAULTY_FAULTY_LIBRARY_H_
