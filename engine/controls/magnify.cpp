// The magnify control: it draws the enlarged view of the image in gMagnifiedImage and passes
// every mouse action to that image; with no image magnified it draws nothing and takes no
// mouse. Its record is the object record alone.
#include "engine/controls/magnify.h"

#include "engine/controls/control_record.h"
#include "engine/image/image.h"

namespace {

// Resolved afresh on each call and checked for its chunk type before the downcast, so callers get
// null both when nothing is magnified and when the handle names another kind of object.
QdImage *MagnifiedImage() {
  QdObject *image = gMagnifiedImage.get();
  return image != nullptr && image->getChunkType() == kQdChunkTypeImage
             ? static_cast<QdImage *>(image)
             : nullptr;
}

}  // namespace

QdControl *QdMagnify::clone(bool place, uint32_t placement, bool offset) {
  auto *copy = new QdMagnify(*this);
  // An offset copy ignores the caller's placement and goes in with 11.
  if (place) copy->placeNew(offset ? 11 : placement, false);
  return copy;
}

uint32_t QdMagnify::open() {
  QdControl::open();
  gMagnifyWindow = QdObjectHandle(this);
  // Cleared so that the first mouse move after opening sets the cursor again.
  cursorSet = 0;
  return 0;
}

uint32_t QdMagnify::close() {
  QdControl::close();
  // The image ends its magnification while gMagnifyWindow still names this control. The handle is
  // then cleared only if it refers to this one, so another magnifier that has registered since
  // keeps its place.
  if (QdImage *image = MagnifiedImage()) image->endMagnify(false);
  if (gMagnifyWindow.refersTo(this)) gMagnifyWindow = QdObjectHandle();
  return 0;
}

bool QdMagnify::mouseMove(int32_t x, int32_t y) {
  QdImage *image = MagnifiedImage();
  if (image == nullptr) return false;
  // The cursor is copied once per visit. The flag is set even when either stack is missing, so
  // there is no second try until releaseMouseFocus or open clears it.
  if (cursorSet == 0) {
    QdObject *imageStack = image->findStack();
    QdObject *ownStack = findStack();
    QdStack *from = imageStack != nullptr ? imageStack->asStack() : nullptr;
    QdStack *to = ownStack != nullptr ? ownStack->asStack() : nullptr;
    if (from != nullptr && to != nullptr) to->setCursor(from->getToolCursor(), false);
    cursorSet = 1;
  }
  return image->magnifyMouseMove(x, y);
}

void QdMagnify::releaseMouseFocus() {
  cursorSet = 0;
}

bool QdMagnify::mouseDown(uint16_t button) {
  QdImage *image = MagnifiedImage();
  return image != nullptr && image->magnifyMouseDown(button);
}

bool QdMagnify::mouseUp(uint16_t button, bool) {
  QdImage *image = MagnifiedImage();
  return image != nullptr && image->magnifyMouseUp(button);
}

bool QdMagnify::doubleDown(uint16_t button) {
  QdImage *image = MagnifiedImage();
  return image != nullptr && image->magnifyDoubleDown(button);
}

bool QdMagnify::doubleUp(uint16_t button) {
  QdImage *image = MagnifiedImage();
  return image != nullptr && image->magnifyDoubleUp(button);
}

bool QdMagnify::draw(QdDrawContext *context, const QdRectangle &dirty, bool, bool) {
  // The control's own rect goes along as the area to fill. The answer is true even with no image,
  // when nothing is drawn.
  if (QdImage *image = MagnifiedImage()) image->drawMagnified(context, dirty, rect);
  return true;
}

QdIoStatus QdMagnify::save(QdFileHandle *stream, uint32_t part, uint32_t version) {
  return QdControlsSavePlainRecord(this, kQdObjectTagMagnify, stream, part, version);
}

QdIoStatus QdMagnify::load(QdFileHandle *stream, QdStackFileReader &reader) {
  return QdControlsLoadPlainRecord(this, stream, reader);
}

void QdMagnifyRegisterRecordClass() {
  QdControlsRegisterRecordClass<QdMagnify>(kQdObjectTagMagnify, kQdChunkTypeMagnifier);
}
