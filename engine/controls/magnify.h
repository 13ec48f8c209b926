// QdMagnify, the view of the image editor's magnifier: a control on the "Magnify" palette
// stack that draws the magnified image's enlarged area and hands the mouse back to that image,
// which registers itself in gMagnifiedImage. It holds no picture of its own. Tag 16.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"
#include "engine/stack/stack.h"

class QdMagnify : public QdControl {
 public:
  QdMagnify() = default;
  QdMagnify(const QdMagnify &source) : QdControl(source) {}

  QdChunkType getChunkType() const override { return kQdChunkTypeMagnifier; }
  bool acceptVisitor(QdObjectVisitor *visitor) override { return visitor->onControl(this); }
  QdControl *clone(bool place, uint32_t placement, bool offset) override;
  uint32_t open() override;
  uint32_t close() override;
  bool focusNext(bool) override { return false; }
  bool focusPrevious(bool) override { return false; }
  bool mouseMove(int32_t x, int32_t y) override;
  void releaseMouseFocus() override;
  bool mouseDown(uint16_t button) override;
  bool mouseUp(uint16_t button, bool release) override;
  bool doubleDown(uint16_t button) override;
  bool doubleUp(uint16_t button) override;
  bool draw(QdDrawContext *context, const QdRectangle &dirty, bool isolated, bool sprite) override;

  QdIoStatus save(QdFileHandle *stream, uint32_t part, uint32_t version);
  QdIoStatus load(QdFileHandle *stream, QdStackFileReader &reader);

  // The window cursor was taken over since the mouse last entered.
  uint16_t cursorSet = 0;
};

void QdMagnifyRegisterRecordClass();
