// Font files in use, font sizes and languages, and measureText. Font files are registered with
// the display's private fonts, and the open stacks then make their fonts anew; measuring lays
// the text out with the graphics library, which keeps the widths of texts it has measured, so a
// repeated text costs a cache look-up.
#include "engine/commands/exec_text_fonts.h"

#include <string.h>

#include <string>
#include <vector>

#include "engine/properties/properties.h"
#include "engine/stack/stack.h"
#include "engine/text/text.h"
#include "graphics/graphics.h"
#include "platform/linux-system/linux_system.h"
#include "platform/linux-ui/linux_ui.h"

namespace {

constexpr char kCantLoad[] = "can't load font file";
constexpr char kCantUnload[] = "can't unload font file";

// The font name of a font description ("name[,anything]"): the text before its first comma,
// as UTF-8.
bool FamilyOf(QdStringRef font, std::string *r_family) {
  uint32_t comma = 0;
  QdAutoRef<QdStringRef> name;
  if (QdStringFirstIndexOfChar(font, ',', 0, kQdStringOptionCompareExact, &comma)) {
    if (!QdStringCopySubstring(font, QdRangeMake(0, comma), &name)) return false;
  } else {
    name = QdAutoRef<QdStringRef>::Retained(font);
  }
  char *utf8 = nullptr;
  if (!QdStringConvertToUTF8String(name, &utf8)) return false;
  *r_family = utf8;
  QdMemoryDeallocate(utf8);
  return true;
}

// The OpenType weight of a text style's weight index (5, medium, is the plain weight).
uint16_t WeightOfStyle(uint16_t style) {
  static const uint16_t kWeights[] = {400, 100, 200, 300, 350, 400, 600, 700, 800, 900};
  uint16_t index = style & 0xf;
  return index < 10 ? kWeights[index] : 400;
}

enum : uint16_t {
  kStyleItalic = 0x100,
  kStyleOblique = 0x200,
};

bool CopyUtf16(QdStringRef text, bool unicode, std::u16string *r_units) {
  if (unicode) {
    // The text's bytes (one a character) are UTF-16 in the machine's order; an odd last byte
    // is dropped.
    char *bytes = nullptr;
    uint32_t length = 0;
    if (!QdStringConvertToNative(text, &bytes, &length)) return false;
    r_units->resize(length / 2);
    memcpy(r_units->data(), bytes, r_units->size() * 2);
    QdMemoryDeallocate(bytes);
    return true;
  }
  r_units->resize(QdStringGetLength(text));
  QdStringGetChars(text, QdRangeMake(0, uint32_t(r_units->size())), r_units->data());
  return true;
}

// The family of the font name, kept for the last name asked about: names are unique, and
// measuring asks about one font many times in a row.
const std::string *FamilyOfName(QdNameRef name) {
  static QdAutoRef<QdNameRef> *last = new QdAutoRef<QdNameRef>;
  static std::string *family = new std::string;
  if (name == last->get()) return family;
  std::string found;
  if (name != nullptr && !FamilyOf(QdNameGetString(name), &found)) return nullptr;
  *last = QdAutoRef<QdNameRef>::Retained(name);
  *family = found;
  return family;
}

// The units of the text being measured; measuring runs on the engine's thread alone, and
// the buffer keeps its room from one text to the next.
std::u16string &MeasuredUnits() {
  static std::u16string *units = new std::u16string;
  return *units;
}

bool MeasureUnits(QdNameRef name, uint16_t size, uint16_t style, const std::u16string &units,
                  QdTextMeasure *r_measure) {
  const std::string *family = FamilyOfName(name);
  if (family == nullptr) return false;
  const QdGFontDescriptor descriptor = {family->c_str(), WeightOfStyle(style),
                                        (style & kStyleItalic) != 0, (style & kStyleOblique) != 0,
                                        float(size)};
  const QdGFont font = {&descriptor, size, 0, 0, 0, 0, false};
  QdGTextGetFontExtents(font, &r_measure->ascent, &r_measure->descent);
  r_measure->width = QdGTextMeasureRunWidth(units.data(), uint32_t(units.size() * 2), font);
  return true;
}

void GetFontFilesInUse(QdExecContext *ctx, void *, void *r_value) {
  QdPropertyList *list = static_cast<QdPropertyList *>(r_value);
  QdStringRef *paths = nullptr;
  if (!QdFontListLoadedFontFiles(&list->count, &paths)) {
    list->count = 0;
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  list->items = paths;
}

}  // namespace

void QdExecTextLoadFontFile(QdExecContext &ctx, QdStringRef path, bool globally) {
  if (!ctx.ensureDiskAllowed()) return;
  QdAutoRef<QdStringRef> resolved;
  if (!QdOsResolvePath(path, &resolved)) {
    QdErrorReset();
    QdResultSetCString(kCantLoad);
    return;
  }
  if (QdFontLoadFontFile(resolved, globally))
    QdResultClear();
  else
    QdResultSetCString(kCantLoad);
}

void QdExecTextUnloadFontFile(QdExecContext &, QdStringRef path) {
  QdAutoRef<QdStringRef> resolved;
  if (!QdOsResolvePath(path, &resolved)) {
    QdErrorReset();
    QdResultSetCString(kCantUnload);
    return;
  }
  // Stopping a file that is not in use did nothing, and the script is told so.
  if (QdFontIsFontFileInUse(resolved) && QdFontUnloadFontFile(resolved))
    QdResultClear();
  else
    QdResultSetCString(kCantUnload);
}

bool QdExecTextEvalFontsizes(QdExecContext &ctx, QdStringRef font, QdStringRef *r_sizes) {
  if (!QdPlatformFontListSizes(font, r_sizes)) {
    ctx.setStatus(kQdExecStatusError);
    return false;
  }
  return true;
}

bool QdExecTextEvalFontlanguage(QdExecContext &ctx, QdStringRef font, QdNameRef *r_name) {
  std::string family;
  if (!FamilyOf(font, &family)) {
    ctx.setStatus(kQdExecStatusError);
    return false;
  }
  const uint32_t charset = QdGFontGetPlatformFontCharset(family.c_str());
  const char *name = QdFontLanguageToName(QdLanguageFromCharset(uint8_t(charset)));
  if (!QdNameCreateWithNativeChars(name, uint32_t(strlen(name)), r_name)) {
    ctx.setStatus(kQdExecStatusError);
    return false;
  }
  return true;
}

bool QdTextMeasureInFont(QdNameRef name, uint16_t size, uint16_t style, QdStringRef text,
                         QdTextMeasure *r_measure) {
  std::u16string &units = MeasuredUnits();
  return CopyUtf16(text, false, &units) && MeasureUnits(name, size, style, units, r_measure);
}

bool QdExecTextEvalMeasureText(QdExecContext &ctx, QdObject *object, QdStringRef text,
                               QdStringRef mode, bool unicode, QdStringRef *r_text) {
  enum { kWidth, kSize, kBounds } form;
  if (mode == nullptr || QdStringIsEmpty(mode) ||
      QdStringIsEqualToCString(mode, "width", kQdStringOptionCompareCaseless))
    form = kWidth;
  else if (QdStringIsEqualToCString(mode, "size", kQdStringOptionCompareCaseless))
    form = kSize;
  else if (QdStringIsEqualToCString(mode, "bounds", kQdStringOptionCompareCaseless))
    form = kBounds;
  else {
    ctx.setStatus(kQdExecStatusError);
    return false;
  }
  uint16_t size = 0, style = 0;
  QdAutoRef<QdNameRef> name(object->getFontAttributes(&size, &style));
  std::u16string &units = MeasuredUnits();
  QdTextMeasure measure = {};
  if (!CopyUtf16(text, unicode, &units) || !MeasureUnits(name, size, style, units, &measure)) {
    ctx.setStatus(kQdExecStatusError);
    return false;
  }
  const int32_t width = int32_t(measure.width);
  const int32_t top = -int32_t(measure.ascent);
  const int32_t height = int32_t(measure.ascent + measure.descent);
  bool made = form == kWidth  ? QdStringFormat(r_text, "%d", width)
              : form == kSize ? QdStringFormat(r_text, "%d,%d", width, height)
                              : QdStringFormat(r_text, "%d,%d,%d,%d", 0, top, width, top + height);
  if (!made) ctx.setStatus(kQdExecStatusError);
  return made;
}

void QdExecTextFontPropertyRowsInstall() {
  const QdGlobalPropertyWorkers rows[] = {
      {kQdPropertyIdFontfilesinuse, GetFontFilesInUse, nullptr},
  };
  QdGlobalPropertyInstallWorkers(rows);
}
