// The appearance rows of every object: the colours of the eight slots plainly and effectively
// (inherited up the owners, then the theme's, then black or white), their pixel forms, and the
// own and effective text font, size and height. Patterns, drawing flags and the theme
// properties are not among them yet.
#include "engine/properties/object_appearance_properties.h"

#include "engine/properties/object_look_properties.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "engine/object/object.h"
#include "foundation/api/auto_ref.h"
#include "foundation/api/memory.h"
#include "foundation/api/name.h"
#include "foundation/api/string.h"
#include "foundation/api/string_compare.h"
#include "foundation/api/value.h"

namespace {

enum : uint32_t {
  kPropertyFirstPixel = 231,
  kPropertyFirstColor = 239,
};

QdObject *Self(void *reference) {
  return static_cast<QdObjectPropertyRef *>(reference)->object;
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

// The empty name removes the slot's colour; any other value stores colour and name (none for
// a colour given as numbers).
template <uint32_t kSlot>
void SetColor(QdExecContext *ctx, void *reference, const void *value) {
  const QdNamedColor *named = static_cast<const QdNamedColor *>(value);
  QdObject *object = Self(reference);
  uint16_t index;
  if (QdNamedColorIsEmpty(*named)) {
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

// The steps around a change of a text attribute: a closed stack's font is resolved for the
// while, so that the change can tell whether the font changed; afterwards an open object, or a
// stack with an owner, recomputes its font from its owner's, hears that it changed when it did,
// and an open control is drawn again.
class TextAttributeChange {
 public:
  explicit TextAttributeChange(QdObject *object) : object_(object) {
    if (IsOwnedStack(object_) && object_->getFont() == nullptr)
      resolvedForWhile_ = object_->resolveFont();
  }
  ~TextAttributeChange() {
    if (IsOwnedStack(object_) || object_->getOpenCount() != 0) {
      QdObject *owner = object_->getOwner();
      if (object_->recomputeFonts(owner != nullptr ? owner->getFont() : nullptr, false)) {
        object_->fontsChanged();
        if (object_->getOpenCount() != 0)
          if (QdControl *control = object_->asControl()) control->layerRedrawAll();
      }
    }
    if (resolvedForWhile_ && object_->getOpenCount() == 0) object_->releaseFont();
  }
  TextAttributeChange(const TextAttributeChange &) = delete;
  TextAttributeChange &operator=(const TextAttributeChange &) = delete;

 private:
  static bool IsOwnedStack(QdObject *object) {
    return object->getChunkType() == kQdChunkTypeStack && object->getOwner() != nullptr;
  }
  QdObject *object_;
  bool resolvedForWhile_ = false;
};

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
  TextAttributeChange change(object);
  if (!object->setFontAttribute(kQdFontFlagOwnFont, name.get(), 0, 0))
    ctx->setStatus(kQdExecStatusError);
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
  TextAttributeChange change(object);
  if (!object->setFontAttribute(kQdFontFlagOwnSize, nullptr, size, 0))
    ctx->setStatus(kQdExecStatusError);
  object->textHeight = 0;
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

// Text style words: bits 0-3 weight, 4-7 width, then the flag bits; 85 is plain, 0 none.
enum : uint16_t {
  kStylePlain = 85,
  kStyleItalic = 0x100,
  kStyleOblique = 0x200,
  kStyleBox = 0x400,
  kStyleThreeDBox = 0x800,
  kStyleUnderline = 0x1000,
  kStyleStrikeout = 0x2000,
  kStyleLink = 0x4000,
};
enum : uint16_t { kErrorBadTextStyle = 346 };

const char *const kWeightNames[] = {"undefined", "ultralight", "extralight", "light",
                                    "semilight", "medium",     "demibold",   "bold",
                                    "extrabold", "ultrabold"};
const char *const kWidthNames[] = {"undefined",     "ultracondensed", "extracondensed",
                                   "condensed",     "semicondensed",  "normal",
                                   "semiexpanded",  "expanded",       "extraexpanded",
                                   "ultraexpanded"};

int FindWord(const char *const *names, const std::string &word) {
  for (int i = 0; i < 10; i++)
    if (strcasecmp(names[i], word.c_str()) == 0) return i;
  return -1;
}

void ParseTextStyle(QdExecContext *ctx, QdStringRef string, void *r_native) {
  uint16_t &style = *static_cast<uint16_t *>(r_native);
  style = 0;
  if (QdStringIsEmpty(string)) return;
  char *chars = nullptr;
  if (!QdStringConvertToUTF8String(string, &chars)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  std::string text(chars);
  QdMemoryDeallocate(chars);
  style = kStylePlain;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(start, end - start);
    item.erase(0, item.find_first_not_of(' '));
    start = end + 1;
    int weight = FindWord(kWeightNames, item), width = FindWord(kWidthNames, item);
    const char *word = item.c_str();
    if (weight >= 0 && strcasecmp(word, "undefined") != 0) {
      style = uint16_t((style & ~0xf) | weight);
    } else if (width >= 0) {
      style = uint16_t((style & ~0xf0) | width << 4);
    } else if (strcasecmp(word, "undefined") == 0) {
      style = uint16_t(style & ~0xf);
    } else if (strcasecmp(word, "oblique") == 0) {
      style |= kStyleOblique;
    } else if (strcasecmp(word, "italic") == 0) {
      style |= kStyleItalic;
    } else if (strcasecmp(word, "plain") == 0 || strcasecmp(word, "mixed") == 0) {
      style = kStylePlain;
    } else if (strcasecmp(word, "box") == 0) {
      style = uint16_t((style | kStyleBox) & ~kStyleThreeDBox);
    } else if (strcasecmp(word, "threedbox") == 0) {
      style = uint16_t((style | kStyleThreeDBox) & ~kStyleBox);
    } else if (strcasecmp(word, "underline") == 0) {
      style |= kStyleUnderline;
    } else if (strcasecmp(word, "strikeout") == 0) {
      style |= kStyleStrikeout;
    } else if (strcasecmp(word, "group") == 0 || strcasecmp(word, "link") == 0) {
      style |= kStyleLink;
    } else {
      ctx->throwError(kErrorBadTextStyle, string);
      return;
    }
  }
}

void FormatTextStyle(QdExecContext *ctx, const void *native, QdExecValue *r_value) {
  uint16_t style = *static_cast<const uint16_t *>(native);
  std::string text;
  auto add = [&](const char *word) {
    if (!text.empty()) text += ',';
    text += word;
  };
  if (style == kStylePlain) {
    text = "plain";
  } else if (style != 0) {
    if ((style & 0xf) != 5) add(kWeightNames[style & 0xf]);
    if ((style & kStyleItalic) != 0) add("italic");
    if ((style & kStyleOblique) != 0) add("oblique");
    if ((style & kStyleBox) != 0) add("box");
    if ((style & kStyleThreeDBox) != 0) add("threedbox");
    if ((style & kStyleUnderline) != 0) add("underline");
    if ((style & kStyleStrikeout) != 0) add("strikeout");
    if ((style & kStyleLink) != 0) add("link");
    if (((style >> 4) & 0xf) != 5) add(kWidthNames[(style >> 4) & 0xf]);
  }
  QdStringRef string;
  if (!QdStringCreateWithCString(text.c_str(), &string)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  QdExecValueSetValueRef(*r_value, string);
}

void FreeTextStyle(QdExecContext *ctx, void *native) {}

const QdExecCustomTypeInfo kTextStyleType = {"Interface.TextStyle", sizeof(uint16_t),
                                             ParseTextStyle, FormatTextStyle, FreeTextStyle};

void GetTextStyle(QdExecContext *ctx, void *reference, void *r_value) {
  QdObject *object = Self(reference);
  bool own = (object->fontFlags & kQdFontFlagOwnStyle) != 0 && object->fontAttributes != nullptr;
  *(uint16_t *)r_value = own ? object->fontAttributes->style : 0;
}

// The style of the nearest object that sets one, else plain.
void GetEffectiveTextStyle(QdExecContext *ctx, void *reference, void *r_value) {
  for (const QdObject *object = Self(reference); object != nullptr; object = object->getOwner())
    if ((object->fontFlags & kQdFontFlagOwnStyle) != 0 && object->fontAttributes != nullptr) {
      *(uint16_t *)r_value = object->fontAttributes->style;
      return;
    }
  *(uint16_t *)r_value = kStylePlain;
}

void SetTextStyle(QdExecContext *ctx, void *reference, const void *value) {
  QdObject *object = Self(reference);
  TextAttributeChange change(object);
  if (!object->setFontAttribute(kQdFontFlagOwnStyle, nullptr, 0, *(const uint16_t *)value))
    ctx->setStatus(kQdExecStatusError);
}

// The eight slots as lines, each read as the colour property reads it.
template <bool kEffective>
void GetColors(QdExecContext *ctx, void *reference, void *r_value) {
  std::string text;
  for (uint32_t slot = 0; slot < 8; slot++) {
    if (slot > 0) text += '\n';
    QdNamedColor named = {nullptr, {0, 0, 0}};
    if (!ReadColor(Self(reference), slot, kEffective, &named)) continue;
    QdExecValue line = {};
    QdNamedColorFormat(ctx, &named, &line);
    QdNamedColorFree(ctx, &named);
    QdAutoRef<QdStringRef> lineText;
    if (ctx->hasError() || !QdExecValueCopyAsString(*ctx, line, &lineText)) {
      QdExecValueRelease(line);
      ctx->setStatus(kQdExecStatusError);
      return;
    }
    QdExecValueRelease(line);
    char *chars = nullptr;
    if (QdStringConvertToUTF8String(lineText, &chars)) text += chars;
    QdMemoryDeallocate(chars);
  }
  QdStringRef string = nullptr;
  if (!QdStringCreateWithCString(text.c_str(), &string)) ctx->setStatus(kQdExecStatusError);
  *(QdStringRef *)r_value = string;
}

// Line n (at most eight) sets slot n; an empty line removes the colour. A line the parser
// refuses stops the write there, leaving it and the later lines alone.
void SetColors(QdExecContext *ctx, void *reference, const void *value) {
  QdObject *object = Self(reference);
  char *chars = nullptr;
  if (!QdStringConvertToUTF8String(*(const QdStringRef *)value, &chars)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  std::string text(chars);
  QdMemoryDeallocate(chars);
  size_t start = 0;
  for (uint32_t slot = 0; slot < 8 && start <= text.size(); slot++) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    QdAutoRef<QdStringRef> lineText;
    QdNamedColor named = {nullptr, {0, 0, 0}};
    uint16_t index;
    if (line.empty()) {
      if (object->getColorIndex(slot, &index)) object->removeColorEntry(slot, index);
      continue;
    }
    if (!QdStringCreateWithCString(line.c_str(), &lineText)) {
      ctx->setStatus(kQdExecStatusError);
      return;
    }
    QdNamedColorParse(ctx, lineText, &named);
    if (ctx->hasError()) return;
    bool stored = object->setColorSlot(slot, named.color, named.name);
    QdNamedColorFree(ctx, &named);
    if (!stored) {
      ctx->setStatus(kQdExecStatusError);
      return;
    }
  }
}

// The style names a textstyle key may be: bold and medium are weights, condensed and expanded
// widths, the others bits of the style word.
struct StyleKey {
  const char *name;
  uint16_t bit;  // 0 for bold (weight), 1 for condensed, 2 for expanded (width)
};
const StyleKey kStyleKeys[] = {{"bold", 0},
                               {"condensed", 1},
                               {"expanded", 2},
                               {"italic", kStyleItalic},
                               {"oblique", kStyleOblique},
                               {"box", kStyleBox},
                               {"threedbox", kStyleThreeDBox},
                               {"underline", kStyleUnderline},
                               {"strikeout", kStyleStrikeout},
                               {"group", kStyleLink},
                               {"link", kStyleLink}};

const StyleKey *FindStyleKey(QdExecContext *ctx, QdNameRef key) {
  for (const StyleKey &k : kStyleKeys)
    if (QdStringIsEqualToCString(QdNameGetString(key), k.name, kQdStringOptionCompareCaseless))
      return &k;
  ctx->throwError(kErrorBadTextStyle, QdValueRef(key));
  return nullptr;
}

uint16_t OwnStyleOrPlain(const QdObject *object) {
  bool own = (object->fontFlags & kQdFontFlagOwnStyle) != 0 && object->fontAttributes != nullptr;
  return own ? object->fontAttributes->style : uint16_t(kStylePlain);
}

QdNameRef StyleKeyName(void *reference) {
  return static_cast<QdObjectPropertyRef *>(reference)->index;
}

void GetTextStyleKey(QdExecContext *ctx, void *reference, void *r_value) {
  const StyleKey *key = FindStyleKey(ctx, StyleKeyName(reference));
  if (key == nullptr) return;
  uint16_t style = OwnStyleOrPlain(Self(reference));
  bool has;
  switch (key->bit) {
    case 0: has = (style & 0xf) == 7; break;
    case 1: has = ((style >> 4) & 0xf) == 3; break;
    case 2: has = ((style >> 4) & 0xf) == 7; break;
    default: has = (style & key->bit) != 0;
  }
  *(bool *)r_value = has;
}

void SetTextStyleKey(QdExecContext *ctx, void *reference, const void *value) {
  const StyleKey *key = FindStyleKey(ctx, StyleKeyName(reference));
  if (key == nullptr) return;
  bool on = *(const bool *)value;
  uint16_t style = OwnStyleOrPlain(Self(reference));
  switch (key->bit) {
    case 0: style = uint16_t((style & ~0xf) | (on ? 7 : 5)); break;
    case 1: style = uint16_t((style & ~0xf0) | (on ? 3 : 5) << 4); break;
    case 2: style = uint16_t((style & ~0xf0) | (on ? 7 : 5) << 4); break;
    default: style = on ? uint16_t(style | key->bit) : uint16_t(style & ~key->bit);
  }
  SetTextStyle(ctx, reference, &style);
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
    QD_COLOR_ROWS(0),
    QD_COLOR_ROWS(1),
    QD_COLOR_ROWS(2),
    QD_COLOR_ROWS(3),
    QD_COLOR_ROWS(4),
    QD_COLOR_ROWS(5),
    QD_COLOR_ROWS(6),
    QD_COLOR_ROWS(7),
    {kQdPropertyIdTextfont, 0, kQdPropertyTypeOptionalString, nullptr, GetTextFont, SetTextFont, 1,
     0, kQdPropertyModeObject},
    {kQdPropertyIdTextfont, 1, kQdPropertyTypeOptionalString, nullptr, GetEffectiveTextFont,
     nullptr, 1, 0, kQdPropertyModeObject},
    {kQdPropertyIdTextsize, 0, kQdPropertyTypeOptionalUInt16, nullptr, GetTextSize, SetTextSize, 1,
     0, kQdPropertyModeObject},
    {kQdPropertyIdTextsize, 1, kQdPropertyTypeOptionalUInt16, nullptr, GetEffectiveTextSize,
     nullptr, 1, 0, kQdPropertyModeObject},
    {kQdPropertyIdTextheight, 0, kQdPropertyTypeOptionalUInt16, nullptr, GetTextHeight,
     SetTextHeight, 1, 0, kQdPropertyModeObject},
    {kQdPropertyIdTextheight, 1, kQdPropertyTypeOptionalUInt16, nullptr, GetEffectiveTextHeight,
     nullptr, 1, 0, kQdPropertyModeObject},
    {kQdPropertyIdColors, 0, kQdPropertyTypeString, nullptr, GetColors<false>, SetColors, 1, 0,
     kQdPropertyModeObject},
    {kQdPropertyIdColors, 1, kQdPropertyTypeString, nullptr, GetColors<true>, nullptr, 1, 0,
     kQdPropertyModeObject},
    {kQdPropertyIdTextstyle, 0, kQdPropertyTypeCustom, &kTextStyleType, GetTextStyle, SetTextStyle,
     1, 0, kQdPropertyModeObject},
    {kQdPropertyIdTextstyle, 1, kQdPropertyTypeCustom, &kTextStyleType, GetEffectiveTextStyle,
     nullptr, 1, 0, kQdPropertyModeObject},
    {kQdPropertyIdTextstyle, 0, kQdPropertyTypeBool, nullptr, GetTextStyleKey, SetTextStyleKey, 0,
     1, kQdPropertyModeObject},
};
#undef QD_COLOR_ROWS

}  // namespace

const QdPropertyTable *QdObjectAppearancePropertyTable() {
  static const QdPropertyTable kTable = {QdObjectLookPropertyTable(),
                                         sizeof(kAppearanceRows) / sizeof(kAppearanceRows[0]),
                                         kAppearanceRows};
  return &kTable;
}
