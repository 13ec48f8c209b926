// The interface's tests of the "is" and "there is" operators: whether a value has the form of a
// colour, a point or a rectangle, whether a point lies within a rectangle, and whether an
// object reference names an object.
#pragma once

#include "engine/script/script.h"

void QdExecInterfaceEvalIsAColor(QdExecContext &ctx, QdValueRef value, bool &r_result);
void QdExecInterfaceEvalIsNotAColor(QdExecContext &ctx, QdValueRef value, bool &r_result);
void QdExecInterfaceEvalIsAPoint(QdExecContext &ctx, QdValueRef value, bool &r_result);
void QdExecInterfaceEvalIsNotAPoint(QdExecContext &ctx, QdValueRef value, bool &r_result);
void QdExecInterfaceEvalIsARectangle(QdExecContext &ctx, QdValueRef value, bool &r_result);
void QdExecInterfaceEvalIsNotARectangle(QdExecContext &ctx, QdValueRef value, bool &r_result);

// The left and top edges are inside the rectangle, the right and bottom edges outside.
void QdExecInterfaceEvalIsWithin(QdExecContext &ctx, QdPoint point, const QdRectangle &rectangle,
                                 bool &r_result);
void QdExecInterfaceEvalIsNotWithin(QdExecContext &ctx, QdPoint point,
                                    const QdRectangle &rectangle, bool &r_result);

// Resolves the chunk's object parts with the error lists locked: a reference that finds
// nothing answers false and leaves no error and a Normal status.
void QdExecInterfaceEvalThereIsAnObject(QdExecContext &ctx, QdChunk *chunk, bool &r_result);
void QdExecInterfaceEvalThereIsNotAnObject(QdExecContext &ctx, QdChunk *chunk, bool &r_result);
