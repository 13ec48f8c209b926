// Placement of stack windows by mode: centred dialogs, popups at the pointer, pulldowns below
// or above their button, cascades, drawers beside their parent, and the fitting of menus.
#include <algorithm>

#include "engine/stack/stack_events.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/stack_window.h"

namespace {

// The default for gStackWindowServices, so the pointer holds a usable object before any other
// services are put in its place.
QdStackWindowServices gWindowless;

// Saturates instead of wrapping: a right edge at 32760 plus a gap of 18 gives 32767, where a plain
// cast would land far to the left at -32758.
int16_t Clamp16(int64_t v) {
  return int16_t(std::clamp<int64_t>(v, -32768, 32767));
}

int64_t Right(const QdRectangle &r) {
  return int64_t(r.x) + r.width;
}
int64_t Bottom(const QdRectangle &r) {
  return int64_t(r.y) + r.height;
}

// A size larger than the length gives a negative offset, so the window sticks out on both sides:
// start 100, length 100, size 200 gives 50.
int16_t CentreOn(int64_t start, int64_t length, int64_t size) {
  return Clamp16(start + (length - size) / 2);
}

}  // namespace

QdStackWindowServices *gStackWindowServices = &gWindowless;

// Starts from the stack's own rectangle, so a mode without a case, or a case that finds no
// position, returns it unchanged.
QdRectangle QdStackPlaceForMode(const QdRectangle &stack, const QdRectangle &reference,
                                uint32_t mode, uint32_t position, bool hasParent) {
  QdRectangle out = stack;
  const QdRectangle &r = reference;
  switch (mode) {
    case 5:
    case 6:
    case 15:
      out.x = CentreOn(r.x, r.width, stack.width);
      out.y = CentreOn(r.y, r.height, stack.height);
      break;
    case 8:
      if (position == 1) {
        out = r;
      } else if (const QdStack *mouse_stack = gStackEventServices->getMouseStack()) {
        // The last pointer position in the mouse stack, on the screen.
        int32_t x = 0, y = 0;
        gStackEventServices->getMousePosition(&x, &y);
        const QdRectangle at =
            mouse_stack->mapRectangleToScreen(QdRectangle{Clamp16(x), Clamp16(y), 0, 0});
        out.x = at.x;
        out.y = at.y;
      } else {
        int32_t x = 0, y = 0;
        if (gStackWindowServices->queryPointer(&x, &y)) {
          out.x = Clamp16(x);
          out.y = Clamp16(y);
        }
      }
      break;
    case 9:
      out.x = CentreOn(r.x, r.width, stack.width);
      out.y = Clamp16(int64_t(r.y) + r.height / 2);
      break;
    case 7:
    case 11:
    case 14: {
      QdRectangle area = {0, 0, 0, 0};
      const bool known = gStackWindowServices->getWorkArea(int32_t(r.x + r.width / 2),
                                                           int32_t(r.y + r.height / 2), &area);
      // Worked case: work area 0 to 800, button at y 700 and 20 high, stack 100 high. 820 passes
      // 792, so below fails; 8 is less than 600, so the stack goes to y 600. When neither side
      // fits, or the area is unknown, it stays below.
      const bool fits_below = !known || Bottom(r) + stack.height <= Bottom(area) - 8;
      const bool fits_above = known && int64_t(area.y) + 8 < int64_t(r.y) - stack.height;
      out.x = r.x;
      out.y = !fits_below && fits_above ? Clamp16(int64_t(r.y) - stack.height) : Clamp16(Bottom(r));
      break;
    }
    case 10:
      out.x = Clamp16(Right(r) - 4);
      out.y = Clamp16(int64_t(r.y) - 4);
      break;
    case 13:
      if (!hasParent) break;
      // Position 5 is right, 7 above, 8 below; all other values go left.
      if (position == 5 || (position != 7 && position != 8)) {
        out.height = std::min(stack.height, r.height);
        out.y = CentreOn(r.y, r.height, out.height);
        out.x = position == 5 ? Clamp16(Right(r) + 18) : Clamp16(int64_t(r.x) - 18 - stack.width);
      } else {
        out.width = std::min(stack.width, r.width);
        out.x = CentreOn(r.x, r.width, out.width);
        out.y = position == 7 ? Clamp16(int64_t(r.y) - 25 - stack.height) : Clamp16(Bottom(r) + 25);
      }
      break;
    default:
      break;
  }
  return out;
}

QdRectangle QdStackFitMenu(const QdRectangle &menu, const QdRectangle &reference,
                           const QdRectangle &area, uint32_t mode) {
  int64_t x = menu.x, y = menu.y, w = menu.width, h = menu.height;
  const int64_t vx = area.x, vy = area.y, vw = area.width, vh = area.height;
  bool overflowed = false;
  if (y < vy + 8) y = vy + 8;
  // Tested after the top was pushed down. A menu taller than the area less both margins is cut to
  // fit; a shorter one only slides up.
  if (y + h > vy + vh - 8) {
    overflowed = true;
    if (h > vh - 16) {
      y = vy + 8;
      h = vh - 16;
    } else {
      y = vy + vh - h - 8;
    }
  }
  bool moved_x = false;
  if (x < vx + 8) {
    x = vx + 8;
    moved_x = true;
  }
  if (x + w > vx + vw - 8) {
    x = vx + vw - w - 8;
    moved_x = true;
  }
  // The menu must not cover its reference. With area 0 to 600, reference at y 100 and 20 high, and
  // a menu cut to y 8, height 584, the top moves to 120 and the height drops to 472, which keeps
  // the bottom at 592.
  if (overflowed && mode != 8) {
    if (reference.y < vy + vh / 2) {
      const int64_t below = int64_t(reference.y) + reference.height;
      h -= below - y;
      y = below;
    } else {
      y = int64_t(reference.y) - h;
      if (y < vy + 8) {
        y = vy + 8;
        h = reference.y - y;
      }
    }
  }
  // A cascade pushed sideways flips to the left of its reference, overlapping it by 4.
  if (mode == 10 && moved_x) {
    x = int64_t(reference.x) + 4 - w;
    if (overflowed) {
      if (reference.y < vy + vh / 2)
        y = int64_t(reference.y) - 2;
      else
        y += reference.height + 2;
    }
  }
  return QdRectangle{Clamp16(x), Clamp16(y), uint16_t(std::clamp<int64_t>(w, 0, 65535)),
                     uint16_t(std::clamp<int64_t>(h, 0, 65535))};
}
