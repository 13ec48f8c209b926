// Parse and execution of seek and rename.
#include "engine/syntax/file_statements.h"

#include "engine/commands/commands.h"
#include "engine/object/object.h"
#include "engine/script/script.h"

namespace {

constexpr QdCommandId kCommandRename = 93;
constexpr QdCommandId kCommandSeek = 108;

bool ParseExpression(QdScriptPoint &point, QdExpression *&r_expression) {
  return point.parseExpression(false, true, r_expression) == kQdParseStatusNormal;
}

}  // namespace

QdSeekStatement::~QdSeekStatement() {
  delete position_;
  delete file_;
}

QdParseStatus QdSeekStatement::parse(QdScriptPoint &point) {
  constexpr uint16_t kErrorTo = 357, kErrorFile = 358, kErrorFileWord = 359;
  constexpr uint16_t kErrorPosition = 360, kErrorIn = 361, kErrorNoTo = 362;
  constexpr uint16_t kErrorNoFileWord = 363;
  initPoint(point);
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal) return QdParseFail(point, kErrorNoTo);
  point.backup();
  if (QdParseSkipWord(point, "to"))
    relative_ = false;
  else if (QdParseSkipAnyWord(point, {"rel", "relative", "from"}))
    relative_ = true;
  else
    return QdParseFail(point, kErrorTo);
  if (!ParseExpression(point, position_)) return QdParseFail(point, kErrorPosition);
  if (!QdParseSkipWord(point, "in")) return QdParseFail(point, kErrorIn);
  if (point.next(token_class) != kQdParseStatusNormal) return QdParseFail(point, kErrorNoFileWord);
  point.backup();
  if (!QdParseSkipWord(point, "file")) return QdParseFail(point, kErrorFileWord);
  if (!ParseExpression(point, file_)) return QdParseFail(point, kErrorFile);
  return kQdParseStatusNormal;
}

void QdSeekStatement::exec(QdExecContext &ctx) {
  constexpr uint16_t kErrorFile = 521, kErrorPosition = 522;
  QdAutoRef<QdNameRef> file;
  QdAutoRef<QdStringRef> position;
  if (!ctx.evalExprAsName(file_, kErrorFile, &file)) return;
  if (!ctx.evalExprAsString(position_, 0, &position)) return;
  ctx.setLineAndColumn(line, column);
  if ((QdStringGetLength(position) > 0 && QdStringGetCharAtIndex(position, 0) == 4) ||
      QdStringIsEqualToCString(position, "eof", kQdStringOptionCompareCaseless)) {
    QdExecFilesSeekToEnd(ctx, file);
    return;
  }
  double number = 0;
  if (!QdStringToDoubleStrict(position, &number) || !(number > -9.2e18 && number < 9.2e18)) {
    ctx.throwError(kErrorPosition);
    return;
  }
  if (relative_)
    QdExecFilesSeekRelative(ctx, file, int64_t(number));
  else
    QdExecFilesSeekTo(ctx, file, int64_t(number));
}

QdRenameStatement::~QdRenameStatement() {
  delete from_;
  delete to_;
}

QdParseStatus QdRenameStatement::parse(QdScriptPoint &point) {
  constexpr uint16_t kErrorPath = 318;
  initPoint(point);
  QdParseSkipWord(point, "file");
  QdParseSkipAnyWord(point, {"folder", "directory"});
  if (!ParseExpression(point, from_)) return QdParseFail(point, kErrorPath);
  QdParseSkipWord(point, "to");
  if (!ParseExpression(point, to_)) return QdParseFail(point, kErrorPath);
  return kQdParseStatusNormal;
}

void QdRenameStatement::exec(QdExecContext &ctx) {
  constexpr uint16_t kErrorFrom = 486, kErrorTo = 487;
  QdAutoRef<QdStringRef> from, to;
  if (!ctx.evalExprAsString(from_, kErrorFrom, &from)) return;
  if (!ctx.evalExprAsString(to_, kErrorTo, &to)) return;
  ctx.setLineAndColumn(line, column);
  QdExecFilesRename(ctx, from, to);
}

void QdSyntaxRegisterFileStatements() {
  QdSyntaxRegisterStatement(kCommandSeek,
                            [](QdCommandId) -> QdStatement * { return new QdSeekStatement; });
  QdSyntaxRegisterStatement(kCommandRename,
                            [](QdCommandId) -> QdStatement * { return new QdRenameStatement; });
}
