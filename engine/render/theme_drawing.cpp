// The flat theme: a light grey face (darker when pressed) inside a one-pixel dark border.
#include "engine/render/theme_drawing.h"

namespace {

QdThemeDrawing gFlatTheme;

}  // namespace

QdThemeDrawing *gThemeDrawing = &gFlatTheme;

int32_t QdThemeDrawing::drawWidget(QdGContextRef ctx, uint32_t part, const QdWidgetInfo &info) {
  if (info.rect.width == 0 || info.rect.height == 0) return 0;
  QdGRectangle box = {{float(info.rect.x), float(info.rect.y)},
                      {float(info.rect.width), float(info.rect.height)}};
  float face = (info.state & kQdWidgetStatePressed) != 0 ? 0.627f : 0.753f;
  float edge = (info.state & kQdWidgetStateDisabled) != 0 ? 0.502f : 0.251f;
  QdGContextSave(ctx);
  QdGContextSetFillRGBAColor(ctx, face, face, face, 1);
  QdGContextBeginPath(ctx);
  QdGContextAddRectangle(ctx, box);
  QdGContextFill(ctx);
  QdGContextSetStrokeRGBAColor(ctx, edge, edge, edge, 1);
  QdGContextSetStrokeWidth(ctx, 1);
  QdGContextBeginPath(ctx);
  QdGContextAddRectangle(ctx, {{box.origin.x + 0.5f, box.origin.y + 0.5f},
                               {box.size.width - 1, box.size.height - 1}});
  QdGContextStroke(ctx);
  QdGContextRestore(ctx);
  return 1;
}

int32_t QdThemeDrawWidget(QdGContextRef ctx, uint32_t part, const QdWidgetInfo &info) {
  return gThemeDrawing->drawWidget(ctx, part, info);
}
