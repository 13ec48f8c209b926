// "_internal vectorpath getbbox": the path data is read as a canvas path and the box of its
// graphics path put into the result as left, top, right and bottom with ten decimals. Every
// failure is a plain error status, and the result is written only on success.
#include "engine/syntax/vector_path_bounds.h"

#include <charconv>
#include <string>

#include "vm/canvas/canvas.h"

namespace {

enum : uint16_t {
  kParseErrorNoPath = 301,
  kExecErrorPath = 849,
};

}  // namespace

QdParseStatus QdVectorPathBoundsStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (point.parseExpression(false, true, path_) == kQdParseStatusError) {
    gParseErrors->addAtPoint(kParseErrorNoPath, point);
    return kQdParseStatusError;
  }
  return kQdParseStatusNormal;
}

void QdVectorPathBoundsStatement::exec(QdExecContext &ctx) {
  QdExecPayload payload;
  if (!QdExpressionEvalAs(path_, ctx, kQdExecValueTypeStringRef, payload)) {
    ctx.throwError(kExecErrorPath);
    return;
  }
  QdAutoRef<QdStringRef> text(static_cast<QdStringRef>(payload.valueRef));
  QdAutoRef<QdValueRef> path;
  // The path value type is made by the canvas module's start-up, which may not have run yet.
  if (QdCanvasModuleEnsureStarted()) QdCanvasPathMakeWithInstructionsAsString(text, &path);
  QdGRectangle box;
  if (QdErrorIsPending() || path == nullptr ||
      !QdGPathGetBoundingBox(QdCanvasPathGetGPath(path), &box)) {
    QdErrorReset();
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  // Fixed notation with ten decimals, whatever the locale the display's start-up set.
  const double edges[4] = {box.origin.x, box.origin.y, double(box.origin.x + box.size.width),
                           double(box.origin.y + box.size.height)};
  std::string formatted;
  for (double edge : edges) {
    char chars[400];
    const auto [end, error] =
        std::to_chars(chars, chars + sizeof chars, edge, std::chars_format::fixed, 10);
    if (error != std::errc()) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    if (!formatted.empty()) formatted.push_back(',');
    formatted.append(chars, end);
  }
  QdResultSetCStringCopy(formatted.c_str());
}
QdStatement *QdVectorPathBoundsStatementCreate() {
  return new QdVectorPathBoundsStatement;
}
