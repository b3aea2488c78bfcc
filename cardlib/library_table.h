// The nine functions of the lock-card library, bound by name at start-up,
// and the simulated encoder's control functions, bound the same way.
#ifndef CARDLIB_LIBRARY_TABLE_H_
#define CARDLIB_LIBRARY_TABLE_H_

#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "abi/quabel_calls.h"
#include "abi/quabel_sim.h"

namespace cardlib {

// One slot per function, named after the export it binds.
// NOLINTBEGIN(readability-identifier-naming)
struct CardLibraryTable {
#define CARDLIB_TABLE_SLOT(name) name##_fn name = nullptr;
  QUABEL_FUNCTIONS(CARDLIB_TABLE_SLOT)
#undef CARDLIB_TABLE_SLOT
};

struct SimulatorTable {
#define CARDLIB_SIM_SLOT(result, name, params) name##_fn name = nullptr;
  QUABEL_SIM_FUNCTIONS(CARDLIB_SIM_SLOT)
#undef CARDLIB_SIM_SLOT
};
// NOLINTEND(readability-identifier-naming)

// Calls bind(name, slot) for every function of the table, in the order the
// library documents them, `slot` being the member for the export `name`.
// Every slot is tried, so a caller can name all that are missing.
template <typename Binder>
void BindEach(CardLibraryTable& table, Binder&& bind) {
#define CARDLIB_BIND_ONE(name) bind(std::string_view(#name), table.name);
  QUABEL_FUNCTIONS(CARDLIB_BIND_ONE)
#undef CARDLIB_BIND_ONE
}

template <typename Binder>
void BindEach(SimulatorTable& table, Binder&& bind) {
#define CARDLIB_SIM_BIND_ONE(result, name, params) \
  bind(std::string_view(#name), table.name);
  QUABEL_SIM_FUNCTIONS(CARDLIB_SIM_BIND_ONE)
#undef CARDLIB_SIM_BIND_ONE
}

// Binds every slot of `table` to what find_symbol(name) returns for its
// export's name; the names it found nothing for, in the table's order.
template <typename Table, typename FindSymbol>
std::vector<std::string> BindAll(Table& table, FindSymbol&& find_symbol) {
  std::vector<std::string> missing;
  BindEach(table, [&](std::string_view name, auto& slot) {
    void* symbol = find_symbol(std::string(name).c_str());
    // From a data pointer to a function pointer: the one cast binding needs.
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(symbol);
    if (symbol == nullptr) missing.emplace_back(name);
  });
  return missing;
}

// The slot of `id`, as a plain pointer: null when unbound.
inline const void* Slot(const CardLibraryTable& table, quabel::FunctionId id) {
  switch (id) {
#define CARDLIB_SLOT_CASE(name)  \
  case quabel::FunctionId::name: \
    return reinterpret_cast<const void*>(table.name);
    QUABEL_FUNCTIONS(CARDLIB_SLOT_CASE)
#undef CARDLIB_SLOT_CASE
  }
  return nullptr;
}

// Calls the table's function `id` with `raw`, one per argument in order.
inline int CallTable(const CardLibraryTable& table, quabel::FunctionId id,
                     std::span<const quabel::RawArgument> raw) {
  switch (id) {
#define CARDLIB_CALL_CASE(name)  \
  case quabel::FunctionId::name: \
    return quabel::CallRaw<quabel::FunctionId::name>(table.name, raw);
    QUABEL_FUNCTIONS(CARDLIB_CALL_CASE)
#undef CARDLIB_CALL_CASE
  }
  return 0;
}

}  // namespace cardlib

#endif  // CARDLIB_LIBRARY_TABLE_H_
