#include <windows.h>

#include "platform/local_clock.h"
#include "platform/system_time.h"

namespace platform {

LocalDateTime LocalNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return FromSystemTime(now);
}

}  // namespace platform
