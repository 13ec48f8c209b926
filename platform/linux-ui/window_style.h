// The style decision of a stack window, per window mode and decorations. The decision keeps
// the classic style and extended-style words (caption, frame, boxes, popup, tool window,
// topmost, modal frame, layered, click-through), so every rule reads as one bit; the traits a
// window system applies (decorated, type hint, modal, keep above, resizable, translucency) are
// derived from those words.
#pragma once

#include <stdint.h>

enum : uint32_t {
  kQdUiStyleMaximizeBox = 0x00010000,
  kQdUiStyleMinimizeBox = 0x00020000,
  kQdUiStyleThickFrame = 0x00040000,
  kQdUiStyleSystemMenu = 0x00080000,
  kQdUiStyleCaption = 0x00C00000,
  kQdUiStylePopup = 0x80000000,
  kQdUiStyleOverlapped = 0x00CF0000,
  kQdUiExStyleModalFrame = 0x1,
  kQdUiExStyleTopmost = 0x8,
  kQdUiExStyleTransparent = 0x20,
  kQdUiExStyleToolWindow = 0x80,
  kQdUiExStyleAppWindow = 0x00040000,
  kQdUiExStyleLayered = 0x00080000,
};

// The decoration bits a window reads.
enum : uint16_t {
  kQdUiDecorationTitle = 0x1,
  kQdUiDecorationMenu = 0x2,
  kQdUiDecorationMinimize = 0x4,
  kQdUiDecorationMaximize = 0x8,
  kQdUiDecorationClose = 0x10,
  kQdUiDecorationShape = 0x20,
  kQdUiDecorationSystem = 0x100,
  kQdUiDecorationForceTaskbar = 0x400,
};

struct QdUiWindowStyleInput {
  uint32_t mode;
  bool decorations_set;
  uint16_t decorations;
  bool resizable;
  // False for a stack whose content carries its own transparency.
  bool allows_opacity;
  bool alpha_mask_shape;
  uint8_t blend_level;  // 0..100
  bool ignore_mouse_events;
};

struct QdUiWindowStyle {
  uint32_t style;
  uint32_t ex_style;
};

QdUiWindowStyle QdUiComputeWindowStyle(const QdUiWindowStyleInput &input);

// What a window system is told, derived from the style words and the mode.
enum QdUiWindowHint : uint8_t {
  kQdUiHintNormal,
  kQdUiHintDialog,
  kQdUiHintUtility,
  kQdUiHintPopupMenu,
  kQdUiHintDropdownMenu,
  kQdUiHintCombo,
  kQdUiHintTooltip,
};

struct QdUiWindowTraits {
  bool decorated;
  bool resizable;
  bool modal;
  bool keep_above;
  bool skip_taskbar;
  bool minimize_box;
  bool maximize_box;
  // Content with per-pixel alpha: the window needs an RGBA visual.
  bool per_pixel_alpha;
  bool click_through;
  QdUiWindowHint hint;
};

QdUiWindowTraits QdUiWindowTraitsFromStyle(const QdUiWindowStyle &style, uint32_t mode);
