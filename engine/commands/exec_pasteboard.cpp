// Copy, cut and paste through the clipboard (see exec_pasteboard.h).
#include "engine/commands/exec_pasteboard.h"

#include <algorithm>

#include "engine/commands/exec_objects.h"
#include "engine/commands/exec_text_chunks.h"
#include "engine/image/image.h"
#include "engine/text/text.h"
#include "platform/linux-ui/linux_ui.h"

namespace {

constexpr uint16_t kErrorCantDelete = 76;
constexpr uint16_t kErrorObjectsNotWritten = 1;
constexpr uint16_t kErrorCantModify = 134;

// The card the object is seen on in the blob: the card that shows it, else none.
uint32_t CardIdOf(const QdObjectPtr &object) {
  if (object.partId != 0) return object.partId;
  for (QdObject *owner = object.object; owner != nullptr; owner = owner->getOwner())
    if (owner->getChunkType() == kQdChunkTypeCard) return owner->id;
  return 0;
}

// Makes the additions under the clipboard's lock; false, with the result saying so, unless the
// clipboard took them and published them.
template <typename Add>
bool StoreOnClipboard(Add add) {
  if (!gClipboard->lock()) {
    gClipboard->unlock();
    QdResultSetCStringCopy("unable to write to clipboard");
    return false;
  }
  const bool stored = add();
  if (!gClipboard->unlock() || !stored) {
    QdResultSetCStringCopy("unable to write to clipboard");
    return false;
  }
  return true;
}

bool WriteObjects(QdExecContext &ctx, const QdObjectPtr *objects, uint32_t count) {
  QdObjectBlobWriter writer(true);
  for (uint32_t i = 0; i < count; ++i) {
    QdObject *object = objects[i].object;
    if (object->getChunkType() == kQdChunkTypeCard)
      object = QdExecInterfaceCardWithEditingEnded(static_cast<QdCard *>(object), nullptr);
    writer.writeObject(object, CardIdOf(objects[i]));
  }
  QdAutoRef<QdDataRef> data;
  if (writer.hasFailed() || !writer.takeData(&data) || QdDataGetLength(data) == 0) {
    ctx.throwError(kErrorObjectsNotWritten);
    return false;
  }
  // Nothing is deleted unless the clipboard took the objects and published them.
  return StoreOnClipboard([&] {
    if (!gClipboard->addObjects(data)) return false;
    // An image alone goes as its picture too, for programs that take no objects; the objects
    // keep the copy whole when the picture cannot go.
    QdObject *only = count == 1 ? objects[0].object : nullptr;
    QdAutoRef<QdDataRef> picture;
    if (only != nullptr && only->getChunkType() == kQdChunkTypeImage &&
        gSelectionCopyImageData != nullptr &&
        (!gSelectionCopyImageData(only, &picture) || !gClipboard->addImage(picture)))
      QdErrorReset();
    return true;
  });
}

// A button's marked text as plain text on the clipboard.
bool CopyButtonText(const QdChunkObjectRange &range) {
  QdAutoRef<QdStringRef> text;
  const uint32_t finish = std::max(range.start, range.finish);
  if (!QdStringCopySubstring(range.text.get(), QdRangeMake(range.start, finish - range.start),
                             &text)) {
    QdResultSetCStringCopy("unable to write to clipboard");
    return false;
  }
  return StoreOnClipboard([&] { return gClipboard->clear() && gClipboard->addText(text.get()); });
}

// The image whose paint selection a copy or cut takes before the selected objects.
QdImage *ActivePaintImage() {
  QdObject *object = gActivePaintImage.get();
  return object != nullptr && object->getChunkType() == kQdChunkTypeImage
             ? static_cast<QdImage *>(object)
             : nullptr;
}

// The field that holds the text selection, which a copy or cut takes first.
QdField *ActiveTextField() {
  QdObject *object = gActiveField.get();
  return object != nullptr && object->getChunkType() == kQdChunkTypeField
             ? static_cast<QdField *>(object)
             : nullptr;
}

}  // namespace

void QdExecPasteboardExecCopy(QdExecContext &ctx) {
  if (QdField *field = ActiveTextField()) {
    field->copySelection();
    return;
  }
  if (QdImage *image = ActivePaintImage()) {
    image->copySelection();
    return;
  }
  if (!gSelection.copy()) ctx.setStatus(kQdExecStatusError);
}

void QdExecPasteboardExecCut(QdExecContext &ctx) {
  if (QdField *field = ActiveTextField()) {
    field->cutSelection();
    return;
  }
  if (QdImage *image = ActivePaintImage()) {
    image->cutSelection();
    return;
  }
  if (!gSelection.cut()) ctx.setStatus(kQdExecStatusError);
}

void QdExecPasteboardExecCopyObjects(QdExecContext &ctx, const QdObjectPtr *objects,
                                     uint32_t count) {
  WriteObjects(ctx, objects, count);
}

void QdExecPasteboardExecCutObjects(QdExecContext &ctx, const QdObjectPtr *objects,
                                    uint32_t count) {
  // Nothing is written unless every object may go, so a refusal loses nothing.
  for (uint32_t i = 0; i < count; ++i) {
    if (!objects[i].object->isDeletable()) {
      ctx.throwError(kErrorCantDelete);
      return;
    }
  }
  if (!WriteObjects(ctx, objects, count)) return;
  QdExecInterfaceDeleteObjects(ctx, objects, count);
}

void QdExecPasteboardExecCopyTextRange(QdExecContext &ctx, const QdChunkObjectRange &range) {
  QdObject *object = range.object.object;
  if (object->getChunkType() == kQdChunkTypeField) {
    static_cast<QdField *>(object)->copyRange(range.object.partId, int32_t(range.start),
                                              int32_t(range.finish));
    return;
  }
  CopyButtonText(range);
}

void QdExecPasteboardExecCutTextRange(QdExecContext &ctx, const QdChunkObjectRange &range) {
  QdObject *object = range.object.object;
  if (object->getChunkType() == kQdChunkTypeField) {
    static_cast<QdField *>(object)->cutRange(range.object.partId, int32_t(range.start),
                                             int32_t(range.finish));
    return;
  }
  // Nothing leaves the button's text unless the clipboard took it.
  if (!CopyButtonText(range)) return;
  QdChunkObjectRange removed = range;
  QdExecInterfaceDeleteTextChunks(ctx, &removed, 1);
}

void QdExecPasteboardExecPaste(QdExecContext &ctx) {
  QdStack *stack = QdStackGetDefault();
  if (stack != nullptr && stack->getCantModify()) {
    ctx.throwError(kErrorCantModify);
    return;
  }
  // The script's paste goes where a pasted control goes in any tool.
  QdObject *pasted = nullptr;
  if (!QdDispatch::pasteFromClipboard(&pasted, true)) {
    QdResultSetCStringCopy("can't paste (empty clipboard or locked destination)");
    return;
  }
  if (pasted != nullptr) QdExecInterfacePutLongIdIntoIt(ctx, pasted);
}
