// Drawing and geometry of fields into a raster headless: decoration thickness, joined boxes,
// hidden paragraphs, the text area, default tab stops, the scroll limits with their messages,
// the embedded scroll bars' layout and the re-layout a rectangle change makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/controls/controls.h"
#include "engine/render/render.h"
#include "engine/text/text.h"
#include "tests/engine/syntax/card_script_fixture.h"

namespace {

// The result is a temporary that holds the string until the end of the full expression, so a call
// can take Str("x") straight as an argument. A failed creation marks the test as failed but does
// not stop it.
QdAutoRef<QdStringRef> Str(const char *text) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithCString(text, &string));
  return QdAutoRef<QdStringRef>(string);
}

// The conversion hands back a buffer that the caller must free, so the text is copied into the
// result first. The placeholder makes a failed conversion show up as a mismatch in the comparison.
std::string TextOf(QdStringRef string) {
  char *text = nullptr;
  if (!QdStringConvertToUTF8String(string, &text)) return "<unconvertible>";
  std::string result(text);
  QdMemoryDeallocate(text);
  return result;
}

// Counts the "scrollbarDrag" messages it sends itself.
class CountingField : public QdField {
 public:
  // Counts first and then lets the base class handle the message as usual, so counting changes
  // nothing in what the field does or returns.
  QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing) override {
    if (message == gNameScrollbarDrag) drags++;
    return QdField::handleMessage(kind, message, parameters, passing);
  }
  int drags = 0;
};

// A field whose image sources all name one image of a fixed size, and which notes where each
// image is drawn.
class ImageField : public QdField {
 public:
  // The field itself stands for the opened image, so nothing is allocated and closeImage has
  // nothing to release.
  QdObject *openImage(QdStringRef) override { return this; }
  void closeImage(QdObject *) override {}
  // Tests rely on these figures: a block width of 30, an ascent of 22, and half sizes of 15 and 10
  // around the drawn point.
  void getImageSize(QdObject *, int32_t *r_width, int32_t *r_height) const override {
    *r_width = 30;
    *r_height = 20;
  }
  void drawImage(QdDrawContext *, QdObject *, int32_t x, int32_t y) const override {
    drawn.push_back({x, y});
  }
  // Mutable because drawImage is const and still has to note its point, which is the centre of the
  // image and not its corner.
  mutable std::vector<std::pair<int32_t, int32_t>> drawn;
};

// A theme that supports the widget types it is given and notes each widget it draws.
class RecordingTheme : public QdTheme {
 public:
  explicit RecordingTheme(std::vector<uint32_t> types) : types_(std::move(types)) {}
  // Support depends on the type alone; the widget's state and rectangle are ignored.
  bool isWidgetSupported(uint32_t type, const QdWidgetInfo *, const QdRectangle &) override {
    return std::find(types_.begin(), types_.end(), type) != types_.end();
  }
  // Copies the values out, since the info and the rectangle are references that need not outlive
  // the call. Returning true tells the caller that the widget was drawn.
  bool drawWidget(QdThemePartSink *, const QdWidgetInfo &info, const QdRectangle &rect) override {
    drawn.push_back({info.type, info.state, rect});
    return true;
  }
  struct Drawn {
    uint32_t type, state;
    QdRectangle rect;
  };
  std::vector<Drawn> drawn;

 private:
  std::vector<uint32_t> types_;
};

// Place puts an open field with text on the first card, Drawn paints one field into a pixel
// buffer, and Dark reads the result. Tests that change a field's flags, styles or margins call
// relayoutAll before they rely on the new lines.
class FieldDrawTest : public CardScriptTest {
 protected:
  void SetUp() override {
    CardScriptTest::SetUp();
    ASSERT_TRUE(QdGPlatformInitialize());
  }
  // T lets a test place a subclass such as CountingField. The field gets its id, rectangle and
  // parent before it joins the stack and the card, and its font before it opens; the text comes
  // last and so is laid out in that font and rectangle.
  template <class T = QdField>
  T *Place(QdRectangle rect, const char *text) {
    T *field = new T;
    field->id = stack_->allocateObjectId();
    field->rect = rect;
    field->parent = QdObjectHandle(one_);
    stack_->appendControl(field);
    one_->appendControl(field);
    QdObjectSetOwnFont(field, QdNAME("DejaVu Sans"), 0x55, 12);
    field->open();
    field->setPlainText(Str(text));
    return field;
  }
  // The field drawn alone into a white raster of the size.
  static std::vector<uint32_t> Drawn(QdField *field, int32_t width, int32_t height) {
    // The raster starts opaque white, so a pixel that the field leaves alone never counts as dark.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xFFFFFFFFu);
    // The row length is given in bytes, four for each 32-bit pixel.
    QdGraphicsContext context(width, height, uint32_t(width) * 4, pixels.data(), true);
    field->draw(&context, {0, 0, uint16_t(width), uint16_t(height)}, false, false);
    return pixels;
  }
  // Looks at the lowest byte alone, which is enough for black or grey on white. A colour with a
  // bright low byte, such as 0xFF0000FF, would count as light.
  static bool Dark(uint32_t pixel) { return (pixel & 0xFF) < 0x80; }
};

TEST_F(FieldDrawTest, DecorationsThickenWithTheAscent) {
  // The cases sit on both sides of each step: 16 still gives 1 and 17 gives 2, 32 still gives 2
  // and 33 gives 3. They fit the ascent divided by 16 and rounded up.
  struct Case {
    float ascent;
    int32_t thickness;
  } const cases[] = {{9, 1}, {12, 1}, {16, 1}, {17, 2}, {32, 2}, {33, 3}};
  for (const Case &c : cases)
    EXPECT_EQ(QdTextDecorationThickness(c.ascent), c.thickness) << c.ascent;
}

TEST_F(FieldDrawTest, UnderlineIsAsThickAsTheBlocksAscentSays) {
  QdField *field = Place({0, 0, 120, 40}, "");
  // The border goes off because its dark pixels would be counted together with the underline's.
  field->setFlag(false, kQdObjectFlagShowBorder);
  QdParagraph *p = field->paragraphs;
  // Six spaces make the run wide enough to reach past column 20, the one column scanned below.
  QdBlock *block = p->appendRun(Str("      "));
  block->setTextStyle(uint16_t(0x55 | kQdTextStyleUnderlineBit));
  field->relayoutAll(true);
  const std::vector<uint32_t> pixels = Drawn(field, 120, 40);
  // Spaces draw no ink: what is dark is the underline.
  int32_t rows = 0;
  for (int32_t y = 0; y < 40; y++)
    if (Dark(pixels[size_t(y) * 120 + 20])) rows++;
  EXPECT_EQ(rows, QdTextDecorationThickness(block->getAscent()));
}

TEST_F(FieldDrawTest, AdjacentBoxedBlocksShowOneBox) {
  QdField *field = Place({0, 0, 160, 40}, "");
  field->setFlag(false, kQdObjectFlagShowBorder);
  QdParagraph *p = field->paragraphs;
  // Three separate runs, all boxed, give two inner joints at which a box drawn for each run would
  // show extra edges.
  for (int i = 0; i < 3; i++)
    p->appendRun(Str("   "))->setTextStyle(uint16_t(0x55 | kQdTextStyleBoxBit));
  field->relayoutAll(true);
  const std::vector<uint32_t> pixels = Drawn(field, 160, 40);
  int32_t top = -1, bottom = -1;
  for (int32_t y = 0; y < 40; y++)
    for (int32_t x = 0; x < 160; x++)
      if (Dark(pixels[size_t(y) * 160 + size_t(x)])) {
        // The top is set once, at the first dark row, while the bottom moves on with each later
        // dark pixel.
        if (top < 0) top = y;
        bottom = y;
      }
  // The middle row must lie strictly between the horizontal edges, since a row on an edge is dark
  // all along. With nothing drawn both values stay -1 and the check fails too.
  ASSERT_GT(bottom, top + 2);
  // This counts dark pixels, not edges, so 2 means a left and a right side of one pixel each.
  // Edges left between the runs would raise the number.
  int32_t edges = 0;
  const int32_t middle = (top + bottom) / 2;
  for (int32_t x = 0; x < 160; x++)
    if (Dark(pixels[size_t(middle) * 160 + size_t(x)])) edges++;
  EXPECT_EQ(edges, 2);
}

// A list's lines reach across the margins for their hilites, but the margins of a line that is
// not hilited stay the field's background: they are no border of the paragraph.
TEST_F(FieldDrawTest, AListsMarginsShowTheBackgroundBesideLinesAndTheHiliteAcrossThem) {
  QdField *field = Place({0, 0, 120, 60}, "one\ntwo");
  field->setFlag(true, kQdFieldFlagListBehavior);
  // Line numbers here start at 1, so this hilites "two" and leaves "one" plain.
  const uint32_t second = 2;
  field->setHilitedLines(&second, 1, false);
  const std::vector<uint32_t> pixels = Drawn(field, 120, 60);
  const QdRectangle text = field->getTextRect();
  const int32_t originX = field->getTextOriginX();
  // The comparison runs from text.x up to but not including originX - 1. A margin of at least 3
  // pixels leaves two or more columns to compare; with a margin of 1 the loop would be empty and
  // pass without testing anything.
  ASSERT_GT(originX - text.x, 2);
  const int32_t lineHeight = field->paragraphs->getHeight(field->fixedLineSpacing);
  const int32_t firstTop = field->getTextOriginY() + field->topParagraphY;
  // Each margin pixel of a line is what the line shows right of its short text.
  auto marginMatchesLine = [&](int32_t top) {
    int32_t differing = 0;
    // The first and last row of the line are left out. Column 100 is the reference: it is inside
    // the field's width of 120 and well to the right of the short words.
    for (int32_t y = top + 1; y < top + lineHeight - 1; y++)
      for (int32_t x = text.x; x < originX - 1; x++)
        differing += pixels[size_t(y) * 120 + size_t(x)] != pixels[size_t(y) * 120 + 100];
    return differing == 0;
  };
  EXPECT_TRUE(marginMatchesLine(firstTop)) << "beside the plain line";
  EXPECT_TRUE(marginMatchesLine(firstTop + lineHeight)) << "beside the hilited line";
  // Adding one line height in rows moves from the plain line to the same spot in the hilited one.
  // Without this check both margin tests would also pass if no hilite were drawn at all.
  const size_t middle = size_t(firstTop + lineHeight / 2) * 120 + 100;
  EXPECT_NE(pixels[middle], pixels[middle + size_t(lineHeight) * 120]) << "the hilite shows";
}

TEST_F(FieldDrawTest, HiddenParagraphTakesNoHeight) {
  QdField *field = Place({0, 0, 200, 100}, "one\ntwo\nthree");
  const int32_t all = field->contentHeight;
  QdParagraph *second = field->paragraphs->next();
  const int32_t height = second->getHeight(field->fixedLineSpacing);
  ASSERT_GT(height, 0);
  second->setHidden(true);
  // contentHeight is a stored value, so the text is laid out again before it is compared.
  field->relayoutAll(true);
  EXPECT_EQ(second->getHeight(field->fixedLineSpacing), 0);
  // The content shrinks by exactly the hidden paragraph's former height, so no gap stays between
  // its neighbours.
  EXPECT_EQ(field->contentHeight, all - height);
}

TEST_F(FieldDrawTest, TextAreaKeepsTheWidthWithOrWithoutABorder) {
  // With a border of 0 the height is 50 and with 2 it is 46, while the width stays 100 and the
  // wrap width 84 in both rounds. No layout runs after borderWidth changes, so the getters must
  // work from the current value.
  for (uint8_t border : {0, 2}) {
    QdField *field = Place({0, 0, 100, 50}, "x");
    field->borderWidth = border;
    EXPECT_EQ(field->getTextAreaWidth(), 100) << int(border);
    EXPECT_EQ(field->getTextAreaHeight(), 50 - 2 * border) << int(border);
    EXPECT_EQ(field->getWrapWidth(), 100 - 16);
  }
}

TEST_F(FieldDrawTest, DefaultTabStopIsEightSpacesOr64WhenClosed) {
  // This field is never opened, so its tab stop cannot come from a measured font and is the fixed
  // 64.
  QdField closed;
  EXPECT_EQ(closed.getEffectiveTabStops(nullptr), std::vector<uint16_t>{64});
  QdField *open = Place({0, 0, 100, 50}, "x");
  const int32_t space =
      QdFontMeasureText(open->getFont(), Str(" "), QdGAffineTransformMakeIdentity());
  ASSERT_GT(space, 0);
  // One stop at eight times the measured space: a space 4 pixels wide would give 32.
  EXPECT_EQ(open->getEffectiveTabStops(nullptr), std::vector<uint16_t>{uint16_t(8 * space)});
  // The field's own stops replace the default, and the first two come back unchanged.
  open->tabStops = {20, 30};
  int32_t first = 0, second = 0;
  open->getFirstTabStops(&first, &second);
  EXPECT_EQ(first, 20);
  EXPECT_EQ(second, 30);
}

TEST_F(FieldDrawTest, ScrollingStopsAtTheEndOfTheText) {
  std::string text;
  for (int i = 0; i < 40; i++) text += "line\n";
  CountingField *field = Place<CountingField>({0, 0, 120, 80}, text.c_str());
  const int32_t view = field->getScrollViewRect(true).height;
  // The furthest offset is the text with its margins, less 12 and less the visible height. For
  // example, a content height of 560, margins of 8 and 8 and a view of 80 give 560 + 16 - 12 - 80
  // = 484.
  const int32_t limit = field->contentHeight + field->topMargin + field->bottomMargin - 12 - view;
  ASSERT_GT(limit, 0);
  // A distance far past the end is cut to the limit, not refused, and the whole jump sends one
  // message.
  field->scrollVertically(100000, false);
  EXPECT_EQ(field->vScroll, limit);
  EXPECT_EQ(field->drags, 1);
  field->scrollVertically(-100000, false);
  EXPECT_EQ(field->vScroll, 0);
}

TEST_F(FieldDrawTest, ShortTextScrollsNowhereAndSendsNothing) {
  CountingField *field = Place<CountingField>({0, 0, 200, 100}, "short");
  // The offset cannot leave 0 here, and a scroll that changes nothing must not send scrollbarDrag.
  field->scrollVertically(50, true);
  field->scrollHorizontally(50, true);
  EXPECT_EQ(field->vScroll, 0);
  EXPECT_EQ(field->hScroll, 0);
  EXPECT_EQ(field->drags, 0);
  // No margins and narrow text: the horizontal limit would be below zero.
  field->leftMargin = field->rightMargin = 0;
  field->relayoutAll(true);
  EXPECT_EQ(field->getHScrollLimit(), 0);
  field->scrollHorizontally(50, true);
  EXPECT_EQ(field->hScroll, 0);
  EXPECT_EQ(field->drags, 0);
}

TEST_F(FieldDrawTest, ScrollbarsOverlapByOnePixelAtTheCorner) {
  QdField *field = Place({10, 20, 200, 120}, "x");
  field->setFlag(true, kQdFieldFlagVScrollbar | kQdFieldFlagHScrollbar);
  // The argument chooses the direction: false makes the vertical bar and true the horizontal one.
  // The bars are made by hand here, and layoutScrollbars then gives them their rectangles.
  field->vScrollbar = QdFieldGetScrollbarServices()->create(false);
  field->hScrollbar = QdFieldGetScrollbarServices()->create(true);
  field->layoutScrollbars();
  const QdRectangle v = field->vScrollbar->rect, h = field->hScrollbar->rect;
  EXPECT_EQ(v.width, field->scrollbarWidth);
  EXPECT_EQ(h.height, field->scrollbarWidth);
  // If the vertical bar starts at x 194, the horizontal one ends at 195, so column 194 belongs to
  // both. The next check asks the same of the rows.
  EXPECT_EQ(h.x + h.width, v.x + 1);
  EXPECT_EQ(v.y + v.height, h.y + 1);
  // The text fits: the thumb covers the whole track.
  auto *bar = static_cast<QdScrollbar *>(field->vScrollbar);
  EXPECT_EQ(bar->thumbSize, bar->endValue);
}

// Page Down and Page Up move the text a page and the cursor with it; the scroll bar's thumb
// follows the text as it does for a scroll by the wheel.
TEST_F(FieldDrawTest, APageMoveCarriesTheScrollBarsThumbAlong) {
  std::string text;
  for (int i = 0; i < 60; i++) text += "line\n";
  QdField *field = Place({0, 0, 200, 120}, text.c_str());
  field->setFlag(true, kQdFieldFlagVScrollbar);
  field->vScrollbar = QdFieldGetScrollbarServices()->create(false);
  field->layoutScrollbars();
  auto *bar = static_cast<QdScrollbar *>(field->vScrollbar);
  // The page moves start from the focused paragraph, and its stored top must belong to that same
  // paragraph, so the two are set together.
  field->focusedParagraph = field->paragraphs;
  field->focusedParagraphY = field->getParagraphTop(field->paragraphs);
  const uint8_t kPageUp = 35, kPageDown = 36, kWheelDown = 50;
  for (uint8_t code : {kPageDown, kPageDown, kPageUp, kWheelDown, kPageUp}) {
    // The wheel and the page keys reach the scroll offset by different calls, and the thumb has to
    // follow after either one.
    if (code == kWheelDown)
      field->scrollForKey(code);
    else
      field->moveForKey(code);
    EXPECT_EQ(bar->getThumbPosition(), double(field->vScroll)) << int(code);
  }
  // The loop would also pass if neither the text nor the thumb ever moved; this last page down
  // shows that the text does scroll.
  field->moveForKey(kPageDown);
  EXPECT_GT(field->vScroll, 0);
}

TEST_F(FieldDrawTest, WidthChangeRelaysTheTextAndHeightChangeDoesNot) {
  QdField *field = Place({0, 0, 100, 200}, "many words that wrap in a narrow field");
  const int32_t lines = field->paragraphs->countLines();
  // The text must wrap at width 100, or a wider field could not reduce the number of lines.
  ASSERT_GT(lines, 1);
  // The address of the first line tells whether the layout was kept. It is not used after the
  // width change, which may free that line.
  QdLine *first = field->paragraphs->getLines();
  field->setRectangle({0, 0, 100, 300});
  EXPECT_EQ(field->paragraphs->getLines(), first);
  field->setRectangle({0, 0, 400, 300});
  EXPECT_LT(field->paragraphs->countLines(), lines);
}

TEST_F(FieldDrawTest, DeletingASelectionOverThreeParagraphsUndoesInOneStep) {
  QdField *field = Place({0, 0, 200, 100}, "alpha\nbeta\ngamma");
  // "ha" of the first to "ga" of the third.
  ASSERT_TRUE(field->setSelection(3, 13, false, false));
  ASSERT_TRUE(field->deleteSelection(false));
  // The paragraphs form a ring, so a single one left is its own next.
  EXPECT_EQ(field->paragraphs->next(), field->paragraphs);
  EXPECT_EQ(TextOf(field->paragraphs->getText()), "alpmma");
  ASSERT_TRUE(QdUndoListUndo(&gUndoList));
  std::string text;
  // The bar after each paragraph makes the restored breaks visible in the comparison.
  for (QdParagraph *p : QdListRange<QdParagraph>(field->paragraphs))
    text += TextOf(p->getText()) + "|";
  EXPECT_EQ(text, "alpha|beta|gamma|");
}

TEST_F(FieldDrawTest, CursorBelowTheViewScrollsByItsOverflow) {
  std::string text;
  for (int i = 0; i < 30; i++) text += "line\n";
  QdField *field = Place({0, 0, 120, 80}, text.c_str());
  // In the ring the paragraph before the first is the last.
  QdParagraph *last = field->paragraphs->prev();
  field->focusedParagraph = last;
  field->focusedParagraphY = field->getParagraphTop(last);
  QdRectangle cursor = last->getCursorRect(0, field->fixedLineSpacing, false, 2);
  const QdRectangle view = field->getTextRect();
  // The cursor rectangle is relative to its paragraph. Adding the text origin and the paragraph's
  // top brings it into the coordinates of the view.
  const int32_t bottom =
      cursor.y + cursor.height + 1 + field->getTextOriginY() + field->focusedParagraphY;
  const int32_t overflow = bottom - (view.y + view.height);
  ASSERT_GT(overflow, 0);
  // The overflow must stay within the scroll limit, or the limit would decide the offset in place
  // of the cursor.
  ASSERT_LE(overflow, field->getVScrollLimit());
  field->showCursor(true, false);
  // The view moves just far enough to uncover the cursor and does not centre it.
  EXPECT_EQ(field->vScroll, overflow);
}

TEST_F(FieldDrawTest, AnImageBlockStandsOnTheBaselineAndWidensItsLine) {
  ImageField *field = Place<ImageField>({0, 0, 200, 80}, "");
  field->setFlag(false, kQdObjectFlagShowBorder);
  // With a fixed line height the image's ascent could not make its line taller.
  field->setFlag(false, kQdFieldFlagFixedLineHeight);
  QdBlock *image = field->paragraphs->appendRun(Str("a"));
  field->paragraphs->appendRun(Str("b"));
  field->relayoutAll(true);
  // The width with plain letters is taken first, as the measure for the widening. The image then
  // takes the place of the letter "a".
  const int32_t plainWidth = field->getFormattedWidth();
  image->setImageSource(Str("pic"));
  field->relayoutAll(true);
  EXPECT_EQ(image->getWidth(), 30.0f);
  EXPECT_EQ(image->getAscent(), 22.0f) << "image height and two";
  EXPECT_GT(field->getFormattedWidth(), plainWidth);
  // The pixels are thrown away; what counts is the point that drawImage notes.
  Drawn(field, 200, 80);
  ASSERT_EQ(field->drawn.size(), 1u);
  // Centred on the image: its left edge at the text origin, its bottom on the first line's
  // baseline, which the image's ascent sets.
  EXPECT_NEAR(field->drawn[0].first, field->getTextOriginX() + 15, 1);
  const int32_t lineTop = field->getTextOriginY() + field->topMargin;
  // Half the image height, 10, leads from the centre to the bottom edge, which must meet the
  // baseline 22 below the line's top. One pixel of rounding is allowed.
  EXPECT_NEAR(field->drawn[0].second + 10, lineTop + 22 - 1, 1);
}

TEST_F(FieldDrawTest, AThreeDBorderOfWidthTwoIsTheThemesTextField) {
  QdTheme *saved = gTheme;
  // A border of 3 or an unsupported type draws no widget. A list takes type 40 where the theme
  // supports it and falls back to 17 where it does not.
  struct Case {
    std::vector<uint32_t> supported;
    uint8_t border;
    bool list, locked;
    std::vector<uint32_t> drawn;
  } const cases[] = {
      {{17}, 2, false, false, {17}},
      {{17}, 2, false, true, {17}},
      {{17}, 3, false, false, {}},
      {{}, 2, false, false, {}},
      {{17}, 2, true, false, {17}},
      {{17, 40}, 2, true, false, {40}},
  };
  for (const Case &c : cases) {
    RecordingTheme theme(c.supported);
    gTheme = &theme;
    QdField *field = Place({10, 10, 100, 50}, "x");
    field->setFlag(true, kQdObjectFlagShowBorder);
    field->setFlag(true, kQdObjectFlagThreeD);
    field->setFlag(c.list, kQdFieldFlagListBehavior);
    field->setFlag(c.locked, kQdFieldFlagLockText);
    field->borderWidth = c.border;
    Drawn(field, 140, 80);
    std::vector<uint32_t> types;
    for (const RecordingTheme::Drawn &d : theme.drawn) types.push_back(d.type);
    EXPECT_EQ(types, c.drawn) << int(c.border) << c.list;
    if (!theme.drawn.empty()) {
      EXPECT_EQ((theme.drawn[0].state & 0x40) != 0, c.locked) << "read-only";
      // The widget covers the border on both sides: a border of 2 makes it 4 wider than the text
      // rectangle.
      EXPECT_EQ(theme.drawn[0].rect.width, field->getTextRect().width + 2 * c.border);
    }
    // The theme lives on the stack of this round, so the global pointer must leave it before the
    // round ends.
    gTheme = saved;
  }
}

TEST_F(FieldDrawTest, TheMacintoshLookDrawsSelectedTextInItsOwnColours) {
  const uint32_t saved = gLookAndFeel;
  constexpr QdColor kRed = {0xFFFF, 0, 0}, kBlue = {0, 0, 0xFFFF};
  // Look 5 uses slot 11 whatever the colours. Look 4 uses 10, except that equal colours without
  // auto arm give 1. The label is kept in one case: look 4 with two different colours and no auto
  // arm.
  struct Case {
    uint32_t look;
    bool hiliteIsFore, autoArm;
    uint32_t slot;
    bool keepsLabel;
  } const cases[] = {
      {5, false, false, 11, false},
      {5, true, false, 11, false},
      {4, false, false, 10, true},
      {4, true, false, 1, false},
      {4, true, true, 10, false},
  };
  QdField *field = Place({10, 10, 100, 50}, "x");
  for (const Case &c : cases) {
    gLookAndFeel = c.look;
    ASSERT_TRUE(field->setColorSlot(0, kRed, nullptr));
    // Giving slot 2 the same red as slot 0 makes the hilite equal to the text colour. Each round
    // sets both slots and the flag again, so one field can serve all cases.
    ASSERT_TRUE(field->setColorSlot(2, c.hiliteIsFore ? kRed : kBlue, nullptr));
    field->setFlag(c.autoArm, kQdFieldFlagAutoArm);
    EXPECT_EQ(field->getSelectedTextSlot(), c.slot) << c.look << c.hiliteIsFore << c.autoArm;
    EXPECT_EQ(field->keepsSelectedListLabel(), c.keepsLabel) << c.look << c.hiliteIsFore;
  }
  gLookAndFeel = saved;
}

}  // namespace
