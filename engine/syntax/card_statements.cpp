// Parse and execution of choose, find, mark and unmark.
#include "engine/syntax/card_statements.h"

#include "engine/commands/commands.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"

namespace {

// These statements choose a tool, search the cards of the default stack, and set or clear marks on
// cards. Parsing settles which form was written and leaves it in the statement's nodes, and exec
// picks its path by testing which of those nodes are set. Find and the "by finding" form of mark
// share one helper for the mode word, the text and the optional field. Mark and unmark are one
// class that differs only in the flag given to its constructor.
enum : uint16_t {
  kChooseParseErrorNoToken = 33,
  kChooseParseErrorTool = 32,
  kChooseExecErrorTool = 60,
  kFindParseErrorNoToken = 132,
  kFindParseErrorText = 131,
  kFindParseErrorField = 130,
  kMarkParseErrorForm = 232,
  kMarkParseErrorCards = 231,
  kMarkParseErrorWhere = 235,
  kMarkParseErrorFinding = 230,
  kMarkParseErrorText = 233,
  kMarkParseErrorField = 234,
  kMarkParseErrorCard = 236,
  kFindExecErrorText = 209,
  kMarkExecErrorCard = 297,
  kMarkExecErrorText = 298,
};

// An optional find-mode word ("whole", "words" ...): its value, else `mode` unchanged.
void ParseFindMode(QdScriptPoint &point, uint16_t &x_mode) {
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal) return;
  const QdKeywordEntry *row;
  if (point.lookup(kQdKeywordTableFindModes, row) == kQdParseStatusNormal) {
    x_mode = row->which;
    return;
  }
  // The token was no mode word, so it is put back and becomes the first token of the text
  // expression.
  point.backup();
}

// The text to find, and "in" a field.
QdParseStatus ParseFindText(QdScriptPoint &point, uint16_t &x_mode, QdExpression *&r_text,
                            QdChunk *&r_field, uint16_t text_code, uint16_t field_code) {
  ParseFindMode(point, x_mode);
  if (point.parseExpression(false, true, r_text) != kQdParseStatusNormal)
    return QdParseFail(point, text_code);
  // The field is optional: without "in" the parse succeeds and r_field is left untouched, which
  // for these statements means null.
  if (!QdParseSkipWord(point, "in")) return kQdParseStatusNormal;
  // The chunk is stored in the caller's node before it is parsed, so the statement already holds
  // it if the parse fails.
  r_field = new QdChunk(false);
  if (r_field->parse(point, false) != kQdParseStatusNormal) return QdParseFail(point, field_code);
  return kQdParseStatusNormal;
}

}  // namespace

// A word from the tool table is fixed at parse time in tool_. Anything else is read as an
// expression whose value names the tool when the statement runs. The table is tried first, so a
// tool word is not taken for the start of an expression.
QdParseStatus QdChooseStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  QdParseSkipWord(point, "the");
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal)
    return QdParseFail(point, kChooseParseErrorNoToken);
  const QdKeywordEntry *row;
  if (point.lookup(kQdKeywordTableTools, row) == kQdParseStatusNormal) {
    tool_ = row->which;
    // "choose the browse tool": further tool words and "tool" say nothing more.
    while (point.skipToken(kQdKeywordTableTools, kQdSymbolTypeTool, 0) == kQdParseStatusNormal) {
    }
    QdParseSkipWord(point, "tool");
    return kQdParseStatusNormal;
  }
  // The word already taken belongs to the expression and must be put back before that is parsed.
  point.backup();
  if (point.parseExpression(false, true, toolExpression_) != kQdParseStatusNormal)
    return QdParseFail(point, kChooseParseErrorTool);
  return kQdParseStatusNormal;
}

void QdChooseStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  // A null expression means that parse found a tool word, so tool_ is valid only on this path.
  if (toolExpression_ == nullptr) {
    QdChooseTool(ctx, nullptr, tool_);
    return;
  }
  QdAutoRef<QdStringRef> name;
  if (!ctx.evalExprAsString(toolExpression_, kChooseExecErrorTool, &name)) return;
  QdExecInterfaceSetTool(ctx, name);
}

QdParseStatus QdFindStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  // Checked first so that a bare "find" gets its own code. The mode word is optional, so the
  // helper would otherwise go on and report a bad text expression.
  if (QdParseAtLineEnd(point)) return QdParseFail(point, kFindParseErrorNoToken);
  return ParseFindText(point, mode_, text_, field_, kFindParseErrorText, kFindParseErrorField);
}

// Finding never fails the script: "not found" goes into the result.
void QdFindStatement::exec(QdExecContext &ctx) {
  QdAutoRef<QdStringRef> text;
  if (!ctx.evalExprAsString(text_, kFindExecErrorText, &text)) return;
  QdStack *stack = QdStackGetDefault();
  // Without a default stack the search is skipped and the statement still ends normally.
  if (stack != nullptr) stack->find(ctx, mode_, text, field_);
  // The status is reset after the search so that the script carries on. A text that can't be
  // evaluated returns above and does not get here.
  ctx.setStatus(kQdExecStatusNormal);
}

// The forms are tried in a fixed order: "all cards", "cards where", "cards by finding", and last a
// chunk naming one card. Each successful form fills its own members and leaves the others at their
// defaults, which exec depends on.
QdParseStatus QdMarkStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (QdParseSkipWord(point, "all")) {
    if (!QdParseSkipAnyWord(point, {"cards", "cds"})) return QdParseFail(point, kMarkParseErrorCards);
    all_ = true;
    return kQdParseStatusNormal;
  }
  // Whether "cards" opens a form is known only from the word after it, so the position is kept to
  // return to.
  QdScriptPoint start;
  start.initCopy(point);
  if (QdParseSkipAnyWord(point, {"cards", "cds"})) {
    if (QdParseSkipWord(point, "where")) {
      if (point.parseExpression(false, true, where_) != kQdParseStatusNormal)
        return QdParseFail(point, kMarkParseErrorWhere);
      return kQdParseStatusNormal;
    }
    if (QdParseSkipWord(point, "by")) {
      if (!QdParseSkipWord(point, "finding")) return QdParseFail(point, kMarkParseErrorFinding);
      return ParseFindText(point, findMode_, text_, field_, kMarkParseErrorText,
                           kMarkParseErrorField);
    }
    // "cards" alone is no form; a card chunk such as "card 2" is read below.
    point.assign(start);
  }
  if (QdParseAtLineEnd(point)) return QdParseFail(point, kMarkParseErrorForm);
  card_ = new QdChunk(false);
  if (card_->parse(point, false) != kQdParseStatusNormal)
    return QdParseFail(point, kMarkParseErrorCard);
  return kQdParseStatusNormal;
}

// The single-card form is tested first and needs no default stack. The finding form comes next,
// and what remains is "all" or "where".
void QdMarkStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  if (card_ != nullptr) {
    QdObjectPtr found;
    // The object's type has to be tested before the static_cast below, which checks nothing
    // itself. A chunk that resolves to a button, say, raises the same error as one that resolves
    // to nothing.
    if (!card_->getObject(ctx, found) || found.object == nullptr ||
        found.object->getChunkType() != kQdChunkTypeCard) {
      ctx.throwError(kMarkExecErrorCard);
      return;
    }
    static_cast<QdCard *>(found.object)->setMark(mark_);
    return;
  }
  QdStack *stack = QdStackGetDefault();
  if (stack == nullptr) return;
  if (text_ != nullptr) {
    QdAutoRef<QdStringRef> text;
    if (!ctx.evalExprAsString(text_, kMarkExecErrorText, &text)) return;
    stack->markCardsByFinding(ctx, findMode_, text, field_, mark_);
    return;
  }
  // For "all" the condition is passed as null. Parse leaves where_ set in the other form that gets
  // this far, so a null condition comes only from "all".
  stack->markCardsWhere(ctx, all_ ? nullptr : where_.get(), mark_);
}

// The command id is not needed by the factories, as mark and unmark have one each that passes true
// or false.
void QdSyntaxRegisterCardStatements() {
  QdSyntaxRegisterStatement(kQdCommandIdChoose,
                            [](QdCommandId) -> QdStatement * { return new QdChooseStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdFind,
                            [](QdCommandId) -> QdStatement * { return new QdFindStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdMark,
                            [](QdCommandId) -> QdStatement * { return new QdMarkStatement(true); });
  QdSyntaxRegisterStatement(
      kQdCommandIdUnmark, [](QdCommandId) -> QdStatement * { return new QdMarkStatement(false); });
}
