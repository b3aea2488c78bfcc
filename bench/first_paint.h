// Shared by both start-up probes so they stop at exactly the same point:
// when the window's first frame has been painted and handed to the display.
#ifndef BENCH_FIRST_PAINT_H_
#define BENCH_FIRST_PAINT_H_

class QWidget;

namespace bench {

// Once `window` has painted for the first time, prints
// "first_paint_ns <CLOCK_MONOTONIC nanoseconds>" on stdout and quits the
// event loop.
void QuitAfterFirstPaint(QWidget& window);

}  // namespace bench

#endif  // BENCH_FIRST_PAINT_H_
