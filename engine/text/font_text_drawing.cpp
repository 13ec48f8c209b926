// The drawing context's text calls over the engine fonts: every control measures and draws
// through the same piecewise font calls, so a width measured for layout is the width drawn.
#include "engine/text/font_text_drawing.h"

#include "engine/render/render.h"

namespace {

class FontTextDrawing : public QdTextDrawing {
 public:
  float getAscent(QdFont *font) override { return QdFontGetAscent(font); }
  float getDescent(QdFont *font) override { return QdFontGetDescent(font); }
  int32_t measureTextSubstring(QdFont *font, QdStringRef text, uint32_t start, uint32_t length,
                               QdGAffineTransform transform) override {
    return QdFontMeasureTextSubstring(font, text, start, length, transform);
  }
  void drawText(QdGContextRef ctx, float x, float y, QdStringRef text, uint32_t start,
                uint32_t length, QdFont *font, bool rightToLeft, bool pieced) override {
    QdFontDrawTextSubstring(ctx, x, y, text, start, length, font, rightToLeft, pieced);
  }
};

}  // namespace

void QdFontTextDrawingInstall() {
  static FontTextDrawing drawing;
  gTextDrawing = &drawing;
}
