// What every canvas value type shares: the type and error globals made at start-up, the rules by
// which a value is made (filled, then interned), an inout slot replaced, and the readers of the
// number lists that parameters carry. The value types' own files build on these.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "foundation/foundation.h"
#include "graphics/graphics.h"

extern "C" {

// The fourteen value types, in the order they are registered.
QD_EXPORT extern QdTypeInfoRef kQdCanvasRectangleTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasPointTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasColorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasTransformTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasImageTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasPaintTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasSolidPaintTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasPatternTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasGradientTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasGradientStopTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasPathTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasEffectTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasFontTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasTypeInfo;

QD_EXPORT QdTypeInfoRef QdCanvasRectangleTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdCanvasPointTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdCanvasColorTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdCanvasTransformTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdCanvasImageTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdCanvasPaintTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdCanvasSolidPaintTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdCanvasPatternTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdCanvasGradientTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdCanvasGradientStopTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdCanvasPathTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdCanvasEffectTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdCanvasFontTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdCanvasTypeInfo(void);

// The twenty-six error types of the "canvas" domain, in the order they are created.
QD_EXPORT extern QdTypeInfoRef kQdCanvasRectangleListFormatErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasPointListFormatErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasColorListFormatErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasScaleListFormatErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasTranslationListFormatErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasSkewListFormatErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasRadiiListFormatErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasImageSizeListFormatErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasTransformMatrixListFormatErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasTransformDecomposeErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasImageRepReferencedErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasImageRepDataErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasImageRepPixelsErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasImageRepGetGeometryErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasImageRepGetMetadataErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasImageRepGetDensityErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasImageRepLockErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasGradientInvalidRampErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasGradientStopRangeErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasGradientStopOrderErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasGradientTypeErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasEffectInvalidPropertyErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasEffectPropertyNotAvailableErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasEffectPropertyInvalidValueErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasPathPointListFormatErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCanvasSVGPathParseErrorTypeInfo;

// The constants made at start-up.
QD_EXPORT extern QdValueRef kQdCanvasIdentityTransform;
QD_EXPORT extern QdValueRef kQdCanvasBlackColor;
QD_EXPORT extern QdValueRef kQdCanvasEmptyPath;
QD_EXPORT extern QdValueRef gQdCanvasDefaultFont;

// The list readers. The fetch and float forms fail with nothing pending.
QD_EXPORT bool QdCanvasListFetchNumberAt(QdProperListRef list, uint32_t index,
                                         QdNumberRef *r_number);
QD_EXPORT bool QdCanvasListToFloats(QdProperListRef list, uint32_t count, float *r_floats);
QD_EXPORT bool QdCanvasListCreateWithReals(const double *reals, uint32_t count,
                                           QdProperListRef *r_list);

// The parameter parsers: each raises its list-format error on any mismatch.
QD_EXPORT bool QdCanvasRectangleFromList(QdProperListRef list, QdGRectangle *r_rectangle);
QD_EXPORT bool QdCanvasPointFromList(QdProperListRef list, QdGPoint *r_point);
QD_EXPORT bool QdCanvasColorFromList(QdProperListRef list, float r_components[4]);
QD_EXPORT bool QdCanvasScaleFromList(QdProperListRef list, float *r_x, float *r_y);
QD_EXPORT bool QdCanvasTranslationFromList(QdProperListRef list, float *r_x, float *r_y);
QD_EXPORT bool QdCanvasSkewFromList(QdProperListRef list, float *r_x, float *r_y);
QD_EXPORT bool QdCanvasMatrixFromList(QdProperListRef list, QdGAffineTransform *r_transform);

}  // extern "C"

// Makes a value of the type from the payload bytes, then interns it: the value handed out is
// the one shared value equal to it. retain, when given, takes the references the payload holds
// once it sits in the new value (the freshly made value's destroy releases them again when an
// equal value was already interned).
bool QdCanvasValueCreate(QdTypeInfoRef type, const void *payload, size_t size,
                         void (*retain)(void *payload), QdValueRef *r_value);

// The hash of a value's payload bytes for the interning table: a word at a time, each mixed
// in with a multiply, so values that differ in any byte spread over the table.
uint32_t QdCanvasHashPayload(const void *payload, size_t size);

template <typename Payload>
const Payload *QdCanvasPayloadOf(QdValueRef value) {
  return static_cast<const Payload *>(
      QdValueGetCustomPayload(static_cast<QdCustomValueRef>(value)));
}

// Puts the made value (its reference taken) into the inout slot, unless it is the value the
// slot holds already; the old value is released, never changed.
void QdCanvasReplaceValue(QdValueRef made, QdValueRef *x_slot);

// Raises the canvas error with no information; false.
bool QdCanvasThrow(QdTypeInfoRef error_type);

// The library's start-up and shut-down, as the module's initialiser and finaliser.
bool QdCanvasModuleInitialize();
void QdCanvasModuleFinalize();

// The callback records of the value types, each beside its type's operations.
extern const QdValueCustomCallbacks kQdCanvasRectangleCallbacks;
extern const QdValueCustomCallbacks kQdCanvasPointCallbacks;
extern const QdValueCustomCallbacks kQdCanvasColorCallbacks;
extern const QdValueCustomCallbacks kQdCanvasTransformCallbacks;
extern const QdValueCustomCallbacks kQdCanvasImageCallbacks;
extern const QdValueCustomCallbacks kQdCanvasSolidPaintCallbacks;
extern const QdValueCustomCallbacks kQdCanvasPatternCallbacks;
extern const QdValueCustomCallbacks kQdCanvasGradientCallbacks;
extern const QdValueCustomCallbacks kQdCanvasGradientStopCallbacks;
extern const QdValueCustomCallbacks kQdCanvasEffectCallbacks;
extern const QdValueCustomCallbacks kQdCanvasPathCallbacks;
extern const QdValueCustomCallbacks kQdCanvasFontCallbacks;
// The canvas is a reference changed in place: interning never uniques it.
extern const QdValueCustomCallbacks kQdCanvasCallbacks;

// The copy every canvas type uses: the value itself, as values never change once made.
bool QdCanvasCopyValue(QdValueRef value, bool release, QdValueRef *r_copy);
