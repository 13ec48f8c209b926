// Parse and execution of replace (see replace_statement.h).
#include "engine/syntax/replace_statement.h"

#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

namespace {

// Parses replace into a pattern, a replacement and a container, then runs it along one of two
// paths. Without a style clause, the container's text is fetched, changed and put back, so any
// container that can be read and written as text works. With one, the container must resolve to a
// range in a field, and the field does the replacing itself. styleMode_, set by the parse, picks
// the path.
constexpr uint16_t kPrepositionInto = 7;

enum : uint16_t {
  kErrorReplaceContainer = 340,
  kErrorReplaceText = 341,
  kErrorReplaceStyles = 570,
  kExecErrorReplacePattern = 498,
  kExecErrorReplaceReplacement = 499,
  kExecErrorReplaceContainer = 500,
  kExecErrorReplaceNotField = 884,
};

}  // namespace

QdParseStatus QdReplaceStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (point.parseExpression(false, true, pattern_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorReplaceText);
  // "with" is optional here, and so is "in" below: neither result is checked, and a missing word
  // shows only if the next operand fails to parse.
  QdParseSkipWord(point, "with");
  if (point.parseExpression(false, true, replacement_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorReplaceText);
  point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeIn, 0);
  container_ = new QdChunk(true);
  if (container_->parse(point, false) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorReplaceContainer);
  if (QdParseSkipWord(point, "replacing"))
    styleMode_ = 1;
  else if (QdParseSkipWord(point, "preserving"))
    styleMode_ = 2;
  // "styles" is required once either word before it was read; without a style clause styleMode_ is
  // 0 and nothing more is consumed.
  if (styleMode_ != 0 && !QdParseSkipWord(point, "styles"))
    return QdParseFail(point, kErrorReplaceStyles);
  return kQdParseStatusNormal;
}

void QdReplaceStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  QdAutoRef<QdStringRef> pattern, replacement;
  if (!ctx.evalExprAsString(pattern_, kExecErrorReplacePattern, &pattern)) return;
  // An empty pattern would match between every two characters.
  if (QdStringIsEmpty(pattern)) {
    ctx.throwError(kExecErrorReplacePattern);
    return;
  }
  if (!ctx.evalExprAsString(replacement_, kExecErrorReplaceReplacement, &replacement)) return;
  if (styleMode_ != 0) {
    // Styles belong to fields: the container must name a field, or a chunk of one, whose
    // matches are replaced in place. What fails to resolve is no field either.
    QdChunkObjectRange range;
    // The lookup runs on a copied context with errors locked, so a container that cannot be
    // resolved ends in the single error below.
    ++gErrorLock;
    QdExecContext probe(ctx);
    // The order matters: range.object is read only after the range has been marked successfully.
    const bool found = container_->namesObject() &&
                       QdChunkMarkObjectRange(probe, *container_, false, range) &&
                       range.object.object->getChunkType() == kQdChunkTypeField;
    --gErrorLock;
    if (!found) {
      ctx.throwError(kExecErrorReplaceNotField);
      return;
    }
    QdExecInterfaceReplaceInField(ctx, pattern, replacement, range, styleMode_ == 2);
    return;
  }
  QdAutoRef<QdStringRef> text;
  if (!ctx.evalExprAsMutableString(container_, kExecErrorReplaceContainer, &text)) return;
  QdExecStringsExecReplace(ctx, pattern, replacement, text);
  // Leaves before the write, so a failed replace does not put a partly changed text into the
  // container.
  if (ctx.hasError()) return;
  container_->putValue(ctx, kPrepositionInto, text);
}

void QdSyntaxRegisterReplaceStatement() {
  QdSyntaxRegisterStatement(kQdCommandIdReplace,
                            [](QdCommandId) -> QdStatement * { return new QdReplaceStatement; });
}
