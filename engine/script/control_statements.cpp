// Parsing of the control statements, line by line for their multi-line forms, and their
// execution through the execution library's control routines.
#include "engine/script/control_statements.h"

#include "engine/script/handler.h"
#include "engine/script/script_error_list.h"
#include "engine/script/statement_block.h"
#include "engine/script/var_ref.h"

namespace {

// Parse errors of the control statements.
enum : uint16_t {
  kErrorIfCondition = 184,
  kErrorIfLineEnd = 185,
  kErrorIfStatement = 186,
  kErrorIfTokenizer = 187,
  kErrorIfBadToken = 188,
  kErrorIfNoThen = 189,
  kErrorIfBadEnd = 190,
  kErrorRepeatStatement = 319,
  kErrorRepeatHeader = 320,
  kErrorRepeatForeverLine = 321,
  kErrorRepeatNoForm = 322,
  kErrorRepeatHeaderEnd = 323,
  kErrorRepeatKeyword = 325,
  kErrorRepeatUnterminated = 326,
  kErrorRepeatEnd = 327,
  kErrorRepeatStart = 328,
  kErrorRepeatVariable = 330,
  kErrorRepeatDownTo = 331,
  kErrorRepeatNoEquals = 332,
  kErrorRepeatNoIn = 333,
  kErrorRepeatToken = 334,
  kErrorRepeatNotEquals = 335,
  kErrorRepeatNotTo = 336,
  kErrorRepeatNoTo = 337,
  kErrorRepeatNoVariable = 338,
  kErrorRepeatLineEnd = 339,
  kErrorSwitchCase = 409,
  kErrorSwitchValue = 410,
  kErrorSwitchStatement = 411,
  kErrorSwitchTokenizer = 412,
  kErrorSwitchToken = 413,
  kErrorSwitchLineEnd = 414,
  kErrorThrowValue = 419,
  kErrorTryStatement = 425,
  kErrorTryTokenizer = 426,
  kErrorTryToken = 427,
  kErrorTryLineEnd = 428,
  kErrorCatchName = 219,
  kErrorExitTarget = 97,
  kErrorExitToNothing = 98,
  kErrorNextNothing = 255,
  kErrorNextWord = 256,
  kErrorPassName = 269,
  kErrorPassPrivate = 472,
};

// Execution errors of the control statements.
enum : uint16_t {
  kErrorIfBody = 253,
  kErrorIfEval = 252,
  kErrorThrowEval = 592,
};

// Gives one bit of the clause mask that QdParseStatementBlock takes, so several clause words can
// be or-ed together; a type numbered 3 would give 8. The type must stay below 32, as shifting a
// 32-bit one further is undefined.
constexpr uint32_t ClauseBit(QdSymbolType type) {
  return 1u << type;
}

// Compares the current token with the name of the handler being parsed, ignoring case. Outside a
// handler the answer is false, so a true result also tells the caller that getHandler() is not
// null.
bool NameIsHandlers(QdScriptPoint &point) {
  QdHandler *handler = point.getHandler();
  return handler != nullptr && QdNameIsEqualToCaseless(point.getTokenName(), handler->getName());
}

// One block of a structure with clauses ("switch" with "case", "try" with "catch"), read
// into the chain up to its next clause word. False when the structure ends there, with the
// parse status in r_status: its "end" line with the structure's word, the end of the text
// (which closes the structure), or an error.
bool ParseClauseBlock(QdScriptPoint &point, uint32_t clauses, const QdBlockErrors &errors,
                      QdStatementChain &chain, const char *word, uint16_t end_error,
                      QdSymbolType &r_clause, QdParseStatus &r_status) {
  // A clause word leaves the switch and gives true, with the word in r_clause. r_status is not
  // written then, so callers may read it after false alone.
  switch (QdParseStatementBlock(point, clauses, errors, chain, r_clause)) {
    case kQdBlockEnd:
      // The block stopped after its "end", so the structure's own word has to come next: "end try"
      // closing a switch gives end_error.
      r_status = QdParseNextWordIs(point, word) ? kQdParseStatusNormal
                                                : QdParseFail(point, end_error);
      return false;
    case kQdBlockEndOfText:
      r_status = kQdParseStatusNormal;
      return false;
    case kQdBlockError:
      // No error is added here, because QdParseStatementBlock was handed the error numbers to
      // report with.
      r_status = kQdParseStatusError;
      return false;
    case kQdBlockClause:
      break;
  }
  return true;
}

}  // namespace

// Frees what parse has put into the chains, also after a failed parse. That is why parse can
// return an error midway without undoing the statements it has already appended.
QdIfStatement::~QdIfStatement() {
  delete condition_;
  QdStatementListDelete(then_.first);
  QdStatementListDelete(else_.first);
}

// One token loop reads both the one-line and the multi-line form; which one it is depends on
// whether a line end comes between "then" or "else" and the next statement. A one-line if has no
// "end if", so its end shows only when the following token turns out not to belong to it. That
// token is put back with backup() for the enclosing block to read again.
QdParseStatus QdIfStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  QdParseNesting nesting(kQdParseNestingStatement);
  if (!nesting.allowed(point)) return kQdParseStatusError;
  if (point.parseExpression(false, true, condition_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorIfCondition);
  uint32_t part = 0;  // 0 before "then", 1 after it, 2 after "else"
  // Whether a statement may come next. "then" and "else" set it; a one-line "then" statement
  // clears it, so that "else" is the one thing that can still continue the if.
  bool allowed = false;
  // The line layout so far: 0 is the condition's line, 1 the same line after its "then" statement,
  // 2 the line after it, 3 a later line, where a "then" list may run on, and 4 a multi-line "else"
  // list that needs "end if".
  uint32_t line_state = 0;
  for (;;) {
    QdTokenClass token_class;
    QdParseStatus status = point.next(token_class);
    if (status == kQdParseStatusEndOfLine) {
      switch (line_state) {
        case 0:
          // "if a then" and a line end gives 3, the multi-line form. "if a" and a line end gives
          // 2, since "then" is still to come.
          line_state = part >= 1 ? 3 : 2;
          break;
        case 1:
          // "if a then b else" with nothing after it on the line completes the if with an empty
          // else part.
          if (part == 2) return kQdParseStatusNormal;
          // After "if a then b" the next line may still start with "else", so reading goes on, but
          // with no statement allowed before that word.
          line_state = 2;
          allowed = false;
          break;
        case 2:
          // An "else" that ends its line opens the multi-line list. Otherwise "then" or its
          // statement has ended the line, and allowed keeps telling whether more statements may
          // follow.
          line_state = part == 2 ? 4 : 3;
          break;
        case 3:
          if (part == 2) line_state = 4;
          break;
        default:
          break;
      }
      if (point.skipToEndOfLine() == kQdParseStatusError) return QdParseFail(point, kErrorIfLineEnd);
      continue;
    }
    // The end of the text closes the if as it stands, whether or not "end if" was read.
    if (status == kQdParseStatusEndOfFile) return kQdParseStatusNormal;
    if (status != kQdParseStatusNormal) return QdParseFail(point, kErrorIfTokenizer);
    QdStatement *statement = nullptr;
    QdSymbolType clause = kQdSymbolTypeUndefined;
    // A statement created here belongs to this loop until then_ or else_ takes it, so the paths
    // that drop it have to delete it.
    QdStatementStart start = QdStatementStartAtToken(point, token_class, statement, clause);
    if (start == kQdStatementStartClause && clause == kQdSymbolTypeThen) {
      part = 1;
      allowed = true;
      continue;
    }
    if (start == kQdStatementStartClause && clause == kQdSymbolTypeElse) {
      part = 2;
      allowed = true;
      continue;
    }
    if (start == kQdStatementStartEnd || start == kQdStatementStartClause) {
      // With no statement allowed, the word belongs to the structure around a one-line if. For "if
      // a then b" followed by "end repeat", "end" is put back so that the repeat finds its own
      // end.
      if (!allowed) {
        point.backup();
        return kQdParseStatusNormal;
      }
      // Inside an open part, "end" must be followed by "if". A clause word of another structure,
      // or another word after "end", is error 190.
      if (start == kQdStatementStartEnd && QdParseNextWordIs(point, "if"))
        return kQdParseStatusNormal;
      return QdParseFail(point, kErrorIfBadEnd);
    }
    // A statement in this place means a one-line if is already complete: the object is dropped,
    // the token put back, and the enclosing block creates the statement anew. Before "then" there
    // is nothing to complete, which is error 189.
    if (!allowed) {
      delete statement;
      if (part >= 1) {
        point.backup();
        return kQdParseStatusNormal;
      }
      return QdParseFail(point, kErrorIfNoThen);
    }
    if (start == kQdStatementStartBad) return QdParseFail(point, kErrorIfBadToken);
    if (statement->parse(point) != kQdParseStatusNormal) {
      // The statement is not in a chain yet, so the destructor would not reach it.
      delete statement;
      return QdParseFail(point, kErrorIfStatement);
    }
    if (part == 1) {
      then_.append(statement);
      // In "if a then b" the state goes from 0 to 1 and no second statement is allowed. With "then
      // b" on its own line the state is 2 and the effect on allowed is the same. In state 3
      // allowed stays true and the list grows until "else" or "end if".
      if (line_state == 0) {
        line_state = 1;
        allowed = false;
      } else if (line_state == 2) {
        allowed = false;
      } else if (line_state != 3) {
        return kQdParseStatusError;
      }
    } else {
      else_.append(statement);
      // Outside the multi-line list a single "else" statement ends the if at once, without "end
      // if".
      if (line_state != 4) return kQdParseStatusNormal;
    }
  }
}

void QdIfStatement::exec(QdExecContext &ctx) {
  ctx.execIf(condition_, then_.first, else_.first, line, column);
}

QdRepeatStatement::~QdRepeatStatement() {
  delete start_;
  delete limit_;
  delete loopVariable_;
  delete step_;
  QdStatementListDelete(body_.first);
}

// Serves both "for each" and "with". The caller's error number covers a missing token; a token
// that is not an identifier, or that names a constant, gives 330. The variable reference lands in
// loopVariable_, which the destructor deletes.
QdParseStatus QdRepeatStatement::parseLoopVariable(QdScriptPoint &point, uint16_t missing) {
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal) return QdParseFail(point, missing);
  uint32_t index;
  if (token_class != kQdTokenClassIdentifier || point.lookupConstant(index))
    return QdParseFail(point, kErrorRepeatVariable);
  if (point.findOrCreateVariableWithValue(point.getTokenName(), kQdEmptyName, loopVariable_) !=
      kQdParseStatusNormal)
    return QdParseFail(point, kErrorRepeatVariable);
  return kQdParseStatusNormal;
}

// Reads what follows "for". Both shapes use kQdRepeatFormCount: "for each" sets loopVariable_ and
// puts the value to walk through in limit_, while a plain count leaves loopVariable_ null. exec
// tells them apart by that pointer.
QdParseStatus QdRepeatStatement::parseFor(QdScriptPoint &point) {
  form_ = kQdRepeatFormCount;
  if (point.skipToken(kQdKeywordTableRepeatForms, kQdSymbolTypeUndefined, 1) ==
      kQdParseStatusNormal) {
    QdTokenClass token_class;
    const QdKeywordEntry *row;
    if (point.next(token_class) != kQdParseStatusNormal ||
        point.lookup(kQdKeywordTableUnits, row) != kQdParseStatusNormal)
      return QdParseFail(point, kErrorRepeatHeader);
    unit_ = row->which;
    if (parseLoopVariable(point, kErrorRepeatHeader) != kQdParseStatusNormal)
      return kQdParseStatusError;
    if (point.next(token_class) != kQdParseStatusNormal || !point.tokenIs("in"))
      return QdParseFail(point, kErrorRepeatNoIn);
    if (point.parseExpression(false, true, limit_) != kQdParseStatusNormal)
      return QdParseFail(point, kErrorRepeatHeader);
    return kQdParseStatusNormal;
  }
  if (point.parseExpression(false, true, limit_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorRepeatHeader);
  // The result is ignored because the closing word is optional: "repeat for 5" and "repeat for 5
  // times" both pass. Anything else before the line end is refused by the next check.
  point.skipToken(kQdKeywordTableRepeatForms, kQdSymbolTypeUndefined, 8);
  if (!QdParseAtLineEnd(point)) return QdParseFail(point, kErrorRepeatHeader);
  return kQdParseStatusNormal;
}

// "repeat with i = 10 down to 1" leaves the expression 10 in start_, 1 in limit_, -1.0 in
// direction_ and a null step_. With plain "to" the direction keeps its initial 1.0.
QdParseStatus QdRepeatStatement::parseWith(QdScriptPoint &point) {
  form_ = kQdRepeatFormWith;
  if (parseLoopVariable(point, kErrorRepeatNoVariable) != kQdParseStatusNormal)
    return kQdParseStatusError;
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal) return QdParseFail(point, kErrorRepeatNoEquals);
  if (!point.tokenIs("=")) return QdParseFail(point, kErrorRepeatNotEquals);
  if (point.parseExpression(false, true, start_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorRepeatStart);
  if (point.next(token_class) != kQdParseStatusNormal) return QdParseFail(point, kErrorRepeatNoTo);
  if (point.tokenIs("down")) {
    if (point.next(token_class) != kQdParseStatusNormal || !point.tokenIs("to"))
      return QdParseFail(point, kErrorRepeatDownTo);
    direction_ = -1.0;
  } else if (!point.tokenIs("to")) {
    const QdKeywordEntry *row;
    // The lookup serves the choice of error: a word known to the Factors table gives 336, an
    // unknown one 337.
    bool keyword = point.lookup(kQdKeywordTableFactors, row) == kQdParseStatusNormal;
    return QdParseFail(point, keyword ? kErrorRepeatNotTo : kErrorRepeatNoTo);
  }
  if (point.parseExpression(false, true, limit_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorRepeatEnd);
  if (point.skipToken(kQdKeywordTableRepeatForms, kQdSymbolTypeUndefined, 4) ==
      kQdParseStatusNormal) {
    if (point.parseExpression(false, true, step_) != kQdParseStatusNormal)
      return QdParseFail(point, kErrorRepeatStart);
  } else if (!QdParseAtLineEnd(point)) {
    return QdParseFail(point, kErrorRepeatHeader);
  }
  return kQdParseStatusNormal;
}

// The first word picks the form, the operands go into the fields that form uses, and then the body
// is read up to "end repeat". parseFor and parseWith report their own errors, so their failures
// are passed up without adding another.
QdParseStatus QdRepeatStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  QdParseNesting nesting(kQdParseNestingStatement);
  if (!nesting.allowed(point)) return kQdParseStatusError;
  QdTokenClass token_class;
  QdParseStatus status = point.next(token_class);
  const QdKeywordEntry *row = nullptr;
  if (status == kQdParseStatusEndOfLine) {
    form_ = kQdRepeatFormForever;
  } else if (status != kQdParseStatusNormal) {
    return QdParseFail(point, kErrorRepeatNoForm);
  } else if (point.lookup(kQdKeywordTableRepeatForms, row) != kQdParseStatusNormal) {
    // In "repeat 10" the first token is no form word but already part of the count, so it is put
    // back before the expression is read.
    point.backup();
    form_ = kQdRepeatFormCount;
    if (point.parseExpression(false, true, limit_) != kQdParseStatusNormal)
      return QdParseFail(point, kErrorRepeatHeader);
  } else {
    switch (row->which) {
      case kQdRepeatFormForever:
        form_ = kQdRepeatFormForever;
        break;
      case kQdRepeatFormUntil:
      case kQdRepeatFormWhile:
        // The cast relies on QdRepeatForm using the numbers of the RepeatForms table, here 5 for
        // until and 6 for while.
        form_ = static_cast<QdRepeatForm>(row->which);
        if (point.parseExpression(false, true, limit_) != kQdParseStatusNormal || !QdParseAtLineEnd(point))
          return QdParseFail(point, kErrorRepeatHeader);
        break;
      case kQdRepeatFormCount:
        if (parseFor(point) != kQdParseStatusNormal) return kQdParseStatusError;
        break;
      case kQdRepeatFormWith:
        if (parseWith(point) != kQdParseStatusNormal) return kQdParseStatusError;
        break;
      default:
        // "each", "step" or "times" cannot start the header.
        return QdParseFail(point, kErrorRepeatHeader);
    }
  }
  // With the forever form, a null row means a bare "repeat", which gives 321; a written "forever"
  // has set row and gives 323, like the other forms.
  if (point.skipToEndOfLine() == kQdParseStatusError)
    return QdParseFail(point, form_ == kQdRepeatFormForever && row == nullptr ? kErrorRepeatForeverLine
                                                                       : kErrorRepeatHeaderEnd);
  static const QdBlockErrors kErrors = {kErrorRepeatStatement, kErrorRepeatUnterminated,
                                        kErrorRepeatLineEnd, kErrorRepeatKeyword,
                                        kErrorRepeatToken};
  QdSymbolType clause;
  // The mask 0 means that no clause word can split the body. Unlike if, switch and try, a repeat
  // that reaches the end of the text is an error.
  switch (QdParseStatementBlock(point, 0, kErrors, body_, clause)) {
    case kQdBlockEnd:
      if (QdParseNextWordIs(point, "repeat")) return kQdParseStatusNormal;
      return QdParseFail(point, kErrorRepeatLineEnd);
    case kQdBlockEndOfText:
      return QdParseFail(point, kErrorRepeatUnterminated);
    default:
      return kQdParseStatusError;
  }
}

// limit_ changes its role with the form: the count, the value walked through by "for each", the
// condition of until and while, or the end value of the counter.
void QdRepeatStatement::exec(QdExecContext &ctx) {
  switch (form_) {
    case kQdRepeatFormCount:
      if (loopVariable_ != nullptr) {
        ctx.execRepeatForEach(body_.first, limit_, loopVariable_, unit_, line, column);
      } else {
        ctx.execRepeatTimes(body_.first, limit_, line, column);
      }
      break;
    case kQdRepeatFormForever:
      ctx.execRepeatForever(body_.first, line, column);
      break;
    case kQdRepeatFormUntil:
      ctx.execRepeatUntil(body_.first, limit_, line, column);
      break;
    case kQdRepeatFormWhile:
      ctx.execRepeatWhile(body_.first, limit_, line, column);
      break;
    case kQdRepeatFormWith:
      ctx.execRepeatWithCounter(body_.first, step_, start_, limit_, loopVariable_, direction_,
                                line, column);
      break;
  }
}

QdSwitchStatement::~QdSwitchStatement() {
  delete value_;
  for (QdExpression *value : caseValues_) delete value;
  QdStatementListDelete(statements_.first);
}

// The statements of the cases go into one chain, and a case is remembered by how many statements
// came before it. With two statements under a first case, one under a second and then "default",
// caseStarts_ is 0 and 2 and defaultStart_ is 3. Two "case" lines in a row get the same start and
// so share their statements.
QdParseStatus QdSwitchStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  QdParseNesting nesting(kQdParseNestingStatement);
  if (!nesting.allowed(point)) return kQdParseStatusError;
  // The value is optional: a bare "switch" leaves value_ null, and exec passes that null on.
  if (!QdParseAtLineEnd(point) &&
      point.parseExpression(false, true, value_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorSwitchValue);
  if (point.skipToEndOfLine() == kQdParseStatusError) return QdParseFail(point, kErrorSwitchLineEnd);
  static const QdBlockErrors kErrors = {kErrorSwitchStatement, kErrorSwitchTokenizer,
                                        kErrorSwitchLineEnd, kErrorSwitchCase, kErrorSwitchToken};
  for (;;) {
    QdSymbolType clause;
    QdParseStatus status;
    if (!ParseClauseBlock(point, ClauseBit(kQdSymbolTypeCase) | ClauseBit(kQdSymbolTypeDefault),
                          kErrors, statements_, "switch", kErrorSwitchLineEnd, clause, status))
      return status;
    if (clause == kQdSymbolTypeDefault) {
      defaultStart_ = statements_.count;
      continue;
    }
    QdExpression *value = nullptr;
    if (point.parseExpression(false, true, value) != kQdParseStatusNormal || !QdParseAtLineEnd(point)) {
      // The expression is not in caseValues_ yet, so the destructor would not free it.
      delete value;
      return QdParseFail(point, kErrorSwitchCase);
    }
    // The two vectors must grow together: exec passes one count for both, and the value at an
    // index belongs to the start at the same index.
    caseValues_.push_back(value);
    caseStarts_.push_back(statements_.count);
  }
}

void QdSwitchStatement::exec(QdExecContext &ctx) {
  ctx.execSwitch(value_, caseValues_.data(), caseStarts_.data(),
                 static_cast<uint16_t>(caseValues_.size()), defaultStart_, statements_.first,
                 line, column);
}

QdTryStatement::~QdTryStatement() {
  QdStatementListDelete(try_.first);
  QdStatementListDelete(catch_.first);
  QdStatementListDelete(finally_.first);
  delete catchVariable_;
}

QdParseStatus QdTryStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  QdParseNesting nesting(kQdParseNestingStatement);
  if (!nesting.allowed(point)) return kQdParseStatusError;
  if (point.skipToEndOfLine() == kQdParseStatusError) return QdParseFail(point, kErrorTryLineEnd);
  static const QdBlockErrors kErrors = {kErrorTryStatement, kErrorTryTokenizer, kErrorTryLineEnd,
                                        kErrorTryStatement, kErrorTryToken};
  // Points at the list being filled. It starts at the try part and moves on with each clause word,
  // so ParseClauseBlock appends to the right list without knowing which one it is.
  QdStatementChain *chain = &try_;
  bool caught = false;
  for (;;) {
    QdSymbolType clause;
    QdParseStatus status;
    if (!ParseClauseBlock(point, ClauseBit(kQdSymbolTypeCatch) | ClauseBit(kQdSymbolTypeFinally),
                          kErrors, *chain, "try", kErrorTryLineEnd, clause, status))
      return status;
    if (clause == kQdSymbolTypeFinally) {
      chain = &finally_;
      continue;
    }
    QdTokenClass token_class;
    // caught is tested first, so a second "catch" fails before its name could overwrite
    // catchVariable_, the pointer the destructor deletes.
    if (caught || point.next(token_class) != kQdParseStatusNormal ||
        !QdParseIsPlainName(point, token_class) ||
        point.findOrCreateVariableWithValue(point.getTokenName(), kQdEmptyName,
                                            catchVariable_) != kQdParseStatusNormal)
      return QdParseFail(point, kErrorCatchName);
    caught = true;
    chain = &catch_;
  }
}

void QdTryStatement::exec(QdExecContext &ctx) {
  ctx.execTry(try_.first, catch_.first, finally_.first, catchVariable_, line, column);
}

QdParseStatus QdThrowStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (point.parseExpression(false, true, value_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorThrowValue);
  return kQdParseStatusNormal;
}

void QdThrowStatement::exec(QdExecContext &ctx) {
  QdAutoRef<QdStringRef> text;
  // A failed evaluation raises 592 and leaves without throwing the script's own text.
  if (!ctx.evalExprAsString(value_, kErrorThrowEval, &text)) return;
  ctx.execThrow(text);
}

// Turns the target into the execution status that exec sets later. The keywords are tried before
// the handler's name, so a handler named like one of them cannot be left by name.
QdParseStatus QdExitStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal) return QdParseFail(point, kErrorExitTarget);
  const QdKeywordEntry *row;
  if (point.lookup(kQdKeywordTableExitTargets, row) == kQdParseStatusNormal) {
    switch (row->which) {
      case 1:
        target_ = kQdExecStatusExitAll;
        return kQdParseStatusNormal;
      case 2:
        target_ = kQdExecStatusExitRepeat;
        return kQdParseStatusNormal;
      case 3:
        target_ = kQdExecStatusExitSwitch;
        return kQdParseStatusNormal;
      default:
        // The remaining entry, as in "exit to", needs a second word. That word must be entry 1,
        // the one accepted alone in the first case, and it leads to the same status.
        if (point.next(token_class) != kQdParseStatusNormal)
          return QdParseFail(point, kErrorExitToNothing);
        if (point.lookup(kQdKeywordTableExitTargets, row) != kQdParseStatusNormal ||
            row->which != 1)
          return QdParseFail(point, kErrorExitTarget);
        target_ = kQdExecStatusExitAll;
        return kQdParseStatusNormal;
    }
  }
  if (!NameIsHandlers(point)) return QdParseFail(point, kErrorExitTarget);
  target_ = kQdExecStatusExitHandler;
  return kQdParseStatusNormal;
}

QdParseStatus QdNextStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal) return QdParseFail(point, kErrorNextNothing);
  if (!point.tokenIs("repeat")) return QdParseFail(point, kErrorNextWord);
  return kQdParseStatusNormal;
}

QdParseStatus QdPassStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal || !NameIsHandlers(point))
    return QdParseFail(point, kErrorPassName);
  // getHandler() cannot be null here, because NameIsHandlers has just compared against its name.
  if (point.getHandler()->isPrivate()) return QdParseFail(point, kErrorPassPrivate);
  // The optional tail is looked for in two keyword tables. When either matches, the word after it
  // is consumed and exec sets kQdExecStatusPassAll instead of kQdExecStatusPass.
  if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeTo, 0) == kQdParseStatusNormal ||
      point.skipToken(kQdKeywordTableExitTargets, kQdSymbolTypeUndefined, 4) ==
          kQdParseStatusNormal) {
    if (point.next(token_class) != kQdParseStatusNormal) return QdParseFail(point, kErrorPassName);
    toTop_ = true;
  }
  return kQdParseStatusNormal;
}
