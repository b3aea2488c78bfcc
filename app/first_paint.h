// Something to do once a window is up on the screen: the encoder panel
// follows the main window's first frame, and the start-up probes stop there.
#ifndef APP_FIRST_PAINT_H_
#define APP_FIRST_PAINT_H_

#include <functional>

class QWidget;

namespace app {

// Runs `action` once, after `window` has painted its first frame: queued
// behind that paint, so the whole frame, children included, is finished
// and handed to the display first.
void RunAfterFirstPaint(QWidget& window, std::function<void()> action);

}  // namespace app

#endif  // APP_FIRST_PAINT_H_
