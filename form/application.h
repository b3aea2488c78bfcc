// The program's title: shown on the task bar, and the caption of the
// unhandled-error report and of the start-up failure box.
#ifndef FORM_APPLICATION_H_
#define FORM_APPLICATION_H_

namespace form {

inline constexpr char kApplicationTitle[] = "感应卡Demo演示系统";

}  // namespace form

#endif  // FORM_APPLICATION_H_
