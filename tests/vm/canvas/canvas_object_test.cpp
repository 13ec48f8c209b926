// The canvas and its drawing: a new canvas's settings, names refused without change, the state
// stack and its lazy push into the context, offscreen sizes and pixels, paints that cannot be
// built, fills, text alignment, and the current canvas a widget host pushes and pops.
#include "tests/vm/canvas/canvas_fixture.h"

namespace {

class CanvasObjectTest : public CanvasTextTest {
 protected:
  // One number gives a square canvas. When a size is refused the holder comes back empty and the
  // error stays pending, so the caller has to catch it.
  QdTestValue Offscreen(std::vector<double> size) {
    QdTestValue canvas;
    QdCanvasNewCanvasWithSize(QdTestNumbers(size), &canvas);
    return canvas;
  }
  // The placeholder keeps a getter that stores no name from reaching the text helper with null,
  // and it matches none of the names expected below.
  std::string Name(void (*getter)(QdValueRef, QdStringRef *), QdValueRef canvas) {
    QdAutoRef<QdStringRef> name;
    getter(canvas, &name);
    return name ? QdTestText(name) : "<none>";
  }
  QdTestValue Solid(float r, float g, float b) {
    QdTestValue color, paint;
    QdCanvasColorMakeRGBA(r, g, b, 1, &color);
    QdCanvasSolidPaintMakeWithColor(color, &paint);
    return paint;
  }
  QdTestValue Path(const char *text) {
    QdTestValue path;
    QdCanvasPathMakeWithInstructionsAsString(QdTestString(text), &path);
    return path;
  }
  // The pixel at (x, y) as ARGB.
  uint32_t Pixel(QdValueRef canvas, uint32_t x, uint32_t y) {
    QdAutoRef<QdDataRef> data;
    QdCanvasGetPixelDataOfCanvas(canvas, &data);
    uint32_t width = 0;
    QdCanvasGetPixelWidthOfCanvas(canvas, &width);
    // Rows follow each other without padding, four bytes to a pixel: on a canvas 10 wide, pixel
    // (8, 2) starts at byte (2 * 10 + 8) * 4 = 112. The product is taken in 64 bits so that it
    // cannot wrap.
    const uint8_t *p = QdDataGetBytePtr(data) + (uint64_t(y) * width + x) * 4;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  }
  // The path is a fixed 10 x 10 square, so it covers a canvas of that size and no larger one. The
  // paint stays set afterwards.
  void FillAll(QdValueRef canvas, QdValueRef paint) {
    QdCanvasSetPaint(paint, canvas);
    QdCanvasFillPath(Path("M0 0 L10 0 L10 10 L0 10 Z"), canvas);
  }
};

TEST_F(CanvasObjectTest, NewCanvasSettingsAndRefusedNames) {
  QdTestValue canvas = Offscreen({4});
  ASSERT_TRUE(canvas) << QdTestCaughtMessage();
  // The starting values all differ from the expected ones, so a getter that writes nothing is
  // noticed.
  float width = -1, miter = -1, opacity = -1;
  bool antialias = false, stippled = true;
  QdCanvasGetStrokeWidth(canvas, &width);
  QdCanvasGetMiterLimit(canvas, &miter);
  QdCanvasGetOpacity(canvas, &opacity);
  QdCanvasGetAntialias(canvas, &antialias);
  QdCanvasGetStippled(canvas, &stippled);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(miter, 0);
  EXPECT_EQ(opacity, 1);
  EXPECT_TRUE(antialias);
  EXPECT_FALSE(stippled);
  EXPECT_EQ(Name(QdCanvasGetJoinStyleAsString, canvas), "bevel");
  EXPECT_EQ(Name(QdCanvasGetCapStyleAsString, canvas), "butt");
  EXPECT_EQ(Name(QdCanvasGetFillRuleAsString, canvas), "non zero");
  EXPECT_EQ(Name(QdCanvasGetBlendModeAsString, canvas), "source over");
  EXPECT_EQ(Name(QdCanvasGetImageResizeQualityAsString, canvas), "medium");

  // Names are matched without regard to case and read back in their own lower-case form.
  QdCanvasSetFillRuleAsString(QdTestString("EVEN ODD"), canvas);
  EXPECT_EQ(Name(QdCanvasGetFillRuleAsString, canvas), "even odd");
  QdCanvasSetFillRuleAsString(QdTestString("winding"), canvas);
  EXPECT_EQ(Name(QdCanvasGetFillRuleAsString, canvas), "even odd");
  QdCanvasSetJoinStyleAsString(QdTestString("Round"), canvas);
  EXPECT_EQ(Name(QdCanvasGetJoinStyleAsString, canvas), "round");

  QdCanvasSetDashes(QdTestNumbers({2, 3}), canvas);
  // One element that is not a number refuses the whole list, and the string "2" is not converted.
  // The dashes 2 and 3 set just before must remain.
  QdCanvasSetDashes(QdTestListOf({QdTestValue(QdTestNumber(1)), QdTestString("2")}), canvas);
  QdTestValue dashes;
  QdCanvasGetDashes(canvas, reinterpret_cast<QdProperListRef *>(&dashes));
  EXPECT_EQ(QdTestReals(dashes), (std::vector<double>{2, 3}));
  // Neither the unknown fill rule nor the bad dash list raises an error; both are ignored in
  // silence.
  EXPECT_EQ(QdTestCaughtCanvasError(), "none");
}

TEST_F(CanvasObjectTest, StateStack) {
  QdTestValue canvas = Offscreen({10});
  ASSERT_TRUE(canvas);
  FillAll(canvas, Solid(0, 0, 1));
  QdCanvas *record = QdCanvasGet(canvas);
  // The fill has pushed the pending settings into the context, so no flag is left. This is the
  // starting point for the checks on restore.
  EXPECT_EQ(record->dirty, 0);
  // A restore with nothing saved changes nothing, not even the flags.
  QdCanvasRestoreState(canvas);
  EXPECT_EQ(record->index, 0u);
  EXPECT_EQ(record->dirty, 0);

  QdCanvasSaveState(canvas);
  QdCanvasSetPaint(Solid(1, 0, 0), canvas);
  QdCanvasSetStrokeWidth(3, canvas);
  QdCanvasRestoreState(canvas);
  // After a restore the context may still hold settings made since the save, so every flag is
  // raised and the next drawing pushes the restored ones. Without that, the fill below could use a
  // stale paint.
  EXPECT_EQ(record->dirty, kQdCanvasDirtyAll);
  float width = -1;
  QdCanvasGetStrokeWidth(canvas, &width);
  EXPECT_EQ(width, 0);
  QdCanvasFillPath(Path("M0 0 L10 0 L10 10 L0 10 Z"), canvas);
  EXPECT_EQ(Pixel(canvas, 5, 5), 0xFF0000FFu);  // the paint before the save is pushed again

  // Saves grow the state array beyond its first five records.
  for (int i = 0; i < 8; i++) QdCanvasSaveState(canvas);
  EXPECT_EQ(record->index, 8u);
  // One restore more than there were saves: the ninth finds nothing saved and must leave the index
  // at 0, as an unsigned index would otherwise wrap round.
  for (int i = 0; i < 9; i++) QdCanvasRestoreState(canvas);
  EXPECT_EQ(record->index, 0u);
}

TEST_F(CanvasObjectTest, OffscreenSizesAndPixels) {
  // Sizes are rounded up, so 2.2 gives 3 pixels, and the single number serves for both sides.
  QdTestValue small = Offscreen({3, 2}), rounded = Offscreen({2.2});
  ASSERT_TRUE(small && rounded);
  QdAutoRef<QdDataRef> data;
  QdCanvasGetPixelDataOfCanvas(small, &data);
  // 3 x 2 pixels of four bytes each.
  EXPECT_EQ(QdDataGetLength(data), 24u);
  uint32_t width = 0, height = 0;
  QdCanvasGetPixelWidthOfCanvas(rounded, &width);
  QdCanvasGetPixelHeightOfCanvas(rounded, &height);
  EXPECT_EQ(width, 3u);
  EXPECT_EQ(height, 3u);

  struct Case {
    std::vector<double> size;
    const char *error;
  } cases[] = {
      {{-4, 2}, "ScaleListFormatError"},
      {{NAN}, "ScaleListFormatError"},
      {{1, 2, 3}, "ScaleListFormatError"},
      {{40000, 1}, "unnamed: could not create gcontext"},
      {{1e30}, "unnamed: could not create gcontext"},
  };
  // The first three sizes are refused as lists: a negative number, one that is not a number, and
  // three elements. The last two are well-formed lists that fail later, when the context is to be
  // created.
  for (const Case &c : cases) {
    QdTestValue refused = Offscreen(c.size);
    EXPECT_FALSE(refused);
    std::string caught = QdTestCaughtCanvasError();
    // Keeps only the message of an error reported as a name, a colon and a text, so the table does
    // not depend on that name. The list errors have no such colon and are compared as they are.
    if (caught.rfind("com.zortavel.", 0) == 0 || caught.find(": ") != std::string::npos)
      caught = "unnamed: " + caught.substr(caught.find(": ") + 2);
    EXPECT_EQ(caught, c.error);
  }
}

TEST_F(CanvasObjectTest, FillsAndPaintsThatCannotBeBuilt) {
  QdTestValue canvas = Offscreen({10});
  ASSERT_TRUE(canvas);
  FillAll(canvas, Solid(1, 1, 1));
  // Without antialiasing a pixel is either painted or not, so the exact colours below hold.
  QdCanvasSetAntialias(false, canvas);
  QdCanvasSetPaint(Solid(1, 0, 0), canvas);
  QdCanvasFillPath(Path("M0 0 L10 0 L10 10 Z"), canvas);
  // The triangle covers the half where x is greater than y: (8, 2) is inside and turns red, while
  // (2, 8) is outside and stays white. The later steps watch (2, 8) because it is still untouched.
  EXPECT_EQ(Pixel(canvas, 8, 2), 0xFFFF0000u);
  EXPECT_EQ(Pixel(canvas, 2, 8), 0xFFFFFFFFu);

  // A gradient whose function has no name draws nothing.
  QdTestValue stop, gradient;
  QdCanvasGradientStopMake(0, kQdCanvasBlackColor, &stop);
  // The number 9 is no known function, yet the gradient is made; only the drawing is skipped.
  QdCanvasGradientMakeWithRamp(9, QdTestListOf({stop}), &gradient);
  ASSERT_TRUE(gradient) << QdTestCaughtMessage();
  FillAll(canvas, gradient);
  EXPECT_EQ(Pixel(canvas, 2, 8), 0xFFFFFFFFu);
  // A colour with a not-a-number component counts it as 0.
  QdTestValue color, paint;
  QdCanvasColorMakeRGBA(NAN, 1, 0, 1, &color);
  QdCanvasSolidPaintMakeWithColor(color, &paint);
  // With the red component counted as 0, what remains is full green.
  FillAll(canvas, paint);
  EXPECT_EQ(Pixel(canvas, 2, 8), 0xFF00FF00u);
}

TEST_F(CanvasObjectTest, TextAlignment) {
  struct Case {
    // The number packs two places, the horizontal one in the low two bits and the vertical one in
    // the two above: 5 is 1 + 1 * 4, centred both ways, and 10 is 2 + 2 * 4, right and bottom.
    int32_t alignment;
    float dx, dy;
  } cases[] = {
      // A 17 x 20 rectangle, text 10 wide, ascent 8.5, descent 2.
      {0, 0, 8},    // top-left: the baseline an ascent down, truncated
      {1, 3, 8},    // centred, 7 narrower: 3.5 truncated
      {2, 7, 8},    // right
      {5, 3, 13},   // middle: (20 - 10.5) / 2 + 8.5 truncated
      {10, 7, 18},  // bottom-right: the height less the descent
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.alignment);
    float dx = -1, dy = -1;
    ASSERT_TRUE(QdCanvasAlignText(c.alignment, 17, 20, 10, 8.5f, 2, &dx, &dy));
    EXPECT_EQ(dx, c.dx);
    EXPECT_EQ(dy, c.dy);
  }
  float dx, dy;
  // 3 in the low two bits names no horizontal place, so the call reports failure; the outputs are
  // not read.
  EXPECT_FALSE(QdCanvasAlignText(3, 17, 20, 10, 8, 2, &dx, &dy));
  int32_t packed = -1;
  // Each direction runs from -1 to 1 and is shifted to start at 0, so (1, 1) packs as 2 + 2 * 4 =
  // 10 and (-1, -1) as 0.
  QdCanvasAlignmentEvaluate(1, 1, &packed);
  EXPECT_EQ(packed, 10);
  QdCanvasAlignmentEvaluate(-1, -1, &packed);
  EXPECT_EQ(packed, 0);

  QdTestValue canvas = Offscreen({40, 20});
  ASSERT_TRUE(canvas);
  QdTestValue bounds(QdCanvasMeasureText(QdTestString("Hi"), canvas));
  ASSERT_TRUE(bounds);
  float width = 0;
  QdCanvasRectangleGetWidth(bounds, &width);
  // The exact width depends on the font, so only its sign is checked.
  EXPECT_GT(width, 0);
}

TEST_F(CanvasObjectTest, CurrentCanvasPushedAndPopped) {
  QdTestValue none;
  QdCanvasThisCanvas(&none);
  EXPECT_FALSE(none);
  EXPECT_EQ(QdTestCaughtMessage(), "no current canvas");

  QdGContextRef host;
  ASSERT_TRUE(QdGContextCreate(10, 10, false, &host));
  // Receives whatever was current before the push and has to be handed back to the matching pop,
  // which makes it current again.
  QdValueRef previous = nullptr;
  ASSERT_TRUE(QdCanvasPushCurrent(host, &previous));
  // This holder keeps the canvas alive past the pop, as a script does that stores it in a
  // variable.
  QdTestValue kept;
  QdCanvasThisCanvas(&kept);
  ASSERT_TRUE(kept);
  // The handler leaves a save with a clip and a layer open.
  QdCanvasSaveState(kept);
  QdTestValue corner;
  QdCanvasRectangleMakeWithLTRB(0, 0, 2, 2, &corner);
  QdCanvasClipToRect(corner, kept);
  QdCanvasBeginLayer(kept);
  QdCanvasPopCurrent(previous);

  // The host's context is balanced again: its clip is gone.
  QdGContextSetFillRGBAColor(host, 0, 1, 0, 1);
  QdGContextAddRectangle(host, {{0, 0}, {10, 10}});
  QdGContextFill(host);
  // The stride is in bytes, so dividing by 4 gives pixels to a row. Pixel (8, 8) lies outside the
  // 2 x 2 clip the handler left and turns green only if the pop has undone it. The mask drops the
  // top byte.
  const auto *pixels = static_cast<const uint32_t *>(QdGContextGetPixelPtr(host));
  EXPECT_EQ(pixels[QdGContextGetStride(host) / 4 * 8 + 8] & 0xFFFFFF, 0x00FF00u);
  // Released before the kept canvas is used again, so the calls below must refuse without touching
  // the context.
  QdGContextRelease(host);

  // The kept canvas no longer reaches the context.
  QdCanvasFillPath(Path("M0 0 L1 0 L1 1 Z"), kept);
  EXPECT_EQ(QdTestCaughtMessage(), "canvas is not available");
  QdCanvasSaveState(kept);
  EXPECT_EQ(QdTestCaughtMessage(), "canvas is not available");
  QdTestValue again;
  QdCanvasThisCanvas(&again);
  EXPECT_EQ(QdTestCaughtMessage(), "no current canvas");
}

}  // namespace
