// QdButton, the push button, check box, radio button, tab strip and menu button of cards in one
// control class: its flags and states, its hilite kept per card, its icons, its mnemonic and
// accelerator, its names and numbers and its theme queries (button.cpp); its clicks and keys
// (button_input.cpp); and its stack-file record, tag 8 with the per-card tag-9 entries
// (button_record.cpp).
#pragma once

#include <stdint.h>

#include <vector>

#include "engine/object/object.h"
#include "engine/stack/stack.h"

// Persistent flags of buttons, beside the common ones.
constexpr uint32_t kQdButtonFlagStyleMask = 0x7;
constexpr uint32_t kQdButtonFlagAlignMask = 0x600;
constexpr uint32_t kQdButtonFlagAlignCenter = 0x200;
constexpr uint32_t kQdButtonFlagAutoArm = 0x4000;
constexpr uint32_t kQdButtonFlagAutoHilite = 0x8000;
// kQdButtonFlagSharedHilite (0x10000) is the stack library's, which rekeys copies by it.
constexpr uint32_t kQdButtonFlagShowIcon = 0x20000;
constexpr uint32_t kQdButtonFlagShowName = 0x40000;
constexpr uint32_t kQdButtonFlagDefault = 0x80000;
constexpr uint32_t kQdButtonFlagShowHilite = 0x100000;
constexpr uint32_t kQdButtonFlagLabelSet = 0x200000;
constexpr uint32_t kQdButtonFlagDefaultMargins = 0x400000;
constexpr uint32_t kQdButtonFlagHasText = 0x800000;
constexpr uint32_t kQdButtonFlagLabelWidthSet = 0x1000000;
constexpr uint32_t kQdButtonFlagHasIcons = 0x2000000;
constexpr uint32_t kQdButtonFlagMenuLinesSet = 0x4000000;
constexpr uint32_t kQdButtonFlagArmFill = 0x10000000;
constexpr uint32_t kQdButtonFlagArmBorder = 0x20000000;
constexpr uint32_t kQdButtonFlagHiliteFill = 0x40000000;
constexpr uint32_t kQdButtonFlagHiliteBorder = 0x80000000;

// Runtime state bits of buttons.
constexpr uint32_t kQdButtonStateArmed = 0x2000;
constexpr uint32_t kQdButtonStateMenuOpen = 0x4000;
constexpr uint32_t kQdButtonStateDrawnDefault = 0x10000;
constexpr uint32_t kQdButtonStatePressToEntry = 0x20000;
constexpr uint32_t kQdButtonStateListScrollbar = 0x40000;
constexpr uint32_t kQdButtonStateCascadeDelivered = 0x80000;
constexpr uint32_t kQdButtonStateMixed = 0x100000;
constexpr uint32_t kQdButtonStateLeftOpen = 0x200000;
constexpr uint32_t kQdButtonStateVisited = 0x400000;

// The stored style codes (the low three flag bits).
constexpr uint32_t kQdButtonBitsStandard = 0;
constexpr uint32_t kQdButtonBitsRoundRect = 1;
constexpr uint32_t kQdButtonBitsCheckBox = 3;
constexpr uint32_t kQdButtonBitsRadio = 4;
constexpr uint32_t kQdButtonBitsMenu = 5;
constexpr uint32_t kQdButtonBitsOval = 6;
constexpr uint32_t kQdButtonBitsRectangle = 7;

// The style codes scripts name ("Interface.ButtonStyle").
enum QdButtonStyle : uint32_t {
  kQdButtonStyleStandard = 0,
  kQdButtonStyleRoundRectCode = 1,
  kQdButtonStyleCheckBox = 3,
  kQdButtonStyleRadioButton = 4,
  kQdButtonStyleMenu = 5,
  kQdButtonStyleOval = 6,
  kQdButtonStyleRectangle = 7,
  kQdButtonStylePopup = 8,
  kQdButtonStyleTransparent = 9,
  kQdButtonStyleShadow = 10,
  kQdButtonStyleOpaque = 11,
};

// "Interface.ButtonMenuMode".
enum QdButtonMenuMode : uint8_t {
  kQdButtonMenuNone = 0,
  kQdButtonMenuTabbed = 1,
  kQdButtonMenuPulldown = 7,
  kQdButtonMenuPopup = 8,
  kQdButtonMenuOption = 9,
  kQdButtonMenuCascade = 10,
  kQdButtonMenuComboBox = 11,
};

// The three hilite values of a card.
enum : uint8_t {
  kQdHiliteOff = 0,
  kQdHiliteOn = 1,
  kQdHiliteMixed = 2,
};

// The icon ids, by index: armed, disabled, hilited, icon, visited, hover.
enum : uint32_t {
  kQdButtonIconArmed = 0,
  kQdButtonIconDisabled = 1,
  kQdButtonIconHilited = 2,
  kQdButtonIconNormal = 3,
  kQdButtonIconVisited = 4,
  kQdButtonIconHover = 5,
};

struct QdButtonIcons {
  // The image shown for the current state while the button is open (borrowed from its
  // stack), or null.
  QdObjectHandle image;
  uint32_t ids[6] = {0, 0, 0, 0, 0, 0};
};

// One card's hilite.
struct QdButtonCardHilite {
  uint32_t cardId;
  bool hilite;
};

class QdField;
class QdImage;
class QdButton;

// Consulted before "menuPick" is sent: true when it took the pick.
class QdButtonPickCallback {
 public:
  virtual ~QdButtonPickCallback() = default;
  virtual bool takePick(QdButton *button, QdStringRef picked, QdStringRef previous) = 0;
};

// The press-time hilite of the button being pressed: what a pressed autoHilite button took at
// the press, or for plain check boxes and radio buttons whether the mouse is inside.
extern uint8_t gButtonPressHilite;
// The tab under the mouse at the press of a tabbed button (0-based; 0xFFFF none).
extern uint16_t gButtonPressTab;
// The number of menus open, and when the last menu was
// opened by a press (event time, milliseconds).
extern uint8_t gButtonMenuDepth;
extern uint32_t gButtonMenuOpenTime;
// The raiseMenus setting: a menu opened with the pointer held brings the stack it is placed
// from to the front of the open stacks. On by default.
extern bool gRaiseMenus;

// The lines of a menu text: 0 when empty, else one more than its line feeds.
uint32_t QdButtonCountTextLines(QdStringRef text);

class QdButton : public QdControl {
 public:
  QdButton();
  QdButton(const QdButton &source);
  ~QdButton() override;

  QdChunkType getChunkType() const override { return kQdChunkTypeButton; }
  const char *getTypeName() const override { return "button"; }
  const QdPropertyTable *getPropertyTable() const override;
  QdControl *clone(bool place, uint32_t placement, bool offset) override;
  uint32_t open() override;
  uint32_t close() override;
  bool acceptVisitor(QdObjectVisitor *visitor) override;

  // Input (button_input.cpp).
  void takeKeyFocus() override;
  bool setFocusTarget(QdObject *object) override;
  bool focusNext(bool fromTop) override;
  bool focusPrevious(bool fromBottom) override;
  void releaseKeyFocus() override;
  bool keyDown(QdStringRef text, uint32_t key) override;
  bool keyUp(QdStringRef text, uint32_t key) override;
  bool mouseDown(uint16_t button) override;
  bool mouseMove(int32_t x, int32_t y) override;
  void releaseMouseFocus() override;
  bool mouseUp(uint16_t button, bool release) override;
  bool doubleDown(uint16_t button) override;
  bool doubleUp(uint16_t button) override;
  int32_t getFocusBorderWidth() const override;
  // Performs the button as for a click, an accelerator or a mnemonic key.
  void activate(uint32_t key);

  // Names, numbers and hit test.
  QdControl *findByNumber(QdChunkType type, int16_t *io_count) override;
  QdControl *findByName(QdChunkType type, QdStringRef searched) override;
  QdControl *findById(QdChunkType type, uint32_t controlId, bool alternate) override;
  bool countUpTo(QdChunkType type, QdObject *stop, int16_t *io_count) override;
  bool isInRectangle(const QdRectangle &area) override;

  // Drawing (draw/button_draw.cpp).
  bool draw(QdDrawContext *context, const QdRectangle &dirty, bool isolated, bool sprite) override;
  void getShape(QdObjectShape &r_shape) override;
  void releaseShape(QdObjectShape &shape) override;
  // Whether a change of the pressed or armed state needs a redraw, and that redraw.
  void redrawForStateChange();
  void drawLabelLine(QdDrawContext *dc, float x, float y, float width, const QdRectangle &r,
                     QdStringRef line, uint32_t mnemonicIndex);

  // Theme queries.
  uint32_t getThemeControlType() const override;
  uint32_t getThemeControlState() const override;

  // The per-card hilite (card id 0: the current card, or every card with sharedHilite).
  bool getCardHilite(uint32_t cardId) override { return getCardHiliteValue(cardId); }
  void setCardHilite(uint32_t cardId, bool hilite) override {
    setCardHiliteValue(cardId, hilite ? kQdHiliteOn : kQdHiliteOff);
  }
  bool getCardHiliteValue(uint32_t cardId);
  void setCardHiliteValue(uint32_t cardId, uint8_t value);
  // Stores the value; true when the state word changed.
  bool storeCardHilite(uint32_t cardId, uint8_t value);
  QdButtonCardHilite &getCardDataFor(uint32_t cardId);
  void rekeyCardData(uint32_t cardId) override;
  void pruneCardData() override;
  void resetCardData();
  // Turns off the other buttons of the radio family on the current card.
  void unhiliteFamily();
  // The other controls of the button's owner on the current card (with it too when asked),
  // bottom first: a group's children, else the card's controls.
  std::vector<QdObjectHandle> collectSiblings(bool includeSelf = false);

  // Icons.
  void resetIcon();
  uint32_t getIconId(uint32_t index) const { return icons != nullptr ? icons->ids[index] : 0; }
  // The image shown for the current state, or null.
  QdImage *getIconImage() const;
  // Stores the id of the index; every id 0 frees the record and turns showIcon off.
  void setIconId(uint32_t index, uint32_t id);
  bool imageChanged(QdObject *image, bool deleted) override;

  // Menus (button_menu.cpp). findMenu makes sure the menu stack exists (a named stack, or one
  // built from the text); true when the button has one. freeMenu lets it go (a built one only
  // with text or force).
  bool findMenu(bool keep = false);
  void freeMenu(bool force);
  // A menu stack that goes away: the button drops it and its menuName, so no later stack of
  // that name becomes its menu by chance.
  void forgetReferenceTo(QdObject *object) override;
  // text split at line feeds into tabs.
  void splitTabs();

  // The fields of menu buttons (button_combo.cpp): a combo box's entry field while it is open,
  // and the list stack of combo boxes and of option menus under the Windows 95 look.
  bool isComboBox() const;
  void createEntryField();
  // Takes the field's text into the label, then closes and deletes the field.
  void destroyEntryField();
  void syncComboText();
  void setEntryFieldText(QdStringRef value);
  void setRectangle(const QdRectangle &rectangle) override;
  bool buildListMenu();
  // The list field of a list stack, or null.
  QdField *getListField() const;

  // Menu tracking (button_tracking.cpp).
  void openMenu(bool grab);
  void closeMenu(bool keepFocus, bool disarm) override;
  // The popup command: the menu opens as a popup at the mouse, whatever the menu mode; false
  // when the button has no menu or it did not open.
  bool popupMenu();
  // The picked text: an item of a built menu hands the path of labels to the top menu
  // button as a pending "menuPick"; a menu button sends it itself.
  void deliverPick(QdStringRef picked);
  void sendMenuPick(QdStringRef picked, QdStringRef previous);
  // Clamps to the lines of the text and lets the label follow.
  void setMenuHistory(int32_t n);
  void setMenuHistoryValue(uint16_t n);
  bool updateLabelFromMenuHistory();
  // The tab under the last mouse point, counted from x = start; 0xFFFF outside the button.
  uint16_t findTabAt(int32_t start);
  int32_t getTabsWidth();

  // Mnemonic and accelerator.
  void installMnemonic();
  void removeMnemonic();
  void installAccelerators(QdStack *stack);
  void removeAccelerators(QdStack *stack);

  // Style and the default button.
  uint32_t getStyleBits() const { return flags & kQdButtonFlagStyleMask; }
  bool isMenuButton() const { return getStyleBits() == kQdButtonBitsMenu; }
  bool isCheckOrRadio() const {
    return getStyleBits() == kQdButtonBitsCheckBox || getStyleBits() == kQdButtonBitsRadio;
  }
  QdButtonStyle getStyle();
  void setStyle(QdButtonStyle style);
  void setDefaultDrawing(bool on);
  void setDefault(bool on);
  void setDefaultHighlight(bool on) override { setDefaultDrawing(on); }
  // A combo box draws its entry field and frame, so it is never an unadorned layer.
  bool computeLayerUnadorned() override {
    return menuMode != kQdButtonMenuComboBox && QdControl::computeLayerUnadorned();
  }
  // The card the button is shown on while open: its stack's current card.
  QdCard *getOpenCard() const;
  bool isHilited() const { return (state & kQdObjectStateHilited) != 0; }
  bool isArmed() const { return (state & kQdButtonStateArmed) != 0; }
  bool isAutoArmCascade() const {
    return menuMode == kQdButtonMenuCascade && getFlag(kQdButtonFlagAutoArm);
  }

  // The label when set, else the name.
  QdAutoRef<QdStringRef> getLabelOrName() const;
  void setLabel(QdStringRef newLabel);
  // A new text frees the menu and resets menuHistory to 1; the same text only lets the label
  // follow menuHistory (button_properties.cpp).
  void setText(QdStringRef newText);
  // The width or height the label (or the tabs) and the marks need; 0 while closed.
  int32_t getFormattedSize(bool height);
  // The text of the lines: selected text, line and chunk as the script functions report them.
  bool getSelectedText(QdStringRef *r_text);
  bool getSelectedLine(QdStringRef *r_text);
  bool getSelectedChunk(QdStringRef *r_text);

  // The stack-file record (button_record.cpp).
  QdIoStatus save(QdFileHandle *stream, uint32_t part, bool force, uint32_t version);
  QdIoStatus load(QdFileHandle *stream, QdStackFileReader &reader);

  QdButtonIcons *icons = nullptr;
  QdField *entryField = nullptr;
  QdAutoRef<QdStringRef> label;
  QdAutoRef<QdNameRef> menuName;
  QdAutoRef<QdStringRef> text;
  QdAutoRef<QdStringRef> acceleratorText;
  std::vector<QdAutoRef<QdStringRef>> tabs;
  QdObjectHandle menuStack;
  uint16_t menuHistory = 1;
  uint16_t menuLines = 5;
  uint16_t acceleratorKey = 0;
  uint16_t labelWidth = 0;
  uint16_t family = 0;
  uint8_t menuDepth = 0;
  // The window mode the open menu was asked for (0: the menu mode's own).
  uint8_t menuWindowMode = 0;
  uint8_t menuMouseButton = 1;
  uint8_t menuMode = kQdButtonMenuNone;
  uint8_t acceleratorModifiers = 0;
  uint8_t mnemonic = 0;
  uint8_t menuItemKind = 0;
  uint8_t iconGravity = 0;
  bool reportsItemNames = false;
  bool mouseInside = false;
  QdButtonPickCallback *pickCallback = nullptr;

 protected:
  // Most recently bound first.
  std::vector<QdButtonCardHilite> cardData;

 private:
  // The id the hilite of a card is kept under: 0 with sharedHilite, else the card's own (the
  // current card for 0).
  uint32_t cardKeyFor(uint32_t cardId);
  uint32_t currentCardId();
  void applyHiliteState(uint8_t value);
  bool hasMenu() const;
  // The mouse handling of an ordinary (non-menu) press and release.
  void pressInBrowse();
  void releaseInBrowse(bool outside);
  bool mouseInButton() const;
  bool mouseInEntryField() const;
  void freeBuiltStack(QdStack *stack);
  bool menuMouseDown(uint16_t button);
  bool menuMouseUp(uint16_t button, bool release);
  bool menuMouseMove(int32_t x, int32_t y);
  bool menuKeyDown(QdStringRef keyText, uint32_t key);
  // The menu bar of pulldown buttons: this menu closes and the other button's opens.
  void switchMenuTo(QdButton *next);
  // The pulldown button of the card before (or after) this one, wrapping round; null for none.
  QdButton *neighbourPulldown(bool previous);
  void pickTab(uint32_t index);
};

// The Macintosh look's four radio images, invisible 16 x 16 images made from the embedded
// marks on first use and freed with the engine: off, off pressed, on, on pressed.
QdImage *QdButtonGetRadioImage(bool hilited, bool pressed);
void QdButtonCreateBuiltinImages();
void QdButtonDestroyBuiltinImages();

// The button's record class, registered at start-up.
void QdButtonRegisterRecordClass();
// Makes buttons answer what stacks used as menus ask of their items.
void QdButtonInstallMenuItemServices();
