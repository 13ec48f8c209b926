// The canvas library's fonts over the engine's font nodes: their keys and metrics, the advance
// width and ink bounds the graphics library measures for the node's face, and drawing. The
// platform handle of a font is its face descriptor.
#include "engine/extensions/canvas_fonts.h"

#include <string>

#include "engine/object/object.h"
#include "vm/canvas/canvas.h"

namespace {

// Copies the text into one contiguous run of UTF-16 units, since the measuring calls take a
// pointer and a length. Null text gives an empty run, the same as text of length zero.
std::u16string UnitsOf(QdStringRef text) {
  std::u16string units(text != nullptr ? QdStringGetLength(text) : 0, u'\0');
  if (!units.empty()) QdStringGetChars(text, kQdRangeAll, units.data());
  return units;
}

// Holds no state of its own: each answer comes from the font node passed in, so a single shared
// instance is enough.
class EngineCanvasFonts : public QdCanvasFontServices {
 public:
  bool create(QdNameRef name, uint32_t flags, uint32_t size, QdFont **r_font) override {
    return QdFontCreate(name, flags, size, r_font);
  }
  void retain(QdFont *font) override { QdFontRetain(font); }
  void release(QdFont *font) override { QdFontRelease(font); }
  // No reference is added here: the name is borrowed from the font node.
  QdNameRef getName(QdFont *font) override { return font->name; }
  uint32_t getFlags(QdFont *font) override { return font->flags; }
  uint32_t getSize(QdFont *font) override { return font->size; }
  float getAscent(QdFont *font) override { return QdFontGetAscent(font); }
  float getDescent(QdFont *font) override { return QdFontGetDescent(font); }
  float measure(QdFont *font, QdStringRef text, QdGAffineTransform transform) override {
    const std::u16string units = UnitsOf(text);
    if (units.empty()) return 0;
    // The length is in bytes, two for each UTF-16 unit: "abc" is 3 units and passes 6.
    return QdGContextMeasurePlatformText(nullptr, units.data(), uint32_t(units.size() * 2),
                                         font->graphicsFont(), transform);
  }
  bool measureImageBounds(QdFont *font, QdStringRef text, QdGAffineTransform transform,
                          QdGRectangle *r_bounds) override {
    const std::u16string units = UnitsOf(text);
    // Empty text succeeds with a zero rectangle, without asking the graphics library.
    if (units.empty()) {
      *r_bounds = {{0, 0}, {0, 0}};
      return true;
    }
    return QdGContextMeasurePlatformTextImageBounds(nullptr, units.data(),
                                                    uint32_t(units.size() * 2),
                                                    font->graphicsFont(), transform, r_bounds);
  }
  void draw(QdGContextRef context, float x, float y, QdStringRef text, QdFont *font) override {
    QdFontDrawTextSubstring(context, x, y, text, 0, QdStringGetLength(text), font, false);
  }
  void *getHandle(QdFont *font) override {
    QdPlatformFont *platform = QdFontGetPlatformFont(font);
    // Points into the platform font itself, not at a copy, so the handle must not outlive it.
    return platform != nullptr ? &platform->descriptor : nullptr;
  }
};

}  // namespace

void QdExtensionInstallCanvasFonts() {
  // Built on the first call and kept for the run, so the installed pointer stays valid; later
  // calls store the same address.
  static EngineCanvasFonts fonts;
  gCanvasFontServices = &fonts;
}
