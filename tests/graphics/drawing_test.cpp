// Compiled drawings: the header check, the count encoding, the statuses a malformed program
// stops with, the smooth curves' reflected control points, and shapes and paints as pixels.
#include "graphics/drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics_fixture.h"

namespace {

using qd_graphics_test::Context;

constexpr uint32_t kRed = 0xffff0000, kBlue = 0xff0000ff, kClear = 0;

// Assembles a drawing: operands and opcode bytes are appended separately and joined behind the
// header by bytes().
struct Drawing {
  float width = 10, height = 10;
  std::vector<float> operands;
  std::vector<uint8_t> opcodes;

  Drawing &op(std::initializer_list<uint8_t> bytes) {
    opcodes.insert(opcodes.end(), bytes);
    return *this;
  }
  Drawing &args(std::initializer_list<float> values) {
    operands.insert(operands.end(), values);
    return *this;
  }
  Drawing &fillRed() { return op({2, 1}).args({1, 0, 0, 1}); }

  static void Put32(std::vector<uint8_t> *out, uint32_t word) {
    for (int i = 0; i < 4; i++) out->push_back(uint8_t(word >> (8 * i)));
  }
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out = {'Z', 'T', 'D', 0};
    uint32_t word;
    memcpy(&word, &width, 4);
    Put32(&out, word);
    memcpy(&word, &height, 4);
    Put32(&out, word);
    Put32(&out, uint32_t(operands.size()));
    for (float f : operands) {
      memcpy(&word, &f, 4);
      Put32(&out, word);
    }
    Put32(&out, uint32_t(opcodes.size()));
    out.insert(out.end(), opcodes.begin(), opcodes.end());
    return out;
  }
};

uint32_t CheckStatus(const std::vector<uint8_t> &bytes) {
  return QdGDrawingCheckHeader(bytes.data(), bytes.size()).status;
}

// Plays the program straight on a fresh context and answers the status it stopped with.
uint32_t PlayStatus(const Drawing &drawing) {
  Context c(16, 16);
  std::vector<uint8_t> bytes = drawing.bytes();
  QdGDrawingHeader header = QdGDrawingCheckHeader(bytes.data(), bytes.size());
  EXPECT_EQ(header.status, 0u);
  return QdGDrawingPlayback(c.ctx, &header, nullptr);
}

void Play(const Context &c, const Drawing &drawing, QdGPaintRef current = nullptr) {
  std::vector<uint8_t> bytes = drawing.bytes();
  QdGRectangle whole = {{0, 0}, {drawing.width, drawing.height}};
  QdGRectangle target = {{0, 0},
                         {float(QdGContextGetWidth(c.ctx)), float(QdGContextGetHeight(c.ctx))}};
  QdGContextPlaybackRectOfDrawing(c.ctx, bytes.data(), bytes.size(), whole, target, current);
}

TEST(DrawingHeader, RefusesMalformedHeaders) {
  std::vector<uint8_t> good = Drawing().fillRed().bytes();
  EXPECT_EQ(CheckStatus(good), 0u);
  struct Case {
    const char *name;
    std::vector<uint8_t> bytes;
    uint32_t status;
  };
  auto with = [&](size_t at, uint8_t byte) {
    std::vector<uint8_t> b = good;
    b[at] = byte;
    return b;
  };
  std::vector<uint8_t> trailing = good;
  trailing.push_back(0);
  std::vector<uint8_t> shortened(good.begin(), good.end() - 1);
  Drawing negative_width, negative_height;
  negative_width.width = -1;
  negative_height.height = -0.5f;
  // n = 2^30 makes 4·n wrap to 0 in 32 bits, which would put the opcode count at offset 16.
  std::vector<uint8_t> wrapping = {'Z',  'T',  'D', 0, 0, 0,    0x20, 0x41, 0, 0,
                                   0x20, 0x41, 0,   0, 0, 0x40, 0,    0,    0, 0};
  // m = 2^32 - 1 makes 20 + 4·n + m wrap below the length.
  std::vector<uint8_t> huge_opcodes = {'Z',  'T', 'D', 0, 0, 0,    0x20, 0x41, 0,    0, 0x20,
                                       0x41, 0,   0,   0, 0, 0xff, 0xff, 0xff, 0xff, 0, 0};
  const Case cases[] = {
      {"trailing byte", trailing, 1},
      {"one byte short", shortened, 1},
      {"empty", {}, 1},
      {"operand count wraps", wrapping, 1},
      {"opcode count wraps", huge_opcodes, 1},
      {"magic", with(1, 'X'), 2},
      {"version", with(3, 1), 3},
      {"negative width", negative_width.bytes(), 4},
      {"negative height", negative_height.bytes(), 5},
  };
  for (const Case &c : cases) EXPECT_EQ(CheckStatus(c.bytes), c.status) << c.name;
}

TEST(DrawingPlayback, DrawsNothingForABadHeaderOrAnEmptySize) {
  Drawing drawing;
  drawing.fillRed().op({13}).args({0, 0, 10, 10});
  {
    Context c(10, 10);
    Play(c, drawing);
    EXPECT_EQ(c.pixel(5, 5), kRed);
  }
  {
    Context c(10, 10);
    std::vector<uint8_t> bytes = drawing.bytes();
    bytes.push_back(0);
    QdGContextPlaybackRectOfDrawing(c.ctx, bytes.data(), bytes.size(), {{0, 0}, {10, 10}},
                                    {{0, 0}, {10, 10}}, nullptr);
    EXPECT_EQ(c.pixel(5, 5), kClear);
  }
  {
    Context c(10, 10);
    Drawing flat = drawing;
    flat.width = 0;
    Play(c, flat);
    EXPECT_EQ(c.pixel(5, 5), kClear);
  }
}

// 0x41 0x02 is 0x41 << 8 | 2 = 16642: a dash list of that many operands uses them all, so a
// following stroke width finds none, and finds one when one more is there.
TEST(DrawingPlayback, ReadsMultiByteCounts) {
  Drawing drawing;
  drawing.operands.assign(16642, 1.0f);
  drawing.op({10, 0x41, 0x02, 7, 0});
  EXPECT_EQ(PlayStatus(drawing), 6u);
  drawing.operands.push_back(2.0f);
  EXPECT_EQ(PlayStatus(drawing), 0u);
  // A count may take four bytes (here 0x40404000, more than there are operands) but not a
  // fifth.
  Drawing four;
  four.op({10, 0x40, 0x40, 0x40, 0x00, 0});
  EXPECT_EQ(PlayStatus(four), 6u);
  Drawing five;
  five.op({10, 0x40, 0x40, 0x40, 0x40, 0x00, 0});
  EXPECT_EQ(PlayStatus(five), 7u);
}

TEST(DrawingPlayback, StopsWithTheStatusOfTheFault) {
  struct Case {
    const char *name;
    Drawing drawing;
    uint32_t status;
  };
  Drawing huge_ramp;  // 5 operands per stop: 0x7f7f7f3f stops would wrap 32 bits.
  huge_ramp.op({2, 2, 0, 0, 0x7f, 0x7f, 0x7f, 0x3f, 0}).args({1, 1, 1, 1, 0});
  Drawing fewer_points;
  fewer_points.op({19, 6, 0}).args({0, 0, 1, 1});
  const Case cases[] = {
      {"no end", Drawing().op({7}).args({1}), 7},
      {"missing sub-byte", Drawing().op({4}), 7},
      {"missing operand", Drawing().op({13}).args({0, 0, 1}), 6},
      {"opcode 21", Drawing().op({21}), 8},
      {"path opcode 14", Drawing().op({20, 14}), 9},
      {"path without end", Drawing().op({20, 1}).args({0, 0}), 7},
      {"paint kind 6", Drawing().op({2, 6}), 10},
      {"transform kind 2", Drawing().op({1, 2}), 11},
      {"fill rule 2", Drawing().op({4, 2}), 12},
      {"join 3", Drawing().op({8, 3}), 13},
      {"cap 3", Drawing().op({9, 3}), 14},
      {"spread 3", Drawing().op({5, 2, 3}), 15},
      {"odd point count", Drawing().op({18, 5}).args({0, 0, 1, 1, 2}), 16},
      {"ramp beyond the operands", huge_ramp, 6},
      {"points beyond the operands", fewer_points, 6},
      {"dashes beyond the operands", Drawing().op({10, 3, 0}).args({1, 2}), 6},
      {"every setter",
       Drawing()
           .op({1, 1, 3, 4, 1, 6, 7, 8, 2, 9, 1, 11, 12, 5, 0, 0})
           .args({1, 0, 0, 1, 0, 0, 0.5f, 0.5f, 2, 1, 4}),
       0},
  };
  for (const Case &c : cases) EXPECT_EQ(PlayStatus(c.drawing), c.status) << c.name;
}

TEST(DrawingPlayback, OddPointCountAddsNoShape) {
  Context c(10, 10);
  Drawing drawing;
  drawing.fillRed().op({19, 5, 0}).args({0, 0, 10, 0, 0});
  Play(c, drawing);
  EXPECT_EQ(c.pixel(1, 1), kClear);
}

struct Segment {
  uint32_t command;
  std::vector<QdGPoint> points;
};

bool Collect(void *context, uint32_t command, const QdGPoint *points, uint32_t count) {
  if (command == kQdGPathCommandEnd) return true;
  static_cast<std::vector<Segment> *>(context)->push_back({command, {points, points + count}});
  return true;
}

// Runs a path program that ends in a bad path opcode, which leaves the path unpainted in the
// context, and answers its segments.
std::vector<Segment> PathOf(std::initializer_list<uint8_t> program,
                            std::initializer_list<float> operands) {
  Drawing drawing;
  drawing.op({20}).op(program).op({14}).args(operands);
  Context c(16, 16);
  std::vector<uint8_t> bytes = drawing.bytes();
  QdGDrawingHeader header = QdGDrawingCheckHeader(bytes.data(), bytes.size());
  EXPECT_EQ(QdGDrawingPlayback(c.ctx, &header, nullptr), 9u);
  QdGPathRef path;
  QdGContextCopyPath(c.ctx, &path);
  std::vector<Segment> segments;
  if (path != nullptr) QdGPathIterate(path, Collect, &segments);
  QdGPathRelease(path);
  return segments;
}

void ExpectPoint(const QdGPoint &p, float x, float y) {
  EXPECT_FLOAT_EQ(p.x, x);
  EXPECT_FLOAT_EQ(p.y, y);
}

TEST(DrawingPath, SmoothQuadraticsReflectThePreviousControlPoint) {
  std::vector<Segment> s = PathOf({1, 7, 8, 8}, {0, 0, 10, 0, 10, 10, 10, 30, 10, 50});
  ASSERT_EQ(s.size(), 4u);
  ASSERT_EQ(s[2].command, uint32_t(kQdGPathCommandQuadraticTo));
  ExpectPoint(s[2].points[0], 10, 20);
  ExpectPoint(s[3].points[0], 10, 40);
  ExpectPoint(s[3].points[1], 10, 50);
}

TEST(DrawingPath, SmoothCubicsReflectOnlyAfterACubic) {
  // Cubic then smooth cubic: the first control is the reflection of (20, 10) about (30, 0).
  std::vector<Segment> s = PathOf({1, 5, 6}, {0, 0, 10, 10, 20, 10, 30, 0, 50, 10, 60, 0});
  ASSERT_EQ(s.size(), 3u);
  ExpectPoint(s[2].points[0], 40, -10);
  // After a quadratic, and after a close, the first control is the current point.
  s = PathOf({1, 7, 6, 13, 6}, {0, 0, 5, 5, 10, 0, 12, 3, 14, 0, 20, 20, 30, 30});
  ASSERT_EQ(s.size(), 6u);
  ExpectPoint(s[2].points[0], 10, 0);
  ASSERT_EQ(s[3].command, uint32_t(kQdGPathCommandCloseSubpath));
  ASSERT_EQ(s[5].command, uint32_t(kQdGPathCommandCubicTo));
  ExpectPoint(s[5].points[0], 0, 0);
  // Lines and a horizontal and a vertical line follow the current point.
  s = PathOf({1, 2, 3, 4}, {1, 2, 5, 6, 9, 7});
  ASSERT_EQ(s.size(), 4u);
  ExpectPoint(s[2].points[0], 9, 6);
  ExpectPoint(s[3].points[0], 9, 7);
}

// Stroked only, the closing left edge of the triangle is drawn by the polygon and not by the
// open polyline; filled, the polygon covers its inside.
TEST(DrawingShapes, PolygonIsClosedAndPolylineOpen) {
  Drawing polygon, polyline;
  for (auto [drawing, opcode] : {std::pair{&polygon, 19}, std::pair{&polyline, 18}}) {
    drawing->op({2, 0, 5, 1, 7}).args({1, 0, 0, 1, 2});
    drawing->op({uint8_t(opcode), 6, 0}).args({0, 0, 10, 0, 0, 10});
  }
  Context closed(10, 10), open(10, 10);
  Play(closed, polygon);
  Play(open, polyline);
  EXPECT_EQ(closed.pixel(0, 5), kRed);
  EXPECT_EQ(open.pixel(0, 5), kClear);
  EXPECT_EQ(open.pixel(4, 5), kRed);

  Context filled(10, 10);
  Drawing triangle;
  triangle.fillRed().op({19, 6, 0}).args({0, 0, 10, 0, 0, 10});
  Play(filled, triangle);
  EXPECT_EQ(filled.pixel(2, 2), kRed);
  EXPECT_EQ(filled.pixel(8, 8), kClear);
}

TEST(DrawingShapes, MapsTheSourceRectangleOntoTheDestination) {
  Drawing drawing;
  drawing.fillRed().op({13, 0}).args({0, 0, 10, 10});
  Context c(64, 64);
  std::vector<uint8_t> bytes = drawing.bytes();
  QdGContextPlaybackRectOfDrawing(c.ctx, bytes.data(), bytes.size(), {{5, 5}, {5, 5}},
                                  {{20, 20}, {40, 40}}, nullptr);
  EXPECT_EQ(c.pixel(10, 10), kRed);  // the rectangle's part left of the source reaches here
  EXPECT_EQ(c.pixel(40, 40), kRed);
  EXPECT_EQ(c.pixel(2, 2), kRed);
  // The drawing's fill does not outlive the playback.
  QdGContextBeginPath(c.ctx);
  QdGContextAddRectangle(c.ctx, {{60, 60}, {4, 4}});
  QdGContextFill(c.ctx);
  EXPECT_NE(c.pixel(62, 62), kRed);
}

TEST(DrawingPaints, LinearGradientSpansTheFirstUnitOfItsTransform) {
  Drawing drawing;
  drawing.width = 20;
  // Linear, pad, transform scale x by 20, two stops red at 0 and blue at 1.
  drawing.op({2, 2, 0, 1, 2}).args({20, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1});
  drawing.op({13, 0}).args({0, 0, 20, 10});
  Context c(20, 10);
  Play(c, drawing);
  EXPECT_PRED3(qd_graphics_test::Near, c.pixel(0, 5), kRed, 16);
  EXPECT_PRED3(qd_graphics_test::Near, c.pixel(19, 5), kBlue, 16);
  EXPECT_NE(c.pixel(10, 5), kRed);
}

TEST(DrawingPaints, CurrentPaintIsTheCallersOrNone) {
  Drawing drawing;
  drawing.fillRed().op({2, 5, 13, 0}).args({0, 0, 10, 10});
  Context none(10, 10);
  Play(none, drawing);
  EXPECT_EQ(none.pixel(5, 5), kClear);
  QdGPaintRef blue;
  ASSERT_TRUE(QdGSolidPaintCreate(0, 0, 1, 1, &blue));
  Context given(10, 10);
  Play(given, drawing, blue);
  EXPECT_EQ(given.pixel(5, 5), kBlue);
  QdGPaintRelease(blue);
}

}  // namespace
