// Feeds paint gestures to a small image: each gesture is a tool, a button, modifier keys and a
// run of points inside and outside the picture (the press, the moves, the release; a polygon
// also takes clicks and a double click). Nothing may crash, tracking must have ended after each
// gesture, and one undo must give back the picture from before its last action. The first byte
// of the input chooses a second mode, where the bytes become a small bitmap whose span bucket
// fill must equal a plain flood fill.
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "engine/app/app.h"
#include "engine/image/image.h"
#include "engine/stack/stack.h"

namespace {

const uint32_t kTools[] = {kQdPaintToolBrush,          kQdPaintToolBucket,    kQdPaintToolCurve,
                           kQdPaintToolEraser,         kQdPaintToolLine,      kQdPaintToolOval,
                           kQdPaintToolPencil,         kQdPaintToolPolygon,   kQdPaintToolRectangle,
                           kQdPaintToolRegularPolygon, kQdPaintToolRoundRect, kQdPaintToolSelect,
                           kQdPaintToolSpray};

class FuzzTool : public QdStackServices {
 public:
  uint32_t tool = 1;
  uint32_t getObjectTool(QdObject *) override { return tool; }
};

struct Reader {
  const uint8_t *bytes;
  size_t count, at = 0;
  bool more() const { return at < count; }
  uint8_t next() { return at < count ? bytes[at++] : 0; }
};

std::vector<uint32_t> WorkingPixels(QdImage &image) {
  QdEditableImageRep *rep = image.getEditableRep();
  if (rep == nullptr) return {};
  const QdImageBitmap *bitmap = rep->workingBitmap;
  std::vector<uint32_t> pixels(size_t(bitmap->width) * bitmap->height + 2);
  pixels[0] = bitmap->width, pixels[1] = bitmap->height;
  for (uint32_t y = 0; y < bitmap->height; ++y)
    memcpy(&pixels[2 + size_t(y) * bitmap->width], QdImageBitmapRow(bitmap, y),
           size_t(bitmap->width) * 4);
  return pixels;
}

void FuzzGestures(Reader &input, FuzzTool &tools) {
  QdImage image;
  image.rect = {4, 4, 24, 20};
  if (!image.beginEditing()) abort();
  // Something to fill, erase and select: a few colours from the input.
  QdEditableImageRep *rep = image.getEditableRep();
  for (uint32_t i = 0; i < 6 && input.more(); ++i) {
    const uint32_t x = input.next() % 24, y = input.next() % 20;
    QdImageBitmapSetPixel(rep->workingBitmap, x, y, 0xFF000000u | input.next() * 0x010101u);
  }
  while (input.more()) {
    tools.tool = kTools[input.next() % (sizeof(kTools) / sizeof(kTools[0]))];
    const uint8_t flags = input.next();
    const uint16_t button = (flags & 1) != 0 ? 3 : 1;
    gModifierState = (flags >> 1) & 7;
    gCentered = (flags & 0x10) != 0;
    const uint32_t steps = input.next() % 12;
    std::vector<uint32_t> before;
    // A press that starts a tool is a new action: the undo goes back to the picture before it.
    auto press = [&] {
      if (!image.getEditableRep()->isTracking()) {
        QdUndoListClear(&gUndoList);
        before = WorkingPixels(image);
      }
      image.mouseDown(button);
    };
    auto point = [&] {
      // Points from 8 left of and above the picture to 8 beyond it.
      const int32_t x = int32_t(input.next() % 40) - 4, y = int32_t(input.next() % 36) - 4;
      image.mouseMove(x, y);
    };
    point();
    press();
    for (uint32_t i = 0; i < steps; ++i) {
      point();
      if (tools.tool == kQdPaintToolPolygon && (input.next() & 3) == 0) {
        image.mouseUp(button, false);
        press();
      }
    }
    image.mouseUp(button, false);
    if (tools.tool == kQdPaintToolPolygon) {
      image.doubleDown(button);
      image.doubleUp(button);
      image.finishTracking();
    }
    rep = image.getEditableRep();
    if (rep == nullptr || rep->isTracking()) abort();
    // A floating selection is not part of the picture until it is dropped in.
    if (rep->hasSelection()) image.finishPaintTool();
    if (gUndoList.entries != nullptr) {
      if (rep->hasSelection()) abort();
      QdUndoListUndo(&gUndoList);
      if (WorkingPixels(image) != before) abort();
    }
  }
  QdUndoListClear(&gUndoList);
  gModifierState = 0;
  gCentered = false;
  gActivePaintImage = gPaintLastImage = QdObjectHandle();
  gPaintErasing = false;
  QdPaintPointListFree(&gPaintPoints);
}

void FuzzFill(Reader &input) {
  const uint32_t width = 1 + input.next() % 48, height = 1 + input.next() % 48;
  QdImageBitmap *bitmap = nullptr;
  if (!QdImageBitmapCreate(width, height, &bitmap)) abort();
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) QdImageBitmapSetPixel(bitmap, x, y, input.next() % 3);
  const int32_t sx = int32_t(input.next() % width), sy = int32_t(input.next() % height);
  QdPaintMask mask;
  if (!QdPaintMaskPrepare(width, height, &mask)) abort();
  const uint32_t value = QdImageBitmapGetPixel(bitmap, uint32_t(sx), uint32_t(sy));
  if (!QdImageBitmapBucketFill(bitmap, value, &mask.raster, sx, sy)) abort();
  std::vector<uint8_t> expected(size_t(width) * height, 0);
  std::vector<uint32_t> queue = {uint32_t(sy) * width + uint32_t(sx)};
  expected[queue[0]] = 255;
  for (size_t head = 0; head < queue.size(); ++head) {
    const uint32_t at = queue[head], px = at % width, py = at / width;
    const int64_t around[4] = {px > 0 ? int64_t(at) - 1 : -1, px + 1 < width ? int64_t(at) + 1 : -1,
                               py > 0 ? int64_t(at) - width : -1,
                               py + 1 < height ? int64_t(at) + width : -1};
    for (int64_t n : around)
      if (n >= 0 && expected[size_t(n)] == 0 && bitmap->pixels[n] == value) {
        expected[size_t(n)] = 255;
        queue.push_back(uint32_t(n));
      }
  }
  for (uint32_t y = 0; y < height; ++y)
    if (memcmp(static_cast<uint8_t *>(mask.raster.pixels) + size_t(y) * mask.raster.stride,
               &expected[size_t(y) * width], width) != 0)
      abort();
  QdPaintMaskFree(&mask);
  QdImageBitmapDestroy(bitmap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = [] {
    if (!QdInitialize()) return false;
    QdPredefinedNamesCreate();
    QdStackLibraryInitialize();
    QdImageLibraryInitialize();
    gScreen = new QdUiScreen(std::make_unique<QdUiHeadlessDevice>());
    return true;
  }();
  static FuzzTool tools;
  if (!initialized) abort();
  gStackServices = &tools;
  if (count == 0) return 0;
  Reader input = {bytes + 1, count - 1};
  // A stamp for the brush, eraser and spray: a 3 x 3 square.
  static QdGImageRef stamp = [] {
    QdImageBitmap *square = nullptr;
    if (!QdImageBitmapCreate(3, 3, &square)) abort();
    QdImageBitmapFill(square, 0xFF000000);
    QdGImageRef image = nullptr;
    if (!QdImageBitmapCreateGImage(square, true, &image)) abort();
    QdImageBitmapDestroy(square);
    for (uint32_t property : {277u, 282u, 295u}) QdPaintToolSetShape(property, image, 2, 2);
    return image;
  }();
  (void)stamp;
  if ((bytes[0] & 1) != 0)
    FuzzFill(input);
  else
    FuzzGestures(input, tools);
  return 0;
}
