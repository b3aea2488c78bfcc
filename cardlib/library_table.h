// The nine functions of the lock-card library, bound by name at start-up.
#ifndef CARDLIB_LIBRARY_TABLE_H_
#define CARDLIB_LIBRARY_TABLE_H_

#include <string_view>

#include "abi/quabel.h"

namespace cardlib {

// One slot per function, named after the export it binds.
// NOLINTBEGIN(readability-identifier-naming)
struct CardLibraryTable {
#define CARDLIB_TABLE_SLOT(name, params) name##_fn name = nullptr;
  QUABEL_FUNCTIONS(CARDLIB_TABLE_SLOT)
#undef CARDLIB_TABLE_SLOT
};
// NOLINTEND(readability-identifier-naming)

// Calls bind(name, slot) for each function in the order the library
// documents them, `slot` being the table's member for the export `name`,
// until one returns false; false then.
template <typename Binder>
bool BindEach(CardLibraryTable& table, Binder&& bind) {
#define CARDLIB_BIND_ONE(name, params) \
  if (!bind(std::string_view(#name), table.name)) return false;
  QUABEL_FUNCTIONS(CARDLIB_BIND_ONE)
#undef CARDLIB_BIND_ONE
  return true;
}

}  // namespace cardlib

#endif  // CARDLIB_LIBRARY_TABLE_H_
