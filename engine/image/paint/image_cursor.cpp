// Images in their other uses: the three paint-tool stamps with their tool cursors, an image
// made a mouse cursor within what the display allows (size, partial alpha, colour), the two
// cursor caches of the cursor properties, and an image locked as a fill pattern.
#include "engine/app/app.h"
#include "engine/image/bitmap_transform.h"
#include "engine/image/image_control.h"
#include "engine/image/image_limits.h"
#include "engine/image/paint/editable_rep.h"
#include "engine/image/paint/paint_shapes.h"
#include "engine/image/palette.h"

namespace {

// Keeps one stamp for each of the brush, eraser and spray tools, and turns images into mouse
// cursors and fill patterns. Setting an image as a tool's stamp stores a copy of its picture in
// that tool's slot, then builds a cursor from the image and hands it to the screen as a standard
// cursor. Cursors for the cursor properties go through two one-entry caches, each keyed by an
// image id. Stamps and caches are global to the process and last until QdPaintToolsFinalize
// empties them.
QdPaintToolShape gBrushShape, gEraserShape, gSprayShape;
// The last cursors made for the cursor property and for the default cursor, with the ids of
// the images they were made of.
QdUiCursor *gPropertyCursor = nullptr, *gDefaultImageCursor = nullptr;
uint32_t gPropertyCursorImage = 0, gDefaultCursorImage = 0;

// The standard cursor each shape's tool shows.
constexpr uint32_t kBrushCursor = 2, kSprayCursor = 3, kEraserCursor = 4;

// A null result leaves r_cursor unwritten, so callers test the returned slot before they use the
// cursor number.
QdPaintToolShape *ShapeOfProperty(uint32_t property, uint32_t *r_cursor) {
  switch (property) {
    case kQdPaintShapePropertyBrush:
      *r_cursor = kBrushCursor;
      return &gBrushShape;
    case kQdPaintShapePropertyEraser:
      *r_cursor = kEraserCursor;
      return &gEraserShape;
    case kQdPaintShapePropertySpray:
      *r_cursor = kSprayCursor;
      return &gSprayShape;
    default:
      return nullptr;
  }
}

// The cast gives null when there is no screen or it is of another kind, so callers must test the
// result.
QdUiScreen *UiScreen() {
  return dynamic_cast<QdUiScreen *>(gScreen);
}

// The slot holds its own reference to the image, which has to be released before the fields are
// reset or it would leak.
void Clear(QdPaintToolShape &shape) {
  if (shape.image != nullptr) QdGImageRelease(shape.image);
  shape = QdPaintToolShape{};
}

// A copy of the image's frame 0 that no later painting on the image changes.
bool CopyStamp(QdImage *image, QdGImageRef *r_stamp) {
  // The frame is released whether or not the second image could be made; on success the caller
  // owns the stamp.
  QdGImageRef frame = nullptr;
  if (!image->copyFrameImage(&frame)) return false;
  QdGRaster raster;
  const bool ok = QdGImageGetRaster(frame, &raster) && QdGImageCreateWithRaster(&raster, r_stamp);
  QdGImageRelease(frame);
  return ok;
}

QdImage *FindBuiltInImage(uint32_t id) {
  QdObject *found =
      gDispatch != nullptr ? gDispatch->findObjectById(kQdChunkTypeImage, id) : nullptr;
  return found != nullptr && found->getChunkType() == kQdChunkTypeImage
             ? static_cast<QdImage *>(found)
             : nullptr;
}

}  // namespace

QdPaintToolShape *QdPaintToolGetShape(uint32_t tool) {
  switch (tool) {
    case kQdPaintToolBrush:
      return &gBrushShape;
    case kQdPaintToolEraser:
      return &gEraserShape;
    case kQdPaintToolSpray:
      return &gSprayShape;
    default:
      return nullptr;
  }
}

// The slot takes its own reference, so the caller still releases the one it holds. A null image
// leaves the tool without a stamp.
void QdPaintToolSetShape(uint32_t property, QdGImageRef image, int32_t hot_x, int32_t hot_y) {
  uint32_t cursor = 0;
  QdPaintToolShape *shape = ShapeOfProperty(property, &cursor);
  if (shape == nullptr) return;
  Clear(*shape);
  shape->image = image != nullptr ? QdGImageRetain(image) : nullptr;
  shape->hotX = hot_x, shape->hotY = hot_y;
}

// Each slot is emptied first, so a tool whose built-in image is not found ends up with no stamp
// instead of an old one.
void QdPaintToolsInitialize() {
  Clear(gBrushShape);
  Clear(gEraserShape);
  Clear(gSprayShape);
  if (QdImage *brush = FindBuiltInImage(108))
    brush->setAsPaintToolShape(kQdPaintShapePropertyBrush);
  if (QdImage *eraser = FindBuiltInImage(102))
    eraser->setAsPaintToolShape(kQdPaintShapePropertyEraser);
  if (QdImage *spray = FindBuiltInImage(134))
    spray->setAsPaintToolShape(kQdPaintShapePropertySpray);
}

void QdPaintToolsFinalize() {
  Clear(gBrushShape);
  Clear(gEraserShape);
  Clear(gSprayShape);
  QdPaintPointListFree(&gPaintPoints);
  QdUiScreen *screen = UiScreen();
  if (screen != nullptr) {
    screen->freeCursor(gPropertyCursor);
    screen->freeCursor(gDefaultImageCursor);
  }
  // The pointers and ids are reset even without a screen, so a later lookup cannot return a cursor
  // from before the shutdown.
  gPropertyCursor = gDefaultImageCursor = nullptr;
  gPropertyCursorImage = gDefaultCursorImage = 0;
}

namespace {

// The cursor of an image id as the display asks for it: made once for each id a cache takes,
// from the image the id names for the default stack.
const QdUiCursor *ImageCursorForId(uint32_t image_id, bool default_cursor) {
  QdUiCursor *cache = default_cursor ? gDefaultImageCursor : gPropertyCursor;
  uint32_t &cached = default_cursor ? gDefaultCursorImage : gPropertyCursorImage;
  // A matching id is enough for a hit; the image itself is not looked up again.
  if (cache != nullptr && cached == image_id) return cache;
  QdObject *found = gPatternImages->resolveImageById(gDefaultStack.get(), image_id);
  if (found == nullptr || found->getChunkType() != kQdChunkTypeImage) return nullptr;
  // makeCursor picks its cache by the same flag and stores the new cursor there, so just the id
  // remains to be recorded here. A failed build records 0.
  QdUiCursor *made = static_cast<QdImage *>(found)->makeCursor(default_cursor);
  cached = made != nullptr ? image_id : 0;
  return made;
}

}  // namespace

void QdImageInstallCursorMaker() {
  gUiImageCursorMaker = ImageCursorForId;
}

void QdImage::setAsPaintToolShape(uint32_t property) {
  uint32_t cursor_index = 0;
  // This call checks the property and fetches the cursor number; the slot itself is filled by
  // QdPaintToolSetShape below.
  if (ShapeOfProperty(property, &cursor_index) == nullptr) return;
  QdGImageRef stamp = nullptr;
  if (!CopyStamp(this, &stamp)) stamp = nullptr;
  // When the copy failed, this passes null and so empties the slot, and the tool's cursor is left
  // as it was.
  QdPaintToolSetShape(property, stamp, hotSpotX, hotSpotY);
  if (stamp == nullptr) return;
  QdGImageRelease(stamp);
  QdUiScreen *screen = UiScreen();
  if (screen == nullptr) return;
  QdUiCursor *cursor = buildCursor();
  if (cursor != nullptr) screen->replaceStandardCursor(cursor_index, cursor);
}

// Works on a private copy of the picture: shrink to the device's limit, reduce alpha and colour to
// what it supports, premultiply, then create. The caller takes over the returned cursor, and null
// means that some step failed.
QdUiCursor *QdImage::buildCursor() {
  QdUiScreen *screen = UiScreen();
  if (screen == nullptr || rect.width == 0 || rect.height == 0) return nullptr;
  QdUiDisplayDevice *device = screen->getDevice();
  const uint32_t largest = std::max<uint32_t>(device->getMaxCursorSize(), 1);
  const bool alpha = device->supportsCursorAlpha(), color = device->supportsCursorColor();
  // The picture is decoded even when the image is hidden.
  const bool buffered = gImageBufferHiddenImages;
  // The flag is global, so its old value is put back below before the first return that follows.
  gImageBufferHiddenImages = true;
  retainRep();
  QdImageBitmap *copy = nullptr;
  QdImageBitmap *locked = nullptr;
  if (lockBitmap(&locked, false, true)) {
    if (!QdImageBitmapCopy(locked, &copy)) copy = nullptr;
    unlockBitmap(locked);
  }
  releaseRep();
  gImageBufferHiddenImages = buffered;
  if (copy == nullptr) return nullptr;
  int32_t hot_x = hotSpotX, hot_y = hotSpotY;
  // The longer side is brought down to the limit and the other side and the hot spot follow in
  // proportion. With a limit of 32, a 64 by 48 picture becomes 32 by 24 and a hot spot of 20, 10
  // becomes 10, 5. A 200 by 2 picture would get height 0, which is raised to 1.
  const uint32_t larger = std::max<uint32_t>(copy->width, copy->height);
  if (larger > largest) {
    const uint32_t width = std::max<uint32_t>(copy->width * largest / larger, 1);
    const uint32_t height = std::max<uint32_t>(copy->height * largest / larger, 1);
    QdImageBitmap *scaled = nullptr;
    const bool ok = QdImageBitmapScale(copy, width, height, kQdImageScaleNearestCursor, &scaled);
    QdImageBitmapDestroy(copy);
    if (!ok) return nullptr;
    copy = scaled;
    hot_x = int32_t(int64_t(largest) * hot_x / int64_t(larger));
    hot_y = int32_t(int64_t(largest) * hot_y / int64_t(larger));
  }
  // Checked after scaling, because the test below depends on the alpha of the pixels that will
  // really be used.
  QdImageBitmapCheckTransparency(copy);
  // A device without alpha takes a dithered mask; without the memory to dither there is no cursor.
  if (copy->hasPartialAlpha && !alpha && !QdImageBitmapDitherAlpha(copy)) {
    QdImageBitmapDestroy(copy);
    return nullptr;
  }
  if (!color) {
    static const QdColor kBlackAndWhite[2] = {{0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF}};
    QdImageIndexedBitmap *indexed = nullptr;
    QdImageBitmap *expanded = nullptr;
    // The picture goes through a two-colour indexed bitmap and back to full pixels, since the
    // steps below take a QdImageBitmap. Both intermediate bitmaps are destroyed before the result
    // is tested, so a failure leaks neither.
    const bool ok = QdImageBitmapQuantizeToPalette(copy, kBlackAndWhite, 2, true, true, &indexed) &&
                    QdImageIndexedBitmapToBitmap(indexed, &expanded);
    if (indexed != nullptr) QdImageIndexedBitmapDestroy(indexed);
    QdImageBitmapDestroy(copy);
    if (!ok) return nullptr;
    copy = expanded;
    QdImageBitmapCheckTransparency(copy);
  }
  // The device takes premultiplied pixels and a hot spot counted from 0.
  QdImageBitmapPremultiply(copy);
  QdGRaster raster = QdImageBitmapGetRaster(copy, true);
  raster.format = kQdGRasterFormatPremultipliedARGB;
  // Image hot spots count from 1: 16 becomes 15, and both 1 and 0 become 0.
  QdUiCursor *cursor = screen->createCursor(raster, std::max(hot_x - 1, 0), std::max(hot_y - 1, 0));
  QdImageBitmapDestroy(copy);
  return cursor;
}

QdUiCursor *QdImage::makeCursor(bool default_cursor) {
  QdUiScreen *screen = UiScreen();
  if (screen == nullptr) return nullptr;
  QdUiCursor *&cache = default_cursor ? gDefaultImageCursor : gPropertyCursor;
  // The old cursor is freed before the new one is built, so a failed build leaves the cache empty.
  // The cache keeps ownership of the returned cursor, which stays valid until the next call for
  // the same use.
  screen->freeCursor(cache);
  cache = nullptr;
  cache = buildCursor();
  return cache;
}

bool QdImage::lockPattern(QdPattern **r_pattern) {
  retainRep();
  const QdGImageFilter filter = QdImageResizeQualityToFilter(resizeQuality);
  bool ok;
  if (rep != nullptr) {
    // The transform is brought up to date before hasTransform and transform are read.
    updateTransform();
    ok = QdPatternCreateWithImageRep(
        rep, hasTransform ? transform : QdGAffineTransformMakeIdentity(), filter, r_pattern);
  } else {
    QdImageBitmap *bitmap = nullptr;
    // An image without a representation gives a fully transparent pattern of its rectangle's size,
    // provided that size is allowed.
    ok = QdImageFrameSizeAllowed(rect.width, rect.height) &&
         QdImageBitmapCreate(rect.width, rect.height, &bitmap);
    if (ok) {
      QdImageBitmapClear(bitmap);
      bitmap->hasTransparency = bitmap->hasPartialAlpha = 1;
      ok = QdPatternCreateWithImage(QdImageBitmapGetRaster(bitmap, true), 1, filter, r_pattern);
      QdImageBitmapDestroy(bitmap);
    }
  }
  releaseRep();
  return ok;
}

void QdPaintGrabPointer(QdObject *stack, bool grab) {
  if (QdUiScreen *screen = UiScreen()) screen->grabPointer(stack, grab);
}
