// The colours and patterns an object sets itself, kept in compact arrays in slot order, and
// the effective colour of a slot resolved up the owner chain, then from the theme, then from
// fixed defaults.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "engine/object/number_text.h"
#include "engine/object/object_base.h"
#include "engine/object/object_services.h"
#include "engine/object/theme_services.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"
#include "foundation/api/value.h"

namespace {

enum : uint16_t { kErrorBadPattern = 359 };
// A slot's theme colour property is kPropertyForeColor plus the slot, so slot 3 asks for 242.
enum : uint32_t {
  kSlotCount = 8,
  kPatternIdOffset = 136,
  kPropertyForeColor = 239,
  kStackStateResourcesResolved = 0x400000,
};

// Components are 16 bits wide; getEffectivePixel keeps only the high byte of each, so 0x8080
// becomes 0x80.
const QdColor kWhite = {0xffff, 0xffff, 0xffff};
const QdColor kBlack = {0, 0, 0};
const QdColor kGray = {0x8080, 0x8080, 0x8080};
const QdColor kBackgroundGray = {0xc0c0, 0xc0c0, 0xc0c0};

// Turns a slot into an array index by counting the set bits below it. With mask 0b10110 and bit 4,
// the bits below are 0b0110, so the index is 2. The bit must be under 32 for the shift to be
// defined.
uint32_t CountBitsBelow(uint32_t mask, uint32_t bit) {
  return uint32_t(__builtin_popcount(mask & ((1u << bit) - 1)));
}

// Slots 8-14 read the entries of a base slot.
uint32_t BaseSlot(uint32_t slot) {
  switch (slot) {
    case 8:
    case 10:
    case 13:
      return 0;
    case 9:
    case 11:
    case 14:
      return 1;
    case 12:
      return 2;
    // Slots 0 to 7 are their own base. Slots above 14 also pass through unchanged, and the range
    // checks in getColorIndex and getPatternIndex then reject them.
    default:
      return slot;
  }
}

// The theme colour property of a slot, and whether it asks for the selected state.
uint32_t ThemeProperty(uint32_t slot, bool *r_selected) {
  *r_selected = slot == 10 || slot == 11 || slot == 14;
  if (slot < kSlotCount) return kPropertyForeColor + slot;
  if (slot == 9) return kPropertyForeColor + 1;
  if (slot == 12) return kPropertyForeColor + 2;
  return kPropertyForeColor;
}

// The owner to ask next, or null at the top (no owner, or the owner is the dispatcher).
const QdObject *NextOwner(const QdObject *object) {
  const QdObject *owner = object->getOwner();
  return owner == nullptr || owner->getChunkType() == kQdChunkTypeNone ? nullptr : owner;
}

// Grows an array of `count` elements by one, leaving a zeroed gap at `at`.
bool InsertGap(void **x_array, uint32_t count, size_t size, uint32_t at) {
  // The old block is freed only after its contents are copied, so a failed allocation leaves the
  // caller's pointer and data untouched. Elements move as raw bytes, so the references they hold
  // change place without a retain or release. The index must not exceed the count; with count 3
  // and index 1, one element is copied before the gap and two after it.
  void *grown = nullptr;
  if (!QdMemoryAllocate((count + 1) * size, &grown)) return false;
  char *bytes = static_cast<char *>(grown), *old = static_cast<char *>(*x_array);
  if (at > 0) memcpy(bytes, old, at * size);
  memset(bytes + at * size, 0, size);
  if (count > at) memcpy(bytes + (at + 1) * size, old + at * size, (count - at) * size);
  QdMemoryDeallocate(*x_array);
  *x_array = grown;
  return true;
}

// Slides the later elements down over the one at the index, using memmove because the ranges
// overlap. The block keeps its size and the overwritten element is not released, so the caller
// must release what it holds first and lower its own count.
void CloseGap(void *array, uint32_t count, size_t size, uint32_t at) {
  char *bytes = static_cast<char *>(array);
  if (count > at + 1) memmove(bytes + at * size, bytes + (at + 1) * size, (count - at - 1) * size);
}

}  // namespace

// The low byte of colorPatternMask marks the slots that have a colour and the high byte those that
// have a pattern. Each array holds entries only for marked slots, in slot order, so the mask,
// count and array must change together.
bool QdObject::getColorIndex(uint32_t slot, uint16_t *r_index) const {
  if (slot >= kSlotCount || (colorPatternMask & (1u << slot)) == 0) return false;
  *r_index = uint16_t(CountBitsBelow(colorPatternMask, slot));
  return true;
}

// The slot must be below kSlotCount and have no colour yet, since the count rises unconditionally.
// The new colour and name start zeroed, and setColorSlot fills them in.
bool QdObject::addColorEntry(uint32_t slot, uint16_t *r_index) {
  uint16_t index = uint16_t(CountBitsBelow(colorPatternMask, slot));
  QdColor *newColors = colors;
  if (!InsertGap(reinterpret_cast<void **>(&newColors), colorCount, sizeof(QdColor), index))
    return false;
  // InsertGap has already freed the old array, so the member must take the new one before anything
  // else can fail.
  colors = newColors;
  QdStringRef *newNames = colorNames;
  if (colorNames == nullptr && colorCount > 0) {
    // Names are made on first need; a record without them has none.
    if (!QdMemoryNewZeroedArray(colorCount, sizeof(QdStringRef),
                                reinterpret_cast<void **>(&newNames)))
      newNames = nullptr;
  }
  if (!InsertGap(reinterpret_cast<void **>(&newNames), colorCount, sizeof(QdStringRef), index)) {
    // Undo the colour gap so the arrays stay parallel.
    CloseGap(colors, colorCount + 1, sizeof(QdColor), index);
    // Frees only a names array made in this call; one the object already had stays in place.
    if (newNames != colorNames) QdMemoryDeallocate(newNames);
    return false;
  }
  colorNames = newNames;
  colorCount++;
  colorPatternMask |= uint16_t(1u << slot);
  *r_index = index;
  return true;
}

// The name's reference is released before the gap closes, because closing it overwrites the
// pointer. The index must be the one getColorIndex gives for this slot.
void QdObject::removeColorEntry(uint32_t slot, uint16_t index) {
  if (colorNames != nullptr) {
    QdValueRelease(colorNames[index]);
    CloseGap(colorNames, colorCount, sizeof(QdStringRef), index);
  }
  CloseGap(colors, colorCount, sizeof(QdColor), index);
  colorCount--;
  colorPatternMask &= uint16_t(~(1u << slot));
}

// With mask 0x0502, slot 1 has a colour and slots 0 and 2 have patterns. Asking for slot 2 shifts
// the mask to 0x05, counts one bit below bit 2 and gives index 1.
bool QdObject::getPatternIndex(uint32_t slot, uint16_t *r_index) const {
  if (slot >= kSlotCount || (colorPatternMask & (1u << (slot + 8))) == 0) return false;
  *r_index = uint16_t(CountBitsBelow(colorPatternMask >> 8, slot));
  return true;
}

// The slot must have no pattern yet. The new entry is zeroed, so its pattern pointer is null until
// setPatternSlot assigns it.
bool QdObject::addPatternEntry(uint32_t slot, uint16_t *r_index) {
  uint16_t index = uint16_t(CountBitsBelow(colorPatternMask >> 8, slot));
  QdObjectPattern *grown = patterns;
  if (!InsertGap(reinterpret_cast<void **>(&grown), patternCount, sizeof(QdObjectPattern), index))
    return false;
  patterns = grown;
  patternCount++;
  colorPatternMask |= uint16_t(1u << (slot + 8));
  *r_index = index;
  return true;
}

// Drops the entry without releasing its pattern; callers do that first, while the pointer can
// still be reached.
void QdObject::removePatternEntry(uint32_t slot, uint16_t index) {
  CloseGap(patterns, patternCount, sizeof(QdObjectPattern), index);
  patternCount--;
  colorPatternMask &= uint16_t(~(1u << (slot + 8)));
}

// Gives the slot a colour and takes away its pattern, as a slot holds one or the other.
bool QdObject::setColorSlot(uint32_t slot, const QdColor &color, QdStringRef colorName) {
  if (slot >= kSlotCount) return false;
  uint16_t index;
  if (!getColorIndex(slot, &index) && !addColorEntry(slot, &index)) return false;
  colors[index] = color;
  QdValueRelease(colorNames[index]);
  colorNames[index] =
      colorName != nullptr ? static_cast<QdStringRef>(QdValueRetain(colorName)) : nullptr;
  // The pattern goes only once the colour is stored, so a failed allocation above leaves the
  // slot's pattern as it was.
  uint16_t patternIndex;
  if (getPatternIndex(slot, &patternIndex)) {
    if (patterns[patternIndex].pattern != nullptr)
      gRenderServices->releasePattern(patterns[patternIndex].pattern);
    removePatternEntry(slot, patternIndex);
  }
  return true;
}

// Stores a pattern id and, when patterns are in effect, acquires the pattern itself. An id of 0
// removes the pattern and leaves any colour alone; any other id replaces the slot's colour.
bool QdObject::setPatternSlot(uint32_t slot, uint32_t patternId) {
  if (slot >= kSlotCount) return false;
  // Patterns are resolved only while the object is open, or for a stack whose resources are.
  bool inEffect = openCount > 0 || (getChunkType() == kQdChunkTypeStack &&
                                    (state & kStackStateResourcesResolved) != 0);
  uint16_t index;
  bool had = getPatternIndex(slot, &index);
  // The held pattern is released before its entry is removed or given another id, since the
  // pointer is overwritten below.
  if (had && inEffect && patterns[index].pattern != nullptr) {
    gRenderServices->releasePattern(patterns[index].pattern);
    patterns[index].pattern = nullptr;
  }
  if (patternId == 0) {
    if (had) removePatternEntry(slot, index);
    return true;
  }
  if (!had && !addPatternEntry(slot, &index)) return false;
  patterns[index].id = patternId;
  patterns[index].pattern = inEffect ? gRenderServices->acquirePattern(patternId, this) : nullptr;
  uint16_t colorIndex;
  if (getColorIndex(slot, &colorIndex)) removeColorEntry(slot, colorIndex);
  return true;
}

bool QdObject::setPatternProperty(uint32_t slot, QdStringRef value) {
  if (QdStringIsEmpty(value)) return setPatternSlot(slot, 0);
  int32_t id;
  if (!QdStringToInteger(value, &id)) {
    gScriptServices->addExecError(kErrorBadPattern, value);
    return false;
  }
  uint32_t stored = uint32_t(id);
  // Ids below 136 are shifted up by 136, so 1 is stored as 137, while 136 and above are stored
  // unchanged.
  if (id < int32_t(kPatternIdOffset)) stored = uint32_t(id + int32_t(kPatternIdOffset));
  return setPatternSlot(slot, stored);
}

// Sets the patterns from text with one line per slot. An empty or absent line clears that slot's
// pattern, and lines after the eighth are ignored. A bad line stops the loop, with earlier slots
// already changed.
bool QdObject::setPatternsProperty(QdStringRef text) {
  char *chars = nullptr;
  if (!QdStringConvertToUTF8String(text, &chars)) return false;
  std::string all(chars);
  QdMemoryDeallocate(chars);
  std::vector<std::string> lines;
  // The bound includes the text's size so that a trailing newline yields a final empty line. The
  // last line sets start to size plus one, which ends the loop.
  for (size_t start = 0; start <= all.size();) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    lines.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  for (uint32_t slot = 0; slot < kSlotCount; slot++) {
    const std::string line = slot < lines.size() ? lines[slot] : std::string();
    QdAutoRef<QdStringRef> value;
    if (!QdStringCreateWithCString(line.c_str(), &value)) return false;
    if (!setPatternProperty(slot, value)) return false;
  }
  return true;
}

// The nearest nonzero theme on the owner chain wins, starting with the object itself; 1 is the
// default.
uint32_t QdObject::getEffectiveTheme() const {
  for (const QdObject *object = this; object != nullptr; object = object->getOwner())
    if (object->theme != 0) return object->theme;
  return 1;
}

uint32_t QdObject::getThemeControlState() const {
  uint32_t bits = 0;
  if ((flags & kQdObjectFlagDisabled) != 0) bits |= 1;
  // The mouse and keyboard-focus bits come from the stack under the mouse, which the headless
  // engine never has.
  if (getEffectiveTheme() == 2) bits |= 0x80000000u;
  return bits;
}

// Returns true when a colour was written. False means either that the pattern outputs were filled
// in, possibly with a null pattern, or that the slot is above 14 and nothing was written.
// themeObject is passed unchanged up the chain, so theme lookups describe that object rather than
// the owner reached.
bool QdObject::getEffectiveColor(uint32_t slot, bool reversed, bool followOpaque,
                                 QdColor *r_color, QdPattern **r_pattern, int16_t *r_x,
                                 int16_t *r_y, uint32_t contextKind, const QdObject *themeObject,
                                 bool selected) const {
  uint32_t base = BaseSlot(slot);
  uint16_t index;
  if (getColorIndex(base, &index)) {
    *r_color = colors[index];
    return true;
  }
  if (getPatternIndex(base, &index)) {
    *r_pattern = patterns[index].pattern;
    bool isStack = getChunkType() == kQdChunkTypeStack;
    *r_x = isStack ? 0 : rect.x;
    *r_y = isStack ? 0 : rect.y;
    return false;
  }
  bool disabled = (flags & kQdObjectFlagDisabled) != 0;
  // A disabled object without its own entry for base slot 0 shows gray at once, without asking its
  // owners.
  if (base == 0 && disabled) {
    *r_color = kGray;
    return true;
  }
  const QdObject *owner = NextOwner(this);
  if (gThemeServices->getLookAndFeel() != 2 && followOpaque &&
      (flags & kQdObjectFlagOpaque) != 0 && !disabled) {
    // An opaque object takes its background from the theme here instead of from its owner. Other
    // slots, including 9, carry on up the chain.
    if (slot == 1) {
      uint32_t state = themeObject->getThemeControlState() |
                       (selected ? uint32_t(kQdThemeStateSelected) : 0);
      if (!gThemeServices->getControlColor(themeObject->getThemeControlType(),
                                           themeObject->getThemeControlPart(), state,
                                           kPropertyForeColor + 1, r_color))
        *r_color = kWhite;
      return true;
    }
  }
  // The original slot is passed on, not its base, because ThemeProperty still has to tell slots 8
  // to 14 apart at the top.
  if (owner != nullptr)
    return owner->getEffectiveColor(slot, reversed, followOpaque, r_color, r_pattern, r_x, r_y,
                                    contextKind, themeObject, selected);
  if (slot > 14) return false;
  bool selectedState;
  uint32_t property = ThemeProperty(slot, &selectedState);
  uint32_t state = themeObject->getThemeControlState();
  if (selectedState) state |= kQdThemeStateSelected;
  if (selected) state |= kQdThemeStateSelected;
  if (gThemeServices->getControlColor(themeObject->getThemeControlType(),
                                      themeObject->getThemeControlPart(), state, property,
                                      r_color))
    return true;
  // The theme had no answer, so the fixed defaults go by base slot; slot 12, for example, gets the
  // colour of slot 2.
  switch (base) {
    case 0:
    case 5:
      *r_color = reversed ? kWhite : kBlack;
      break;
    case 1:
      *r_color = kBackgroundGray;
      break;
    case 2:
      *r_color = themeObject->getChunkType() == kQdChunkTypeButton
                     ? gThemeServices->getAccentColor()
                     : gThemeServices->getHiliteColor();
      break;
    case 4:
      *r_color = reversed ? kBlack : kWhite;
      break;
    case 7:
      if (!gThemeServices->getSystemFocusColor(r_color))
        *r_color = gThemeServices->getAccentColor();
      break;
    default:  // 3 border, 6 shadow
      *r_color = kBlack;
      break;
  }
  return true;
}

// Packs a colour as 0xAARRGGBB with full alpha, so the default background gives 0xffc0c0c0. Only
// colours set on the object or its owners count; patterns and theme control colours are not
// consulted.
uint32_t QdObject::getEffectivePixel(uint32_t slot) const {
  QdColor color;
  const QdObject *object = this;
  uint16_t index;
  while (object != nullptr && !object->getColorIndex(slot, &index)) object = NextOwner(object);
  if (object != nullptr) {
    color = object->colors[index];
  } else if (slot == 1) {
    color = kBackgroundGray;
  } else if (slot == 2) {
    color = gThemeServices->getHiliteColor();
  } else if (slot == 7) {
    color = gThemeServices->getAccentColor();
  } else {
    // Zero has no alpha, which sets "no colour found" apart from opaque black, 0xff000000.
    return 0;
  }
  return 0xff000000u | uint32_t(color.red >> 8) << 16 | uint32_t(color.green >> 8) << 8 |
         uint32_t(color.blue >> 8);
}
