// The window text drawing over the drawing layer's platform text (Pango on this system), in
// the engine font the object hands over, else in the default face.
#include "engine/app/ui_text_drawing.h"

#include <typeinfo>

#include "engine/object/object.h"
#include "engine/render/render.h"
#include "graphics/graphics.h"

namespace {

// The default text size of new objects, in pixels.
constexpr uint16_t kDefaultTextSize = 12;

const QdGFontDescriptor kDefaultFace = {"Sans", 400, false, false, float(kDefaultTextSize)};

QdGFont DefaultFont() {
  QdGFont font = {};
  font.fid = &kDefaultFace;
  font.size = kDefaultTextSize;
  font.ascent = kDefaultTextSize * 3 / 4;
  font.descent = kDefaultTextSize / 4;
  return font;
}

QdGFont FaceOf(QdFont *font) {
  return font != nullptr ? font->graphicsFont() : DefaultFont();
}

// The UTF-16 units of the range, clamped to the text.
const char16_t *Units(QdStringRef text, uint32_t start, uint32_t *io_length) {
  const uint32_t length = QdStringGetLength(text);
  if (start >= length) {
    *io_length = 0;
    return nullptr;
  }
  if (*io_length > length - start) *io_length = length - start;
  return QdStringGetCharPtr(text) + start;
}

class WindowTextDrawing : public QdTextDrawing {
 public:
  float getAscent(QdFont *font) override { return FaceOf(font).ascent; }
  float getDescent(QdFont *font) override { return FaceOf(font).descent; }
  int32_t measureTextSubstring(QdFont *font, QdStringRef text, uint32_t start, uint32_t length,
                               QdGAffineTransform transform) override {
    if (text == nullptr) return 0;
    const char16_t *units = Units(text, start, &length);
    if (units == nullptr) return 0;
    return int32_t(
        QdGContextMeasurePlatformText(nullptr, units, length * 2, FaceOf(font), transform));
  }
  void drawText(QdGContextRef ctx, float x, float y, QdStringRef text, uint32_t start,
                uint32_t length, QdFont *font, bool rightToLeft, bool) override {
    if (text == nullptr) return;
    const char16_t *units = Units(text, start, &length);
    if (units == nullptr) return;
    QdGContextDrawPlatformText(ctx, units, length * 2, QdGPoint{x, y}, FaceOf(font), rightToLeft);
  }
};

}  // namespace

void QdUiTextDrawingInstall() {
  static WindowTextDrawing drawing;
  // The headless drawing is the plain base class; any other was installed on purpose.
  if (typeid(*gTextDrawing) == typeid(QdTextDrawing)) gTextDrawing = &drawing;
}
