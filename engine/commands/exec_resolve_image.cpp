// "resolve image": "it" becomes the long id of the image found from the object, or empty when
// none is; a long id that cannot be made leaves the error and "it" as it was.
#include "engine/commands/exec_resolve_image.h"

#include "engine/render/render.h"

namespace {

void PutLongIdIntoIt(QdExecContext &ctx, QdObject *image) {
  if (image == nullptr) {
    ctx.setItToEmpty();
    return;
  }
  QdAutoRef<QdStringRef> id;
  if (!image->getLongId(0, &id)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  ctx.setIt(id);
}

}  // namespace

void QdExecInterfaceResolveImageById(QdExecContext &ctx, QdObject *object, uint32_t id) {
  PutLongIdIntoIt(ctx, gPatternImages->resolveImageById(object, id));
}

void QdExecInterfaceResolveImageByName(QdExecContext &ctx, QdObject *object, QdStringRef name) {
  PutLongIdIntoIt(ctx, gPatternImages->resolveImageByName(object, name));
}
