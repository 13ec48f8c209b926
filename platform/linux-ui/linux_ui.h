// The user-interface platform on Linux: what the engine may use of it. Display devices
// (GTK and headless) with the event procedure, keys and modifiers, cursors, the pixel
// scale, window styles, stack surfaces and pixel services, the clipboard with its formats,
// codecs and raw clipboards, drag-and-drop, colour management (transforms of decoded pixels), native child views, private
// font files, the status-icon menu text, window shapes from bitmaps, the standard file,
// folder and colour dialogs, the print and page-setup dialogs, and the native theme with its
// styles.
#pragma once

#include "platform/linux-ui/bitmap_functions.h"
#include "platform/linux-ui/clipboard.h"
#include "platform/linux-ui/color_transform.h"
#include "platform/linux-ui/cursor_table.h"
#include "platform/linux-ui/display_device.h"
#include "platform/linux-ui/drag_drop.h"
#include "platform/linux-ui/event_procedure.h"
#include "platform/linux-ui/gtk_clipboard.h"
#include "platform/linux-ui/gtk_module.h"
#include "platform/linux-ui/gtk_screen.h"
#include "platform/linux-ui/native_theme.h"
#include "platform/linux-ui/native_layer.h"
#include "platform/linux-ui/pixel_scale.h"
#include "platform/linux-ui/print_dialogs.h"
#include "platform/linux-ui/private_fonts.h"
#include "platform/linux-ui/raw_clipboard.h"
#include "platform/linux-ui/stack_surface.h"
#include "platform/linux-ui/standard_dialogs.h"
#include "platform/linux-ui/status_menu.h"
#include "platform/linux-ui/theme_part_render.h"
#include "platform/linux-ui/theme_style.h"
#include "platform/linux-ui/theme_widgets.h"
#include "platform/linux-ui/unsupported_features.h"
#include "platform/linux-ui/window_shape.h"
#include "platform/linux-ui/window_style.h"
