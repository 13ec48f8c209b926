// The scroll bar through scripts: the clamping of moves on forward and reversed ranges, the
// messages of keys and presses, the property bodies and their limits, the widget types, the
// thumb geometry, and the tag-15 record with its 0..65535 scaling.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "engine/app/app.h"
#include "engine/controls/controls.h"
#include "engine/stack/record_class.h"
#include "tests/engine/stack/stack_io_support.h"
#include "tests/engine/syntax/card_script_fixture.h"

namespace {

// Drives scroll bars in two ways: through scripts run on a card, and by calling the control's own
// methods on a bare QdScrollbar. In the scripted tests Make creates the bar and hands back its
// pointer, the test moves it, and the handlers on the card write each message into the global
// gLog, which Log returns and empties. Fields read straight from the pointer show the result
// without the script's formatting. Global state such as gMouseButtons, gModifierState, gScrollMode
// and gLookAndFeel is set by hand around the calls, so a test has to put it back before it ends.
class ScrollbarScriptTest : public CardScriptTest {
 protected:
  // Each handler appends its name and value to gLog, so one string shows both the order and the
  // values of the messages. Only scrollbarLineInc passes its message on; the others end it, and
  // the tests rely on that difference.
  void SetUp() override {
    CardScriptTest::SetUp();
    handlers_ +=
        "on scrollbarLineInc p\n  global gLog\n  put \"lineInc:\" & p & \";\" after gLog\n  pass "
        "scrollbarLineInc\nend scrollbarLineInc\n"
        "on scrollbarLineDec p\n  global gLog\n  put \"lineDec:\" & p & \";\" after gLog\nend "
        "scrollbarLineDec\n"
        "on scrollbarDrag p\n  global gLog\n  put \"drag:\" & p & \";\" after gLog\nend "
        "scrollbarDrag\n"
        "on scrollbarBeginning p\n  global gLog\n  put \"begin:\" & p & \";\" after gLog\nend "
        "scrollbarBeginning\n"
        "on scrollbarEnd p\n  global gLog\n  put \"end:\" & p & \";\" after gLog\nend "
        "scrollbarEnd\n"
        "on mouseDown b\n  global gLog\n  put \"down:\" & b & \";\" after gLog\nend mouseDown\n";
  }
  // Makes scroll bar "S" on the card and returns the control.
  QdScrollbar *Make(const std::string &setup) {
    // The script empties gOut as its last step, so a setup that runs to its end returns an empty
    // string and anything else fails the check.
    const std::string out = Run("create scrollbar \"S\"\n" + setup + "\nput empty into gOut");
    EXPECT_EQ(out, "");
    QdObject *found = QdStackGetDefault()->findControlByName(kQdChunkTypeScrollbar, Utf8("S"));
    if (found == nullptr) return nullptr;
    auto *bar = static_cast<QdScrollbar *>(found);
    // A bar that is already open is left as it is, so its open count is not raised twice.
    if (bar->getOpenCount() == 0) bar->open();
    return bar;
  }
  // Returns the messages gathered since the last call. gLog is copied to gOut before it is
  // emptied, so each check sees only what its own steps sent.
  std::string Log() {
    return Run("global gLog\nput gLog into gOut\nglobal gLog\nput empty into gLog");
  }

  static Bytes Saved(QdScrollbar *bar) { return WrittenRecord(bar); }
  // Gives null when the record cannot be read; otherwise the caller deletes the control.
  static QdScrollbar *Read(const Bytes &bytes) { return ReadRecord<QdScrollbar>(bytes); }

  static QdAutoRef<QdStringRef> Utf8(const char *text) {
    QdStringRef string = nullptr;
    EXPECT_TRUE(QdStringCreateWithCString(text, &string));
    return QdAutoRef<QdStringRef>(string);
  }
};

TEST_F(ScrollbarScriptTest, CreateMakesAHorizontalBarWithTheDefaults) {
  // The defaults hang together: the page step equals the thumb size, and the line step is a
  // sixteenth of it, 8192 / 16 = 512. The start value is unset and reads as empty, while the thumb
  // still stands at 0.
  EXPECT_EQ(Run("create scrollbar \"S\"\n"
                "put the style of scrollbar \"S\" & comma & the orientation of scrollbar \"S\" & "
                "comma & the thumbSize of "
                "scrollbar \"S\" & comma & the lineInc of scrollbar \"S\" & comma & the pageInc of "
                "scrollbar \"S\" & comma & "
                "(the startValue of scrollbar \"S\" is empty) & comma & the thumbPos of scrollbar "
                "\"S\" into gOut"),
            "scrollbar,horizontal,8192,512,8192,true,0");
}

// The thumb has to stay wholly inside the range, so its far limit is the end value less the thumb
// size. On 0..100 with a thumb of 10 that is 90, and 95 becomes 90. On 100..0 the values run
// downwards, so the limit is 0 + 10 = 10, and 150 is held at the start, 100.
TEST_F(ScrollbarScriptTest, MovesClampIntoForwardAndReversedRanges) {
  struct Case {
    const char *start, *end;
    double to, expected;
  } const cases[] = {
      {"0", "100", 95, 90},
      {"0", "100", -5, 0},
      {"100", "0", 0, 10},
      {"100", "0", 150, 100},
  };
  for (const Case &c : cases) {
    // The thumb size is set after both ends because the range limits it.
    QdScrollbar *bar = Make(std::string("set the startValue of scrollbar \"S\" to ") + c.start +
                            "\nset the endValue of scrollbar \"S\" to " + c.end +
                            "\nset the thumbSize of scrollbar \"S\" to 10");
    ASSERT_NE(bar, nullptr);
    bar->moveThumbAndNotify(c.to, gNameScrollbarDrag);
    EXPECT_DOUBLE_EQ(bar->thumbPosition, c.expected) << c.start << ".." << c.end << " to " << c.to;
    // The next case makes a new bar with the same name, so this one is deleted first; bar must not
    // be used after this.
    Run("delete scrollbar \"S\"");
  }
}

TEST_F(ScrollbarScriptTest, ALineStepAtTheEndStillSendsItsMessageAndAPassAddsADrag) {
  QdScrollbar *bar = Make(
      "set the endValue of scrollbar \"S\" to 100\nset the thumbSize of scrollbar \"S\" to 10\n"
      "set the thumbPos of scrollbar \"S\" to 90\nglobal gLog\nput empty into gLog");
  ASSERT_NE(bar, nullptr);
  // The mode is set by hand because the move is called directly here, with no key or press before
  // it.
  gScrollMode = kQdScrollModeLineInc;
  // The target 95 is held at 100 - 10 = 90, where the thumb already stands. Nothing moves, yet the
  // message is sent, and it carries the clamped value, not the one asked for.
  bar->moveThumbAndNotify(95, gNameScrollbarLineInc);
  gScrollMode = kQdScrollModeNone;
  // The handler passes the line step, so the drag message follows with the same value.
  EXPECT_EQ(Log(), "lineInc:90;drag:90;");
  // A handled message is not followed by a drag.
  gScrollMode = kQdScrollModeLineDec;
  bar->moveThumbAndNotify(80, gNameScrollbarLineDec);
  gScrollMode = kQdScrollModeNone;
  EXPECT_EQ(Log(), "lineDec:80;");
}

TEST_F(ScrollbarScriptTest, KeysStepAndHomeGoesToTheStartOfAReversedRange) {
  // On a reversed range a line step of 5 is turned into -5, so stepping forward lowers the value.
  QdScrollbar *bar = Make(
      "set the startValue of scrollbar \"S\" to 100\nset the endValue of scrollbar \"S\" to 0\n"
      "set the thumbSize of scrollbar \"S\" to 10\nset the lineInc of scrollbar \"S\" to 5\n"
      "set the thumbPos of scrollbar \"S\" to 50\nglobal gLog\nput empty into gLog");
  ASSERT_NE(bar, nullptr);
  // 50 - 5 = 45. The step is a line increment, so its handler's pass brings a drag message as
  // well.
  EXPECT_TRUE(bar->keyDown(kQdEmptyString, kQdKeyDown));
  EXPECT_DOUBLE_EQ(bar->thumbPosition, 45);
  // The jump to the start lands on the start value, 100, which is the highest number of this
  // range.
  EXPECT_TRUE(bar->keyDown(kQdEmptyString, 0xFF50));
  EXPECT_DOUBLE_EQ(bar->thumbPosition, 100);
  // The jump to the end stops a thumb's size short of the end value: 0 + 10 = 10.
  EXPECT_TRUE(bar->keyDown(kQdEmptyString, 0xFF57));
  EXPECT_DOUBLE_EQ(bar->thumbPosition, 10);
  EXPECT_EQ(Log(), "lineInc:45;drag:45;begin:100;end:10;");
  // A key the bar has no use for returns false and leaves the thumb alone.
  EXPECT_FALSE(bar->keyDown(kQdEmptyString, 'a'));
}

TEST_F(ScrollbarScriptTest, PressesOnArrowsAndTrackMoveTheThumbAndAProgressBarNever) {
  // With a 200 by 20 bar the arrows lie at the two ends, so x = 195 hits the increment arrow and x
  // = 3 the decrement arrow.
  QdScrollbar *bar = Make(
      "set the rect of scrollbar \"S\" to 0,0,200,20\nset the endValue of scrollbar \"S\" to 100\n"
      "set the thumbSize of scrollbar \"S\" to 10\nset the lineInc of scrollbar \"S\" to 1\n"
      "set the pageInc of scrollbar \"S\" to 10\nglobal gLog\nput empty into gLog");
  ASSERT_NE(bar, nullptr);
  // The button is marked as held for the whole run of presses and cleared at the end, since this
  // global outlives the test.
  gMouseButtons = 1;
  // The increment arrow steps at once, then repeats on the timer.
  bar->recordMove(195, 10);
  EXPECT_TRUE(bar->mouseDown(1));
  EXPECT_DOUBLE_EQ(bar->thumbPosition, 1);
  bar->mouseUp(1, false);
  // Shift on the decrement arrow goes to the start.
  gModifierState = kQdModifierShift;
  // mouseDown takes only a button number, so the position has to be recorded before it.
  bar->recordMove(3, 10);
  bar->mouseDown(1);
  bar->mouseUp(1, false);
  gModifierState = 0;
  EXPECT_DOUBLE_EQ(bar->thumbPosition, 0);
  // Shift on the increment arrow goes to the end.
  gModifierState = kQdModifierShift;
  bar->recordMove(195, 10);
  bar->mouseDown(1);
  bar->mouseUp(1, false);
  gModifierState = 0;
  // The end is 100 - 10 = 90, the furthest the thumb can go.
  EXPECT_DOUBLE_EQ(bar->thumbPosition, 90);
  // Throws away the messages of the presses so far, leaving only those of the progress bar for the
  // last check.
  Log();
  Run("set the style of scrollbar \"S\" to progress\nset the thumbPos of scrollbar \"S\" to 20\n"
      "global gLog\nglobal gLog\nput empty into gLog");
  bar->recordMove(195, 10);
  bar->mouseDown(1);
  bar->mouseUp(1, false);
  gMouseButtons = 0;
  EXPECT_DOUBLE_EQ(bar->thumbPosition, 20);
  // A progress bar treats the press as a plain click: the script gets mouseDown, and no scroll
  // message is sent.
  EXPECT_EQ(Log(), "down:1;");
}

TEST_F(ScrollbarScriptTest, DraggingTheThumbFollowsTheMouse) {
  QdScrollbar *bar = Make(
      "set the rect of scrollbar \"S\" to 0,0,220,20\nset the endValue of scrollbar \"S\" to 100\n"
      "set the thumbSize of scrollbar \"S\" to 10");
  ASSERT_NE(bar, nullptr);
  gMouseButtons = 1;
  // The thumb's place is asked of the bar, so the test holds whatever room the border and arrows
  // take.
  const QdRectangle thumb = bar->getThumbRect(0);
  bar->recordMove(thumb.x + 2, 10);
  bar->mouseDown(1);
  EXPECT_TRUE(bar->getStateFlag(kQdScrollbarStateDragging));
  const QdRectangle end = bar->getThumbRect(90);
  // Goes a whole thumb travel beyond the end position, to show that a drag past the end is held at
  // 90.
  bar->mouseMove(end.x + 2 + (end.x - thumb.x), 10);
  EXPECT_DOUBLE_EQ(bar->thumbPosition, 90);
  // The thumb keeps the 2-pixel offset at which it was caught. Half the travel gives half of 90,
  // so 45, with a tolerance of 1 because the mouse moves in whole pixels.
  bar->mouseMove(thumb.x + 2 + (end.x - thumb.x) / 2, 10);
  EXPECT_NEAR(bar->thumbPosition, 45, 1);
  bar->mouseUp(1, false);
  gMouseButtons = 0;
  EXPECT_FALSE(bar->getStateFlag(kQdScrollbarStateDragging));
}

// Several setters change more than their own value. A thumb size of 1000 sets the page step to
// 1000 and the line step to 1000 / 16 = 62.5. A thumb of 500 on 0..100 is cut to 100, and the page
// step with it. Emptying the start value empties the end value too, but the thumb stays at 10.
TEST_F(ScrollbarScriptTest, PropertySettersKeepTheirRules) {
  // The later cases cover values that do not read back as set. showValue holds only for a scale,
  // so a plain bar refuses it and a change to progress drops it. A start value of 0 counts as
  // unset, the number format rounds 10.4 to 10, and a bar taller than it is wide reports itself
  // vertical.
  struct Case {
    const char *script;
    const char *expected;
  } const cases[] = {
      {"set the thumbSize of scrollbar \"S\" to 1000\nput the pageInc of scrollbar \"S\" & comma & "
       "the lineInc of scrollbar \"S\" into "
       "gOut",
       "1000,62.5"},
      {"set the endValue of scrollbar \"S\" to 100\nset the thumbSize of scrollbar \"S\" to "
       "500\nput the thumbSize of scrollbar \"S\" "
       "& comma & the pageInc of scrollbar \"S\" into gOut",
       "100,100"},
      {"set the startValue of scrollbar \"S\" to 100\nset the endValue of scrollbar \"S\" to "
       "0\nset the lineInc of scrollbar \"S\" to "
       "5\nput the lineInc of scrollbar \"S\" into gOut",
       "-5"},
      {"set the style of scrollbar \"S\" to scale\nset the showValue of scrollbar \"S\" to "
       "true\nset the style of scrollbar \"S\" to "
       "progress\nput the showValue of scrollbar \"S\" into gOut",
       "false"},
      {"set the showValue of scrollbar \"S\" to true\nput the showValue of scrollbar \"S\" into "
       "gOut",
       "false"},
      {"set the startValue of scrollbar \"S\" to 10\nset the endValue of scrollbar \"S\" to "
       "20\nset the startValue of scrollbar \"S\" "
       "to empty\nput the startValue of scrollbar \"S\" & comma & the endValue of scrollbar \"S\" "
       "& comma & the "
       "thumbPos of scrollbar \"S\" into gOut",
       ",,10"},
      {"set the startValue of scrollbar \"S\" to 0\nput (the startValue of scrollbar \"S\" is "
       "empty) into gOut",
       "true"},
      {"set the numberFormat of scrollbar \"S\" to \"0\"\nset the thumbPos of scrollbar \"S\" to "
       "10.4\nput the thumbPos "
       "of scrollbar \"S\" into gOut",
       "10"},
      {"set the rect of scrollbar \"S\" to 0,0,16,40\nput the orientation of scrollbar \"S\" into "
       "gOut",
       "vertical"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Run(std::string("create scrollbar \"S\"\n") + c.script), c.expected) << c.script;
    Run("delete scrollbar \"S\"");
  }
  // A start value that is not a number is refused with a script error.
  EXPECT_EQ(FirstError("create scrollbar \"S\"\nset the startValue of scrollbar \"S\" to \"x\""),
            "354");
}

TEST_F(ScrollbarScriptTest, WidgetAndThemeTypesFollowTheSize) {
  // Length and thickness both matter. A 16 by 40 bar is shorter than three times its thickness,
  // 48, and gets only arrows; 16 by 60 is long enough for the full set. A 200 by 8 bar has the
  // length but is too thin, so it has only arrows as well.
  struct Case {
    int16_t width, height;
    uint32_t widget, theme;
  } const cases[] = {
      {16, 40, kQdScrollbarWidgetArrows, 19},
      {16, 60, kQdScrollbarWidgetFull, 17},
      {200, 8, kQdScrollbarWidgetArrows, 19},
      {200, 20, kQdScrollbarWidgetFull, 17},
  };
  QdScrollbar bar;
  for (const Case &c : cases) {
    bar.rect = {0, 0, uint16_t(c.width), uint16_t(c.height)};
    EXPECT_EQ(bar.getWidgetType(), c.widget) << c.width << "x" << c.height;
    EXPECT_EQ(bar.getThemeControlType(), c.theme);
  }
  // The style comes before the size: the rectangle is still 200 by 20, which gives a full widget
  // in the plain style.
  bar.setStyle(kQdScrollbarStyleScale);
  EXPECT_EQ(bar.getWidgetType(), kQdScrollbarWidgetScale);
  EXPECT_EQ(bar.getThemeControlType(), 18u);
  bar.setStyle(kQdScrollbarStyleProgress);
  EXPECT_EQ(bar.getWidgetType(), kQdScrollbarWidgetProgress);
  EXPECT_EQ(bar.getThemeControlType(), 15u);
}

TEST(ScrollbarGeometryTest, TheProportionalThumbSpansItsShareOfTheTrack) {
  QdScrollbar bar;
  bar.rect = {0, 0, 220, 20};
  // Without the border the bar uses its whole rectangle, which makes the pixel numbers below
  // exact.
  bar.changeFlag(false, kQdObjectFlagShowBorder);
  bar.layoutValueArea();
  bar.endValue = 100;
  bar.thumbSize = 10;
  // The track is 180 between the two 20-pixel arrows.
  const QdRectangle start = bar.getThumbRect(0);
  EXPECT_EQ(start.x, 20);
  // The thumb takes 10 of 100 units, so 180 * 10 / 100 = 18 pixels, and starts right after the
  // first arrow.
  EXPECT_EQ(start.width, 18);
  EXPECT_EQ(start.height, 20);
  // Half the range is half the track: 180 * 50 / 100 = 90 pixels past the arrow.
  EXPECT_EQ(bar.getThumbRect(50).x, 20 + 90);
  // A bar no longer than three times its thickness has no thumb.
  bar.rect = {0, 0, 60, 20};
  EXPECT_EQ(bar.getThumbRect(0).width, 0);
  // A thumb covering the range fills the track.
  bar.rect = {0, 0, 220, 20};
  bar.thumbSize = 100;
  EXPECT_EQ(bar.getThumbRect(0).width, 180);
}

TEST_F(ScrollbarScriptTest, TheRecordScalesValuesToSixteenBitsOverTheRange) {
  QdStackLibraryInitialize();
  QdControlsLibraryInitialize();
  QdScrollbar bar;
  bar.rect = {10, 20, 200, 20};
  bar.endValue = 100;
  bar.startValueText = QdAutoRef<QdStringRef>();
  QdStringRef end = nullptr;
  ASSERT_TRUE(QdStringCreateWithCString("100", &end));
  bar.endValueText = QdAutoRef<QdStringRef>(end);
  bar.thumbPosition = 50;
  bar.thumbSize = 10;
  bar.lineIncrement = 1;
  bar.pageIncrement = 10;
  // The range flag decides the scaling: with it, values are stored as a share of the range;
  // without it, as they are.
  bar.changeFlag(true, kQdScrollbarFlagValuesSet | kQdScrollbarFlagRangeSet);
  const Bytes bytes = Saved(&bar);
  ASSERT_FALSE(bytes.empty());
  ASSERT_EQ(bytes[0], kQdObjectTagScrollbar);
  QdScrollbar *loaded = Read(bytes);
  ASSERT_NE(loaded, nullptr);
  // 50 of 100 becomes 32767.5 on the 16-bit scale and is stored as 32767, so it reads back
  // slightly below 50. Each save can lose up to one such step, 100 / 65535, or about 0.0015.
  EXPECT_NEAR(loaded->thumbPosition, 32767 * 100.0 / 65535, 1e-9);
  EXPECT_NEAR(loaded->thumbPosition, 49.99923, 1e-5);
  EXPECT_DOUBLE_EQ(loaded->endValue, 100);
  // The thumb size goes the same way: 6553.5 is cut to 6553 and reads back as about 9.9992.
  EXPECT_NEAR(loaded->thumbSize, 10, 1e-3);
  EXPECT_NEAR(loaded->pageIncrement, 10, 1e-3);
  EXPECT_EQ(loaded->rect.width, 200);
  // Written again, the record is the same bytes.
  EXPECT_EQ(Saved(loaded), bytes);
  delete loaded;
  // Without the range the raw values stand on 0..65535.
  bar.changeFlag(false, kQdScrollbarFlagRangeSet);
  // A whole number inside 0..65535 now comes back exactly, with no rounding loss.
  bar.endValue = 65535;
  bar.thumbPosition = 1234;
  loaded = Read(Saved(&bar));
  ASSERT_NE(loaded, nullptr);
  EXPECT_DOUBLE_EQ(loaded->thumbPosition, 1234);
  delete loaded;
  // A record cut short fails.
  Bytes cut = Saved(&bar);
  // Six bytes are taken off the end, so the read runs out of data and has to return null, not a
  // half-filled control.
  cut.resize(cut.size() - 6);
  EXPECT_EQ(Read(cut), nullptr);
}

// The value is cut towards zero and its low 16 bits are kept, so numbers outside the field wrap
// round: -1 gives 0xFFFF and 65543 gives 7.
TEST(ScrollbarRecordTest, StoredValuesKeepTheLowBitsAndNaNIsZero) {
  EXPECT_EQ(QdScrollbarStoredValue(32767.5), 32767);
  EXPECT_EQ(QdScrollbarStoredValue(-1), 0xFFFF);
  EXPECT_EQ(QdScrollbarStoredValue(65536 + 7), 7);
  EXPECT_EQ(QdScrollbarStoredValue(NAN), 0);
  // 1e300 does not fit in a 64-bit integer, and converting it directly is undefined in C++. It has
  // to give the same result as 9.2e18, which still fits.
  EXPECT_EQ(QdScrollbarStoredValue(1e300), QdScrollbarStoredValue(9.2e18));
}

// Draws the bar into a white raster the size of its rectangle at the origin.
std::vector<uint32_t> Drawn(QdScrollbar &bar) {
  std::vector<uint32_t> pixels(size_t(bar.rect.width) * bar.rect.height, 0xFFFFFFFFu);
  // A row is the width times 4 bytes, with no padding, so callers find a pixel at y * width + x.
  QdGraphicsContext context(bar.rect.width, bar.rect.height, uint32_t(bar.rect.width) * 4,
                            pixels.data(), true);
  bar.draw(&context, bar.rect, false, false);
  return pixels;
}

TEST(ScrollbarDrawTest, AProgressBarFillsItsShareAndAnEmptyRangeNothing) {
  QdScrollbar bar;
  bar.rect = {0, 0, 200, 20};
  bar.setStyle(kQdScrollbarStyleProgress);
  bar.changeFlag(false, kQdObjectFlagShowBorder);
  bar.startValue = 50;
  bar.endValue = 150;
  bar.thumbPosition = 100;
  // The filled share is measured from the start value: (100 - 50) / (150 - 50) of 198 is 99.
  // Measuring from zero would give a wrong length here.
  EXPECT_EQ(bar.getProgressLength(198), 99);
  const std::vector<uint32_t> half = Drawn(bar);
  // The accent colour fills the first half; the shadow colour of the track the rest.
  const uint32_t filled = half[10 * 200 + 10], empty = half[10 * 200 + 180];
  EXPECT_NE(filled, empty);
  EXPECT_EQ(half[10 * 200 + 90], filled);
  EXPECT_EQ(half[10 * 200 + 110], empty);
  // Start and end are now equal, so the share would be a division by zero; the length has to be 0
  // and the track stays unfilled.
  bar.endValue = bar.startValue;
  EXPECT_EQ(bar.getProgressLength(198), 0);
  const std::vector<uint32_t> none = Drawn(bar);
  EXPECT_EQ(none[10 * 200 + 10], empty);
}

TEST(ScrollbarDrawTest, AScaleHasATickPerPageStepAndNoneWithoutAStep) {
  QdScrollbar bar;
  bar.rect = {0, 0, 300, 40};
  bar.setStyle(kQdScrollbarStyleScale);
  bar.changeFlag(false, kQdObjectFlagShowBorder);
  bar.endValue = 1000;
  bar.pageIncrement = 100;
  bar.lineIncrement = 0;
  // The spacing is the page step less the line step, here 100 - 0, so 0..1000 has 1000 / 100 + 1 =
  // 11 ticks, both ends included.
  EXPECT_EQ(bar.getTickCount(), 11);
  bar.lineIncrement = 100;
  // Equal steps leave a spacing of 0, and a line step of 150 makes it -50; neither can be counted,
  // so there are no ticks.
  EXPECT_EQ(bar.getTickCount(), 0);
  bar.lineIncrement = 150;
  EXPECT_EQ(bar.getTickCount(), 0);
  // A tiny step is capped at one tick a pixel.
  bar.lineIncrement = 99.9999999;
  EXPECT_LE(bar.getTickCount(), 300);
  bar.lineIncrement = 0;
  gLookAndFeel = 5;
  const std::vector<uint32_t> pixels = Drawn(bar);
  const QdRectangle thumb = bar.getThumbRect(0);
  // Count the ticks along the row just below the thumb: the short ones and the two long ones.
  const int32_t row = thumb.y + thumb.height + 3;
  // Stops the test before the loop reads beyond the 40 rows of the raster.
  ASSERT_LT(row, 40);
  int32_t ticks = 0;
  // A tick is counted where a coloured pixel follows a white one or starts the row, so a tick
  // several pixels wide counts once.
  for (int32_t x = 0; x < 300; ++x)
    if (pixels[size_t(row) * 300 + x] != 0xFFFFFFFFu &&
        (x == 0 || pixels[size_t(row) * 300 + x - 1] == 0xFFFFFFFFu))
      ++ticks;
  // This counts every mark that crosses the row, the long ones included, so it need not match
  // getTickCount: 12 against 11.
  EXPECT_EQ(ticks, 12);
}

TEST(ScrollbarDrawTest, AnInactiveBarDrawsNoThumb) {
  QdScrollbar bar;
  bar.rect = {0, 0, 200, 20};
  bar.layoutValueArea();
  bar.endValue = 100;
  bar.thumbSize = 10;
  bar.thumbPosition = 45;
  gLookAndFeel = 2;
  const std::vector<uint32_t> active = Drawn(bar);
  // Only this flag changes between the two drawings, so any difference in the pixels comes from
  // it.
  bar.changeFlag(true, kQdObjectFlagDisabled);
  const std::vector<uint32_t> inactive = Drawn(bar);
  // Asked for at 45, the value the bar was drawn with, so the sampled pixel lies in the middle of
  // the drawn thumb.
  const QdRectangle thumb = bar.getThumbRect(45);
  const size_t middle = size_t(10) * 200 + thumb.x + thumb.width / 2;
  EXPECT_NE(active[middle], inactive[middle]);
  // The look is a global that outlives the test, so it is set to 5 again, as in the scale test.
  gLookAndFeel = 5;
}

}  // namespace
