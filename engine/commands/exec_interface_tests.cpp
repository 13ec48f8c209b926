// The colour, point, rectangle, within and object-existence tests of the interface.
#include "engine/commands/exec_interface_tests.h"

#include "engine/script/script.h"

namespace {

// Whether the value converts to the form; the negated test answers the opposite.
template <typename T, void (QdExecContext::*kTry)(QdValueRef, T *, bool &)>
void HasForm(QdExecContext &ctx, QdValueRef value, bool negated, bool &r_result) {
  // The converted value is thrown away; the conversion is run only for the verdict it leaves in
  // r_result.
  T converted;
  (ctx.*kTry)(value, &converted, r_result);
  // The flip comes after the conversion has written its verdict, so a value that does not convert
  // answers true to the negated test.
  if (negated) r_result = !r_result;
}

}  // namespace

void QdExecInterfaceEvalIsAColor(QdExecContext &ctx, QdValueRef value, bool &r_result) {
  HasForm<QdColor, &QdExecContext::tryConvertToColor>(ctx, value, false, r_result);
}

void QdExecInterfaceEvalIsNotAColor(QdExecContext &ctx, QdValueRef value, bool &r_result) {
  HasForm<QdColor, &QdExecContext::tryConvertToColor>(ctx, value, true, r_result);
}

void QdExecInterfaceEvalIsAPoint(QdExecContext &ctx, QdValueRef value, bool &r_result) {
  HasForm<QdPoint, &QdExecContext::tryConvertToPoint>(ctx, value, false, r_result);
}

void QdExecInterfaceEvalIsNotAPoint(QdExecContext &ctx, QdValueRef value, bool &r_result) {
  HasForm<QdPoint, &QdExecContext::tryConvertToPoint>(ctx, value, true, r_result);
}

void QdExecInterfaceEvalIsARectangle(QdExecContext &ctx, QdValueRef value, bool &r_result) {
  HasForm<QdRectangle, &QdExecContext::tryConvertToRectangle>(ctx, value, false, r_result);
}

void QdExecInterfaceEvalIsNotARectangle(QdExecContext &ctx, QdValueRef value, bool &r_result) {
  HasForm<QdRectangle, &QdExecContext::tryConvertToRectangle>(ctx, value, true, r_result);
}

// With left -10 and width 20 the right edge is 10, so x from -10 to 9 counts as within. A width or
// height of zero holds no point at all.
void QdExecInterfaceEvalIsWithin(QdExecContext &, QdPoint point, const QdRectangle &rectangle,
                                 bool &r_result) {
  int32_t x = point.x, y = point.y;
  int32_t left = rectangle.x, top = rectangle.y;
  // The casts keep the edge sums signed; in unsigned arithmetic a negative coordinate would
  // compare as a huge one.
  r_result = x >= left && x < left + int32_t(rectangle.width) && y >= top &&
             y < top + int32_t(rectangle.height);
}

void QdExecInterfaceEvalIsNotWithin(QdExecContext &ctx, QdPoint point,
                                    const QdRectangle &rectangle, bool &r_result) {
  QdExecInterfaceEvalIsWithin(ctx, point, rectangle, r_result);
  r_result = !r_result;
}

// Asking about a missing object is an ordinary question, so a failed lookup has to end as an
// answer and not as a script error.
void QdExecInterfaceEvalThereIsAnObject(QdExecContext &ctx, QdChunk *chunk, bool &r_result) {
  QdObjectPtr found;
  // The lock is a count, raised and lowered by one, so a lock already held by a caller stays in
  // force afterwards.
  ++gErrorLock;
  // Both parts are needed: a lookup can report success and still leave the object null, which
  // counts as no object.
  r_result = chunk->getObject(ctx, found) && found.object != nullptr;
  --gErrorLock;
  // The reset is unconditional. Without it a failed lookup's status would stay in the context and
  // the caller would see an error beside the answer.
  ctx.setStatus(kQdExecStatusNormal);
}

void QdExecInterfaceEvalThereIsNotAnObject(QdExecContext &ctx, QdChunk *chunk, bool &r_result) {
  QdExecInterfaceEvalThereIsAnObject(ctx, chunk, r_result);
  r_result = !r_result;
}
