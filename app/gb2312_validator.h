// Edit boxes take only text that code page 936 can hold, so the library
// receives exactly what was typed or pasted.
#ifndef APP_GB2312_VALIDATOR_H_
#define APP_GB2312_VALIDATOR_H_

#include <QValidator>

namespace app {

class Gb2312Validator : public QValidator {
  Q_OBJECT

 public:
  explicit Gb2312Validator(QObject* parent = nullptr) : QValidator(parent) {}
  State validate(QString& input, int& pos) const override;
};

}  // namespace app

#endif  // APP_GB2312_VALIDATOR_H_
