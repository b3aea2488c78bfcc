// The nine functions under the maker's names, each handing its arguments,
// as the calls' description lists them, to the one forwarder.
#include "abi/quabel.h"
#include "abi/quabel_calls.h"
#include "cardlib/library_table.h"
#include "spy/forwarder.h"

namespace {

cardlib::CardLibraryTable OwnExports() {
  cardlib::CardLibraryTable own;
#define SPY_OWN_SLOT(name) own.name = &::name;
  QUABEL_FUNCTIONS(SPY_OWN_SLOT)
#undef SPY_OWN_SLOT
  return own;
}

// Made on the first call, never while the system's loader holds its lock
// (no work in a constructor of ours or in DllMain). Never destroyed: another
// thread may still be calling while the process ends.
spy::Forwarder& TheForwarder() {
  static spy::Forwarder& forwarder =
      *new spy::Forwarder(OwnExports(), spy::SettingsFromEnvironment());
  return forwarder;
}

}  // namespace

extern "C" {

// NOLINTBEGIN(readability-identifier-naming)
#define SPY_EXPORT(name)                                       \
  QUABEL_API int QUABEL_CALL name QUABEL_PARAMETERS(name) {    \
    return TheForwarder().Forward(quabel::FunctionId::name,    \
                                  QUABEL_RAW_ARGUMENTS(name)); \
  }
QUABEL_FUNCTIONS(SPY_EXPORT)
#undef SPY_EXPORT
// NOLINTEND(readability-identifier-naming)

}  // extern "C"
