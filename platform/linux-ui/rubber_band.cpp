// The X11 rubber band.
#include "platform/linux-ui/rubber_band.h"

#include <stdlib.h>

#include <algorithm>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
// clang-format on

namespace {

// The band spanned by two points, both inside it.
QdGIntegerRectangle Span(int x1, int y1, int x2, int y2) {
  // Both corners count, hence the + 1: points (10, 20) and (4, 25) give x 4, y 20, width 7, height
  // 6, and a click without a move gives 1 by 1.
  return QdGIntegerRectangle{std::min(x1, x2), std::min(y1, y2), uint32_t(abs(x2 - x1)) + 1,
                             uint32_t(abs(y2 - y1)) + 1};
}

void DrawBand(Display *display, ::Window root, GC gc, const QdGIntegerRectangle &band) {
  // XDrawRectangle covers one pixel more than the width and height it is given, so each is passed
  // less 1 to keep the outline inside the band.
  XDrawRectangle(display, root, gc, band.x, band.y, band.width - 1, band.height - 1);
  XFlush(display);
}

}  // namespace

bool QdX11SelectRectangle(const char *display_name, const QdGIntegerRectangle &area,
                          QdGIntegerRectangle *r_rect) {
  Display *display = XOpenDisplay(display_name);
  if (display == nullptr) return false;
  const ::Window root = DefaultRootWindow(display);
  XSetWindowAttributes attributes = {};
  // Keeps the window manager from framing, placing or delaying the window, so it is viewable when
  // the grabs below ask for it.
  attributes.override_redirect = True;
  attributes.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
  // X refuses a window of zero width or height, so an empty area still gets one pixel. An
  // InputOnly window shows nothing and must have depth 0 and border 0.
  const ::Window input =
      XCreateWindow(display, root, area.x, area.y, std::max<uint32_t>(area.width, 1),
                    std::max<uint32_t>(area.height, 1), 0, 0, InputOnly, CopyFromParent,
                    CWOverrideRedirect | CWEventMask, &attributes);
  const Cursor cross = XCreateFontCursor(display, XC_crosshair);
  XDefineCursor(display, input, cross);
  XMapRaised(display, input);
  XSync(display, False);
  const unsigned pointer_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  bool grabbed = XGrabPointer(display, input, False, pointer_mask, GrabModeAsync, GrabModeAsync,
                              None, cross, CurrentTime) == GrabSuccess;
  grabbed = grabbed && XGrabKeyboard(display, input, False, GrabModeAsync, GrabModeAsync,
                                     CurrentTime) == GrabSuccess;
  XGCValues values = {};
  values.function = GXxor;
  // XOR with white ^ black swaps those two pixel values, and a second XOR restores whatever was
  // there.
  values.foreground = WhitePixel(display, DefaultScreen(display)) ^
                      BlackPixel(display, DefaultScreen(display));
  // Without this the windows on top of the root would clip the band away.
  values.subwindow_mode = IncludeInferiors;
  const GC gc =
      XCreateGC(display, root, GCFunction | GCForeground | GCSubwindowMode, &values);
  bool drawing = false, selected = false;
  int start_x = 0, start_y = 0;
  QdGIntegerRectangle band = {};
  // A failed grab skips the loop and goes straight to the clean-up, with `r_rect` untouched.
  while (grabbed) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == KeyPress && XLookupKeysym(&event.xkey, 0) == XK_Escape) {
      // The outline lives in the screen's own pixels, so a band still showing must be drawn once
      // more before leaving.
      if (drawing) DrawBand(display, root, gc, band);
      break;
    }
    if (event.type == ButtonPress && event.xbutton.button == Button1 && !drawing) {
      // Root coordinates, because the band is drawn on the root and the input window may not start
      // at (0, 0).
      start_x = event.xbutton.x_root;
      start_y = event.xbutton.y_root;
      band = Span(start_x, start_y, start_x, start_y);
      DrawBand(display, root, gc, band);
      drawing = true;
    } else if (event.type == MotionNotify && drawing) {
      // The old band has to be erased before `band` is overwritten, since only the identical
      // rectangle undoes it.
      DrawBand(display, root, gc, band);
      band = Span(start_x, start_y, event.xmotion.x_root, event.xmotion.y_root);
      DrawBand(display, root, gc, band);
    } else if (event.type == ButtonRelease && event.xbutton.button == Button1 && drawing) {
      // Erases the band of the last motion; the result is spanned anew from the release point,
      // which may differ.
      DrawBand(display, root, gc, band);
      *r_rect = Span(start_x, start_y, event.xbutton.x_root, event.xbutton.y_root);
      selected = true;
      break;
    }
  }
  XUngrabKeyboard(display, CurrentTime);
  XUngrabPointer(display, CurrentTime);
  XFreeGC(display, gc);
  XDestroyWindow(display, input);
  XFreeCursor(display, cross);
  XCloseDisplay(display);
  return selected;
}
