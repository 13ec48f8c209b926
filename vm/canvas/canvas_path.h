// Path values: immutable graphics paths made from shapes, point lists and SVG path data, read
// back as subpaths, bounds and path data, and edited on mutable copies that replace the
// variable's value.
#pragma once

#include <string>

#include "vm/canvas/canvas_values.h"

struct QdCanvasPath {
  QdGPathRef path;
  uint32_t hash;  // of the path, which never changes
};

extern "C" {

QD_EXPORT void QdCanvasPathMakeEmpty(QdValueRef *r_path);
QD_EXPORT void QdCanvasPathMakeWithInstructionsAsString(QdStringRef instructions,
                                                        QdValueRef *r_path);
QD_EXPORT void QdCanvasPathMakeWithRectangle(QdValueRef rectangle, QdValueRef *r_path);
QD_EXPORT void QdCanvasPathMakeWithRoundedRectangle(QdValueRef rectangle, float radius,
                                                    QdValueRef *r_path);
QD_EXPORT void QdCanvasPathMakeWithRoundedRectangleWithRadii(QdValueRef rectangle, float x_radius,
                                                             float y_radius, QdValueRef *r_path);
QD_EXPORT void QdCanvasPathMakeWithRoundedRectangleWithRadiiAsList(QdValueRef rectangle,
                                                                   QdProperListRef radii,
                                                                   QdValueRef *r_path);
QD_EXPORT void QdCanvasPathMakeWithEllipse(QdValueRef centre, float x_radius, float y_radius,
                                           QdValueRef *r_path);
QD_EXPORT void QdCanvasPathMakeWithCircle(QdValueRef centre, float radius, QdValueRef *r_path);
QD_EXPORT void QdCanvasPathMakeWithEllipseWithRadiiAsList(QdValueRef centre, QdProperListRef radii,
                                                          QdValueRef *r_path);
QD_EXPORT void QdCanvasPathMakeWithLine(QdValueRef start, QdValueRef end, QdValueRef *r_path);
QD_EXPORT void QdCanvasPathMakeWithPoints(bool close, QdProperListRef points, QdValueRef *r_path);
QD_EXPORT void QdCanvasPathMakeWithArcWithRadius(QdValueRef centre, float radius, float start,
                                                 float end, QdValueRef *r_path);
QD_EXPORT void QdCanvasPathMakeWithArcWithRadiiAsList(QdValueRef centre, QdProperListRef radii,
                                                      float start, float end, QdValueRef *r_path);
QD_EXPORT void QdCanvasPathMakeWithSectorWithRadius(QdValueRef centre, float radius, float start,
                                                    float end, QdValueRef *r_path);
QD_EXPORT void QdCanvasPathMakeWithSectorWithRadiiAsList(QdValueRef centre, QdProperListRef radii,
                                                         float start, float end,
                                                         QdValueRef *r_path);
QD_EXPORT void QdCanvasPathMakeWithSegmentWithRadius(QdValueRef centre, float radius, float start,
                                                     float end, QdValueRef *r_path);
QD_EXPORT void QdCanvasPathMakeWithSegmentWithRadiiAsList(QdValueRef centre, QdProperListRef radii,
                                                          float start, float end,
                                                          QdValueRef *r_path);

QD_EXPORT void QdCanvasPathGetSubpaths(int32_t first, int32_t last, QdValueRef path,
                                       QdValueRef *r_path);
QD_EXPORT void QdCanvasPathGetSubpath(int32_t index, QdValueRef path, QdValueRef *r_path);
QD_EXPORT void QdCanvasPathGetBoundingBox(QdValueRef path, QdValueRef *r_rectangle);
QD_EXPORT void QdCanvasPathGetInstructionsAsString(QdValueRef path, QdStringRef *r_instructions);

QD_EXPORT void QdCanvasPathTransform(QdValueRef *x_path, QdValueRef transform);
QD_EXPORT void QdCanvasPathScale(QdValueRef *x_path, float sx, float sy);
QD_EXPORT void QdCanvasPathScaleWithList(QdValueRef *x_path, QdProperListRef list);
QD_EXPORT void QdCanvasPathRotate(QdValueRef *x_path, float degrees);
QD_EXPORT void QdCanvasPathTranslate(QdValueRef *x_path, float dx, float dy);
QD_EXPORT void QdCanvasPathTranslateWithList(QdValueRef *x_path, QdProperListRef list);
QD_EXPORT void QdCanvasPathAddPath(QdValueRef source, QdValueRef *x_path);
QD_EXPORT void QdCanvasPathMoveTo(QdValueRef point, QdValueRef *x_path);
QD_EXPORT void QdCanvasPathLineTo(QdValueRef point, QdValueRef *x_path);
QD_EXPORT void QdCanvasPathCurveThroughPoint(QdValueRef control, QdValueRef end,
                                             QdValueRef *x_path);
QD_EXPORT void QdCanvasPathCurveThroughPoints(QdValueRef first, QdValueRef second, QdValueRef end,
                                              QdValueRef *x_path);
QD_EXPORT void QdCanvasPathArcTo(QdValueRef through, QdValueRef end, float radius,
                                 QdValueRef *x_path);
QD_EXPORT void QdCanvasPathEllipticArcToWithFlagsWithRadiiAsList(QdValueRef end,
                                                                 QdProperListRef radii,
                                                                 float rotation, bool largest,
                                                                 bool clockwise,
                                                                 QdValueRef *x_path);
QD_EXPORT void QdCanvasPathEllipticArcToWithRadiiAsList(QdValueRef end, QdProperListRef radii,
                                                        float rotation, QdValueRef *x_path);
QD_EXPORT void QdCanvasPathClosePath(QdValueRef *x_path);

QD_EXPORT bool QdCanvasRadiiFromList(QdProperListRef list, float *r_x, float *r_y);

}  // extern "C"

// A path value holding an immutable copy of the graphics path; false, with nothing made, when
// the copy is not valid.
bool QdCanvasPathCreateWithGPath(QdGPathRef path, QdValueRef *r_path);
QdGPathRef QdCanvasPathGetGPath(QdValueRef path);

// Reading SVG path data into a mutable graphics path. On failure the reason is one of the
// reader's messages and the position the 1-based offset where it arose; an empty reason means
// the graphics path became invalid.
struct QdCanvasPathDataError {
  const char *reason = "";
  size_t position = 0;
};
bool QdCanvasPathDataRead(const char *text, size_t length, QdGPathRef path,
                          QdCanvasPathDataError *r_error);
// Writes the path's commands: one letter per change of command, coordinates in fixed notation
// with six decimals, whatever the locale.
bool QdCanvasPathDataWrite(QdGPathRef path, std::string *r_text);
