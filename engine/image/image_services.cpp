// What the images library gives the libraries below it: the renderer's image objects as fill
// patterns and as pixels at a size (button icons, window shapes, cursors), and the canvas
// library's image representations, which are this library's own.
#include "engine/image/image_library.h"

#include "engine/image/image_control.h"
#include "engine/image/image_density.h"
#include "engine/image/image_export.h"
#include "engine/image/image_limits.h"
#include "engine/image/image_rep.h"
#include "engine/image/paint/editable_rep.h"
#include "engine/object/object.h"
#include "vm/canvas/canvas.h"

namespace {

// Gives lower libraries access to images through two service objects and two clipboard functions,
// which the last function stores in global hooks. The pattern service finds an image by id or name
// and lends its pixels under a lock that the borrower must release. The canvas service passes
// image representations out as opaque handles and casts them back on each call. Objects from
// outside go through a type check that turns null or a non-image into null, so the callers here
// test one pointer.
QdImage *AsImage(QdObject *object) {
  return object != nullptr && object->getChunkType() == kQdChunkTypeImage
             ? static_cast<QdImage *>(object)
             : nullptr;
}

class ImagePatternImages : public QdPatternImages {
 public:
  // Id 0 means no image. An object inside a stack is resolved by that stack, and a miss there is
  // final: the dispatcher is asked when there is no stack, not as a second try.
  QdObject *resolveImageById(QdObject *object, uint32_t id) override {
    if (object == nullptr || id == 0) return nullptr;
    QdObject *stack_object = object->findStack();
    QdStack *stack = stack_object != nullptr ? stack_object->asStack() : nullptr;
    if (stack != nullptr) return stack->resolveObjectById(kQdChunkTypeImage, id);
    return gDispatch != nullptr ? gDispatch->findObjectById(kQdChunkTypeImage, id) : nullptr;
  }

  // Unlike the lookup by id, this one has no fallback to the dispatcher, so a name used by an
  // object outside a stack finds nothing.
  QdObject *resolveImageByName(QdObject *object, QdStringRef name) override {
    if (object == nullptr || name == nullptr || QdStringIsEmpty(name)) return nullptr;
    QdObject *stack_object = object->findStack();
    QdStack *stack = stack_object != nullptr ? stack_object->asStack() : nullptr;
    return stack != nullptr ? stack->findObjectByIdName(kQdChunkTypeImage, name) : nullptr;
  }

  bool lockPattern(QdObject *object, QdPattern *&r_pattern) override {
    QdImage *image = AsImage(object);
    return image != nullptr && image->lockPattern(&r_pattern);
  }

  // On success the image stays locked, since the raster is taken from the locked bitmap; the
  // caller must pair this with unlockBitmap. On failure r_bitmap is left untouched.
  bool lockBitmapAtSize(QdObject *object, uint32_t width, uint32_t height,
                        QdGRaster *r_bitmap) override {
    QdImage *image = AsImage(object);
    if (image == nullptr) return false;
    const QdImageSize size = {width, height};
    QdImageBitmap *bitmap = nullptr;
    if (!image->lockBitmapAtSize(true, true, &size, &bitmap)) return false;
    *r_bitmap = QdImageBitmapGetRaster(bitmap, true);
    return true;
  }

  void unlockBitmap(QdObject *object, QdGRaster *) override {
    QdImage *image = AsImage(object);
    // The raster argument is not needed because the image records its own locked bitmap. With
    // nothing locked the call does nothing.
    if (image != nullptr && image->lockedBitmap != nullptr) image->unlockBitmap(image->lockedBitmap);
  }
};

// The canvas type is just an opaque name for a QdImageRep. The cast adjusts no pointer, so it
// holds for handles that began as a QdImageRep pointer, as in Hand.
QdImageRep *Rep(QdCanvasImageRep *rep) {
  return reinterpret_cast<QdImageRep *>(rep);
}

// When made is false, *r_rep keeps its old value, so callers must test the result before using it.
bool Hand(QdImageRep *rep, bool made, QdCanvasImageRep **r_rep) {
  if (made) *r_rep = reinterpret_cast<QdCanvasImageRep *>(rep);
  return made;
}

class ImageCanvasServices : public QdCanvasImageServices {
 public:
  // A URL is fetched when first asked for; a plain name gathers its density variants, and a
  // name none of whose files exists makes none.
  bool createForFile(QdStringRef path, QdCanvasImageRep **r_rep) override {
    QdImageRep *rep = nullptr;
    if (QdUrlIsInternetUrl(path)) return Hand(rep, QdImageRepGetReferenced(path, &rep), r_rep);
    if (!QdImageRepCreateForFile(path, &rep)) return false;
    // The call above can succeed and still leave rep null, so a null rep is reported as failure
    // too.
    return Hand(rep, rep != nullptr, r_rep);
  }
  bool createFromData(QdDataRef data, QdCanvasImageRep **r_rep) override {
    QdImageRep *rep = nullptr;
    return Hand(rep, QdImageRepCreateFromData(data, &rep), r_rep);
  }
  bool createWithPixels(QdDataRef data, uint32_t width, uint32_t height, int32_t format,
                        bool premultiplied, QdCanvasImageRep **r_rep) override {
    QdImageRep *rep = nullptr;
    return Hand(rep,
                QdImageRepCreateWithPixels(data, width, height, uint32_t(format), premultiplied,
                                           &rep),
                r_rep);
  }
  void retain(QdCanvasImageRep *rep) override { QdImageRepRetain(Rep(rep)); }
  void release(QdCanvasImageRep *rep) override { QdImageRepRelease(Rep(rep)); }
  bool getGeometry(QdCanvasImageRep *rep, uint32_t *r_width, uint32_t *r_height) override {
    return Rep(rep)->getGeometry(*r_width, *r_height);
  }
  bool lockBitmap(QdCanvasImageRep *rep, uint32_t frame, float scale,
                  QdCanvasImageBitmap *r_bitmap) override {
    // The bitmap pointer itself travels in the last field of r_bitmap, which is how unlockBitmap
    // finds it again.
    QdImageBitmap *bitmap = nullptr;
    if (!Rep(rep)->lockBitmapFrame(frame, scale, bitmap)) return false;
    *r_bitmap = {bitmap->width, bitmap->height, bitmap->stride, bitmap->pixels, bitmap};
    return true;
  }
  void unlockBitmap(QdCanvasImageRep *rep, uint32_t frame, QdCanvasImageBitmap *bitmap) override {
    Rep(rep)->unlockBitmapFrame(frame, static_cast<QdImageBitmap *>(bitmap->frame));
  }
  bool getMetadata(QdCanvasImageRep *rep, QdCanvasImageMetadata *r_metadata) override {
    QdImageMetadata metadata = {0, 0};
    if (!Rep(rep)->getMetadata(metadata)) return false;
    // The density is copied either way; has_density tells the caller whether the metadata really
    // carried one.
    r_metadata->has_density = (metadata.flags & kQdImageMetadataDensity) != 0;
    r_metadata->density = metadata.density;
    return true;
  }
};

// A copied image's clipboard data: the file bytes it keeps (GIF, PNG, JPEG), else its current
// frame as PNG, since other programs read no run-length records or drawings.
bool CopyClipboardImageData(QdObject *object, QdDataRef *r_data) {
  QdImage *image = AsImage(object);
  if (image == nullptr) return false;
  if (image->rep != nullptr && image->rep->getType() == kQdImageRepTypeEncoded)
    return image->copyCompressedData(r_data);
  QdImageBitmap *bitmap = nullptr;
  if (!image->lockBitmap(&bitmap, false, true)) return false;
  // The result is held in a local so that the lock is released whether or not the encoding worked.
  const bool encoded = QdImageBitmapEncodePngData(bitmap, r_data);
  image->unlockBitmap(bitmap);
  return encoded;
}

// The result says whether an image being edited took charge of the paste, not whether the picture
// could be read. Unreadable data still returns true, with the error reset.
bool PasteIntoEditedImage(QdDataRef picture) {
  QdImage *edited = AsImage(gActivePaintImage.get());
  if (edited == nullptr || !edited->isEditing()) return false;
  QdImage source;
  if (source.setEncodedBytes(QdDataGetBytePtr(picture), QdDataGetLength(picture)))
    edited->pasteFromImage(&source);
  else
    QdErrorReset();
  return true;
}

}  // namespace

// The objects are function statics, so the stored pointers stay valid after this returns, and a
// second call installs the same two objects again.
void QdImageInstallServices() {
  static ImagePatternImages pattern_images;
  static ImageCanvasServices canvas_images;
  gPatternImages = &pattern_images;
  gCanvasImageServices = &canvas_images;
  gSelectionCopyImageData = CopyClipboardImageData;
  gSelectionPasteIntoEditedImage = PasteIntoEditedImage;
}
