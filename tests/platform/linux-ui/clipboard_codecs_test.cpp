// The transfer codecs (file-drop lists, the HTML block, BMP files), the drag-image and
// clipboard DIBs, and the conversions to and from the desktop's MIME forms.
#include "platform/linux-ui/clipboard_codecs.h"
#include "platform/linux-ui/clipboard_images.h"
#include "platform/linux-ui/clipboard_transfer.h"
#include "platform/linux-ui/linux_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "tests/platform/linux-ui/clipboard_support.h"

namespace {

// Borrows the string's storage, so the pointer is good only while the string lives; a temporary
// passed in a call lasts to the end of that statement.
const uint8_t *Bytes(const std::string &text) {
  return reinterpret_cast<const uint8_t *>(text.data());
}

// Low byte first, as the headers store their numbers: 138 gives 8A 00 00 00. The braced list keeps
// the zero bytes, which a C string would end at.
std::string U32(uint32_t value) {
  return std::string({char(value), char(value >> 8), char(value >> 16), char(value >> 24)});
}

// Five 4-byte words, 20 bytes in all: where the paths start, three words left zero, and the flag
// for two-byte characters. An offset of 20 therefore means the paths follow at once.
std::string FileListHeader(uint32_t offset, bool wide) {
  return U32(offset) + U32(0) + U32(0) + U32(0) + U32(wide ? 1 : 0);
}

// Reads the ten digits after each key, looking only in the first 105 bytes so that markup in the
// block cannot match. Going through a number drops the leading zeros, so 0000000105 becomes "105
// ".
std::string Offsets(const std::string &block) {
  const std::string head = block.substr(0, 105);
  std::string digits;
  for (const char *key : {"StartHTML:", "EndHTML:", "StartFragment:", "EndFragment:"}) {
    const size_t at = head.find(key) + strlen(key);
    digits += std::to_string(std::stoll(head.substr(at, 10))) + " ";
  }
  return digits;
}

TEST(ClipboardCodecsTest, FileListEncodesAsDropHeaderAndWideNulSeparatedPaths) {
  QdAutoRef<QdDataRef> data;
  ASSERT_TRUE(QdClipboardEncodeFileList(ClipString("a\nb"), &data));
  const std::string bytes(reinterpret_cast<const char *>(QdDataGetBytePtr(data)),
                          QdDataGetLength(data));
  // The ten bytes are 'a', a wide NUL, 'b', a wide NUL and the wide NUL that closes the list. The
  // length is given because the literal has NULs inside it.
  EXPECT_EQ(bytes, FileListHeader(20, true) + std::string("a\0\0\0b\0\0\0\0\0", 10));

  QdAutoRef<QdStringRef> paths;
  ASSERT_TRUE(QdClipboardDecodeFileList(Bytes(bytes), bytes.size(), &paths));
  EXPECT_EQ(ClipText(paths), "a\nb");
}

TEST(ClipboardCodecsTest, FileListDecodingStaysInsideTheData) {
  // Each list is the header plus the bytes given, so its size decides what is in range: offset 20
  // in 20 bytes is the end, 21 is past it. 0xFFFFFFF0 must be refused without wrapping, since
  // adding 16 to it in 32 bits gives 0. The last case is shorter than the header itself.
  struct Case {
    std::string bytes;
    bool decodes;
    std::string paths;
  } cases[] = {
      // Narrow text, native code page.
      {FileListHeader(20, false) + std::string("/tmp/x\0/y\xe9\0\0", 12), true, "/tmp/x\n/y\xc3\xa9"},
      // No closing NULs: the list ends where the data does.
      {FileListHeader(20, true) + std::string("a\0\0\0b\0", 6), true, "a\nb"},
      // An odd trailing byte of a wide list is not a character.
      {FileListHeader(20, true) + std::string("a\0b", 3), true, "a"},
      // An offset at the very end gives no paths; one past it is refused.
      {FileListHeader(20, true), true, ""},
      {FileListHeader(21, true), false, ""},
      {FileListHeader(0xFFFFFFF0, true) + "abcd", false, ""},
      {std::string("\x14\0\0\0", 4), false, ""},
  };
  for (const Case &c : cases) {
    QdAutoRef<QdStringRef> paths;
    EXPECT_EQ(QdClipboardDecodeFileList(Bytes(c.bytes), c.bytes.size(), &paths), c.decodes)
        << c.paths;
    // The paths are compared only after a successful decode; a refusal promises nothing about
    // them.
    if (c.decodes) {
      EXPECT_EQ(ClipText(paths), c.paths);
    }
  }
}

TEST(ClipboardCodecsTest, EmptyHtmlFragmentMakesTheFixedOffsetsAndDecodesToTheDocument) {
  std::string block;
  ASSERT_TRUE(QdClipboardEncodeHtmlBlock(nullptr, 0, &block));
  EXPECT_EQ(block.size(), 171u);
  // The header takes 105 bytes and the markup before the fragment 33, so the fragment starts at
  // 138. With nothing in it, it also ends there, and the 33 bytes of closing markup bring the end
  // to 171.
  EXPECT_EQ(Offsets(block), "105 171 138 138 ");
  const std::string document = QdClipboardDecodeHtmlBlock(Bytes(block), block.size());
  EXPECT_EQ(document.size(), 66u);
  EXPECT_EQ(document, "<html><body><!--StartFragment --><!--EndFragment --></body></html>");

  const std::string html = "<b>x</b>";
  // The same string is passed again and must be replaced, not appended to. Eight bytes of fragment
  // move only the two ends: 138 + 8 = 146 and 171 + 8 = 179.
  ASSERT_TRUE(QdClipboardEncodeHtmlBlock(Bytes(html), html.size(), &block));
  EXPECT_EQ(Offsets(block), "105 179 138 146 ");
  EXPECT_EQ(block.substr(138, 8), html);
}

TEST(ClipboardCodecsTest, HtmlOffsetsAreClampedToTheBlock) {
  const std::string body = "<p>hello</p>";
  // A decoded value of "*" stands for the whole block, header included, which is what a start
  // clamped to 0 and an end clamped to the size select. Two negative offsets both become 0 and
  // select nothing. Keys match in either case and a lone CR ends a line: bytes 3 to 5 of
  // "starthtml" are "rt". If either offset is absent, the result is empty.
  struct Case {
    std::string header;
    std::string decoded;
  } cases[] = {
      {"Version:0.9\r\nStartHTML:0000000000\r\nEndHTML:9999999999\r\n", "*"},
      {"StartHTML:-50\nEndHTML:-7\n", ""},
      {"StartHTML:-50\r\nEndHTML:99999\r\n", "*"},
      {"starthtml:3\rENDHTML:5\r", "rt"},
      {"EndHTML:0000000010\r\n", ""},
      {"StartHTML:0000000000\r\n", ""},
      // A '<' before any ':' ends the header before EndHTML is read.
      {"StartHTML:0\r\n<EndHTML:5\r\n", ""},
  };
  for (const Case &c : cases) {
    const std::string block = c.header + body;
    const std::string expected = c.decoded == "*" ? block : c.decoded;
    EXPECT_EQ(QdClipboardDecodeHtmlBlock(Bytes(block), block.size()), expected) << c.header;
  }
}

TEST(ClipboardCodecsTest, BmpFilesWrapDibsWithTheComputedPixelOffset) {
  // The file header is 14 bytes, so a file of just that length has no DIB in it, and one of 16
  // gives its last two bytes.
  EXPECT_EQ(QdClipboardDecodeBmpFile(Bytes("BM012345678901"), 14), "");
  EXPECT_EQ(QdClipboardDecodeBmpFile(Bytes("BM012345678901xy"), 16), "xy");

  // Builds a bare DIB header with no pixels, setting only the fields that the pixel offset depends
  // on: size at 0, bits per pixel at 14, compression at 16 and the colour count at 32. One byte is
  // enough for the bits, as the cases stay at 32 or below.
  auto header = [](uint32_t size, uint16_t bits, uint32_t compression, uint32_t colours) {
    std::string dib(size, '\0');
    dib.replace(0, 4, U32(size));
    dib[14] = char(bits);
    dib.replace(16, 4, U32(compression));
    if (size >= 36) dib.replace(32, 4, U32(colours));
    return dib;
  };
  // The offset is 14 plus the header plus whatever lies between header and pixels. At 8 bits a
  // colour count of 0 means 256 entries of 4 bytes, 1024 in all, while 16 entries take 64.
  // Compression 3 puts three 4-byte masks after a 40-byte header, but a 108-byte header already
  // contains them: 14 + 108 = 122.
  struct Case {
    std::string dib;
    uint32_t offset;
  } cases[] = {
      {header(124, 32, 0, 0), 138},
      {header(40, 24, 0, 0), 54},
      {header(40, 8, 0, 0), 54 + 1024},
      {header(40, 8, 0, 16), 54 + 64},
      {header(40, 32, 3, 0), 54 + 12},
      {header(108, 32, 3, 0), 122},
  };
  for (const Case &c : cases) {
    std::string bmp;
    ASSERT_TRUE(QdClipboardEncodeBmpFile(Bytes(c.dib), c.dib.size(), &bmp));
    EXPECT_EQ(bmp.size(), c.dib.size() + 14);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(bmp.substr(2, 4), U32(uint32_t(c.dib.size() + 14)));
    // The offset comes from the header fields alone: the 8-bit case expects 1078 although its file
    // has only 54 bytes.
    EXPECT_EQ(bmp.substr(10, 4), U32(c.offset)) << c.dib.size();
    EXPECT_EQ(QdClipboardDecodeBmpFile(Bytes(bmp), bmp.size()), c.dib);
  }
}

// The raster points into the vector, which must outlive it and not be resized meanwhile. Rows have
// no padding, and the height is the pixel count over the width, so the count must be a multiple of
// the width.
QdGRaster Raster(std::vector<uint32_t> &pixels, uint32_t width) {
  return QdGRaster{kQdGRasterFormatPremultipliedARGB, width, uint32_t(pixels.size() / width),
                   width * 4, pixels.data()};
}

// Copies the four bytes out, because an offset into a string need not be aligned for a uint32_t.
// It serves for header fields as well as pixels.
uint32_t PixelAt(const std::string &dib, size_t at) {
  uint32_t pixel;
  memcpy(&pixel, dib.data() + at, 4);
  return pixel;
}

// Pixels are premultiplied, so compositing over white adds 255 - alpha to each channel. For
// 0x80800000 that is 0x7F: red 0x80 + 0x7F = 0xFF, green and blue 0x7F.
TEST(ClipboardImagesTest, ColourKeyedDragPixelsCompositeEachChannelOverWhite) {
  struct Case {
    uint32_t pixel, keyed;
  } cases[] = {
      {0x00000000, 0x00010101},  // transparent: the key
      {0xFF010101, 0x00020202},  // would match the key
      {0xFF102030, 0x00102030},  // opaque keeps its colour
      {0x80800000, 0x00FF7F7F},  // partial alpha: no borrow from the next channel
      {0x80000080, 0x007F7FFF},
  };
  for (const Case &c : cases) EXPECT_EQ(QdImageDragPixelColorKeyed(c.pixel), c.keyed) << c.pixel;

  std::vector<uint32_t> pixels = {0x00000000, 0xFF010101, 0xFF102030, 0x80800000};
  std::string dib;
  ASSERT_TRUE(QdImageBitmapToDragDib(Raster(pixels, 2), false, &dib));
  ASSERT_EQ(dib.size(), 40u + 16);
  EXPECT_EQ(PixelAt(dib, 0), 40u);
  EXPECT_EQ(int32_t(PixelAt(dib, 8)), -2);  // top-down
  // Rows are stored top-down, so pixel i of the raster is at 40 + 4 * i.
  EXPECT_EQ(PixelAt(dib, 40), 0x00010101u);
  EXPECT_EQ(PixelAt(dib, 44), 0x00020202u);
  EXPECT_EQ(PixelAt(dib, 48), 0x00102030u);

  ASSERT_TRUE(QdImageBitmapToDragDib(Raster(pixels, 2), true, &dib));
  ASSERT_EQ(dib.size(), 108u + 16);
  EXPECT_EQ(PixelAt(dib, 52), 0xFF000000u);
  EXPECT_EQ(PixelAt(dib, 108 + 12), 0x80800000u);  // alpha kept
}

TEST(ClipboardImagesTest, Dib24PadsRowsAndCompositesPremultipliedPixels) {
  std::vector<uint32_t> pixels(10, 0xFF000000);
  pixels[0] = 0x80808080;  // half-transparent white stays white, not grey
  pixels[5] = 0x00000000;
  pixels[6] = 0xFF112233;
  std::string dib;
  ASSERT_TRUE(QdClipboardBitmapToDib24(Raster(pixels, 5), &dib));
  // Five pixels of 3 bytes make 15, padded to 16 a row; two rows and the 40-byte header give 72.
  ASSERT_EQ(dib.size(), 72u);
  EXPECT_EQ(PixelAt(dib, 4), 5u);
  EXPECT_EQ(PixelAt(dib, 8), 2u);  // bottom-up
  EXPECT_EQ(dib[14], 24);
  // The bitmap's last row comes first: transparent, then 0x112233 as blue, green, red.
  EXPECT_EQ(dib.substr(40, 6), std::string("\xFF\xFF\xFF\x33\x22\x11", 6));
  // The second stored row, at 40 + 16, is the bitmap's first. Its half-transparent white gives
  // 0x80 + 0x7F = 0xFF in each channel.
  EXPECT_EQ(dib.substr(56, 3), std::string("\xFF\xFF\xFF", 3));

  ASSERT_TRUE(QdClipboardBitmapToDibV5(Raster(pixels, 5), &dib));
  ASSERT_EQ(dib.size(), 124u + 40);
  EXPECT_EQ(PixelAt(dib, 56), 0x57696E20u);
  // Rows are bottom-up here too, so pixels[6] is the second stored pixel and pixels[0] comes after
  // one row of 20 bytes, with its alpha untouched.
  EXPECT_EQ(PixelAt(dib, 124 + 4), 0xFF112233u);
  EXPECT_EQ(PixelAt(dib, 124 + 20), 0x80808080u);
}

TEST(ClipboardTransferTest, FormsTravelAsTheirMimeTypesAndBack) {
  std::string out, back;
  const std::string utf16("h\0\xe9\0", 4);
  ASSERT_TRUE(QdClipboardExportForDesktop("CF_UNICODETEXT", Bytes(utf16), 4, &out));
  EXPECT_EQ(out, "h\xc3\xa9");
  ASSERT_TRUE(QdClipboardImportFromDesktop("CF_UNICODETEXT", Bytes(out), out.size(), &back));
  EXPECT_EQ(back, utf16);
  // Runs of ASCII between two-, three- and four-byte characters and a lone surrogate, which
  // has no UTF-8 form and goes as U+FFFD, so the desktop gets well-formed text.
  const std::string mixed("a\0\xe9\0\xac\x20\x3d\xd8\x00\xde" "b\0\x00\xd8" "c\0", 16);
  ASSERT_TRUE(QdClipboardExportForDesktop("CF_UNICODETEXT", Bytes(mixed), mixed.size(), &out));
  // The literals are split before "b" and "c" because those letters would otherwise be read as
  // more hex digits of the escape.
  EXPECT_EQ(out, "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80" "b\xef\xbf\xbd" "c");
  // Long runs of other text, a pair at each offset around the converter's blocks: the pair
  // still makes one four-byte character.
  for (size_t before : {254u, 255u, 256u, 511u, 700u}) {
    // With 255 units before it, the pair takes units 255 and 256, and with 511 units 511 and 512;
    // 254 and 256 put it wholly on one side. The closing z shows that conversion goes on correctly
    // after the pair.
    std::string units, expected;
    for (size_t i = 0; i < before; ++i) {
      units += std::string("\xe9\0", 2);
      expected += "\xc3\xa9";
    }
    units += std::string("\x3d\xd8\x00\xdez\0", 6);
    expected += "\xf0\x9f\x98\x80z";
    ASSERT_TRUE(QdClipboardExportForDesktop("CF_UNICODETEXT", Bytes(units), units.size(), &out));
    EXPECT_EQ(out, expected) << before;
  }

  QdAutoRef<QdDataRef> list;
  ASSERT_TRUE(QdClipboardEncodeFileList(ClipString("/tmp/a b\n/c"), &list));
  ASSERT_TRUE(QdClipboardExportForDesktop("CF_HDROP", QdDataGetBytePtr(list),
                                          QdDataGetLength(list), &out));
  EXPECT_EQ(out, "file:///tmp/a%20b\r\nfile:///c\r\n");
  // Only the file URIs become paths; the comment line and the http address are passed over.
  const std::string uris = "# comment\r\nhttp://x/y\r\n" + out;
  ASSERT_TRUE(QdClipboardImportFromDesktop("CF_HDROP", Bytes(uris), uris.size(), &back));
  QdAutoRef<QdStringRef> paths;
  ASSERT_TRUE(QdClipboardDecodeFileList(Bytes(back), back.size(), &paths));
  EXPECT_EQ(ClipText(paths), "/tmp/a b\n/c");

  const std::string html = "<i>x</i>";
  ASSERT_TRUE(QdClipboardImportFromDesktop("HTML Format", Bytes(html), html.size(), &back));
  // The export drops the offset header but returns the whole document around the fragment, so the
  // round trip adds the markup to what was imported.
  ASSERT_TRUE(QdClipboardExportForDesktop("HTML Format", Bytes(back), back.size(), &out));
  EXPECT_EQ(out, "<html><body><!--StartFragment --><i>x</i><!--EndFragment --></body></html>");
}

}  // namespace
