// JPEG over libjpeg-turbo: the loader (a 4096-byte source manager over the stream, errors by
// long jump, the APP1 EXIF orientation and the APP2 ICC profile, CMYK with the Adobe
// inversion, the density) and the writer at the jpegquality setting. The stream's end is a read
// error, so a truncated file gives no frame.
#include <cstdio>
// jpeglib.h needs the standard headers before it, and jerror.h comes after it.
#include <jpeglib.h>

#include <jerror.h>

#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "engine/image/bitmap_transform.h"
#include "engine/image/codecs/codecs.h"
#include "engine/image/image_limits.h"
#include "engine/image/image_settings.h"
#include "engine/stream/stream.h"
#include "platform/linux-ui/linux_ui.h"

namespace {

// Decodes JPEG streams to 32-bit pixels and encodes such pixels back, with small adapters that let
// libjpeg read and write the engine's streams. The loader works in two steps on one decompressor:
// loadHeader sets up the adapters, reads the markers and keeps the profile and orientation, and
// loadFrames decodes the rows, corrects the colours and then turns the picture. libjpeg reports a
// fatal error by a long jump, so each function that calls it directly arms the jump buffer first,
// and memory is owned where the jump lands or further out.
constexpr size_t kBufferSize = 4096;

struct ErrorManager {
  // Must stay the first member: libjpeg hands back a pointer to base, which is cast to the whole
  // struct. The source, destination and progress structs rely on the same layout.
  jpeg_error_mgr base;
  jmp_buf jump;
};

void JumpOnError(j_common_ptr info) {
  longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

void SilentMessage(j_common_ptr) {}

void ArmErrors(ErrorManager *errors) {
  jpeg_std_error(&errors->base);
  errors->base.error_exit = JumpOnError;
  errors->base.output_message = SilentMessage;
}

struct SourceManager {
  jpeg_source_mgr base;
  QdFileHandle *stream;
  JOCTET buffer[kBufferSize];
};

void InitSource(j_decompress_ptr info) {
  info->src->next_input_byte = nullptr;
  // An empty buffer makes libjpeg call FillInput for its first byte.
  info->src->bytes_in_buffer = 0;
}

boolean FillInput(j_decompress_ptr info) {
  auto *source = reinterpret_cast<SourceManager *>(info->src);
  uint64_t read = 0;
  // A short read is fine, as bytes_in_buffer takes the true count. TRUE is the only return, so
  // libjpeg does not suspend halfway through a row.
  QdOsStatus status = QdOsRead(source->buffer, kBufferSize, &read, source->stream);
  // Never an empty buffer: the end of the data is a read error like any other.
  if (status == kQdOsStatusError || read == 0) ERREXIT(info, JERR_FILE_READ);
  source->base.next_input_byte = source->buffer;
  source->base.bytes_in_buffer = size_t(read);
  return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  auto *source = reinterpret_cast<SourceManager *>(info->src);
  size_t skip = size_t(count);
  if (skip <= source->base.bytes_in_buffer) {
    source->base.next_input_byte += skip;
    source->base.bytes_in_buffer -= skip;
    return;
  }
  // The stream already stands after the buffered bytes, so only the rest is sought: with 100 bytes
  // left, a skip of 300 empties the buffer and seeks 200.
  skip -= source->base.bytes_in_buffer;
  source->base.bytes_in_buffer = 0;
  if (!QdOsSeekRelative(source->stream, int64_t(skip))) ERREXIT(info, JERR_FILE_READ);
}

void TermSource(j_decompress_ptr) {}

// Stops a progressive file after too many scans.
struct Progress {
  jpeg_progress_mgr base;
  uint32_t maxScans;
};

// libjpeg calls this while it works, also inside jpeg_start_decompress, where a progressive file
// takes in its scans. The error code merely leads to the jump, since messages are silenced.
void CheckScans(j_common_ptr info) {
  if (info->is_decompressor) {
    auto *decompress = reinterpret_cast<j_decompress_ptr>(info);
    auto *progress = reinterpret_cast<Progress *>(info->progress);
    if (uint32_t(decompress->input_scan_number) > progress->maxScans)
      ERREXIT(info, JERR_NOT_COMPILED);
  }
}

uint32_t Read16(const uint8_t *p, bool little) {
  return little ? uint32_t(p[0] | p[1] << 8) : uint32_t(p[0] << 8 | p[1]);
}

uint32_t Read32(const uint8_t *p, bool little) {
  return little ? QdReadLE32(p) : QdReadBE32(p);
}

// The orientation tag of the first APP1 marker's EXIF directory; 0 when anything is amiss.
uint32_t ReadOrientation(j_decompress_ptr info) {
  jpeg_saved_marker_ptr marker = info->marker_list;
  while (marker != nullptr && marker->marker != JPEG_APP0 + 1) marker = marker->next;
  if (marker == nullptr) return 0;
  const uint8_t *data = marker->data;
  uint64_t length = marker->data_length;
  // Six bytes of "Exif" signature and eight of TIFF header must be there before any field is read.
  if (length < 14 || memcmp(data, "Exif\0\0", 6) != 0) return 0;
  bool little;
  if (data[6] == 'I' && data[7] == 'I')
    little = true;
  else if (data[6] == 'M' && data[7] == 'M')
    little = false;
  else
    return 0;
  if (Read16(data + 8, little) != 42) return 0;
  // The offset counts from the TIFF header at data + 6. An offset of 8 puts the entry count at
  // data[14] and the first 12-byte entry at data[16]. The sums are in 64 bits, so a huge offset
  // fails the length check and does not wrap.
  uint64_t offset = Read32(data + 10, little);
  if (offset + 8 > length) return 0;
  uint64_t count = Read16(data + offset + 6, little);
  if (offset + 12 * count + 8 > length) return 0;
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t *entry = data + offset + 8 + 12 * i;
    // 274 is the orientation tag. Its value is a 16-bit number held in the entry itself, 8 bytes
    // in.
    if (Read16(entry, little) == 274) return Read16(entry + 8, little);
  }
  return 0;
}

bool Transpose(QdImageBitmap *bitmap) {
  void *block;
  uint64_t size = uint64_t(bitmap->width) * bitmap->height * 4;
  if (!QdMemoryAllocate(size_t(size), &block)) return false;
  auto *out = static_cast<uint32_t *>(block);
  uint32_t new_width = bitmap->height, new_height = bitmap->width;
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    const uint32_t *row = QdImageBitmapRow(bitmap, y);
    // The pixel at column x, row y moves to column y, row x, so the new row length is the old
    // height.
    for (uint32_t x = 0; x < bitmap->width; ++x) out[uint64_t(x) * new_width + y] = row[x];
  }
  // The old pixels go only once the new block is full; a failed allocation leaves the bitmap as it
  // was. Row pointers taken earlier are invalid from here on.
  QdMemoryDeallocate(bitmap->pixels);
  bitmap->pixels = out;
  bitmap->width = new_width, bitmap->height = new_height;
  bitmap->stride = new_width * 4;
  return true;
}

bool Orient(QdImageBitmap *bitmap, uint32_t orientation) {
  switch (orientation) {
    case 2:
      QdImageBitmapFlip(bitmap, true, false);
      return true;
    case 3:
      QdImageBitmapFlip(bitmap, true, true);
      return true;
    case 4:
      QdImageBitmapFlip(bitmap, false, true);
      return true;
    case 5:
      return Transpose(bitmap);
    case 6:
      // The flip comes before the transpose. For height H, the pixel (x, y) goes to (x, H-1-y) and
      // then to (H-1-y, x), a clockwise quarter turn; the other order would turn it the opposite
      // way.
      QdImageBitmapFlip(bitmap, false, true);
      return Transpose(bitmap);
    case 7:
      QdImageBitmapFlip(bitmap, true, true);
      return Transpose(bitmap);
    case 8:
      QdImageBitmapFlip(bitmap, true, false);
      return Transpose(bitmap);
    default:
      return true;
  }
}

// CMYK words (C in the lowest byte) to RGB by the simple formula.
void ConvertCmyk(QdImageBitmap *bitmap) {
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    uint32_t *row = QdImageBitmapRow(bitmap, y);
    for (uint32_t x = 0; x < bitmap->width; ++x) {
      uint32_t p = row[x];
      // k is turned into the light that black lets through, while c, m and yy stay amounts of ink.
      // With C 64 and K 128, k is 127 and red is 191 * 127 / 255 = 95.
      uint32_t c = p & 0xFF, m = p >> 8 & 0xFF, yy = p >> 16 & 0xFF, k = 255 - (p >> 24);
      uint32_t r = (255 - c) * k / 255, g = (255 - m) * k / 255, b = (255 - yy) * k / 255;
      row[x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
}

// The colour transform takes CMYK as K, Y, M, C bytes; the words are turned to that order.
bool ApplyCmykTransform(QdColorTransform *transform, QdImageBitmap *bitmap) {
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    uint32_t *row = QdImageBitmapRow(bitmap, y);
    for (uint32_t x = 0; x < bitmap->width; ++x) row[x] = __builtin_bswap32(row[x]);
  }
  bool applied = QdImageBitmapTransformColors(bitmap, transform);
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    uint32_t *row = QdImageBitmapRow(bitmap, y);
    // On failure the bytes are swapped back, because ConvertCmyk then reads the words in their
    // first order. On success the top byte is set to make the pixel opaque.
    for (uint32_t x = 0; x < bitmap->width; ++x)
      row[x] = applied ? row[x] | 0xFF000000u : __builtin_bswap32(row[x]);
  }
  return applied;
}

class JpegLoader : public QdImageLoader {
 public:
  explicit JpegLoader(QdFileHandle *stream) : QdImageLoader(stream) {
    memset(&info_, 0, sizeof info_);
  }
  ~JpegLoader() override {
    if (created_) jpeg_destroy_decompress(&info_);
    free(profile_);
  }
  uint32_t getFormat() override { return kQdImageFormatJpeg; }

 protected:
  bool loadHeader(Header &header) override;
  bool loadFrames(QdImageFrame **r_frames, uint32_t *r_count) override;

 private:
  bool readHeader(uint32_t *r_width, uint32_t *r_height);
  bool decode(QdImageBitmap *bitmap, uint8_t *row);

  jpeg_decompress_struct info_;
  ErrorManager errors_;
  SourceManager source_;
  Progress progress_;
  // Set after jpeg_create_decompress returns, so the destructor does not destroy a decompressor
  // that was not made.
  bool created_ = false;
  // Allocated by libjpeg with malloc, hence the plain free in the destructor. It must outlive
  // loadHeader because loadFrames builds the transform from it.
  JOCTET *profile_ = nullptr;
  unsigned int profile_size_ = 0;
  uint32_t orientation_ = 0;
};

bool JpegLoader::readHeader(uint32_t *r_width, uint32_t *r_height) {
  ArmErrors(&errors_);
  info_.err = &errors_.base;
  if (setjmp(errors_.jump)) return false;
  jpeg_create_decompress(&info_);
  created_ = true;
  // The memory manager exists only after jpeg_create_decompress, so the limit cannot be set
  // earlier.
  info_.mem->max_memory_to_use = long(QdImageGetLimits().maxPictureBytes);
  progress_.base.progress_monitor = CheckScans;
  progress_.maxScans = QdImageGetLimits().maxJpegScans;
  info_.progress = &progress_.base;
  source_.base.init_source = InitSource;
  source_.base.fill_input_buffer = FillInput;
  source_.base.skip_input_data = SkipInput;
  source_.base.resync_to_restart = jpeg_resync_to_restart;
  source_.base.term_source = TermSource;
  source_.base.bytes_in_buffer = 0;
  source_.base.next_input_byte = nullptr;
  source_.stream = stream_;
  info_.src = &source_.base;
  // libjpeg drops application markers unless told to save them before the header is read; without
  // these two calls no orientation or profile would be found.
  jpeg_save_markers(&info_, JPEG_APP0 + 1, 0xFFFF);
  jpeg_save_markers(&info_, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&info_, TRUE);
  jpeg_calc_output_dimensions(&info_);
  *r_width = info_.output_width, *r_height = info_.output_height;
  if (!QdImageFrameSizeAllowed(*r_width, *r_height)) return false;
  bool cmyk = info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK;
  // libjpeg turns YCCK into CMYK but has no conversion from CMYK to RGB, so four-channel files are
  // decoded as CMYK and converted after decoding.
  info_.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  if (!jpeg_read_icc_profile(&info_, &profile_, &profile_size_)) profile_ = nullptr;
  orientation_ = ReadOrientation(&info_);
  return true;
}

bool JpegLoader::loadHeader(Header &header) {
  uint32_t width, height;
  if (!readHeader(&width, &height)) return false;
  // Unit 0 means that the two numbers give just an aspect ratio, so no density is reported.
  if (info_.density_unit != 0) {
    header.metadata.flags = kQdImageMetadataDensity;
    // Unit 1 is dots per inch; otherwise the value is per centimetre and is rounded: 118 * 2.54 =
    // 299.72 becomes 300.
    header.metadata.density = info_.density_unit == 1 ? double(info_.X_density)
                                                      : std::floor(info_.X_density * 2.54 + 0.5);
  }
  // Orientations 5 to 8 go through Transpose, so the header must give the sizes as they will be
  // after Orient.
  bool swap = orientation_ >= 5 && orientation_ <= 8;
  header.width = swap ? height : width;
  header.height = swap ? width : height;
  return true;
}

bool JpegLoader::decode(QdImageBitmap *bitmap, uint8_t *row) {
  // Takes over the jump from loadFrames, so an error in a row returns here as false and the caller
  // can still free the row and the bitmap.
  if (setjmp(errors_.jump)) return false;
  bool cmyk = info_.out_color_space == JCS_CMYK;
  // Files with an Adobe marker store CMYK inverted, so 255 means no ink; the samples are turned
  // back to amounts of ink.
  bool invert = cmyk && info_.saw_Adobe_marker;
  while (info_.output_scanline < info_.output_height) {
    JSAMPROW rows[1] = {row};
    // Read before the call, because jpeg_read_scanlines moves output_scanline on to the next row.
    uint32_t y = info_.output_scanline;
    if (jpeg_read_scanlines(&info_, rows, 1) != 1) return false;
    uint32_t *out = QdImageBitmapRow(bitmap, y);
    for (uint32_t x = 0; x < bitmap->width; ++x) {
      const uint8_t *p = row + size_t(x) * (cmyk ? 4 : 3);
      if (cmyk) {
        uint32_t c = p[0], m = p[1], yy = p[2], k = p[3];
        if (invert) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
        out[x] = c | m << 8 | yy << 16 | k << 24;
      } else {
        out[x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      }
    }
  }
  // This reads on to the end marker, so data that stops after the last row still fails, through
  // FillInput.
  jpeg_finish_decompress(&info_);
  return true;
}

bool JpegLoader::loadFrames(QdImageFrame **r_frames, uint32_t *r_count) {
  // The jump buffer must be armed anew, as the one from readHeader belongs to a call that has
  // returned. Nothing is allocated here before jpeg_start_decompress, so a jump from it leaks no
  // bitmap.
  if (setjmp(errors_.jump)) return false;
  jpeg_start_decompress(&info_);
  QdImageBitmap *bitmap;
  if (!QdImageBitmapCreate(info_.output_width, info_.output_height, &bitmap)) return false;
  void *row;
  if (!QdMemoryAllocate(size_t(info_.output_components) * info_.output_width, &row)) {
    QdImageBitmapDestroy(bitmap);
    return false;
  }
  bool decoded = decode(bitmap, static_cast<uint8_t *>(row));
  QdMemoryDeallocate(row);
  if (decoded) {
    bool cmyk = info_.out_color_space == JCS_CMYK;
    bool transformed = false;
    if (profile_ != nullptr) {
      QdColorSpaceDescription description = {};
      description.kind = kQdColorSpaceProfile;
      description.profile = profile_;
      description.profile_size = profile_size_;
      QdColorTransform *transform = QdColorTransformCreate(description);
      // A profile for the other kind of colour is passed over, since its transform would misread
      // the pixels.
      if (transform != nullptr && QdColorTransformIsCmyk(transform) == cmyk)
        transformed = cmyk ? ApplyCmykTransform(transform, bitmap)
                           : QdImageBitmapTransformColors(bitmap, transform);
      QdColorTransformDestroy(transform);
    }
    // The fallback for CMYK with no usable profile. RGB pixels need none and stay as decoded.
    if (cmyk && !transformed) ConvertCmyk(bitmap);
    decoded = Orient(bitmap, orientation_);
  }
  if (!decoded) {
    QdImageBitmapDestroy(bitmap);
    return false;
  }
  bitmap->hasTransparency = bitmap->hasPartialAlpha = false;
  return QdImageFramesCreateSingle(bitmap, r_frames, r_count);
}

struct DestinationManager {
  jpeg_destination_mgr base;
  QdFileHandle *stream;
  uint32_t byteCount;
  JOCTET buffer[kBufferSize];
};

void InitDestination(j_compress_ptr info) {
  auto *destination = reinterpret_cast<DestinationManager *>(info->dest);
  destination->base.next_output_byte = destination->buffer;
  destination->base.free_in_buffer = kBufferSize;
}

void WriteOut(j_compress_ptr info, size_t count) {
  auto *destination = reinterpret_cast<DestinationManager *>(info->dest);
  if (count > 0 &&
      QdIoWriteBytes(destination->buffer, 1, count, destination->stream) != kQdIoStatusNormal)
    ERREXIT(info, JERR_FILE_WRITE);
  destination->byteCount += uint32_t(count);
}

boolean EmptyOutput(j_compress_ptr info) {
  // libjpeg calls this when the buffer is full, and the whole buffer must go out whatever
  // free_in_buffer says.
  WriteOut(info, kBufferSize);
  InitDestination(info);
  return TRUE;
}

void TermDestination(j_compress_ptr info) {
  // Writes the part in use: with 4000 bytes free, 96 remain to be written.
  WriteOut(info, kBufferSize - info->dest->free_in_buffer);
}

bool Compress(jpeg_compress_struct *info, ErrorManager *errors, const QdImageBitmap *bitmap,
              const QdImageMetadata *options, uint8_t *row) {
  // Replaces the jump target of the caller, so errors while compressing end here and come back as
  // false.
  if (setjmp(errors->jump)) return false;
  info->image_width = bitmap->width;
  info->image_height = bitmap->height;
  info->input_components = 3;
  info->in_color_space = JCS_RGB;
  // Needs in_color_space to be set, and resets quality and density, so both of those are set after
  // it.
  jpeg_set_defaults(info);
  jpeg_set_quality(info, int(gImageCodecSettings->getJpegQuality()), TRUE);
  if (options != nullptr && (options->flags & kQdImageMetadataDensity)) {
    // The fraction is cut off, so 72.9 is stored as 72. Values out of range, and those below 1,
    // become 0 and leave the default density.
    uint16_t density =
        options->density >= 0 && options->density < 65536 ? uint16_t(options->density) : 0;
    if (density != 0) {
      info->density_unit = 1;
      info->X_density = info->Y_density = density;
    }
  }
  jpeg_start_compress(info, TRUE);
  while (info->next_scanline < info->image_height) {
    const uint32_t *in = QdImageBitmapRow(bitmap, info->next_scanline);
    for (uint32_t x = 0; x < bitmap->width; ++x) {
      row[3 * x] = uint8_t(in[x] >> 16);
      row[3 * x + 1] = uint8_t(in[x] >> 8);
      row[3 * x + 2] = uint8_t(in[x]);
    }
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(info, rows, 1);
  }
  // Flushes the last bytes through TermDestination; byteCount is complete only after this.
  jpeg_finish_compress(info);
  return true;
}

}  // namespace

QdImageLoader *QdImageJpegLoaderCreate(QdFileHandle *stream) {
  return new JpegLoader(stream);
}

bool QdImageBitmapEncodeJpeg(const QdImageBitmap *bitmap, const QdImageMetadata *options,
                             QdFileHandle *stream, uint32_t *r_byte_count) {
  if (bitmap->width == 0 || bitmap->height == 0 || bitmap->width > JPEG_MAX_DIMENSION ||
      bitmap->height > JPEG_MAX_DIMENSION)
    return false;
  void *row;
  if (!QdMemoryAllocate(size_t(bitmap->width) * 3, &row)) return false;
  auto *destination = new DestinationManager;
  destination->base.init_destination = InitDestination;
  destination->base.empty_output_buffer = EmptyOutput;
  destination->base.term_destination = TermDestination;
  destination->stream = stream;
  destination->byteCount = 0;
  jpeg_compress_struct info;
  // Zeroed so that jpeg_destroy_compress finds a null memory manager, and does nothing, if
  // creation itself fails.
  memset(&info, 0, sizeof info);
  ErrorManager errors;
  ArmErrors(&errors);
  info.err = &errors.base;
  bool written = false;
  // Covers jpeg_create_compress; once Compress is entered, it arms the buffer for itself.
  if (!setjmp(errors.jump)) {
    jpeg_create_compress(&info);
    info.dest = &destination->base;
    written = Compress(&info, &errors, bitmap, options, static_cast<uint8_t *>(row));
  }
  jpeg_destroy_compress(&info);
  // A failed write may have put some bytes in the stream already, but the caller's count is left
  // untouched.
  if (written) *r_byte_count = destination->byteCount;
  delete destination;
  QdMemoryDeallocate(row);
  return written;
}
