// Image values over stand-in representations: images of paths (absolute, the default stack's,
// the current folder's), of the module's resources, of data and of pixels in the four formats;
// size, metadata, density and pixels; the limits on pixel sizes.
#include "tests/vm/canvas/canvas_fixture.h"
#include "tests/vm/canvas/pixel_image_rep.h"

namespace {

// gtest builds a new fixture object for each test, so the scope member is made afresh every time.
// Files, folders and flags that a test sets on it have to be set up again by the next test that
// needs them.
class CanvasImageTest : public CanvasTest {
 protected:
  QdTestImageScope scope_;
};

// The holder returned here owns the data. As a temporary argument it lives until the end of the
// whole call expression, so callers need not name it.
QdAutoRef<QdDataRef> Bytes(std::vector<uint8_t> bytes) {
  QdAutoRef<QdDataRef> data;
  EXPECT_TRUE(QdDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), &data));
  return data;
}

// Copies the bytes out, because the data is released when the holder goes at the end of the
// function. Where no data comes back the result is an empty vector, so a failed read shows up as a
// mismatch and not as a crash on a null pointer.
std::vector<uint8_t> PixelsOf(QdValueRef image) {
  QdAutoRef<QdDataRef> data;
  QdCanvasImageGetPixels(image, &data);
  if (!data) return {};
  return std::vector<uint8_t>(QdDataGetBytePtr(data),
                              QdDataGetBytePtr(data) + QdDataGetLength(data));
}

TEST_F(CanvasImageTest, ImagesOfPaths) {
  // The entry holds the width, the height, whether the metadata has a density, and that density.
  // The last number counts only when the flag is true, as in the density test below.
  scope_.images.files["/pictures/a.png"] = {10, 20, false, 0};
  QdTestValue first, second;
  QdCanvasImageMakeWithPath(QdTestString("/pictures/a.png"), &first);
  QdCanvasImageMakeWithPath(QdTestString("/pictures/a.png"), &second);
  ASSERT_NE(first.get(), nullptr);
  // Compares references, not contents: two makes from one path must give the very same value.
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(QdTestDescription(first), "<image 10x20>");
  uint32_t width = 0, height = 0;
  QdCanvasImageGetWidth(first, &width);
  QdCanvasImageGetHeight(first, &height);
  EXPECT_EQ(width, 10u);
  EXPECT_EQ(height, 20u);

  // A plain reference is enough for makes that are expected to fail, since there is nothing to
  // release. It starts as null and must still be null afterwards.
  QdValueRef none = nullptr;
  QdCanvasImageMakeWithPath(QdTestString("/pictures/missing.png"), &none);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(QdTestCaughtCanvasError(), "ImageRepReferencedError");

  // Relative paths: the stack's folder when the file is there, else the current folder.
  scope_.images.files["/stacks/b.png"] = {1, 2, false, 0};
  scope_.images.files["/current/c.png"] = {3, 4, false, 0};
  // Only b.png is listed as existing, and this list decides which folder is used. So "b.png"
  // becomes /stacks/b.png, 1x2, while "c.png" is not found beside the stack and becomes
  // /current/c.png, 3x4.
  scope_.paths.existing = {"/stacks/b.png"};
  QdTestValue in_stack, in_current;
  QdCanvasImageMakeWithPath(QdTestString("b.png"), &in_stack);
  QdCanvasImageMakeWithPath(QdTestString("c.png"), &in_current);
  EXPECT_EQ(QdTestDescription(in_stack), "<image 1x2>");
  EXPECT_EQ(QdTestDescription(in_current), "<image 3x4>");

  // An empty stack folder and a missing stack are different cases. With the folder empty, b.png no
  // longer leads to /stacks/b.png and the load fails as for any missing image; with no stack at
  // all the call fails with a generic error that says so.
  scope_.paths.stack_folder.clear();
  QdCanvasImageMakeWithPath(QdTestString("b.png"), &none);
  EXPECT_EQ(QdTestCaughtCanvasError(), "ImageRepReferencedError");
  scope_.paths.has_stack = false;
  QdCanvasImageMakeWithPath(QdTestString("b.png"), &none);
  EXPECT_EQ(QdTestCaughtCanvasError(), "zortavel.lang.GenericError: no default stack");
  EXPECT_EQ(none, nullptr);
}

TEST_F(CanvasImageTest, ResourceFilesJoinTheModulesFolder) {
  // The join leaves one slash between folder and file, however many the two sides bring: "r" and
  // "//a.png" give "r/a.png". An empty folder adds no slash, which would turn a relative path into
  // an absolute one, and the folder "/" keeps its own.
  const struct {
    const char *folder, *path, *joined;
  } joins[] = {{"r/", "/a.png", "r/a.png"}, {"r", "a.png", "r/a.png"}, {"r", "//a.png", "r/a.png"},
               {"", "/a.png", "a.png"},     {"r/", "", "r/"},          {"/", "a.png", "/a.png"}};
  for (const auto &j : joins) {
    QdAutoRef<QdStringRef> joined;
    ASSERT_TRUE(QdCanvasJoinResourcePath(QdTestString(j.folder), QdTestString(j.path), &joined));
    EXPECT_EQ(QdTestText(joined), j.joined) << j.folder << " " << j.path;
  }
  scope_.images.files["/module/resources/icon.png"] = {5, 5, false, 0};
  QdTestValue icon;
  QdCanvasImageMakeWithResourceFile(QdTestString("icon.png"), &icon);
  EXPECT_EQ(QdTestDescription(icon), "<image 5x5>");
  // With no module running there is no resource folder to join, and the same name that worked
  // above now gives the ordinary image error, not a generic one as for the missing stack.
  scope_.paths.module_running = false;
  QdValueRef none = nullptr;
  QdCanvasImageMakeWithResourceFile(QdTestString("icon.png"), &none);
  EXPECT_EQ(QdTestCaughtCanvasError(), "ImageRepReferencedError");
}

TEST_F(CanvasImageTest, ImagesOfDataAreNotDecodedWhenMade) {
  // The kind is picked from the leading bytes: Z, T, D and 0 give a vector, other data counts as
  // encoded. The two-byte value is only the start of that mark, so it checks that short data is
  // not taken for a vector.
  QdTestValue vector, encoded, short_data;
  QdCanvasImageMakeWithData(Bytes({'Z', 'T', 'D', 0}), &vector);
  QdCanvasImageMakeWithData(Bytes({1, 2, 3, 4}), &encoded);
  QdCanvasImageMakeWithData(Bytes({'Z', 'T'}), &short_data);
  EXPECT_EQ(QdCanvasImageGetImageRep(vector)->kind, QdCanvasImageRep::kVector);
  EXPECT_EQ(QdCanvasImageGetImageRep(encoded)->kind, QdCanvasImageRep::kEncoded);
  EXPECT_EQ(QdCanvasImageGetImageRep(short_data)->kind, QdCanvasImageRep::kEncoded);
  // What cannot be decoded shows up when the size is asked for.
  EXPECT_EQ(QdTestDescription(encoded), "<image>");
  // Starts at 7 so that the check below proves a failed getter leaves its out argument alone.
  uint32_t width = 7;
  QdCanvasImageGetWidth(encoded, &width);
  EXPECT_EQ(width, 7u);
  EXPECT_EQ(QdTestCaughtCanvasError(), "ImageRepGetGeometryError");
}

TEST_F(CanvasImageTest, PixelsInEachFormat) {
  // Two pixels, chosen so that the byte orders can be told apart. The first reads the same in both
  // directions, so it cannot separate format 3 from 0, or 1 from 2; the second comes out
  // differently in all four.
  const std::vector<uint8_t> bytes = {0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
  const struct {
    int32_t format;
    std::vector<uint8_t> out;
  } cases[] = {
      {3, bytes},
      {1, {0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00}},
      {0, {0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF}},
      {2, {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF}},
      {7, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  // Format 3 is the order the pixels are read back in, alpha first. Format 1 moves the last byte
  // of each pixel to the front, 0 reverses all four bytes, and 2 keeps the first and reverses the
  // other three: FF FF 00 00 becomes FF 00 00 FF. An unknown format such as 7 still makes an
  // image, with every byte 0.
  for (const auto &c : cases) {
    QdTestValue image;
    QdCanvasImageMakeWithPixelsInFormat(2, 1, Bytes(bytes), c.format, &image);
    EXPECT_EQ(PixelsOf(image), c.out) << c.format;
  }
  QdTestValue by_default;
  QdCanvasImageMakeWithPixels(2, 1, Bytes(bytes), &by_default);
  EXPECT_EQ(PixelsOf(by_default), bytes);
  // Missing bytes give opaque black.
  QdTestValue short_pixels;
  QdCanvasImageMakeWithPixels(2, 1, Bytes({0x80, 1, 2, 3}), &short_pixels);
  EXPECT_EQ(PixelsOf(short_pixels), (std::vector<uint8_t>{0x80, 1, 2, 3, 0xFF, 0, 0, 0}));
}

TEST_F(CanvasImageTest, PixelSizesAreChecked) {
  QdTestValue image;
  // Fractions are cut off, so 2.7 gives a width of 2. The empty data is no error, as missing bytes
  // are filled in.
  QdCanvasImageMakeWithPixelsWithSizeAsList(QdTestNumbers({2.7, 1}), Bytes({}), &image);
  uint32_t width = 0;
  QdCanvasImageGetWidth(image, &width);
  EXPECT_EQ(width, 2u);
  // A size needs exactly two numbers, and a single one is not used for both sides. Each must still
  // be positive once its fraction is cut, so 0.5 fails as 0 does, and 3e9 is more than a 32-bit
  // signed integer holds.
  for (const std::vector<double> &size :
       std::vector<std::vector<double>>{{0, 10}, {10}, {1, -1}, {0.5, 1}, {1, 1, 1}, {3e9, 1}}) {
    QdValueRef none = nullptr;
    QdCanvasImageMakeWithPixelsWithSizeAsList(QdTestNumbers(size), Bytes({}), &none);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(QdTestCaughtCanvasError(), "ImageSizeListFormatError") << size[0];
  }
  // The image made at the top is still held here, so the count is compared with this starting
  // value and not with zero.
  const int live = scope_.images.live;
  // The large sizes aim at overflow: 65536 x 65536 is 2^32 pixels, which wraps to 0 in 32 bits.
  // 32768 x 16385 is 536903680 pixels, or 2147614720 bytes at four each, which still fits an
  // unsigned 32-bit number but not a signed one.
  const struct {
    int32_t width, height;
  } refused[] = {{-1, 1}, {1, 0}, {65536, 65536}, {INT32_MAX, INT32_MAX}, {32768, 16385}};
  for (const auto &r : refused) {
    QdValueRef none = nullptr;
    QdCanvasImageMakeWithPixelsInFormat(r.width, r.height, Bytes({}), 3, &none);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(QdTestCaughtCanvasError(), "ImageRepPixelsError") << r.width;
  }
  // Nothing was made for any of them.
  EXPECT_EQ(scope_.images.live, live);
}

TEST_F(CanvasImageTest, MetadataAndDensity) {
  scope_.images.files["/plain.png"] = {1, 1, false, 0};
  scope_.images.files["/retina.png"] = {1, 1, true, 144};
  QdTestValue plain, retina;
  QdCanvasImageMakeWithPath(QdTestString("/plain.png"), &plain);
  QdCanvasImageMakeWithPath(QdTestString("/retina.png"), &retina);
  double density = 0;
  QdCanvasImageGetDensity(plain, &density);
  EXPECT_EQ(density, 72);
  QdCanvasImageGetDensity(retina, &density);
  EXPECT_EQ(density, 144);
  QdTestValue metadata;
  QdCanvasImageGetMetadata(plain, reinterpret_cast<QdArrayRef *>(&metadata));
  EXPECT_TRUE(QdArrayIsEmpty(static_cast<QdArrayRef>(metadata.get())));
  QdCanvasImageGetMetadata(retina, reinterpret_cast<QdArrayRef *>(&metadata));
  QdValueRef stored = nullptr;
  ASSERT_TRUE(QdArrayFetchValue(static_cast<QdArrayRef>(metadata.get()), false, QdNAME("density"),
                                &stored));
  EXPECT_EQ(QdNumberFetchAsReal(static_cast<QdNumberRef>(stored)), 144);

  // The two getters treat refused metadata differently: the density falls back to 72, the value
  // used when none is recorded, while asking for the metadata itself is an error and stores
  // nothing.
  scope_.images.refuse_metadata = true;
  QdCanvasImageGetDensity(retina, &density);
  EXPECT_EQ(density, 72);
  QdValueRef none = nullptr;
  QdCanvasImageGetMetadata(retina, reinterpret_cast<QdArrayRef *>(&none));
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(QdTestCaughtCanvasError(), "ImageRepGetMetadataError");
  // A frame that cannot be locked.
  QdCanvasImageGetPixels(retina, reinterpret_cast<QdDataRef *>(&none));
  EXPECT_EQ(QdTestCaughtCanvasError(), "ImageRepLockError");
}

TEST_F(CanvasImageTest, TheLastImageReleasesItsRepresentation) {
  const int live = scope_.images.live;
  {
    // The inner block holds the only reference, so leaving it must bring the count back down.
    QdTestValue image;
    QdCanvasImageMakeWithPixels(1, 1, Bytes({1, 2, 3, 4}), &image);
    EXPECT_EQ(scope_.images.live, live + 1);
  }
  EXPECT_EQ(scope_.images.live, live);
}

}  // namespace
