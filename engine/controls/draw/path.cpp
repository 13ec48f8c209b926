// Engine paths: each path is one block (the reference count, the QdPath record, then room for
// the command bytes rounded up to four, then the points). Coordinates are computed in half
// pixels and stored times 128, so a whole pixel c is c * 256 and its centre c * 256 + 128.
#include "engine/controls/draw/path.h"

#include <math.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

namespace {

// Builds vector outlines as command bytes and fixed-point points inside one reference-counted
// allocation. A constructor obtains a block, fresh or from a cache, writes it through a Builder,
// and finish() stores the counts and hands out the address of the record inside the block; retain
// and release step back from that address to the count. Lines, rectangles, rounded rectangles,
// arcs and sectors rewrite a cached block once its last outside holder has released it, so a path
// must not be read after its release. Polylines and copied bytes get blocks of their own.
struct PathBlock {
  uint32_t refcount;
  QdPath path;
};

// The control length of a quarter ellipse: 4/3 (sqrt 2 - 1) in 16.16.
constexpr int32_t kQuarterControl = 36195;

// The result is one to four bytes above the count, so a zero byte fits even after a multiple of
// four: 3 gives 4, and 4 gives 8.
size_t CommandRoom(uint32_t commandCount) {
  return (size_t(commandCount) + 4) & ~size_t(3);
}

// Valid just for a record that lives inside a PathBlock; for a free-standing QdPath the
// subtraction lands on unrelated memory.
PathBlock *BlockOf(const QdPath *path) {
  return reinterpret_cast<PathBlock *>(reinterpret_cast<uint8_t *>(const_cast<QdPath *>(path)) -
                                       offsetof(PathBlock, path));
}

// A block with room for the commands (terminator included) and points, its record pointing
// into it and empty.
PathBlock *AllocateBlock(uint32_t commandRoom, uint32_t pointRoom) {
  const size_t commands = CommandRoom(commandRoom);
  // A header rounded to eight and commands rounded to four keep the points on a four-byte
  // boundary.
  const size_t header = (sizeof(PathBlock) + 7) & ~size_t(7);
  uint8_t *memory = static_cast<uint8_t *>(
      calloc(1, header + commands + size_t(pointRoom) * sizeof(QdPathPoint)));
  // Running out of memory ends the program, so callers never get null and don't test for it.
  if (memory == nullptr) abort();
  PathBlock *block = reinterpret_cast<PathBlock *>(memory);
  block->refcount = 1;
  block->path.commands = memory + header;
  block->path.points = reinterpret_cast<const QdPathPoint *>(memory + header + commands);
  block->path.commandCount = 0;
  block->path.pointCount = 0;
  return block;
}

// Writes commands and points into a block, then records the counts.
struct Builder {
  explicit Builder(PathBlock *b)
      : block(b),
        commands(const_cast<uint8_t *>(b->path.commands)),
        points(const_cast<QdPathPoint *>(b->path.points)),
        firstCommand(commands),
        firstPoint(points) {}
  void move(int32_t x2, int32_t y2) { add(kQdPathMoveTo, x2, y2); }
  void line(int32_t x2, int32_t y2) { add(kQdPathLineTo, x2, y2); }
  void cubic(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy) {
    *commands++ = kQdPathCubicTo;
    *points++ = {ax * 128, ay * 128};
    *points++ = {bx * 128, by * 128};
    *points++ = {cx * 128, cy * 128};
  }
  void close() { *commands++ = kQdPathClose; }
  QdPath *finish() {
    *commands++ = 0;
    // Both counts come from how far the cursors moved, so pieces that AppendArc writes directly
    // through the cursors are counted too.
    block->path.commandCount = uint32_t(commands - firstCommand);
    block->path.pointCount = uint32_t(points - firstPoint);
    return &block->path;
  }
  void add(uint8_t command, int32_t x2, int32_t y2) {
    *commands++ = command;
    *points++ = {x2 * 128, y2 * 128};
  }

  PathBlock *block;
  // Members are initialised in declaration order, so the two cursors must stay declared above the
  // two that copy their start.
  uint8_t *commands;
  QdPathPoint *points;
  uint8_t *firstCommand;
  QdPathPoint *firstPoint;
};

// One cached block per frequent shape, big enough for the largest of its kind. A request
// reuses it while only the cache holds it; otherwise the cache lets it go to its other holders
// and makes a new one.
struct PathCache {
  PathCache(uint32_t commands, uint32_t points) : commandRoom(commands), pointRoom(points) {}
  ~PathCache() {
    if (block != nullptr) QdPathRelease(&block->path);
  }
  PathBlock *take() {
    // A count above 1 means somebody still holds the last path, and rewriting it would change
    // their shape.
    if (block != nullptr && block->refcount != 1) {
      QdPathRelease(&block->path);
      block = nullptr;
    }
    if (block == nullptr) block = AllocateBlock(commandRoom, pointRoom);
    // One reference for the cache and one for the caller, whose release brings the count back to 1
    // and makes the block reusable.
    block->refcount = 2;
    return block;
  }
  PathBlock *block = nullptr;
  uint32_t commandRoom, pointRoom;
};

// The largest arc: five pieces with a move (16 points), a line to the centre and a close.
PathCache gLineCache(3, 2), gRectCache(6, 4), gRoundRectCache(10, 16), gArcCache(8, 16),
    gSectorCache(10, 17);

// Holds a reference of its own that is not given up here, so balanced retains and releases cannot
// free the shared block.
PathBlock *gEmptyBlock = nullptr;

// Pixel 3 becomes 6, or 7 with adjust; the Builder's factor of 128 makes that 768 or 896.
int32_t Encode(int32_t c, bool adjust) {
  return c * 2 + (adjust ? 1 : 0);
}

// The polyline paths and polygons share one walk.
QdPath *CreatePolyline(const QdPoint *points, uint32_t count, bool adjust, bool closed,
                       bool breaks) {
  if (count == 0) return QdPathCreateEmpty();
  // Each point yields at most one command; the two extra are for a close and the terminator.
  PathBlock *block = AllocateBlock(count + 2, count);
  Builder build(block);
  bool move = true;
  for (uint32_t i = 0; i < count; ++i) {
    // A leading or repeated break adds nothing, since it just sets the flag again. Without breaks,
    // -32768 is an ordinary coordinate.
    if (breaks && points[i].x == -32768) {
      move = true;
      continue;
    }
    const int32_t x = Encode(points[i].x, adjust), y = Encode(points[i].y, adjust);
    if (move)
      build.move(x, y);
    else
      build.line(x, y);
    move = false;
  }
  if (closed) build.close();
  return build.finish();
}

void AppendArc(Builder &build, const QdRectangle &rect, uint16_t startAngle, uint16_t arcAngle,
               bool adjust, int32_t *r_cx2, int32_t *r_cy2) {
  const int32_t a = adjust ? 1 : 0;
  // In half pixels the centre is 2x + width and the radius is the width itself. With x 10 and
  // width 20 the centre is 40 and the radius 20, so the left edge is 20, pixel 10; adjust shortens
  // the radius to 19 and moves that edge to 21, the centre of pixel 10.
  const int32_t cx2 = int32_t(rect.width) + 2 * rect.x, cy2 = int32_t(rect.height) + 2 * rect.y;
  const int32_t rx2 = int32_t(rect.width) - a, ry2 = int32_t(rect.height) - a;
  uint32_t a0 = startAngle % 360;
  uint32_t rest = std::min<uint32_t>(arcAngle, 360);
  // Must be noted before the loop, which counts rest down to zero.
  const bool full = rest == 360;
  bool first = true;
  while (rest > 0) {
    // Pieces end at multiples of 90 degrees, so none spans more than a quarter. A start of 350
    // with a sweep of 60 gives 350 to 360 and 360 to 410; a full turn from 45 gives five pieces:
    // 45, 90, 90, 90 and 45.
    const uint32_t step = std::min<uint32_t>(rest, 90 - a0 % 90);
    QdPathAppendArcPiece(&build.commands, &build.points, cx2, cy2, rx2, ry2, a0, a0 + step, first);
    first = false;
    a0 += step;
    rest -= step;
  }
  if (full) build.close();
  *r_cx2 = cx2;
  *r_cy2 = cy2;
}

}  // namespace

QdPath *QdPathRetain(QdPath *path) {
  if (path != nullptr) ++BlockOf(path)->refcount;
  return path;
}

void QdPathRelease(QdPath *path) {
  if (path == nullptr) return;
  PathBlock *block = BlockOf(path);
  if (--block->refcount == 0) free(block);
}

// The path must not be null. A cache's own reference is included, so a new line reports 2 where a
// new polyline with points reports 1.
uint32_t QdPathGetRefCount(const QdPath *path) {
  return BlockOf(path)->refcount;
}

void QdPathGetCounts(const QdPath *path, uint32_t *r_commandCount, uint32_t *r_pointCount) {
  uint32_t commands = 0, points = 0;
  // Goes by the bytes and not the stored counts, so the commands must end in a zero.
  for (const uint8_t *c = path->commands; *c != 0; ++c) {
    ++commands;
    switch (*c) {
      case kQdPathMoveTo:
      case kQdPathLineTo:
        points += 1;
        break;
      case kQdPathCubicTo:
        points += 3;
        break;
      case kQdPathQuadraticTo:
        points += 2;
        break;
      default:
        break;
    }
  }
  *r_commandCount = commands + 1;
  *r_pointCount = points;
}

QdPath *QdPathCreateEmpty() {
  if (gEmptyBlock == nullptr) {
    gEmptyBlock = AllocateBlock(1, 0);
    // Writes just the terminator, giving a command count of 1 and no points.
    Builder(gEmptyBlock).finish();
  }
  ++gEmptyBlock->refcount;
  return &gEmptyBlock->path;
}

QdPath *QdPathCreateWithBytes(const uint8_t *commands, uint32_t commandCount,
                              const QdPathPoint *points, uint32_t pointCount) {
  PathBlock *block = AllocateBlock(commandCount, pointCount);
  // The arrays are copied and stay the caller's. Since the block starts out zeroed and has a spare
  // byte, a zero follows the copied commands in any case.
  memcpy(const_cast<uint8_t *>(block->path.commands), commands, commandCount);
  memcpy(const_cast<QdPathPoint *>(block->path.points), points,
         size_t(pointCount) * sizeof(QdPathPoint));
  block->path.commandCount = commandCount;
  block->path.pointCount = pointCount;
  return &block->path;
}

QdPath *QdPathCreateLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool adjust) {
  Builder build(gLineCache.take());
  build.move(Encode(x1, adjust), Encode(y1, adjust));
  build.line(Encode(x2, adjust), Encode(y2, adjust));
  return build.finish();
}

QdPath *QdPathCreatePolyline(const QdPoint *points, uint32_t count, bool adjust) {
  return CreatePolyline(points, count, adjust, false, false);
}

QdPath *QdPathCreateClosedPolyline(const QdPoint *points, uint32_t count, bool adjust) {
  return CreatePolyline(points, count, adjust, true, false);
}

QdPath *QdPathCreatePolygon(const QdPoint *points, uint32_t count, bool adjust) {
  return CreatePolyline(points, count, adjust, true, true);
}

QdPath *QdPathCreateRect(const QdRectangle &rect, bool adjust) {
  if (rect.width == 0 || rect.height == 0) return QdPathCreateEmpty();
  const int32_t a = adjust ? 1 : 0;
  // With adjust the sides run through the centres of the outermost pixels: x 10 and width 5 give
  // 21 and 29, the centres of pixels 10 and 14.
  const int32_t left = 2 * rect.x + a, top = 2 * rect.y + a;
  const int32_t right = 2 * (rect.x + int32_t(rect.width)) - a;
  const int32_t bottom = 2 * (rect.y + int32_t(rect.height)) - a;
  Builder build(gRectCache.take());
  build.move(left, top);
  build.line(right, top);
  build.line(right, bottom);
  build.line(left, bottom);
  build.close();
  return build.finish();
}

QdPath *QdPathCreateRoundRect(const QdRectangle &rect, uint16_t radius, bool adjust) {
  if (rect.width == 0 || rect.height == 0 || (adjust && (rect.width <= 1 || rect.height <= 1)))
    return QdPathCreateEmpty();
  if (radius == 0) return QdPathCreateRect(rect, adjust);
  int32_t left = 2 * rect.x, top = 2 * rect.y, width = 2 * rect.width, height = 2 * rect.height;
  if (adjust) {
    left += 1;
    top += 1;
    width -= 2;
    height -= 2;
  }
  // Radii are in half pixels and capped at half the side: a width of 20 pixels is 40 here, so a
  // radius of 15 becomes 20 and not 30.
  const int32_t rx = std::min<int32_t>(2 * radius, width / 2);
  const int32_t ry = std::min<int32_t>(2 * radius, height / 2);
  // The product needs 64 bits, as a radius near 65535 times the constant exceeds 32. A radius of
  // 20 gives 11.
  const int32_t kx = int32_t(int64_t(rx) * kQuarterControl / 65536);
  const int32_t ky = int32_t(int64_t(ry) * kQuarterControl / 65536);
  // Corners this small have no curve left after truncation.
  if (kx == 0 && ky == 0) return QdPathCreateRect(rect, adjust);
  const int32_t right = left + width, bottom = top + height;
  Builder build(gRoundRectCache.take());
  // Starting at the right end of the top edge lets the final close draw that edge.
  build.move(right - rx, top);
  build.cubic(right - rx + kx, top, right, top + ry - ky, right, top + ry);
  build.line(right, bottom - ry);
  build.cubic(right, bottom - ry + ky, right - rx + kx, bottom, right - rx, bottom);
  build.line(left + rx, bottom);
  build.cubic(left + rx - kx, bottom, left, bottom - ry + ky, left, bottom - ry);
  build.line(left, top + ry);
  build.cubic(left, top + ry - ky, left + rx - kx, top, left + rx, top);
  build.close();
  return build.finish();
}

void QdPathAppendArcPiece(uint8_t **io_commands, QdPathPoint **io_points, int32_t cx2, int32_t cy2,
                          int32_t rx2, int32_t ry2, uint32_t a0, uint32_t a1, bool first) {
  double hx, hy;
  // Quarters use the same integer constant and truncation as the corners of a rounded rectangle,
  // so equal radii give equal control lengths.
  if (a1 - a0 == 90) {
    hx = double(int32_t(int64_t(rx2) * kQuarterControl / 65536));
    hy = double(int32_t(int64_t(ry2) * kQuarterControl / 65536));
  } else {
    // The control length is 4/3 of the tangent of a quarter of the angle, hence 720 for degrees.
    // For 45 degrees and radius 100 it is 26.
    const double m = 4 * tan(double(a1 - a0) * M_PI / 720);
    hx = trunc(rx2 * m / 3);
    hy = trunc(ry2 * m / 3);
  }
  const double c0 = cos(a0 * M_PI / 180), s0 = sin(a0 * M_PI / 180);
  const double c1 = cos(a1 * M_PI / 180), s1 = sin(a1 * M_PI / 180);
  uint8_t *commands = *io_commands;
  QdPathPoint *points = *io_points;
  auto put = [&points](double x, double y) {
    *points++ = {int32_t(trunc(x)) * 128, int32_t(trunc(y)) * 128};
  };
  if (first) {
    *commands++ = kQdPathMoveTo;
    put(rx2 * c0 + cx2, cy2 - ry2 * s0);
  }
  *commands++ = kQdPathCubicTo;
  // The controls lie along the tangents, forward from the start and back from the end. Sines are
  // subtracted from y because angles run counter-clockwise while y grows downwards.
  put(rx2 * c0 + cx2 - hx * s0, cy2 - ry2 * s0 - hy * c0);
  put(hx * s1 + rx2 * c1 + cx2, hy * c1 + cy2 - ry2 * s1);
  put(rx2 * c1 + cx2, cy2 - ry2 * s1);
  *io_commands = commands;
  *io_points = points;
}

QdPath *QdPathCreateArc(const QdRectangle &rect, uint16_t startAngle, uint16_t arcAngle,
                        bool adjust) {
  if (rect.width == 0 || rect.height == 0 || arcAngle == 0) return QdPathCreateEmpty();
  Builder build(gArcCache.take());
  int32_t cx2, cy2;
  AppendArc(build, rect, startAngle, arcAngle, adjust, &cx2, &cy2);
  return build.finish();
}

QdPath *QdPathCreateSector(const QdRectangle &rect, uint16_t startAngle, uint16_t arcAngle,
                           bool adjust) {
  // A zero sweep appends no piece, and the line below would then have no move before it.
  if (rect.width == 0 || rect.height == 0 || arcAngle == 0) return QdPathCreateEmpty();
  Builder build(gSectorCache.take());
  int32_t cx2, cy2;
  AppendArc(build, rect, startAngle, arcAngle, adjust, &cx2, &cy2);
  build.line(cx2, cy2);
  build.close();
  return build.finish();
}
