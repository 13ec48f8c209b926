// The recording drawing context: style records shared and renewed, groups, and rendering with
// rasters that show every earlier mark, checked by pixels.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/object/object.h"
#include "engine/print/print.h"

namespace {

// Each channel has 16 bits, so 0xffff is full strength. The raster cases below expect the same
// colours back as 8-bit ARGB words, red as 0xffff0000.
constexpr QdColor kRed = {0xffff, 0, 0}, kGreen = {0, 0xffff, 0}, kBlue = {0, 0, 0xffff};

// A device that draws nothing itself except the marks it is told it can, and keeps the pixels
// of every raster it was handed (four per point).
class TestMetaContext : public QdMetaContext {
 public:
  explicit TestMetaContext(QdRectangle clip) : QdMetaContext(clip) {}
  // beginRaster stores each raster it creates and this is the one place that releases them, so
  // pixel() can still read them after render() has returned.
  ~TestMetaContext() override {
    for (QdGContextRef r : rasters) QdGContextRelease(r);
  }

  std::vector<size_t> rasterised;  // positions (from 1) of marks it may not draw
  std::vector<QdMetaMark *> rendered;
  std::vector<QdGContextRef> rasters;
  // areas[i] belongs to rasters[i]: beginRaster pushes both together, and pixel() uses one index
  // for the two.
  std::vector<QdRectangle> areas;

  // Walks the root's own list and counts from 1. The mark has to be a direct child of the root,
  // because the walk ends only when it meets that mark.
  size_t position(QdMetaMark *mark) {
    size_t n = 1;
    for (QdMetaMark *m = getRoot()->first; m != mark; m = m->next) ++n;
    return n;
  }
  // Answering false for a chosen position sends that mark down the raster path instead of to
  // renderMark. With {2, 4} the strip's marks 1 and 3 reach renderMark, and marks 2 and 4 each get
  // a raster.
  bool canRender(QdMetaMark *mark) override {
    for (size_t p : rasterised)
      if (p == position(mark)) return false;
    return true;
  }
  void renderMark(QdMetaMark *mark) override { rendered.push_back(mark); }
  bool beginRaster(QdRectangle area, QdGContextRef &r_context) override {
    QdGContextRef raster = nullptr;
    if (!QdGContextCreate(area.width * 4, area.height * 4, true, &raster)) return false;
    // The scale goes in before the translation, so the shift is counted in card points rather than
    // pixels. With area.x = 10, the card's x = 12 lands at pixel (12 - 10) * 4 = 8, which is the
    // mapping pixel() relies on.
    QdGContextScaleCTM(raster, 4, 4);
    QdGContextTranslateCTM(raster, -float(area.x), -float(area.y));
    rasters.push_back(raster);
    areas.push_back(area);
    r_context = raster;
    return true;
  }
  // Nothing is composed onto a page here. The finished pixels stay in the raster kept by
  // beginRaster, and the coverage is not checked.
  void endRaster(QdGRegionRef coverage) override {}

  // The raster pixel at the centre of a point of the card.
  uint32_t pixel(size_t raster, int x, int y) {
    QdGContextRef r = rasters[raster];
    // The stride is in bytes, so the row is found through a byte pointer and only then read as
    // 32-bit pixels. A point is a block of 4 by 4 pixels, and + 2 lands in its middle, clear of
    // the edges: with the area at 0, x = 7 reads column 30 and y = 5 reads row 22.
    auto *row = static_cast<uint8_t *>(QdGContextGetPixelPtr(r)) +
                QdGContextGetStride(r) * ((y - areas[raster].y) * 4 + 2);
    return reinterpret_cast<uint32_t *>(row)[(x - areas[raster].x) * 4 + 2];
  }
};

// Lists the direct children in drawing order, and a nested group counts as one mark. The pointers
// belong to the recording and the list is a snapshot, so it has to be taken again after more
// drawing.
std::vector<QdMetaMark *> Marks(QdMetaGroupMark *group) {
  std::vector<QdMetaMark *> marks;
  for (QdMetaMark *m = group->first; m != nullptr; m = m->next) marks.push_back(m);
  return marks;
}

TEST(MetaContext, SameColourTwiceSharesOneRecordAndAUsedRecordIsRenewedFromDefaults) {
  TestMetaContext ctx({0, 0, 100, 100});
  ctx.setForeground(kRed);
  ctx.setFillStyle(2, nullptr, 3, 4);
  // No mark has used the record yet, so the same red a second time must leave the style 2 set in
  // between alone; the check on marks[0]->fill->style proves it.
  ctx.setForeground(kRed);
  ctx.fillRect({0, 0, 5, 5}, false);
  ctx.setForeground(kRed);  // unchanged: the used record stays
  ctx.fillRect({5, 0, 5, 5}, false);
  // The red record is now held by two marks. A different colour therefore has to go into another
  // record, or those marks would turn blue as well.
  ctx.setForeground(kBlue);
  ctx.fillRect({10, 0, 5, 5}, false);
  std::vector<QdMetaMark *> marks = Marks(ctx.getRoot());
  ASSERT_EQ(marks.size(), 3u);
  // This compares pointers, not contents: both marks must refer to the very same record.
  EXPECT_EQ(marks[0]->fill, marks[1]->fill);
  EXPECT_EQ(marks[0]->fill->style, 2);
  ASSERT_NE(marks[2]->fill, marks[1]->fill);
  EXPECT_EQ(marks[2]->fill->color.blue, 0xffff);
  // A fresh record, not a copy: the stipple and its origin are gone.
  EXPECT_EQ(marks[2]->fill->style, 0);
  EXPECT_EQ(marks[2]->fill->patternX, 0);
  // A mark that is only filled carries no stroke record, so code that reads marks has to expect
  // null here.
  EXPECT_EQ(marks[0]->stroke, nullptr);

  ctx.setLineAttributes(3, 0, 1, 2);
  ctx.drawLine(0, 0, 10, 10);
  uint16_t width, style, cap, join;
  ctx.getLineAttributes(width, style, cap, join);
  EXPECT_EQ(width, 3);
  // The line has already used the pen of width 3, so width 1 must start another stroke record. The
  // checks below see 3 on the line and 1 on the rectangle.
  ctx.setLineAttributes(1, 0, 1, 2);
  ctx.drawRect({0, 0, 10, 10}, true);
  marks = Marks(ctx.getRoot());
  ASSERT_EQ(marks.size(), 5u);
  EXPECT_EQ(marks[3]->stroke->width, 3);
  EXPECT_EQ(marks[4]->stroke->width, 1);
  EXPECT_EQ(static_cast<QdMetaRectangleMark *>(marks[4])->inset, 1);
}

TEST(MetaContext, GroupsNestOnlyWhenTheyChangeNothing) {
  TestMetaContext ctx({0, 0, 100, 100});
  // With the default ink and opacity this group would change nothing, so its rectangle is expected
  // directly in the root, with no group mark around it.
  ctx.begin(false);
  ctx.fillRect({0, 0, 5, 5}, false);
  ctx.end();
  // Multiply makes the second group matter, so it has to survive as a group mark that carries the
  // ink.
  ctx.setFunction(kQdInkBlendMultiply);
  ctx.begin(false);
  ctx.fillRect({0, 0, 5, 5}, false);
  ctx.end();
  ctx.setFunction(kQdInkSrcCopy);
  // A range of length zero draws nothing and must leave no mark. That is why two marks are
  // expected: the loose rectangle and the multiply group.
  QdTextRange empty = {0, 0};
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(QdStringCreateWithCString("abc", &text));
  ctx.drawTextChars(1, 10, text, empty, nullptr, false, 0, 0);
  std::vector<QdMetaMark *> marks = Marks(ctx.getRoot());
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0]->kind, kQdMetaMarkRectangle);
  ASSERT_EQ(marks[1]->kind, kQdMetaMarkGroup);
  auto *group = static_cast<QdMetaGroupMark *>(marks[1]);
  EXPECT_EQ(group->ink, kQdInkBlendMultiply);
  ASSERT_NE(group->first, nullptr);
  // First and last being the same mark shows that the group holds exactly one child.
  EXPECT_EQ(group->first, group->last);
}

TEST(MetaContext, TranslucentImageIsGroupedAndTheClipComesBack) {
  QdGContextRef source = nullptr;
  // The true asks for a context with alpha, and an image copied from it counts as translucent even
  // though nothing was drawn.
  ASSERT_TRUE(QdGContextCreate(8, 8, true, &source));
  QdGImageRef image = nullptr;
  ASSERT_TRUE(QdGContextCopyImage(source, &image));
  QdGContextRelease(source);
  TestMetaContext ctx({0, 0, 100, 100});
  // This clip is wider than the image, so the two can be told apart. The 8 by 8 image at (10, 10)
  // lies wholly inside it, and the mark within the group gets x = 10 and width 8.
  ctx.clipToRect({2, 2, 50, 50});
  QdImageDescriptor descriptor = {};
  descriptor.image = image;
  ctx.drawImage(descriptor, 0, 0, 8, 8, 10, 10);
  QdGImageRelease(image);  // the mark keeps its own reference
  // Grouping narrows the clip to the image while it records. The caller's clip has to be back
  // afterwards, or later marks would be cut to the image.
  QdRectangle clip = ctx.getClip();
  EXPECT_EQ(clip.x, 2);
  EXPECT_EQ(clip.width, 50);
  std::vector<QdMetaMark *> marks = Marks(ctx.getRoot());
  ASSERT_EQ(marks.size(), 1u);
  ASSERT_EQ(marks[0]->kind, kQdMetaMarkGroup);
  QdMetaMark *inner = static_cast<QdMetaGroupMark *>(marks[0])->first;
  ASSERT_EQ(inner->kind, kQdMetaMarkImage);
  EXPECT_EQ(inner->clip.x, 10);
  EXPECT_EQ(inner->clip.width, 8);
}

// Four marks side by side, the fourth painting over all of them.
void DrawStrip(QdDrawContext &ctx) {
  ctx.setForeground(kRed);
  ctx.fillRect({0, 0, 10, 10}, false);
  ctx.setForeground(kGreen);
  ctx.fillRect({10, 0, 10, 10}, false);
  ctx.setForeground(kBlue);
  // Blue spans x 5 to 15, the right half of red and the left half of green. So x = 7 tells whether
  // mark 3 was drawn, x = 2 and x = 17 see only red and green, and x = 25 stays 0 until the white
  // mark.
  ctx.fillRect({5, 0, 10, 10}, false);
  ctx.setForeground({0xffff, 0xffff, 0xffff});
  ctx.fillRect({0, 0, 30, 10}, false);
}

TEST(MetaContext, RasterOfAMarkShowsTheMarksUpToItAndNoneAfter) {
  constexpr uint32_t kOpaqueRed = 0xffff0000, kOpaqueGreen = 0xff00ff00,
                     kOpaqueBlue = 0xff0000ff, kOpaqueWhite = 0xffffffff;
  struct Case {
    std::vector<size_t> rasterised;
    // Per raster: the pixels at x = 2, 7, 17, 25.
    std::vector<std::vector<uint32_t>> pixels;
  };
  const Case cases[] = {
      {{3}, {{kOpaqueRed, kOpaqueBlue, kOpaqueGreen, 0}}},
      {{1}, {{kOpaqueRed, kOpaqueRed, 0, 0}}},
      // The second raster reuses what the first replayed, and adds marks 3 and 4.
      {{2, 4},
       {{kOpaqueRed, kOpaqueRed, kOpaqueGreen, 0},
        {kOpaqueWhite, kOpaqueWhite, kOpaqueWhite, kOpaqueWhite}}},
      {{1, 2, 3},
       {{kOpaqueRed, kOpaqueRed, 0, 0},
        {kOpaqueRed, kOpaqueRed, kOpaqueGreen, 0},
        {kOpaqueRed, kOpaqueBlue, kOpaqueGreen, 0}}},
  };
  for (const Case &c : cases) {
    // Marks and rasters pile up in a context, so each case needs one of its own.
    TestMetaContext ctx({0, 0, 30, 10});
    DrawStrip(ctx);
    ctx.rasterised = c.rasterised;
    ctx.render();
    // This has to stop the test on a mismatch, because the loop below indexes the rasters by the
    // expected count.
    ASSERT_EQ(ctx.rasters.size(), c.pixels.size());
    // Every mark goes one way or the other: two rasterised marks out of four leave two for
    // renderMark.
    EXPECT_EQ(ctx.rendered.size(), 4 - c.rasterised.size());
    for (size_t r = 0; r < c.pixels.size(); ++r) {
      const int xs[] = {2, 7, 17, 25};
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ctx.pixel(r, xs[i], 5), c.pixels[r][i])
            << "raster " << r << " of case " << c.rasterised[0] << " at x " << xs[i];
    }
  }
}

// A card's worth of shapes, strokes, a path and a translucent blended group.
void DrawCard(QdDrawContext &ctx) {
  ctx.setForeground({0xffff, 0xffff, 0xffff});
  ctx.fillRect({0, 0, 120, 90}, false);
  ctx.setForeground({0x2000, 0x8000, 0xc000});
  ctx.fillRoundRect({5, 5, 50, 30}, 12, false);
  ctx.setLineAttributes(2, 0, 1, 2);
  ctx.setForeground({0x8000, 0, 0});
  ctx.drawRect({60, 5, 50, 30}, true);
  // A setter after a mark starts a fresh stroke record, so the pen is set whole each time.
  static const uint8_t dashes[] = {3, 2};
  ctx.setDashes(0, dashes, 2);
  ctx.setLineAttributes(2, 0, 1, 2);
  ctx.drawLine(5, 45, 110, 45);
  ctx.setDashes(0, nullptr, 0);
  ctx.setLineAttributes(0, 0, 1, 2);
  ctx.drawLine(5, 50, 110, 60);
  const QdPoint triangle[] = {{10, 60}, {40, 85}, {5, 85}};
  ctx.fillPolygon(triangle, 3);
  ctx.setForeground({0, 0x6000, 0});
  ctx.fillArc({50, 55, 30, 30}, 0, 270, false);
  static const uint8_t commands[] = {kQdPathMoveTo, kQdPathLineTo, kQdPathLineTo, kQdPathClose};
  // Path coordinates count 256ths of a point, so 85 * 256 is x = 85. The move and the two lines
  // take one point each and the close takes none, hence four commands and three points.
  static const QdPathPoint points[] = {{85 * 256, 60 * 256}, {115 * 256, 60 * 256},
                                       {100 * 256, 85 * 256}};
  QdPath path = {commands, 4, points, 3};
  ctx.fillPath(&path, false);
  // Ink and opacity set before begin apply to the group as a whole. Inside it they go back to
  // plain and opaque, so the rectangle is not blended or faded a second time.
  ctx.setFunction(kQdInkBlendMultiply);
  ctx.setOpacity(160);
  ctx.begin(false);
  ctx.setFunction(kQdInkSrcCopy);
  ctx.setOpacity(255);
  ctx.setForeground({0xffff, 0xc000, 0});
  ctx.fillRect({30, 20, 60, 40}, false);
  ctx.end();
}

TEST(MetaContext, ReplayedCardMatchesTheCardDrawnDirectly) {
  QdGraphicsContext direct(120, 90, true);
  DrawCard(direct);
  TestMetaContext recording({0, 0, 120, 90});
  DrawCard(recording);
  QdGraphicsContext replayed(120, 90, true);
  for (QdMetaMark *m = recording.getRoot()->first; m != nullptr; m = m->next)
    QdMetaContext::renderMarkInto(&replayed, m, nullptr, {0, 0, 120, 90});
  auto *a = static_cast<uint8_t *>(QdGContextGetPixelPtr(direct.getGContext()));
  auto *b = static_cast<uint8_t *>(QdGContextGetPixelPtr(replayed.getGContext()));
  // Both contexts have the same size and the same kind of pixels, so one stride serves for both
  // buffers.
  uint32_t stride = QdGContextGetStride(direct.getGContext());
  int worst = 0;
  // Compares byte by byte, four channels to a pixel, and stops at 120 * 4 so that any padding at
  // the end of a row is left out.
  for (uint32_t y = 0; y < 90; ++y)
    for (uint32_t x = 0; x < 120 * 4; ++x)
      worst = std::max(worst, std::abs(int(a[y * stride + x]) - int(b[y * stride + x])));
  // One step out of 255 per channel is allowed between the two routes; anything more means that a
  // mark was recorded or replayed differently.
  EXPECT_LE(worst, 1);
  // And the multiply group really darkened what lay under it.
  EXPECT_NE(a[30 * stride + 40 * 4], 0xff);
}

TEST(MetaContext, ATextMarkKeepsItsFontAfterEveryOtherHolderLetsGo) {
  ASSERT_TRUE(QdGPlatformInitialize());
  QdFont *font = nullptr;
  ASSERT_TRUE(QdFontCreate(QdNAME("DejaVu Sans"), 0, 24, &font));
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(QdStringCreateWithCString("WW", &text));
  // Held by pointer so that the recording can be destroyed in the middle of the test, which is
  // what lets its font go.
  auto recording = std::make_unique<TestMetaContext>(QdRectangle{0, 0, 60, 30});
  recording->setForeground({0, 0, 0});
  recording->drawText(2, 24, text, font, false, 0, 0);
  // Gives up the test's own reference, so the count of 1 checked below can only be the
  // recording's.
  QdFontRelease(font);
  std::vector<QdMetaMark *> marks = Marks(recording->getRoot());
  ASSERT_EQ(marks.size(), 1u);
  QdFont *held = static_cast<QdMetaTextMark *>(marks[0])->font;
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->references, 1u);
  EXPECT_EQ(held->size, 24u);
  // Played back later, the text is still drawn in that font.
  struct DrawnFont : QdTextDrawing {
    uint32_t size = 0;
    void drawText(QdGContextRef, float, float, QdStringRef, uint32_t, uint32_t, QdFont *font,
                  bool, bool) override {
      size = font != nullptr ? font->size : 0;
    }
  } drawn;
  QdTextDrawing *previous = gTextDrawing;
  gTextDrawing = &drawn;
  QdGraphicsContext replayed(60, 30, true);
  QdMetaContext::renderMarkInto(&replayed, marks[0], nullptr, {0, 0, 60, 30});
  gTextDrawing = previous;
  EXPECT_EQ(drawn.size, 24u);
  // The recording lets its font go: the same key then makes a node of its own.
  recording.reset();
  QdFont *fresh = nullptr;
  ASSERT_TRUE(QdFontCreate(QdNAME("DejaVu Sans"), 0, 24, &fresh));
  // A count of 1 makes the test the only holder, so the recording's reference is really gone.
  EXPECT_EQ(fresh->references, 1u);
  QdFontRelease(fresh);
}

TEST(MetaArena, BlocksArePageMultiplesAndLargeRequestsGetTheirOwn) {
  QdMetaArena arena;
  void *a = arena.allocate(10);
  void *b = arena.allocate(10);
  ASSERT_NE(a, nullptr);
  // A request of 10 bytes is rounded up to 16, so the second one starts 16 bytes after the first
  // in the same block.
  EXPECT_EQ(static_cast<uint8_t *>(b) - static_cast<uint8_t *>(a), 16);
  EXPECT_EQ(arena.blockCount(), 1u);
  auto *big = static_cast<uint8_t *>(arena.allocate(10000));
  ASSERT_NE(big, nullptr);
  // Touches the last byte asked for, to show that the block really covers all 10000.
  big[9999] = 1;
  EXPECT_EQ(arena.blockCount(), 2u);
  // A request of 2^40 bytes must come back as null, so callers have to check the result.
  EXPECT_EQ(arena.allocate(size_t(1) << 40), nullptr);
}

}  // namespace
