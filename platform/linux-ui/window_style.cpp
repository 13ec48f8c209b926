// The style rules of stack windows, step by step as the modes and decorations ask.
#include "platform/linux-ui/window_style.h"

// Builds the two style words in layers: decorations first, then the mode, then the system
// decoration, opacity and mouse rules, each able to overwrite what came before, so the order
// matters. The traits are afterwards read back from the finished words, with the mode needed again
// only for the type hint.
QdUiWindowStyle QdUiComputeWindowStyle(const QdUiWindowStyleInput &in) {
  uint32_t style = 0, ex = 0;
  const uint16_t d = in.decorations;
  const bool title_or_default = !in.decorations_set || (d & kQdUiDecorationTitle) != 0;
  bool by_mode = true;
  if (in.decorations_set) {
    if (d & kQdUiDecorationTitle) style |= kQdUiStyleCaption;
    if (d & kQdUiDecorationMenu) style |= kQdUiStyleSystemMenu;
    if (d & kQdUiDecorationMinimize) style |= kQdUiStyleMinimizeBox | kQdUiStyleSystemMenu;
    if (d & kQdUiDecorationMaximize) style |= kQdUiStyleMaximizeBox | kQdUiStyleSystemMenu;
    if (d & kQdUiDecorationSystem) ex |= kQdUiExStyleTopmost;
    if (d & kQdUiDecorationForceTaskbar) ex |= kQdUiExStyleAppWindow;
    // Only the style word counts here: a window with just the system or taskbar decoration also
    // becomes a bare popup, and its mode is then skipped.
    if (style == 0) {
      style = kQdUiStylePopup;
      ex |= kQdUiExStyleToolWindow;
      by_mode = false;
    }
  } else {
    // Caption, system menu and minimize box: 0x00C00000 + 0x00080000 + 0x00020000.
    style = 0x00CA0000;
  }
  if (by_mode) {
    switch (in.mode) {
      case 1:
      case 2:
        // This also brings the frame and maximize box, which the lines below take away again from
        // a fixed-size window.
        if (!in.decorations_set) style |= kQdUiStyleOverlapped;
        if (in.resizable)
          style |= kQdUiStyleThickFrame;
        else
          style &= ~(kQdUiStyleThickFrame | kQdUiStyleMaximizeBox);
        break;
      case 3:
        style |= 0x80400800;
        if (in.resizable)
          style |= kQdUiStyleThickFrame;
        else
          style &= ~(kQdUiStyleThickFrame | kQdUiStyleMaximizeBox);
        // Assigned, not or-ed: the topmost and taskbar bits of the decorations are lost here.
        ex = kQdUiExStyleToolWindow;
        break;
      case 4:
      case 13:
        if (title_or_default) ex |= kQdUiExStyleToolWindow;
        if (in.resizable) style |= kQdUiStyleThickFrame;
        break;
      case 5:
      case 6:
        style = 0x880;
        ex = kQdUiExStyleModalFrame;
        if (in.resizable) style |= kQdUiStyleThickFrame;
        if (title_or_default) {
          style |= 0x80C00000;
          ex |= kQdUiExStyleToolWindow;
        }
        break;
      default:
        style = kQdUiStylePopup;
        ex = kQdUiExStyleToolWindow | kQdUiExStyleTopmost;
        break;
    }
  }
  // Sets topmost again, since modes 3, 5 and 6 have replaced the extended word.
  if (in.decorations_set && (d & kQdUiDecorationSystem) != 0) {
    ex |= kQdUiExStyleTopmost;
    if (in.resizable) style |= kQdUiStyleThickFrame;
  }
  if (!in.allows_opacity || in.alpha_mask_shape) {
    // Clearing the overlapped bits removes caption, system menu, frame and both boxes, so such a
    // window ends up undecorated and not resizable.
    style = (style & ~kQdUiStyleOverlapped) | kQdUiStylePopup;
    // The cleared bits include the modal frame, so a mode 5 window loses its modal trait here but
    // keeps its dialog hint.
    ex = (ex & ~0x00020301u) | kQdUiExStyleLayered;
  } else if (in.blend_level < 100) {
    ex |= kQdUiExStyleLayered;
  }
  if (in.ignore_mouse_events) ex |= kQdUiExStyleLayered | kQdUiExStyleTransparent;
  return QdUiWindowStyle{style, ex};
}

QdUiWindowTraits QdUiWindowTraitsFromStyle(const QdUiWindowStyle &s, uint32_t mode) {
  QdUiWindowTraits t = {};
  // The caption is two bits and both must be set: mode 3 without a title has only 0x00400000 and
  // is not decorated.
  t.decorated = (s.style & kQdUiStyleCaption) == kQdUiStyleCaption;
  t.resizable = (s.style & kQdUiStyleThickFrame) != 0;
  t.modal = (s.ex_style & kQdUiExStyleModalFrame) != 0;
  t.keep_above = (s.ex_style & kQdUiExStyleTopmost) != 0;
  t.skip_taskbar =
      (s.ex_style & kQdUiExStyleToolWindow) != 0 && (s.ex_style & kQdUiExStyleAppWindow) == 0;
  t.minimize_box = (s.style & kQdUiStyleMinimizeBox) != 0;
  t.maximize_box = (s.style & kQdUiStyleMaximizeBox) != 0;
  t.per_pixel_alpha = (s.ex_style & kQdUiExStyleLayered) != 0;
  t.click_through = (s.ex_style & kQdUiExStyleTransparent) != 0;
  switch (mode) {
    case 5:
    case 6:
      t.hint = kQdUiHintDialog;
      break;
    case 3:
    case 4:
    case 13:
      t.hint = t.skip_taskbar ? kQdUiHintUtility : kQdUiHintNormal;
      break;
    case 7:
    case 10:
      t.hint = kQdUiHintDropdownMenu;
      break;
    case 8:
    case 9:
      t.hint = kQdUiHintPopupMenu;
      break;
    case 11:
      t.hint = kQdUiHintCombo;
      break;
    case 14:
      t.hint = kQdUiHintTooltip;
      break;
    default:
      t.hint = (s.style & kQdUiStylePopup) != 0 && !t.decorated && t.keep_above ? kQdUiHintUtility
                                                                                : kQdUiHintNormal;
      break;
  }
  return t;
}
