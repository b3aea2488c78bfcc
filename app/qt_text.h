// UTF-8 text, as the card operations and the window's description hold it,
// turned into Qt's own.
#ifndef APP_QT_TEXT_H_
#define APP_QT_TEXT_H_

#include <QString>
#include <string_view>

namespace app {

inline QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace app

#endif  // APP_QT_TEXT_H_
