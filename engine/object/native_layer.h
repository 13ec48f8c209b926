// The native child view shown over an object. The platform derives its layers from this and
// makes them for a view; destroying a layer removes its view.
#pragma once

#include <stdint.h>

#include "graphics/graphics.h"

class QdNativeLayer {
 public:
  virtual ~QdNativeLayer() = default;
  virtual void attach() = 0;
  virtual void detach() = 0;
  virtual void setGeometry(const QdRectangle &rectangle) = 0;
  virtual void setViewport(const QdRectangle &viewport) = 0;
  virtual void setVisible(bool visible) = 0;
  virtual void setTool(uint32_t tool) = 0;
  virtual void relayer() = 0;
  virtual void updateTransform() = 0;
  virtual void *getView() const = 0;
};
