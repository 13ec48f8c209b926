// The codec tests' helpers: a fixture file's bytes, a loader over bytes in memory with its
// decoded frames, and writing a bitmap through an encoder into bytes.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/image/image.h"
#include "tests/support/memory_handle.h"

namespace qd_image_test {

inline std::vector<uint8_t> Fixture(const std::string &name) {
  std::ifstream file(std::string(QD_TEST_DATA_DIR) + "/engine/image/data/" + name,
                     std::ios::binary);
  EXPECT_TRUE(file.good()) << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// A loader over bytes, sniffed as the engine reads every picture.
class Decoded {
 public:
  explicit Decoded(std::vector<uint8_t> bytes)
      : bytes_(std::move(bytes)), stream_(bytes_.data(), bytes_.size()) {
    if (!QdImageLoaderCreateForStream(stream_, &loader_)) loader_ = nullptr;
  }
  // The loader of one format, whatever the bytes sniff as.
  Decoded(std::vector<uint8_t> bytes, uint32_t format)
      : bytes_(std::move(bytes)), stream_(bytes_.data(), bytes_.size()) {
    if (!QdImageLoaderCreate(stream_, format, &loader_)) loader_ = nullptr;
  }
  ~Decoded() {
    QdImageFramesDestroy(frames_, count_);
    delete loader_;
  }
  QdImageLoader *loader() const { return loader_; }
  // Takes the frames; false when there is no loader or decoding fails.
  bool decode() {
    return loader_ != nullptr && loader_->takeFrames(&frames_, &count_) && count_ > 0;
  }
  uint32_t count() const { return count_; }
  const QdImageBitmap *bitmap(uint32_t frame = 0) const { return frames_[frame].bitmap; }
  const QdImageFrame &frame(uint32_t index) const { return frames_[index]; }
  uint32_t pixel(uint32_t x, uint32_t y, uint32_t frame = 0) const {
    return QdImageBitmapGetPixel(bitmap(frame), x, y);
  }
  uint32_t format() const { return loader_->getFormat(); }

 private:
  std::vector<uint8_t> bytes_;
  QdTestMemoryHandle stream_;
  QdImageLoader *loader_ = nullptr;
  QdImageFrame *frames_ = nullptr;
  uint32_t count_ = 0;
};

// A bitmap the test owns, filled from a list of pixels (repeated; opaque black when empty),
// its flags scanned.
struct Bitmap {
  QdImageBitmap *bitmap = nullptr;
  Bitmap(uint32_t w, uint32_t h, const std::vector<uint32_t> &pixels = {}) {
    EXPECT_TRUE(QdImageBitmapCreate(w, h, &bitmap));
    for (uint32_t i = 0; i < w * h; ++i)
      bitmap->pixels[i] = pixels.empty() ? 0xFF000000u : pixels[i % pixels.size()];
    QdImageBitmapCheckTransparency(bitmap);
  }
  explicit Bitmap(QdImageBitmap *made) : bitmap(made) {}
  Bitmap(const Bitmap &) = delete;
  Bitmap(Bitmap &&other) noexcept : bitmap(std::exchange(other.bitmap, nullptr)) {}
  ~Bitmap() { QdImageBitmapDestroy(bitmap); }
  QdImageBitmap *operator->() const { return bitmap; }
  uint32_t at(uint32_t x, uint32_t y) const { return QdImageBitmapGetPixel(bitmap, x, y); }
};

template <typename Encode>
std::vector<uint8_t> Encoded(Encode encode) {
  QdTestMemoryHandle out;
  uint32_t count = 0;
  EXPECT_TRUE(encode(out.get(), &count));
  std::vector<uint8_t> bytes = out.bytes();
  EXPECT_EQ(count, bytes.size());
  return bytes;
}

// Lowers the decoder limits for one test and puts them back.
class ScopedLimits {
 public:
  explicit ScopedLimits(const QdImageLimits &limits) : saved_(QdImageGetLimits()) {
    QdImageSetLimits(limits);
  }
  ~ScopedLimits() { QdImageSetLimits(saved_); }

 private:
  QdImageLimits saved_;
};

}  // namespace qd_image_test
