// The display cache of the screen, and the break hooks.
#include <string.h>

#include <algorithm>

#include "engine/app/screen.h"

namespace {

// One stored list of displays serves the lookups by rectangle and by pixel scale, and a separate
// list holds the break hooks. getDisplays refills the display list when the cache cannot serve,
// refreshDisplays does so unconditionally. A pointer from getDisplayForRect leads into that list,
// so it holds only until the next refill.
int64_t IntersectionArea(const QdRectangle &a, const QdRectangle &b) {
  const int64_t left = std::max<int64_t>(a.x, b.x);
  const int64_t top = std::max<int64_t>(a.y, b.y);
  const int64_t right = std::min<int64_t>(a.x + int64_t{a.width}, b.x + int64_t{b.width});
  const int64_t bottom = std::min<int64_t>(a.y + int64_t{a.height}, b.y + int64_t{b.height});
  // Rectangles that merely touch give 0. For 0,0,100,100 and 90,80,50,50 (x, y, width, height) the
  // overlap is 10 by 20, so 200.
  return right > left && bottom > top ? (right - left) * (bottom - top) : 0;
}

// Twice the centre, so the halves stay integers.
void DoubledCentre(const QdRectangle &r, int64_t *r_x, int64_t *r_y) {
  *r_x = 2 * int64_t{r.x} + r.width;
  *r_y = 2 * int64_t{r.y} + r.height;
}

bool SameDisplays(const std::vector<QdDisplayInfo> &a, const std::vector<QdDisplayInfo> &b) {
  return a.size() == b.size() &&
         (a.empty() || memcmp(a.data(), b.data(), a.size() * sizeof(QdDisplayInfo)) == 0);
}

}  // namespace

const std::vector<QdDisplayInfo> &QdScreen::getDisplays(bool effective) {
  // One cache serves both kinds of list, so a call with the other flag replaces it.
  if (displays_cached_ && displays_effective_ == effective && canCacheDisplays()) return displays_;
  displays_.clear();
  if (!listDisplays(effective, &displays_)) displays_.clear();
  displays_cached_ = true;
  displays_effective_ = effective;
  return displays_;
}

uint32_t QdScreen::refreshDisplays(bool *r_changed) {
  std::vector<QdDisplayInfo> fresh;
  if (!listDisplays(displays_effective_, &fresh)) fresh.clear();
  *r_changed = !SameDisplays(fresh, displays_);
  displays_ = std::move(fresh);
  displays_cached_ = true;
  return static_cast<uint32_t>(displays_.size());
}

float QdScreen::getMaxPixelScale() {
  float scale = 0;
  for (const QdDisplayInfo &display : getDisplays(false))
    scale = std::max(scale, display.pixel_scale);
  return scale > 0 ? scale : 1;
}

const QdDisplayInfo *QdScreen::getDisplayForRect(const QdRectangle &rectangle) {
  const std::vector<QdDisplayInfo> &displays = getDisplays(false);
  const QdDisplayInfo *best = nullptr;
  int64_t best_area = 0;
  for (const QdDisplayInfo &display : displays) {
    const int64_t area = IntersectionArea(display.working_area, rectangle);
    // Strictly greater, so a display without overlap is never chosen and the earlier one wins a
    // tie.
    if (area > best_area) {
      best = &display;
      best_area = area;
    }
  }
  if (best != nullptr) return best;
  int64_t cx, cy;
  DoubledCentre(rectangle, &cx, &cy);
  int64_t best_distance = INT64_MAX;
  for (const QdDisplayInfo &display : displays) {
    int64_t dx, dy;
    DoubledCentre(display.working_area, &dx, &dy);
    // Squared distance keeps the order without a root: doubled centres 100,100 and 450,50 give
    // 122500 + 2500 = 125000.
    const int64_t distance = (dx - cx) * (dx - cx) + (dy - cy) * (dy - cy);
    if (distance < best_distance) {
      best = &display;
      best_distance = distance;
    }
  }
  // Null only when there are no displays.
  return best;
}

bool QdScreen::addBreakHook(QdBreakHookCallback callback, void *user_data) {
  // Inserted at the front, so the newest hook runs first.
  break_hooks_.insert(break_hooks_.begin(), BreakHook{callback, user_data, false});
  return true;
}

void QdScreen::runBreakHooks() {
  for (BreakHook &hook : break_hooks_) {
    hook.callback(hook.user_data);
    hook.triggered = true;
  }
}
