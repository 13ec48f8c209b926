// A pixel of the X screen as the server shows it, read from the root window, for the tests and
// benchmarks that check what reached the screen.
#pragma once

#include <gdk/gdk.h>
#include <stdint.h>

// The colour at the point as 0xRRGGBB; 0xDEADBEEF when it cannot be read.
inline uint32_t QdTestScreenPixel(int x, int y) {
  GdkPixbuf *pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 1, 1);
  if (pixbuf == nullptr) return 0xDEADBEEF;
  const guchar *p = gdk_pixbuf_get_pixels(pixbuf);
  const uint32_t rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  g_object_unref(pixbuf);
  return rgb;
}
