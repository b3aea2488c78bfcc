#include "app/gb2312_validator.h"

#include <QByteArray>
#include <string_view>

#include "platform/gb2312.h"

namespace app {

QValidator::State Gb2312Validator::validate(QString& input,
                                            int& /*position*/) const {
  // A lone surrogate has no UTF-8 form; refuse it before conversion would
  // paper over it with a replacement character.
  if (!input.isValidUtf16()) return Invalid;
  const QByteArray utf8 = input.toUtf8();
  return platform::IsGb2312Encodable(
             std::string_view(utf8.constData(), utf8.size()))
             ? Acceptable
             : Invalid;
}

}  // namespace app
