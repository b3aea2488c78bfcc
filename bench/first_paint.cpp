#include "bench/first_paint.h"

#include <QCoreApplication>
#include <cstdio>
#include <ctime>

#include "app/first_paint.h"

namespace bench {
namespace {

long long MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

}  // namespace

void QuitAfterFirstPaint(QWidget& window) {
  // Taken after the whole first frame has been painted and flushed, not
  // when it begins.
  app::RunAfterFirstPaint(window, [] {
    std::printf("first_paint_ns %lld\n", MonotonicNanoseconds());
    std::fflush(stdout);
    QCoreApplication::quit();
  });
}

}  // namespace bench
