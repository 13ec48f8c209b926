// Parsing and running answer and ask (see answer_ask.h).
#include "engine/syntax/answer_ask.h"

#include "engine/commands/commands.h"
#include "engine/script/script.h"

namespace {

// Parse and run-time codes are separate number spaces, and the same value can occur in both: 20 is
// kParseErrorAskWith as well as kExecErrorAnswerOperand. Parse codes belong to Fail, which adds
// them to gParseErrors; run-time codes go to the QdExecContext.
enum : uint16_t {
  kParseErrorNoSetup = 11,
  kParseErrorAnswer = 12,
  kParseErrorTitle = 13,
  kParseErrorAskPrompt = 19,
  kParseErrorAskWith = 20,
  kExecErrorResolvePath = 1,
  kExecErrorAnswerOperand = 20,
  kExecErrorAnswerNotify = 21,
  kExecErrorTitle = 22,
  kExecErrorAskAnswer = 29,
};

// Words of the dialog-type table and of the other tables these commands read.
enum : uint16_t {
  // Each number means something only within its own table: titled, sheet, types and hint are
  // looked up among the dialog types, with among the repeat forms, filter and type among the
  // commands. Use the Skip helper that matches the table.
  kWordTitled = 13,
  kWordSheet = 15,
  kWordTypes = 17,
  kWordHint = 22,
  kWordWith = 7,
  kWordFilter = 41,
  kWordType = 125,
};

// Callers try several words in turn at the same place, so this relies on a failed skipToken
// leaving the point where it was.
bool Skip(QdScriptPoint &point, QdKeywordTableId table, QdSymbolType type, uint16_t which) {
  return point.skipToken(table, type, which) == kQdParseStatusNormal;
}
bool SkipDialogWord(QdScriptPoint &point, uint16_t which) {
  return Skip(point, kQdKeywordTableDialogTypes, kQdSymbolTypeUndefined, which);
}
bool SkipWith(QdScriptPoint &point) {
  return Skip(point, kQdKeywordTableRepeatForms, kQdSymbolTypeUndefined, kWordWith);
}
bool SkipCommandWord(QdScriptPoint &point, uint16_t which) {
  return Skip(point, kQdKeywordTableCommands, kQdSymbolTypeCommand, which);
}

// Returns the error status so that a caller can record the code and leave in one return statement.
QdParseStatus Fail(QdScriptPoint &point, uint16_t code) {
  gParseErrors->addAtPoint(code, point);
  return kQdParseStatusError;
}

// A full expression (commas allowed) or a single factor; `code` when it cannot be parsed.
QdParseStatus ParseOperand(QdScriptPoint &point, bool factor, uint16_t code,
                           QdExpression *&r_expression) {
  // The one flag sets both arguments, so a single factor is never read with commas allowed, and a
  // full expression always is.
  if (point.parseExpression(factor, !factor, r_expression) == kQdParseStatusNormal)
    return kQdParseStatusNormal;
  return Fail(point, code);
}

// The dialog-type word at the point, if one stands there; `r_type` keeps its value.
bool ReadDialogType(QdScriptPoint &point, uint32_t &r_type) {
  // A match overwrites r_type even when the caller then refuses the word, so such a caller has to
  // set the type again itself.
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal) return false;
  const QdKeywordEntry *row = nullptr;
  if (point.lookup(kQdKeywordTableDialogTypes, row) == kQdParseStatusNormal) {
    r_type = row->which;
    return true;
  }
  // Gives back the one token that next took, so that it can be read again as the start of the
  // prompt.
  point.backup();
  return false;
}

// An optional text operand: the fallback when absent; false after raising `code`.
bool EvalText(QdExecContext &ctx, QdExpression *expression, QdStringRef fallback, uint16_t code,
              QdAutoRef<QdStringRef> &r_text) {
  return ctx.evalOptionalExprAsString(expression, fallback, code, &r_text);
}
// Unlike EvalText there is no fallback: the text can come back null, which callers must allow for
// and the dialog calls receive as it is.
bool EvalTextOrNull(QdExecContext &ctx, QdExpression *expression, uint16_t code,
                    QdAutoRef<QdStringRef> &r_text) {
  return ctx.evalOptionalExprAsStringOrNull(expression, code, &r_text);
}

// A default path written with "/" becomes an absolute path; any other text is kept.
bool ResolveDefaultPath(QdExecContext &ctx, QdAutoRef<QdStringRef> &x_path) {
  // An absent path is not an error, so callers can pass the optional operand without testing it.
  if (x_path == nullptr) return true;
  uint32_t slash = 0;
  // Only the presence of a slash counts, not its position: "docs/a.txt" is resolved, while "a.txt"
  // goes on to the dialog unchanged.
  if (!QdStringFirstIndexOfChar(x_path, '/', 0, kQdStringOptionCompareExact, &slash)) return true;
  QdAutoRef<QdStringRef> resolved;
  if (!QdOsResolvePath(x_path, &resolved)) {
    ctx.throwError(kExecErrorResolvePath);
    return false;
  }
  x_path = resolved;
  return true;
}

// The result holds bare references taken with get(), so the source vector must outlive every use
// of it. The callers keep both as locals until the dialog call returns.
std::vector<QdStringRef> Borrow(const std::vector<QdAutoRef<QdStringRef>> &texts) {
  std::vector<QdStringRef> borrowed;
  for (const QdAutoRef<QdStringRef> &text : texts) borrowed.push_back(text.get());
  return borrowed;
}

}  // namespace

// The statement owns its expressions, including those stored before a parse failed. A choice may
// be null after such a failure, and deleting null does nothing.
QdDialogStatement::~QdDialogStatement() {
  delete title_;
  delete prompt_;
  delete second_;
  delete filter_;
  for (QdExpression *choice : choices_) delete choice;
}

// Both parts are optional but their order is fixed: the title is looked for only before "as
// sheet". Once "as" has been taken, "sheet" must follow or the parse fails.
QdParseStatus QdDialogStatement::parseTitleAndSheet(QdScriptPoint &point) {
  if (SkipDialogWord(point, kWordTitled) &&
      ParseOperand(point, false, kParseErrorTitle, title_) != kQdParseStatusNormal)
    return kQdParseStatusError;
  if (Skip(point, kQdKeywordTableFactors, kQdSymbolTypePreposition, kQdPrepositionAs)) {
    if (!SkipDialogWord(point, kWordSheet)) return Fail(point, kParseErrorAnswer);
    asSheet_ = true;
  }
  return kQdParseStatusNormal;
}

// Must run before parseFileFilter, because both clauses open with "with". In: with "docs/" with
// filter "x", the first clause fills second_ and the next call reads the other. With only a filter
// clause, second_ is left alone and parseFileFilter finds its "with" still there.
QdParseStatus QdDialogStatement::parseDefaultPath(QdScriptPoint &point, uint16_t code) {
  if (!SkipWith(point)) return kQdParseStatusNormal;
  // "with filter" and "with type" start the filter clause: both words go back.
  if (SkipCommandWord(point, kWordFilter) || SkipCommandWord(point, kWordType)) {
    point.backup();
    point.backup();
    return kQdParseStatusNormal;
  }
  return ParseOperand(point, false, code, second_);
}

// The clause takes one of two forms: "with filter" fills filter_ with one expression, while "with
// type" adds one entry to choices_ for each type. The exec methods tell the forms apart by which
// of the two was filled.
QdParseStatus QdDialogStatement::parseFileFilter(QdScriptPoint &point, uint16_t code) {
  if (!SkipWith(point)) return kQdParseStatusNormal;
  if (SkipCommandWord(point, kWordFilter)) return ParseOperand(point, false, code, filter_);
  // The "with" is already consumed and a default path was handled earlier, so any other word here
  // is an error. A second plain path, as in: with "a" with "b", ends up here.
  if (!SkipCommandWord(point, kWordType)) return Fail(point, code);
  do {
    QdExpression *type = nullptr;
    // Read as a single factor so that the "or" after it is left for the loop and not taken as an
    // operator of the expression.
    const QdParseStatus status = ParseOperand(point, true, code, type);
    // Stored before the status is tested, so that the destructor frees whatever a failed parse
    // left behind.
    choices_.push_back(type);
    if (status != kQdParseStatusNormal) return status;
    if (!Skip(point, kQdKeywordTableFactors, kQdSymbolTypeBinaryOperator, kQdOperatorOr)) break;
    // The word must be repeated after each "or": with type "a" or type "b" gives two choices, but
    // with type "a" or "b" fails.
    if (!SkipCommandWord(point, kWordType) && !SkipDialogWord(point, kWordTypes))
      return Fail(point, code);
  } while (true);
  return kQdParseStatusNormal;
}

// Keeps the order in which the choices were written. It stops at the first failure, leaving the
// earlier texts in r_texts, so callers give up the whole statement on false.
bool QdDialogStatement::evalChoices(QdExecContext &ctx, uint16_t code,
                                    std::vector<QdAutoRef<QdStringRef>> &r_texts) {
  for (QdExpression *choice : choices_) {
    QdAutoRef<QdStringRef> text;
    if (!EvalText(ctx, choice, kQdEmptyString, code, text)) return false;
    r_texts.push_back(text);
  }
  return true;
}

QdParseStatus QdAnswerStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  // Page setup is the one type spelled with two words, so it is tried before the single-word
  // lookup, and "page" alone is an error.
  if (SkipDialogWord(point, kQdDialogPage)) {
    if (!SkipDialogWord(point, kQdDialogSetup)) return Fail(point, kParseErrorNoSetup);
    type_ = kQdDialogPageSetup;
  } else {
    // The result is ignored on purpose of the grammar: without a dialog word type_ keeps its value
    // and the token begins the prompt.
    ReadDialogType(point, type_);
  }
  QdParseStatus status = kQdParseStatusNormal;
  switch (type_) {
    case kQdDialogColor:
      // For a colour dialog prompt_ holds the initial colour, which exec evaluates as a colour and
      // not as text.
      if (SkipWith(point)) status = ParseOperand(point, false, kParseErrorAnswer, prompt_);
      break;
    case kQdDialogEffect:
    case kQdDialogPrinter:
    case kQdDialogRecord:
    case kQdDialogPageSetup:
      // These types take no operands, yet still go on to the title and sheet parsing below.
      break;
    case kQdDialogFile:
    case kQdDialogFiles:
      status = ParseOperand(point, false, kParseErrorAnswer, prompt_);
      if (status == kQdParseStatusNormal) status = parseDefaultPath(point, kParseErrorAnswer);
      if (status != kQdParseStatusNormal) break;
      if (Skip(point, kQdKeywordTableFactors, kQdSymbolTypeOf, 0)) {
        // "of type" expression: the expression is the filter.
        if (!SkipCommandWord(point, kWordType)) return Fail(point, kParseErrorAnswer);
        // Shares filter_ with the "with filter" form, so exec needs no separate case for it.
        status = ParseOperand(point, false, kParseErrorAnswer, filter_);
      } else {
        status = parseFileFilter(point, kParseErrorAnswer);
      }
      break;
    case kQdDialogFolder:
      status = ParseOperand(point, false, kParseErrorAnswer, prompt_);
      // No look ahead for "filter" or "type" here: a folder has no filter clause, so whatever
      // follows "with" is the starting folder.
      if (status == kQdParseStatusNormal && SkipWith(point))
        status = ParseOperand(point, false, kParseErrorAnswer, second_);
      break;
    default:
      status = ParseOperand(point, false, kParseErrorAnswer, prompt_);
      // Labels are optional; without "with" the loop is skipped and choices_ stays empty.
      if (status != kQdParseStatusNormal || !SkipWith(point)) break;
      do {
        QdExpression *label = nullptr;
        // A single factor, so that "or" and "and" separate labels: answer "Save?" with "Yes" or
        // "No" gives two labels, not one logical expression.
        status = ParseOperand(point, true, kParseErrorAnswer, label);
        choices_.push_back(label);
      } while (status == kQdParseStatusNormal &&
               (Skip(point, kQdKeywordTableFactors, kQdSymbolTypeBinaryOperator, kQdOperatorOr) ||
                Skip(point, kQdKeywordTableFactors, kQdSymbolTypeBinaryOperator, kQdOperatorAnd)));
      break;
  }
  if (status != kQdParseStatusNormal) return status;
  return parseTitleAndSheet(point);
}

void QdAnswerStatement::exec(QdExecContext &ctx) {
  QdAutoRef<QdStringRef> title;
  // Evaluated before the type is looked at, so a failing title stops even the dialogs that are not
  // passed one.
  if (!EvalText(ctx, title_, kQdEmptyString, kExecErrorTitle, title)) return;
  switch (type_) {
    case kQdDialogColor: {
      QdColor color;
      // The dialog receives this pointer and not the colour itself, so that having no initial
      // colour can be told from any real colour.
      const QdColor *initial = nullptr;
      if (!ctx.evalOptionalExprAsColorOrNull(prompt_, nullptr, kExecErrorAnswerOperand, &color,
                                             &initial))
        return;
      QdExecInterfaceAnswerColor(ctx, initial, title, asSheet_);
      return;
    }
    case kQdDialogEffect:
      QdExecMultimediaAnswerEffect(ctx);
      return;
    case kQdDialogRecord:
      QdExecMultimediaAnswerRecord(ctx);
      return;
    case kQdDialogPrinter:
      QdExecPrintingAnswerPrinter(ctx, asSheet_);
      return;
    case kQdDialogPageSetup:
      QdExecPrintingAnswerPageSetup(ctx, asSheet_);
      return;
    case kQdDialogFile:
    case kQdDialogFiles: {
      QdAutoRef<QdStringRef> prompt, path, filter;
      std::vector<QdAutoRef<QdStringRef>> types;
      // All operands are evaluated before a dialog opens, and the first failure ends the statement
      // without showing one. The path is resolved only after its own evaluation has succeeded.
      if (!EvalText(ctx, prompt_, kQdEmptyString, kExecErrorAnswerOperand, prompt) ||
          !EvalTextOrNull(ctx, second_, kExecErrorAnswerOperand, path) ||
          !EvalText(ctx, filter_, kQdEmptyString, kExecErrorAnswerOperand, filter) ||
          !ResolveDefaultPath(ctx, path) || !evalChoices(ctx, kExecErrorAnswerOperand, types))
        return;
      const bool files = type_ == kQdDialogFiles;
      // Types take precedence, then a filter, then the plain dialog.
      if (!types.empty()) {
        std::vector<QdStringRef> borrowed = Borrow(types);
        QdExecInterfaceAnswerFileWithTypes(ctx, files, prompt, path, borrowed.data(),
                                           static_cast<uint32_t>(borrowed.size()), title,
                                           asSheet_);
      } else if (filter_ != nullptr) {
        // Chosen by the presence of the clause, not by its text: a filter that evaluates to
        // nothing still uses this form.
        QdExecInterfaceAnswerFileWithFilter(ctx, files, prompt, path, filter, title, asSheet_);
      } else {
        QdExecInterfaceAnswerFile(ctx, files, prompt, path, title, asSheet_);
      }
      return;
    }
    case kQdDialogFolder: {
      QdAutoRef<QdStringRef> prompt, folder;
      if (!EvalTextOrNull(ctx, prompt_, kExecErrorAnswerOperand, prompt) ||
          !EvalTextOrNull(ctx, second_, kExecErrorAnswerOperand, folder) ||
          !ResolveDefaultPath(ctx, folder))
        return;
      QdExecInterfaceAnswerFolder(ctx, false, prompt, folder, title, asSheet_);
      return;
    }
    // Serves every remaining type, which is passed on for the dialog to distinguish. The label
    // count may be zero.
    default: {
      QdAutoRef<QdStringRef> prompt;
      std::vector<QdAutoRef<QdStringRef>> labels;
      if (!EvalText(ctx, prompt_, kQdEmptyString, kExecErrorAnswerNotify, prompt) ||
          !evalChoices(ctx, kExecErrorAnswerNotify, labels))
        return;
      std::vector<QdStringRef> borrowed = Borrow(labels);
      QdExecInterfaceAnswerNotification(ctx, type_, prompt, borrowed.data(),
                                        static_cast<uint32_t>(borrowed.size()), title,
                                        asSheet_);
      return;
    }
  }
}

QdParseStatus QdAskStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (ReadDialogType(point, type_)) {
    switch (type_) {
      case kQdDialogFile:
      case kQdDialogPassword:
      case kQdDialogPlain:
      case 4:   // error
      case 7:   // information
      case kQdDialogQuestion:
      case 14:  // warning
        break;
      default:
        // Any other dialog word begins the prompt of a question.
        point.backup();
        // ReadDialogType has already stored the refused word in type_, so putting the token back
        // is not enough.
        type_ = kQdDialogQuestion;
        break;
    }
  }
  // "clear" is a modifier only straight after "password". Standing first, it is refused by the
  // switch above and becomes part of the prompt.
  if (type_ == kQdDialogPassword && SkipDialogWord(point, kQdDialogClear)) type_ = kQdDialogClear;
  if (ParseOperand(point, false, kParseErrorAskPrompt, prompt_) != kQdParseStatusNormal)
    return kQdParseStatusError;
  if (type_ == kQdDialogFile) {
    // The path has to be read before the filter, as parseDefaultPath hands back a "with" that
    // belongs to the filter clause.
    if (parseDefaultPath(point, kParseErrorAskWith) != kQdParseStatusNormal ||
        parseFileFilter(point, kParseErrorAskWith) != kQdParseStatusNormal)
      return kQdParseStatusError;
  } else if (SkipWith(point)) {
    // One operand serves two purposes: second_ is the hint after "with hint" and the default
    // answer after plain "with". Only hint_ records which, so the two must be passed on together.
    hint_ = SkipDialogWord(point, kWordHint);
    if (ParseOperand(point, false, kParseErrorAskWith, second_) != kQdParseStatusNormal)
      return kQdParseStatusError;
  }
  return parseTitleAndSheet(point);
}

void QdAskStatement::exec(QdExecContext &ctx) {
  QdAutoRef<QdStringRef> title;
  // An absent title reaches the ask dialogs as null, whereas answer substitutes kQdEmptyString.
  if (!EvalTextOrNull(ctx, title_, kExecErrorTitle, title)) return;
  if (type_ == kQdDialogFile) {
    QdAutoRef<QdStringRef> prompt, path, filter;
    std::vector<QdAutoRef<QdStringRef>> types;
    if (!EvalTextOrNull(ctx, prompt_, kExecErrorAnswerOperand, prompt) ||
        !EvalTextOrNull(ctx, second_, kExecErrorAnswerOperand, path) ||
        !EvalTextOrNull(ctx, filter_, kExecErrorAnswerOperand, filter) ||
        !ResolveDefaultPath(ctx, path) || !evalChoices(ctx, kExecErrorAnswerOperand, types))
      return;
    // Same precedence as for answer: types, then the presence of a filter clause, then the plain
    // dialog.
    if (!types.empty()) {
      std::vector<QdStringRef> borrowed = Borrow(types);
      QdExecInterfaceAskFileWithTypes(ctx, prompt, path, borrowed.data(),
                                      static_cast<uint32_t>(borrowed.size()), title, asSheet_);
    } else if (filter_ != nullptr) {
      QdExecInterfaceAskFileWithFilter(ctx, prompt, path, filter, title, asSheet_);
    } else {
      QdExecInterfaceAskFile(ctx, prompt, path, title, asSheet_);
    }
    return;
  }
  QdAutoRef<QdStringRef> prompt, answer;
  if (!EvalTextOrNull(ctx, prompt_, kExecErrorAskAnswer, prompt) ||
      !EvalTextOrNull(ctx, second_, kExecErrorAskAnswer, answer))
    return;
  // Both password types share one call, which is told by a flag whether "clear" was given.
  if (type_ == kQdDialogPassword || type_ == kQdDialogClear)
    QdExecInterfaceAskPassword(ctx, type_ == kQdDialogClear, prompt, answer, hint_, title,
                               asSheet_);
  else
    QdExecInterfaceAskQuestion(ctx, type_, prompt, answer, hint_, title, asSheet_);
}

// Each factory returns a newly allocated statement for its caller to own, and ignores the command
// id because it is registered for a single command.
void QdSyntaxRegisterAnswerAsk() {
  QdSyntaxRegisterStatement(kQdCommandIdAnswer,
                            [](QdCommandId) -> QdStatement * { return new QdAnswerStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdAsk,
                            [](QdCommandId) -> QdStatement * { return new QdAskStatement; });
}
