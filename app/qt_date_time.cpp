/*
 * Copies the wall-clock fields one by one, down to milliseconds; no time zone is carried over, so
 * the way back takes them as local time.
 */
#include "app/qt_date_time.h"

#include <QDate>
#include <QTime>

namespace app {

platform::LocalDateTime ToLocalDateTime(const QDateTime& moment) {
  const QDate date = moment.date();
  const QTime time = moment.time();
  return {date.year(),   date.month(),  date.day(), time.hour(),
          time.minute(), time.second(), time.msec()};
}

QDateTime ToQDateTime(const platform::LocalDateTime& moment) {
  // A date that does not exist, such as 30 February, gives an invalid QDateTime.
  return {QDate(moment.year, moment.month, moment.day),
          QTime(moment.hour, moment.minute, moment.second, moment.millisecond)};
}

}  // namespace app
