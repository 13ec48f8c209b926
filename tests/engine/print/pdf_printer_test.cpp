// Printing to PDF: the printer type, what the recording becomes in the writer's operations,
// glyph clusters, and whole files checked with the poppler tools.
#include <cairo.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
// jpeglib.h needs the standard headers before it.
#include <jpeglib.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/print/custom_meta_context.h"
#include "engine/print/custom_meta_paint.h"
#include "engine/print/pdf_paints.h"
#include "engine/print/print.h"
#include "engine/print/print_dashes.h"
#include "engine/print/print_text_layout.h"
#include "engine/script/script.h"
#include "tests/engine/print/print_test_support.h"

namespace {

// Records what the context asks of the writer.
class SpyWriter final : public QdPrintLibraryPrinter {
 public:
  // One line of text per recorded call, in call order, so a test can compare a whole rendering
  // with one list. Document and page calls return success without leaving an entry.
  std::vector<std::string> calls;
  // The spy lives on the test's stack, so there is nothing to free.
  void destroy() override {}
  // The two limits tell the context what it may hand over as it is: paints up to type 1 and images
  // up to type 3.
  bool canPaint(const QdPrintLibraryPaint &paint) override { return paint.type <= 1; }
  bool canDrawImage(uint32_t type) override { return type <= 3; }
  // Recorded as well as answered, so the expected list also proves that the context asks before it
  // opens a group. std::to_string prints six decimals, which is why full opacity reads 1.000000.
  bool canGroup(const QdPrintLibraryGroup &group) override {
    calls.push_back("canGroup " + std::to_string(group.blendMode) + " " +
                    std::to_string(group.opacity));
    return true;
  }
  const char *getError() override { return nullptr; }
  bool beginDocument(const QdPrintLibraryDocument &) override { return true; }
  void cancelDocument() override {}
  bool endDocument() override { return true; }
  bool beginPage(const QdPrintLibraryPage &) override { return true; }
  bool endPage() override { return true; }
  bool beginGroup(const QdPrintLibraryGroup &group) override {
    calls.push_back("group " + std::to_string(group.blendMode));
    return true;
  }
  bool endGroup() override {
    calls.push_back("end group");
    return true;
  }
  bool fillPath(const QdPrintLibraryPath &path, bool, const QdPrintLibraryPaint &,
                const QdPrintLibraryTransform &, const QdPrintLibraryRect &) override {
    // Only the path's commands are kept. Coordinates, paint, transform and clip are left out, so
    // the expected strings do not depend on where the card stands on the page.
    calls.push_back("fill" + Commands(path));
    return true;
  }
  bool strokePath(const QdPrintLibraryPath &path, const QdPrintLibraryStroke &,
                  const QdPrintLibraryPaint &, const QdPrintLibraryTransform &,
                  const QdPrintLibraryRect &) override {
    calls.push_back("stroke" + Commands(path));
    return true;
  }
  bool drawImage(const QdPrintLibraryImage &image, const QdPrintLibraryTransform &,
                 const QdPrintLibraryRect &) override {
    calls.push_back("image " + std::to_string(image.type));
    return true;
  }
  bool drawGlyphs(const QdPrintGlyph *, uint32_t, const char *, uint32_t, const uint32_t *,
                  const QdPrintLibraryFont &, const QdPrintLibraryPaint &,
                  const QdPrintLibraryTransform &, const QdPrintLibraryRect &) override {
    calls.push_back("glyphs");
    return true;
  }
  bool makeAnchor(QdPrintLibraryPoint, const char *) override { return true; }
  bool makeLink(const QdPrintLibraryRect &, const char *url, uint32_t) override {
    calls.push_back(std::string("link ") + url);
    return true;
  }
  bool makeBookmark(QdPrintLibraryPoint, const char *, uint32_t, bool) override { return true; }

 private:
  // A path carries no command count: the list runs up to kQdPrintPathEnd, which is written out too
  // before the loop returns. A path without that terminator would be read past its end. An open
  // line of two points gives " 2 3 0".
  static std::string Commands(const QdPrintLibraryPath &path) {
    std::string text;
    for (const uint32_t *c = path.commands;; ++c) {
      text += " " + std::to_string(*c);
      if (*c == kQdPrintPathEnd) return text;
    }
  }
};

// A JPEG of one flat colour, in RGB or in CMYK.
std::vector<uint8_t> FlatJpeg(bool cmyk) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // The error handler has to be in place before jpeg_create_compress, which may already report
  // through it.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  // A null buffer and size 0 make jpeg_mem_dest allocate the memory itself. It then belongs to the
  // caller, hence the free() below.
  unsigned char *buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = 8, info.image_height = 4;
  // The component count and the colour space must be set before jpeg_set_defaults, which picks the
  // file's own colour space and sampling from them.
  info.input_components = cmyk ? 4 : 3;
  info.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  // One row of eight pixels, 24 bytes for RGB or 32 for CMYK, is fed in for each of the four
  // lines.
  std::vector<uint8_t> row(8 * size_t(info.input_components), 0x80);
  for (uint32_t y = 0; y < 4; ++y) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The buffer may be replaced while it grows, and pointer and size are final only after
  // jpeg_finish_compress. So the bytes are copied here, then the buffer is freed.
  std::vector<uint8_t> bytes(buffer, buffer + size);
  free(buffer);
  return bytes;
}

// JPEG bytes decode for Cairo and stay attached for the document to embed; bytes the writer
// cannot decode, or whose picture is larger than the writer takes, are refused without an
// error, so the pixels can go instead.
TEST(PdfPrinter, ImageFilesDecodeOrAreRefusedWithoutAnError) {
  const std::vector<uint8_t> rgb = FlatJpeg(false), cmyk = FlatJpeg(true);
  QdPrintLibraryImage image = {kQdPrintImageJpeg, 0, 8, 4, rgb.data(), uint32_t(rgb.size())};
  cairo_surface_t *surface = QdPdfEncodedPixelsCreate(image);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(surface), 8);
  const unsigned char *kept = nullptr;
  unsigned long length = 0;
  // Cairo puts data attached under this type into a PDF unchanged, instead of compressing the
  // decoded pixels again. It reports length 0 when nothing is attached, so the length is asserted
  // before memcmp reads the bytes.
  cairo_surface_get_mime_data(surface, CAIRO_MIME_TYPE_JPEG, &kept, &length);
  ASSERT_EQ(length, rgb.size());
  EXPECT_EQ(memcmp(kept, rgb.data(), length), 0);
  cairo_surface_destroy(surface);

  // Begins like a JPEG but has no usable content after that. It is tried below as a PNG too, where
  // not even the opening bytes fit.
  const uint8_t garbage[] = {0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3};
  // Headers asking for a picture of 40000 by 40000: refused before anything of that size is
  // allocated.
  std::vector<uint8_t> huge = rgb;
  // Looks for the baseline frame header, marker FF C0. Two bytes of length and one of precision
  // follow the marker, so the height sits at i + 5 and the width at i + 7, high byte first; 0x9C40
  // is 40000. The bound i + 8 < size keeps the furthest write inside the file.
  for (size_t i = 0; i + 8 < huge.size(); ++i) {
    if (huge[i] != 0xFF || huge[i + 1] != 0xC0) continue;
    huge[i + 5] = huge[i + 7] = 0x9C;
    huge[i + 6] = huge[i + 8] = 0x40;
    break;
  }
  const uint8_t hugePng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13,
                             'I',  'H', 'D', 'R', 0, 0, 0x9C, 0x40, 0, 0, 0x9C, 0x40,
                             8,    6,   0,   0,   0, 0, 0, 0, 0};
  const struct {
    uint32_t type;
    const uint8_t *bytes;
    size_t size;
  } refused[] = {{kQdPrintImageJpeg, cmyk.data(), cmyk.size()},
                 {kQdPrintImageJpeg, garbage, sizeof garbage},
                 {kQdPrintImagePng, garbage, sizeof garbage},
                 {kQdPrintImageJpeg, huge.data(), huge.size()},
                 {kQdPrintImagePng, hugePng, sizeof hugePng}};
  // One writer takes all five pictures in turn, so an error left behind by any of them would show
  // in the getError check.
  QdPrintLibraryPrinter *writer = QdCustomPrinterCreate();
  for (const auto &c : refused) {
    QdPrintLibraryImage bad = {c.type, 0, 8, 4, c.bytes, uint32_t(c.size)};
    EXPECT_EQ(QdPdfEncodedPixelsCreate(bad), nullptr);
    // The refusal is a plain false. getError staying null is what lets a caller fall back to
    // pixels without the whole job counting as failed.
    EXPECT_FALSE(writer->drawImage(bad, {1, 0, 0, 1, 0, 0}, {0, 0, 8, 4}));
    EXPECT_EQ(writer->getError(), nullptr);
  }
  // The writer is given back through destroy(), not with delete.
  writer->destroy();
}

TEST(PdfPrinter, OnlyThePdfTypeMakesAPrinter) {
  QdCustomPrinter *printer = nullptr;
  // An unknown type gives false, and the test deletes no printer for it.
  EXPECT_FALSE(QdCustomPrinterCreateForType("ps", "/tmp/x.ps", {}, nullptr, &printer));
  // The type is given in capitals here and in small letters in the file tests, and both must work.
  ASSERT_TRUE(QdCustomPrinterCreateForType("PDF", "/tmp/x.pdf", {}, nullptr, &printer));
  EXPECT_EQ(printer->getName(), "PDF");
  EXPECT_EQ(printer->getOutputKind(), kQdPrinterOutputFile);
  // The caller owns the printer it was given.
  delete printer;
}

TEST(PdfPrinter, MarksBecomeTheWritersOperations) {
  SpyWriter spy;
  QdCustomMetaContext ctx({0, 0, 100, 100}, &spy);
  const QdPoint line[] = {{1, 1}, {20, 1}};
  // Two points with no closing segment: expected as a move, one line and the end, "2 3 0".
  ctx.drawLines(line, 2, false);
  // The multiply ink keeps this group from being dissolved, so the writer is first asked whether
  // it can do it and then sees the group open, the fill and the close.
  ctx.setFunction(kQdInkBlendMultiply);
  ctx.begin(false);
  ctx.setFunction(kQdInkSrcCopy);
  ctx.fillRect({0, 0, 10, 10}, false);
  ctx.end();
  // An opaque image: drawn as it is, so the card needs no raster.
  QdGContextRef source = nullptr;
  ASSERT_TRUE(QdGContextCreate(4, 4, false, &source));
  QdGImageRef image = nullptr;
  ASSERT_TRUE(QdGContextCopyImage(source, &image));
  QdGContextRelease(source);
  QdImageDescriptor descriptor = {};
  descriptor.image = image;
  ctx.drawImage(descriptor, 0, 0, 4, 4, 50, 50);
  QdGImageRelease(image);
  QdAutoRef<QdStringRef> url;
  ASSERT_TRUE(QdStringCreateWithCString("https://example.com/", &url));
  ctx.drawLink(url, {0, 0, 10, 10});
  // Must come before render, since it says where the card goes: the 100 by 100 area moves to (72,
  // 72) on a page of 612 by 792 points, without scaling.
  ctx.setMapping({0, 0, 100, 100}, {72, 72, 172, 172}, {0, 0, 612, 792});
  ctx.render();
  EXPECT_FALSE(ctx.hasFailed());
  // The operations must come out in drawing order, and each exactly once. The filled rectangle
  // reads as a move, three lines, a close and the end: 2 3 3 3 1 0.
  EXPECT_EQ(spy.calls, (std::vector<std::string>{"stroke 2 3 0", "canGroup 12 1.000000", "group 12",
                                                 "fill 2 3 3 3 1 0", "end group", "image 1",
                                                 "link https://example.com/"}));
}

TEST(PdfPrinter, EveryUtf8ByteCarriesTheClusterOfItsCharacter) {
  std::string text;
  std::vector<uint32_t> clusters;
  // One glyph starts at unit 0, and its character takes two bytes in UTF-8, so both bytes get
  // cluster 0.
  QdPrintClustersForText(u"\u00e9", 1, {0}, &text, &clusters);
  EXPECT_EQ(text, "\xc3\xa9");
  EXPECT_EQ(clusters, (std::vector<uint32_t>{0, 0}));
  // A pair of surrogates advances two units; a ligature's characters share its cluster.
  QdPrintClustersForText(u"a\U0001F600fi", 5, {0, 1, 3}, &text, &clusters);
  // In UTF-16 the units are a = 0, the emoji = 1 and 2, f = 3 and i = 4. The glyphs start at 0, 1
  // and 3, so i falls back to 3. In UTF-8 that makes 1 + 4 + 1 + 1 = 7 entries, the emoji
  // repeating its 1 four times.
  EXPECT_EQ(clusters, (std::vector<uint32_t>{0, 1, 1, 1, 1, 3, 3}));

  QdPrintTextLayout layout;
  ASSERT_TRUE(layout.layOut(u"d\u00e9j\u00e0", 4, nullptr));
  ASSERT_FALSE(layout.getRuns().empty());
  // A reference into the layout, so the layout has to outlive it.
  const QdPrintGlyphRun &run = layout.getRuns()[0];
  EXPECT_EQ(run.text, "d\xc3\xa9j\xc3\xa0");
  // Clusters count UTF-16 units of the input, not bytes of the text: the third letter is cluster 2
  // although it is the fourth byte.
  EXPECT_EQ(run.clusters, (std::vector<uint32_t>{0, 1, 1, 2, 3, 3}));
  EXPECT_EQ(run.glyphs.size(), 4u);
}

// The writer keeps the text behind the glyphs only when each run's glyphs come in the order of
// its text: right-to-left glyphs go from right to left, and a ligature's glyph takes the
// cluster of its first character.
TEST(PdfPrinter, EveryRunsGlyphsFollowItsText) {
  struct Case {
    std::u16string text;
    size_t runs;
  };
  // The expected runs come from changes of direction or of face: Latin then Hebrew gives two, two
  // Arabic words stay together as one, and Latin then Japanese gives two.
  const Case cases[] = {{u"ab \u05d0\u05d1\u05d2", 2},
                        {u"\u0644\u0627 \u0633\u0644\u0645", 1},
                        {u"Latin \u65e5\u672c\u8a9e", 2}};
  for (const Case &c : cases) {
    QdPrintTextLayout layout;
    ASSERT_TRUE(layout.layOut(c.text.data(), uint32_t(c.text.size()), nullptr));
    EXPECT_EQ(layout.getRuns().size(), c.runs);
    std::string text;
    for (const QdPrintGlyphRun &run : layout.getRuns()) {
      text += run.text;
      // One cluster for each UTF-8 byte, which is what allows a byte of the text to be matched to
      // its glyph.
      ASSERT_EQ(run.clusters.size(), run.text.size());
      ASSERT_FALSE(run.glyphs.empty());
      // Equal neighbours are allowed, because several glyphs can belong to one character; a step
      // backwards would break the order of the text.
      for (size_t g = 1; g < run.glyphs.size(); ++g)
        EXPECT_LE(run.glyphs[g - 1].cluster, run.glyphs[g].cluster);
      // A glyph may name only clusters that also occur in the run's text, otherwise it would
      // belong to no character.
      for (const QdPrintGlyph &glyph : run.glyphs)
        EXPECT_NE(std::find(run.clusters.begin(), run.clusters.end(), glyph.cluster),
                  run.clusters.end());
    }
    // The right-to-left text follows the left-to-right one, so the runs' texts join up.
    std::string whole;
    // Needed only to fill the parameter; this call is made for the UTF-8 form of the whole text,
    // so no glyph starts are passed.
    std::vector<uint32_t> clusters;
    QdPrintClustersForText(c.text.data(), uint32_t(c.text.size()), {}, &whole, &clusters);
    EXPECT_EQ(text, whole);
  }
  QdPrintTextLayout hebrew;
  ASSERT_TRUE(hebrew.layOut(u"\u05d0\u05d1\u05d2", 3, nullptr));
  ASSERT_EQ(hebrew.getRuns().size(), 1u);
  const std::vector<QdPrintGlyph> &glyphs = hebrew.getRuns()[0].glyphs;
  ASSERT_EQ(glyphs.size(), 3u);
  // The first letter's glyph stands furthest to the right although it comes first in the list: the
  // order follows the text, and the positions run leftwards.
  EXPECT_GT(glyphs[0].x, glyphs[2].x);
  EXPECT_EQ(glyphs[0].cluster, 0u);
  QdPrintTextLayout lamAlef;
  ASSERT_TRUE(lamAlef.layOut(u"\u0644\u0627", 2, nullptr));
  ASSERT_EQ(lamAlef.getRuns().size(), 1u);
  const QdPrintGlyphRun &ligature = lamAlef.getRuns()[0];
  ASSERT_EQ(ligature.glyphs.size(), 1u);
  // Two letters of two bytes each become a single glyph, so all four bytes point to cluster 0.
  EXPECT_EQ(ligature.clusters, (std::vector<uint32_t>{0, 0, 0, 0}));
}

// A gradient record becomes the writer's gradient with its stops as fractions and the unit
// square mapped onto its three points; a pattern hands over its image placed at its origin.
TEST(PdfPrinter, FillRecordsBecomeGradientAndPatternPaints) {
  // Stop offsets run from 0 to 65535 and colours are 8-bit ARGB. The writer wants fractions, so
  // 65535 becomes 1.0 and an alpha of 0x80 becomes 128 / 255.
  const QdGradientStop stops[] = {{0, 0xff102030}, {65535, 0x80ff0000}};
  QdGradientFill gradient = {
      kQdGradientKindRadial | 0x40 | 0x80, 3, 2, 10, 20, 110, 20, 10, 70, stops};
  QdMetaFillRecord fill = {};
  fill.gradient = &gradient;
  QdCustomMetaPaint paint(&fill);
  const QdPrintLibraryPaint &made = paint.get();
  EXPECT_EQ(made.type, kQdPrintPaintGradient);
  // The kind arrives clean: the bits 0x40 and 0x80 that shared its byte have moved to the mirror
  // and wrap flags.
  EXPECT_EQ(made.gradientKind, 2u);
  EXPECT_TRUE(made.mirror && made.wrap);
  EXPECT_EQ(made.repeat, 3u);
  ASSERT_EQ(made.stopCount, 2u);
  EXPECT_DOUBLE_EQ(made.stops[0].red, 0x10 / 255.0);
  EXPECT_DOUBLE_EQ(made.stops[0].blue, 0x30 / 255.0);
  EXPECT_DOUBLE_EQ(made.stops[1].alpha, 0x80 / 255.0);
  EXPECT_DOUBLE_EQ(made.stops[1].offset, 1.0);
  // The three points are (10, 20), (110, 20) and (10, 70). The first becomes the origin, and the
  // steps to the other two become the axes: 110 - 10 = 100 across and 70 - 20 = 50 down.
  const QdPrintLibraryTransform &t = made.gradientTransform;
  EXPECT_EQ((std::vector<double>{t.xx, t.xy, t.yx, t.yy, t.x0, t.y0}),
            (std::vector<double>{100, 0, 0, 50, 10, 20}));
  // Moving the paint into a system whose origin is (4, 5) subtracts that point: (10, 20) becomes
  // (6, 15).
  paint.placeRelativeTo(4, 5);
  EXPECT_EQ(paint.get().gradientTransform.x0, 6);
  EXPECT_EQ(paint.get().gradientTransform.y0, 15);

  // A gradient without stops leaves the record's own colour.
  gradient.stopCount = 0;
  // The fill record still points to the same gradient, so a new paint built from it sees the stop
  // count of 0.
  QdCustomMetaPaint solid(&fill);
  EXPECT_EQ(solid.get().type, kQdPrintPaintSolid);

  uint32_t pixels[4] = {0xff00ff00, 0xff0000ff, 0xff0000ff, 0xff00ff00};
  // Two pixels of 4 bytes make a stride of 8, and two rows make the 16 bytes expected as dataSize.
  QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, 2, 2, 8, pixels};
  QdPattern *pattern = nullptr;
  ASSERT_TRUE(QdPatternCreateWithImage(raster, 1, 0, &pattern));
  QdMetaFillRecord tiled = {};
  // Style 1 together with a pattern is what selects the image paint. patternX and patternY then
  // become the translation of its transform, negative values included.
  tiled.style = 1;
  tiled.pattern = pattern;
  tiled.patternX = 7, tiled.patternY = -3;
  {
    // The paint lives in a block of its own, so it is gone before the pattern it was made from is
    // released.
    QdCustomMetaPaint image(&tiled);
    ASSERT_TRUE(image.isValid());
    const QdPrintLibraryPaint &p = image.get();
    EXPECT_EQ(p.type, kQdPrintPaintPattern);
    EXPECT_NE(p.patternImage.data, nullptr);
    EXPECT_EQ(p.patternImage.width, 2u);
    EXPECT_EQ(p.patternImage.dataSize, 16u);
    EXPECT_EQ(p.patternTransform.x0, 7);
    EXPECT_EQ(p.patternTransform.y0, -3);
  }
  QdPatternRelease(pattern);
}

// The repeat count lays the stops out once per segment, mirrored ones reversed, and wrapping
// picks how the ends continue.
TEST(PdfPrinter, GradientRepeatsBecomeStopsAndExtends) {
  // Red at offset 0 and blue at offset 1. Reading back the red channel alone is enough to tell the
  // stops apart: 1 is the first and 0 the second.
  const QdPrintLibraryStop stops[] = {{1, 0, 0, 1, 0}, {0, 0, 1, 1, 1}};
  struct Case {
    uint8_t mirror, wrap;
    uint32_t repeat;
    cairo_extend_t extend;
    std::vector<double> offsets, reds;
  };
  // A repeat of 0 counts as one segment. With three mirrored segments the middle one runs
  // backwards, so the reds read 1 0, 0 1, 1 0 in thirds. Without wrap the ends are padded; with it
  // they repeat, or reflect when mirrored.
  const Case cases[] = {
      {0, 0, 0, CAIRO_EXTEND_PAD, {0, 1}, {1, 0}},
      {0, 1, 2, CAIRO_EXTEND_REPEAT, {0, 0.5, 0.5, 1}, {1, 0, 1, 0}},
      {1, 0, 2, CAIRO_EXTEND_PAD, {0, 0.5, 0.5, 1}, {1, 0, 0, 1}},
      {1,
       1,
       3,
       CAIRO_EXTEND_REFLECT,
       {0, 1 / 3.0, 1 / 3.0, 2 / 3.0, 2 / 3.0, 1},
       {1, 0, 0, 1, 1, 0}},
  };
  for (const Case &c : cases) {
    QdPrintLibraryPaint paint = {};
    paint.type = kQdPrintPaintGradient;
    paint.gradientKind = kQdPrintGradientLinear;
    paint.mirror = c.mirror, paint.wrap = c.wrap, paint.repeat = c.repeat;
    paint.stopCount = 2, paint.stops = stops;
    cairo_pattern_t *pattern = QdPdfGradientCreate(paint);
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(cairo_pattern_get_extend(pattern), c.extend) << c.repeat;
    int count = 0;
    cairo_pattern_get_color_stop_count(pattern, &count);
    std::vector<double> offsets, reds;
    for (int i = 0; i < count; ++i) {
      double offset, red, green, blue, alpha;
      cairo_pattern_get_color_stop_rgba(pattern, i, &offset, &red, &green, &blue, &alpha);
      offsets.push_back(offset), reds.push_back(red);
    }
    EXPECT_EQ(reds, c.reds) << c.repeat;
    // Asserted before the loop, which uses one index for both lists.
    ASSERT_EQ(offsets.size(), c.offsets.size());
    // Thirds have no exact binary form, so the offsets are compared within a tolerance.
    for (size_t i = 0; i < offsets.size(); ++i) EXPECT_NEAR(offsets[i], c.offsets[i], 1e-9);
    cairo_pattern_destroy(pattern);
  }
  QdPrintLibraryPaint conical = {};
  // Kind 3 yields no Cairo pattern at all, so callers have to test for null before using the
  // result.
  conical.gradientKind = 3, conical.stopCount = 2, conical.stops = stops;
  EXPECT_EQ(QdPdfGradientCreate(conical), nullptr);
}

TEST(PdfPrinter, DashOffsetsFoldIntoTheDashList) {
  // One cycle is 3 + 2 = 5 long. Offset 4 lies in the gap with 1 of it left, so the list opens
  // with a dash of 0 and that gap of 1, then the dash of 3 and the other 1 of the gap. Offset 5 is
  // a whole cycle and equals 0; offset 9 is 5 + 4 and equals 4.
  const uint8_t lengths[] = {3, 2};
  struct Case {
    uint32_t offset;
    std::vector<double> dashes;
  };
  const Case cases[] = {
      {4, {0, 1, 3, 1}}, {5, {3, 2}}, {0, {3, 2}}, {1, {2, 2, 1}}, {9, {0, 1, 3, 1}}};
  for (const Case &c : cases)
    EXPECT_EQ(QdPrintDashesFromOffset(lengths, 2, c.offset), c.dashes) << c.offset;
  const uint8_t zeros[] = {0, 0};
  // Dashes that add up to zero have no cycle to fold an offset into. The list comes back empty,
  // since Cairo treats an all-zero dash list as an error.
  EXPECT_TRUE(QdPrintDashesFromOffset(zeros, 2, 3).empty());
}

// Handed through the void pointer of printArea to DrawCard. The text is a borrowed pointer, so it
// has to outlive the job.
struct CardInfo {
  const char *text;
  QdColor color;
};

// A card of shapes, a blended group, a translucent group and a line of text at the bottom.
void DrawCardShapes(QdDrawContext *ctx, const CardInfo &card) {
  // White goes down first, giving the multiply and translucent groups something opaque to blend
  // with.
  ctx->setForeground({0xffff, 0xffff, 0xffff});
  ctx->fillRect({0, 0, 300, 400}, false);
  ctx->setForeground(card.color);
  ctx->fillRect({20, 20, 120, 80}, false);
  ctx->setForeground({0, 0, 0x8000});
  ctx->fillArc({160, 20, 100, 100}, 0, 360, false);
  ctx->setLineAttributes(4, 0, 1, 2);
  ctx->setForeground({0x4000, 0x4000, 0x4000});
  ctx->drawRect({20, 140, 260, 100}, true);
  // The ink set before begin belongs to the group. Inside, it goes back to a plain copy, so the
  // yellow rectangle is blended once, when the group closes.
  ctx->setFunction(kQdInkBlendMultiply);
  ctx->begin(false);
  ctx->setFunction(kQdInkSrcCopy);
  ctx->setForeground({0xffff, 0xffff, 0});
  ctx->fillRect({60, 60, 180, 120}, false);
  ctx->end();
  // 128 of 255 fades the group as a whole; inside it the opacity is full again, so the shape is
  // not faded twice.
  ctx->setOpacity(128);
  ctx->begin(false);
  ctx->setOpacity(255);
  ctx->setForeground({0, 0x8000, 0});
  ctx->fillRoundRect({40, 260, 220, 60}, 20, false);
  ctx->end();
}

void DrawCard(void *info, QdDrawContext *ctx, QdRectangle area) {
  const CardInfo &card = *static_cast<const CardInfo *>(info);
  // The shapes are a function of their own so the pixel comparison can draw them without the text,
  // whose rendering would differ between the page and the direct drawing.
  DrawCardShapes(ctx, card);
  QdAutoRef<QdStringRef> text, url;
  // A failed ASSERT in this callback leaves only the callback; the test that started the job goes
  // on and reports the failure.
  ASSERT_TRUE(QdStringCreateWithCString(card.text, &text));
  ctx->setForeground({0, 0, 0});
  ctx->drawText(20, 370, text, nullptr, false, 0, 0);
  ASSERT_TRUE(QdStringCreateWithCString("https://example.com/card", &url));
  ctx->drawLink(url, {20, 355, 200, 20});
}

class PdfFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // Started before the folder is made and finalised after it is removed, so the script state
    // spans the whole life of a test's printer.
    ASSERT_TRUE(QdScriptStateInitialize());
    // mkdtemp writes the name it chose over the six X characters, so this must be a writable array
    // and not a pointer to a literal. The name becomes the test's own folder, and removing that
    // folder clears up the PDF and the page pictures together.
    char pattern[] = "/tmp/quaverline-pdf-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    path = folder + "/cards.pdf";
  }
  void TearDown() override {
    RunCommand("rm -rf '" + folder + "'");
    QdScriptStateFinalize();
  }
  std::string folder, path;
};

// Through Cairo, whose tiling of pattern cells does not shift them as poppler's does at 72 dpi.
PagePixels RenderPageWithCairo(const std::string &path, const std::string &folder) {
  // At 72 dpi one pixel is one PDF point, so card coordinates can be used on the page directly.
  // With -singlefile the output is named page.png, without a page number.
  RunCommand("pdftocairo -r 72 -f 1 -l 1 -singlefile -png '" + path + "' '" + folder + "/page'");
  cairo_surface_t *png = cairo_image_surface_create_from_png((folder + "/page.png").c_str());
  PagePixels page;
  // Cairo returns an error surface rather than null when a file cannot be read, so the status has
  // to be checked before the pixels are. The destroy below is valid for either.
  if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
    page.width = cairo_image_surface_get_width(png);
    page.height = cairo_image_surface_get_height(png);
    const uint8_t *data = cairo_image_surface_get_data(png);
    int stride = cairo_image_surface_get_stride(png);
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x) {
        const uint8_t *p = data + y * stride + x * 4;  // B, G, R, A
        page.rgb.insert(page.rgb.end(), {p[2], p[1], p[0]});
      }
  }
  cairo_surface_destroy(png);
  return page;
}

// How many pixels of the card's top rows differ on the page from the card drawn straight into
// pixels, the card standing at (72, 72) on the page. A page pixel matches when a card pixel
// next to it is close: the PDF's edges are antialiased where the card's are not.
size_t CountDifferentPixels(const PagePixels &page, QdGraphicsContext &direct, int rows) {
  EXPECT_EQ(page.width, 612);
  // Stops before the loop could read past the page's pixels. SIZE_MAX also fails the callers'
  // limit: multiplied by 100 it wraps to SIZE_MAX - 99, which is still far too large.
  if (page.width != 612 || page.height < rows + 72) return SIZE_MAX;
  auto *pixels = static_cast<uint8_t *>(QdGContextGetPixelPtr(direct.getGContext()));
  uint32_t stride = QdGContextGetStride(direct.getGContext());
  int cardWidth = int(QdGContextGetWidth(direct.getGContext()));
  int cardHeight = int(QdGContextGetHeight(direct.getGContext()));
  // Searches the 3 by 3 neighbourhood in the card, so an edge that is off by a pixel is forgiven
  // while a wrong area is still counted.
  auto close = [&](const uint8_t *got, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        // At the border the neighbourhood is clamped to the card, so pixel (0, 0) looks at itself
        // again instead of reading outside the buffer.
        int cx = std::clamp(x + dx, 0, cardWidth - 1), cy = std::clamp(y + dy, 0, cardHeight - 1);
        const uint8_t *want = pixels + cy * stride + cx * 4;  // B, G, R
        // The page is stored as R, G, B and the card as B, G, R, hence index 0 against 2. The
        // worst channel decides, and up to 24 of 255 passes.
        if (std::max({std::abs(got[0] - want[2]), std::abs(got[1] - want[1]),
                      std::abs(got[2] - want[0])}) <= 24)
          return true;
      }
    return false;
  };
  size_t different = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cardWidth; ++x)
      if (!close(&page.rgb[(size_t(y + 72) * page.width + x + 72) * 3], x, y)) different++;
  return different;
}

TEST_F(PdfFileTest, TwoCardsMakeTwoPagesWithTheirTextPixelsAndLinks) {
  QdCustomPrinter *printer = nullptr;
  ASSERT_TRUE(QdCustomPrinterCreateForType("pdf", path.c_str(), {}, nullptr, &printer));
  const CardInfo cards[] = {{"Quaverline first card", {0xc000, 0, 0}},
                            {"the second card", {0, 0xc000, 0}}};
  // Every printArea between beginJob and endJob makes a page here, so two cards give the two pages
  // that pdfinfo must report.
  printer->beginJob();
  for (const CardInfo &card : cards)
    printer->printArea({0, 0, 300, 400}, DrawCard, const_cast<CardInfo *>(&card));
  printer->endJob();
  EXPECT_EQ(printer->getJobState(), 0);
  // Success must leave no message behind in the global result either.
  EXPECT_TRUE(gResult->isEmpty());
  delete printer;

  // The error output is joined in, so a tool that fails explains itself in the test's message.
  std::string info = RunCommand("pdfinfo '" + path + "' 2>&1");
  EXPECT_EQ(PdfPageCount(info), 2) << info;
  // US Letter, 8.5 by 11 inches at 72 points to the inch.
  EXPECT_NE(info.find("612 x 792"), std::string::npos) << info;
  std::string text = RunCommand("pdftotext '" + path + "' - 2>&1");
  EXPECT_NE(text.find("Quaverline first card"), std::string::npos) << text;
  EXPECT_NE(text.find("the second card"), std::string::npos) << text;
  // The link is searched for in the raw bytes of the file, because an annotation is not part of
  // the page text that pdftotext prints.
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  EXPECT_NE(bytes.str().find("/Subtype /Link"), std::string::npos);
  EXPECT_NE(bytes.str().find("https://example.com/card"), std::string::npos);

  // Page 1 against the card drawn straight into pixels, above the text line.
  QdGraphicsContext direct(300, 400, false);
  // The shapes alone: the rows compared end at 340, above the text line and its link, which starts
  // at 355.
  DrawCardShapes(&direct, cards[0]);
  size_t different = CountDifferentPixels(RenderPageWithPoppler(path, folder), direct, 340);
  // Less than one pixel in a hundred may differ: of 300 * 340 = 102000, at most 1019.
  EXPECT_LT(different * 100, size_t(300 * 340)) << different;
}

// Linear, radial and degenerate gradients and a tiled pattern.
void DrawPaintedCard(void *, QdDrawContext *ctx, QdRectangle) {
  ctx->setForeground({0xffff, 0xffff, 0xffff});
  ctx->fillRect({0, 0, 300, 200}, false);
  // Static, so the stops and the gradients that point to them stay valid for as long as a
  // recording refers to them.
  static const QdGradientStop kStops[] = {
      {0, 0xffff0000}, {32768, 0xff00c000}, {65535, 0xff0000ff}};
  // The points (20, 20), (280, 20) and (20, 80) are three corners of the rectangle filled below,
  // so the ramp runs exactly once across its 260 points.
  static const QdGradientFill kLinear = {
      kQdGradientKindLinear, 0, 3, 20, 20, 280, 20, 20, 80, kStops};
  // Centred on (80, 140), reaching 50 across and 40 down. The filled rectangle extends 60 to
  // either side, so the mirror and wrap flags decide what its outer parts show.
  static const QdGradientFill kRadial = {
      kQdGradientKindRadial | 0x40 | 0x80, 2, 3, 80, 140, 130, 140, 80, 180, kStops};
  ctx->setGradient(&kLinear);
  ctx->fillRect({20, 20, 260, 60}, false);
  ctx->setForeground({0, 0, 0});
  ctx->setGradient(&kRadial);
  ctx->fillRect({20, 100, 120, 80}, false);
  // Squeezed onto a line, a gradient paints nothing.
  static const QdGradientFill kFlat = {
      kQdGradientKindLinear, 0, 3, 20, 186, 20, 186, 20, 196, kStops};
  ctx->setForeground({0, 0, 0});
  ctx->setGradient(&kFlat);
  // The first two points of this gradient are both (20, 186), so it has no length along its axis
  // and the strip must stay white.
  ctx->fillRect({20, 186, 260, 10}, false);
  // Quarters of 4 by 4 pixels, so the tiles stand on whole page points.
  static uint32_t pixels[64];
  // A pixel is green when it lies in the left half and the upper half, or in neither: i = 0 and i
  // = 36 are green, i = 4 is blue.
  for (int i = 0; i < 64; ++i) pixels[i] = (i % 8 < 4) == (i / 8 < 4) ? 0xff00a000 : 0xff202080;
  QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, 8, 8, 32, pixels};
  QdPattern *pattern = nullptr;
  ASSERT_TRUE(QdPatternCreateWithImage(raster, 1, 0, &pattern));
  ctx->setForeground({0, 0, 0});
  ctx->setFillStyle(1, pattern, 0, 0);
  ctx->fillRect({160, 100, 120, 80}, false);
  // Back to style 0 before the pattern is released, so the context's current fill no longer refers
  // to it.
  ctx->setFillStyle(0, nullptr, 0, 0);
  QdPatternRelease(pattern);
}

// Gradients become the PDF's shadings and patterns its tiled images, with no picture of the
// card drawn in their place, and the page still shows the card's pixels.
TEST_F(PdfFileTest, GradientsAndPatternsArePdfPaints) {
  QdCustomPrinter *printer = nullptr;
  ASSERT_TRUE(QdCustomPrinterCreateForType("pdf", path.c_str(), {}, nullptr, &printer));
  printer->beginJob();
  // The callback ignores its info pointer, so null will do.
  printer->printArea({0, 0, 300, 200}, DrawPaintedCard, nullptr);
  printer->endJob();
  EXPECT_EQ(printer->getJobState(), 0);
  delete printer;

  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  // In PDF, shading type 2 is axial and type 3 radial, and pattern type 1 is a tiling pattern.
  EXPECT_NE(bytes.str().find("/ShadingType 2"), std::string::npos);
  EXPECT_NE(bytes.str().find("/ShadingType 3"), std::string::npos);
  EXPECT_NE(bytes.str().find("/PatternType 1"), std::string::npos);
  // No picture of the card stands in for them: the tile is inside its pattern, not an image
  // of the page.
  std::string images = RunCommand("pdfimages -list '" + path + "' 2>&1");
  // pdfimages -list prints two heading lines even for a file without images, so two line ends mean
  // an empty list.
  EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << images;

  QdGraphicsContext direct(300, 200, false);
  DrawPaintedCard(nullptr, &direct, {0, 0, 300, 200});
  size_t different = CountDifferentPixels(RenderPageWithCairo(path, folder), direct, 200);
  // Less than one in a hundred again: of 300 * 200 = 60000 pixels, at most 599.
  EXPECT_LT(different * 100, size_t(300 * 200)) << different;
}

void DrawWideText(void *info, QdDrawContext *ctx, QdRectangle) {
  // The info pointer must be a std::u16string; the cast has no way to check it.
  const auto *text = static_cast<const std::u16string *>(info);
  QdAutoRef<QdStringRef> string;
  ASSERT_TRUE(QdStringCreateWithChars(text->data(), uint32_t(text->size()), &string));
  ctx->setForeground({0, 0, 0});
  ctx->drawText(20, 50, string, nullptr, false, 0, 0);
}

// The families of the faces a PDF embeds, without their subset prefixes.
std::set<std::string> EmbeddedFamilies(const std::string &path) {
  std::istringstream lines(RunCommand("pdffonts '" + path + "' 2>&1"));
  std::set<std::string> families;
  std::string line;
  bool rows = false;
  while (std::getline(lines, line)) {
    // rfind with position 0 tests whether the line starts with the dashes. They end the headings
    // of pdffonts, so names are taken only from the lines after them.
    if (line.rfind("----", 0) == 0) {
      rows = true;
      continue;
    }
    std::string name = line.substr(0, line.find(' '));
    // A subset name looks like ABCDEF+Name. When there is no plus sign, find gives npos, and npos
    // + 1 wraps to 0, so the whole name is kept. The set counts a face once however often it is
    // listed.
    if (rows && !name.empty()) families.insert(name.substr(name.find('+') + 1));
  }
  return families;
}

// Text of a fallback face, and right-to-left text shaped into joined forms, still reads back as
// the characters of the card; each run is drawn in its own face.
TEST_F(PdfFileTest, CjkAndRightToLeftTextKeepTheirCharacters) {
  struct Case {
    std::u16string card;
    std::string found;
    size_t faces;
  };
  // The Japanese case mixes in Latin letters and needs two faces, a fallback face and the usual
  // one; the Hebrew and Arabic words each get by with one.
  const Case cases[] = {{u"\u65e5\u672c\u8a9e text", "\u65e5\u672c\u8a9e text", 2},
                        {u"\u05e9\u05dc\u05d5\u05dd", "\u05e9\u05dc\u05d5\u05dd", 1},
                        {u"\u0633\u0644\u0645", "\u0633\u0644\u0645", 1}};
  for (const Case &c : cases) {
    QdCustomPrinter *printer = nullptr;
    ASSERT_TRUE(QdCustomPrinterCreateForType("pdf", path.c_str(), {}, nullptr, &printer));
    printer->beginJob();
    printer->printArea({0, 0, 300, 100}, DrawWideText, const_cast<std::u16string *>(&c.card));
    printer->endJob();
    EXPECT_EQ(printer->getJobState(), 0);
    delete printer;
    std::string text = RunCommand("pdftotext '" + path + "' - 2>&1");
    // The search is for the letters as typed, in reading order. Joined Arabic forms or glyphs read
    // off from left to right would not match.
    EXPECT_NE(text.find(c.found), std::string::npos) << text;
    EXPECT_EQ(EmbeddedFamilies(path).size(), c.faces) << c.found;
  }
}

TEST_F(PdfFileTest, CancelledJobLeavesNoFile) {
  QdCustomPrinter *printer = nullptr;
  ASSERT_TRUE(QdCustomPrinterCreateForType("pdf", path.c_str(), {}, nullptr, &printer));
  const CardInfo card = {"cancelled", {0, 0, 0}};
  printer->beginJob();
  printer->printArea({0, 0, 300, 400}, DrawCard, const_cast<CardInfo *>(&card));
  // Cancelled after a card has been printed and before endJob, so there is already work to throw
  // away. endJob is still called and must not bring the file back.
  printer->cancelJob();
  printer->endJob();
  delete printer;
  // F_OK only asks whether the path exists, so any result but 0 means that no file was left.
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

}  // namespace
