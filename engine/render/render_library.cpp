// The object model reaches fill patterns through its render services; this library fills them
// with the shared pattern list, and grows a layer's dirty rectangles by its bitmap effects.
#include "engine/render/render_library.h"

#include "engine/object/object.h"
#include "engine/render/bitmap_effects_drawing.h"
#include "engine/render/pattern_list.h"

namespace {

class RenderServices : public QdRenderServices {
 public:
  QdPattern *acquirePattern(uint32_t id, QdObject *object) override {
    return QdPatternListAcquire(gPatternList, id, object);
  }
  void releasePattern(QdPattern *pattern) override {
    QdPatternListRelease(gPatternList, pattern);
  }
};

RenderServices gRenderLibraryServices;

// What a control's bitmap effects paint outside it, for its layer's dirty rectangles.
class LayerServices : public QdLayerServices {
 public:
  QdRectangle growByEffects(const QdBitmapEffects *effects, const QdRectangle &rect) override {
    return QdBitmapEffectsComputeClip(effects, rect);
  }
};

LayerServices gRenderLayerServices;

}  // namespace

void QdRenderLibraryInitialize() {
  gPatternList = nullptr;
  gRenderServices = &gRenderLibraryServices;
  gLayerServices = &gRenderLayerServices;
}

void QdRenderLibraryFinalize() { QdPatternListFree(gPatternList); }
