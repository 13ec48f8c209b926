// The button's property table, consulted before the controls' table: the style and its flags,
// the label and text, the menu settings, the accelerator and mnemonic, the icons, the hilite of
// a card (with "mixed"), the default flag and the formatted size.
#include <math.h>

#include <algorithm>
#include <vector>

#include "engine/controls/button.h"
#include "engine/controls/draw/button_draw.h"
#include "engine/controls/menu_string.h"
#include "engine/image/image.h"
#include "engine/properties/properties.h"
#include "engine/script/script.h"

namespace {

// Thrown by ParseHilite for a word it doesn't know.
enum : uint16_t { kErrorBadHilite = 352 };

// The cast is unchecked: the functions here may be reached only through the button's own table,
// where the object is a button.
QdButton *Self(void *reference) {
  return static_cast<QdButton *>(static_cast<QdObjectPropertyRef *>(reference)->object);
}

// For the hilite property the part is the id of the card whose hilite is meant.
uint32_t PartOf(void *reference) {
  return static_cast<QdObjectPropertyRef *>(reference)->part;
}

// Builds a row for a property of the whole button. A null setter makes it read only. A property
// with an effective form has two rows, both with hasEffective 1: effective 0 is the value as set,
// effective 1 the value in use.
constexpr QdPropertyInfo Row(uint32_t property, QdPropertyType type, QdPropertyGetter getter,
                             QdPropertySetter setter, const void *typeInfo = nullptr,
                             uint8_t effective = 0, uint8_t hasEffective = 0) {
  return {
      property, effective, type, typeInfo, getter, setter, hasEffective, 0, kQdPropertyModeObject};
}

bool InBool(const void *value) {
  return *static_cast<const bool *>(value);
}

// The rows of a range of the button's lines, its menu items: written only.
constexpr QdPropertyInfo LinesRow(uint32_t property, QdPropertySetter setter) {
  // The characters mode tells these rows from the whole-button rows with the same property id,
  // such as the hilite.
  return {property, 0, kQdPropertyTypeBool,      nullptr, nullptr, setter,
          0,        0, kQdPropertyModeCharacters};
}

// True sets every line of the range to the first edit, false to the second; the text is
// stored once, with the lines edited from the last, so earlier starts stay where they are.
template <QdMenuItemEdit kOn, QdMenuItemEdit kOff>
void SetLines(QdExecContext *, void *reference, const void *value) {
  // The reference here is a text range holding an object reference, not the plain one that Self
  // expects.
  auto *range = static_cast<QdTextRangePropertyRef *>(reference);
  QdButton *button = static_cast<QdButton *>(range->object.object);
  QdStringRef original = button->text.get() != nullptr ? button->text.get() : kQdEmptyString;
  const uint32_t length = QdStringGetLength(original);
  // The range is forced into the text: with 10 characters, -3 to 50 becomes 0 to 10, and a finish
  // before the start becomes an empty range at the start.
  const uint32_t start = uint32_t(std::clamp<int32_t>(range->start, 0, int32_t(length)));
  const uint32_t finish =
      uint32_t(std::clamp<int32_t>(range->finish, int32_t(start), int32_t(length)));
  // The first entry is the start of the range as given, so an empty range still edits one line. A
  // newline that ends the range doesn't bring in the next line: in "a\nb\nc" the range 0 to 4
  // yields the starts 0 and 2, not 4.
  std::vector<uint32_t> starts = {start};
  for (uint32_t i = start; i + 1 < finish; ++i)
    if (QdStringGetCharAtIndex(original, i) == '\n') starts.push_back(i + 1);
  QdAutoRef<QdStringRef> text = QdAutoRef<QdStringRef>::Retained(original);
  bool changed = false;
  for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
    QdStringRef edited = nullptr;
    // A line for which no edited text comes back is passed over; the others are still edited.
    if (!QdMenuItemEditText(text.get(), *it, InBool(value) ? kOn : kOff, &edited)) continue;
    text = QdAutoRef<QdStringRef>(edited);
    changed = true;
  }
  // One call for the whole range means the menu is freed once, however many lines changed.
  if (changed) button->setText(text.get());
}

// Getters hand out a reference that the caller owns, and the empty string in place of null.
void PutText(void *r_value, QdStringRef text) {
  *static_cast<QdStringRef *>(r_value) =
      QdStringRef(QdValueRetain(text != nullptr ? text : kQdEmptyString));
}

// Accepts both a missing value and a null string, so a setter can treat "nothing" as empty text.
QdStringRef InText(const void *value) {
  const QdStringRef *text = static_cast<const QdStringRef *>(value);
  return text != nullptr && *text != nullptr ? *text : kQdEmptyString;
}

// Getters are plain function pointers with no room for an extra argument, so the flag is a
// template argument and each row gets its own function.
template <uint32_t kBits>
void GetFlag(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = Self(reference)->getFlag(kBits);
}

// The flag changes; a redraw (and for border flags the layer) follows only a change.
template <uint32_t kBits, bool kLayer>
void SetFlag(QdExecContext *, void *reference, const void *value) {
  // kLayer is true for the two border flags, showIcon and showName; for those the layer is reset
  // before the redraw is asked for.
  QdButton *button = Self(reference);
  if (!button->changeFlag(InBool(value), kBits)) return;
  if (kLayer) button->resetLayer();
  button->layerRedrawAll();
}

template <uint32_t kBits>
void GetState(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = Self(reference)->getStateFlag(kBits);
}

// For state bits rather than flags. Unlike SetFlag it resets the icon before the redraw, since the
// armed and visited states have icons of their own.
template <uint32_t kBits>
void SetState(QdExecContext *, void *reference, const void *value) {
  QdButton *button = Self(reference);
  if (!button->changeStateFlag(InBool(value), kBits)) return;
  button->resetIcon();
  button->layerRedrawAll();
}

// Two names stand for the standard style; the empty one is the only entry marked 1.
const QdExecEnumEntry kStyleEntries[] = {
    {"standard", kQdButtonStyleStandard, 0},
    {"roundrect", kQdButtonStyleRoundRectCode, 0},
    {"checkbox", kQdButtonStyleCheckBox, 0},
    {"radiobutton", kQdButtonStyleRadioButton, 0},
    {"menu", kQdButtonStyleMenu, 0},
    {"oval", kQdButtonStyleOval, 0},
    {"rectangle", kQdButtonStyleRectangle, 0},
    {"popup", kQdButtonStylePopup, 0},
    {"transparent", kQdButtonStyleTransparent, 0},
    {"shadow", kQdButtonStyleShadow, 0},
    {"opaque", kQdButtonStyleOpaque, 0},
    {"", kQdButtonStyleStandard, 1},
};
// The count comes from the array's size, so a new entry needs no change here.
const QdExecEnumTypeInfo kStyleType = {
    "Interface.ButtonStyle", sizeof kStyleEntries / sizeof kStyleEntries[0], kStyleEntries};

// The empty name is a button without a menu mode, so setting the property to empty turns the mode
// off.
const QdExecEnumEntry kMenuModeEntries[] = {
    {"", kQdButtonMenuNone, 0},
    {"tabbed", kQdButtonMenuTabbed, 0},
    {"pulldown", kQdButtonMenuPulldown, 0},
    {"popup", kQdButtonMenuPopup, 0},
    {"option", kQdButtonMenuOption, 0},
    {"cascade", kQdButtonMenuCascade, 0},
    {"combobox", kQdButtonMenuComboBox, 0},
};
const QdExecEnumTypeInfo kMenuModeType = {"Interface.ButtonMenuMode",
                                          sizeof kMenuModeEntries / sizeof kMenuModeEntries[0],
                                          kMenuModeEntries};

// The values must fit in the five bits that SetGravity keeps.
const QdExecEnumEntry kGravityEntries[] = {
    {"", 0, 0},
    {"left", 1, 0},
    {"top", 2, 0},
    {"right", 3, 0},
    {"bottom", 4, 0},
    {"topLeft", 5, 0},
    {"topRight", 6, 0},
    {"bottomLeft", 7, 0},
    {"bottomRight", 8, 0},
    {"center", 9, 0},
    {"resize", 10, 0},
    {"resizeAspect", 11, 0},
    {"resizeAspectFill", 12, 0},
};
const QdExecEnumTypeInfo kGravityType = {
    "Interface.ButtonGravity", sizeof kGravityEntries / sizeof kGravityEntries[0], kGravityEntries};

// A set: the bit numbers of the modifier names.
const QdExecEnumEntry kModifierEntries[] = {
    {"shift", 0, 0}, {"control", 1, 0}, {"alt", 2, 0}, {"command", 4, 0}, {"option", 5, 0},
};
// Control is bit 1, so it arrives in SetModifiers as 0x2, and command, bit 4, as 0x10. Five names
// can be set, but three are ever read back, as command and option are folded into control and alt.
const QdExecEnumTypeInfo kModifierType = {"Interface.AcceleratorModifiers",
                                          sizeof kModifierEntries / sizeof kModifierEntries[0],
                                          kModifierEntries};

// The icon value: an image id, or an image name resolved as the button sees it.
struct IconValue {
  // 0 when id holds the image, 1 when name does.
  uint32_t kind;
  uint32_t id;
  // Owned by the value when kind is 1: ParseIcon retains it and FreeIcon releases it.
  QdStringRef name;
};

// A string that reads as a number is taken as an id, so "1042" becomes id 1042 with no name. An
// image whose name is a number therefore can't be chosen by that name.
void ParseIcon(QdExecContext *, QdStringRef string, void *r_native) {
  IconValue &icon = *static_cast<IconValue *>(r_native);
  int32_t number = 0;
  if (QdStringToInteger(string, &number)) {
    icon = {0, uint32_t(number), nullptr};
  } else {
    icon = {1, 0, static_cast<QdStringRef>(QdValueRetain(string))};
  }
}

// Writes the id alone, which is enough because GetIcon always yields kind 0.
void FormatIcon(QdExecContext *ctx, const void *native, QdExecValue *r_value) {
  const IconValue &icon = *static_cast<const IconValue *>(native);
  QdStringRef text = nullptr;
  if (!QdStringFormat(&text, "%d", int(icon.id))) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  QdExecValueSetValueRef(*r_value, text);
}

// Clearing the name makes a second call on the same value harmless.
void FreeIcon(QdExecContext *, void *native) {
  IconValue &icon = *static_cast<IconValue *>(native);
  if (icon.kind == 1 && icon.name != nullptr) QdValueRelease(icon.name);
  icon.name = nullptr;
}

const QdExecCustomTypeInfo kIconType = {"Interface.ButtonIcon", sizeof(IconValue), ParseIcon,
                                        FormatIcon, FreeIcon};

// kIndex picks which of the button's icons is read. The value holds no name, so there is nothing
// to release afterwards.
template <uint32_t kIndex>
void GetIcon(QdExecContext *, void *reference, void *r_value) {
  *static_cast<IconValue *>(r_value) = {0, Self(reference)->getIconId(kIndex), nullptr};
}

template <uint32_t kIndex>
void SetIcon(QdExecContext *, void *reference, const void *value) {
  // A name is resolved once, when it is set, and just the id is stored. Reading the property back
  // gives a number, and giving the name to another image later doesn't change the icon.
  QdButton *button = Self(reference);
  const IconValue &icon = *static_cast<const IconValue *>(value);
  uint32_t id = icon.id;
  // A name is the image of that name as the button sees it; one that finds none gives 0.
  if (icon.kind == 1) {
    QdObject *image = gPatternImages->resolveImageByName(button, icon.name);
    id = image != nullptr ? image->getId() : 0;
  }
  button->setIconId(kIndex, id);
}

// The hilite: true, false or "mixed" (2); read back as true or false.
void ParseHilite(QdExecContext *ctx, QdStringRef string, void *r_native) {
  // Case doesn't matter. On any other word the error is thrown and the value is left unwritten, so
  // it must not be used.
  uint8_t &value = *static_cast<uint8_t *>(r_native);
  if (QdStringIsEqualToCString(string, "mixed", kQdStringOptionCompareCaseless))
    value = kQdHiliteMixed;
  else if (QdStringIsEqualToCString(string, "true", kQdStringOptionCompareCaseless))
    value = kQdHiliteOn;
  else if (QdStringIsEqualToCString(string, "false", kQdStringOptionCompareCaseless))
    value = kQdHiliteOff;
  else
    ctx->throwError(kErrorBadHilite);
}

// Anything but off is written as "true", mixed included.
void FormatHilite(QdExecContext *ctx, const void *native, QdExecValue *r_value) {
  const uint8_t value = *static_cast<const uint8_t *>(native);
  QdStringRef text = nullptr;
  if (!QdStringCreateWithCString(value != kQdHiliteOff ? "true" : "false", &text)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  QdExecValueSetValueRef(*r_value, text);
}

// The value is a single byte and owns nothing, but the type still has to name a free function.
void FreeHilite(QdExecContext *, void *) {}

const QdExecCustomTypeInfo kHiliteType = {"Interface.ButtonHilite", sizeof(uint8_t), ParseHilite,
                                          FormatHilite, FreeHilite};

// Reduces the card's hilite to on or off, so a mixed hilite is never reported as such.
void GetHilite(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint8_t *>(r_value) =
      Self(reference)->getCardHiliteValue(PartOf(reference)) ? kQdHiliteOn : kQdHiliteOff;
}

// Stores the hilite for one card, then turns off the buttons it excludes. That second part runs
// only when the stored value changed and the button is now hilited, so turning a button off leaves
// its neighbours alone.
void SetHilite(QdExecContext *, void *reference, const void *value) {
  QdButton *button = Self(reference);
  const uint32_t card = PartOf(reference);
  // The calls below can end with the button gone. The handle is tested after each of them, before
  // the pointer is used again.
  QdObjectHandle self(button);
  const bool changed = button->storeCardHilite(card, *static_cast<const uint8_t *>(value));
  if (changed && button->isHilited()) {
    QdObject *owner = button->getOwner();
    // Radio buttons in a group exclude one another through the group; the family is handled
    // afterwards for every style.
    if (button->getStyleBits() == kQdButtonBitsRadio && owner != nullptr &&
        owner->getChunkType() == kQdChunkTypeGroup)
      static_cast<QdGroup *>(owner)->hiliteRadioButton(card, button);
    if (!self.isValid()) return;
    button->unhiliteFamily();
    if (!self.isValid()) return;
  }
  // Reached for an unchanged value as well, so setting the same hilite again still resets the icon
  // and redraws.
  button->resetIcon();
  button->layerRedrawAll();
}

void GetStyle(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->getStyle();
}

void SetStyle(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setStyle(QdButtonStyle(*static_cast<const uint32_t *>(value)));
}

void GetMenuMode(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->menuMode;
}

// Takes down what the old mode built, stores the mode, then sets up what the new one needs at
// once. A menu stack is not built here; a later findMenu does that from the text.
void SetMenuMode(QdExecContext *, void *reference, const void *value) {
  QdButton *button = Self(reference);
  // An entry field shows that the button was a combo box. This test must come before the mode is
  // overwritten, or the field would be left behind.
  if (button->entryField != nullptr)
    button->destroyEntryField();
  else
    button->freeMenu(false);
  button->menuMode = uint8_t(*static_cast<const uint32_t *>(value));
  // Both tests depend on the mode just stored, so they can't move above the assignment.
  if (button->isComboBox()) button->createEntryField();
  if (button->menuMode == kQdButtonMenuTabbed && button->isMenuButton()) button->splitTabs();
  button->layerRedrawAll();
}

void GetGravity(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->iconGravity;
}

void SetGravity(QdExecContext *, void *reference, const void *value) {
  QdButton *button = Self(reference);
  // Keeps the low five bits; the named values, 0 to 12, pass unchanged.
  button->iconGravity = uint8_t(*static_cast<const uint32_t *>(value) & 0x1F);
  button->layerRedrawAll();
}

void GetLabel(QdExecContext *, void *reference, void *r_value) {
  QdButton *button = Self(reference);
  // A combo box's label is what its entry field holds now.
  if (button->entryField != nullptr) {
    PutText(r_value, button->getLabelOrName().get());
    return;
  }
  // The label as stored, with no fall back to the button's name; the effective form of the
  // property gives that.
  PutText(r_value, button->label.get());
}

// The getter of the effective label: what the button shows when the label alone may be empty.
void GetLabelOrName(QdExecContext *, void *reference, void *r_value) {
  PutText(r_value, Self(reference)->getLabelOrName().get());
}

void SetLabel(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setLabel(*static_cast<const QdStringRef *>(value));
}

void GetUnicodeLabel(QdExecContext *ctx, void *reference, void *r_value) {
  QdPropertyEncodeUtf16(ctx, Self(reference)->label.get(), r_value);
}

void GetUnicodeLabelOrName(QdExecContext *ctx, void *reference, void *r_value) {
  QdPropertyEncodeUtf16(ctx, Self(reference)->getLabelOrName().get(), r_value);
}

// If the data can't be decoded, the label stays as it was. Otherwise the text takes the same path
// as the plain label.
void SetUnicodeLabel(QdExecContext *ctx, void *reference, const void *value) {
  QdAutoRef<QdStringRef> text;
  if (QdPropertyDecodeUtf16(ctx, value, text)) Self(reference)->setLabel(text.get());
}

void GetUnicodeText(QdExecContext *ctx, void *reference, void *r_value) {
  QdPropertyEncodeUtf16(ctx, Self(reference)->text.get(), r_value);
}

// Goes through setText, so the menu is freed and the history reset just as for plain text; data
// that can't be decoded changes nothing.
void SetUnicodeText(QdExecContext *ctx, void *reference, const void *value) {
  QdAutoRef<QdStringRef> text;
  if (QdPropertyDecodeUtf16(ctx, value, text)) Self(reference)->setText(text.get());
}

void GetUnicodeAcceleratorText(QdExecContext *ctx, void *reference, void *r_value) {
  QdPropertyEncodeUtf16(ctx, Self(reference)->acceleratorText.get(), r_value);
}

void GetText(QdExecContext *, void *reference, void *r_value) {
  PutText(r_value, Self(reference)->text.get());
}

void SetText(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setText(*static_cast<const QdStringRef *>(value));
}

void GetAcceleratorText(QdExecContext *, void *reference, void *r_value) {
  PutText(r_value, Self(reference)->acceleratorText.get());
}

// Changes the shown text alone. The key and modifiers that trigger the button are separate
// properties, so the two can disagree. Equal text returns early and saves a redraw.
void SetAcceleratorText(QdExecContext *, void *reference, const void *value) {
  QdButton *button = Self(reference);
  QdStringRef text = *static_cast<const QdStringRef *>(value);
  if (button->acceleratorText.get() != nullptr &&
      QdStringIsEqualTo(button->acceleratorText.get(), text, kQdStringOptionCompareExact))
    return;
  button->acceleratorText = QdAutoRef<QdStringRef>::Retained(text);
  button->layerRedrawAll();
}

// Empty for no key, the character below 256, else the key's name.
void GetAcceleratorKey(QdExecContext *, void *reference, void *r_value) {
  const uint16_t key = Self(reference)->acceleratorKey;
  QdStringRef *slot = static_cast<QdStringRef *>(r_value);
  if (key == 0) {
    *slot = nullptr;
    return;
  }
  QdStringRef text = nullptr;
  if (key < 256) {
    const char16_t c = char16_t(key);
    QdStringCreateWithChars(&c, 1, &text);
  } else {
    // A key without a name reads as the empty string, while no key at all reads as null.
    const char *name = QdKeyCodeToName(key);
    QdStringCreateWithCString(name != nullptr ? name : "", &text);
  }
  *slot = text;
}

// One character is the key itself. Longer text is looked up as a key name, and if no key has that
// name its first character is used. Empty text sets 0, which GetAcceleratorKey reads as no key.
void SetAcceleratorKey(QdExecContext *, void *reference, const void *value) {
  QdButton *button = Self(reference);
  QdStringRef text = InText(value);
  uint32_t key = 0;
  if (!QdStringIsEmpty(text)) {
    key = QdStringGetCharAtIndex(text, 0);
    if (QdStringGetLength(text) > 1) {
      const uint32_t named = QdKeyNameToCode(text);
      if (named != 0) key = named;
    }
  }
  button->acceleratorKey = uint16_t(key);
  // Key and modifiers are passed together from the stored fields, so whichever of the two
  // properties is set first, the entry ends up with both.
  gOpenStacks.changeAccelerator(button, button->acceleratorKey, button->acceleratorModifiers);
}

void GetModifiers(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->acceleratorModifiers;
}

void SetModifiers(QdExecContext *, void *reference, const void *value) {
  QdButton *button = Self(reference);
  uint32_t bits = *static_cast<const uint32_t *>(value);
  // Command is the control key and option the alt key.
  if ((bits & 0x10) != 0) bits |= 0x2;
  if ((bits & 0x20) != 0) bits |= 0x4;
  // Only shift, control and alt are stored. Command with alt arrives as 0x14, gains 0x2 and is
  // kept as 0x6, so it reads back as control and alt.
  button->acceleratorModifiers = uint8_t(bits & 0x7);
  gOpenStacks.changeAccelerator(button, button->acceleratorKey, button->acceleratorModifiers);
}

// The field is a template argument, so one body serves each 16-bit field that can be read straight
// from the button.
template <uint16_t QdButton::*kField>
void GetUInt16(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint16_t *>(r_value) = Self(reference)->*kField;
}

void SetLabelWidth(QdExecContext *, void *reference, const void *value) {
  QdButton *button = Self(reference);
  button->labelWidth = *static_cast<const uint16_t *>(value);
  // A width of 0 means that none is set, so it clears the flag.
  button->setFlag(button->labelWidth != 0, kQdButtonFlagLabelWidthSet);
  button->layerRedrawAll();
}

// Stores the number and nothing more: hilites in the new family stay as they are until a button's
// hilite is set.
void SetFamily(QdExecContext *, void *reference, const void *value) {
  Self(reference)->family = *static_cast<const uint16_t *>(value);
}

void SetMenuHistory(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setMenuHistory(*static_cast<const uint16_t *>(value));
}

void GetMenuLines(QdExecContext *, void *reference, void *r_value) {
  QdButton *button = Self(reference);
  // An optional value arrives as a pointer to its storage, hence the double pointer. The storage
  // is always filled, so an unset count reads as its default, 5.
  uint16_t **slot = static_cast<uint16_t **>(r_value);
  **slot = button->menuLines;
}

// A null value means the property is being unset: the count goes back to 5 and the flag is
// cleared, so a count of 5 set on purpose can still be told from the default.
void SetMenuLines(QdExecContext *, void *reference, const void *value) {
  QdButton *button = Self(reference);
  if (value != nullptr) {
    button->menuLines = *static_cast<const uint16_t *>(value);
    button->flags |= kQdButtonFlagMenuLinesSet;
  } else {
    button->menuLines = 5;
    button->flags &= ~kQdButtonFlagMenuLinesSet;
  }
  // A menu built with the old count is dropped, and the next findMenu builds it anew. An open menu
  // is left as it is.
  button->freeMenu(false);
}

void GetMenuMouseButton(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint16_t *>(r_value) = Self(reference)->menuMouseButton;
}

// The property is 16 bits wide but the field holds 8, so the value is cut to its low byte; the
// mnemonic is stored the same way.
void SetMenuMouseButton(QdExecContext *, void *reference, const void *value) {
  Self(reference)->menuMouseButton = uint8_t(*static_cast<const uint16_t *>(value));
}

void GetMenuName(QdExecContext *, void *reference, void *r_value) {
  QdNameRef name = Self(reference)->menuName.get();
  *static_cast<QdNameRef *>(r_value) =
      static_cast<QdNameRef>(QdValueRetain(name != nullptr ? name : kQdEmptyName));
}

void SetMenuName(QdExecContext *, void *reference, const void *value) {
  QdButton *button = Self(reference);
  // Has to run under the old name: freeMenu goes by menuName to tell a borrowed stack, which it
  // just leaves, from a built one, which it deletes.
  button->freeMenu(false);
  button->menuName = QdAutoRef<QdNameRef>::Retained(*static_cast<const QdNameRef *>(value));
  // A button that isn't open waits for a later findMenu to look the stack up.
  if (button->getOpenCount() != 0) button->findMenu();
}

void GetMnemonic(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint16_t *>(r_value) = Self(reference)->mnemonic;
}

void SetMnemonic(QdExecContext *, void *reference, const void *value) {
  QdButton *button = Self(reference);
  // The old mnemonic is removed while the field still holds it, and the new one installed once it
  // is stored; swapping these steps would remove the wrong one.
  button->removeMnemonic();
  button->mnemonic = uint8_t(*static_cast<const uint16_t *>(value));
  button->installMnemonic();
  button->layerRedrawAll();
}

void SetDefault(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setDefault(InBool(value));
}

// Width and height share one getter; a button that isn't open reads as 0.
template <bool kHeight>
void GetFormatted(QdExecContext *, void *reference, void *r_value) {
  *static_cast<int16_t *>(r_value) = int16_t(Self(reference)->getFormattedSize(kHeight));
}

// A property can have more than one row: the labels have a plain and an effective one, and the
// hilite has one for the button and one for a range of lines. Disabled and enabled on lines use
// the same two edits with true and false swapped.
const QdPropertyInfo kButtonRows[] = {
    Row(kQdPropertyIdStyle, kQdPropertyTypeEnum, GetStyle, SetStyle, &kStyleType),
    Row(kQdPropertyIdAutoarm, kQdPropertyTypeBool, GetFlag<kQdButtonFlagAutoArm>,
        SetFlag<kQdButtonFlagAutoArm, false>),
    Row(kQdPropertyIdAutohilight, kQdPropertyTypeBool, GetFlag<kQdButtonFlagAutoHilite>,
        SetFlag<kQdButtonFlagAutoHilite, false>),
    Row(kQdPropertyIdArmborder, kQdPropertyTypeBool, GetFlag<kQdButtonFlagArmBorder>,
        SetFlag<kQdButtonFlagArmBorder, true>),
    Row(kQdPropertyIdArmfill, kQdPropertyTypeBool, GetFlag<kQdButtonFlagArmFill>,
        SetFlag<kQdButtonFlagArmFill, false>),
    Row(kQdPropertyIdHiliteborder, kQdPropertyTypeBool, GetFlag<kQdButtonFlagHiliteBorder>,
        SetFlag<kQdButtonFlagHiliteBorder, true>),
    Row(kQdPropertyIdHilitefill, kQdPropertyTypeBool, GetFlag<kQdButtonFlagHiliteFill>,
        SetFlag<kQdButtonFlagHiliteFill, false>),
    Row(kQdPropertyIdShowhilite, kQdPropertyTypeBool, GetFlag<kQdButtonFlagShowHilite>,
        SetFlag<kQdButtonFlagShowHilite, false>),
    Row(kQdPropertyIdArmed, kQdPropertyTypeBool, GetState<kQdButtonStateArmed>,
        SetState<kQdButtonStateArmed>),
    Row(kQdPropertyIdSharedhilite, kQdPropertyTypeBool, GetFlag<kQdButtonFlagSharedHilite>,
        SetFlag<kQdButtonFlagSharedHilite, false>),
    Row(kQdPropertyIdShowicon, kQdPropertyTypeBool, GetFlag<kQdButtonFlagShowIcon>,
        SetFlag<kQdButtonFlagShowIcon, true>),
    Row(kQdPropertyIdShowname, kQdPropertyTypeBool, GetFlag<kQdButtonFlagShowName>,
        SetFlag<kQdButtonFlagShowName, true>),
    Row(kQdPropertyIdLabel, kQdPropertyTypeString, GetLabel, SetLabel, nullptr, 0, 1),
    Row(kQdPropertyIdLabel, kQdPropertyTypeString, GetLabelOrName, nullptr, nullptr, 1, 1),
    Row(kQdPropertyIdUnicodelabel, kQdPropertyTypeData, GetUnicodeLabel, SetUnicodeLabel, nullptr,
        0, 1),
    Row(kQdPropertyIdUnicodelabel, kQdPropertyTypeData, GetUnicodeLabelOrName, nullptr, nullptr, 1,
        1),
    Row(kQdPropertyIdLabelwidth, kQdPropertyTypeUInt16, GetUInt16<&QdButton::labelWidth>,
        SetLabelWidth),
    Row(kQdPropertyIdFamily, kQdPropertyTypeUInt16, GetUInt16<&QdButton::family>, SetFamily),
    Row(kQdPropertyIdVisited, kQdPropertyTypeBool, GetState<kQdButtonStateVisited>,
        SetState<kQdButtonStateVisited>),
    Row(kQdPropertyIdMenuhistory, kQdPropertyTypeUInt16, GetUInt16<&QdButton::menuHistory>,
        SetMenuHistory),
    Row(kQdPropertyIdMenulines, kQdPropertyTypeOptionalUInt16, GetMenuLines, SetMenuLines),
    Row(kQdPropertyIdMenumousebutton, kQdPropertyTypeUInt16, GetMenuMouseButton,
        SetMenuMouseButton),
    Row(kQdPropertyIdMenuname, kQdPropertyTypeName, GetMenuName, SetMenuName),
    Row(kQdPropertyIdAcceleratortext, kQdPropertyTypeString, GetAcceleratorText,
        SetAcceleratorText),
    Row(kQdPropertyIdUnicodeacceleratortext, kQdPropertyTypeData, GetUnicodeAcceleratorText,
        nullptr),
    Row(kQdPropertyIdAcceleratorkey, kQdPropertyTypeOptionalString, GetAcceleratorKey,
        SetAcceleratorKey),
    Row(kQdPropertyIdAcceleratormodifiers, kQdPropertyTypeSet, GetModifiers, SetModifiers,
        &kModifierType),
    Row(kQdPropertyIdMnemonic, kQdPropertyTypeUInt16, GetMnemonic, SetMnemonic),
    Row(kQdPropertyIdFormattedwidth, kQdPropertyTypeInt16, GetFormatted<false>, nullptr),
    Row(kQdPropertyIdFormattedheight, kQdPropertyTypeInt16, GetFormatted<true>, nullptr),
    Row(kQdPropertyIdDefault, kQdPropertyTypeBool, GetFlag<kQdButtonFlagDefault>, SetDefault),
    Row(kQdPropertyIdText, kQdPropertyTypeString, GetText, SetText),
    Row(kQdPropertyIdUnicodetext, kQdPropertyTypeData, GetUnicodeText, SetUnicodeText),
    Row(kQdPropertyIdIcongravity, kQdPropertyTypeEnum, GetGravity, SetGravity, &kGravityType),
    Row(kQdPropertyIdIcon, kQdPropertyTypeCustom, GetIcon<kQdButtonIconNormal>,
        SetIcon<kQdButtonIconNormal>, &kIconType),
    Row(kQdPropertyIdArmedicon, kQdPropertyTypeCustom, GetIcon<kQdButtonIconArmed>,
        SetIcon<kQdButtonIconArmed>, &kIconType),
    Row(kQdPropertyIdDisabledicon, kQdPropertyTypeCustom, GetIcon<kQdButtonIconDisabled>,
        SetIcon<kQdButtonIconDisabled>, &kIconType),
    Row(kQdPropertyIdHilitedicon, kQdPropertyTypeCustom, GetIcon<kQdButtonIconHilited>,
        SetIcon<kQdButtonIconHilited>, &kIconType),
    Row(kQdPropertyIdVisitedicon, kQdPropertyTypeCustom, GetIcon<kQdButtonIconVisited>,
        SetIcon<kQdButtonIconVisited>, &kIconType),
    Row(kQdPropertyIdHovericon, kQdPropertyTypeCustom, GetIcon<kQdButtonIconHover>,
        SetIcon<kQdButtonIconHover>, &kIconType),
    Row(kQdPropertyIdHilite, kQdPropertyTypeCustom, GetHilite, SetHilite, &kHiliteType),
    Row(kQdPropertyIdMenumode, kQdPropertyTypeEnum, GetMenuMode, SetMenuMode, &kMenuModeType),
    LinesRow(kQdPropertyIdHilite, SetLines<kQdMenuItemHilite, kQdMenuItemUnhilite>),
    LinesRow(kQdPropertyIdDisabled, SetLines<kQdMenuItemDisable, kQdMenuItemEnable>),
    LinesRow(kQdPropertyIdEnabled, SetLines<kQdMenuItemEnable, kQdMenuItemDisable>),
};

}  // namespace

// Replaces the text and everything derived from it: the menu or tabs, the history and the label
// taken from the chosen line. Null counts as empty text.
void QdButton::setText(QdStringRef newText) {
  if (newText == nullptr) newText = kQdEmptyString;
  const bool same =
      text.get() != nullptr && QdStringIsEqualTo(text.get(), newText, kQdStringOptionCompareExact);
  // Even with equal text the label may no longer match the line in the menu history, so it is
  // brought up to date.
  if (same) {
    if (updateLabelFromMenuHistory()) layerRedrawAll();
    return;
  }
  // Must come before the text is replaced. An unforced freeMenu keeps the stack when the text is
  // empty, so after setting empty text the old menu would never be freed.
  freeMenu(false);
  text = QdAutoRef<QdStringRef>::Retained(newText);
  setFlag(!QdStringIsEmpty(newText), kQdButtonFlagHasText);
  // The old choice has no meaning in the new text, so the first line becomes the chosen one.
  menuHistory = 1;
  // An open button gets its menu now for the other modes: a pulldown's accelerators are registered
  // while its menu is built, and tabs must be split before they are drawn. The modes named here
  // wait until the menu is asked for.
  if (!QdStringIsEmpty(newText) && openCount != 0 && menuMode != kQdButtonMenuComboBox &&
      menuMode != kQdButtonMenuPopup && menuMode != kQdButtonMenuOption &&
      menuMode != kQdButtonMenuCascade)
    findMenu();
  const bool labelChanged = updateLabelFromMenuHistory();
  // Tabs are drawn from the text itself, so they need a redraw even when the label stays the same.
  if (labelChanged || (isMenuButton() && menuMode == kQdButtonMenuTabbed)) layerRedrawAll();
}

namespace {

// With showIcon and icons the formatted size holds at least the icon's image, reset first.
QdImage *FormattedIcon(QdButton *button) {
  // Null also tells getFormattedSize to allow for marks and menu parts instead.
  if (!button->getFlag(kQdButtonFlagShowIcon) || !button->getFlag(kQdButtonFlagHasIcons))
    return nullptr;
  button->resetIcon();
  return button->getIconImage();
}

}  // namespace

// The size the button would need to show its content, margins included. It is 0 for a button that
// isn't open.
int32_t QdButton::getFormattedSize(bool height) {
  if (openCount == 0) return 0;
  const float ascent = QdButtonFontAscent(this), descent = QdButtonFontDescent(this);
  if (height) {
    // The sum of ascent and descent is cut to a whole number before the margins are added: 11.6 +
    // 3.2 with margins of 4 gives 14 + 8 = 22.
    int32_t h = int32_t(ascent + descent) + topMargin + bottomMargin;
    // The icon sets a minimum and does not add to the text; the mark and tab allowances are then
    // skipped.
    if (QdImage *image = FormattedIcon(this)) {
      h = std::max<int32_t>(h, image->rect.height);
    } else {
      if (isCheckOrRadio()) h = std::max(h, kQdButtonMarkWidth);
      if (isMenuButton() && menuMode == kQdButtonMenuTabbed) h += 8;
    }
    return h;
  }
  if (isMenuButton() && menuMode == kQdButtonMenuTabbed) return getTabsWidth();
  QdAutoRef<QdStringRef> shown = getLabelOrName();
  int32_t width = 0;
  // A 1 by 1 context is enough, as nothing is drawn and it serves only to measure.
  QdGraphicsContext measurer(1, 1, false);
  if (shown.get() != nullptr && !QdStringIsEmpty(shown.get())) {
    const uint32_t length = QdStringGetLength(shown.get());
    uint32_t start = 0;
    // Running to length itself closes the last line, which has no newline after it. The length
    // test comes first, so no character past the end is read. "ab\ncde" is measured as 2
    // characters from 0 and 3 from 3, and the wider one counts.
    for (uint32_t i = 0; i <= length; ++i) {
      if (i == length || QdStringGetCharAtIndex(shown.get(), i) == '\n') {
        width = std::max(width, QdButtonMeasure(this, &measurer, shown.get(), start, i - start));
        start = i + 1;
      }
    }
    // Inside the test for text, so a button with nothing to show gets no margins here.
    width += leftMargin + rightMargin;
  }
  if (QdImage *image = FormattedIcon(this)) return std::max<int32_t>(width, image->rect.width);
  // The mark needs its own left margin besides the one already counted with the text.
  if (isCheckOrRadio()) width += kQdButtonMarkWidth + leftMargin;
  if (isMenuButton() && menuMode == kQdButtonMenuOption) width += 18;
  // A cascade reserves a square as wide as the button is high. An option menu adds a fixed 18
  // instead: text of 60 with margins of 4 gives 68, then 86.
  if (isMenuButton() && menuMode == kQdButtonMenuCascade) width += rect.height;
  return width;
}

const QdPropertyTable *QdButton::getPropertyTable() const {
  // Before the property library starts, objects answer as having no properties.
  const QdPropertyTable *parent = gObjectPropertyAccess->getControlTable();
  if (parent == nullptr) return nullptr;
  // Built once, on the first call that finds a parent, and kept from then on. The null test above
  // must stay ahead of it, or a null parent would be fixed in the table for good.
  static const QdPropertyTable table = {parent, sizeof kButtonRows / sizeof kButtonRows[0],
                                        kButtonRows};
  return &table;
}
