// PNG over libpng: the loader (transforms to 32-bit pixel words, colour management in the order
// profile, sRGB, chromaticities, else libpng's gamma; the pHYs density) and the two writers,
// 32-bit and palette, with the exact-indexing choice between them. libpng reports errors by a
// long jump, which every step arms first and turns into a false result.
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstring>

#include "engine/image/codecs/codecs.h"
#include "engine/image/image_limits.h"
#include "engine/image/image_settings.h"
#include "engine/stream/stream.h"
#include "platform/linux-ui/linux_ui.h"

namespace {

// The largest chunk libpng will buffer (an embedded profile, text) and the most ancillary
// chunks it will keep, so a small file cannot make it allocate much.
constexpr png_alloc_size_t kChunkMallocMax = 16 * 1024 * 1024;
constexpr png_uint_32 kChunkCacheMax = 1000;

// png_error does not return: it ends in JumpOnError, so a failed read leaves libpng at once and
// surfaces as false in the method that armed the jump.
void ReadCallback(png_structp png, png_bytep bytes, png_size_t count) {
  auto *stream = static_cast<QdFileHandle *>(png_get_io_ptr(png));
  if (QdIoReadBytes(bytes, count, stream) != kQdIoStatusNormal) png_error(png, "pnglib read error");
}

struct WriteContext {
  QdFileHandle *stream;
  uint32_t byteCount;
};

void WriteCallback(png_structp png, png_bytep bytes, png_size_t count) {
  auto *context = static_cast<WriteContext *>(png_get_io_ptr(png));
  if (QdIoWriteBytes(bytes, 1, count, context->stream) != kQdIoStatusNormal)
    png_error(png, "pnglib write error");
  // Reached only after a successful write, since png_error jumps away. The encoders return this
  // total.
  context->byteCount += uint32_t(count);
}

// Deliberately empty rather than null: given a null flush function, libpng falls back to its own,
// which treats the I/O pointer as a C FILE, and here that pointer is a WriteContext.
void FlushCallback(png_structp) {}

// libpng's own error texts stay inside: the codec reports only a false result.
void SilentWarning(png_structp, png_const_charp) {}
// Control lands at the latest setjmp on this png structure, and that function must still be
// running. So each function that starts a run of libpng calls arms its own jump, and objects
// needing cleanup belong to its caller.
void JumpOnError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

class PngLoader : public QdImageLoader {
 public:
  using QdImageLoader::QdImageLoader;
  ~PngLoader() override {
    // Also cleans up after a loadHeader that failed halfway, when one or both info pointers may
    // still be null; libpng accepts that.
    if (png_ != nullptr) png_destroy_read_struct(&png_, &info_, &end_info_);
  }
  uint32_t getFormat() override { return kQdImageFormatPng; }

 protected:
  bool loadHeader(Header &header) override;
  bool loadFrames(QdImageFrame **r_frames, uint32_t *r_count) override;

 private:
  bool readRows(QdImageBitmap *bitmap, QdColorTransform **x_transform);
  QdColorTransform *createTransform();

  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  png_infop end_info_ = nullptr;
  int bit_depth_ = 0, color_type_ = 0, interlace_ = PNG_INTERLACE_NONE;
};

bool PngLoader::loadHeader(Header &header) {
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnError, SilentWarning);
  if (png_ == nullptr) return false;
  info_ = png_create_info_struct(png_);
  end_info_ = png_create_info_struct(png_);
  if (info_ == nullptr || end_info_ == nullptr) return false;
  // The jump buffer lives inside png_, so it can be armed only once that structure exists.
  if (setjmp(png_jmpbuf(png_))) return false;
  const QdImageLimits &limits = QdImageGetLimits();
  // The limits have to be in place before png_read_info, which parses the header and the chunks
  // ahead of the pixels.
  png_set_user_limits(png_, limits.maxSide, limits.maxSide);
  png_set_chunk_malloc_max(png_, kChunkMallocMax);
  png_set_chunk_cache_max(png_, kChunkCacheMax);
  png_set_read_fn(png_, stream_, ReadCallback);
  png_read_info(png_, info_);
  png_uint_32 width, height;
  png_get_IHDR(png_, info_, &width, &height, &bit_depth_, &color_type_, &interlace_, nullptr,
               nullptr);
  // The limits given to libpng bound each side separately; this check takes width and height
  // together.
  if (!QdImageFrameSizeAllowed(width, height)) return false;
  header.width = width, header.height = height;
  png_uint_32 x_ppm, y_ppm;
  int unit;
  // With an unknown unit, pHYs gives only a pixel aspect ratio, so no density is reported.
  if (png_get_pHYs(png_, info_, &x_ppm, &y_ppm, &unit) && unit == PNG_RESOLUTION_METER) {
    header.metadata.flags = kQdImageMetadataDensity;
    // Converts pixels per metre to pixels per inch, rounded to the nearest whole number: 3780 *
    // 0.0254 = 96.012 gives 96. Only the horizontal value is used.
    header.metadata.density = std::floor(x_ppm * 0.0254 + 0.5);
  }
  return true;
}

// Each source is tried in turn, and a profile or sRGB description that yields no transform falls
// through to the next. A null result tells readRows to use libpng's gamma instead. It runs under
// the jump readRows has armed.
QdColorTransform *PngLoader::createTransform() {
  QdColorSpaceDescription description = {};
  png_charp name;
  int compression;
  png_bytep profile;
  png_uint_32 profile_size;
  if (png_get_iCCP(png_, info_, &name, &compression, &profile, &profile_size)) {
    description.kind = kQdColorSpaceProfile;
    description.profile = profile;
    description.profile_size = profile_size;
    if (QdColorTransform *transform = QdColorTransformCreate(description)) return transform;
  }
  int intent;
  if (png_get_sRGB(png_, info_, &intent)) {
    // Cleared because it may still carry the profile fields from the failed attempt above.
    description = {};
    description.kind = kQdColorSpaceStandard;
    description.intent = uint32_t(intent);
    if (QdColorTransform *transform = QdColorTransformCreate(description)) return transform;
  }
  double gamma;
  QdColorSpaceDescription calibrated = {};
  // Chromaticities count only together with a positive gamma; with either missing, the result is
  // null.
  if (png_get_cHRM(png_, info_, &calibrated.white.x, &calibrated.white.y, &calibrated.red.x,
                   &calibrated.red.y, &calibrated.green.x, &calibrated.green.y, &calibrated.blue.x,
                   &calibrated.blue.y) &&
      png_get_gAMA(png_, info_, &gamma) && gamma > 0) {
    calibrated.kind = kQdColorSpaceCalibrated;
    calibrated.gamma = gamma;
    return QdColorTransformCreate(calibrated);
  }
  return nullptr;
}

// Reads every pass into the bitmap; the transform, when one is made, is handed back so the
// caller frees it whatever happened.
bool PngLoader::readRows(QdImageBitmap *bitmap, QdColorTransform **x_transform) {
  // The jump armed in loadHeader ended when that method returned, so it is armed again here. The
  // transform is stored through the caller's pointer, where it survives a jump that could leave a
  // local variable indeterminate.
  if (setjmp(png_jmpbuf(png_))) return false;
  // Gives 7 for an interlaced image and 1 otherwise. Like the other transforms, it must be
  // requested before png_read_update_info.
  int passes = png_set_interlace_handling(png_);
  if (color_type_ == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png_);
  if (color_type_ == PNG_COLOR_TYPE_GRAY || color_type_ == PNG_COLOR_TYPE_GRAY_ALPHA) {
    // The transforms below bring each colour type to four bytes per pixel, the size of a bitmap
    // word. Grey is widened to 8 bits and then copied into three channels.
    if (bit_depth_ < 8) png_set_expand_gray_1_2_4_to_8(png_);
    png_set_gray_to_rgb(png_);
  }
  bool has_trns = png_get_valid(png_, info_, PNG_INFO_tRNS) != 0;
  if (has_trns) {
    // Supplies the fourth byte as alpha, so the filler below is skipped in this case.
    png_set_tRNS_to_alpha(png_);
    bitmap->hasTransparency = true;
  }
  if (color_type_ & PNG_COLOR_MASK_ALPHA) {
    bitmap->hasTransparency = bitmap->hasPartialAlpha = true;
  } else if (!has_trns) {
    // Without alpha or tRNS, an opaque fourth byte is added; otherwise rows would be three bytes
    // per pixel and not match the bitmap.
    png_set_filler(png_, 0xFF, PNG_FILLER_AFTER);
  }
  if (bit_depth_ == 16) png_set_strip_16(png_);
  // Bytes in the order blue, green, red, alpha form the word 0xAARRGGBB on a little-endian
  // machine.
  png_set_bgr(png_);
  *x_transform = createTransform();
  if (*x_transform == nullptr) {
    // Gamma is set only when there is no transform, so the colours are not corrected twice.
    double screen_gamma = gImageCodecSettings->getScreenGamma(), file_gamma;
    // A gAMA of 0 (or an unset one) is no gamma at all: the usual 0.45 stands in for it.
    if (!png_get_gAMA(png_, info_, &file_gamma) || !(file_gamma > 0)) file_gamma = 0.45;
    if (screen_gamma > 0) png_set_gamma(png_, screen_gamma, file_gamma);
  }
  // Fixes the output row layout from the transforms requested so far, so all of them must come
  // before this call.
  png_read_update_info(png_, info_);
  for (int pass = 0; pass < passes; ++pass)
    for (uint32_t y = 0; y < bitmap->height; ++y)
      png_read_row(png_, reinterpret_cast<png_bytep>(QdImageBitmapRow(bitmap, y)), nullptr);
  // Reads on to the end of the file, so an error after the last row still fails the load.
  png_read_end(png_, end_info_);
  // Palette alpha may be partial; the summary comes from the pixels themselves.
  if (has_trns) QdImageBitmapCheckTransparency(bitmap);
  return true;
}

bool PngLoader::loadFrames(QdImageFrame **r_frames, uint32_t *r_count) {
  QdImageBitmap *bitmap;
  if (!QdImageBitmapCreate(width_, height_, &bitmap)) return false;
  // Interlaced passes fill in rows already read, so their rows start cleared.
  if (interlace_ != PNG_INTERLACE_NONE) QdImageBitmapFill(bitmap, 0);
  // Both flags start lowered because readRows raises them only for files with an alpha channel or
  // a tRNS chunk.
  bitmap->hasTransparency = bitmap->hasPartialAlpha = false;
  QdColorTransform *transform = nullptr;
  bool read = readRows(bitmap, &transform);
  // Colours are converted after the last pass, since interlaced passes return to the same rows and
  // the conversion must happen once per pixel.
  if (read && transform != nullptr)
    QdImageBitmapTransformColors(bitmap, transform);
  // Freed before the result is tested, so a failed read releases it too.
  QdColorTransformDestroy(transform);
  if (!read) {
    QdImageBitmapDestroy(bitmap);
    return false;
  }
  return QdImageFramesCreateSingle(bitmap, r_frames, r_count);
}

// Owned by the encode functions, outside the functions that arm the jump, so its destructor also
// runs after a libpng error. libpng keeps the address of context, so a writer must not be copied
// or moved once create has run.
struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  WriteContext context;
  ~PngWriter() {
    if (png != nullptr) png_destroy_write_struct(&png, &info);
  }
  bool create(QdFileHandle *stream) {
    context = {stream, 0};
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnError, SilentWarning);
    if (png == nullptr) return false;
    info = png_create_info_struct(png);
    if (info == nullptr) return false;
    png_set_write_fn(png, &context, WriteCallback, FlushCallback);
    return true;
  }
};

// The gAMA and pHYs chunks both writers give.
void SetCommonChunks(png_structp png, png_infop info, const QdImageMetadata *options) {
  // No jump is armed here, so the caller must have armed one and must call this before
  // png_write_info.
  double screen_gamma = gImageCodecSettings->getScreenGamma();
  // The chunk holds the reciprocal of the display gamma: 2.2 is stored as about 0.4545.
  if (screen_gamma > 0) png_set_gAMA(png, info, 1 / screen_gamma);
  if (options != nullptr && (options->flags & kQdImageMetadataDensity) && options->density > 0 &&
      options->density / 0.0254 < 4294967296.0) {
    // The test above keeps this cast within 32 bits. The fraction is dropped: 96 per inch is
    // 3779.5 and is stored as 3779, which loadHeader rounds back to 96.
    png_uint_32 ppm = png_uint_32(options->density / 0.0254);
    png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
  }
}

bool WriteRgb(PngWriter &writer, const QdImageBitmap *bitmap, const QdImageMetadata *options) {
  png_structp png = writer.png;
  if (setjmp(png_jmpbuf(png))) return false;
  int type = bitmap->hasTransparency ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  png_set_IHDR(png, writer.info, bitmap->width, bitmap->height, 8, type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  SetCommonChunks(png, writer.info, options);
  png_write_info(png, writer.info);
  // When writing, this drops the unused fourth byte of each pixel instead of adding one. It must
  // follow png_write_info, and the filler value has no effect.
  if (type == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_set_bgr(png);
  for (uint32_t y = 0; y < bitmap->height; ++y)
    png_write_row(png, reinterpret_cast<png_const_bytep>(QdImageBitmapRow(bitmap, y)));
  png_write_end(png, writer.info);
  return true;
}

bool WriteIndexed(PngWriter &writer, const QdImageIndexedBitmap *bitmap,
                  const QdImageMetadata *options) {
  png_structp png = writer.png;
  png_color palette[256];
  png_byte alpha[256];
  // Indices are written as 8 bits, so no more than 256 entries can be used.
  uint32_t count = bitmap->colorCount > 256 ? 256 : bitmap->colorCount;
  for (uint32_t i = 0; i < count; ++i) {
    // Keeps the high byte of each colour component: 0x80FF becomes 0x80.
    palette[i] = {png_byte(bitmap->colors[i].red >> 8), png_byte(bitmap->colors[i].green >> 8),
                  png_byte(bitmap->colors[i].blue >> 8)};
    alpha[i] = i == bitmap->transparentIndex ? 0 : 255;
  }
  // After a jump this only returns false and reads no local variable, so count may change below
  // without being volatile.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, writer.info, bitmap->width, bitmap->height, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  SetCommonChunks(png, writer.info, options);
  // A palette must hold at least one entry.
  if (count == 0) palette[count++] = {0, 0, 0};
  png_set_PLTE(png, writer.info, palette, int(count));
  if (QdImageIndexedBitmapHasTransparentIndex(bitmap))
    png_set_tRNS(png, writer.info, alpha, int(count), nullptr);
  png_write_info(png, writer.info);
  // Rows are stride bytes apart, and the offset is computed in 64 bits so that a large bitmap does
  // not wrap it.
  for (uint32_t y = 0; y < bitmap->height; ++y)
    png_write_row(png, bitmap->indices + uint64_t(y) * bitmap->stride);
  png_write_end(png, writer.info);
  return true;
}

}  // namespace

QdImageLoader *QdImagePngLoaderCreate(QdFileHandle *stream) {
  return new PngLoader(stream);
}

// The byte count is stored only on success; after a failure the stream may already hold part of an
// image.
bool QdImageIndexedBitmapEncodePng(const QdImageIndexedBitmap *bitmap,
                                   const QdImageMetadata *options, QdFileHandle *stream,
                                   uint32_t *r_byte_count) {
  PngWriter writer;
  if (!writer.create(stream) || !WriteIndexed(writer, bitmap, options)) return false;
  *r_byte_count = writer.context.byteCount;
  return true;
}

bool QdImageBitmapEncodePng(const QdImageBitmap *bitmap, const QdImageMetadata *options,
                            QdFileHandle *stream, uint32_t *r_byte_count) {
  QdImageIndexedBitmap *indexed;
  // Once an exact palette exists, the indexed result is final. A failed write is not retried in
  // 32-bit form, because bytes may already have reached the stream.
  if (QdImageBitmapToIndexedExact(bitmap, &indexed)) {
    bool written = QdImageIndexedBitmapEncodePng(indexed, options, stream, r_byte_count);
    // Released whether or not the write succeeded.
    QdImageIndexedBitmapDestroy(indexed);
    return written;
  }
  PngWriter writer;
  if (!writer.create(stream) || !WriteRgb(writer, bitmap, options)) return false;
  *r_byte_count = writer.context.byteCount;
  return true;
}
