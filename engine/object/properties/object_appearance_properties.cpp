// The appearance rows of every object: the colours of the eight slots plainly and effectively
// (inherited up the owners, then the theme's, then black or white), their pixel forms, and the
// own and effective text font, size and height. Patterns, drawing flags and the theme
// properties are not among them yet.
#include "engine/object/properties/object_appearance_properties.h"

#include "engine/object/properties/object_look_properties.h"

#include <stdio.h>

#include "engine/object/object_base.h"
#include "engine/object/theme_services.h"
#include "foundation/api/auto_ref.h"
#include "foundation/api/name.h"
#include "foundation/api/string.h"
#include "foundation/api/string_compare.h"
#include "foundation/api/value.h"

namespace {

enum : uint16_t { kErrorBadColor = 415 };
enum : uint32_t {
  kPropertyFirstPixel = 231,
  kPropertyFirstColor = 239,
  kPropertyTextFont = 298,
  kPropertyTextHeight = 299,
  kPropertyTextSize = 300,
};

QdObject *Self(void *reference) {
  return static_cast<QdObjectPropertyRef *>(reference)->object;
}

void ParseNamedColor(QdExecContext *ctx, QdStringRef string, void *r_native) {
  QdNamedColor *named = static_cast<QdNamedColor *>(r_native);
  if (QdStringIsEmpty(string)) return;
  if (!ctx->convertToColor(string, &named->color)) {
    ctx->throwError(kErrorBadColor, string);
    return;
  }
  // The text is kept as the name, numeric forms too, so only the empty text has no name.
  named->name = static_cast<QdStringRef>(QdValueRetain(string));
}

void FormatNamedColor(QdExecContext *ctx, const void *native, QdExecValue *r_value) {
  const QdNamedColor *named = static_cast<const QdNamedColor *>(native);
  QdStringRef text = nullptr;
  if (named->name != nullptr) {
    text = static_cast<QdStringRef>(QdValueRetain(named->name));
  } else {
    char chars[32];
    snprintf(chars, sizeof(chars), "%u,%u,%u", named->color.red >> 8, named->color.green >> 8,
             named->color.blue >> 8);
    if (!QdStringCreateWithCString(chars, &text)) {
      ctx->setStatus(kQdExecStatusError);
      return;
    }
  }
  QdExecValueSetValueRef(*r_value, text);
}

void FreeNamedColor(QdExecContext *ctx, void *native) {
  QdValueRelease(static_cast<QdNamedColor *>(native)->name);
}

// The object that sets the slot, starting with the object and going up to the dispatcher.
const QdObject *FindColorSetter(const QdObject *object, uint32_t slot, uint16_t *r_index) {
  while (object != nullptr && object->getChunkType() != kQdChunkTypeNone) {
    if (object->getColorIndex(slot, r_index)) return object;
    object = object->getOwner();
  }
  return nullptr;
}

// The colour read: own slot, or with effective the first owner's, then the theme's, then the
// engine default. False when the plain read finds the slot unset.
bool ReadColor(QdObject *object, uint32_t slot, bool effective, QdNamedColor *r_named) {
  uint16_t index;
  const QdObject *setter = effective ? FindColorSetter(object, slot, &index)
                                     : (object->getColorIndex(slot, &index) ? object : nullptr);
  if (setter != nullptr) {
    r_named->color = setter->colors[index];
    QdStringRef name = setter->colorNames != nullptr ? setter->colorNames[index] : nullptr;
    r_named->name = name != nullptr ? static_cast<QdStringRef>(QdValueRetain(name)) : nullptr;
    return true;
  }
  if (!effective) return false;
  if (gThemeServices->getControlColor(object->getThemeControlType(),
                                      object->getThemeControlPart(),
                                      object->getThemeControlState(), kPropertyFirstColor + slot,
                                      &r_named->color))
    return true;
  bool white = slot == 1 || slot == 2;
  r_named->color = white ? QdColor{0xffff, 0xffff, 0xffff} : QdColor{0, 0, 0};
  QdStringRef name = nullptr;
  QdStringCreateWithCString(white ? "white" : "black", &name);
  r_named->name = name;
  return true;
}

template <uint32_t kSlot, bool kEffective>
void GetColor(QdExecContext *ctx, void *reference, void *r_value) {
  QdNamedColor *named = static_cast<QdNamedColor *>(r_value);
  // An unset slot reads as the empty text.
  if (!ReadColor(Self(reference), kSlot, kEffective, named))
    named->name = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
}

// The empty name removes the slot's colour; any other stores colour and name.
template <uint32_t kSlot>
void SetColor(QdExecContext *ctx, void *reference, const void *value) {
  const QdNamedColor *named = static_cast<const QdNamedColor *>(value);
  QdObject *object = Self(reference);
  uint16_t index;
  if (named->name == nullptr || QdStringIsEmpty(named->name)) {
    if (object->getColorIndex(kSlot, &index)) object->removeColorEntry(kSlot, index);
    return;
  }
  if (!object->setColorSlot(kSlot, named->color, named->name)) ctx->setStatus(kQdExecStatusError);
}

// Pixels: 0xRRGGBB from the high bytes; the plain form of an unset slot has no value.
template <uint32_t kSlot, bool kEffective>
void GetPixel(QdExecContext *ctx, void *reference, void *r_value) {
  QdNamedColor named = {nullptr, {0, 0, 0}};
  if (!ReadColor(Self(reference), kSlot, kEffective, &named)) {
    *(void **)r_value = nullptr;
    return;
  }
  QdValueRelease(named.name);
  **(uint32_t **)r_value = uint32_t(named.color.red >> 8) << 16 |
                           uint32_t(named.color.green >> 8) << 8 | (named.color.blue >> 8);
}

template <uint32_t kSlot>
void SetPixel(QdExecContext *ctx, void *reference, const void *value) {
  if (value == nullptr) return;
  uint32_t pixel = *(const uint32_t *)value;
  QdColor color = {uint16_t(((pixel >> 16) & 0xff) * 257), uint16_t(((pixel >> 8) & 0xff) * 257),
                   uint16_t((pixel & 0xff) * 257)};
  if (!Self(reference)->setColorSlot(kSlot, color, nullptr)) ctx->setStatus(kQdExecStatusError);
}

// Text attributes: the plain forms have no value unless the object sets its own.
void GetTextFont(QdExecContext *ctx, void *reference, void *r_value) {
  QdObject *object = Self(reference);
  // The optional string's getter writes the string itself, null for no value.
  if ((object->fontFlags & kQdFontFlagOwnFont) == 0 || object->fontAttributes == nullptr) {
    *(QdStringRef *)r_value = nullptr;
    return;
  }
  *(QdStringRef *)r_value =
      static_cast<QdStringRef>(QdValueRetain(QdNameGetString(object->fontAttributes->name)));
}

void GetEffectiveTextFont(QdExecContext *ctx, void *reference, void *r_value) {
  QdNameRef name = Self(reference)->copyEffectiveTextFont();
  *(QdStringRef *)r_value = static_cast<QdStringRef>(QdValueRetain(QdNameGetString(name)));
  QdValueRelease(name);
}

// The text up to the first comma names the font; no value or the empty text removes it.
void SetTextFont(QdExecContext *ctx, void *reference, const void *value) {
  QdObject *object = Self(reference);
  QdStringRef text = value != nullptr ? *(const QdStringRef *)value : nullptr;
  QdAutoRef<QdNameRef> name;
  if (text != nullptr && !QdStringIsEmpty(text)) {
    uint32_t comma;
    QdAutoRef<QdStringRef> head;
    if (QdStringFirstIndexOfChar(text, ',', 0, kQdStringOptionCompareExact, &comma)) {
      if (!QdStringCopySubstring(text, QdRange{0, comma}, &head)) {
        ctx->setStatus(kQdExecStatusError);
        return;
      }
      text = head.get();
    }
    if (!QdNameCreate(text, &name)) {
      ctx->setStatus(kQdExecStatusError);
      return;
    }
  }
  if (!object->setFontAttribute(kQdFontFlagOwnFont, name.get(), 0, 0))
    ctx->setStatus(kQdExecStatusError);
  object->fontsChanged();
}

void GetTextSize(QdExecContext *ctx, void *reference, void *r_value) {
  QdObject *object = Self(reference);
  if ((object->fontFlags & kQdFontFlagOwnSize) == 0 || object->fontAttributes == nullptr) {
    *(void **)r_value = nullptr;
    return;
  }
  **(uint32_t **)r_value = object->fontAttributes->size;
}

void GetEffectiveTextSize(QdExecContext *ctx, void *reference, void *r_value) {
  **(uint32_t **)r_value = Self(reference)->getEffectiveTextSize();
}

// 0 or no value removes the own size; the text height goes back to automatic.
void SetTextSize(QdExecContext *ctx, void *reference, const void *value) {
  QdObject *object = Self(reference);
  uint16_t size = value != nullptr ? uint16_t(*(const uint32_t *)value) : 0;
  if (!object->setFontAttribute(kQdFontFlagOwnSize, nullptr, size, 0))
    ctx->setStatus(kQdExecStatusError);
  object->textHeight = 0;
  object->fontsChanged();
}

void GetTextHeight(QdExecContext *ctx, void *reference, void *r_value) {
  QdObject *object = Self(reference);
  if (object->textHeight == 0) {
    *(void **)r_value = nullptr;
    return;
  }
  **(uint32_t **)r_value = object->textHeight;
}

void GetEffectiveTextHeight(QdExecContext *ctx, void *reference, void *r_value) {
  **(uint32_t **)r_value = Self(reference)->getEffectiveTextHeight();
}

void SetTextHeight(QdExecContext *ctx, void *reference, const void *value) {
  QdObject *object = Self(reference);
  object->textHeight = value != nullptr ? uint16_t(*(const uint32_t *)value) : 0;
  object->fontsChanged();
}

#define QD_COLOR_ROWS(n)                                                                     \
  {kPropertyFirstColor + n, 0, kQdPropertyTypeCustom, &kQdNamedColorType, GetColor<n, false>, \
   SetColor<n>, 1, 0, kQdPropertyModeObject},                                                \
      {kPropertyFirstColor + n, 1, kQdPropertyTypeCustom, &kQdNamedColorType,                  \
       GetColor<n, true>, nullptr, 1, 0, kQdPropertyModeObject},                              \
      {kPropertyFirstPixel + n, 0, kQdPropertyTypeOptionalUInt32, nullptr, GetPixel<n, false>, \
       SetPixel<n>, 1, 0, kQdPropertyModeObject},                                             \
      {kPropertyFirstPixel + n, 1, kQdPropertyTypeOptionalUInt32, nullptr, GetPixel<n, true>,  \
       nullptr, 1, 0, kQdPropertyModeObject}

const QdPropertyInfo kAppearanceRows[] = {
    QD_COLOR_ROWS(0), QD_COLOR_ROWS(1), QD_COLOR_ROWS(2), QD_COLOR_ROWS(3),
    QD_COLOR_ROWS(4), QD_COLOR_ROWS(5), QD_COLOR_ROWS(6), QD_COLOR_ROWS(7),
    {kPropertyTextFont, 0, kQdPropertyTypeOptionalString, nullptr, GetTextFont, SetTextFont, 1, 0,
     kQdPropertyModeObject},
    {kPropertyTextFont, 1, kQdPropertyTypeOptionalString, nullptr, GetEffectiveTextFont, nullptr,
     1, 0, kQdPropertyModeObject},
    {kPropertyTextSize, 0, kQdPropertyTypeOptionalUInt16, nullptr, GetTextSize, SetTextSize, 1, 0,
     kQdPropertyModeObject},
    {kPropertyTextSize, 1, kQdPropertyTypeOptionalUInt16, nullptr, GetEffectiveTextSize, nullptr,
     1, 0, kQdPropertyModeObject},
    {kPropertyTextHeight, 0, kQdPropertyTypeOptionalUInt16, nullptr, GetTextHeight,
     SetTextHeight, 1, 0, kQdPropertyModeObject},
    {kPropertyTextHeight, 1, kQdPropertyTypeOptionalUInt16, nullptr, GetEffectiveTextHeight,
     nullptr, 1, 0, kQdPropertyModeObject},
};
#undef QD_COLOR_ROWS

}  // namespace

const QdExecCustomTypeInfo kQdNamedColorType = {"Interface.NamedColor", sizeof(QdNamedColor),
                                                ParseNamedColor, FormatNamedColor,
                                                FreeNamedColor};

const QdPropertyTable *QdObjectAppearancePropertyTable() {
  static const QdPropertyTable kTable = {QdObjectLookPropertyTable(),
                                         sizeof(kAppearanceRows) / sizeof(kAppearanceRows[0]),
                                         kAppearanceRows};
  return &kTable;
}
