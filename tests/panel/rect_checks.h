// What the panel's tests check of the rectangles the panel code hands out.
#ifndef TESTS_PANEL_RECT_CHECKS_H_
#define TESTS_PANEL_RECT_CHECKS_H_

#include <ostream>

#include "panel/placement.h"

namespace panel {

// Whether `a` and `b` share a pixel; edges that only touch do not.
inline bool Overlap(const Rect& a, const Rect& b) {
  return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 &&
         a.left < b.Right() && b.left < a.Right() && a.top < b.Bottom() &&
         b.top < a.Bottom();
}

// Whether every pixel of `inner` lies in `outer`.
inline bool Inside(const Rect& outer, const Rect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top &&
         inner.Right() <= outer.Right() && inner.Bottom() <= outer.Bottom();
}

inline void PrintTo(const Rect& rect, std::ostream* out) {
  *out << rect.left << ", " << rect.top << ", " << rect.width << " x "
       << rect.height;
}

}  // namespace panel

#endif  // TESTS_PANEL_RECT_CHECKS_H_
