// Parse and execution of seek, rename, kill and launch.
#include "engine/syntax/file_statements.h"

#include "engine/commands/commands.h"
#include "engine/object/object.h"
#include "engine/script/script.h"

namespace {

// Parses and runs four script commands. Each parse method consumes optional and required words in
// a fixed order and stores operand expressions in the statement's fields, where a field left null
// or false means that the script did not use that form. Each exec evaluates those fields to names
// or strings, stops at the first operand that fails, and passes the results to a QdExecFiles or
// QdExecInterface routine that does the work. Registration at the end ties each command id to a
// factory for its class.
bool ParseExpression(QdScriptPoint &point, QdExpression *&r_expression) {
  return point.parseExpression(false, true, r_expression) == kQdParseStatusNormal;
}

}  // namespace

QdParseStatus QdSeekStatement::parse(QdScriptPoint &point) {
  constexpr uint16_t kErrorTo = 357, kErrorFile = 358, kErrorFileWord = 359;
  constexpr uint16_t kErrorPosition = 360, kErrorIn = 361, kErrorNoTo = 362;
  constexpr uint16_t kErrorNoFileWord = 363;
  initPoint(point);
  QdTokenClass token_class;
  // Reading a token and backing up only peeks, so a line that ends here gets error 362 while a
  // wrong word gets 357. The same peek before "file" separates 363 from 359.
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
  // Set after the operands, so that nothing evaluated for them can leave another position in place
  // of this statement's.
  ctx.setLineAndColumn(line, column);
  // The end-of-file forms are tested before the numeric conversion, which "eof" would fail. The
  // length test guards the character read on empty text. relative_ is not consulted, so "seek
  // relative eof in file x" also goes to the end.
  if ((QdStringGetLength(position) > 0 && QdStringGetCharAtIndex(position, 0) == 4) ||
      QdStringIsEqualToCString(position, "eof", kQdStringOptionCompareCaseless)) {
    QdExecFilesSeekToEnd(ctx, file);
    return;
  }
  double number = 0;
  // The bounds lie just inside the int64_t range (about 9.22e18), which keeps the casts below
  // defined; "1e19" raises error 522. Being negated, the test also rejects NaN. The casts drop any
  // fraction toward zero, so 12.7 seeks to 12 and -3.9 moves by -3.
  if (!QdStringToDoubleStrict(position, &number) || !(number > -9.2e18 && number < 9.2e18)) {
    ctx.throwError(kErrorPosition);
    return;
  }
  if (relative_)
    QdExecFilesSeekRelative(ctx, file, int64_t(number));
  else
    QdExecFilesSeekTo(ctx, file, int64_t(number));
}

QdParseStatus QdRenameStatement::parse(QdScriptPoint &point) {
  constexpr uint16_t kErrorPath = 318;
  initPoint(point);
  // These words are accepted but not recorded: exec passes on just the two paths. The "to" between
  // the paths is optional as well.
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

QdParseStatus QdKillStatement::parse(QdScriptPoint &point) {
  constexpr uint16_t kErrorProcess = 210, kErrorForm = 211;
  initPoint(point);
  // "kill process 123" leaves signal_ null. In "kill 9 process 123" the first word is not
  // "process", so 9 is parsed as the signal and the keyword must then follow it.
  if (!QdParseSkipWord(point, "process")) {
    if (!ParseExpression(point, signal_) || !QdParseSkipWord(point, "process"))
      return QdParseFail(point, kErrorForm);
  }
  if (!ParseExpression(point, process_)) return QdParseFail(point, kErrorProcess);
  return kQdParseStatusNormal;
}

void QdKillStatement::exec(QdExecContext &ctx) {
  constexpr uint16_t kErrorProcess = 278, kErrorSignal = 279;
  QdAutoRef<QdStringRef> signal, process;
  // An absent signal stays a null string, which is how the kill routine is told that none was
  // given.
  if (!ctx.evalOptionalExprAsStringOrNull(signal_, kErrorSignal, &signal)) return;
  if (!ctx.evalExprAsString(process_, kErrorProcess, &process)) return;
  ctx.setLineAndColumn(line, column);
  QdExecFilesKill(ctx, process, signal);
}

QdParseStatus QdLaunchStatement::parse(QdScriptPoint &point) {
  constexpr uint16_t kErrorExpression = 212, kErrorWidget = 568;
  initPoint(point);
  if (QdParseSkipWord(point, "document")) {
    if (!ParseExpression(point, target_)) return QdParseFail(point, kErrorExpression);
    return kQdParseStatusNormal;
  }
  if (QdParseSkipWord(point, "url")) {
    url_ = true;
    if (!ParseExpression(point, target_)) return QdParseFail(point, kErrorExpression);
    if (QdParseSkipAnyWord(point, {"in", "into"})) {
      widget_ = new QdChunk(false);
      if (widget_->parse(point, false) != kQdParseStatusNormal)
        return QdParseFail(point, kErrorWidget);
    }
    return kQdParseStatusNormal;
  }
  // The first expression is taken as the program until a "with" shows otherwise; without one,
  // target_ stays null.
  if (!ParseExpression(point, program_)) return QdParseFail(point, kErrorExpression);
  if (QdParseSkipWord(point, "with")) {
    // "launch document with program": the first names the document.
    target_ = program_.get();
    program_ = nullptr;
    if (!ParseExpression(point, program_)) return QdParseFail(point, kErrorExpression);
  }
  return kQdParseStatusNormal;
}

void QdLaunchStatement::exec(QdExecContext &ctx) {
  constexpr uint16_t kErrorOperand = 280, kErrorNoWidget = 880;
  QdAutoRef<QdNameRef> program;
  QdAutoRef<QdStringRef> target;
  if (!ctx.evalOptionalExprAsNameOrNull(program_, kErrorOperand, &program)) return;
  if (!ctx.evalOptionalExprAsStringOrNull(target_, kErrorOperand, &target)) return;
  ctx.setLineAndColumn(line, column);
  // The program is tested first because "launch document with program" fills both operands. The
  // "document" and "url" forms leave program_ null and fall through to the branches below.
  if (program.get() != nullptr) {
    QdExecFilesLaunchApp(ctx, program, target);
  } else if (url_) {
    // A widget shows the page itself.
    if (widget_ != nullptr) {
      QdObjectPtr widget;
      // The object is inspected only once getObject has succeeded. A chunk that resolves to
      // something other than a widget raises the same error, 880, as one that does not resolve.
      if (!widget_->getObject(ctx, widget) ||
          widget.object->getChunkType() != kQdChunkTypeWidget) {
        ctx.throwError(kErrorNoWidget);
        return;
      }
      QdExecInterfaceLaunchUrlInWidget(ctx, target, widget.object);
      return;
    }
    QdExecFilesLaunchUrl(ctx, target);
  } else {
    QdExecFilesLaunchDocument(ctx, target);
  }
}

void QdSyntaxRegisterFileStatements() {
  QdSyntaxRegisterStatement(kQdCommandIdKill,
                            [](QdCommandId) -> QdStatement * { return new QdKillStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdLaunch,
                            [](QdCommandId) -> QdStatement * { return new QdLaunchStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdSeek,
                            [](QdCommandId) -> QdStatement * { return new QdSeekStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdRename,
                            [](QdCommandId) -> QdStatement * { return new QdRenameStatement; });
}
