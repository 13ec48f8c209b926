// GIF over giflib: the loader reads record by record, so each image block is held to the
// limits before giflib or the loader allocates for it, and composes every block onto a canvas
// of the logical screen with the disposal methods and transparency; and the write callback the
// GIF exporter gives giflib.
#include <gif_lib.h>

#include <cstring>

#include "engine/image/codecs/codecs.h"
#include "engine/image/image_limits.h"

namespace {

// Decodes a GIF into full-canvas frames and carries giflib's input and output over the engine's
// streams. Opening the loader reads the logical screen and leaves giflib's handle open in gif_;
// loadFrames then continues from that position, so the header must be loaded first. Its loop takes
// one record at a time: an extension may leave control data for the next image, and an image block
// is read, drawn onto the one shared canvas, and copied out as a frame. A failure at any record
// discards the frames made so far.
int ReadCallback(GifFileType *gif, GifByteType *bytes, int count) {
  auto *stream = static_cast<QdFileHandle *>(gif->UserData);
  if (count <= 0) return 0;
  return QdOsReadFixed(bytes, uint64_t(count), stream) == kQdOsStatusNormal ? count : 0;
}

// One image block as read: its place, its indices in display order and its control data.
struct Block {
  int left, top, width, height;
  // Allocated by readBlock and freed by the loop in loadFrames, also when readBlock fails halfway.
  uint8_t *indices;
  // Borrowed from giflib, which frees a local map when it reads the next image descriptor, so a
  // block must be drawn before then.
  const ColorMapObject *colors;
  GraphicsControlBlock control;
};

// The sums are made in 64 bits so that a large offset cannot wrap. A block that reaches past an
// edge is refused whole, not clipped.
bool InsideCanvas(int left, int top, int width, int height, const QdImageBitmap *canvas) {
  return left >= 0 && top >= 0 && int64_t(left) + width <= int64_t(canvas->width) &&
         int64_t(top) + height <= int64_t(canvas->height);
}

void Draw(const Block &block, bool keep, QdImageBitmap *canvas) {
  if (!InsideCanvas(block.left, block.top, block.width, block.height, canvas)) return;
  // Each index's pixel once per block; indices past the map and the transparent one are 0.
  uint32_t table[256] = {};
  int count = block.colors != nullptr ? block.colors->ColorCount : 0;
  for (int c = 0; c < count && c < 256; ++c) {
    const GifColorType &entry = block.colors->Colors[c];
    table[c] = 0xFF000000u | uint32_t(entry.Red) << 16 | uint32_t(entry.Green) << 8 | entry.Blue;
  }
  int transparent = block.control.TransparentColor;
  // With keep set, transparent pixels let the earlier picture show through. Without it they are
  // written as 0 and so erase what was below.
  bool skips = keep && transparent >= 0 && transparent < 256;
  if (transparent >= 0 && transparent < 256) table[transparent] = 0;
  for (int y = 0; y < block.height; ++y) {
    const uint8_t *in = block.indices + size_t(y) * block.width;
    uint32_t *out = QdImageBitmapRow(canvas, uint32_t(block.top + y)) + block.left;
    if (!skips) {
      for (int x = 0; x < block.width; ++x) out[x] = table[in[x]];
      continue;
    }
    for (int x = 0; x < block.width; ++x)
      if (in[x] != transparent) out[x] = table[in[x]];
  }
}

// The canvas as it stands, each row's transparency scanned while the row is in cache.
bool CopyFrame(const QdImageBitmap *canvas, QdImageBitmap **r_frame) {
  QdImageBitmap *frame;
  if (!QdImageBitmapCreate(canvas->width, canvas->height, &frame)) return false;
  // The AND of all pixels has 0xFF as its top byte only if every alpha is 255, so one pass answers
  // the question without a branch.
  uint32_t all = 0xFFFFFFFFu;
  bool partial = false;
  for (uint32_t y = 0; y < canvas->height; ++y) {
    uint32_t *out = QdImageBitmapRow(frame, y);
    memcpy(out, QdImageBitmapRow(canvas, y), size_t(canvas->width) * 4);
    for (uint32_t x = 0; x < canvas->width; ++x) {
      all &= out[x];
      // Alpha 0 wraps round to 0xFFFFFFFF and alpha 255 gives 254, so both fail the comparison,
      // while 1 to 254 give 0 to 253 and pass.
      partial |= (out[x] >> 24) - 1 < 254u;  // alpha 1 to 254
    }
  }
  frame->hasTransparency = all >> 24 != 0xFF;
  frame->hasPartialAlpha = partial;
  *r_frame = frame;
  return true;
}

class GifLoader : public QdImageLoader {
 public:
  using QdImageLoader::QdImageLoader;
  ~GifLoader() override {
    int error;
    if (gif_ != nullptr) DGifCloseFile(gif_, &error);
  }
  uint32_t getFormat() override { return kQdImageFormatGif; }
  // Opening a GIF reads no image records, so the count is known only after the whole file has been
  // decoded.
  bool getFrameCount(uint32_t *r_count) override {
    if (!ensureFrames()) return false;
    return QdImageLoader::getFrameCount(r_count);
  }

 protected:
  bool loadHeader(Header &header) override {
    int error;
    gif_ = DGifOpen(stream_, ReadCallback, &error);
    if (gif_ == nullptr) return false;
    if (!QdImageFrameSizeAllowed(uint32_t(gif_->SWidth), uint32_t(gif_->SHeight))) return false;
    header.width = uint32_t(gif_->SWidth), header.height = uint32_t(gif_->SHeight);
    header.frameCount = uint32_t(gif_->ImageCount);
    return true;
  }
  bool loadFrames(QdImageFrame **r_frames, uint32_t *r_count) override;

 private:
  bool readBlock(Block *block);
  bool readExtension(GraphicsControlBlock *control, bool *r_has_control);
  GifFileType *gif_ = nullptr;
};

bool GifLoader::readExtension(GraphicsControlBlock *control, bool *r_has_control) {
  int code;
  GifByteType *data;
  if (DGifGetExtension(gif_, &code, &data) != GIF_OK) return false;
  bool first = true;
  while (data != nullptr) {
    // The first byte of a giflib sub-block is its length, and the payload follows it. Only the
    // first sub-block can hold the control data; the others are still read so that the stream
    // stands at the next record.
    if (first && code == GRAPHICS_EXT_FUNC_CODE &&
        DGifExtensionToGCB(data[0], data + 1, control) == GIF_OK)
      *r_has_control = true;
    first = false;
    if (DGifGetExtensionNext(gif_, &data) != GIF_OK) return false;
  }
  return true;
}

// Reads the block's descriptor and its rows, de-interlacing; the indices are the caller's.
bool GifLoader::readBlock(Block *block) {
  if (DGifGetImageDesc(gif_) != GIF_OK) return false;
  const GifImageDesc &desc = gif_->Image;
  if (!QdImageFrameSizeAllowed(uint32_t(desc.Width), uint32_t(desc.Height))) return false;
  block->left = desc.Left, block->top = desc.Top;
  block->width = desc.Width, block->height = desc.Height;
  // A local map takes the place of the global one. Both may be absent, and Draw then has a table
  // of zeros.
  block->colors = desc.ColorMap != nullptr ? desc.ColorMap : gif_->SColorMap;
  void *indices;
  if (!QdMemoryAllocate(size_t(desc.Width) * desc.Height, &indices)) return false;
  block->indices = static_cast<uint8_t *>(indices);
  auto row = [&](int y) { return block->indices + size_t(y) * desc.Width; };
  if (desc.Interlace) {
    // The rows arrive in four passes. For a height of 10 these are rows 0 and 8, then 4, then 2
    // and 6, then 1, 3, 5, 7 and 9, which fills each row once.
    static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kStart[pass]; y < desc.Height; y += kStep[pass])
        if (DGifGetLine(gif_, row(y), desc.Width) != GIF_OK) return false;
  } else {
    for (int y = 0; y < desc.Height; ++y)
      if (DGifGetLine(gif_, row(y), desc.Width) != GIF_OK) return false;
  }
  return true;
}

bool GifLoader::loadFrames(QdImageFrame **r_frames, uint32_t *r_count) {
  QdImageBitmap *canvas;
  if (!QdImageBitmapCreate(width_, height_, &canvas)) return false;
  QdImageBitmapClear(canvas);
  QdImageBitmap *saved = nullptr;
  QdImageFrame *frames = nullptr;
  uint32_t count = 0;
  bool keep = false, ok = true, done = false;
  int previous_disposal = DISPOSAL_UNSPECIFIED;
  QdRectangle previous_rect = {0, 0, 0, 0};
  int previous_left = 0, previous_top = 0, previous_width = 0, previous_height = 0;
  GraphicsControlBlock control = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  bool has_control = false;
  while (ok && !done) {
    GifRecordType type;
    if (DGifGetRecordType(gif_, &type) != GIF_OK) {
      ok = false;
      break;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      ok = readExtension(&control, &has_control);
      continue;
    }
    if (type == TERMINATE_RECORD_TYPE) {
      done = true;
      break;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    // Checked with the coming frame included, since each block costs a full canvas however small
    // it is.
    if (!QdImagePictureSizeAllowed(width_, height_, uint64_t(count) + 1)) {
      ok = false;
      break;
    }
    // Zeroed so that indices is null, not garbage, if readBlock fails before it allocates.
    Block block = {};
    block.control =
        has_control ? control
                    : GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    // Control data holds for one image; without this reset the next block would inherit its delay
    // and transparency.
    has_control = false;
    // Dispose of the previous block.
    switch (previous_disposal) {
      // Disposal is put off until another block arrives, so each frame was copied with its own
      // block still showing. The two restoring modes leave keep as it was.
      case DISPOSE_DO_NOT:
        keep = true;
        break;
      case DISPOSE_BACKGROUND:
        if (InsideCanvas(previous_left, previous_top, previous_width, previous_height, canvas))
          QdImageBitmapClearRect(canvas, previous_rect);
        break;
      case DISPOSE_PREVIOUS:
        if (saved != nullptr && InsideCanvas(previous_left, previous_top, int(saved->width),
                                             int(saved->height), canvas))
          QdImageBitmapCopyArea(saved, canvas, 0, 0, previous_left, previous_top,
                                int32_t(saved->width), int32_t(saved->height));
        break;
      default:
        keep = false;
        break;
    }
    if (!readBlock(&block)) {
      QdMemoryDeallocate(block.indices);
      ok = false;
      break;
    }
    int disposal = block.control.DisposalMode;
    bool inside = InsideCanvas(block.left, block.top, block.width, block.height, canvas);
    QdRectangle rect = {int16_t(inside ? block.left : 0), int16_t(inside ? block.top : 0),
                        uint16_t(inside ? block.width : 0), uint16_t(inside ? block.height : 0)};
    // The area is saved before Draw changes it, so that the next round can put it back.
    if (disposal == DISPOSE_PREVIOUS && inside) {
      // The same rectangle was restored from saved a moment ago, so the copy still matches the
      // canvas and need not be made again.
      bool same = previous_disposal == DISPOSE_PREVIOUS && saved != nullptr &&
                  previous_left == block.left && previous_top == block.top &&
                  previous_width == block.width && previous_height == block.height;
      if (!same) {
        QdImageBitmapDestroy(saved);
        saved = nullptr;
        ok = QdImageBitmapCopyRect(canvas, rect, &saved);
      }
    }
    if (ok) Draw(block, keep, canvas);
    QdMemoryDeallocate(block.indices);
    QdImageBitmap *frame;
    // The delay is in hundredths of a second and is stored in milliseconds: 7 becomes 70.
    // CopyFrame is skipped when ok is already false, and frame is then not read.
    ok = ok && CopyFrame(canvas, &frame) &&
         QdImageFramesAppend(&frames, &count, frame, uint32_t(block.control.DelayTime) * 10);
    previous_disposal = disposal;
    previous_rect = rect;
    previous_left = block.left, previous_top = block.top;
    previous_width = block.width, previous_height = block.height;
  }
  QdImageBitmapDestroy(canvas);
  QdImageBitmapDestroy(saved);
  if (!ok) {
    QdImageFramesDestroy(frames, count);
    return false;
  }
  *r_frames = frames, *r_count = count;
  return true;
}

}  // namespace

QdImageLoader *QdImageGifLoaderCreate(QdFileHandle *stream) {
  return new GifLoader(stream);
}

int QdImageGifWrite(GifFileType *gif, const uint8_t *bytes, int count) {
  auto *context = static_cast<QdImageGifWriteContext *>(gif->UserData);
  // giflib compares the result with the count it asked for, so 0 reports a failed write. byteCount
  // grows only after a full write.
  if (count <= 0) return 0;
  if (QdOsWrite(bytes, 1, uint64_t(count), context->stream) != kQdOsStatusNormal) return 0;
  context->byteCount += uint32_t(count);
  return count;
}
