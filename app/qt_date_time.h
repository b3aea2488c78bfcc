// Moving moments between Qt and the card operations' own date type.
#ifndef APP_QT_DATE_TIME_H_
#define APP_QT_DATE_TIME_H_

#include <QDateTime>

#include "platform/date_time.h"

namespace app {

platform::LocalDateTime ToLocalDateTime(const QDateTime& moment);
QDateTime ToQDateTime(const platform::LocalDateTime& moment);

}  // namespace app

#endif  // APP_QT_DATE_TIME_H_
