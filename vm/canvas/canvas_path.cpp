// Path values. Every constructor fills a new mutable graphics path and makes the value from an
// immutable copy; every editing operation changes a mutable copy of the value's path and puts
// the new value in the variable, so a value shared by two variables never changes.
#include "vm/canvas/canvas_path.h"

#include <stdlib.h>
#include <string.h>

#include "vm/canvas/canvas_rectangle.h"
#include "vm/canvas/canvas_transform.h"

namespace {

// Most operations pass through one funnel: Construct or Edit opens a MutablePath, a callback draws
// into it, and Freeze checks it, makes it immutable and hands it to CreateWithImmutablePath, which
// hashes and interns it. Reading path data and selecting subpaths fill a MutablePath themselves
// and join at Store. Results reach the out argument or variable only after the value exists, so a
// failure on the way leaves it untouched. List forms check their list first and then call the
// plain form or start the edit. Ownership moves along the funnel: MutablePath owns the path until
// it is frozen, then the value does.
void Destroy(QdValueRef value) {
  QdGPathRelease(QdCanvasPathGetGPath(value));
}

// The pointer test spares the same value a walk of its path. Paths made separately are equal when
// their graphics paths are, whatever shapes they were built from.
bool Equal(QdValueRef left, QdValueRef right) {
  return left == right || QdGPathIsEqualTo(QdCanvasPathGetGPath(left), QdCanvasPathGetGPath(right));
}

// The hash mixes every command and point in order. An exclusive-or of per-point hashes would
// cancel each coordinate met twice, so every axis-aligned rectangle would hash alike and a
// script's many rectangles would crowd one probe chain of the intern table.
void Mix(uint64_t *hash, uint64_t word) {
  *hash = (*hash ^ word) * 0xBF58476D1CE4E5B9ull;
  *hash ^= *hash >> 31;
}

// Adding 0 turns -0 into +0, whose bits are 0 rather than 0x80000000, and leaves other numbers as
// they are. Without it, two equal paths could hash apart.
uint32_t Bits(float coordinate) {
  // Equal paths compare coordinates as numbers, so -0 hashes as 0.
  const float normal = coordinate + 0.0f;
  uint32_t bits;
  // Copies the bit pattern; reading the float through an integer pointer would break the aliasing
  // rules.
  memcpy(&bits, &normal, 4);
  return bits;
}

// Called by QdGPathIterate with the running hash as context. The command goes in before its
// points, so the same points under different commands give different input to the hash.
bool HashElement(void *context, uint32_t command, const QdGPoint *points, uint32_t count) {
  uint64_t *hash = static_cast<uint64_t *>(context);
  Mix(hash, command);
  // Puts x in the high half and y in the low half, so swapped coordinates differ: (1, 0) gives
  // 0x3F80000000000000 and (0, 1) gives 0x000000003F800000.
  for (uint32_t i = 0; i < count; i++)
    Mix(hash, uint64_t(Bits(points[i].x)) << 32 | Bits(points[i].y));
  return true;
}

// Starts from a fixed nonzero word and finally folds the high half onto the low one, so both
// halves affect the 32-bit result. The cost grows with the length of the path, which is why it
// runs once per value made.
uint32_t HashPath(QdGPathRef path) {
  uint64_t hash = 0x9E3779B97F4A7C15ull;
  QdGPathIterate(path, HashElement, &hash);
  return uint32_t(hash ^ (hash >> 32));
}

// Kept in the payload: interning a path and letting it go each ask for it, and a path value
// never changes.
uint32_t Hash(QdValueRef value) {
  return QdCanvasPayloadOf<QdCanvasPath>(value)->hash;
}

// Makes the value of a valid immutable graphics path, taking over the caller's reference.
bool CreateWithImmutablePath(QdGPathRef path, QdValueRef *r_path) {
  QdCustomValueRef value;
  if (!QdValueCreateCustom(kQdCanvasPathTypeInfo, sizeof(QdCanvasPath), &value)) {
    // The caller's reference is used up on failure as well, so callers must not release the path
    // after this call, whatever it returns.
    QdGPathRelease(path);
    return false;
  }
  *static_cast<QdCanvasPath *>(QdValueGetCustomPayload(value)) = {path, HashPath(path)};
  // The payload has to be complete by now, since interning reads the hash and may compare the
  // path. The value handed back may be an equal one that existed before.
  return QdValueInterAndRelease(value, r_path);
}

// A mutable graphics path released when it goes out of scope.
struct MutablePath {
  QdGPathRef path = nullptr;
  ~MutablePath() { QdGPathRelease(path); }
};

// Makes the value of the built path, which it freezes in place rather than copies; false, and
// nothing made, when the path is invalid.
bool Freeze(MutablePath &built, QdValueRef *r_path) {
  // Tested before freezing, so an invalid path is still owned by the MutablePath and released by
  // its destructor.
  if (!QdGPathIsValid(built.path)) return false;
  QdGPathRef frozen;
  QdGPathCopyAndRelease(built.path, &frozen);
  if (frozen == nullptr) return false;
  // The reference has passed to the frozen path; leaving it here would make the destructor release
  // it a second time.
  built.path = nullptr;
  return CreateWithImmutablePath(frozen, r_path);
}

// Makes the value of the built path into the out argument; nothing when it is invalid.
void Store(MutablePath &built, QdValueRef *r_path) {
  QdValueRef made;
  if (Freeze(built, &made)) *r_path = made;
}

// The callback runs once, before this returns, so lambdas may capture their arguments by
// reference. It borrows the path and must not release it; whether the drawing succeeded is judged
// afterwards by Freeze.
template <typename Fill>
void Construct(QdValueRef *r_path, Fill fill) {
  MutablePath built;
  if (!QdGPathCreateMutable(&built.path)) return;
  fill(built.path);
  Store(built, r_path);
}

// Changes a mutable copy of the variable's path; the variable takes the new value when the
// copy is still valid.
template <typename Change>
void Edit(QdValueRef *x_path, Change change) {
  // The value's own path is never handed to the callback, so an edit that ends in an invalid path
  // is simply dropped and the variable keeps its old value.
  MutablePath copy;
  QdGPathMutableCopy(QdCanvasPathGetGPath(*x_path), &copy.path);
  if (copy.path == nullptr) return;
  change(copy.path);
  QdValueRef made;
  if (Freeze(copy, &made)) QdCanvasReplaceValue(made, x_path);
}

// The matrix is applied to coordinates that already include earlier edits, so steps act in the
// order they are called: a point at (1, 0) scaled by 2 and then translated by (10, 0) ends at (12,
// 0). Patterns compose the other way round.
void EditWithTransform(QdValueRef *x_path, const QdGAffineTransform &transform) {
  Edit(x_path, [&](QdGPathRef path) { QdGPathTransform(path, transform); });
}

// Expects a value already known to be a point; QdCanvasPathMakeWithPoints tests the type of its
// list elements before calling it.
QdGPoint PointOf(QdValueRef point) {
  QdGPoint p;
  QdCanvasPointGetGPoint(point, &p);
  return p;
}

QdGRectangle RectangleOf(QdValueRef rectangle) {
  QdGRectangle r;
  QdCanvasRectangleGetGRectangle(rectangle, &r);
  return r;
}

// Selects how MakeArc finishes the outline: kArc leaves it open, the other two close it.
enum class ArcShape { kArc, kSector, kSegment };

void MakeArc(ArcShape shape, QdValueRef centre, QdGSize radii, float start, float end,
             QdValueRef *r_path) {
  // A sector closes back through the centre, a segment along the chord.
  Construct(r_path, [&](QdGPathRef path) {
    // The 0 is the rotation, so the radii lie along the axes. For a sector the line to the centre
    // is added first and closing then draws the second straight edge back to the start of the arc;
    // for a segment closing alone joins the arc's two ends.
    QdGPathAddArc(path, PointOf(centre), radii, 0, start, end);
    if (shape == ArcShape::kSector) QdGPathLineTo(path, PointOf(centre));
    if (shape != ArcShape::kArc) QdGPathCloseSubpath(path);
  });
}

// The radii are read before anything is built, so a malformed list creates no path.
void MakeArcWithList(ArcShape shape, QdValueRef centre, QdProperListRef list, float start,
                     float end, QdValueRef *r_path) {
  QdGSize radii;
  if (QdCanvasRadiiFromList(list, &radii.width, &radii.height))
    MakeArc(shape, centre, radii, start, end, r_path);
}

}  // namespace

const QdValueCustomCallbacks kQdCanvasPathCallbacks = {0,    Destroy, QdCanvasCopyValue, Equal,
                                                       Hash, nullptr, nullptr,           nullptr};

// Copies the path, so the caller keeps its own reference and may go on changing a mutable
// original, unlike with CreateWithImmutablePath.
bool QdCanvasPathCreateWithGPath(QdGPathRef path, QdValueRef *r_path) {
  QdGPathRef copy;
  QdGPathCopy(path, &copy);
  if (!QdGPathIsValid(copy)) {
    // The copy has not been handed over yet, so it must be released here.
    QdGPathRelease(copy);
    return false;
  }
  return CreateWithImmutablePath(copy, r_path);
}

// Returns a borrowed reference: it stays good while the value is held, and a caller that needs it
// longer must retain it.
QdGPathRef QdCanvasPathGetGPath(QdValueRef path) {
  return QdCanvasPayloadOf<QdCanvasPath>(path)->path;
}

extern "C" {

// Accepts exactly two numbers, x radius first: a list of 10 and 20 gives 10 and 20, while a list
// of one or three elements throws. Both are fetched before either output is written, so a bad
// second element does not leave a half-filled pair.
bool QdCanvasRadiiFromList(QdProperListRef list, float *r_x, float *r_y) {
  QdAutoRef<QdNumberRef> x, y;
  // The null test comes first because the length and the elements are read from the list.
  if (list == nullptr || QdProperListGetLength(list) != 2 ||
      !QdCanvasListFetchNumberAt(list, 0, &x) || !QdCanvasListFetchNumberAt(list, 1, &y))
    return QdCanvasThrow(kQdCanvasRadiiListFormatErrorTypeInfo);
  *r_x = static_cast<float>(QdNumberFetchAsReal(x));
  *r_y = static_cast<float>(QdNumberFetchAsReal(y));
  return true;
}

// Hands out another reference to one shared empty value instead of building a path.
void QdCanvasPathMakeEmpty(QdValueRef *r_path) {
  *r_path = QdValueRetain(kQdCanvasEmptyPath);
}

// Reads the text straight into a mutable path. A syntax error is thrown with its reason and
// position, and the commands read before it are discarded with the path.
void QdCanvasPathMakeWithInstructionsAsString(QdStringRef instructions, QdValueRef *r_path) {
  const uint32_t length = QdStringGetLength(instructions);
  std::string text(length, '\0');
  QdStringGetNativeChars(instructions, kQdRangeAll, text.data());
  MutablePath built;
  if (!QdGPathCreateMutable(&built.path)) return;
  QdCanvasPathDataError error;
  // The text ends at its first zero byte.
  if (!QdCanvasPathDataRead(text.c_str(), strlen(text.c_str()), built.path, &error)) {
    // With no reason the path itself became invalid; this returns without throwing a parse error
    // and leaves the out argument alone, as Store does for an invalid path.
    if (*error.reason == '\0') return;
    QdAutoRef<QdStringRef> reason;
    QdAutoRef<QdNumberRef> position;
    // The error is thrown only if both of its values could be made.
    if (QdStringCreateWithCString(error.reason, &reason) &&
        QdNumberCreateWithInteger(int32_t(error.position), &position))
      QdErrorCreateAndThrow(kQdCanvasSVGPathParseErrorTypeInfo, "reason", reason.get(), "position",
                            position.get(), nullptr);
    return;
  }
  Store(built, r_path);
}

void QdCanvasPathMakeWithRectangle(QdValueRef rectangle, QdValueRef *r_path) {
  Construct(r_path, [&](QdGPathRef path) { QdGPathAddRectangle(path, RectangleOf(rectangle)); });
}

// Equal radii are the special case of the two-radius form, which does the building.
void QdCanvasPathMakeWithRoundedRectangle(QdValueRef rectangle, float radius, QdValueRef *r_path) {
  QdCanvasPathMakeWithRoundedRectangleWithRadii(rectangle, radius, radius, r_path);
}

void QdCanvasPathMakeWithRoundedRectangleWithRadii(QdValueRef rectangle, float x_radius,
                                                   float y_radius, QdValueRef *r_path) {
  Construct(r_path, [&](QdGPathRef path) {
    QdGPathAddRoundedRectangle(path, RectangleOf(rectangle), {x_radius, y_radius});
  });
}

void QdCanvasPathMakeWithRoundedRectangleWithRadiiAsList(QdValueRef rectangle,
                                                         QdProperListRef radii,
                                                         QdValueRef *r_path) {
  float x, y;
  if (QdCanvasRadiiFromList(radii, &x, &y))
    QdCanvasPathMakeWithRoundedRectangleWithRadii(rectangle, x, y, r_path);
}

// The final 0 is the rotation, so x_radius runs along the x axis and y_radius along the y axis.
void QdCanvasPathMakeWithEllipse(QdValueRef centre, float x_radius, float y_radius,
                                 QdValueRef *r_path) {
  Construct(r_path, [&](QdGPathRef path) {
    QdGPathAddEllipse(path, PointOf(centre), {x_radius, y_radius}, 0);
  });
}

void QdCanvasPathMakeWithCircle(QdValueRef centre, float radius, QdValueRef *r_path) {
  QdCanvasPathMakeWithEllipse(centre, radius, radius, r_path);
}

void QdCanvasPathMakeWithEllipseWithRadiiAsList(QdValueRef centre, QdProperListRef radii,
                                                QdValueRef *r_path) {
  float x, y;
  if (QdCanvasRadiiFromList(radii, &x, &y)) QdCanvasPathMakeWithEllipse(centre, x, y, r_path);
}

void QdCanvasPathMakeWithLine(QdValueRef start, QdValueRef end, QdValueRef *r_path) {
  Construct(r_path, [&](QdGPathRef path) { QdGPathAddLine(path, PointOf(start), PointOf(end)); });
}

// Converts the list to a plain array before any path is made, so a wrong element throws without
// building anything. The array is freed on each way out after its allocation.
void QdCanvasPathMakeWithPoints(bool close, QdProperListRef points, QdValueRef *r_path) {
  const uint32_t count = QdProperListGetLength(points);
  // Asks for at least one element, because calloc of zero may return null and an empty list would
  // then be taken for lack of memory.
  auto *array = static_cast<QdGPoint *>(calloc(count != 0 ? count : 1, sizeof(QdGPoint)));
  if (array == nullptr) {
    QdErrorThrowOutOfMemory();
    return;
  }
  for (uint32_t i = 0; i < count; i++) {
    QdValueRef element = QdProperListFetchElementAtIndex(points, i);
    // Checked before PointOf, which does not test the type itself. One wrong element rejects the
    // whole list.
    if (QdValueGetTypeInfo(element) != kQdCanvasPointTypeInfo) {
      free(array);
      QdCanvasThrow(kQdCanvasPathPointListFormatErrorTypeInfo);
      return;
    }
    array[i] = PointOf(element);
  }
  // The callback reads the array inside Construct, so it can be freed only after that returns.
  // With three points, closing gives a triangle of three edges; otherwise two joined lines result.
  Construct(r_path, [&](QdGPathRef path) {
    if (close)
      QdGPathAddPolygon(path, array, count);
    else
      QdGPathAddPolyline(path, array, count);
  });
  free(array);
}

void QdCanvasPathMakeWithArcWithRadius(QdValueRef centre, float radius, float start, float end,
                                       QdValueRef *r_path) {
  MakeArc(ArcShape::kArc, centre, {radius, radius}, start, end, r_path);
}

void QdCanvasPathMakeWithArcWithRadiiAsList(QdValueRef centre, QdProperListRef radii, float start,
                                            float end, QdValueRef *r_path) {
  MakeArcWithList(ArcShape::kArc, centre, radii, start, end, r_path);
}

void QdCanvasPathMakeWithSectorWithRadius(QdValueRef centre, float radius, float start, float end,
                                          QdValueRef *r_path) {
  MakeArc(ArcShape::kSector, centre, {radius, radius}, start, end, r_path);
}

void QdCanvasPathMakeWithSectorWithRadiiAsList(QdValueRef centre, QdProperListRef radii,
                                               float start, float end, QdValueRef *r_path) {
  MakeArcWithList(ArcShape::kSector, centre, radii, start, end, r_path);
}

void QdCanvasPathMakeWithSegmentWithRadius(QdValueRef centre, float radius, float start, float end,
                                           QdValueRef *r_path) {
  MakeArc(ArcShape::kSegment, centre, {radius, radius}, start, end, r_path);
}

void QdCanvasPathMakeWithSegmentWithRadiiAsList(QdValueRef centre, QdProperListRef radii,
                                                float start, float end, QdValueRef *r_path) {
  MakeArcWithList(ArcShape::kSegment, centre, radii, start, end, r_path);
}

// Both ends belong to the selection, which is how QdCanvasPathGetSubpath gets a single subpath by
// passing its index twice.
void QdCanvasPathGetSubpaths(int32_t first, int32_t last, QdValueRef path, QdValueRef *r_path) {
  MutablePath copy;
  // A first index of 2 with a last of 1, or a negative last index, selects nothing and gives an
  // empty path, not an error. A negative first index with a valid last is raised to 0, so -3 to 1
  // means 0 to 1. These tests also keep negative numbers from turning into huge unsigned ones in
  // the casts.
  if (last < first || last < 0) {
    // An empty selection: no subpath lies between them.
    if (!QdGPathCreateMutable(&copy.path)) return;
  } else if (!QdGPathMutableCopySubpaths(QdCanvasPathGetGPath(path),
                                         uint32_t(first < 0 ? 0 : first), uint32_t(last),
                                         &copy.path)) {
    return;
  }
  Store(copy, r_path);
}

void QdCanvasPathGetSubpath(int32_t index, QdValueRef path, QdValueRef *r_path) {
  QdCanvasPathGetSubpaths(index, index, path, r_path);
}

void QdCanvasPathGetBoundingBox(QdValueRef path, QdValueRef *r_rectangle) {
  // Starts as all zeros, so if no bounds are filled in the result is a zero rectangle, not stray
  // memory.
  QdGRectangle bounds{};
  QdGPathGetBoundingBox(QdCanvasPathGetGPath(path), &bounds);
  QdValueRef made;
  if (QdCanvasRectangleCreateWithGRectangle(bounds, &made)) *r_rectangle = made;
}

// A failed write is reported as lack of memory. The out argument is set only once the string
// exists.
void QdCanvasPathGetInstructionsAsString(QdValueRef path, QdStringRef *r_instructions) {
  std::string text;
  if (!QdCanvasPathDataWrite(QdCanvasPathGetGPath(path), &text)) {
    QdErrorThrowOutOfMemory();
    return;
  }
  QdStringRef made;
  if (QdStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &made))
    *r_instructions = made;
}

void QdCanvasPathTransform(QdValueRef *x_path, QdValueRef transform) {
  EditWithTransform(x_path, QdCanvasTransformGetGAffineTransform(transform));
}

void QdCanvasPathScale(QdValueRef *x_path, float sx, float sy) {
  EditWithTransform(x_path, QdGAffineTransformMakeScale(sx, sy));
}

// The list is checked first; a refused one leaves the variable with its old path.
void QdCanvasPathScaleWithList(QdValueRef *x_path, QdProperListRef list) {
  float sx, sy;
  if (QdCanvasScaleFromList(list, &sx, &sy)) QdCanvasPathScale(x_path, sx, sy);
}

void QdCanvasPathRotate(QdValueRef *x_path, float degrees) {
  EditWithTransform(x_path, QdGAffineTransformMakeRotation(degrees));
}

void QdCanvasPathTranslate(QdValueRef *x_path, float dx, float dy) {
  EditWithTransform(x_path, QdGAffineTransformMakeTranslation(dx, dy));
}

void QdCanvasPathTranslateWithList(QdValueRef *x_path, QdProperListRef list) {
  float dx, dy;
  if (QdCanvasTranslationFromList(list, &dx, &dy)) QdCanvasPathTranslate(x_path, dx, dy);
}

// Adding a path to itself works: the source is read from the unchanged value while the points go
// into the mutable copy, and the variable is replaced only afterwards.
void QdCanvasPathAddPath(QdValueRef source, QdValueRef *x_path) {
  Edit(x_path, [&](QdGPathRef path) { QdGPathAddPath(path, QdCanvasPathGetGPath(source)); });
}

// As with the other single-step edits, the whole path is copied and hashed again for one command,
// so building a long path point by point costs far more than one call to
// QdCanvasPathMakeWithPoints.
void QdCanvasPathMoveTo(QdValueRef point, QdValueRef *x_path) {
  Edit(x_path, [&](QdGPathRef path) { QdGPathMoveTo(path, PointOf(point)); });
}

void QdCanvasPathLineTo(QdValueRef point, QdValueRef *x_path) {
  Edit(x_path, [&](QdGPathRef path) { QdGPathLineTo(path, PointOf(point)); });
}

// The curve is quadratic with a single control point; QdCanvasPathCurveThroughPoints makes the
// cubic one with two.
void QdCanvasPathCurveThroughPoint(QdValueRef control, QdValueRef end, QdValueRef *x_path) {
  Edit(x_path, [&](QdGPathRef path) { QdGPathQuadraticTo(path, PointOf(control), PointOf(end)); });
}

void QdCanvasPathCurveThroughPoints(QdValueRef first, QdValueRef second, QdValueRef end,
                                    QdValueRef *x_path) {
  Edit(x_path, [&](QdGPathRef path) {
    QdGPathCubicTo(path, PointOf(first), PointOf(second), PointOf(end));
  });
}

void QdCanvasPathArcTo(QdValueRef through, QdValueRef end, float radius, QdValueRef *x_path) {
  Edit(x_path,
       [&](QdGPathRef path) { QdGPathArcToTangent(path, PointOf(through), PointOf(end), radius); });
}

// The radii are read before the edit starts, so a bad list throws without copying the path. Both
// flags go to the graphics library as given.
void QdCanvasPathEllipticArcToWithFlagsWithRadiiAsList(QdValueRef end, QdProperListRef radii,
                                                       float rotation, bool largest, bool clockwise,
                                                       QdValueRef *x_path) {
  QdGSize r;
  if (!QdCanvasRadiiFromList(radii, &r.width, &r.height)) return;
  Edit(x_path,
       [&](QdGPathRef path) { QdGPathArcTo(path, r, rotation, largest, clockwise, PointOf(end)); });
}

// Takes no flags, leaving the choice among the possible arcs to QdGPathArcToWithRadii.
void QdCanvasPathEllipticArcToWithRadiiAsList(QdValueRef end, QdProperListRef radii, float rotation,
                                              QdValueRef *x_path) {
  QdGSize r;
  if (!QdCanvasRadiiFromList(radii, &r.width, &r.height)) return;
  Edit(x_path, [&](QdGPathRef path) { QdGPathArcToWithRadii(path, r, rotation, PointOf(end)); });
}

// Closes through Edit like any other change, so other holders of the old value still see the
// subpath open.
void QdCanvasPathClosePath(QdValueRef *x_path) {
  Edit(x_path, [](QdGPathRef path) { QdGPathCloseSubpath(path); });
}

}  // extern "C"
