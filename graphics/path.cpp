// Paths: creation, copies, queries, the changing operations with their validity rules, and
// iteration. Arcs live in path_arc.cpp.
#include "graphics/path_storage.h"

#include <math.h>

#include <new>

namespace {

// Adds a command with its points. Their number must be the command's QdGPathCommandPointCount,
// because QdGPathIterate walks the two lists in step by that count.
void Append(QdGPathRef path, QdGPathCommand command, std::initializer_list<QdGPoint> points) {
  path->verbs.push_back(uint8_t(command));
  path->points.insert(path->points.end(), points);
}

// Lines and curves start from the current point: after a close (or on an empty path) a move
// to the last subpath's start (or the origin) comes first.
void EnsureSubpath(QdGPathRef path) {
  if (path->verbs.empty()) {
    path->lastMoveIndex = 0;
    Append(path, kQdGPathCommandMoveTo, {{0, 0}});
  } else if (path->verbs.back() == kQdGPathCommandCloseSubpath) {
    QdGPoint start = path->points[size_t(path->lastMoveIndex)];
    // The size before the append is the index the new point will get, so this must come first.
    // After a closed rectangle of 4 points, a line first adds a copy of point 0 as point 4, and
    // the index becomes 4.
    path->lastMoveIndex = int64_t(path->points.size());
    Append(path, kQdGPathCommandMoveTo, {start});
  }
}

void RawMoveTo(QdGPathRef path, QdGPoint p) {
  path->lastMoveIndex = int64_t(path->points.size());
  Append(path, kQdGPathCommandMoveTo, {p});
}

void RawLineTo(QdGPathRef path, QdGPoint p) {
  EnsureSubpath(path);
  Append(path, kQdGPathCommandLineTo, {p});
}

// Closing twice in a row, or closing an empty path, adds nothing.
void RawClose(QdGPathRef path) {
  if (!path->verbs.empty() && path->verbs.back() != kQdGPathCommandCloseSubpath)
    path->verbs.push_back(kQdGPathCommandCloseSubpath);
}

// Copies other's contents to the end of path. The two must differ, since a vector cannot insert a
// range of its own elements.
void AppendPath(QdGPathRef path, QdGPathRef other) {
  int64_t offset = int64_t(path->points.size());
  path->verbs.insert(path->verbs.end(), other->verbs.begin(), other->verbs.end());
  path->points.insert(path->points.end(), other->points.begin(), other->points.end());
  // The index shifts with the points: with 4 points already here and other's last move at 3, it
  // becomes 7.
  if (other->lastMoveIndex >= 0) path->lastMoveIndex = offset + other->lastMoveIndex;
}

QdGPathRef NewPathWithContents(QdGPathRef source) {
  QdGPathRef copy;
  if (!QdGPathCreateMutable(&copy)) return nullptr;
  AppendPath(copy, source);
  return copy;
}

}  // namespace

bool QdGPathCreateMutable(QdGPathRef *r_path) {
  *r_path = new (std::nothrow) QdGPath;
  return *r_path != nullptr;
}

QdGPathRef QdGPathRetain(QdGPathRef path) {
  if (path != nullptr) path->referenceCount++;
  return path;
}

void QdGPathRelease(QdGPathRef path) {
  if (path != nullptr && --path->referenceCount == 0) delete path;
}

// Deletes whatever the reference count, so it suits a path with a sole owner, such as the
// temporary copy in QdGPathAddPath.
void QdGPathDestroy(QdGPathRef path) {
  delete path;
}

bool QdGPathIsValid(QdGPathRef path) {
  return path != nullptr && path->isValid;
}

bool QdGPathIsMutable(QdGPathRef path) {
  return path != nullptr && path->isMutable;
}

bool QdGPathIsEmpty(QdGPathRef path) {
  return path->verbs.empty();
}

// Compares commands and coordinates, not validity or mutability. Coordinates compare as floats: 0
// equals -0, and a path holding a NaN differs even from itself.
bool QdGPathIsEqualTo(QdGPathRef p, QdGPathRef q) {
  if (p == nullptr || q == nullptr) return p == q;
  if (p->verbs != q->verbs || p->points.size() != q->points.size()) return false;
  for (size_t i = 0; i < p->points.size(); i++) {
    if (p->points[i].x != q->points[i].x || p->points[i].y != q->points[i].y) return false;
  }
  return true;
}

// A close stores no point, so after one this still gives the last point before it, not the
// subpath's start.
bool QdGPathGetCurrentPoint(QdGPathRef path, QdGPoint *r_point) {
  if (path == nullptr || path->points.empty()) return false;
  *r_point = path->points.back();
  return true;
}

bool QdGPathGetPreviousPoint(QdGPathRef path, QdGPoint *r_point) {
  if (path == nullptr || path->points.size() < 2) return false;
  *r_point = path->points[path->points.size() - 2];
  return true;
}

// Control points count too, so the box may be larger than the curves: a quadratic from (0, 0) by
// (5, 10) to (10, 0) gets a height of 10 though the curve reaches 5.
bool QdGPathGetBoundingBox(QdGPathRef path, QdGRectangle *r_bounds) {
  if (!QdGPathIsValid(path)) return false;
  if (path->points.empty()) {
    *r_bounds = {{0, 0}, {0, 0}};
    return true;
  }
  float left = path->points[0].x, right = left, top = path->points[0].y, bottom = top;
  for (const QdGPoint &p : path->points) {
    left = fminf(left, p.x), right = fmaxf(right, p.x);
    top = fminf(top, p.y), bottom = fmaxf(bottom, p.y);
  }
  *r_bounds = {{left, top}, {right - left, bottom - top}};
  return true;
}

// An immutable path is shared by taking a reference; a mutable one is copied and the copy frozen.
// *r_copy is null on failure.
void QdGPathCopy(QdGPathRef path, QdGPathRef *r_copy) {
  *r_copy = nullptr;
  if (!QdGPathIsValid(path)) return;
  if (!path->isMutable) {
    *r_copy = QdGPathRetain(path);
    return;
  }
  QdGPathRef copy = NewPathWithContents(path);
  if (copy == nullptr) return;
  copy->isMutable = false;
  *r_copy = copy;
}

// Uses up the caller's reference on success; when *r_copy comes back null, the caller still owns
// path.
void QdGPathCopyAndRelease(QdGPathRef path, QdGPathRef *r_copy) {
  *r_copy = nullptr;
  if (!QdGPathIsValid(path)) return;
  if (!path->isMutable) {
    *r_copy = path;
  } else if (path->referenceCount == 1) {
    // With a sole owner the path can be frozen in place, which spares the copy. Other holders
    // would lose the ability to change it, so in their case a copy is made.
    path->isMutable = false;
    *r_copy = path;
  } else {
    QdGPathCopy(path, r_copy);
    if (*r_copy != nullptr) QdGPathRelease(path);
  }
}

void QdGPathMutableCopy(QdGPathRef path, QdGPathRef *r_copy) {
  *r_copy = QdGPathIsValid(path) ? NewPathWithContents(path) : nullptr;
}

void QdGPathMutableCopyAndRelease(QdGPathRef path, QdGPathRef *r_copy) {
  QdGPathMutableCopy(path, r_copy);
  if (*r_copy != nullptr) QdGPathRelease(path);
}

namespace {

// The progress of one QdGPathMutableCopySubpaths call. The index starts at -1 so that the first
// move makes it 0, and the bounds are 64 bits wide so that a large unsigned argument stays
// positive.
struct SubpathCopy {
  QdGPathRef destination;
  int64_t index = -1;
  int64_t first, last;
  bool done = false;
};

// Counts subpaths by their moves. Copying 1 to 2 out of four, the moves bring the index to 0,
// which is skipped, to 1 and 2, which are copied, and to 3, which stops the walk.
bool CopySubpathElement(void *context, uint32_t command, const QdGPoint *points, uint32_t) {
  auto *copy = static_cast<SubpathCopy *>(context);
  if (command == kQdGPathCommandMoveTo) copy->index++;
  if (command == kQdGPathCommandEnd || copy->index > copy->last) {
    // Tells this planned stop from the one for an invalid destination, as both end the iteration
    // with false.
    copy->done = true;
    return false;
  }
  if (copy->index < copy->first) return true;
  QdGPathRef d = copy->destination;
  switch (command) {
    case kQdGPathCommandMoveTo:
      QdGPathMoveTo(d, points[0]);
      break;
    case kQdGPathCommandLineTo:
      QdGPathLineTo(d, points[0]);
      break;
    case kQdGPathCommandCubicTo:
      QdGPathCubicTo(d, points[0], points[1], points[2]);
      break;
    case kQdGPathCommandQuadraticTo:
      QdGPathQuadraticTo(d, points[0], points[1]);
      break;
    case kQdGPathCommandCloseSubpath:
      QdGPathCloseSubpath(d);
      break;
  }
  return QdGPathIsValid(d);
}

}  // namespace

// Both bounds are inclusive and count from 0. A range that holds no subpath gives an empty path,
// not a failure. Going through QdGPathIterate leaves out zero-length segments, which
// QdGPathMutableCopy keeps.
bool QdGPathMutableCopySubpaths(QdGPathRef path, uint32_t first, uint32_t last,
                                QdGPathRef *r_copy) {
  if (!QdGPathIsValid(path)) return false;
  SubpathCopy copy;
  if (!QdGPathCreateMutable(&copy.destination)) return false;
  copy.first = first;
  copy.last = last;
  if (QdGPathIterate(path, CopySubpathElement, &copy) || copy.done) {
    *r_copy = copy.destination;
    return true;
  }
  QdGPathRelease(copy.destination);
  return false;
}

void QdGPathMoveTo(QdGPathRef path, QdGPoint p) {
  if (QdGPathBeginChange(path)) RawMoveTo(path, p);
}

void QdGPathLineTo(QdGPathRef path, QdGPoint p) {
  if (QdGPathBeginChange(path)) RawLineTo(path, p);
}

void QdGPathQuadraticTo(QdGPathRef path, QdGPoint control, QdGPoint end) {
  if (!QdGPathBeginChange(path)) return;
  EnsureSubpath(path);
  Append(path, kQdGPathCommandQuadraticTo, {control, end});
}

void QdGPathCubicTo(QdGPathRef path, QdGPoint control1, QdGPoint control2, QdGPoint end) {
  if (!QdGPathBeginChange(path)) return;
  EnsureSubpath(path);
  Append(path, kQdGPathCommandCubicTo, {control1, control2, end});
}

void QdGPathCloseSubpath(QdGPathRef path) {
  if (QdGPathBeginChange(path)) RawClose(path);
}

void QdGPathAddRectangle(QdGPathRef path, QdGRectangle r) {
  if (!QdGPathBeginChange(path)) return;
  float left = r.origin.x, top = r.origin.y;
  float right = left + r.size.width, bottom = top + r.size.height;
  // A path of one rectangle, the commonest, is sized once rather than grown step by step.
  if (path->verbs.empty()) {
    path->verbs.reserve(5);
    path->points.reserve(4);
  }
  RawMoveTo(path, {left, top});
  // The move has just opened a subpath, so the check in RawLineTo is not needed.
  Append(path, kQdGPathCommandLineTo, {{right, top}});
  Append(path, kQdGPathCommandLineTo, {{right, bottom}});
  Append(path, kQdGPathCommandLineTo, {{left, bottom}});
  RawClose(path);
}

// Negative sizes are turned round first, so left and top are the smaller edges. On a side of 100,
// a radius of 80 becomes 50.
void QdGPathAddRoundedRectangle(QdGPathRef path, QdGRectangle r, QdGSize radii) {
  if (!QdGPathBeginChange(path)) return;
  float left = fminf(r.origin.x, r.origin.x + r.size.width);
  float right = fmaxf(r.origin.x, r.origin.x + r.size.width);
  float top = fminf(r.origin.y, r.origin.y + r.size.height);
  float bottom = fmaxf(r.origin.y, r.origin.y + r.size.height);
  // Radii larger than half the sides shrink to fit; a zero radius makes a plain rectangle.
  float rx = fminf(fabsf(radii.width), (right - left) / 2);
  float ry = fminf(fabsf(radii.height), (bottom - top) / 2);
  if (!(rx > 0) || !(ry > 0)) {
    QdGPathAddRectangle(path, {{left, top}, {right - left, bottom - top}});
    return;
  }
  const float quarter = 1.5707964f;
  RawMoveTo(path, {left + rx, top});
  Append(path, kQdGPathCommandLineTo, {{right - rx, top}});
  // The corners start at -90, 0, 90 and 180 degrees and turn a quarter each. With y growing
  // downwards this runs from the top edge round by the right, and each arc begins where the line
  // before it ended.
  QdGPathAppendArc(path, 0, {right - rx, top + ry}, {rx, ry}, -quarter, quarter, 0);
  Append(path, kQdGPathCommandLineTo, {{right, bottom - ry}});
  QdGPathAppendArc(path, 0, {right - rx, bottom - ry}, {rx, ry}, 0, quarter, 0);
  Append(path, kQdGPathCommandLineTo, {{left + rx, bottom}});
  QdGPathAppendArc(path, 0, {left + rx, bottom - ry}, {rx, ry}, quarter, quarter, 0);
  Append(path, kQdGPathCommandLineTo, {{left, top + ry}});
  QdGPathAppendArc(path, 0, {left + rx, top + ry}, {rx, ry}, 2 * quarter, quarter, 0);
  RawClose(path);
}

void QdGPathAddLine(QdGPathRef path, QdGPoint from, QdGPoint to) {
  if (!QdGPathBeginChange(path)) return;
  RawMoveTo(path, from);
  Append(path, kQdGPathCommandLineTo, {to});
}

namespace {

// A single point gives a lone move, followed by a close for a polygon.
void AddPoints(QdGPathRef path, const QdGPoint *points, uint32_t count, bool close) {
  if (!QdGPathBeginChange(path) || count == 0) return;
  RawMoveTo(path, points[0]);
  for (uint32_t i = 1; i < count; i++) Append(path, kQdGPathCommandLineTo, {points[i]});
  if (close) RawClose(path);
}

}  // namespace

void QdGPathAddPolygon(QdGPathRef path, const QdGPoint *points, uint32_t count) {
  AddPoints(path, points, count, true);
}

void QdGPathAddPolyline(QdGPathRef path, const QdGPoint *points, uint32_t count) {
  AddPoints(path, points, count, false);
}

void QdGPathAddPath(QdGPathRef path, QdGPathRef other) {
  if (!QdGPathBeginChange(path)) return;
  if (!QdGPathIsValid(other)) {
    // Nothing is returned, so the failure is recorded in path itself, which becomes invalid.
    path->isValid = false;
    return;
  }
  if (other == path) {
    // Adding a path to itself needs a temporary copy, because AppendPath cannot read from the
    // vectors it is growing.
    QdGPathRef copy = NewPathWithContents(other);
    if (copy == nullptr) {
      path->isValid = false;
      return;
    }
    AppendPath(path, copy);
    QdGPathDestroy(copy);
    return;
  }
  AppendPath(path, other);
}

bool QdGPathTransform(QdGPathRef path, QdGAffineTransform transform) {
  if (!QdGPathIsValid(path) || !path->isMutable) return false;
  // Mapping control points along with end points maps the curves too, and the commands and
  // lastMoveIndex stay as they are.
  for (QdGPoint &p : path->points) p = QdGPointApplyAffineTransform(p, transform);
  return true;
}

namespace {

bool SamePoint(QdGPoint p, QdGPoint q) {
  return p.x == q.x && p.y == q.y;
}

}  // namespace

bool QdGPathIterate(QdGPathRef path, QdGPathIterateCallback callback, void *context) {
  if (!QdGPathIsValid(path)) return false;
  // This pointer is kept for the whole walk, so the callback must not add to the path: growth
  // could move the array.
  const QdGPoint *points = path->points.data();
  size_t next = 0;
  QdGPoint current = {0, 0};
  for (uint8_t verb : path->verbs) {
    const QdGPoint *p = points + next;
    uint32_t count = QdGPathCommandPointCount(verb);
    next += count;
    // Segments of zero length are passed over.
    bool degenerate = false;
    // After a move to (3, 4), a line to (3, 4) is skipped. A curve that returns to its start is
    // kept unless its control points lie there too.
    if (verb == kQdGPathCommandLineTo) degenerate = SamePoint(p[0], current);
    if (verb == kQdGPathCommandQuadraticTo)
      degenerate = SamePoint(p[0], current) && SamePoint(p[1], current);
    if (verb == kQdGPathCommandCubicTo)
      degenerate = SamePoint(p[0], current) && SamePoint(p[1], current) &&
                   SamePoint(p[2], current);
    // A close has no points and leaves current alone; the move that EnsureSubpath puts before the
    // next segment sets it again.
    if (count > 0) current = p[count - 1];
    if (degenerate) continue;
    if (!callback(context, verb, p, count)) return false;
  }
  // The end command follows a full walk, even of an empty path, and its answer becomes the result.
  // A callback that stopped early does not receive it.
  return callback(context, kQdGPathCommandEnd, nullptr, 0);
}
