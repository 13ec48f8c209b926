// The text attributes an object sets itself (font name, size and style, each with its own bit
// of fontFlags) and the effective attributes resolved up the owner chain, then from the theme's
// control font, then from the engine's default font; and the effective font made from them,
// shared with the owner where the object adds nothing of its own.
#include "engine/object/engine_font.h"
#include "engine/object/object_base.h"
#include "engine/object/predefined_names.h"
#include "engine/object/theme_services.h"
#include "foundation/api/memory.h"
#include "foundation/api/name.h"
#include "foundation/api/value.h"

namespace {

const uint16_t kDefaultTextSize = 14;
constexpr uint32_t kThemeLegacy = 2;

// The predefined name once start-up has made it, else the name of the text: resolving the fonts
// of a card's controls then interns no text at every level of the owner chain.
QdNameRef PredefinedName(QdNameRef made, const char *text) {
  return made != nullptr ? made : QdNAME(text);
}

void ReplaceName(QdNameRef *x_name, QdNameRef name) {
  QdNameRef old = *x_name;
  *x_name = name != nullptr ? static_cast<QdNameRef>(QdValueRetain(name)) : nullptr;
  QdValueRelease(old);
}

}  // namespace

uint32_t QdObject::getFontAttributes(QdNameRef *r_name, uint16_t *r_size, uint16_t *r_style) const {
  uint32_t explicitBits = 0;
  QdNameRef fontName = nullptr;
  uint16_t size = 0, style = 0;
  if ((fontFlags & kQdFontFlagsOwnAll) != kQdFontFlagsOwnAll) {
    // The dispatcher asks nobody; an object without owner asks the default stack.
    const QdObject *above = nullptr;
    if (getChunkType() != kQdChunkTypeNone) {
      above = getOwner();
      if (above == nullptr && gDefaultStack.get() != this) above = gDefaultStack.get();
    }
    if (above != nullptr) explicitBits = above->getFontAttributes(&fontName, &size, &style);
    QdNameRef themeName = nullptr;
    uint16_t themeSize = 0, themeStyle = 0;
    if (!gThemeServices->getControlFont(getThemeControlType(), getThemeControlPart(),
                                        getThemeControlState(), &themeName, &themeSize,
                                        &themeStyle)) {
      themeName =
          static_cast<QdNameRef>(QdValueRetain(PredefinedName(gNameHelvetica, "Helvetica")));
      themeSize = kDefaultTextSize;
      themeStyle = 0;
    }
    if ((explicitBits & kQdFontFlagOwnFont) == 0) ReplaceName(&fontName, themeName);
    if ((explicitBits & kQdFontFlagOwnSize) == 0) size = themeSize;
    if ((explicitBits & kQdFontFlagOwnStyle) == 0) style = themeStyle;
    QdValueRelease(themeName);
  }
  if (fontAttributes != nullptr) {
    if ((fontFlags & kQdFontFlagOwnFont) != 0) ReplaceName(&fontName, fontAttributes->name);
    if ((fontFlags & kQdFontFlagOwnStyle) != 0) style = fontAttributes->style;
    if ((fontFlags & kQdFontFlagOwnSize) != 0) size = fontAttributes->size;
  }
  *r_name = fontName;
  *r_size = size;
  *r_style = style;
  return explicitBits | (fontFlags & kQdFontFlagsOwnAll);
}

QdNameRef QdObject::getFontAttributes(uint16_t *r_size, uint16_t *r_style) const {
  QdNameRef fontName;
  getFontAttributes(&fontName, r_size, r_style);
  return fontName;
}

QdNameRef QdObject::copyEffectiveTextFont() const {
  uint16_t size, style;
  return getFontAttributes(&size, &style);
}

uint16_t QdObject::getEffectiveTextSize() const {
  uint16_t size, style;
  QdValueRelease(getFontAttributes(&size, &style));
  return size;
}

uint16_t QdObject::getEffectiveTextStyle() const {
  uint16_t size, style;
  QdValueRelease(getFontAttributes(&size, &style));
  return style;
}

uint16_t QdObject::getEffectiveTextHeight() const {
  if (textHeight != 0) return textHeight;
  return uint16_t(getEffectiveTextSize() * 4 / 3);
}

bool QdObject::setFontAttribute(uint32_t which, QdNameRef fontName, uint16_t size, uint16_t style) {
  if (which == 0) {
    clearFontAttributes();
    return true;
  }
  if (fontAttributes == nullptr &&
      !QdMemoryNewZeroedArray(1, sizeof(QdObjectFontAttributes),
                              reinterpret_cast<void **>(&fontAttributes)))
    return false;
  if ((which & kQdFontFlagOwnFont) != 0) {
    bool set = fontName != nullptr && !QdNameIsEmpty(fontName);
    ReplaceName(&fontAttributes->name, set ? fontName : nullptr);
    fontFlags = set ? fontFlags | kQdFontFlagOwnFont : fontFlags & ~kQdFontFlagOwnFont;
  }
  if ((which & kQdFontFlagOwnSize) != 0) {
    fontAttributes->size = size;
    fontFlags = size != 0 ? fontFlags | kQdFontFlagOwnSize : fontFlags & ~kQdFontFlagOwnSize;
  }
  if ((which & kQdFontFlagOwnStyle) != 0) {
    fontAttributes->style = style;
    fontFlags = style != 0 ? fontFlags | kQdFontFlagOwnStyle : fontFlags & ~kQdFontFlagOwnStyle;
  }
  return true;
}

bool QdObject::setFontAttributes(QdNameRef fontName, uint16_t size, uint16_t style) {
  return setFontAttribute(kQdFontFlagsOwnAll, fontName, size, style);
}

void QdObject::clearFontAttributes() {
  freeFontAttributes();
}

bool QdObject::inheritsFont() const {
  return !hasOwnTextAttributes() && getEffectiveTheme() == kThemeLegacy;
}

bool QdObject::resolveFont(bool inherited) {
  if (font != nullptr) return true;
  QdObject *owner = parent.get();
  if (owner != nullptr && owner->getChunkType() == kQdChunkTypeNone) owner = nullptr;
  const bool printing = usesScaledFonts();
  // An owner without a font of its own gets one for the while.
  const bool ownerResolved = owner != nullptr && owner->font == nullptr && owner->resolveFont(true);
  bool resolved = false;
  if (!inheritsFont() || printing || owner == nullptr || owner->font == nullptr) {
    if (inheritsFont() && inherited && !printing) {
      resolved = false;
    } else {
      uint16_t size = 0, style = 0;
      QdAutoRef<QdNameRef> name(getFontAttributes(&size, &style));
      uint32_t fontFlags = QdTextStyleToFontFlags(style);
      if (printing || (owner != nullptr && QdFontIsPrinterFont(owner->font)))
        fontFlags |= kQdFontFlagsPrinter;
      // "(Default)" names the theme's control font.
      if (name.get() != nullptr &&
          QdNameIsEqualToCaseless(name.get(), PredefinedName(gNameParenDefault, "(Default)"))) {
        QdNameRef themeName = nullptr;
        uint16_t themeSize = 0, themeStyle = 0;
        if (!gThemeServices->getControlFont(getThemeControlType(), getThemeControlPart(),
                                            getThemeControlState(), &themeName, &themeSize,
                                            &themeStyle))
          themeName =
              static_cast<QdNameRef>(QdValueRetain(PredefinedName(gNameHelvetica, "Helvetica")));
        name.reset(themeName);
      }
      resolved = name.get() != nullptr && QdFontCreate(name.get(), fontFlags, size, &font);
    }
  } else {
    font = QdFontRetain(owner->font);
    resolved = true;
  }
  if (ownerResolved) owner->releaseFont();
  return resolved;
}

void QdObject::releaseFont() {
  QdFontRelease(font);
  font = nullptr;
}

QdFont *QdObject::getFontCopy() {
  if (font != nullptr) return QdFontRetain(font);
  if (!resolveFont()) return nullptr;
  QdFont *copy = font;
  font = nullptr;
  return copy;
}

bool QdObject::getFontMetrics(float *r_ascent, float *r_descent) {
  QdFont *copy = getFontCopy();
  if (copy == nullptr) return false;
  *r_ascent = QdFontGetAscent(copy);
  *r_descent = QdFontGetDescent(copy);
  QdFontRelease(copy);
  return true;
}

bool QdObject::recomputeFonts(QdFont *ownerFont, bool force) {
  if (ownerFont == nullptr || !inheritsFont()) {
    QdFont *old = font;
    font = nullptr;
    resolveFont();
    const bool changed = font != old || force;
    QdFontRelease(old);
    return changed;
  }
  if (font == ownerFont) return force;
  QdFontRelease(font);
  font = QdFontRetain(ownerFont);
  return true;
}
