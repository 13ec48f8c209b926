// Theme parts and drawing contexts: a part record rendered into a graphics context by the
// native theme (or, without one, by the headless style's flat parts), and the sink that hands
// a theme's parts to any drawing context, which renders or records them.
#pragma once

#include <stdint.h>

#include "engine/render/draw_context.h"
#include "graphics/graphics.h"
#include "platform/linux-ui/linux_ui.h"

int32_t QdThemeRenderPartInto(QdGContextRef ctx, const QdThemePart &part);

class QdDrawContextThemeSink : public QdThemePartSink {
 public:
  explicit QdDrawContextThemeSink(QdDrawContext *context) : context_(context) {}
  void drawThemePart(uint32_t kind, const QdThemePart &part) override {
    context_->drawTheme(kind, part);
  }
  void setThemeForeground(const QdColor &color) override { context_->setForeground(color); }

 private:
  QdDrawContext *context_;
};
