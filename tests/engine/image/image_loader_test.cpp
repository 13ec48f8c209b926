// Sniffing to format ids, the factory, the drawing header and the lazy protocol of loaders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/image/image_fixture.h"

namespace {

using qd_image_test::Decoded;
using qd_image_test::Fixture;

// Feeds in-memory bytes to the format sniffer, the loader factory and the drawing header reader,
// and takes two loaders through their requests. A stream is sniffed or measured without moving it,
// so a loader can then start at its first byte. Creating a loader and reading from it are separate
// steps: data that no loader understands is still given one, and the failure shows at the first
// request.
TEST(ImageLoader, SniffingFollowsTheRulesInOrder) {
  struct Case {
    // A std::string rather than a char pointer, because the drawing row holds zero bytes and needs
    // its explicit length of 12.
    std::string bytes;
    uint32_t id;
  } cases[] = {
      {"GIF89a..", kQdImageFormatGif},
      {"GIF87a..", kQdImageFormatGif},
      {"GIF89b..", kQdImageFormatUnknown},
      {"\x89PNGxxxx", kQdImageFormatPng},
      {"\xFF\xD8zzzzzz", kQdImageFormatJpeg},
      {"BMxxxxxx", kQdImageFormatBmp},
      {"#define x", kQdImageFormatXbm},
      {"/* XPM */", kQdImageFormatXpm},
      {"P6 1 1 255", kQdImageFormatNetpbm},
      {"P7 1 1 255", kQdImageFormatUnknown},
      {"P0 1 1 255", kQdImageFormatUnknown},
      {std::string("ZTD\0\0\0\x80?\0\0\0@", 12), kQdImageFormatDrawing},
  };
  for (const Case &c : cases) {
    QdTestMemoryHandle stream(c.bytes.data(), c.bytes.size());
    // Preset so that a sniff returning true without writing an id would fail the comparison below.
    uint32_t id = 99;
    ASSERT_TRUE(QdImageSniffFormat(stream, &id)) << c.bytes;
    EXPECT_EQ(id, c.id) << c.bytes;
    EXPECT_EQ(QdOsTell(stream), 0u);
  }
  // Seven bytes are refused even with a whole GIF signature in them; the shortest rows above have
  // eight.
  QdTestMemoryHandle short_stream("GIF89a!", 7);
  uint32_t id;
  EXPECT_FALSE(QdImageSniffFormat(short_stream, &id));
  QdImageLoader *loader;
  EXPECT_FALSE(QdImageLoaderCreateForStream(short_stream, &loader));
  // Choosing the format by id does not get round the refusal on this stream, and 10 is refused as
  // an id too.
  EXPECT_FALSE(QdImageLoaderCreate(short_stream, kQdImageFormatDrawing, &loader));
  EXPECT_FALSE(QdImageLoaderCreate(short_stream, 10, &loader));
}

TEST(ImageLoader, DrawingHeaderRoundsSidesUp) {
  uint8_t header[12] = {'Z', 'T', 'D', 0};
  float sides[2] = {0.25f, 10.5f};
  memcpy(header + 4, sides, 8);
  QdTestMemoryHandle stream(header, sizeof header);
  uint32_t width, height;
  ASSERT_TRUE(QdImageReadDrawingHeader(stream, &width, &height));
  EXPECT_EQ(width, 1u);
  // Sides are floats at bytes 4 and 8, rounded up: 0.25 gives 1 and 10.5 gives 11.
  EXPECT_EQ(height, 11u);
  EXPECT_EQ(QdOsTell(stream), 0u);
  // The fourth byte belongs to the magic: with 1 in place of 0 the header is refused although its
  // sides are unchanged.
  header[3] = 1;
  QdTestMemoryHandle bad(header, sizeof header);
  EXPECT_FALSE(QdImageReadDrawingHeader(bad, &width, &height));
}

TEST(ImageLoader, LazyProtocolReadsOnceAndFailureIsFinal) {
  Decoded png(Fixture("rgba.png"));
  ASSERT_NE(png.loader(), nullptr);
  EXPECT_EQ(png.format(), kQdImageFormatPng);
  uint32_t width, height, count;
  ASSERT_TRUE(png.loader()->getGeometry(&width, &height));
  EXPECT_EQ(width, 2u);
  ASSERT_TRUE(png.loader()->getFrameCount(&count));
  EXPECT_EQ(count, 1u);
  QdStringRef name;
  ASSERT_TRUE(png.loader()->getName(&name));
  // A missing name is a success with an empty string, which the caller still has to release.
  EXPECT_EQ(QdStringGetLength(name), 0u);
  QdValueRelease(name);
  ASSERT_TRUE(png.decode());
  QdImageFrame *frames;
  ASSERT_TRUE(png.loader()->takeFrames(&frames, &count));  // a take leaves none
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(frames, nullptr);

  // Unrecognised data goes to the XWD loader, which fails; every later request fails too.
  Decoded unknown(std::vector<uint8_t>(200, 'q'));
  ASSERT_NE(unknown.loader(), nullptr);
  EXPECT_EQ(unknown.format(), kQdImageFormatXwd);
  EXPECT_FALSE(unknown.loader()->getGeometry(&width, &height));
  EXPECT_FALSE(unknown.loader()->getFrames(&frames, &count));
  EXPECT_FALSE(unknown.decode());
}

}  // namespace
