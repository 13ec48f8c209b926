// JPEG: density units, CMYK with the Adobe inversion, the EXIF orientation (only the first APP1
// marker counts), ICC profiles split over APP2 markers, the writer's density and quality, and
// the failures: a truncated stream, a size past the limits and too many progressive scans. The
// pictures are made here with libjpeg, so each marker is placed where a case needs it.
#include <gtest/gtest.h>

#include <cstdio>
// jpeglib.h needs the standard headers before it.
#include <jpeglib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/image/image_fixture.h"

namespace {

using qd_image_test::Bitmap;
using qd_image_test::Decoded;
using qd_image_test::Encoded;
using qd_image_test::Fixture;

// A marker segment to insert: code is the full marker number, such as JPEG_APP0 + 1, and bytes the
// payload alone, since jpeg_write_marker puts the length field in front itself.
struct Marker {
  int code;
  std::vector<uint8_t> bytes;
};

// What MakeJpeg draws and writes. Every case must set pixel, because MakeJpeg calls it for each
// position without a null check, and the vector it returns must have exactly 4 samples when cmyk
// is set and 3 otherwise.
struct JpegSpec {
  uint32_t width = 8, height = 8;
  bool cmyk = false, progressive = false;
  uint8_t densityUnit = 0;
  uint16_t density = 0;
  std::vector<Marker> markers;
  // The samples of pixel (x, y): 3 for RGB, 4 for CMYK as stored.
  std::vector<uint8_t> (*pixel)(uint32_t x, uint32_t y) = nullptr;
};

// Compresses the described picture in memory, one row at a time. The standard error manager is
// left in place, so an error inside libjpeg ends the whole test process instead of failing one
// test.
std::vector<uint8_t> MakeJpeg(const JpegSpec &spec) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char *buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer and size 0 libjpeg allocates the memory itself and may move it as the
  // stream grows. The pointer and size are therefore read only after jpeg_finish_compress, and the
  // buffer is given back with free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = spec.width, info.image_height = spec.height;
  info.input_components = spec.cmyk ? 4 : 3;
  info.in_color_space = spec.cmyk ? JCS_CMYK : JCS_RGB;
  // The defaults depend on in_color_space, so that is set first. They also reset quality, scan
  // script and density, so those settings have to come after this call.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  if (spec.progressive) jpeg_simple_progression(&info);
  info.density_unit = spec.densityUnit;
  info.X_density = info.Y_density = spec.density;
  jpeg_start_compress(&info, TRUE);
  // libjpeg takes extra markers only between the start call and the first scanline. They land
  // after its own JFIF or Adobe marker, in the order of the vector, which the first-APP1 case
  // relies on.
  for (const Marker &m : spec.markers)
    jpeg_write_marker(&info, m.code, m.bytes.data(), unsigned(m.bytes.size()));
  std::vector<uint8_t> row(size_t(spec.width) * info.input_components);
  for (uint32_t y = 0; y < spec.height; ++y) {
    for (uint32_t x = 0; x < spec.width; ++x) {
      std::vector<uint8_t> p = spec.pixel(x, y);
      memcpy(row.data() + x * p.size(), p.data(), p.size());
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  free(buffer);
  return bytes;
}

std::vector<uint8_t> Grey(uint32_t, uint32_t) {
  return {128, 128, 128};
}

// Quarters of a 16 × 16 picture: red top left, green bottom left, blue on the right.
std::vector<uint8_t> Quarters(uint32_t x, uint32_t y) {
  if (x >= 8) return {0, 0, 255};
  return y < 8 ? std::vector<uint8_t>{255, 0, 0} : std::vector<uint8_t>{0, 255, 0};
}

// Compares the four 8-bit channels separately, so a small loss in one cannot look like a large
// difference in the whole word. The tolerance of 3 absorbs the rounding of JPEG coding at quality
// 100.
void ExpectNear(uint32_t pixel, uint32_t expected, const char *what) {
  for (int shift = 0; shift < 32; shift += 8)
    EXPECT_NEAR(int(pixel >> shift & 0xFF), int(expected >> shift & 0xFF), 3)
        << what << std::hex << " " << pixel << " " << expected;
}

// An EXIF APP1 marker holding one directory entry, tag 274 (orientation).
Marker Exif(uint16_t orientation) {
  // The payload is the Exif identifier, a big-endian TIFF header whose directory starts at offset
  // 8, and one entry of type SHORT and count 1. The value sits in the first two of its four value
  // bytes: orientation 6 is written as 0, 6, 0, 0. The last four zeros say that no further
  // directory follows.
  std::vector<uint8_t> b = {'E',
                            'x',
                            'i',
                            'f',
                            0,
                            0,
                            'M',
                            'M',
                            0,
                            42,
                            0,
                            0,
                            0,
                            8,
                            0,
                            1,
                            0x01,
                            0x12,
                            0,
                            3,
                            0,
                            0,
                            0,
                            1,
                            uint8_t(orientation >> 8),
                            uint8_t(orientation),
                            0,
                            0,
                            0,
                            0,
                            0,
                            0};
  return {JPEG_APP0 + 1, b};
}

std::vector<Marker> IccMarkers(const std::vector<uint8_t> &profile, uint8_t count) {
  std::vector<Marker> markers;
  // Rounded up so that the pieces cover the whole profile: 10 bytes in 3 pieces gives 4, 4 and 2.
  // The count must not be 0.
  size_t piece = (profile.size() + count - 1) / count;
  for (uint8_t i = 0; i < count; ++i) {
    // Each piece repeats the identifier with its closing null, then its own number counted from 1
    // and the total, which lets a reader notice a gap.
    std::vector<uint8_t> b = {
        'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, uint8_t(i + 1), count};
    size_t start = i * piece, end = std::min(profile.size(), start + piece);
    b.insert(b.end(), profile.begin() + long(start), profile.begin() + long(end));
    markers.push_back({JPEG_APP0 + 2, b});
  }
  return markers;
}

TEST(ImageJpeg, DensityByUnit) {
  // Unit 1 is dots per inch and is passed through. Unit 2 is dots per centimetre: 28 × 2.54 =
  // 71.12, expected as the whole number 71. Unit 0 gives only an aspect ratio, so no density flag
  // may be set.
  struct Case {
    uint8_t unit;
    uint16_t density;
    uint8_t flags;
    double expected;
  } cases[] = {
      {1, 300, kQdImageMetadataDensity, 300}, {2, 28, kQdImageMetadataDensity, 71}, {0, 1, 0, 0}};
  for (const Case &c : cases) {
    JpegSpec spec;
    spec.pixel = Grey, spec.densityUnit = c.unit, spec.density = c.density;
    Decoded jpeg(MakeJpeg(spec));
    QdImageMetadata metadata;
    ASSERT_TRUE(jpeg.loader()->getMetadata(&metadata));
    EXPECT_EQ(metadata.flags, c.flags) << int(c.unit);
    EXPECT_EQ(metadata.density, c.expected) << int(c.unit);
  }
}

TEST(ImageJpeg, AdobeCmykIsInvertedThenConverted) {
  JpegSpec spec;
  spec.cmyk = true;
  // Stored inverted, as Adobe writes CMYK: 255, 255, 255, 0 is no ink but full black.
  spec.pixel = [](uint32_t x, uint32_t) {
    return x < 8 ? std::vector<uint8_t>{255, 255, 255, 0}
                 : std::vector<uint8_t>{255, 255, 255, 255};
  };
  // Two blocks of 8 pixels, each of one colour, so no coding error spreads from one half into the
  // other.
  spec.width = 16;
  std::vector<uint8_t> bytes = MakeJpeg(spec);
  // libjpeg adds the Adobe marker by itself for CMYK output. Without it the stream would not
  // exercise the inversion, so its presence is checked first.
  ASSERT_NE(std::search(bytes.begin(), bytes.end(), "Adobe", "Adobe" + 5), bytes.end());
  Decoded jpeg(bytes);
  ASSERT_TRUE(jpeg.decode());
  ExpectNear(jpeg.pixel(0, 0), 0xFF000000, "K 255");
  ExpectNear(jpeg.pixel(12, 0), 0xFFFFFFFF, "no ink");
  // The fourth channel is ink and must not be taken for alpha.
  EXPECT_FALSE(jpeg.bitmap()->hasTransparency);
}

TEST(ImageJpeg, OrientationTurnsThePicture) {
  JpegSpec big;
  // Orientation 6 asks for a quarter turn clockwise. The swapped sides must already be reported by
  // getGeometry, before any decoding.
  big.width = 640, big.height = 480, big.pixel = Grey, big.markers = {Exif(6)};
  Decoded turned(MakeJpeg(big));
  uint32_t width, height;
  ASSERT_TRUE(turned.loader()->getGeometry(&width, &height));
  EXPECT_EQ(width, 480u);
  EXPECT_EQ(height, 640u);

  JpegSpec spec;
  spec.width = spec.height = 16, spec.pixel = Quarters, spec.markers = {Exif(6)};
  Decoded six(MakeJpeg(spec));
  ASSERT_TRUE(six.decode());
  // The first row is the first column read bottom-up: green, then red.
  ExpectNear(six.pixel(2, 0), 0xFF00FF00, "bottom of column 0");
  // With orientation 6 the shown pixel (x, y) comes from the stored pixel (y, 15 - x): (13, 0)
  // reads (0, 2), which is red, and (8, 13) reads (13, 7), which is blue.
  ExpectNear(six.pixel(13, 0), 0xFFFF0000, "top of column 0");
  ExpectNear(six.pixel(8, 13), 0xFF0000FF, "right half");

  // An XMP APP1 marker first hides the EXIF one.
  std::string xmp = "http://ns.adobe.com/xap/1.0/";
  spec.markers = {{JPEG_APP0 + 1, std::vector<uint8_t>(xmp.begin(), xmp.end() + 1)}, Exif(6)};
  Decoded hidden(MakeJpeg(spec));
  ASSERT_TRUE(hidden.decode());
  // This pixel tells the two outcomes apart: it is red as stored, but green when the turn is
  // applied.
  ExpectNear(hidden.pixel(2, 0), 0xFFFF0000, "unturned");
}

TEST(ImageJpeg, ProfileAppliesOnlyWhenEveryPieceIsThere) {
  std::vector<uint8_t> profile = Fixture("linear.icc");
  JpegSpec spec;
  spec.pixel = Grey;
  spec.markers = IccMarkers(profile, 3);
  Decoded whole(MakeJpeg(spec));
  ASSERT_TRUE(whole.decode());
  EXPECT_GT(int(whole.pixel(4, 4) & 0xFF), 170);  // linear mid grey is light in sRGB

  // Pieces 1 and 3 stay, each still announcing a total of 3. The incomplete profile is dropped,
  // yet the picture must decode, with its grey left at 128.
  spec.markers.erase(spec.markers.begin() + 1);
  Decoded missing(MakeJpeg(spec));
  ASSERT_TRUE(missing.decode());
  ExpectNear(missing.pixel(4, 4), 0xFF808080, "no profile");
}

TEST(ImageJpeg, WriterTakesDensityAndDropsAlpha) {
  Bitmap b(8, 8, {0x00102030});
  // The fraction is cut, not rounded: 300.7 is read back as 300, as JFIF stores density in whole
  // numbers.
  QdImageMetadata options = {kQdImageMetadataDensity, 300.7};
  std::vector<uint8_t> bytes = Encoded([&](QdFileHandle *out, uint32_t *count) {
    return QdImageBitmapEncodeJpeg(b.bitmap, &options, out, count);
  });
  Decoded back(bytes);
  QdImageMetadata metadata;
  ASSERT_TRUE(back.loader()->getMetadata(&metadata));
  EXPECT_EQ(metadata.density, 300);
  ASSERT_TRUE(back.decode());
  ExpectNear(back.pixel(3, 3), 0xFF102030, "colour kept, alpha dropped");
}

TEST(ImageJpeg, FailuresGiveNoFrame) {
  JpegSpec spec;
  spec.width = spec.height = 64, spec.pixel = Quarters;
  std::vector<uint8_t> bytes = MakeJpeg(spec);
  // Half of the stream lacks the end of the picture data, and a partly filled picture must count
  // as a failure.
  std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
  Decoded cut(truncated);
  EXPECT_FALSE(cut.decode());

  // The frame header patched to 65500 × 65500 is refused once the header is read.
  std::vector<uint8_t> huge = bytes;
  // The baseline frame header. This works only while spec is not progressive, because a
  // progressive stream uses 0xFF 0xC2 instead.
  const uint8_t sof_marker[] = {0xFF, 0xC0};
  auto sof = std::search(huge.begin(), huge.end(), sof_marker, sof_marker + 2);
  ASSERT_NE(sof, huge.end());
  // After the marker come two length bytes and one precision byte, so the height is at offsets 5
  // and 6 and the width at 7 and 8; 0xFFDC is 65500. libjpeg itself still accepts that size by
  // default, so the refusal has to come from the engine's limits.
  sof[5] = sof[7] = 0xFF, sof[6] = sof[8] = 0xDC;
  Decoded big(huge);
  uint32_t width, height;
  EXPECT_FALSE(big.loader()->getGeometry(&width, &height));

  spec.progressive = true;
  std::vector<uint8_t> scans = MakeJpeg(spec);
  // Decoding the same bytes under the normal limits first shows that the stream is good, so the
  // later failure comes from the scan limit. libjpeg's simple progression writes 10 scans for a
  // colour picture, well over 2.
  Decoded progressive(scans);
  EXPECT_TRUE(progressive.decode());
  QdImageLimits limits = QdImageGetLimits();
  limits.maxJpegScans = 2;
  qd_image_test::ScopedLimits lowered(limits);
  Decoded stopped(scans);
  EXPECT_FALSE(stopped.decode());
}

}  // namespace
