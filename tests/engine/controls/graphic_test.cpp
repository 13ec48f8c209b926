// The graphic control: the tag-18 record at several versions, points following a new
// rectangle through the reference copy, the outsets of caps and arrows, drawing and the hit
// test, drawing a line with Shift held, the property setters' rules and gradients through
// scripts, the ramp text, and the edit tools' handles and drags.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "engine/controls/controls.h"
#include "tests/engine/controls/golden_image.h"
#include "tests/engine/stack/stack_io_support.h"
#include "tests/engine/syntax/card_script_fixture.h"

namespace {

// The returned holder takes over the reference made here, so nobody releases it by hand. Where a
// test writes Text(...).get() as an argument, the string lives until the end of that full
// expression, which covers the call but no longer.
QdAutoRef<QdStringRef> Text(const char *utf8) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(utf8),
                                      uint32_t(strlen(utf8)), kQdStringEncodingUTF8, false,
                                      &string));
  return QdAutoRef<QdStringRef>(string);
}

// Comparing the lengths first keeps b[i] in range. Order and repeated points count, and a
// kQdPointBreak entry is compared like an ordinary point, so a shifted sub-polygon boundary makes
// the lists differ.
bool SamePoints(const std::vector<QdPoint> &a, const std::vector<QdPoint> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

// Gives failure messages the actual coordinates, as in "3,7 41,9 ". A break between sub-polygons
// appears as one more pair with the marker value as its x.
std::string Describe(const std::vector<QdPoint> &list) {
  std::string out;
  for (QdPoint p : list) out += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
  return out;
}

class GraphicTest : public testing::Test {
 protected:
  // Runs before each test of the fixture, so both initialisers are called repeatedly in one
  // process, the stack library ahead of the controls.
  void SetUp() override {
    QdStackLibraryInitialize();
    QdControlsLibraryInitialize();
  }

  // A filled polygon with two sub-polygons, markers, dashes, a label beyond the native
  // characters, a gradient and a miter limit.
  static void MakeRich(QdGraphic &g) {
    g.setFlag(true, kQdGraphicFlagFilled | kQdGraphicFlagMarkerDrawn | kQdGraphicFlagHasDashes |
                        kQdGraphicFlagEndArrow | kQdGraphicFlagShowName);
    // The style is a field of several bits inside flags. It is cleared before the new value is
    // or-ed in, since or-ing alone would mix the bits of the old and new style. The other flags
    // set above survive.
    g.flags = (g.flags & ~kQdGraphicFlagStyle) | kQdGraphicStylePolygon;
    // The entry with x kQdPointBreak ends the first sub-polygon. That one is closed by repeating
    // 10,10 at its end, while the second is an open run of two points, so both forms go through
    // the record.
    g.points = {{10, 10}, {60, 10}, {60, 40}, {10, 10}, {kQdPointBreak, 0}, {20, 50}, {30, 55}};
    g.markerPoints = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}, {-2, -2}};
    g.dashes = {4, 2, 1};
    g.markerLineSize = 2;
    g.arrowSize = 5;
    g.label = Text("Größe ✓\nzwei");
    g.miterLimit = 4;
    g.fillGradient = QdGradientFillCreateDefault({0, 0, 80, 60});
    // Comes last because the rectangle is derived from what was set above: the points, widened by
    // line width, markers and arrowhead.
    g.recomputeRectangle();
  }
};

// Writes a graphic, reads it back and writes the copy again. Equal bytes alone would not notice a
// field that both passes drop, so the fields are also compared one by one with the source.
TEST_F(GraphicTest, TheRecordRoundTripsByteForByte) {
  for (uint32_t version : {kQdStackFileVersion8000, kQdStackFileVersion7000}) {
    QdGraphic g;
    MakeRich(g);
    const Bytes saved = WrittenRecord(&g, version);
    QdGraphic *back = ReadRecord<QdGraphic>(saved, version);
    // ASSERT leaves the test at once on null, which the dereferences below depend on; an EXPECT
    // would carry on into them.
    ASSERT_NE(back, nullptr) << version;
    EXPECT_EQ(WrittenRecord(back, version), saved) << version;
    EXPECT_TRUE(SamePoints(back->points, g.points)) << Describe(back->points);
    EXPECT_TRUE(SamePoints(back->markerPoints, g.markerPoints));
    EXPECT_EQ(back->dashes, g.dashes);
    EXPECT_EQ(back->markerLineSize, 2);
    EXPECT_EQ(back->arrowSize, 5);
    EXPECT_EQ(back->miterLimit, 4);
    EXPECT_TRUE(QdStringIsEqualTo(back->label.get(), g.label.get(), kQdStringOptionCompareExact));
    ASSERT_NE(back->fillGradient, nullptr);
    // The default gradient starts at the centre of its rectangle: MakeRich passes a width of 80,
    // so from.x is 40.
    EXPECT_EQ(back->fillGradient->from.x, 40);
    EXPECT_EQ(back->fillGradient->stops.size(), 2u);
    EXPECT_TRUE(back->getFlag(kQdGraphicFlagAntialiased));
    // The graphic that ReadRecord returns belongs to the test, which has to delete it in each
    // pass.
    delete back;
  }
}

TEST_F(GraphicTest, OldFilesLoseAntialiasingAndZeroDashesLoadAsNone) {
  QdGraphic g;
  MakeRich(g);
  g.label = QdAutoRef<QdStringRef>();
  QdGraphic *old =
      ReadRecord<QdGraphic>(WrittenRecord(&g, kQdStackFileVersion2400), kQdStackFileVersion2400);
  ASSERT_NE(old, nullptr);
  // MakeRich leaves the antialiased flag on, so a clear flag here comes from the trip through the
  // 2400 form and not from the source graphic.
  EXPECT_FALSE(old->getFlag(kQdGraphicFlagAntialiased));
  EXPECT_TRUE(SamePoints(old->points, g.points));
  delete old;
  // Saving the old form left the graphic itself antialiased.
  EXPECT_TRUE(g.getFlag(kQdGraphicFlagAntialiased));

  // Two ways of having no visible dashes: a list of zeros and an empty list. The dash flag set by
  // MakeRich is not touched by assigning the list, so the trip through the record has to clear it.
  for (const std::vector<uint8_t> &zeros : {std::vector<uint8_t>{0, 0}, std::vector<uint8_t>{}}) {
    g.dashes = zeros;
    QdGraphic *back = ReadRecord<QdGraphic>(WrittenRecord(&g));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->dashes.empty());
    EXPECT_FALSE(back->getFlag(kQdGraphicFlagHasDashes));
    delete back;
  }
}

// Takes one good record and offers its beginnings to the reader. The cuts go 1, 8, 15 and so on,
// so they fall at varying places within the fields, and the loop ends at least two bytes before
// the full size.
TEST_F(GraphicTest, CountsBeyondTheRecordFailTheRead) {
  QdGraphic g;
  MakeRich(g);
  const Bytes saved = WrittenRecord(&g);
  // Every cut short of the whole record fails; none reads past its bytes.
  for (size_t cut = 1; cut + 1 < saved.size(); cut += 7) {
    // A separate vector of exactly cut bytes, not a shorter length over the full record, so a read
    // past the end would leave the vector's contents instead of quietly finding the remaining
    // bytes.
    Bytes shorter(saved.begin(), saved.begin() + cut);
    QdGraphic *back = ReadRecord<QdGraphic>(shorter);
    EXPECT_EQ(back, nullptr) << cut;
    // Normally null here, and deleting null does nothing; if a cut record does load, this frees it
    // after the failure is reported.
    delete back;
  }
}

TEST_F(GraphicTest, ResizingScalesFromTheReferenceCopy) {
  QdGraphic line;
  line.flags = (line.flags & ~kQdGraphicFlagStyle) | kQdGraphicStyleLine;
  line.points = {{0, 0}, {0, 100}};
  line.recomputeRectangle();
  // The line's outset is 1 on each side, so this rectangle is 2 wide and 102 high around points
  // that span 0 by 100. The resize below works on the area left after taking the outsets off
  // again.
  const QdRectangle start = line.rect;
  // A vertical line has no width to scale by.
  line.setRectangle({start.x, start.y, uint16_t(start.width + 50), uint16_t(start.height * 2)});
  // The reference keeps a width of 1 where the points have none, as a zero width could not be a
  // divisor. The new rectangle is 52 by 204; less the outsets that is 50 by 202, and the second
  // point lands on exactly those values.
  EXPECT_EQ(line.referenceRect.width, 1);
  EXPECT_EQ(line.points[1].x, 50);
  EXPECT_EQ(line.points[1].y, 202);
  // Going back to the first rectangle must restore x 0 for both points, although the line had
  // become slanted in between.
  line.setRectangle(start);
  EXPECT_TRUE(SamePoints(line.points, {{0, 0}, {0, 100}})) << Describe(line.points);

  // Back and forth through odd sizes returns the points the shape had.
  QdGraphic poly;
  poly.flags = (poly.flags & ~kQdGraphicFlagStyle) | kQdGraphicStylePolygon;
  poly.points = {{3, 7}, {41, 9}, {17, 33}, {3, 7}};
  poly.recomputeRectangle();
  const QdRectangle before = poly.rect;
  // With outsets of 1 this leaves an area of 11 by 5 for points that spanned 38 by 26, so integer
  // coordinates lose most of their detail. Scaling the next size from these points would keep that
  // loss; scaling from the reference copy does not.
  poly.setRectangle({before.x, before.y, 13, 7});
  poly.setRectangle({before.x, before.y, 201, 77});
  poly.setRectangle(before);
  EXPECT_TRUE(SamePoints(poly.points, {{3, 7}, {41, 9}, {17, 33}, {3, 7}}))
      << Describe(poly.points);
  // A move without resize shifts points and gradient alike.
  poly.fillGradient = QdGradientFillCreateDefault(poly.rect);
  // Taken as a value before the move, because the gradient is changed in place and the checks need
  // the old position.
  const QdPoint from = poly.fillGradient->from;
  // Width and height stay the same, so the points are shifted by 5 and -3 without scaling: 3,7
  // becomes 8,4. The casts are needed because the sums are int and braces refuse the narrowing to
  // 16 bits.
  poly.setRectangle({int16_t(before.x + 5), int16_t(before.y - 3), before.width, before.height});
  EXPECT_EQ(poly.points[0].x, 8);
  EXPECT_EQ(poly.points[0].y, 4);
  EXPECT_EQ(poly.fillGradient->from.x, from.x + 5);
  EXPECT_EQ(poly.fillGradient->from.y, from.y - 3);
}

// Each case draws the same horizontal line from 0 to 100, so the outset can be read straight off
// the rectangle's left edge.
TEST_F(GraphicTest, CapsArrowsAndMarkersGrowTheRectangle) {
  struct Case {
    uint32_t cap;
    uint16_t width;
    bool arrow;
    int32_t outset;
  } const cases[] = {
      {kQdGraphicCapSquare, 10, false, 8},
      {kQdGraphicCapRound, 10, false, 6},
      {kQdGraphicCapButt, 1, false, 1},
      // The default arrowhead: ((3 + 8) × 1 >> 3) + 3 + 2.
      {kQdGraphicCapRound, 1, true, 6},
  };
  for (const Case &c : cases) {
    QdGraphic g;
    g.flags = (g.flags & ~kQdGraphicFlagStyle) | kQdGraphicStyleLine;
    g.setCapBits(c.cap);
    g.lineSize = c.width;
    g.setFlag(c.arrow, kQdGraphicFlagEndArrow);
    g.points = {{0, 0}, {100, 0}};
    g.recomputeRectangle();
    // The leftmost point is at 0, so x is the negated outset, and the width grows by it on both
    // sides: a square cap of width 10 gives x -8 and width 116.
    EXPECT_EQ(g.rect.x, -c.outset) << c.cap << " " << c.width;
    EXPECT_EQ(g.rect.width, 100 + 2 * c.outset);
    // pointArea undoes the outset. Resizing depends on the two agreeing, otherwise a shape would
    // drift in size each time its rectangle is set.
    EXPECT_EQ(g.pointArea(g.rect).width, 100);
  }
  QdGraphic fixed;
  fixed.flags = (fixed.flags & ~kQdGraphicFlagStyle) | kQdGraphicStyleLine;
  // With this flag the rectangle belongs to the user: the points span 100, yet recomputing leaves
  // the width at 20.
  fixed.setFlag(true, kQdGraphicFlagDontResize);
  fixed.rect = {5, 5, 20, 20};
  fixed.points = {{0, 0}, {100, 0}};
  fixed.recomputeRectangle();
  EXPECT_EQ(fixed.rect.width, 20);
}

TEST_F(GraphicTest, TheEndArrowsTipLiesSixPixelsOut) {
  QdGraphic g;
  g.flags = (g.flags & ~kQdGraphicFlagStyle) | kQdGraphicStyleLine;
  // Without antialiasing a pixel is either painted or left white, so the checks near the tip do
  // not hinge on partly covered edge pixels.
  g.setFlag(false, kQdGraphicFlagAntialiased);
  g.setFlag(true, kQdGraphicFlagEndArrow);
  g.points = {{5, 10}, {30, 10}};
  g.recomputeRectangle();
  std::vector<uint32_t> pixels(48 * 20, 0xFFFFFFFFu);
  {
    // The row stride is given in bytes, 48 pixels of 4 each. The inner block ends the context's
    // life before the pixels are read.
    QdGraphicsContext context(48, 20, 48 * 4, pixels.data(), true);
    g.draw(&context, g.rect, false, false);
  }
  // Looks at the lowest byte only, which is enough for black drawing on white. The index is row
  // times 48 plus column, so x and y must lie inside the 48 by 20 raster.
  auto dark = [&](int x, int y) { return (pixels[size_t(y * 48 + x)] & 0xFF) < 0x80; };
  // The tip is at x 36; its last lit pixel before it, and nothing past it.
  EXPECT_TRUE(dark(34, 10));
  // The line ends at 30 and the arrowhead reaches 6 further, to 36, so 37 must be white. The check
  // at 33,6 is four rows above the axis, where a head narrowing towards its tip no longer reaches.
  EXPECT_FALSE(dark(37, 10));
  EXPECT_FALSE(dark(33, 6));
}

TEST_F(GraphicTest, HitsFollowTheShape) {
  QdGraphic rect;
  rect.rect = {0, 0, 100, 60};
  rect.lineSize = 2;
  // A rectangle of 1 by 1 stands for a click. The size matters: the text style below answers
  // differently to a click and to a 10 by 10 area over the same place.
  auto hit = [](QdGraphic &g, int16_t x, int16_t y) {
    return g.isInRectangle(QdRectangle{x, y, 1, 1});
  };
  // With a line of 2 the left border covers x 0 and 1, and the bottom one y 58 and 59. The centre,
  // 50,30, is a miss while the shape is hollow and a hit once it is filled.
  EXPECT_TRUE(hit(rect, 1, 30));
  EXPECT_TRUE(hit(rect, 50, 59));
  EXPECT_FALSE(hit(rect, 50, 30));
  EXPECT_FALSE(hit(rect, 150, 30));
  rect.setFlag(true, kQdGraphicFlagFilled);
  EXPECT_TRUE(hit(rect, 50, 30));
  // A text-only graphic is never hit by a click, though a wide area still selects it.
  rect.setStyle(kQdGraphicStyleText);
  EXPECT_FALSE(hit(rect, 50, 30));
  EXPECT_TRUE(rect.isInRectangle(QdRectangle{40, 20, 10, 10}));

  QdGraphic oval;
  oval.flags = (oval.flags & ~kQdGraphicFlagStyle) | kQdGraphicStyleOval;
  oval.rect = {0, 0, 100, 100};
  EXPECT_TRUE(hit(oval, 1, 50));
  EXPECT_FALSE(hit(oval, 50, 50));
  // The point 3,3 is inside the bounding rectangle but about 66 from the centre of a circle of
  // radius 50, so a test of the rectangle alone would wrongly hit.
  EXPECT_FALSE(hit(oval, 3, 3));

  QdGraphic line;
  line.flags = (line.flags & ~kQdGraphicFlagStyle) | kQdGraphicStyleLine;
  line.points = {{0, 0}, {100, 100}};
  line.recomputeRectangle();
  // The point 50,51 is less than a pixel from the diagonal, while 80,20 is about 42 away though
  // still within the line's rectangle.
  EXPECT_TRUE(hit(line, 50, 51));
  EXPECT_FALSE(hit(line, 80, 20));
}

TEST_F(GraphicTest, ShiftSnapsANewLineToTheSlices) {
  QdGraphic g;
  g.flags = (g.flags & ~kQdGraphicFlagStyle) | kQdGraphicStyleLine;
  g.rect = {0, 0, 1, 1};
  // Puts the graphic in the state of a shape being drawn with the button down, so that mouseMove
  // sets the end of the new line.
  g.state |= uint32_t(kQdControlStateCreating) | kQdObjectStatePressed;
  const bool grid = gGrid;
  // With the grid on, the end could be pulled to a grid position, and the angle and length checked
  // below would no longer be those of the snapping.
  gGrid = false;
  gModifierState = kQdModifierShift;
  g.mouseMove(100, 30);
  gModifierState = 0;
  ASSERT_EQ(g.points.size(), 2u);
  // The mouse at 100,30 lies at about 16.7 degrees, nearest to the slice at 22.5. The length of
  // about 104.4 is kept, giving an end near 96,40. Rounding to whole pixels is why angle and
  // length are compared with a margin.
  const double degrees = atan2(g.points[1].y, g.points[1].x) * 180 / M_PI;
  EXPECT_NEAR(degrees, 22.5, 0.5);
  EXPECT_NEAR(hypot(g.points[1].x, g.points[1].y), hypot(100, 30), 1);
  // Without Shift the end follows the mouse.
  g.mouseMove(100, 30);
  EXPECT_EQ(g.points[1].x, 100);
  EXPECT_EQ(g.points[1].y, 30);
  gGrid = grid;
}

TEST_F(GraphicTest, TheRampTextParsesSortsAndPrints) {
  std::vector<QdGradientStop> stops;
  // The lines arrive in descending order and must come out sorted by offset. An offset is a
  // fraction of 65535 cut to an integer, so 0.5 gives 32767. With no fourth colour number the
  // alpha is 255, which is the leading FF in the colours.
  ASSERT_TRUE(QdGradientFillParseRamp(Text("0.5,255,0,0\n0,0,0,255").get(), &stops));
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[0].offset, 0u);
  EXPECT_EQ(stops[0].color, 0xFF0000FFu);
  EXPECT_EQ(stops[1].offset, 32767u);
  EXPECT_EQ(stops[1].color, 0xFFFF0000u);

  // Channels out of range are clamped, not refused: 300 becomes 255 and -4 becomes 0. When
  // printed, the alpha appears for 128 but is left out for the opaque stop.
  ASSERT_TRUE(QdGradientFillParseRamp(Text("0,1,2,3,128\n1,300,-4,5").get(), &stops));
  QdStringRef text = nullptr;
  ASSERT_TRUE(QdGradientFillFormatRamp(stops, &text));
  EXPECT_EQ(Utf8(text), "0.00000,1,2,3,128\n1.00000,255,0,5");
  // The formatter hands over a reference through its out parameter, so the caller releases it.
  QdValueRelease(text);

  // A failed parse still leaves the good lines before the bad one in the output, here one stop. A
  // caller that wants to keep its old stops on failure must therefore parse into a separate list.
  EXPECT_FALSE(QdGradientFillParseRamp(Text("0,1,2,3\nx,1,2,3").get(), &stops));
  EXPECT_EQ(stops.size(), 1u);

  QdGraphicGradient three = *QdGradientFillCreateDefault({0, 0, 10, 10});
  three.stops.push_back({100, 0});
  std::vector<uint8_t> bytes;
  three.save(&bytes);
  EXPECT_EQ(bytes.size(), 33u);
  EXPECT_EQ(three.getSavedSize(), 33u);
  QdGraphicGradient back;
  // The position is both input and output: loading starts there and advances it by what was read,
  // so it ends at 33. It has to be reset before the same bytes are loaded again.
  size_t at = 0;
  ASSERT_TRUE(back.load(bytes.data(), bytes.size(), &at));
  EXPECT_EQ(at, 33u);
  EXPECT_EQ(back.stops.size(), 3u);
  // A stop count beyond the bytes is refused before the stops are made.
  at = 0;
  EXPECT_FALSE(back.load(bytes.data(), bytes.size() - 1, &at));
}

TEST_F(GraphicTest, EditToolsMoveHandlesAndPoints) {
  // A handle is 8 pixels square and centred on its point: 100 - 4 is 96 and 50 - 4 is 46.
  EXPECT_TRUE(QdRectangleIsEqual(QdGraphicHandleRect({100, 50}), {96, 46, 8, 8}));

  QdGraphic g;
  g.rect = {0, 0, 200, 200};
  g.setEditTool(kQdGraphicEditFillGradient);
  // The gradient tool needs a gradient to work on. Without one the request leaves edit mode 0, so
  // the tool is asked for again once the gradient exists.
  EXPECT_EQ(g.getEditMode(), 0u);
  g.fillGradient = QdGradientFillCreateDefault(g.rect);
  g.fillGradient->from = {100, 100};
  g.fillGradient->to = {150, 100};
  g.fillGradient->via = {100, 120};
  g.setEditTool(kQdGraphicEditFillGradient);
  ASSERT_EQ(g.getEditMode(), kQdGraphicEditFillGradient);
  // Borrowed from the graphic, which owns the tool; fetched after the second setEditTool because
  // the first call gave no usable tool.
  QdGraphicEditTool *tool = g.editTool.get();
  EXPECT_EQ(tool->hitTest(150, 100), 1);
  // A quarter turn of to around from turns via with it.
  ASSERT_TRUE(tool->mouseDown(150, 100));
  // Relative to from at 100,100, to goes from 50,0 to 0,50. The same turn takes via from 0,20 to
  // -20,0, which is 80,100.
  ASSERT_TRUE(tool->mouseMove(100, 150));
  EXPECT_EQ(g.fillGradient->to.x, 100);
  EXPECT_EQ(g.fillGradient->to.y, 150);
  EXPECT_EQ(g.fillGradient->via.x, 80);
  EXPECT_EQ(g.fillGradient->via.y, 100);
  tool->mouseUp();
  // Dragging from moves the whole gradient; with Shift only from.
  ASSERT_TRUE(tool->mouseDown(100, 100));
  // The press was on from, which moves by 10,5. The others follow by the same amount: to.x goes
  // from 100 to 110 and via.x from 80 to 90.
  tool->mouseMove(110, 105);
  EXPECT_EQ(g.fillGradient->to.x, 110);
  EXPECT_EQ(g.fillGradient->via.x, 90);
  gModifierState = kQdModifierShift;
  // Still the same drag, so Shift is looked at on each move and not just at the press. From goes
  // on to 120 while to stays at 110.
  tool->mouseMove(120, 105);
  gModifierState = 0;
  EXPECT_EQ(g.fillGradient->from.x, 120);
  EXPECT_EQ(g.fillGradient->to.x, 110);
  tool->mouseUp();

  QdGraphic poly;
  poly.flags = (poly.flags & ~kQdGraphicFlagStyle) | kQdGraphicStylePolygon;
  poly.points = {{10, 10}, {50, 10}, {30, 40}, {10, 10}};
  poly.recomputeRectangle();
  poly.setEditTool(kQdGraphicEditPolygon);
  // The press is one pixel off the point but inside its handle. That offset is kept during the
  // drag: moving the mouse by 10,-5 takes 10,10 to 20,5 and not to the mouse position 21,6.
  ASSERT_TRUE(poly.editTool->mouseDown(11, 11));
  poly.editTool->mouseMove(21, 6);
  poly.editTool->mouseUp();
  // The first and last points coincide and must move together, or the closed polygon would come
  // open.
  EXPECT_TRUE(SamePoints(poly.points, {{20, 5}, {50, 10}, {30, 40}, {20, 5}}))
      << Describe(poly.points);
  // The topmost point is now at y 5, and the line's outset of 1 puts the rectangle at 4, which
  // shows that it was recomputed after the drag.
  EXPECT_EQ(poly.rect.y, 5 - 1);
}

TEST_F(GraphicTest, EveryStyleDrawsAsItsGolden) {
  // Must be in place before the first draw and outlive the loop, since the labels are measured and
  // drawn through the global text drawing it replaces.
  FixedTestFontScope font;
  struct Case {
    const char *name;
    uint32_t style;
  } const cases[] = {
      {"graphic_rectangle", kQdGraphicStyleRectangle},
      {"graphic_roundrect", kQdGraphicStyleRoundRect},
      {"graphic_polygon", kQdGraphicStylePolygon},
      {"graphic_curve", kQdGraphicStyleCurve},
      {"graphic_oval", kQdGraphicStyleOval},
      {"graphic_regular", kQdGraphicStyleRegular},
      {"graphic_line", kQdGraphicStyleLine},
  };
  for (const Case &c : cases) {
    // A fresh graphic for each style, so that points, markers or a recomputed rectangle of one
    // case do not leak into the next picture.
    QdGraphic g;
    g.flags = (g.flags & ~kQdGraphicFlagStyle) | c.style;
    g.lineSize = 3;
    g.setFlag(true, kQdGraphicFlagShowName | kQdGraphicFlagStartArrow | kQdGraphicFlagEndArrow);
    g.setFlag(c.style != kQdGraphicStyleLine, kQdGraphicFlagFilled);
    g.dashes = {6, 3};
    g.label = Text("two\nlines");
    g.rect = {4, 4, 72, 52};
    // Point styles take their shape from points, and recomputing replaces the rectangle set above.
    // The other styles fill that rectangle, which leaves a margin of 4 pixels in the 80 by 60
    // raster.
    if (g.isPointStyle()) {
      g.points = {{10, 12}, {60, 10}, {66, 46}, {20, 40}};
      if (c.style == kQdGraphicStylePolygon) {
        g.points.push_back({10, 12});
        g.markerPoints = {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}, {-3, -3}};
        g.setFlag(true, kQdGraphicFlagMarkerDrawn | kQdGraphicFlagMarkerFilled);
      }
      g.recomputeRectangle();
    }
    // The tolerance of 8 levels per channel absorbs small differences in edge blending, while a
    // shifted or absent shape still fails.
    ExpectGoldenImage(
        c.name, 80, 60, [&](QdDrawContext *dc) { g.draw(dc, g.rect, false, false); }, 8);
  }
}

class GraphicScriptTest : public CardScriptTest {};

// Out-of-range values follow different rules: a start angle wraps, -90 to 270, whereas the arc is
// clamped to 0 to 360, the sides to at least 3 and the miter limit to at least 1. A filled polygon
// of three points gets a fourth that closes it.
TEST_F(GraphicScriptTest, PropertySettersKeepTheirRules) {
  // Scripts leave their answer in gOut, which is compared as text. For relativePoints the origin
  // is the rectangle's corner: with the rect at 9,9, the point 50,30 reads as 41,21, and setting
  // 11,1 gives 20,10.
  struct Case {
    const char *script;
    const char *expected;
  } const cases[] = {
      {"set the startAngle of graphic \"G\" to -90\nput the startAngle of graphic \"G\" into gOut",
       "270"},
      {"set the arcAngle of graphic \"G\" to 500\nput the arcAngle of graphic \"G\" into gOut",
       "360"},
      {"set the arcAngle of graphic \"G\" to -5\nput the arcAngle of graphic \"G\" into gOut", "0"},
      {"set the polySides of graphic \"G\" to 1\nput the polySides of graphic \"G\" into gOut",
       "3"},
      {"set the miterLimit of graphic \"G\" to 0.5\nput the miterLimit of graphic \"G\" into gOut",
       "1"},
      {"set the style of graphic \"G\" to oval\nset the angle of graphic \"G\" to -90\n"
       "put the startAngle of graphic \"G\" into gOut",
       "270"},
      {"set the style of graphic \"G\" to text\nput the style of graphic \"G\" & comma & the "
       "lineSize of graphic \"G\" into gOut",
       "text,0"},
      {"set the dashes of graphic \"G\" to \"0,0\"\nput the dashes of graphic \"G\" & \"|\" into "
       "gOut",
       "|"},
      {"set the dashes of graphic \"G\" to \"4,2\"\nput the dashes of graphic \"G\" into gOut",
       "4,2"},
      {"set the style of graphic \"G\" to polygon\nset the points of graphic \"G\" to "
       "\"0,0\" & cr & \"10,0\" & cr & \"10,10\"\nset the filled of graphic \"G\" to true\n"
       "put the number of lines in the points of graphic \"G\" into gOut",
       "4"},
      {"set the style of graphic \"G\" to \"line\"\nset the points of graphic \"G\" to "
       "\"10,10\" & cr & \"50,30\"\nput the points of graphic \"G\" into gOut\n"
       "put \"|\" & the rect of graphic \"G\" after gOut",
       "10,10\n50,30|9,9,51,31"},
      {"set the style of graphic \"G\" to \"line\"\nset the points of graphic \"G\" to "
       "\"10,10\" & cr & \"50,30\"\nput the relativePoints of graphic \"G\" into gOut\n"
       "set the relativePoints of graphic \"G\" to \"1,1\" & cr & \"11,1\"\n"
       "put \"|\" & the points of graphic \"G\" after gOut",
       "1,1\n41,21|10,10\n20,10"},
      {"set the label of graphic \"G\" to \"hi\"\nput the label of graphic \"G\" into gOut", "hi"},
      {"set the capStyle of graphic \"G\" to square\nput the capStyle of graphic \"G\" & comma & "
       "the roundEnds of graphic \"G\" into gOut",
       "square,false"},
      {"put the effective points of graphic \"G\" into gOut", "-1,-1\n99,-1\n99,99\n-1,99"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Run(std::string("create graphic \"G\"\nset the rect of graphic \"G\" to "
                              "-1,-1,99,99\n") +
                  c.script),
              c.expected)
        << c.script;
    // The name must be free again, because the next case creates its own "G" and addresses it by
    // name.
    Run("delete graphic \"G\"");
  }
  // Dash lengths are stored in single bytes, so 300 does not fit and the setter raises an error
  // instead of cutting it down.
  EXPECT_EQ(FirstError("create graphic \"G\"\nset the dashes of graphic \"G\" to \"4,300\""),
            "233");
  // The loop builds 65536 points, one more than a 16-bit count can express, and the setter has to
  // refuse the list.
  EXPECT_EQ(FirstError("create graphic \"G\"\nset the style of graphic \"G\" to polygon\n"
                       "repeat 65536\n  put \"1,1\" & cr after tPoints\nend repeat\n"
                       "set the points of graphic \"G\" to tPoints"),
            "896");
}

TEST_F(GraphicScriptTest, GradientsThroughTheNineKeys) {
  const std::string made =
      "create graphic \"G\"\nset the rect of graphic \"G\" to 10,20,110,60\n"
      "set the fillGradient[\"type\"] of graphic \"G\" to \"radial\"\n";
  // Setting only the type creates a whole gradient with defaults. The rect is 100 by 40 with its
  // centre at 60,40, where from lies; to is 37 to the right and via 15 below, three eighths of
  // width and height, rounded down.
  EXPECT_EQ(
      Run(made + "put the fillGradient[\"from\"] of graphic \"G\" && the fillGradient[\"to\"] of "
                 "graphic \"G\" && the fillGradient[\"via\"] of graphic \"G\" && "
                 "the fillGradient[\"type\"] of graphic \"G\" into gOut"),
      "60,40 97,40 60,55 radial");
  Run("delete graphic \"G\"");
  // The repeat count is clamped to 1 to 255 at both ends, without an error.
  EXPECT_EQ(Run(made + "set the fillGradient[\"repeat\"] of graphic \"G\" to 1000\n"
                       "put the fillGradient[\"repeat\"] of graphic \"G\" into gOut\n"
                       "set the fillGradient[\"repeat\"] of graphic \"G\" to 0\n"
                       "put comma & the fillGradient[\"repeat\"] of graphic \"G\" after gOut"),
            "255,1");
  Run("delete graphic \"G\"");
  // A ramp that does not parse keeps the stops the gradient had.
  EXPECT_EQ(
      Run(made + "try\n  set the fillGradient[\"ramp\"] of graphic \"G\" to \"0,1,2,3\" & cr & "
                 "\"0.5,x\"\ncatch e\n  put item 1 of line 1 of e & \":\" into gOut\nend try\n"
                 "put the fillGradient[\"ramp\"] of graphic \"G\" after gOut"),
      "661:0.00000,0,0,0\n1.00000,255,255,255");
  Run("delete graphic \"G\"");
  // The array read out first has to be a complete copy: after the gradient is removed by setting
  // it to empty, with no keys and an empty type left, assigning the array brings the radial type
  // back.
  EXPECT_EQ(
      Run(made + "put the fillGradient of graphic \"G\" into tG\n"
                 "put the number of lines in the keys of tG & comma into gOut\n"
                 "set the fillGradient of graphic \"G\" to empty\n"
                 "put the number of lines in the keys of the fillGradient of graphic \"G\" & comma "
                 "& the fillGradient[\"type\"] of graphic \"G\" & \"|\" after gOut\n"
                 "set the fillGradient of graphic \"G\" to tG\n"
                 "put the fillGradient[\"type\"] of graphic \"G\" after gOut"),
      "9,0,|radial");
  Run("delete graphic \"G\"");
  // A colour of the gradient's role replaces it, and a removed gradient stays removed.
  EXPECT_EQ(Run(made + "set the strokeGradient[\"type\"] of graphic \"G\" to \"linear\"\n"
                       "set the backgroundColor of graphic \"G\" to \"red\"\n"
                       "put the fillGradient[\"type\"] of graphic \"G\" & \"|\" & "
                       "the strokeGradient[\"type\"] of graphic \"G\" into gOut\n"
                       "set the foregroundColor of graphic \"G\" to \"blue\"\n"
                       "put \"|\" & the strokeGradient[\"type\"] of graphic \"G\" & \"|\" & "
                       "the backgroundColor of graphic \"G\" after gOut"),
            "|linear||red");
  Run("delete graphic \"G\"");
  // An unknown key is an error even on a graphic that has no gradient, where a known key such as
  // the type just reads as empty.
  EXPECT_EQ(FirstError("create graphic \"G\"\nput the fillGradient[\"colour\"] of graphic \"G\" "
                       "into gOut"),
            "664");
}

}  // namespace
