// Paths and SVG path data: constructors and their list checks, subpaths, sectors and segments,
// editing that replaces only the variable passed, equality and hashing, and the reader's
// commands, reflections and errors with the writer's text, also under a comma locale.
#include <locale.h>

#include "tests/vm/canvas/canvas_fixture.h"

namespace {

// Path values are checked here in several ways: as SVG text, as a string of command letters, by
// bounding box and by pointer. Text goes in through Read and comes back through Write, while
// Commands shows the structure alone where coordinates would be inexact. A refused call leaves its
// result null and its error waiting, so a test then collects the message before going on. Equal
// paths are one shared value, which lets get() stand in for a comparison. Editing calls work on a
// slot through inout() and put a new value there, so other holders of the old path are not
// affected.
class CanvasPathTest : public CanvasTest {
 protected:
  // On refusal the result stays null and the parser's error stays pending for the caller to
  // collect.
  QdTestValue Read(const char *text) {
    QdTestValue path;
    QdCanvasPathMakeWithInstructionsAsString(QdTestString(text), &path);
    return path;
  }
  std::string Write(QdValueRef path) {
    QdAutoRef<QdStringRef> text;
    QdCanvasPathGetInstructionsAsString(path, &text);
    // Telling null from empty matters here, because an empty path is written as "" and must not
    // look like a writer that gave no text.
    return text ? QdTestText(text) : "<none>";
  }
  QdTestValue Point(float x, float y) {
    QdTestValue point;
    QdCanvasPointMake(x, y, &point);
    return point;
  }
  // The commands of the path, one letter each, for checking the shape's structure.
  static std::string Commands(QdValueRef path) {
    std::string letters;
    QdGPathIterate(
        QdCanvasPathGetGPath(path),
        [](void *context, uint32_t command, const QdGPoint *, uint32_t) {
          // The end marker is dropped before the lookup, since the command number is used directly
          // as an index and has no letter for it. The letters must stay in the order of the
          // command numbers: 1 gives M and 5 gives Z.
          if (command != kQdGPathCommandEnd)
            static_cast<std::string *>(context)->push_back(".MLCQZ"[command]);
          return true;
        },
        &letters);
    return letters;
  }
};

// Further pairs after a moveto are lines, relative ones for m: 10+30 and 20+40 give 40 60. A
// reflected control point is twice the current point minus the last control point, so S after C1 2
// 3 4 5 6 starts with 7 8, and the second T uses 20 20. With no curve before it, the control point
// is the current point. The writer omits a repeated command letter, and omits the space before a
// minus sign.
TEST_F(CanvasPathTest, ReadsAndWritesPathData) {
  struct Case {
    const char *text;
    const char *written;  // null: refused with the message
    // Positions count characters from 1. For "L10 10" it is 2, just after the letter, and for "M0
    // 0 L1" it is 8, one past the seven characters. "M0x10 0" fails at 3 because the number ends
    // at the x, so hexadecimal is not read. 1e300 fits a double but not a float, and is refused
    // like 1e999.
    const char *message;
  } cases[] = {
      {"M10 20 30 40", "M10.000000 20.000000L30.000000 40.000000", nullptr},
      {"m10 20 30 40", "M10.000000 20.000000L40.000000 60.000000", nullptr},
      {"M10,20,L30,40,", "M10.000000 20.000000L30.000000 40.000000", nullptr},
      {"M0 0 10-20", "M0.000000 0.000000L10.000000-20.000000", nullptr},
      {"M0 0 L10 0 L10 10 L0 10 Z",
       "M0.000000 0.000000L10.000000 0.000000 10.000000 10.000000 0.000000 10.000000Z", nullptr},
      {"M1 -2", "M1.000000-2.000000", nullptr},
      {"M0 0 H5 v5 h-5 V0",
       "M0.000000 0.000000L5.000000 0.000000 5.000000 5.000000 0.000000 "
       "5.000000 0.000000 0.000000",
       nullptr},
      {"M0 0 S10 10 20 0",
       "M0.000000 0.000000C0.000000 0.000000 10.000000 10.000000 20.000000 "
       "0.000000",
       nullptr},
      {"M0 0 T10 10 T20 0",
       "M0.000000 0.000000Q0.000000 0.000000 10.000000 10.000000 20.000000 "
       "20.000000 20.000000 0.000000",
       nullptr},
      {"M0 0 C1 2 3 4 5 6 S9 9 10 10",
       "M0.000000 0.000000C1.000000 2.000000 3.000000 4.000000 "
       "5.000000 6.000000 7.000000 8.000000 9.000000 9.000000 "
       "10.000000 10.000000",
       nullptr},
      {"M.5 +1.5e1", "M0.500000 15.000000", nullptr},
      {"", "", nullptr},
      {"L10 10", nullptr,
       "Unable to parse path data: \"Path must begin with moveto command\" at position 2"},
      {"10 10", nullptr,
       "Unable to parse path data: \"Path must begin with moveto command\" at position 1"},
      {"M0 0 Z 5 5", nullptr,
       "Unable to parse path data: \"Path command character expected\" at position 8"},
      {"M,10 20", nullptr, "Unable to parse path data: \"Expected number value\" at position 2"},
      {"M1e999 0", nullptr, "Unable to parse path data: \"Expected number value\" at position 2"},
      {"M1e300 0", nullptr, "Unable to parse path data: \"Expected number value\" at position 2"},
      {"M0 0 X1 1", nullptr, "Unable to parse path data: \"Expected number value\" at position 6"},
      {"Minf 0", nullptr, "Unable to parse path data: \"Expected number value\" at position 2"},
      {"Mnan 0", nullptr, "Unable to parse path data: \"Expected number value\" at position 2"},
      {"M0x10 0", nullptr, "Unable to parse path data: \"Expected number value\" at position 3"},
      {"M0 0 L1", nullptr, "Unable to parse path data: \"Expected number value\" at position 8"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    QdTestValue path = Read(c.text);
    if (c.written != nullptr) {
      ASSERT_TRUE(path);
      EXPECT_EQ(Write(path), c.written);
      // A successful read must leave no error behind, which would otherwise be collected by a
      // later case.
      EXPECT_EQ(QdTestCaughtCanvasError(), "none");
    } else {
      EXPECT_FALSE(path);
      EXPECT_EQ(QdTestCaughtMessage(), c.message);
    }
  }
}

TEST_F(CanvasPathTest, ArcsFollowTheirFlags) {
  // The large-arc flag picks the long way round; a relative arc moves only its end point.
  QdTestValue large = Read("M0 0 A20 20 0 1 0 20 20"), small = Read("M0 0 A20 20 0 0 0 20 20");
  QdTestValue relative = Read("M5 5 a20 20 0 1 0 20 20");
  ASSERT_TRUE(large && small && relative);
  // Radii, end points and sweep flag are the same in both, so only the large-arc flag can make the
  // texts differ.
  EXPECT_NE(Write(large), Write(small));
  QdTestValue moved = Read("M0 0 A20 20 0 1 0 20 20");
  // The translation replaces the value through a pointer, so the reference moves from the plain
  // holder into a slot that offers inout().
  QdTestSlot shifted(moved.take());
  QdCanvasPathTranslate(shifted.inout(), 5, 5);
  // The relative arc starts at 5 5 and ends 20 20 further on, at 25 25. The absolute arc from 0 0
  // to 20 20, shifted by 5 5, has the same ends. Rounding may differ between the two routes, so
  // structure and box are compared instead of text or pointers.
  EXPECT_EQ(Commands(relative), Commands(shifted));
  QdGRectangle a, b;
  QdGPathGetBoundingBox(QdCanvasPathGetGPath(relative), &a);
  QdGPathGetBoundingBox(QdCanvasPathGetGPath(shifted), &b);
  EXPECT_NEAR(a.origin.x, b.origin.x, 1e-3);
  EXPECT_NEAR(a.size.width, b.size.width, 1e-3);
}

TEST_F(CanvasPathTest, WritingIgnoresTheLocale) {
  const char *previous = setlocale(LC_NUMERIC, nullptr);
  // A later setlocale call may overwrite the string returned, so the name is copied before the
  // locale changes.
  std::string saved = previous != nullptr ? previous : "C";
  if (setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no comma locale";
  QdTestValue path = Read("M0.5 1.25 L10 0");
  // The old locale comes back before the assertion, because a failed ASSERT leaves the function at
  // once and would pass the comma locale on to later tests.
  setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_TRUE(path);
  // Reading and writing each run under the comma locale, with the restore between them.
  setlocale(LC_NUMERIC, "de_DE.UTF-8");
  std::string text = Write(path);
  setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(text, "M0.500000 1.250000L10.000000 0.000000");
}

TEST_F(CanvasPathTest, ConstructorsAndQueries) {
  QdTestValue centre = Point(10, 10), path;
  // The list has the right length but its second element is a string, so the refusal comes from
  // the element's type.
  auto radii = QdTestListOf({QdTestValue(QdTestNumber(5)), QdTestString("five")});
  QdCanvasPathMakeWithEllipseWithRadiiAsList(centre, radii, &path);
  EXPECT_FALSE(path);
  EXPECT_EQ(QdTestCaughtMessage(), "Radii parameter must be a list of 2 numbers.");

  QdTestValue sector, segment;
  QdCanvasPathMakeWithSectorWithRadius(centre, 5, 0, 90, &sector);
  QdCanvasPathMakeWithSegmentWithRadius(centre, 5, 0, 90, &segment);
  ASSERT_TRUE(sector && segment);
  const std::string sector_commands = Commands(sector), segment_commands = Commands(segment);
  // A sector ends with a straight line before the close, where a segment closes directly from its
  // curve. That is why the letter before Z tells the two apart.
  EXPECT_EQ(sector_commands.substr(sector_commands.size() - 2), "LZ");
  EXPECT_EQ(segment_commands.back(), 'Z');
  EXPECT_NE(segment_commands[segment_commands.size() - 2], 'L');
  QdTestValue bounds;
  // From 0 to 90 degrees the sector lies right of the centre and towards larger y, so the centre
  // 10, 10 is itself the left and top of the box.
  QdCanvasPathGetBoundingBox(sector, &bounds);
  float left = 0, top = 0;
  QdCanvasRectangleGetLeft(bounds, &left);
  QdCanvasRectangleGetTop(bounds, &top);
  EXPECT_NEAR(left, 10, 1e-3);  // the centre is on the outline
  EXPECT_NEAR(top, 10, 1e-3);

  QdTestValue three = Read("M0 0 L1 1 M10 10 L11 11 M20 20 L21 21"), second, none;
  // Subpaths are numbered from 0 and the two numbers are first and last: 1 to 1 gives the middle
  // one. A range of 2 to 1 is empty and not an error; were the second number a count, it would
  // give the third subpath.
  QdCanvasPathGetSubpaths(1, 1, three, &second);
  EXPECT_EQ(Write(second), "M10.000000 10.000000L11.000000 11.000000");
  QdCanvasPathGetSubpaths(2, 1, three, &none);
  EXPECT_EQ(Write(none), "");

  QdTestValue points, bad;
  // The first argument closes the shape, which adds the Z after the two lines.
  QdCanvasPathMakeWithPoints(true, QdTestListOf({Point(0, 0), Point(4, 0), Point(4, 4)}), &points);
  EXPECT_EQ(Commands(points), "MLLZ");
  QdCanvasPathMakeWithPoints(false, QdTestListOf({Point(0, 0), QdTestValue(QdTestNumber(1))}),
                             &bad);
  EXPECT_FALSE(bad);
  EXPECT_EQ(QdTestCaughtMessage(), "Invalid value in list of points.");

  QdTestValue rectangle, one, two, empty;
  QdCanvasRectangleMakeWithLTRB(0, 0, 10, 5, &rectangle);
  QdCanvasPathMakeWithRectangle(rectangle, &one);
  QdCanvasPathMakeWithRectangle(rectangle, &two);
  EXPECT_EQ(one.get(), two.get());
  QdCanvasPathMakeEmpty(&empty);
  EXPECT_EQ(empty.get(), kQdCanvasEmptyPath);
  // The slot holds its own reference, so it can replace its value without taking the one that
  // belongs to the first rectangle path.
  QdTestSlot scaled(QdValueRetain(one));
  QdCanvasPathScaleWithList(scaled.inout(), QdTestNumbers({1, 2, 3}));
  EXPECT_EQ(QdTestCaughtCanvasError(), "ScaleListFormatError");
  // A scale takes one or two numbers; with three the call fails before it stores anything, and the
  // slot keeps the very same path.
  EXPECT_EQ(scaled.get(), one.get());
}

TEST_F(CanvasPathTest, EditingReplacesOnlyTheVariablePassed) {
  QdTestValue original = Read("M0 0 L10 0");
  // Both slots start on one shared value, each with its own reference, so an edit in place would
  // show up in the second.
  QdTestSlot first(QdValueRetain(original)), second(QdValueRetain(original));
  QdCanvasPathMoveTo(Point(5, 5), first.inout());
  QdCanvasPathLineTo(Point(6, 6), first.inout());
  QdCanvasPathClosePath(first.inout());
  EXPECT_EQ(Write(first),
            "M0.000000 0.000000L10.000000 0.000000M5.000000 5.000000L6.000000 "
            "6.000000Z");
  EXPECT_EQ(second.get(), original.get());
  EXPECT_EQ(Write(second), "M0.000000 0.000000L10.000000 0.000000");

  QdTestValue rebuilt = Read("M0 0 L10 0 M5 5 L6 6 Z");
  // A path built by editing is the same shared value as one parsed from equal text, which also
  // requires their hashes to agree.
  EXPECT_EQ(rebuilt.get(), first.get());
  EXPECT_EQ(QdValueHash(rebuilt), QdValueHash(first));
}

// Rectangles revisit each coordinate, which must not cancel out of the hash: rectangles of other
// places and sizes hash apart, while one built from text, or with -0 for 0, is the same value.
TEST_F(CanvasPathTest, RectanglesHashByTheirCorners) {
  auto rectangle = [](float left, float top, float right, float bottom) {
    QdTestValue r, path;
    QdCanvasRectangleMakeWithLTRB(left, top, right, bottom, &r);
    QdCanvasPathMakeWithRectangle(r, &path);
    return path;
  };
  QdTestValue small = rectangle(0, 0, 10, 10), large = rectangle(0, 0, 20, 20),
              moved = rectangle(5, 5, 15, 15);
  EXPECT_NE(QdValueHash(small), QdValueHash(large));
  EXPECT_NE(QdValueHash(small), QdValueHash(moved));
  EXPECT_NE(QdValueHash(large), QdValueHash(moved));
  // The text must visit the corners in the order the rectangle maker uses, from left top to right
  // top, right bottom and left bottom, and then close.
  EXPECT_EQ(Read("M0 0 L10 0 L10 10 L0 10 Z").get(), small.get());
  // Paths treat -0 as 0, unlike points, which compare bit by bit.
  EXPECT_EQ(Read("M-0 0 L10 -0 L10 10 L0 10 Z").get(), small.get());
}

}  // namespace
