// What the image fuzz targets share: the foundation started once, the decoder limits lowered so
// no input can make a large picture, libFuzzer's memory limits, and the check every target
// makes of what a loader decodes: its frames taken, each written again as PNG, BMP and PPM, and
// the PNG read back to the same size.
#pragma once

#include <stdlib.h>
#include <string.h>

#include "engine/image/image.h"
#include "platform/linux-system/linux_system.h"

namespace qd_image_fuzz {

inline void Start() {
  static bool started = [] {
    if (!QdInitialize()) abort();
    QdImageLimits limits = kQdImageDefaultLimits;
    limits.maxSide = 2048;
    limits.maxFramePixels = uint64_t(1) << 20;
    limits.maxPictureBytes = uint64_t(1) << 26;
    limits.maxJpegScans = 100;
    limits.maxXpmColors = 4096;
    QdImageSetLimits(limits);
    return true;
  }();
  (void)started;
}

inline void WriteAgain(const QdImageBitmap *bitmap) {
  QdFileHandle *png = QdMemoryFileHandleCreate();
  QdFileHandle *other = QdMemoryFileHandleCreate();
  uint32_t count;
  if (!QdImageBitmapEncodePng(bitmap, nullptr, png, &count)) abort();
  if (!QdImageBitmapEncodeBmp(bitmap, other, &count)) abort();
  if (!QdImageBitmapEncodePpm(bitmap, other, &count)) abort();
  QdOsSeekSet(png, 0);
  QdImageLoader *loader;
  uint32_t width, height;
  if (!QdImageLoaderCreateForStream(png, &loader) || !loader->getGeometry(&width, &height) ||
      width != bitmap->width || height != bitmap->height)
    abort();
  delete loader;
  QdOsCloseFile(png);
  QdOsCloseFile(other);
}

// Decodes through the loader and writes the first frames again.
inline void Exercise(QdImageLoader *loader) {
  uint32_t width, height, count;
  int32_t x, y;
  QdImageMetadata metadata;
  if (!loader->getGeometry(&width, &height)) return;
  loader->getHotSpot(&x, &y);
  loader->getMetadata(&metadata);
  loader->getFrameCount(&count);
  QdImageFrame *frames;
  if (!loader->takeFrames(&frames, &count)) return;
  for (uint32_t i = 0; i < count; ++i) {
    const QdImageBitmap *bitmap = frames[i].bitmap;
    if (bitmap->width != width || bitmap->height != height) abort();
    if (i < 2) WriteAgain(bitmap);
  }
  QdImageFramesDestroy(frames, count);
}

// Runs the loader of one format (or the sniffed one for kSniff) over the bytes.
constexpr uint32_t kSniff = UINT32_MAX;
inline void Run(const uint8_t *bytes, size_t size, uint32_t format) {
  Start();
  QdFileHandle *stream = QdMemoryFileHandleCreateWithBuffer(bytes, size);
  QdImageLoader *loader = nullptr;
  bool made = format == kSniff ? QdImageLoaderCreateForStream(stream, &loader)
                               : QdImageLoaderCreate(stream, format, &loader);
  if (made) {
    Exercise(loader);
    delete loader;
  }
  QdOsCloseFile(stream);
}

// Adds libFuzzer's memory limits for the image targets unless the command line sets them.
inline void AddMemoryLimits(int *argc, char ***argv) {
  static char rss[] = "-rss_limit_mb=1024", malloc_limit[] = "-malloc_limit_mb=256";
  bool has_rss = false, has_malloc = false;
  for (int i = 0; i < *argc; ++i) {
    has_rss |= strncmp((*argv)[i], "-rss_limit_mb=", 14) == 0;
    has_malloc |= strncmp((*argv)[i], "-malloc_limit_mb=", 17) == 0;
  }
  static char **grown = static_cast<char **>(calloc(size_t(*argc) + 3, sizeof(char *)));
  int n = 0;
  for (int i = 0; i < *argc; ++i) grown[n++] = (*argv)[i];
  if (!has_rss) grown[n++] = rss;
  if (!has_malloc) grown[n++] = malloc_limit;
  *argc = n;
  *argv = grown;
}

}  // namespace qd_image_fuzz

// Each target is one line: the format its loader reads.
#define QD_IMAGE_FUZZ_TARGET(format)                                         \
  extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {             \
    qd_image_fuzz::AddMemoryLimits(argc, argv);                              \
    return 0;                                                                \
  }                                                                          \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) { \
    qd_image_fuzz::Run(bytes, size, format);                                 \
    return 0;                                                                \
  }
