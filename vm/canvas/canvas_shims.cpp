// Direct callers of the canvas values' operations (rectangles, points, colours, transforms):
// the module's handlers stay bound to these functions by name, and the machine calls each
// through its shim rather than through libffi, as these run once for every value a script
// makes or reads.
#include "vm/canvas/canvas_color.h"
#include "vm/canvas/canvas_rectangle.h"
#include "vm/canvas/canvas_transform.h"
#include "vm/machine/machine.h"
#include "vm/stdlib/stdlib.h"

namespace {

// Pairs the address of each listed function with a shim instantiated for that same function, and
// registers the pairs with the machine during static initialisation. The list is the single
// source: QD_CANVAS_NATIVE_SHIM turns each name into one table entry, and a lambda run by a
// variable's initialiser walks the table. A further operation therefore takes one more line here,
// provided one of the included headers declares it.
#define QD_CANVAS_VALUE_OPERATIONS(X)         \
  X(QdCanvasColorGetAlpha)                    \
  X(QdCanvasColorGetBlue)                     \
  X(QdCanvasColorGetGreen)                    \
  X(QdCanvasColorGetRed)                      \
  X(QdCanvasColorMakeRGBA)                    \
  X(QdCanvasColorMakeWithList)                \
  X(QdCanvasColorSetAlpha)                    \
  X(QdCanvasColorSetBlue)                     \
  X(QdCanvasColorSetGreen)                    \
  X(QdCanvasColorSetRed)                      \
  X(QdCanvasPointGetX)                        \
  X(QdCanvasPointGetY)                        \
  X(QdCanvasPointMake)                        \
  X(QdCanvasPointMakeWithList)                \
  X(QdCanvasPointSetX)                        \
  X(QdCanvasPointSetY)                        \
  X(QdCanvasRectangleGetBottom)               \
  X(QdCanvasRectangleGetHeight)               \
  X(QdCanvasRectangleGetLeft)                 \
  X(QdCanvasRectangleGetRight)                \
  X(QdCanvasRectangleGetTop)                  \
  X(QdCanvasRectangleGetWidth)                \
  X(QdCanvasRectangleMakeWithLTRB)            \
  X(QdCanvasRectangleMakeWithList)            \
  X(QdCanvasRectangleSetBottom)               \
  X(QdCanvasRectangleSetHeight)               \
  X(QdCanvasRectangleSetLeft)                 \
  X(QdCanvasRectangleSetRight)                \
  X(QdCanvasRectangleSetTop)                  \
  X(QdCanvasRectangleSetWidth)                \
  X(QdCanvasTransformConcat)                  \
  X(QdCanvasTransformGetInverse)              \
  X(QdCanvasTransformGetMatrixAsList)         \
  X(QdCanvasTransformGetRotation)             \
  X(QdCanvasTransformGetScaleAsList)          \
  X(QdCanvasTransformGetSkewAsList)           \
  X(QdCanvasTransformGetTranslationAsList)    \
  X(QdCanvasTransformMakeIdentity)            \
  X(QdCanvasTransformMakeRotation)            \
  X(QdCanvasTransformMakeScale)               \
  X(QdCanvasTransformMakeScaleWithList)       \
  X(QdCanvasTransformMakeSkew)                \
  X(QdCanvasTransformMakeSkewWithList)        \
  X(QdCanvasTransformMakeTranslation)         \
  X(QdCanvasTransformMakeTranslationWithList) \
  X(QdCanvasTransformMakeWithMatrixAsList)    \
  X(QdCanvasTransformMakeWithMatrixValues)    \
  X(QdCanvasTransformMultiply)                \
  X(QdCanvasTransformRotate)                  \
  X(QdCanvasTransformScale)                   \
  X(QdCanvasTransformScaleWithList)           \
  X(QdCanvasTransformSetMatrixAsList)         \
  X(QdCanvasTransformSetRotation)             \
  X(QdCanvasTransformSetScaleAsList)          \
  X(QdCanvasTransformSetSkewAsList)           \
  X(QdCanvasTransformSetTranslationAsList)    \
  X(QdCanvasTransformSkew)                    \
  X(QdCanvasTransformSkewWithList)            \
  X(QdCanvasTransformTranslate)               \
  X(QdCanvasTransformTranslateWithList)

// Address and template argument come from one name, so an entry cannot pair a function with the
// shim of another. The name must stand for a single function, as an overloaded one could not be
// cast to void * this way. The comma at the end separates the entries and is allowed after the
// last one.
#define QD_CANVAS_NATIVE_SHIM(function) \
  {reinterpret_cast<void *>(&function), QdStdlibShim<function>, nullptr},

// Kept at namespace scope and not const because registration is given pointers to the entries
// themselves, which therefore stay in place for the whole run.
QdScriptNativeShim gCanvasShims[] = {QD_CANVAS_VALUE_OPERATIONS(QD_CANVAS_NATIVE_SHIM)};

// Registered before the program's entry, as the modules bind their handlers after it.
[[maybe_unused]] const bool gCanvasShimsRegistered = [] {
  // The loop variable has to be a reference: with a copy, the address registered would be that of
  // a local gone after the iteration. The table is defined above this variable in the same file,
  // so it is ready when the lambda runs.
  for (QdScriptNativeShim &entry : gCanvasShims) QdScriptRegisterNativeShim(&entry);
  // The result only gives the variable something to be initialised with, which is what makes the
  // lambda run.
  return true;
}();

}  // namespace
