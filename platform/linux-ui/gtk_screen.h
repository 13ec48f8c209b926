// The GTK display device: stack windows as GtkWindows with a drawing area painted from the
// window's backing image, styles mapped to type hints, decorations, keep-above, modal and
// transient-for, shapes, opacity and an RGBA visual, monitors from GdkMonitor, cursors from
// GdkCursor, and the input of our windows taken from GDK's event handler (other windows' events
// go on to GTK, so dialogs keep working). GTK runs on the engine thread only; the wait joins
// GLib's main context to the wait loop's poll.
#pragma once

#include <memory>

#include "platform/linux-ui/display_device.h"

// Starts GTK (asking GDK for X11 first, which shapes and screen pixels need) and answers the
// device; null when no display can be opened.
std::unique_ptr<QdUiDisplayDevice> QdGtkScreenCreate();
