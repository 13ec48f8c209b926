// What stacks used as menus read of their items and tell the display: the facts of the
// buttons and fields that are a menu's items, and a button's activation by a key (which belong to
// those classes and are filled when they land; until then no control is an item), the menu-bar
// group the focused stack proposes, and the engine's menus-locked setting.
#pragma once

#include <cstdint>

#include "engine/object/object.h"
#include "platform/linux-ui/linux_ui.h"  // the menu modes

class QdStack;

// What a menu reads of a button that is one of its items.
struct QdMenuButtonFacts {
  // The label property as text (the name when no label is set).
  QdAutoRef<QdStringRef> label;
  uint16_t acceleratorKey = 0;
  uint8_t acceleratorModifiers = 0;
  uint32_t menuMode = 0;
  // The pick is the button's name rather than its label.
  bool nameAsPick = false;
  // The stack of a cascade button's submenu, null for none.
  QdStack *menuStack = nullptr;
};

// The height of the scroll bands at the top and the bottom of a menu cut to the screen.
constexpr int32_t kQdMenuScrollBand = 16;
// While a menu scrolls its card sees the pointer here, so that no item stays highlighted.
constexpr int32_t kQdMenuPointerNowhere = -32767;
// A control's state bit while it drags its own vertical scroll bar.
constexpr uint32_t kQdControlStateDraggingScrollbar = 0x4000;

// The button whose menu is open (the top one of a menu bar or cascade), while it lives: what
// menuButton() and the menuObject name.
extern QdObjectHandle gMenuObject;

class QdMenuItemServices {
 public:
  virtual ~QdMenuItemServices() = default;
  // False for anything that is no button.
  virtual bool getButtonFacts(QdObject *button, QdMenuButtonFacts *r_facts) { return false; }
  // The text of a button's menu, one item a line; false for none.
  virtual bool copyMenuText(QdObject *button, QdStringRef *r_text) { return false; }
  // A field's selected text and its first hilited line; false for anything that is no field.
  virtual bool getFieldSelection(QdObject *field, QdStringRef *r_text, uint16_t *r_line) {
    return false;
  }
  // The button performs its action for a key, as for a click (an accelerator or a menu's
  // mnemonic); false for anything that is no button.
  virtual bool activateButton(QdObject *button, uint32_t key) { return false; }
};

// Never null.
extern QdMenuItemServices *gMenuItemServices;
QdMenuItemServices *QdMenuItemServicesGetDefault();

// What the menu look reads of the theme: its id, family and variant flag, and its menu
// colours by colour slot (false for none).
struct QdMenuTheme {
  uint32_t id;
  uint32_t family;
  bool variant;
};
QdMenuTheme QdMenuThemeRead();
bool QdMenuThemeGetColor(uint32_t slot, QdColor *r_color);

// The pick an item reports: its name when it has one and asks for it, else its text.
void QdMenuItemCopyPick(QdObject *item, bool nameAsPick, QdStringRef text, QdStringRef *r_pick);

// Maps a point of one stack's card into another's, through the screen; unchanged when either
// is null.
void QdStackMapPoint(const QdStack *from, const QdStack *to, int32_t *io_x, int32_t *io_y);
// The popped-up menus of objects (QdObject::openMenu), as the stack services serve them.
void QdStackBeginPopupMenu(QdObject *owner);
void QdStackEndPopupMenu(QdObject *owner, QdObject *menu, bool keepFocus);
bool QdStackPopupMenuMove(QdObject *owner, QdObject *menu, int32_t x, int32_t y);
bool QdStackPopupMenuDown(QdObject *owner, QdObject *menu, uint16_t button);
bool QdStackPopupMenuUp(QdObject *owner, QdObject *menu, uint16_t button);
bool QdStackPopupMenuKey(QdObject *owner, QdObject *menu, QdStringRef text, uint32_t key);

// The menu-bar group the focused stack proposes; none when it proposes none.
extern QdObjectHandle gStackMenuBar;
// The menu-bar group used when no stack proposes its own ("the defaultMenubar").
extern QdObjectHandle gDefaultMenuBar;
// The focused stack, if any, proposes its menu bar again (after a change of tool or setting).
void QdStackUpdateFocusedMenuBar();
// "lockmenus": the menu bar stays as it is.
extern bool gLockMenus;
