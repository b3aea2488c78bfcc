// The program's title: the caption of the unhandled-error report and of the
// start-up failure box.
#ifndef APP_APP_TITLE_H_
#define APP_APP_TITLE_H_

namespace app {

inline constexpr char kApplicationTitle[] = "感应卡Demo演示系统";

}  // namespace app

#endif  // APP_APP_TITLE_H_
