// The one-frame GIF writer over giflib: the colour map rounded up to a power of two, the
// transparent entry white and named in a graphics control extension, then the rows of indices.
#include <gif_lib.h>

#include "engine/image/codecs/codecs.h"
#include "engine/image/palette.h"

namespace {

bool WriteFrame(GifFileType *gif, const QdImageIndexedBitmap *bitmap, ColorMapObject *map,
                int bits) {
  bool transparent = QdImageIndexedBitmapHasTransparentIndex(bitmap);
  // Transparency needs the 89a form; giflib writes 87a unless told.
  if (transparent) EGifSetGifVersion(gif, true);
  if (EGifPutScreenDesc(gif, int(bitmap->width), int(bitmap->height), bits, 0, map) != GIF_OK)
    return false;
  if (transparent) {
    GraphicsControlBlock control = {};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.UserInputFlag = false;
    control.DelayTime = 0;
    control.TransparentColor = int(bitmap->transparentIndex);
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK) return false;
  }
  if (EGifPutImageDesc(gif, 0, 0, int(bitmap->width), int(bitmap->height), false, nullptr) !=
      GIF_OK)
    return false;
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    GifPixelType *row = bitmap->indices + uint64_t(y) * bitmap->stride;
    if (EGifPutLine(gif, row, int(bitmap->width)) != GIF_OK) return false;
  }
  return true;
}

}  // namespace

bool QdImageIndexedBitmapEncodeGif(const QdImageIndexedBitmap *bitmap, QdFileHandle *stream,
                                   uint32_t *r_byte_count) {
  if (bitmap->colorCount > 256 || bitmap->width > 0xFFFF || bitmap->height > 0xFFFF) return false;
  int bits = GifBitSize(int(bitmap->colorCount));
  ColorMapObject *map = GifMakeMapObject(1 << bits, nullptr);
  if (map == nullptr) return false;
  // The map's entries are the 8-bit values, the high bytes of the components.
  for (int i = 0; i < map->ColorCount; ++i) {
    GifColorType &entry = map->Colors[i];
    if (uint32_t(i) < bitmap->colorCount) {
      const QdColor &color = bitmap->colors[i];
      entry = {GifByteType(color.red >> 8), GifByteType(color.green >> 8),
               GifByteType(color.blue >> 8)};
    } else {
      entry = {0, 0, 0};
    }
  }
  if (QdImageIndexedBitmapHasTransparentIndex(bitmap))
    map->Colors[bitmap->transparentIndex] = {255, 255, 255};
  QdImageGifWriteContext context = {stream, 0};
  int error;
  GifFileType *gif = EGifOpen(&context, QdImageGifWrite, &error);
  bool ok = gif != nullptr && WriteFrame(gif, bitmap, map, bits);
  if (gif != nullptr && EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  GifFreeMapObject(map);
  if (ok) *r_byte_count = context.byteCount;
  return ok;
}

bool QdImageBitmapEncodeGif(const QdImageBitmap *bitmap, QdFileHandle *stream, bool dither,
                            uint32_t *r_byte_count) {
  QdImageIndexedBitmap *indexed;
  if (!QdImageBitmapToIndexed(bitmap, dither, &indexed)) return false;
  bool ok = QdImageIndexedBitmapEncodeGif(indexed, stream, r_byte_count);
  QdImageIndexedBitmapDestroy(indexed);
  return ok;
}
