// The control structures at run time: statement chains, if, switch, the repeat forms, try
// with catch and finally; how statuses travel out of nested blocks and when loops end.
#include <math.h>

#include <vector>

#include "engine/script/debugger.h"
#include "engine/script/script.h"

namespace {

// Runs the control structures by handing statuses outward: a chain stops at the first statement
// that does not end Normal and returns that status, and the enclosing structure either absorbs it
// or leaves it in the context for the next level. Loops absorb NextRepeat and ExitRepeat, switch
// absorbs ExitSwitch, and try turns Error into its catch. execStatementList reports through its
// return value, so each caller has to store the result, which the loops do in LoopGoesOn. An abort
// travels apart from this, as an engine flag beside the status Normal, so chains and loops test
// both. The codes below are raised on top of a failure's own entry, one for each structure it
// leaves.
enum : uint16_t {
  kErrorIfCondition = 252,
  kErrorIfBody = 253,
  kErrorAbortKey = 488,
  kErrorRepeatCount = 489,
  kErrorRepeatBody = 490,
  kErrorRepeatCondition = 491,
  kErrorRepeatBound = 494,
  kErrorRepeatStep = 495,
  kErrorRepeatVariable = 496,
  kErrorSwitchValue = 585,
  kErrorSwitchCase = 586,
  kErrorSwitchBody = 587,
  kErrorRethrow = 603,
};

// The units of "repeat for each", by the Units keyword's number.
enum : uint32_t {
  kUnitByte = 1,
  // Has no branch of its own when text is split: it reaches the chunk iterator as the fallback
  // type, character.
  kUnitChar = 2,
  kUnitCodepoint = 3,
  kUnitCodeunit = 4,
  kUnitItem = 9,
  kUnitLine = 10,
  kUnitParagraph = 11,
  kUnitToken = 14,
  kUnitSentence = 15,
  kUnitWord = 16,
  kUnitTrueWord = 17,
  kUnitElement = 22,
  kUnitKey = 23,
};

// An index past the end gives null, which execStatementList runs as an empty chain.
QdStatement *StatementAt(QdStatement *first, uint32_t index) {
  for (; first != nullptr && index > 0; --index) first = first->next;
  return first;
}

// After one pass of a loop body: true to go on. The status is left as the loop must end.
// Inline: every pass of every loop ends here.
[[gnu::always_inline]] inline bool LoopGoesOn(QdExecContext &ctx, QdExecStatus result,
                                              uint16_t line, uint16_t column) {
  switch (result) {
    case kQdExecStatusNormal:
      // "Exit to top" arrives here as Normal with the flag set, so the status alone would let the
      // loop run on.
      if (QdExecAbortPending()) {
        ctx.setStatus(kQdExecStatusNormal);
        return false;
      }
      break;
    case kQdExecStatusNextRepeat:
      break;
    case kQdExecStatusExitRepeat:
      ctx.setStatus(kQdExecStatusNormal);
      return false;
    // Error, Pass and the other exits belong to an outer level, so the loop ends and hands them on
    // unchanged.
    default:
      ctx.setStatus(result);
      return false;
  }
  // Asked on every pass that would go on, after NextRepeat too, so that even a loop with an empty
  // body can be stopped. The error is reported at the position the context holds, normally that of
  // the last statement run.
  if (QdExecAbortRequested()) {
    ctx.throwError(kErrorAbortKey);
    return false;
  }
  ctx.setStatus(kQdExecStatusNormal);
  // The debugger sees the loop's own line before each further pass.
  if (QdDebugModeActive()) {
    ctx.debugTrace(line, column);
    if (QdExecAbortPending()) return false;
  }
  return true;
}

bool IsIntegerKey(QdNameRef key, int64_t *r_value) {
  QdStringRef text = QdNameGetString(key);
  uint32_t length = QdStringGetLength(text);
  // Eighteen characters at most, sign included, keep the value below 10^18. Neither the sum here
  // nor the difference of two keys in CollectPieces can then overflow an int64_t, whose limit is
  // about 9.2 * 10^18.
  if (length == 0 || length > 18) return false;
  int64_t value = 0;
  uint32_t i = 0;
  bool negative = QdStringGetCharAtIndex(text, 0) == '-';
  if (negative) {
    // A lone "-" is a name, not a number.
    if (length == 1) return false;
    i = 1;
  }
  for (; i < length; ++i) {
    char16_t c = QdStringGetCharAtIndex(text, i);
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *r_value = negative ? -value : value;
  return true;
}

// The chunks of sentences, true words, tokens and code points, as the text chunk iterators cut
// them.
bool SplitByIterator(QdExecContext &ctx, QdStringRef text, uint32_t unit,
                     std::vector<QdAutoRef<QdValueRef>> &r_pieces) {
  uint16_t chunk_type = unit == kUnitSentence   ? kQdChunkTypeSentence
                        : unit == kUnitTrueWord ? kQdChunkTypeTrueWord
                        : unit == kUnitToken    ? kQdChunkTypeToken
                        : unit == kUnitCodepoint ? kQdChunkTypeCodePoint
                                                 : kQdChunkTypeCharacter;
  QdTextChunkIterator *iterator =
      QdExecCreateTextChunkIterator(ctx, chunk_type, text, QdRangeMake(0, UINT32_MAX));
  if (iterator == nullptr) return false;
  // A flag instead of an early return, so that the iterator is deleted after a failed copy as
  // well.
  bool fine = true;
  while (fine && iterator->next()) {
    QdAutoRef<QdStringRef> piece;
    fine = QdStringCopySubstring(text, iterator->getChunk(), &piece);
    // The piece gives its reference to the vector, which releases it when the loop is over.
    if (fine) r_pieces.emplace_back(piece.take());
  }
  delete iterator;
  return fine;
}

// The words of a text one after another: runs of characters above the space. Native text is
// read from its characters directly; the bytes of the code page at or below the space are the
// characters at or below it.
class WordWalk {
 public:
  // The text is borrowed and, when native, read through a pointer into its storage, so the caller
  // must keep it alive and unchanged for the whole walk.
  explicit WordWalk(QdStringRef text) : text_(text), length_(QdStringGetLength(text)) {
    // The length is replaced by the one that belongs to the native pointer, since next() uses it
    // as the bound for reading through that pointer.
    if (QdStringIsNative(text)) native_ = QdStringGetNativeCharPtrAndLength(text, &length_);
  }

  // The next word's range; false after the last.
  bool next(QdRange &r_word) {
    while (next_ < length_ && isSpace(next_)) ++next_;
    // With "ab  cd" the first call gives offset 0, length 2; the second skips positions 2 and 3
    // and gives offset 4, length 2; the third starts at 6, the end, and returns false.
    uint32_t start = next_;
    while (next_ < length_ && !isSpace(next_)) ++next_;
    // Only spaces were left, so trailing space yields no empty word.
    if (next_ == start) return false;
    r_word = QdRange{start, next_ - start};
    return true;
  }

 private:
  bool isSpace(uint32_t i) const {
    // Where char is signed, bytes from 0x80 up would be negative without the cast and count as
    // spaces, cutting words at accented letters.
    if (native_ != nullptr) return static_cast<unsigned char>(native_[i]) <= ' ';
    return QdStringGetCharAtIndex(text_, i) <= ' ';
  }

  QdStringRef text_;
  const char *native_ = nullptr;
  uint32_t length_;
  uint32_t next_ = 0;
};

// The pieces of the text by one unit.
bool SplitText(QdExecContext &ctx, QdStringRef text, uint32_t unit,
               std::vector<QdAutoRef<QdValueRef>> &r_pieces) {
  uint32_t length = QdStringGetLength(text);
  // Takes the half-open range from start to end; equal bounds give an empty piece.
  auto add = [&](uint32_t start, uint32_t end) {
    QdAutoRef<QdStringRef> piece;
    if (!QdStringCopySubstring(text, QdRange{start, end - start}, &piece)) return false;
    r_pieces.emplace_back(piece.take());
    return true;
  };
  switch (unit) {
    case kUnitLine:
    case kUnitParagraph:
    case kUnitItem: {
      // Paragraphs are cut at the line delimiter, exactly like lines.
      QdStringRef delimiter = unit == kUnitItem ? ctx.getItemDelimiter() : ctx.getLineDelimiter();
      uint32_t width = QdStringGetLength(delimiter);
      uint32_t start = 0;
      // With the delimiter "," the text "a,,b" gives "a", empty and "b", while "a,b," gives only
      // "a" and "b": after the last delimiter start equals the length, so a trailing delimiter
      // adds no empty piece.
      while (start < length) {
        uint32_t found;
        // An empty delimiter is never searched for; the whole text becomes one piece, and start
        // then reaches the length and ends the loop.
        if (width == 0 ||
            !QdStringFirstIndexOf(text, delimiter, start, ctx.getStringOptions(), &found))
          found = length;
        if (!add(start, found)) return false;
        start = found + width;
      }
      return true;
    }
    case kUnitWord: {
      WordWalk words(text);
      QdRange word;
      while (words.next(word))
        if (!add(word.offset, word.offset + word.length)) return false;
      return true;
    }
    case kUnitCodeunit:
      // Cuts between UTF-16 units, so a character stored as a surrogate pair gives two pieces.
      for (uint32_t i = 0; i < length; ++i)
        if (!add(i, i + 1)) return false;
      return true;
    default:
      return SplitByIterator(ctx, text, unit, r_pieces);
  }
}

// The values "repeat for each" walks, fixed before the first pass.
bool CollectPieces(QdExecContext &ctx, QdValueRef value, uint32_t unit,
                   std::vector<QdAutoRef<QdValueRef>> &r_pieces) {
  if (unit == kUnitElement || unit == kUnitKey) {
    QdAutoRef<QdArrayRef> array;
    // A value that cannot become an array counts as having no elements: the loop makes no pass and
    // no error is raised.
    if (!ctx.convertToArray(value, false, &array)) return true;
    uintptr_t iterator = 0;
    QdNameRef key;
    QdValueRef element;
    // The elements are borrowed here, which holds because the array reference lives until the
    // function returns.
    std::vector<std::pair<int64_t, QdValueRef>> numbered;
    bool all_integers = true;
    while (QdArrayIterate(array, &iterator, &key, &element)) {
      // Pieces are first gathered in the array's own iteration order, which stands for keys and
      // for elements whose keys are not consecutive integers.
      r_pieces.emplace_back(QdValueRetain(unit == kUnitKey ? static_cast<QdValueRef>(key)
                                                           : element));
      int64_t number;
      if (all_integers && IsIntegerKey(key, &number)) {
        numbered.emplace_back(number, element);
      } else {
        // One key that is not an integer settles it for the whole array, so the remaining keys are
        // no longer parsed.
        all_integers = false;
      }
    }
    // Consecutive integer keys give the elements in key order.
    if (unit == kUnitElement && all_integers && !numbered.empty()) {
      int64_t smallest = numbered[0].first, largest = numbered[0].first;
      for (auto &entry : numbered) {
        smallest = entry.first < smallest ? entry.first : smallest;
        largest = entry.first > largest ? entry.first : largest;
      }
      // Keys 3, 1, 2 span 3 - 1 + 1 = 3, which equals their count, so the element of key 3 goes to
      // slot 3 - 1 = 2. Keys 1, 2, 4 span 4 with a count of 3 and keep the iteration order.
      if (largest - smallest + 1 == static_cast<int64_t>(numbered.size())) {
        r_pieces.clear();
        r_pieces.resize(numbered.size());
        for (auto &entry : numbered)
          r_pieces[static_cast<size_t>(entry.first - smallest)] =
              QdAutoRef<QdValueRef>::Retained(entry.second);
      }
    }
    return true;
  }
  if (unit == kUnitByte) {
    QdAutoRef<QdDataRef> data;
    if (!QdExecConvertToData(ctx, value, &data)) return false;
    const uint8_t *bytes = QdDataGetBytePtr(data);
    for (uint32_t i = 0; i < QdDataGetLength(data); ++i) {
      QdAutoRef<QdDataRef> byte;
      // Each piece is data of length one, not a number or a character.
      if (!QdDataCreateWithBytes(bytes + i, 1, &byte)) return false;
      r_pieces.emplace_back(byte.take());
    }
    return true;
  }
  QdAutoRef<QdStringRef> text;
  if (!ctx.convertToString(value, &text)) return false;
  return SplitText(ctx, text, unit, r_pieces);
}

// False when the variable refuses the value. Callers stop the loop on that before a pass, but
// ignore it when they only set the value the variable keeps after the loop.
bool SetLoopVariable(QdExecContext &ctx, QdVarRef *variable, QdValueRef value) {
  return variable->set(ctx, value, kQdPutInto);
}

// "repeat for each word": the words of an immutable copy of the text, fixed before the first
// pass like every unit's pieces, each made as its pass comes rather than all of them first.
void ExecRepeatForEachWord(QdExecContext &ctx, QdStatement *body, QdValueRef value,
                           QdVarRef *variable, uint16_t line, uint16_t column) {
  // The walk reads from the copy, so the body may change the variable the text came from without
  // disturbing the words still to come.
  QdAutoRef<QdStringRef> text, fixed;
  if (!ctx.convertToString(value, &text) || !QdStringCopy(text, &fixed)) {
    // Evaluating and converting may have moved the position, so it is set back to the repeat line
    // before the error is raised.
    ctx.setLineAndColumn(line, column);
    ctx.throwError(kErrorRepeatCount);
    return;
  }
  WordWalk words(fixed);
  QdRange word;
  if (!words.next(word)) {
    // Without a word the body never runs, and the variable is emptied instead of keeping its
    // earlier value.
    SetLoopVariable(ctx, variable, kQdEmptyString);
    return;
  }
  for (;;) {
    QdAutoRef<QdStringRef> piece;
    if (!QdStringCopySubstring(fixed, word, &piece)) {
      ctx.setLineAndColumn(line, column);
      ctx.throwError(kErrorRepeatCount);
      return;
    }
    if (!SetLoopVariable(ctx, variable, piece)) {
      ctx.setLineAndColumn(line, column);
      ctx.throwError(kErrorRepeatVariable);
      return;
    }
    bool goes_on = LoopGoesOn(ctx, ctx.execStatementList(body, kErrorRepeatBody), line, column);
    // After the last word the variable holds that word, whatever the body did.
    bool more = words.next(word);
    // This also applies when the body left the loop during the last word. Leaving at an earlier
    // word keeps whatever the body put in the variable.
    if (!more) SetLoopVariable(ctx, variable, piece);
    if (!goes_on || !more) return;
  }
}

}  // namespace

// Runs the chain and returns how it ended; an empty chain is Normal. With a code other than 0 a
// failure is offered to the debugger and gets an entry at the failing statement. Nesting stacks
// these: a failure in an if inside a repeat raises 253 at the inner statement, then 490 at the if.
QdExecStatus QdExecContext::execStatementList(QdStatement *first, uint16_t code) {
  QdStatement *statement = first;
  while (statement != nullptr) {
    if (QdDebugModeActive()) {
      debugTrace(statement->line, statement->column);
      if (QdExecAbortPending()) return kQdExecStatusNormal;
    }
    // Set before the statement runs, because every error it throws takes its position from the
    // context.
    setLineAndColumn(statement->line, statement->column);
    status_ = kQdExecStatusNormal;
    statement->exec(*this);
    QdExecStatus result = status_;
    // The outcome moves to a local so that the debugger offer and the next statement do not start
    // from a stale status.
    status_ = kQdExecStatusNormal;
    if (result == kQdExecStatusError) {
      // The debugger may have the failed statement run again.
      if (code != 0 && QdDebugOfferError(*this, statement->line, statement->column, code))
        continue;
      // An abort replaces the failure: the chain adds no entry and ends Normal, and the flag
      // unwinds the outer levels.
      if (QdExecAbortPending()) return kQdExecStatusNormal;
      // Code 0: the caller takes the failure as it stands (try statements).
      if (code != 0) {
        // Nested statements may have moved the position, and the chain's entry has to name this
        // statement.
        setLineAndColumn(statement->line, statement->column);
        throwError(code);
        // throwError has set Error; the return value carries the failure from here, and the caller
        // stores it.
        status_ = kQdExecStatusNormal;
      }
      return kQdExecStatusError;
    }
    // ExitRepeat, NextRepeat, Pass and the like skip the rest of the chain and are left to the
    // enclosing structure.
    if (result != kQdExecStatusNormal) return result;
    if (QdExecAbortPending()) return kQdExecStatusNormal;
    statement = statement->next;
  }
  return kQdExecStatusNormal;
}

void QdExecContext::execIf(QdExpression *condition, QdStatement *then_statements,
                           QdStatement *else_statements, uint16_t line, uint16_t column) {
  bool truth;
  if (!tryEvalExprAsBool(condition, line, column, kErrorIfCondition, &truth)) return;
  // A missing else is a null chain, which does nothing and ends Normal.
  status_ = execStatementList(truth ? then_statements : else_statements, kErrorIfBody);
}

void QdExecContext::execSwitch(QdExpression *value, QdExpression *const *cases,
                               const uint16_t *case_starts, uint16_t case_count,
                               int32_t default_start, QdStatement *statements, uint16_t line,
                               uint16_t column) {
  QdAutoRef<QdStringRef> selector;
  if (value != nullptr) {
    QdAutoRef<QdValueRef> evaluated;
    if (!tryEvalExprAsValue(value, line, column, kErrorSwitchValue, &evaluated)) return;
    if (!convertToString(evaluated, &selector)) {
      setLineAndColumn(line, column);
      throwError(kErrorSwitchValue);
      return;
    }
  } else {
    // Without a value each case is a condition, and the first one that evaluates to true is
    // chosen.
    selector = QdAutoRef<QdStringRef>::Retained(kQdTrueString);
  }
  int32_t start = default_start;
  // Cases are evaluated in order and only up to the first match, so side effects of later case
  // expressions do not happen.
  for (uint16_t i = 0; i < case_count; ++i) {
    QdAutoRef<QdValueRef> evaluated;
    QdAutoRef<QdStringRef> text;
    if (!tryEvalExprAsValue(cases[i], line, column, kErrorSwitchCase, &evaluated)) return;
    if (!convertToString(evaluated, &text)) {
      setLineAndColumn(line, column);
      throwError(kErrorSwitchCase);
      return;
    }
    // The texts are compared under the script's current options, so caseSensitive decides whether
    // "A" matches "a".
    if (QdStringIsEqualTo(selector, text, stringOptions_)) {
      start = case_starts[i];
      break;
    }
  }
  // A negative start means that no case matched and there is no default.
  if (start < 0) return;
  // All cases share one chain and a start is a position in it. With starts 0 and 2, matching the
  // second case skips two statements and runs from the third; matching the first runs on into the
  // second case's statements unless a break ends the chain.
  QdExecStatus result =
      execStatementList(StatementAt(statements, static_cast<uint32_t>(start)), kErrorSwitchBody);
  // Only the break stops here; an ExitRepeat or NextRepeat inside the switch must still reach the
  // surrounding loop.
  status_ = result == kQdExecStatusExitSwitch ? kQdExecStatusNormal : result;
}

void QdExecContext::execRepeatTimes(QdStatement *body, QdExpression *count, uint16_t line,
                                    uint16_t column) {
  QdAutoRef<QdValueRef> value;
  if (!tryEvalExprAsValue(count, line, column, kErrorRepeatCount, &value)) return;
  int32_t times;
  // The count is read once, before the first pass, so the body cannot change it. A real is
  // rounded, 2.5 to 3, and zero or a negative count runs nothing.
  if (!convertToInt(value, &times)) {
    setLineAndColumn(line, column);
    throwError(kErrorRepeatCount);
    return;
  }
  for (int32_t i = 0; i < times; ++i)
    if (!LoopGoesOn(*this, execStatementList(body, kErrorRepeatBody), line, column)) return;
}

void QdExecContext::execRepeatForever(QdStatement *body, uint16_t line, uint16_t column) {
  // Has no end condition of its own: only an exit, a failure or an abort seen by LoopGoesOn ends
  // it.
  while (LoopGoesOn(*this, execStatementList(body, kErrorRepeatBody), line, column)) {
  }
}

void QdExecContext::execRepeatUntil(QdStatement *body, QdExpression *condition, uint16_t line,
                                    uint16_t column) {
  for (;;) {
    bool truth;
    // Tested before each pass, the first included, so the body may not run at all. A failed
    // evaluation ends the loop just as a true condition does.
    if (!tryEvalExprAsBool(condition, line, column, kErrorRepeatCondition, &truth) || truth)
      return;
    if (!LoopGoesOn(*this, execStatementList(body, kErrorRepeatBody), line, column)) return;
  }
}

void QdExecContext::execRepeatWhile(QdStatement *body, QdExpression *condition, uint16_t line,
                                    uint16_t column) {
  for (;;) {
    bool truth;
    if (!tryEvalExprAsBool(condition, line, column, kErrorRepeatCondition, &truth) || !truth)
      return;
    // NextRepeat counts as going on, so it leads straight back to the condition.
    if (!LoopGoesOn(*this, execStatementList(body, kErrorRepeatBody), line, column)) return;
  }
}

void QdExecContext::execRepeatWithCounter(QdStatement *body, QdExpression *step,
                                          QdExpression *start, QdExpression *end,
                                          QdVarRef *variable, double direction, uint16_t line,
                                          uint16_t column) {
  double increment = direction;
  setLineAndColumn(line, column);
  // A step of 0 would never reach the end value.
  if (step != nullptr && (!evalExprAsDouble(step, kErrorRepeatStep, &increment) || increment == 0)) {
    // A failed evaluation has already raised the code; only the zero step still needs its entry.
    if (!hasError()) throwError(kErrorRepeatStep);
    return;
  }
  double first;
  if (!evalExprAsDouble(start, kErrorRepeatBound, &first)) return;
  QdExecValue counter;
  counter.type = kQdExecValueTypeDouble;
  // The variable starts one step early because each pass steps before it runs the body. For 1 to 3
  // it is stored as 0, the passes see 1, 2 and 3, and the next test finds 3 >= 3 and stops with
  // the variable at 3.
  counter.payload.doubleValue = first - increment;
  if (!trySetVarRefExecValue(variable, line, column, kErrorRepeatVariable, counter)) return;
  double last;
  setLineAndColumn(line, column);
  // The end is evaluated once, after the variable has been set, so an expression that uses the
  // variable sees the start less one step.
  if (!evalExprAsDouble(end, kErrorRepeatBound, &last)) return;
  for (;;) {
    double current;
    // A counter variable that still holds the double the loop stored is read and stepped in
    // place; anything the body put there goes the general way.
    QdVariable *whole = variable->findWholeVariable(*this);
    if (whole != nullptr && whole->getExecValue().type == kQdExecValueTypeDouble) {
      current = whole->getExecValue().payload.doubleValue;
      // The value tested is the one before the step, and the sign of the step chooses the
      // direction of the comparison. For 5 to 1 with step 1 the stored 4 is already >= 1, so no
      // pass runs.
      if (increment > 0 ? current >= last : current <= last) return;
      whole->storeDouble(*this, current + increment);
    } else {
      // The counter is read back from the variable on each pass, so a value assigned by the body
      // moves the loop; one that is not a number ends it with an error.
      if (!tryEvalVarRefAsNumber(variable, line, column, kErrorRepeatVariable, &current)) return;
      if (increment > 0 ? current >= last : current <= last) return;
      QdExecValue next;
      next.type = kQdExecValueTypeDouble;
      next.payload.doubleValue = current + increment;
      if (!trySetVarRefExecValue(variable, line, column, kErrorRepeatVariable, next)) return;
    }
    if (!LoopGoesOn(*this, execStatementList(body, kErrorRepeatBody), line, column)) return;
  }
}

// Kept out of line: it runs once per loop, and inlined into the repeat statement beside the
// counted loop it took registers that loop's counter needs on every pass.
[[gnu::noinline]] void QdExecContext::execRepeatForEach(QdStatement *body, QdExpression *container,
                                                        QdVarRef *variable, uint32_t unit,
                                                        uint16_t line, uint16_t column) {
  QdAutoRef<QdValueRef> value;
  if (!tryEvalExprAsValue(container, line, column, kErrorRepeatCount, &value)) return;
  if (unit == kUnitWord) {
    // Words are cut as the passes come, so a long text does not need every word in memory at once.
    ExecRepeatForEachWord(*this, body, value, variable, line, column);
    return;
  }
  std::vector<QdAutoRef<QdValueRef>> pieces;
  if (!CollectPieces(*this, value, unit, pieces)) {
    setLineAndColumn(line, column);
    throwError(kErrorRepeatCount);
    return;
  }
  if (pieces.empty()) {
    // For elements and keys the variable keeps its earlier value when there is nothing to walk;
    // for text and bytes it is emptied.
    if (unit != kUnitElement && unit != kUnitKey) SetLoopVariable(*this, variable, kQdEmptyString);
    return;
  }
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!SetLoopVariable(*this, variable, pieces[i])) {
      setLineAndColumn(line, column);
      throwError(kErrorRepeatVariable);
      return;
    }
    // The decision is held back until the variable has been set, so the last chunk is put back
    // even when the body left the loop.
    bool goes_on = LoopGoesOn(*this, execStatementList(body, kErrorRepeatBody), line, column);
    // After the last text chunk the variable holds that chunk, whatever the body did.
    if (i + 1 == pieces.size() && unit != kUnitElement && unit != kUnitKey)
      SetLoopVariable(*this, variable, pieces[i]);
    if (!goes_on) return;
  }
}

void QdExecContext::execTry(QdStatement *try_statements, QdStatement *catch_statements,
                            QdStatement *finally_statements, QdVarRef *catch_variable,
                            uint16_t line, uint16_t column) {
  // With no try statements nothing runs, the finally statements included.
  if (try_statements == nullptr) {
    status_ = kQdExecStatusNormal;
    return;
  }
  // Every path from here has to reach the decrement at the end, so do not add a return in between;
  // a depth left too high would make later failures count as caught.
  ++gTryDepth;
  QdExecStatus outcome = kQdExecStatusNormal;
  bool run_finally = true;
  // Code 0 keeps the chain from adding an entry or offering the failure to the debugger, so the
  // catch variable gets the error text as the failing statement left it.
  QdExecStatus result = execStatementList(try_statements, 0);
  if (result == kQdExecStatusError) {
    // The chain raised code 0 for the failing statement; the catch sees the entries before.
    if (catch_variable != nullptr) {
      QdAutoRef<QdStringRef> text;
      // The text must be copied before the list is cleared below.
      gExecErrors->copyText(&text);
      catch_variable->set(*this, text.get() != nullptr ? static_cast<QdValueRef>(text.get())
                                                       : kQdEmptyString,
                          kQdPutInto);
    }
    gExecErrors->clear();
    gParseErrors->clear();
    // Without catch statements this ends Normal, and the error is swallowed.
    result = execStatementList(catch_statements, 0);
    if (result == kQdExecStatusError) {
      // A failure in the catch statements ends the try at once; its entries stay.
      run_finally = false;
      outcome = kQdExecStatusError;
    } else if (result == kQdExecStatusPass) {
      // Pass in the catch throws the error again: the variable's present value, which the catch
      // may have edited, becomes the list's text, followed by an entry at the try's position.
      QdAutoRef<QdValueRef> value;
      QdAutoRef<QdStringRef> text;
      if (catch_variable != nullptr) {
        QdExecValue current;
        catch_variable->eval(*this, current);
        if (QdExecValueBoxInPlace(current)) value = QdAutoRef<QdValueRef>(current.payload.valueRef);
      }
      if (value.get() != nullptr && convertToString(value, &text)) {
        gExecErrors->setText(text, false);
      } else {
        gExecErrors->clear();
      }
      gExecErrors->add(kErrorRethrow, line, column, nullptr);
      outcome = kQdExecStatusError;
    } else if (result != kQdExecStatusNormal) {
      // An exit out of the catch is kept until the finally statements have run.
      outcome = result;
    } else {
      gExecErrors->clear();
    }
  } else if (result != kQdExecStatusNormal) {
    // ExitRepeat and the like from the try statements skip the catch, but still go through the
    // finally statements.
    outcome = result;
  } else {
    gExecErrors->clear();
  }
  if (run_finally) {
    QdExecStatus finally_result = execStatementList(finally_statements, 0);
    if (finally_result == kQdExecStatusError) {
      // A failure in the finally statements overrides whatever the try or catch ended with.
      outcome = kQdExecStatusError;
    } else if (finally_result != kQdExecStatusNormal) {
      // Any other status from the finally statements, ExitRepeat for example, drops a pending
      // error or exit together with its entries, and the try ends Normal. A finally that ends
      // Normal leaves the outcome as it was.
      gExecErrors->clear();
      outcome = kQdExecStatusNormal;
    }
  }
  --gTryDepth;
  status_ = outcome;
}

void QdExecContext::execExit(QdExecStatus target) {
  if (target == kQdExecStatusExitAll) {
    // The flag does the unwinding: the running chain sees it after this statement and returns
    // Normal, LoopGoesOn then ends the loop, and each outer chain stops in the same way.
    QdExecSetAbortPending(true);
    status_ = kQdExecStatusNormal;
    return;
  }
  status_ = target;
}
