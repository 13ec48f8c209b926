// The look rows of every object. Redrawing after a change belongs to the rendering library;
// until it lands nothing is drawn, so the writers only change the stored state.
#include "engine/properties/object_look_properties.h"

#include <string>

#include "engine/object/object.h"
#include "engine/properties/object_geometry_properties.h"
#include "foundation/api/auto_ref.h"

namespace {

// Slots 0 to 7 answer properties 248 to 255, so kPropertyFirstPattern plus the slot gives the id.
// A built-in number n is stored as n + 136, and kTextAlignMask covers the two bits of the object's
// flags, 512 and 1024, that hold the alignment.
enum : uint32_t {
  kPropertyFirstPattern = 248,
  kPatternIdOffset = 136,
  kLastBuiltInPattern = 164,
  kTextAlignMask = 0x600,
};

// Thrown by ParseShadow, with the refused text, when a shadow is neither a boolean word nor a
// 16-bit number.
enum : uint16_t { kErrorBadShadow = 352 };

// The rows' getters and setters get an untyped reference. It must point to a QdObjectPropertyRef,
// as the one QdObjectGetPropertyThroughTable and QdObjectSetPropertyThroughTable build; the cast
// checks nothing.
QdObject *Self(void *reference) {
  return static_cast<QdObjectPropertyRef *>(reference)->object;
}

// Stored ids 137-300 are the built-in patterns 1-164.
uint32_t ScriptPatternId(uint32_t stored) {
  // The lower bound is exclusive and the upper inclusive: 137 becomes 1 and 300 becomes 164, while
  // 136 and 301 come back unchanged.
  return stored > kPatternIdOffset && stored <= kPatternIdOffset + kLastBuiltInPattern
             ? stored - kPatternIdOffset
             : stored;
}

// The slot's pattern as scripts number it, of the object or (effective) its nearest owner
// that sets one; false when none does.
bool FindPatternId(const QdObject *object, uint32_t slot, bool effective, uint32_t *r_id) {
  // The slot is the script's position from 0 to 7; index is where that slot's entry stands in the
  // object's own patterns array. The two can differ, so patterns must not be indexed by slot.
  uint16_t index;
  // For the plain form the step yields null, so the loop looks at the object alone and ends after
  // one turn.
  for (; object != nullptr; object = effective ? object->getOwner() : nullptr) {
    // An owner without a chunk type ends the search as if the chain of owners had run out.
    if (object->getChunkType() == kQdChunkTypeNone) break;
    if (object->getPatternIndex(slot, &index)) {
      *r_id = ScriptPatternId(object->patterns[index].id);
      return true;
    }
  }
  // The id is left unwritten here, so callers must test the result before they use it.
  return false;
}

// For an optional value r_value holds a pointer to the number. A pattern that is found is written
// through that pointer; otherwise the pointer itself is set to null, which stands for no value.
template <uint32_t kSlot, bool kEffective>
void GetPattern(QdExecContext *ctx, void *reference, void *r_value) {
  if (!FindPatternId(Self(reference), kSlot, kEffective, *(uint32_t **)r_value))
    *(void **)r_value = nullptr;
}

// 0 or no value removes the pattern; built-in numbers are stored 136 higher.
template <uint32_t kSlot>
void SetPattern(QdExecContext *ctx, void *reference, const void *value) {
  uint32_t id = value != nullptr ? *(const uint32_t *)value : 0;
  // Number 5 is stored as 141 and 164 as 300. 0 stays 0, and 165 and above are stored as given.
  if (id >= 1 && id <= kLastBuiltInPattern) id += kPatternIdOffset;
  if (!Self(reference)->setPatternSlot(kSlot, id)) ctx->setStatus(kQdExecStatusError);
}

// With kInverse the comparison turns the flag round, so one flag serves two opposite properties:
// with the Disabled flag set, 261 reads true and 262 reads false.
template <uint32_t kFlag, bool kInverse>
void GetFlag(QdExecContext *ctx, void *reference, void *r_value) {
  *(bool *)r_value = Self(reference)->getFlag(kFlag) != kInverse;
}

template <uint32_t kFlag, bool kInverse>
void SetFlag(QdExecContext *ctx, void *reference, const void *value) {
  QdObject *object = Self(reference);
  // The same comparison undoes the inversion of GetFlag: writing true to 262 gives on = false,
  // which clears the Disabled flag.
  bool on = *(const bool *)value != kInverse;
  // kFlag is a template constant, so this branch matters just for the two visibility properties,
  // and there only when the flag really changes. An unchanged value goes on to changeFlag() like
  // other flags.
  if (kFlag == kQdObjectFlagVisible && object->getFlag(kFlag) != on) {
    object->setFlag(on, kFlag);
    // The change is reported as 273 even when it was written through 272, its inverse, because
    // both stand for the same flag.
    object->markPropertyChanged(273);
    object->updateNativeLayerVisibility(on);
    // Cleanup belongs to hiding alone and runs after the flag is cleared, so it finds the object
    // already hidden.
    if (!on) object->hideCleanup();
    return;
  }
  object->changeFlag(on, kFlag);
}

// Both effective visibility rows ask isVisible() for the effective state; the inverse one turns
// the answer round as GetFlag does.
template <bool kInverse>
void GetEffectiveVisible(QdExecContext *ctx, void *reference, void *r_value) {
  *(bool *)r_value = Self(reference)->isVisible(true) != kInverse;
}

void GetBorderWidth(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = Self(reference)->borderWidth;
}
void SetBorderWidth(QdExecContext *ctx, void *reference, const void *value) {
  // Only the low eight bits are kept: 255 is stored whole, 300 is stored as 44.
  Self(reference)->borderWidth = uint8_t(*(const uint32_t *)value);
}

void GetShadowOffset(QdExecContext *ctx, void *reference, void *r_value) {
  *(int32_t *)r_value = Self(reference)->shadowOffset;
}
void SetShadowOffset(QdExecContext *ctx, void *reference, const void *value) {
  // The offset is kept as a signed byte, so -128 to 127 survive unchanged, while 200 is stored as
  // -56.
  Self(reference)->shadowOffset = int8_t(uint8_t(*(const int32_t *)value));
}

// "shadow" is a flag written as a boolean, or as a number that also sets the offset.
struct ShadowValue {
  // Tells the two written forms apart. When true, value is 0 or 1 for the flag; when false, value
  // is the offset.
  bool isBoolean;
  int32_t value;
};

// Turns script text into the native form that SetShadow takes. When the text is refused, r_native
// is left as it was and the error in ctx tells the caller not to use it.
void ParseShadow(QdExecContext *ctx, QdStringRef string, void *r_native) {
  ShadowValue &shadow = *static_cast<ShadowValue *>(r_native);
  int16_t number;
  if (QdStringIsEqualToCString(string, "true", kQdStringOptionCompareCaseless) ||
      QdStringIsEqualToCString(string, "false", kQdStringOptionCompareCaseless)) {
    shadow = {true, QdStringIsEqualToCString(string, "true", kQdStringOptionCompareCaseless)};
  } else if (QdStringToInt16(string, &number)) {
    // QdStringToInt16 limits what is accepted to the 16-bit range; SetShadow later cuts the number
    // down to a signed byte.
    shadow = {false, number};
  } else {
    ctx->throwError(kErrorBadShadow, string);
  }
}

// Handles both forms, although GetShadow produces only the boolean one.
void FormatShadow(QdExecContext *ctx, const void *native, QdExecValue *r_value) {
  const ShadowValue &shadow = *static_cast<const ShadowValue *>(native);
  QdStringRef text = nullptr;
  bool made = shadow.isBoolean
                  ? QdStringCreateWithCString(shadow.value != 0 ? "true" : "false", &text)
                  : QdStringFormat(&text, "%d", shadow.value);
  // Either way of making the string can fail, and r_value is then left untouched with the status
  // set to Error.
  if (!made) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  QdExecValueSetValueRef(*r_value, text);
}

// ShadowValue holds two plain values and owns nothing, so there is nothing to release, but the
// type's description still has a place for the function.
void FreeShadow(QdExecContext *ctx, void *native) {}

// The size given here is that of the native value which ParseShadow, GetShadow and SetShadow
// share, so it must follow any change to ShadowValue.
const QdExecCustomTypeInfo kShadowType = {"Interface.Shadow", sizeof(ShadowValue), ParseShadow,
                                          FormatShadow, FreeShadow};

// A read tells whether there is a shadow, never its offset; the offset is read through property
// 267. Writing 8 and reading back therefore gives true.
void GetShadow(QdExecContext *ctx, void *reference, void *r_value) {
  *(ShadowValue *)r_value = {true, Self(reference)->getFlag(kQdObjectFlagShadow) ? 1 : 0};
}

void SetShadow(QdExecContext *ctx, void *reference, const void *value) {
  const ShadowValue &shadow = *static_cast<const ShadowValue *>(value);
  QdObject *object = Self(reference);
  // A boolean changes the flag alone and keeps the stored offset, so turning a shadow off and on
  // again brings back its old size.
  if (shadow.isBoolean) {
    object->changeFlag(shadow.value != 0, kQdObjectFlagShadow);
    return;
  }
  // Any number turns the shadow on, 0 included: "0" is not "false" here but a shadow with offset
  // 0.
  object->changeFlag(true, kQdObjectFlagShadow);
  object->shadowOffset = int8_t(uint8_t(shadow.value));
}

// The stored bit means "no focus border", so a cleared bit reads as true.
void GetShowFocusBorder(QdExecContext *ctx, void *reference, void *r_value) {
  *(bool *)r_value = (Self(reference)->extraFlags & kQdExtraFlagNoFocusBorder) == 0;
}

// The bit is the opposite of the property: true clears it and false sets it. The other bits of
// extraFlags are kept.
void SetShowFocusBorder(QdExecContext *ctx, void *reference, const void *value) {
  QdObject *object = Self(reference);
  if (*(const bool *)value)
    object->extraFlags &= uint8_t(~kQdExtraFlagNoFocusBorder);
  else
    object->extraFlags |= kQdExtraFlagNoFocusBorder;
}

void GetSelected(QdExecContext *ctx, void *reference, void *r_value) {
  *(bool *)r_value = (Self(reference)->state & kQdObjectStateSelected) != 0;
}

// A change joins or leaves the stacks' selection.
void SetSelected(QdExecContext *ctx, void *reference, const void *value) {
  QdObject *object = Self(reference);
  bool on = *(const bool *)value;
  // Without this test a repeated write of true would add an object that is already selected to the
  // selection a second time.
  if (on == ((object->state & kQdObjectStateSelected) != 0)) return;
  if (on) {
    // The object's own state and the stacks' selection are two records of one fact, so both are
    // changed in each branch and must stay in step.
    object->select();
    gStackServices->addToSelection(object);
  } else {
    object->deselect();
    gStackServices->removeFromSelection(object);
  }
}

// The row reads the flag through GetFlag, but writes go through the object's own method and not
// through SetFlag.
void SetTraversalOn(QdExecContext *ctx, void *reference, const void *value) {
  Self(reference)->setTraversalOn(*(const bool *)value);
}

// Eight lines, slots 0 to 7: the slot's pattern id, or empty.
template <bool kEffective>
void GetPatterns(QdExecContext *ctx, void *reference, void *r_value) {
  std::string text;
  for (uint32_t slot = 0; slot < 8; ++slot) {
    // The separator goes before every slot but the first, so the text has seven line breaks even
    // when no slot is set. Slots 0 and 2 holding 5 and 12 give "5", an empty line, "12" and five
    // empty lines.
    if (slot > 0) text += '\n';
    uint32_t id;
    if (FindPatternId(Self(reference), slot, kEffective, &id)) text += std::to_string(id);
  }
  if (!QdStringCreateWithCString(text.c_str(), (QdStringRef *)r_value))
    ctx->setStatus(kQdExecStatusError);
}

// Each non-empty whole-number line n sets slot n; empty lines leave their slot, other lines
// are skipped, and a last non-empty line that is no number fails the write.
void SetPatterns(QdExecContext *ctx, void *reference, const void *value) {
  QdStringRef text = *static_cast<const QdStringRef *>(value);
  // The length is taken once, and start is the position of the current line's first character.
  uint32_t length = QdStringGetLength(text), start = 0;
  bool lastBad = false;
  // Lines after the eighth are not read. For the lines "5", empty and "12", slot 0 is stored as
  // 141, slot 1 is left alone, slot 2 is stored as 148, and start then passes the length and ends
  // the loop.
  for (uint32_t slot = 0; slot < 8 && start <= length; ++slot) {
    uint32_t end = start;
    while (end < length && QdStringGetCharAtIndex(text, end) != '\n') ++end;
    // Because an empty line changes nothing, writing back what GetPatterns gave does not clear
    // unset slots; a line with 0 is what removes a pattern.
    if (end > start) {
      QdAutoRef<QdStringRef> line;
      int32_t id = 0;
      if (!QdStringCopySubstring(text, QdRange{start, end - start}, &line)) {
        // Slots set by earlier lines keep their new patterns; nothing is rolled back.
        ctx->setStatus(kQdExecStatusError);
        return;
      }
      // Assigned afresh for each non-empty line, so a good line after a bad one clears the
      // failure. Negative numbers count as bad.
      lastBad = !QdStringToInteger(line, &id) || id < 0;
      if (!lastBad) {
        uint32_t stored = uint32_t(id);
        if (stored >= 1 && stored <= kLastBuiltInPattern) stored += kPatternIdOffset;
        // A slot that can't be set marks the write as failed, but the lines after it are still
        // applied.
        if (!Self(reference)->setPatternSlot(slot, stored)) ctx->setStatus(kQdExecStatusError);
      }
    }
    // Steps over the line break. On the last line this gives length + 1, which ends the loop.
    start = end + 1;
  }
  if (lastBad) ctx->setStatus(kQdExecStatusError);
}

void GetInk(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = Self(reference)->ink;
}
void SetInk(QdExecContext *ctx, void *reference, const void *value) {
  // The ink names stand for 0 to 49, so they fit the single byte that is kept.
  Self(reference)->ink = uint8_t(*(const uint32_t *)value);
}

// The blend level is 100 - opacity; levels above 100 make the object fully transparent.
void GetBlendLevel(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = 100u - Self(reference)->opacity;
}
void SetBlendLevel(QdExecContext *ctx, void *reference, const void *value) {
  uint32_t level = *(const uint32_t *)value;
  // Level 30 is stored as opacity 70 and reads back as 30. Level 150 is stored as 0 and reads back
  // as 100; without the test the subtraction would wrap.
  Self(reference)->opacity = level <= 100 ? uint8_t(100 - level) : 0;
}

void GetCantSelect(QdExecContext *ctx, void *reference, void *r_value) {
  *(bool *)r_value = (Self(reference)->extraFlags & kQdExtraFlagCantSelect) != 0;
}
// The object or an owner below the stack sets it.
void GetEffectiveCantSelect(QdExecContext *ctx, void *reference, void *r_value) {
  // The walk stops at the first stack, or at an owner without a chunk type, before looking at its
  // flag. For a stack itself the answer is therefore false, whatever its own flag says.
  bool set = false;
  for (const QdObject *object = Self(reference);
       object != nullptr && object->getChunkType() != kQdChunkTypeStack &&
       object->getChunkType() != kQdChunkTypeNone;
       object = object->getOwner())
    set = set || (object->extraFlags & kQdExtraFlagCantSelect) != 0;
  *(bool *)r_value = set;
}
void SetCantSelect(QdExecContext *ctx, void *reference, const void *value) {
  Self(reference)->setExtraFlag(*(const bool *)value, kQdExtraFlagCantSelect);
}

// Optional only for writing: the read always has a value.
void GetTextAlign(QdExecContext *ctx, void *reference, void *r_value) {
  **(uint32_t **)r_value = Self(reference)->flags & kTextAlignMask;
}
void SetTextAlign(QdExecContext *ctx, void *reference, const void *value) {
  QdObject *object = Self(reference);
  // No value counts as 0, which is left alignment. Bits outside the mask are dropped so that they
  // can't reach other flags.
  uint32_t align = value != nullptr ? *(const uint32_t *)value & kTextAlignMask : 0;
  // The old alignment is cleared first; merely adding bits would turn center (512) into justify
  // (1536) when right (1024) is written.
  object->flags = (object->flags & ~kTextAlignMask) | align;
}

// The encoding is worked out from the font flags, and its row has no setter, so FindRow refuses a
// write and the script gets error 361.
void GetEncoding(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = (Self(reference)->fontFlags & kQdFontFlagNeedsUnicode) != 0 ? 1 : 0;
}

void GetTheme(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = Self(reference)->theme;
}
void GetEffectiveTheme(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = Self(reference)->getEffectiveTheme();
}
void SetTheme(QdExecContext *ctx, void *reference, const void *value) {
  QdObject *object = Self(reference);
  uint32_t theme = *(const uint32_t *)value;
  // Writing the same theme again is free: fontsChanged() is reserved for real changes.
  if (object->theme == theme) return;
  object->theme = theme;
  // Called after the new theme is stored, so that whatever it reads from the object is up to date.
  object->fontsChanged();
}
void GetThemeClass(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = Self(reference)->themeClass;
}
void GetEffectiveThemeClass(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = Self(reference)->getThemeControlType();
}
// Follows the same order as SetTheme: compare, store, then announce the font change.
void SetThemeClass(QdExecContext *ctx, void *reference, const void *value) {
  QdObject *object = Self(reference);
  uint32_t themeClass = *(const uint32_t *)value;
  if (object->themeClass == themeClass) return;
  object->themeClass = themeClass;
  object->fontsChanged();
}

// The values are the alignment bits in their place within the flags, so GetTextAlign and
// SetTextAlign need no shift. The 5 in the type below must match the number of entries, as in the
// other enum types here.
const QdExecEnumEntry kTextAlignEntries[] = {
    {"left", 0, 0}, {"", 0, 0}, {"center", 512, 0}, {"right", 1024, 0}, {"justify", 1536, 0}};
const QdExecEnumTypeInfo kTextAlignType = {"Interface.TextAlign", 5, kTextAlignEntries};
const QdExecEnumEntry kEncodingEntries[] = {{"native", 0, 1}, {"unicode", 1, 1}};
const QdExecEnumTypeInfo kEncodingType = {"Interface.Encoding", 2, kEncodingEntries};
const QdExecEnumEntry kThemeEntries[] = {{"", 0, 0}, {"native", 1, 0}, {"legacy", 2, 0}};
const QdExecEnumTypeInfo kThemeType = {"Interface.Theme", 3, kThemeEntries};
// The entries are not in order of value: richtext is 16 and tooltip 20, yet they stand last. Use
// an entry's value, never its position.
const QdExecEnumEntry kControlTypeEntries[] = {
    {"", 0, 0},          {"button", 1, 0},       {"checkbox", 2, 0},     {"radiobutton", 3, 0},
    {"tabbutton", 4, 0}, {"tabpane", 5, 0},      {"label", 6, 0},        {"inputfield", 7, 0},
    {"list", 8, 0},      {"menu", 9, 0},         {"menuitem", 10, 0},    {"optionmenu", 11, 0},
    {"pulldownmenu", 12, 0}, {"combobox", 13, 0}, {"popupmenu", 14, 0}, {"progressbar", 15, 0},
    {"scrollbar", 17, 0}, {"slider", 18, 0},     {"spinarrows", 19, 0},  {"window", 21, 0},
    {"messagebox", 22, 0}, {"richtext", 16, 0},  {"tooltip", 20, 0}};
const QdExecEnumTypeInfo kControlTypeType = {"Interface.ControlType", 23, kControlTypeEntries};
const QdExecEnumEntry kInkEntries[] = {
    {"clear", 0, 0},          {"srcAnd", 1, 0},        {"srcAndReverse", 2, 0},
    {"srcCopy", 3, 0},        {"notSrcAnd", 4, 0},     {"noop", 5, 0},
    {"srcXor", 6, 0},         {"srcOr", 7, 0},         {"notSrcAndReverse", 8, 0},
    {"notSrcXor", 9, 0},      {"reverse", 10, 0},      {"srcOrReverse", 11, 0},
    {"notSrcCopy", 12, 0},    {"notSrcOr", 13, 0},     {"notSrcOrReverse", 14, 0},
    {"set", 15, 0},           {"srcBic", 16, 0},       {"notSrcBic", 17, 0},
    {"blend", 18, 0},         {"addpin", 19, 0},       {"addOver", 20, 0},
    {"subPin", 21, 0},        {"transparent", 22, 0},  {"addMax", 23, 0},
    {"subOver", 24, 0},       {"adMin", 25, 0},        {"blendClear", 26, 0},
    {"blendSrc", 27, 0},      {"blendDst", 28, 0},     {"blendSrcOver", 29, 0},
    {"blendDstOver", 30, 0},  {"blendSrcIn", 31, 0},   {"blendDstIn", 32, 0},
    {"blendSrcOut", 33, 0},   {"blendDstOut", 34, 0},  {"blendSrcAtop", 35, 0},
    {"blendDstAtop", 36, 0},  {"blendXor", 37, 0},     {"blendPlus", 38, 0},
    {"blendMultiply", 39, 0}, {"blendScreen", 40, 0},  {"blendOverlay", 41, 0},
    {"blendDarken", 42, 0},   {"blendLighten", 43, 0}, {"blendDodge", 44, 0},
    {"blendBurn", 45, 0},     {"blendHardLight", 46, 0}, {"blendSoftLight", 47, 0},
    {"blendDifference", 48, 0}, {"blendExclusion", 49, 0}};
const QdExecEnumTypeInfo kInkType = {"Interface.InkNames", 50, kInkEntries};

// A row answering either form, and a pair of plain and effective rows.
#define QD_ROW(id, type, info, get, set) {id, 0, type, info, get, set, 0, 0, kQdPropertyModeObject}
// The second field tells the rows apart, 0 for plain and 1 for effective. Both get the same
// setter, so writing the effective form does what writing the plain one does.
#define QD_PAIR(id, type, info, get, getEffective, set)                  \
  {id, 0, type, info, get, set, 1, 0, kQdPropertyModeObject},            \
      {id, 1, type, info, getEffective, set, 1, 0, kQdPropertyModeObject}
// Getters with two template arguments stand in parentheses, here and in the rows below, because
// the preprocessor would otherwise split the macro's arguments at the comma.
#define QD_PATTERN_ROWS(n)                                                                   \
  QD_PAIR(kPropertyFirstPattern + n, kQdPropertyTypeOptionalUInt32, nullptr, (GetPattern<n, false>), \
          (GetPattern<n, true>), SetPattern<n>)

// Flags shared by two rows, such as 261 with 262 and 272 with 273, must keep opposite kInverse
// values in getter and setter alike. The effective argument of a lookup picks between the rows of
// a pair.
const QdPropertyInfo kLookRows[] = {
    QD_PATTERN_ROWS(0), QD_PATTERN_ROWS(1), QD_PATTERN_ROWS(2), QD_PATTERN_ROWS(3),
    QD_PATTERN_ROWS(4), QD_PATTERN_ROWS(5), QD_PATTERN_ROWS(6), QD_PATTERN_ROWS(7),
    QD_ROW(227, kQdPropertyTypeBool, nullptr, (GetFlag<kQdObjectFlagShowBorder, false>),
           (SetFlag<kQdObjectFlagShowBorder, false>)),
    QD_ROW(263, kQdPropertyTypeBool, nullptr, (GetFlag<kQdObjectFlagOpaque, false>),
           (SetFlag<kQdObjectFlagOpaque, false>)),
    QD_ROW(268, kQdPropertyTypeBool, nullptr, (GetFlag<kQdObjectFlagThreeD, false>),
           (SetFlag<kQdObjectFlagThreeD, false>)),
    QD_ROW(262, kQdPropertyTypeBool, nullptr, (GetFlag<kQdObjectFlagDisabled, true>),
           (SetFlag<kQdObjectFlagDisabled, true>)),
    QD_ROW(261, kQdPropertyTypeBool, nullptr, (GetFlag<kQdObjectFlagDisabled, false>),
           (SetFlag<kQdObjectFlagDisabled, false>)),
    QD_PAIR(273, kQdPropertyTypeBool, nullptr, (GetFlag<kQdObjectFlagVisible, false>),
            GetEffectiveVisible<false>, (SetFlag<kQdObjectFlagVisible, false>)),
    QD_PAIR(272, kQdPropertyTypeBool, nullptr, (GetFlag<kQdObjectFlagVisible, true>),
            GetEffectiveVisible<true>, (SetFlag<kQdObjectFlagVisible, true>)),
    QD_ROW(275, kQdPropertyTypeUInt16, nullptr, GetBorderWidth, SetBorderWidth),
    QD_ROW(267, kQdPropertyTypeInt16, nullptr, GetShadowOffset, SetShadowOffset),
    QD_ROW(266, kQdPropertyTypeCustom, &kShadowType, GetShadow, SetShadow),
    QD_ROW(462, kQdPropertyTypeBool, nullptr, GetShowFocusBorder, SetShowFocusBorder),
    QD_ROW(276, kQdPropertyTypeBool, nullptr, GetSelected, SetSelected),
    QD_ROW(461, kQdPropertyTypeBool, nullptr, (GetFlag<kQdObjectFlagTraversalOn, false>),
           SetTraversalOn),
    QD_PAIR(256, kQdPropertyTypeString, nullptr, GetPatterns<false>, GetPatterns<true>,
            SetPatterns),
    QD_ROW(292, kQdPropertyTypeEnum, &kInkType, GetInk, SetInk),
    QD_ROW(520, kQdPropertyTypeUInt16, nullptr, GetBlendLevel, SetBlendLevel),
    QD_PAIR(316, kQdPropertyTypeBool, nullptr, GetCantSelect, GetEffectiveCantSelect,
            SetCantSelect),
    QD_ROW(297, kQdPropertyTypeOptionalEnum, &kTextAlignType, GetTextAlign, SetTextAlign),
    QD_ROW(611, kQdPropertyTypeEnum, &kEncodingType, GetEncoding, nullptr),
    QD_PAIR(740, kQdPropertyTypeEnum, &kThemeType, GetTheme, GetEffectiveTheme, SetTheme),
    QD_PAIR(741, kQdPropertyTypeEnum, &kControlTypeType, GetThemeClass, GetEffectiveThemeClass,
            SetThemeClass),
};
#undef QD_PATTERN_ROWS
#undef QD_PAIR
#undef QD_ROW

}  // namespace

const QdPropertyTable *QdObjectLookPropertyTable() {
  // Built on the first call, so the geometry table is asked for only then and not during static
  // initialisation. It is the table this one links to, and the row count follows the array by
  // itself.
  static const QdPropertyTable kTable = {QdObjectGeometryPropertyTable(),
                                         sizeof(kLookRows) / sizeof(kLookRows[0]), kLookRows};
  return &kTable;
}
