// The canvas library's registration (error types, name tables, value types and constants, in
// that order) and the conventions every value type shares: making and interning, replacing an
// inout slot, and reading the number lists of parameters.
#include "vm/canvas/canvas_values.h"

#include <string.h>

#include "vm/canvas/canvas_names.h"
#include "vm/canvas/canvas_path.h"

// These globals stay null until CreateValueTypes fills them through the slots in kTypes, and
// QdCanvasModuleFinalize sets them back to null, so a type read before start-up or after shut-down
// is null.
QdTypeInfoRef kQdCanvasRectangleTypeInfo, kQdCanvasPointTypeInfo, kQdCanvasColorTypeInfo,
    kQdCanvasTransformTypeInfo, kQdCanvasImageTypeInfo, kQdCanvasPaintTypeInfo,
    kQdCanvasSolidPaintTypeInfo, kQdCanvasPatternTypeInfo, kQdCanvasGradientTypeInfo,
    kQdCanvasGradientStopTypeInfo, kQdCanvasPathTypeInfo, kQdCanvasEffectTypeInfo,
    kQdCanvasFontTypeInfo, kQdCanvasTypeInfo;

// CreateErrorTypes fills these through kErrors. They are made first and released last, so they
// exist for as long as any other part of the library does.
QdTypeInfoRef kQdCanvasRectangleListFormatErrorTypeInfo, kQdCanvasPointListFormatErrorTypeInfo,
    kQdCanvasColorListFormatErrorTypeInfo, kQdCanvasScaleListFormatErrorTypeInfo,
    kQdCanvasTranslationListFormatErrorTypeInfo, kQdCanvasSkewListFormatErrorTypeInfo,
    kQdCanvasRadiiListFormatErrorTypeInfo, kQdCanvasImageSizeListFormatErrorTypeInfo,
    kQdCanvasTransformMatrixListFormatErrorTypeInfo, kQdCanvasTransformDecomposeErrorTypeInfo,
    kQdCanvasImageRepReferencedErrorTypeInfo, kQdCanvasImageRepDataErrorTypeInfo,
    kQdCanvasImageRepPixelsErrorTypeInfo, kQdCanvasImageRepGetGeometryErrorTypeInfo,
    kQdCanvasImageRepGetMetadataErrorTypeInfo, kQdCanvasImageRepGetDensityErrorTypeInfo,
    kQdCanvasImageRepLockErrorTypeInfo, kQdCanvasGradientInvalidRampErrorTypeInfo,
    kQdCanvasGradientStopRangeErrorTypeInfo, kQdCanvasGradientStopOrderErrorTypeInfo,
    kQdCanvasGradientTypeErrorTypeInfo, kQdCanvasEffectInvalidPropertyErrorTypeInfo,
    kQdCanvasEffectPropertyNotAvailableErrorTypeInfo,
    kQdCanvasEffectPropertyInvalidValueErrorTypeInfo, kQdCanvasPathPointListFormatErrorTypeInfo,
    kQdCanvasSVGPathParseErrorTypeInfo;

// Each of these owns one reference, dropped in QdCanvasModuleFinalize. CreateConstants makes the
// first three, but only clears the default font and does not make one.
QdValueRef kQdCanvasIdentityTransform, kQdCanvasBlackColor, kQdCanvasEmptyPath,
    gQdCanvasDefaultFont;

namespace {

// True only after every start-up step has succeeded. A partly finished start therefore never
// counts as started, and a later call runs all the steps again.
bool gStarted = false;

// One row per error type. The slot is the address of the global to fill, so the same table drives
// both creation and release.
struct ErrorSpec {
  QdTypeInfoRef *slot;
  const char *short_name;
  const char *message;
};

// The %{...} fields in four of these messages stand for details given when the error is raised.
// QdCanvasThrow passes no details, so it suits the messages without such fields.
const ErrorSpec kErrors[] = {
    {&kQdCanvasRectangleListFormatErrorTypeInfo, "RectangleListFormatError",
     "Rectangle parameter must be a list of 4 numbers."},
    {&kQdCanvasPointListFormatErrorTypeInfo, "PointListFormatError",
     "Point parameter must be a list of 2 numbers."},
    {&kQdCanvasColorListFormatErrorTypeInfo, "ColorListFormatError",
     "Color parameter must be a list of 3 or 4 numbers between 0 and 1."},
    {&kQdCanvasScaleListFormatErrorTypeInfo, "ScaleListFormatError",
     "Scale parameter must be a list of 1 or 2 numbers."},
    {&kQdCanvasTranslationListFormatErrorTypeInfo, "TranslationListFormatError",
     "Translation parameter must be a list of 2 numbers."},
    {&kQdCanvasSkewListFormatErrorTypeInfo, "SkewListFormatError",
     "Skew parameter must be a list of 2 numbers."},
    {&kQdCanvasRadiiListFormatErrorTypeInfo, "RadiiListFormatError",
     "Radii parameter must be a list of 2 numbers."},
    {&kQdCanvasImageSizeListFormatErrorTypeInfo, "ImageSizeListFormatError",
     "image size parameter must be a list of 2 integers greater than 0."},
    {&kQdCanvasTransformMatrixListFormatErrorTypeInfo, "TransformMatrixListFormatError",
     "transform matrix parameter must be a list of 6 numbers."},
    {&kQdCanvasTransformDecomposeErrorTypeInfo, "TransformDecomposeError",
     "Unable to decompose transform matrix."},
    {&kQdCanvasImageRepReferencedErrorTypeInfo, "ImageRepReferencedError",
     "Unable to create image from reference."},
    {&kQdCanvasImageRepDataErrorTypeInfo, "ImageRepDataError", "Unable to create image from data."},
    {&kQdCanvasImageRepPixelsErrorTypeInfo, "ImageRepPixelsError",
     "Unable to create image with pixels."},
    {&kQdCanvasImageRepGetGeometryErrorTypeInfo, "ImageRepGetGeometryError",
     "Unable to get image geometry."},
    {&kQdCanvasImageRepGetMetadataErrorTypeInfo, "ImageRepGetMetadataError",
     "Unable to get image metadata."},
    {&kQdCanvasImageRepGetDensityErrorTypeInfo, "ImageRepGetDensityError",
     "Unable to get image density."},
    {&kQdCanvasImageRepLockErrorTypeInfo, "ImageRepLockError", "Unable to lock image pixels."},
    {&kQdCanvasGradientInvalidRampErrorTypeInfo, "GradientInvalidRampError",
     "Gradient ramps must have at least one stop."},
    {&kQdCanvasGradientStopRangeErrorTypeInfo, "GradientStopRangeError",
     "Gradient stop offset must be between 0 and 1."},
    {&kQdCanvasGradientStopOrderErrorTypeInfo, "GradientStopOrderError",
     "Gradient stops must be provided in order of increasing offset."},
    {&kQdCanvasGradientTypeErrorTypeInfo, "GradientTypeError", "Unrecognised gradient type."},
    {&kQdCanvasEffectInvalidPropertyErrorTypeInfo, "EffectInvalidPropertyError",
     "Unrecognised effect property \"%{property}\"."},
    {&kQdCanvasEffectPropertyNotAvailableErrorTypeInfo, "EffectPropertyNotAvailableError",
     "Property \"%{property}\" not valid for effect type %{type}"},
    {&kQdCanvasEffectPropertyInvalidValueErrorTypeInfo, "EffectPropertyInvalidValueError",
     "Invalid value for effect property \"%{property}\" - %{value}"},
    {&kQdCanvasPathPointListFormatErrorTypeInfo, "PathPointListFormatError",
     "Invalid value in list of points."},
    {&kQdCanvasSVGPathParseErrorTypeInfo, "SVGPathParseError",
     "Unable to parse path data: \"%{reason}\" at position %{position}"},
};

// Paint is registered with no callbacks of its own because it serves as the base of SolidPaint,
// Pattern and Gradient, which each bring theirs.
const QdValueCustomCallbacks kAbstractCallbacks = {};

// The base is held as the address of a slot, not as a type, because the type globals are still
// null when this table is set up. It is read only when the row is registered.
struct TypeSpec {
  QdTypeInfoRef *slot;
  const char *name;
  QdTypeInfoRef *base;  // null: no base type
  const QdValueCustomCallbacks *callbacks;
};

// Order matters: a base must come before the types built on it. Paint stands ahead of SolidPaint,
// Pattern and Gradient; were it moved below them, they would be registered with the null still in
// its slot.
const TypeSpec kTypes[] = {
    {&kQdCanvasRectangleTypeInfo, "com.zortavel.canvas.Rectangle", nullptr,
     &kQdCanvasRectangleCallbacks},
    {&kQdCanvasPointTypeInfo, "com.zortavel.canvas.Point", nullptr, &kQdCanvasPointCallbacks},
    {&kQdCanvasColorTypeInfo, "com.zortavel.canvas.Color", nullptr, &kQdCanvasColorCallbacks},
    {&kQdCanvasTransformTypeInfo, "com.zortavel.canvas.Transform", nullptr,
     &kQdCanvasTransformCallbacks},
    {&kQdCanvasImageTypeInfo, "com.zortavel.canvas.Image", nullptr, &kQdCanvasImageCallbacks},
    {&kQdCanvasPaintTypeInfo, "com.zortavel.canvas.Paint", nullptr, &kAbstractCallbacks},
    {&kQdCanvasSolidPaintTypeInfo, "com.zortavel.canvas.SolidPaint", &kQdCanvasPaintTypeInfo,
     &kQdCanvasSolidPaintCallbacks},
    {&kQdCanvasPatternTypeInfo, "com.zortavel.canvas.Pattern", &kQdCanvasPaintTypeInfo,
     &kQdCanvasPatternCallbacks},
    {&kQdCanvasGradientTypeInfo, "com.zortavel.canvas.Gradient", &kQdCanvasPaintTypeInfo,
     &kQdCanvasGradientCallbacks},
    {&kQdCanvasGradientStopTypeInfo, "com.zortavel.canvas.GradientStop", nullptr,
     &kQdCanvasGradientStopCallbacks},
    {&kQdCanvasPathTypeInfo, "com.zortavel.canvas.Path", nullptr, &kQdCanvasPathCallbacks},
    {&kQdCanvasEffectTypeInfo, "com.zortavel.canvas.Effect", nullptr, &kQdCanvasEffectCallbacks},
    {&kQdCanvasFontTypeInfo, "com.zortavel.canvas.Font", nullptr, &kQdCanvasFontCallbacks},
    {&kQdCanvasTypeInfo, "com.zortavel.canvas.Canvas", nullptr, &kQdCanvasCallbacks},
};

// Builds each full name from the shared prefix and the short name, then creates the type into its
// slot. A failure part way leaves the earlier slots filled, and QdCanvasModuleInitialize clears
// them through the finaliser.
bool CreateErrorTypes() {
  for (const ErrorSpec &spec : kErrors) {
    // Only the name goes through the formatter. The message is copied as a plain C string, so
    // fields such as %{property} reach the error type unchanged.
    QdAutoRef<QdStringRef> name, message;
    if (!QdStringFormat(&name, "com.zortavel.canvas.%s", spec.short_name) ||
        !QdStringCreateWithCString(spec.message, &message))
      return false;
    QdAutoRef<QdNameRef> type_name;
    if (!QdNameCreate(name, &type_name) ||
        !QdNamedErrorTypeInfoCreate(type_name, QdNAME("canvas"), message, spec.slot))
      return false;
  }
  return true;
}

// Registers the rows in table order, following each base slot at that moment. On failure the rows
// already done keep their types until the finaliser releases them.
bool CreateValueTypes() {
  for (const TypeSpec &spec : kTypes)
    if (!QdNamedCustomTypeInfoCreate(QdNAME(spec.name),
                                     spec.base != nullptr ? *spec.base : kQdNullTypeInfo,
                                     spec.callbacks, spec.slot))
      return false;
  return true;
}

// Needs the transform, colour and path types to be registered already, so it runs last in the
// start-up.
bool CreateConstants() {
  // The identity and black are made as every transform and colour is, so later equal values
  // are these very constants.
  const QdGAffineTransform identity = QdGAffineTransformMakeIdentity();
  // Four components in the layout QdCanvasColorFromList produces, so a parsed list of three zeros
  // has the same payload as this constant.
  const float black[4] = {0, 0, 0, 1};
  // No retain function is passed, since both payloads are plain numbers and hold no references.
  if (!QdCanvasValueCreate(kQdCanvasTransformTypeInfo, &identity, sizeof identity, nullptr,
                           &kQdCanvasIdentityTransform) ||
      !QdCanvasValueCreate(kQdCanvasColorTypeInfo, black, sizeof black, nullptr,
                           &kQdCanvasBlackColor))
    return false;
  // Leaves the font slot empty for this start, whatever it held before.
  QdValueRelease(gQdCanvasDefaultFont);
  gQdCanvasDefaultFont = nullptr;
  QdGPathRef empty;
  if (!QdGPathCreateMutable(&empty)) return false;
  // The outcome is kept so that the local path reference can be dropped on success and failure
  // alike before returning.
  const bool made = QdCanvasPathCreateWithGPath(empty, &kQdCanvasEmptyPath);
  QdGPathRelease(empty);
  return made;
}

// Clearing the slot after the release means a second finalise, or one after a failed start, cannot
// release the same reference twice.
void ReleaseSlot(QdValueRef *slot) {
  QdValueRelease(*slot);
  *slot = nullptr;
}

// The number a foreign value of a native number type stands for, through its type's import.
bool ImportForeignNumber(QdValueRef element, QdTypeInfoRef type, QdNumberRef *r_number) {
  // A named type is swapped for the type it is bound to, since only that one carries the foreign
  // descriptor. The null test below covers a name with nothing bound to it.
  if (QdTypeInfoIsNamed(type)) type = QdNamedTypeInfoGetBoundTypeInfo(type);
  if (type == nullptr || !QdTypeInfoIsForeign(type)) return false;
  const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(type);
  QdValueRef imported = nullptr;
  if (descriptor->importValue == nullptr ||
      !descriptor->importValue(descriptor, QdForeignValueGetContentsPtr(element), false,
                               &imported)) {
    // Clears any error the import raised, because callers report their own error and rely on a
    // plain false with nothing pending.
    QdErrorReset();
    return false;
  }
  // An import may yield a value that is not a number. The reference is ours by then, so it is
  // released before refusing; on success it passes to the caller.
  if (QdValueGetTypeCode(imported) != kQdValueTypeCodeNumber) {
    QdValueRelease(imported);
    return false;
  }
  *r_number = static_cast<QdNumberRef>(imported);
  return true;
}

// Reads count numbers as doubles; false with nothing pending on any mismatch.
bool ListToReals(QdProperListRef list, uint32_t count, double *r_reals) {
  // The length must match exactly: a list of 5 is refused when 4 are wanted, not cut short. A null
  // list is refused as well, even for a count of 0.
  if (list == nullptr || QdProperListGetLength(list) != count) return false;
  for (uint32_t i = 0; i < count; i++) {
    QdAutoRef<QdNumberRef> number;
    // Stopping here leaves the earlier entries of r_reals already written, so callers must not use
    // the array after a false return.
    if (!QdCanvasListFetchNumberAt(list, i, &number)) return false;
    r_reals[i] = QdNumberFetchAsReal(number);
  }
  return true;
}

// A list of one or two numbers, the one number standing for both; or exactly two.
bool ParsePair(QdProperListRef list, bool one_for_both, QdTypeInfoRef error, float *r_x,
               float *r_y) {
  // With one_for_both, [2] gives 2 and 2, while [2, 3] gives 2 and 3. Without it, [2] raises the
  // error. The outputs are written only on success.
  double reals[2];
  // A null list counts as length 0, skips the single-number case and is then refused by
  // ListToReals, so it raises the caller's error like any other mismatch.
  const uint32_t length = list != nullptr ? QdProperListGetLength(list) : 0;
  if (one_for_both && length == 1 && ListToReals(list, 1, reals)) {
    *r_x = *r_y = static_cast<float>(reals[0]);
    return true;
  }
  // A one-element list whose element is not a number also arrives here and fails on its length, so
  // it raises the same error.
  if (!ListToReals(list, 2, reals)) return QdCanvasThrow(error);
  *r_x = static_cast<float>(reals[0]);
  *r_y = static_cast<float>(reals[1]);
  return true;
}

}  // namespace

extern "C" {

// This and the accessors below return the current global without retaining it. The caller gets a
// borrowed reference, which is null before start-up and after shut-down.
QdTypeInfoRef QdCanvasRectangleTypeInfo(void) {
  return kQdCanvasRectangleTypeInfo;
}
QdTypeInfoRef QdCanvasPointTypeInfo(void) {
  return kQdCanvasPointTypeInfo;
}
QdTypeInfoRef QdCanvasColorTypeInfo(void) {
  return kQdCanvasColorTypeInfo;
}
QdTypeInfoRef QdCanvasTransformTypeInfo(void) {
  return kQdCanvasTransformTypeInfo;
}
QdTypeInfoRef QdCanvasImageTypeInfo(void) {
  return kQdCanvasImageTypeInfo;
}
QdTypeInfoRef QdCanvasPaintTypeInfo(void) {
  return kQdCanvasPaintTypeInfo;
}
QdTypeInfoRef QdCanvasSolidPaintTypeInfo(void) {
  return kQdCanvasSolidPaintTypeInfo;
}
QdTypeInfoRef QdCanvasPatternTypeInfo(void) {
  return kQdCanvasPatternTypeInfo;
}
QdTypeInfoRef QdCanvasGradientTypeInfo(void) {
  return kQdCanvasGradientTypeInfo;
}
QdTypeInfoRef QdCanvasGradientStopTypeInfo(void) {
  return kQdCanvasGradientStopTypeInfo;
}
QdTypeInfoRef QdCanvasPathTypeInfo(void) {
  return kQdCanvasPathTypeInfo;
}
QdTypeInfoRef QdCanvasEffectTypeInfo(void) {
  return kQdCanvasEffectTypeInfo;
}
QdTypeInfoRef QdCanvasFontTypeInfo(void) {
  return kQdCanvasFontTypeInfo;
}
QdTypeInfoRef QdCanvasTypeInfo(void) {
  return kQdCanvasTypeInfo;
}

// On success the caller owns the number returned: a plain number is retained, an imported one is
// newly made. The list must not be null, as its length is read at once.
bool QdCanvasListFetchNumberAt(QdProperListRef list, uint32_t index, QdNumberRef *r_number) {
  if (index >= QdProperListGetLength(list)) return false;
  QdValueRef element = QdProperListFetchElementAtIndex(list, index);
  QdTypeInfoRef type = QdValueGetTypeInfo(element);
  // The exact number type is the common case and needs no conversion. Other types that conform to
  // number go through the foreign import, and the rest are refused.
  if (type == kQdNumberTypeInfo) {
    *r_number = static_cast<QdNumberRef>(QdValueRetain(element));
    return true;
  }
  if (!QdTypeInfoConforms(type, kQdNumberTypeInfo)) return false;
  return ImportForeignNumber(element, type, r_number);
}

// Like ListToReals, but narrows each number to float as it is read. On a false return the first
// entries may already be overwritten.
bool QdCanvasListToFloats(QdProperListRef list, uint32_t count, float *r_floats) {
  if (list == nullptr || QdProperListGetLength(list) != count) return false;
  for (uint32_t i = 0; i < count; i++) {
    QdAutoRef<QdNumberRef> number;
    if (!QdCanvasListFetchNumberAt(list, i, &number)) return false;
    r_floats[i] = static_cast<float>(QdNumberFetchAsReal(number));
  }
  return true;
}

// Fills a mutable list one number at a time and hands out a copy made from it. The list receives
// its own hold on each number, as the local reference ends with each turn of the loop.
bool QdCanvasListCreateWithReals(const double *reals, uint32_t count, QdProperListRef *r_list) {
  QdAutoRef<QdProperListRef> list;
  if (!QdProperListCreateMutable(&list)) return false;
  for (uint32_t i = 0; i < count; i++) {
    QdAutoRef<QdNumberRef> number;
    if (!QdNumberCreateWithReal(reals[i], &number) ||
        !QdProperListPushElementOntoBack(list, number))
      return false;
  }
  // take gives up the local reference because the call releases the list itself; keeping it would
  // release the list twice.
  return QdProperListCopyAndRelease(list.take(), r_list);
}

// The list holds left, top, right and bottom, while the rectangle stores an origin and a size.
// [10, 20, 110, 70] becomes origin (10, 20) and size 100 by 50. The subtraction is done in double
// before narrowing. The edges are not reordered, so a right edge below the left gives a negative
// width.
bool QdCanvasRectangleFromList(QdProperListRef list, QdGRectangle *r_rectangle) {
  double ltrb[4];
  if (!ListToReals(list, 4, ltrb)) return QdCanvasThrow(kQdCanvasRectangleListFormatErrorTypeInfo);
  *r_rectangle = {{static_cast<float>(ltrb[0]), static_cast<float>(ltrb[1])},
                  {static_cast<float>(ltrb[2] - ltrb[0]), static_cast<float>(ltrb[3] - ltrb[1])}};
  return true;
}

// Exactly two numbers are needed; a single number is not spread over both coordinates as it is for
// a scale.
bool QdCanvasPointFromList(QdProperListRef list, QdGPoint *r_point) {
  return ParsePair(list, false, kQdCanvasPointListFormatErrorTypeInfo, &r_point->x, &r_point->y);
}

bool QdCanvasColorFromList(QdProperListRef list, float r_components[4]) {
  // The fourth component starts at 1 and keeps that value when the list has three numbers: [1,
  // 0.5, 0] gives 1, 0.5, 0, 1.
  double reals[4] = {0, 0, 0, 1};
  const uint32_t length = list != nullptr ? QdProperListGetLength(list) : 0;
  // The length is checked first because it becomes the count passed on, and a longer list would
  // run past the four entries of reals.
  if ((length != 3 && length != 4) || !ListToReals(list, length, reals))
    return QdCanvasThrow(kQdCanvasColorListFormatErrorTypeInfo);
  for (int i = 0; i < 4; i++) r_components[i] = static_cast<float>(reals[i]);
  return true;
}

// The one parser here that takes a single number for both axes, so [2] scales evenly by 2.
bool QdCanvasScaleFromList(QdProperListRef list, float *r_x, float *r_y) {
  return ParsePair(list, true, kQdCanvasScaleListFormatErrorTypeInfo, r_x, r_y);
}

bool QdCanvasTranslationFromList(QdProperListRef list, float *r_x, float *r_y) {
  return ParsePair(list, false, kQdCanvasTranslationListFormatErrorTypeInfo, r_x, r_y);
}

bool QdCanvasSkewFromList(QdProperListRef list, float *r_x, float *r_y) {
  return ParsePair(list, false, kQdCanvasSkewListFormatErrorTypeInfo, r_x, r_y);
}

// The six numbers are read into a local array first, so r_transform is untouched when the list is
// refused.
bool QdCanvasMatrixFromList(QdProperListRef list, QdGAffineTransform *r_transform) {
  float m[6];
  if (!QdCanvasListToFloats(list, 6, m))
    return QdCanvasThrow(kQdCanvasTransformMatrixListFormatErrorTypeInfo);
  *r_transform = {m[0], m[1], m[2], m[3], m[4], m[5]};
  return true;
}

}  // extern "C"

// The payload is copied byte for byte, so the caller keeps its own copy and its own references.
// The new value is given up to the interning call, and r_value may receive an older equal value
// instead.
bool QdCanvasValueCreate(QdTypeInfoRef type, const void *payload, size_t size,
                         void (*retain)(void *payload), QdValueRef *r_value) {
  QdCustomValueRef value;
  if (!QdValueCreateCustom(type, size, &value)) return false;
  void *slot = QdValueGetCustomPayload(value);
  memcpy(slot, payload, size);
  // Runs on the copy inside the value and before interning, so that destroying a duplicate gives
  // back references it really holds.
  if (retain != nullptr) retain(slot);
  return QdValueInterAndRelease(value, r_value);
}

// Works on raw bytes, so payloads meant to be equal must match in every byte, padding included.
// 0.0 and -0.0 compare equal as floats but differ in their bytes.
uint32_t QdCanvasHashPayload(const void *payload, size_t size) {
  const uint8_t *bytes = static_cast<const uint8_t *>(payload);
  // Mixing in the size tells apart payloads that differ only in trailing zeros: 4 and 8 zero bytes
  // both read as one zero word but start from different seeds.
  uint64_t hash = 0x9E3779B97F4A7C15ull ^ size;
  for (size_t at = 0; at < size; at += 8) {
    uint64_t word = 0;
    // The last word may be partial. A 12-byte payload gives one full word and then 4 bytes over a
    // zeroed word, so nothing past the end is read. Copying also avoids any alignment demand on
    // the payload.
    memcpy(&word, bytes + at, size - at < 8 ? size - at : 8);
    hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
    hash ^= hash >> 31;
  }
  // Folds the upper half into the lower, so all 64 bits have a say in the 32-bit result.
  return uint32_t(hash ^ (hash >> 32));
}

void QdCanvasReplaceValue(QdValueRef made, QdValueRef *x_slot) {
  // Interned values that are equal share one pointer, so this test finds an operation that changed
  // nothing. The slot already owns a reference, and the extra one that came with made is dropped.
  if (made == *x_slot) {
    QdValueRelease(made);
    return;
  }
  QdValueRelease(*x_slot);
  *x_slot = made;
}

// Passes back the result of raising the error, which lets a parser raise and fail in a single
// return statement.
bool QdCanvasThrow(QdTypeInfoRef error_type) {
  return QdErrorCreateAndThrow(error_type, nullptr);
}

// With release set, the caller's own reference becomes the copy's; otherwise a new one is taken.
// Either way no second value is made.
bool QdCanvasCopyValue(QdValueRef value, bool release, QdValueRef *r_copy) {
  *r_copy = release ? value : QdValueRetain(value);
  return true;
}

bool QdCanvasModuleInitialize() {
  // The machine runs the initialiser again when a module that depends on the canvas module
  // tries to make it usable after a later step failed; what was made stays made.
  if (gStarted) return true;
  // The steps run in this order and stop at the first failure. The value types precede the
  // constants, which are values of those types.
  if (!CreateErrorTypes() || !QdCanvasNamesInitialize() || !CreateValueTypes() ||
      !CreateConstants()) {
    // A failed start leaves nothing behind, so the names are free for another try.
    QdAutoRef<QdErrorRef> error;
    // The error is taken out before the clean-up, so that the finaliser runs with nothing pending,
    // and is raised again afterwards for the caller.
    QdErrorCatch(&error);
    QdCanvasModuleFinalize();
    if (error) QdErrorThrow(error);
    return false;
  }
  gStarted = true;
  return true;
}

// Undoes start-up in reverse: constants, value types, names, then errors. It also runs after a
// failed start, when any of the slots may still be null.
void QdCanvasModuleFinalize() {
  gStarted = false;
  for (QdValueRef *constant : {&kQdCanvasIdentityTransform, &kQdCanvasBlackColor,
                               &kQdCanvasEmptyPath, &gQdCanvasDefaultFont})
    ReleaseSlot(constant);
  for (const TypeSpec &spec : kTypes) {
    // The name is free again for the next start-up.
    if (*spec.slot != nullptr) QdNamedTypeInfoUnbind(*spec.slot);
    // The cast lets one helper clear type slots and value slots alike; a type info is released
    // here as a value.
    ReleaseSlot(reinterpret_cast<QdValueRef *>(spec.slot));
  }
  QdCanvasNamesFinalize();
  for (const ErrorSpec &spec : kErrors) ReleaseSlot(reinterpret_cast<QdValueRef *>(spec.slot));
}
