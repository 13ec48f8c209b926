// The image codecs and the bitmap geometry against bare library loops in the same run: PNG and
// JPEG decoding and encoding against libpng and libjpeg-turbo with the same transforms, a GIF
// animation against giflib's whole-file read, BMP and PPM decoding against a plain byte loop,
// the XWD fallback on random bytes against reading its header, and scaling and rotation
// against Cairo. Each reports the ratio of our time to the peer's (x_<peer>). Decoding peers make
// a new picture each time, as a decoder does.
#include <cairo.h>
#include <gif_lib.h>
#include <png.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
// jpeglib.h needs the standard headers before it.
#include <jpeglib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "engine/image/image.h"

namespace {

// A photograph-like picture: smooth gradients with noise, so codecs neither skip nor explode.
std::vector<uint32_t> Picture(uint32_t width, uint32_t height, bool alpha) {
  std::vector<uint32_t> pixels(size_t(width) * height);
  uint32_t seed = 1;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      // The fixed start value and the wrap modulo 2^32 give the same picture on each run, so
      // timings of separate runs stay comparable. The noise comes from the top four bits (0 to 15)
      // because the low bits of such a generator repeat after short periods.
      seed = seed * 1103515245 + 12345;
      uint32_t noise = seed >> 28;
      // The masks keep a sum above 255 out of the next channel: with width 400 and x = 399 the
      // gradient is 254, and noise 15 makes 269, which wraps to 13. Alpha, when asked for, runs
      // from 128 to 255, so no pixel is fully transparent.
      uint32_t r = (x * 255 / width + noise) & 0xFF, g = (y * 255 / height + noise) & 0xFF,
               b = ((x + y) & 0xFF), a = alpha ? (128 + (x & 127)) : 255;
      // Alpha sits in the top byte and blue in the lowest. On a little-endian machine the bytes
      // therefore lie as B, G, R, A, which is the order the libpng peers ask for with png_set_bgr.
      pixels[size_t(y) * width + x] = a << 24 | r << 16 | g << 8 | b;
    }
  return pixels;
}

// The caller owns the result and frees it with QdImageBitmapDestroy. A single memcpy fills it,
// which relies on rows of exactly width * 4 bytes with nothing between them; a padded stride would
// need a copy per row. The transparency check follows the copy because it has to see the final
// pixels.
QdImageBitmap *BitmapOf(uint32_t width, uint32_t height, const std::vector<uint32_t> &pixels) {
  QdImageBitmap *bitmap;
  if (!QdImageBitmapCreate(width, height, &bitmap)) abort();
  memcpy(bitmap->pixels, pixels.data(), pixels.size() * 4);
  QdImageBitmapCheckTransparency(bitmap);
  return bitmap;
}

// Reads a handle back from its start, whatever position the writer left it at: the length is taken
// first, then the position is reset. The handle stays open and still belongs to the caller.
std::vector<uint8_t> HandleBytes(QdFileHandle *handle) {
  std::vector<uint8_t> bytes(QdOsGetFileSize(handle));
  QdOsSeekSet(handle, 0);
  if (!bytes.empty()) QdOsReadFixed(bytes.data(), bytes.size(), handle);
  return bytes;
}

// Runs an encoder on a fresh memory handle and returns what it wrote. The callable takes the
// handle and a count to fill, and returns false on failure, which ends the program. The count is
// not used, as the length comes from the handle. Creating the handle and copying the bytes out
// count as our time when this runs inside a timed lambda.
template <typename Encode>
std::vector<uint8_t> EncodeWith(Encode encode) {
  QdFileHandle *out = QdMemoryFileHandleCreate();
  uint32_t count;
  if (!encode(out, &count)) abort();
  std::vector<uint8_t> bytes = HandleBytes(out);
  QdOsCloseFile(out);
  return bytes;
}

// Decodes through the sniffed loader, as the engine does.
void DecodeOurs(const std::vector<uint8_t> &bytes) {
  // The stream is opened on the caller's bytes, which outlive it here. Teardown runs backwards:
  // frames, then the loader, then the stream the loader was created on.
  QdFileHandle *stream = QdMemoryFileHandleCreateWithBuffer(bytes.data(), bytes.size());
  QdImageLoader *loader;
  QdImageFrame *frames;
  uint32_t count;
  // takeFrames runs only when a loader was made, so the pointer is set by then. The frames it
  // hands over are released here, separately from the loader.
  if (!QdImageLoaderCreateForStream(stream, &loader) || !loader->takeFrames(&frames, &count))
    abort();
  // Keeps the compiler from treating the decoded pixels as unused. It reads the first frame, so
  // the input must hold at least one.
  benchmark::DoNotOptimize(frames[0].bitmap->pixels);
  QdImageFramesDestroy(frames, count);
  delete loader;
  QdOsCloseFile(stream);
}

void Start() {
  // A function-local static is initialised on the first call and skipped afterwards. That matters
  // because the benchmark library may call one benchmark function several times while it settles
  // on an iteration count.
  static bool started = QdInitialize();
  (void)started;
}

// Times our work and the peer's in turn, each round, and reports the ratio.
template <typename Ours, typename Theirs>
void Compare(benchmark::State &state, const char *peer, Ours ours_work, Theirs their_work) {
  // Both sides run in every round, so a change in machine speed during the run falls on both and
  // largely cancels in the ratio. The time the library itself prints covers the two together; the
  // separate sums are what ReportPeer gets.
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds(ours_work);
    theirs += qd_bench::Seconds(their_work);
  }
  double rounds = double(state.iterations());
  qd_bench::ReportPeer(state, peer, ours / rounds, theirs / rounds);
}

// libpng over memory with the transforms the loader asks for.
struct Cursor {
  // Borrowed memory: the vector behind it must outlive the reads. Both read callbacks keep at <=
  // size, so size - at cannot wrap below zero.
  const uint8_t *bytes;
  size_t size, at;
};

// libpng expects its read callback to deliver exactly the count it asked for, since there is no
// return value for a short read. The cursor arrives through the pointer given to png_set_read_fn.
void BareRead(png_structp png, png_bytep out, png_size_t count) {
  auto *cursor = static_cast<Cursor *>(png_get_io_ptr(png));
  // png_error does not return, so a truncated file stops here before memcpy can pass the end of
  // the buffer.
  if (cursor->at + count > cursor->size) png_error(png, "short");
  memcpy(out, cursor->bytes + cursor->at, count);
  cursor->at += count;
}

// The order is fixed by libpng: the read function before png_read_info, the transforms after the
// header is known and before the first row. The rows go straight into the result, which works for
// 8-bit, non-interlaced input once each pixel takes four bytes.
void BarePngDecode(const std::vector<uint8_t> &bytes, std::vector<uint32_t> *pixels) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Cursor cursor = {bytes.data(), bytes.size(), 0};
  png_set_read_fn(png, &cursor, BareRead);
  png_read_info(png, info);
  uint32_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  // Without alpha a decoded pixel has three bytes. The filler adds an opaque fourth after them, so
  // that a row fills width words exactly; a picture with alpha already has four.
  if (!(png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA))
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  pixels->resize(size_t(width) * height);
  for (uint32_t y = 0; y < height; ++y)
    png_read_row(png, reinterpret_cast<png_bytep>(pixels->data() + size_t(y) * width), nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
}

// The counterpart of BareRead for writing: libpng hands over blocks of any size, and they are
// appended in order to the vector given to png_set_write_fn.
void BareWrite(png_structp png, png_bytep bytes, png_size_t count) {
  auto *out = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(png));
  out->insert(out->end(), bytes, bytes + count);
}

void BarePngEncode(const std::vector<uint32_t> &pixels, uint32_t width, uint32_t height, bool alpha,
                   std::vector<uint8_t> *out) {
  // Clearing a vector keeps its capacity, so when the caller passes the same one each round,
  // growth is paid for mainly in the first.
  out->clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, out, BareWrite, nullptr);
  png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // When writing, a filler means that the input has a fourth byte to drop: the words hold four
  // bytes per pixel while the RGB file takes three. The value 0 is not written. Both transforms
  // follow png_write_info, so the header is written from the plain IHDR settings.
  if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_set_bgr(png);
  for (uint32_t y = 0; y < height; ++y)
    png_write_row(png, reinterpret_cast<png_const_bytep>(pixels.data() + size_t(y) * width));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
}

// range(0): 1 with alpha.
void BM_PngDecode(benchmark::State &state) {
  Start();
  bool alpha = state.range(0) != 0;
  // The shape is four to three: a width of 400 gives a height of 300.
  uint32_t width = uint32_t(qd_bench::Size(400, 4000)), height = width * 3 / 4;
  std::vector<uint32_t> pixels = Picture(width, height, alpha);
  QdImageBitmap *bitmap = BitmapOf(width, height, pixels);
  // The input is encoded once, outside the timed work, and both decoders then read the same bytes.
  std::vector<uint8_t> bytes = EncodeWith([&](QdFileHandle *out, uint32_t *count) {
    return QdImageBitmapEncodePng(bitmap, nullptr, out, count);
  });
  Compare(
      state, "libpng", [&] { DecodeOurs(bytes); },
      [&] {
        std::vector<uint32_t> fresh;
        BarePngDecode(bytes, &fresh);
      });
  QdImageBitmapDestroy(bitmap);
}
BENCHMARK(BM_PngDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PngEncode(benchmark::State &state) {
  Start();
  bool alpha = state.range(0) != 0;
  uint32_t width = uint32_t(qd_bench::Size(400, 4000)), height = width * 3 / 4;
  std::vector<uint32_t> pixels = Picture(width, height, alpha);
  QdImageBitmap *bitmap = BitmapOf(width, height, pixels);
  std::vector<uint8_t> peer;
  Compare(
      state, "libpng",
      [&] {
        // The returned bytes are dropped at once; the timed work is encoding plus collecting the
        // output in memory, which BarePngEncode does as well through its vector.
        EncodeWith([&](QdFileHandle *out, uint32_t *count) {
          return QdImageBitmapEncodePng(bitmap, nullptr, out, count);
        });
      },
      [&] { BarePngEncode(pixels, width, height, alpha, &peer); });
  QdImageBitmapDestroy(bitmap);
}
BENCHMARK(BM_PngEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The error manager must be set before jpeg_create_decompress, which may already report through
// it. The standard manager exits the process on a fatal error, so no return values are tested. The
// output colour space is set after jpeg_read_header, which chooses a default, and before
// jpeg_start_decompress, which fixes the output size.
void BareJpegDecode(const std::vector<uint8_t> &bytes, std::vector<uint32_t> *pixels) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), bytes.size());
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  pixels->resize(size_t(info.output_width) * info.output_height);
  std::vector<uint8_t> row(size_t(info.output_width) * 3);
  while (info.output_scanline < info.output_height) {
    // The target row has to be worked out before jpeg_read_scanlines, because that call advances
    // output_scanline.
    uint32_t *out = pixels->data() + size_t(info.output_scanline) * info.output_width;
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    // Joins three bytes into an opaque word: 0x10, 0x20, 0x30 become 0xFF102030.
    for (uint32_t x = 0; x < info.output_width; ++x)
      out[x] =
          0xFF000000u | uint32_t(row[3 * x]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x + 2];
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
}

void BareJpegEncode(const std::vector<uint32_t> &pixels, uint32_t width, uint32_t height,
                    std::vector<uint8_t> *out) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  // A null buffer makes libjpeg allocate one and enlarge it as needed. The final pointer and size
  // are stored by jpeg_finish_compress, so they are read only after it.
  unsigned char *buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width, info.image_height = height;
  info.input_components = 3, info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first. The quality comes after
  // them because jpeg_set_defaults also sets the quantisation tables and would undo it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(size_t(width) * 3);
  while (info.next_scanline < height) {
    const uint32_t *in = pixels.data() + size_t(info.next_scanline) * width;
    for (uint32_t x = 0; x < width; ++x)
      row[3 * x] = uint8_t(in[x] >> 16), row[3 * x + 1] = uint8_t(in[x] >> 8),
              row[3 * x + 2] = uint8_t(in[x]);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Destroying the compressor leaves the output buffer alone. It came from malloc, so it is copied
  // and then released with free.
  out->assign(buffer, buffer + size);
  free(buffer);
}

void BM_JpegDecode(benchmark::State &state) {
  Start();
  uint32_t width = uint32_t(qd_bench::Size(400, 4000)), height = width * 3 / 4;
  std::vector<uint32_t> pixels = Picture(width, height, false);
  std::vector<uint8_t> bytes;
  // The input comes from the libjpeg peer rather than our encoder, so this benchmark does not
  // depend on QdImageBitmapEncodeJpeg.
  BareJpegEncode(pixels, width, height, &bytes);
  Compare(
      state, "libjpeg", [&] { DecodeOurs(bytes); },
      [&] {
        std::vector<uint32_t> fresh;
        BareJpegDecode(bytes, &fresh);
      });
}
BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMillisecond);

void BM_JpegEncode(benchmark::State &state) {
  Start();
  uint32_t width = uint32_t(qd_bench::Size(400, 4000)), height = width * 3 / 4;
  std::vector<uint32_t> pixels = Picture(width, height, false);
  QdImageBitmap *bitmap = BitmapOf(width, height, pixels);
  std::vector<uint8_t> peer;
  Compare(
      state, "libjpeg",
      [&] {
        EncodeWith([&](QdFileHandle *out, uint32_t *count) {
          return QdImageBitmapEncodeJpeg(bitmap, nullptr, out, count);
        });
      },
      [&] { BareJpegEncode(pixels, width, height, &peer); });
  QdImageBitmapDestroy(bitmap);
}
BENCHMARK(BM_JpegEncode)->Unit(benchmark::kMillisecond);

// giflib compares the returned number with the count it asked to write and treats a difference as
// a failure.
int GifToVector(GifFileType *gif, const GifByteType *bytes, int count) {
  auto *out = static_cast<std::vector<uint8_t> *>(gif->UserData);
  out->insert(out->end(), bytes, bytes + count);
  return count;
}

// At the end of the data this returns fewer bytes than asked, and giflib takes the short count as
// a read error. BareRead has to raise the error itself instead.
int GifFromCursor(GifFileType *gif, GifByteType *bytes, int count) {
  auto *cursor = static_cast<Cursor *>(gif->UserData);
  size_t take = std::min(size_t(count), cursor->size - cursor->at);
  memcpy(bytes, cursor->bytes + cursor->at, take);
  cursor->at += take;
  return int(take);
}

// An animation of frames each drawing a band of a 16-colour picture.
std::vector<uint8_t> Animation(uint32_t side, uint32_t frames) {
  std::vector<uint8_t> out;
  int error;
  GifFileType *gif = EGifOpen(&out, GifToVector, &error);
  GifColorType colors[16];
  for (int i = 0; i < 16; ++i) colors[i] = {GifByteType(i * 16), GifByteType(255 - i * 16), 128};
  ColorMapObject *map = GifMakeMapObject(16, colors);
  // The 16 colours form the global map, which needs a power of two as its size. The frames pass a
  // null map of their own and so share this one.
  EGifPutScreenDesc(gif, int(side), int(side), 4, 0, map);
  std::vector<GifByteType> line(side);
  for (uint32_t f = 0; f < frames; ++f) {
    // The control block must precede the image it applies to, so it is written anew for each
    // frame. Frames stay in place when the next is drawn, and the delay of 4 is in hundredths of a
    // second, or 40 ms.
    GraphicsControlBlock control = {DISPOSE_DO_NOT, false, 4, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
    EGifPutImageDesc(gif, 0, 0, int(side), int(side), false, nullptr);
    for (uint32_t y = 0; y < side; ++y) {
      // Draws squares of 8 x 8 pixels: x = 16, y = 8 in frame 3 gives 2 + 1 + 3 = 6. The mask
      // keeps the index inside the 16-entry map, and adding f changes every pixel from one frame
      // to the next.
      for (uint32_t x = 0; x < side; ++x) line[x] = GifByteType((x / 8 + y / 8 + f) & 15);
      EGifPutLine(gif, line.data(), int(side));
    }
  }
  // Closing writes the end of the file and frees gif, so it must come before out is complete and
  // returned.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

void BM_GifAnimation(benchmark::State &state) {
  Start();
  uint32_t frames = uint32_t(qd_bench::Size(10, 100));
  std::vector<uint8_t> bytes = Animation(500, frames);
  Compare(
      state, "giflib", [&] { DecodeOurs(bytes); },
      [&] {
        // Reading moves the cursor, so each round starts with a new one at 0.
        Cursor cursor = {bytes.data(), bytes.size(), 0};
        int error;
        GifFileType *gif = DGifOpen(&cursor, GifFromCursor, &error);
        // DGifSlurp unpacks all frames into colour indexes and keeps them until the close. It does
        // not turn them into 32-bit pixels.
        DGifSlurp(gif);
        DGifCloseFile(gif, &error);
      });
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports ru_maxrss in kilobytes, so 204800 shows as 200 MB. It is the peak of the whole
  // process so far, including benchmarks that ran earlier in it; filter to this one for a figure
  // of its own.
  state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_GifAnimation)->Unit(benchmark::kMillisecond);

// Bytes of three per pixel into words, the work every uncompressed decoder does at its core.
void PlainLoop(const uint8_t *in, uint32_t width, uint32_t height, uint32_t row_size,
               std::vector<uint32_t> *pixels, bool bgr) {
  pixels->resize(size_t(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    // Stepping by row_size rather than width * 3 skips the padding at the end of a row.
    const uint8_t *row = in + size_t(y) * row_size;
    uint32_t *out = pixels->data() + size_t(y) * width;
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t *p = row + 3 * size_t(x);
      // For the bytes 1, 2, 3 the blue-first form gives 0xFF030201 and the red-first form
      // 0xFF010203.
      out[x] = bgr ? 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]
                   : 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
  }
}

// range(0): 0 BMP, 1 PPM.
void BM_UncompressedDecode(benchmark::State &state) {
  Start();
  bool ppm = state.range(0) != 0;
  uint32_t width = uint32_t(qd_bench::Size(400, 4000)), height = width * 3 / 4;
  std::vector<uint32_t> pixels = Picture(width, height, false);
  QdImageBitmap *bitmap = BitmapOf(width, height, pixels);
  std::vector<uint8_t> bytes = EncodeWith([&](QdFileHandle *out, uint32_t *count) {
    return ppm ? QdImageBitmapEncodePpm(bitmap, out, count)
               : QdImageBitmapEncodeBmp(bitmap, out, count);
  });
  // A PPM header is text of varying length, so its size is what remains after three bytes per
  // pixel, provided that the pixels end the file. For BMP it is the 14-byte file header plus the
  // 40-byte info header.
  size_t header = ppm ? bytes.size() - size_t(width) * height * 3 : 54;
  // BMP rows are padded to a multiple of four bytes: a width of 401 needs 1203 and takes 1204. PPM
  // rows have no padding.
  uint32_t row_size = ppm ? width * 3 : (width * 3 + 3) / 4 * 4;
  Compare(
      state, "plain_loop", [&] { DecodeOurs(bytes); },
      [&] {
        std::vector<uint32_t> fresh;
        PlainLoop(bytes.data() + header, width, height, row_size, &fresh, !ppm);
      });
  QdImageBitmapDestroy(bitmap);
}
BENCHMARK(BM_UncompressedDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_XwdFallback(benchmark::State &state) {
  Start();
  // The shift turns the chosen size into mebibytes.
  std::vector<uint8_t> bytes(size_t(qd_bench::Size(1, 50)) << 20);
  uint32_t seed = 3;
  for (uint8_t &b : bytes) b = uint8_t((seed = seed * 1103515245 + 12345) >> 24);
  bytes[0] = 'q';  // nothing sniffs it
  Compare(
      state, "header_read",
      [&] {
        QdFileHandle *stream = QdMemoryFileHandleCreateWithBuffer(bytes.data(), bytes.size());
        QdImageLoader *loader;
        uint32_t width, height;
        // Either outcome is accepted and timed: a refusal skips straight to closing the stream,
        // and a loader is asked for its geometry and deleted.
        if (QdImageLoaderCreateForStream(stream, &loader)) {
          benchmark::DoNotOptimize(loader->getGeometry(&width, &height));
          delete loader;
        }
        QdOsCloseFile(stream);
      },
      [&] {
        QdFileHandle *stream = QdMemoryFileHandleCreateWithBuffer(bytes.data(), bytes.size());
        // The peer reads 100 bytes however large the data is, so the ratio shows whether our time
        // grows with the input.
        uint8_t header[100];
        benchmark::DoNotOptimize(QdOsReadFixed(header, sizeof header, stream));
        QdOsCloseFile(stream);
      });
}
BENCHMARK(BM_XwdFallback)->Unit(benchmark::kMicrosecond);

// Cairo drawing the source surface into one of the target size under a transform.
void CairoTransform(cairo_surface_t *source, cairo_surface_t *target, double scale_x,
                    double scale_y, double degrees, cairo_filter_t filter) {
  cairo_t *cr = cairo_create(target);
  int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
  int sw = cairo_image_surface_get_width(source), sh = cairo_image_surface_get_height(source);
  // Cairo applies the last transform first: the source is centred on the origin, scaled, rotated,
  // and then moved to the middle of the target. Cairo's positive angles turn clockwise on screen,
  // so the minus sign makes positive degrees turn the other way.
  cairo_translate(cr, tw / 2.0, th / 2.0);
  cairo_rotate(cr, -degrees * M_PI / 180);
  cairo_scale(cr, scale_x, scale_y);
  cairo_translate(cr, -sw / 2.0, -sh / 2.0);
  // The source is set after the transforms because Cairo ties a pattern to the matrix in force at
  // that moment. The filter belongs to the pattern just made, so it is set after it.
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), filter);
  // SOURCE replaces the target instead of blending, so what an earlier round left there has no
  // effect, even in the corners that a rotated picture does not reach.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
}

// range(0): 0 spline shrink, 1 bilinear enlargement, 2 smooth 30° rotation.
void BM_Geometry(benchmark::State &state) {
  Start();
  int kind = int(state.range(0));
  uint32_t side = uint32_t(kind == 1 ? qd_bench::Size(100, 1000) : qd_bench::Size(200, 2000));
  std::vector<uint32_t> pixels = Picture(side, side, false);
  QdImageBitmap *bitmap = BitmapOf(side, side, pixels);
  // The surface borrows the bitmap's pixels, so it must be destroyed before the bitmap. RGB24
  // ignores the top byte of each word, which fits the opaque picture.
  cairo_surface_t *source = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char *>(bitmap->pixels), CAIRO_FORMAT_RGB24, int(side), int(side),
      int(bitmap->stride));
  uint32_t target_side = kind == 0 ? side / 2 : kind == 1 ? side * 2 : 0;
  QdImageBitmap *probe;
  // The size of a rotated result is taken from one untimed rotation, so that Cairo draws into a
  // target of the same size. The width is enough, as a square turned about its centre has a square
  // outline.
  if (kind == 2) {
    QdImageBitmapRotate(bitmap, 30, true, 0, &probe);
    target_side = probe->width;
    QdImageBitmapDestroy(probe);
  }
  cairo_surface_t *target =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(target_side), int(target_side));
  // Timed here rather than through Compare, so that freeing each result stays outside our time.
  // Cairo draws into one target made beforehand.
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    QdImageBitmap *result = nullptr;
    ours += qd_bench::Seconds([&] {
      if (kind == 2)
        QdImageBitmapRotate(bitmap, 30, true, 0, &result);
      else
        QdImageBitmapScale(bitmap, target_side, target_side,
                           kind == 0 ? kQdImageScaleSpline : kQdImageScaleBilinear, &result);
    });
    QdImageBitmapDestroy(result);
    double factor = double(target_side) / side;
    theirs += qd_bench::Seconds([&] {
      CairoTransform(source, target, kind == 2 ? 1 : factor, kind == 2 ? 1 : factor,
                     kind == 2 ? 30 : 0, kind == 0 ? CAIRO_FILTER_BEST : CAIRO_FILTER_BILINEAR);
      // Completes any pending drawing before the clock stops.
      cairo_surface_flush(target);
    });
  }
  double rounds = double(state.iterations());
  qd_bench::ReportPeer(state, "cairo", ours / rounds, theirs / rounds);
  cairo_surface_destroy(target);
  cairo_surface_destroy(source);
  QdImageBitmapDestroy(bitmap);
}
BENCHMARK(BM_Geometry)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
