// The object model reaches fill patterns through its render services; this library fills them
// with the shared pattern list.
#include "engine/render/render_library.h"

#include "engine/object/object.h"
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

}  // namespace

void QdRenderLibraryInitialize() {
  gPatternList = nullptr;
  gRenderServices = &gRenderLibraryServices;
}

void QdRenderLibraryFinalize() { QdPatternListFree(gPatternList); }
