/*
 * Sums up a page over its inks: the widest and the tallest plane set its size, and the per-ink
 * double strikes add up to one total.
 */
#include <algorithm>

#include "inspect.h"

namespace korvane::inspect {

int32_t Page::Width() const {
  int32_t w = 0;
  for (const DotPlane& plane : inks) w = std::max(w, plane.width());
  return w;
}

int32_t Page::Height() const {
  int32_t h = 0;
  for (const DotPlane& plane : inks) h = std::max(h, plane.height());
  return h;
}

int64_t Page::StruckTwice() const {
  int64_t n = 0;
  for (const int64_t k : struck_twice) n += k;
  return n;
}

}  // namespace korvane::inspect
