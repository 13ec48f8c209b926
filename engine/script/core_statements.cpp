// Parse and execution of put, get, return and do.
#include "engine/script/core_statements.h"

#include "engine/object/object.h"
#include "engine/script/chunk.h"
#include "engine/script/container.h"
#include "engine/script/debugger.h"
#include "engine/script/eval_calls.h"
#include "engine/script/eval_core_commands.h"
#include "engine/script/eval_result.h"
#include "engine/script/handler.h"
#include "engine/script/script_error_list.h"
#include "engine/script/statement_block.h"
#include "engine/script/var_ref.h"

namespace {

// Parse errors, reported through QdParseFail.
enum : uint16_t {
  kErrorDoScript = 83,
  kErrorDoLanguage = 84,
  kErrorGetValue = 147,
  kErrorPutDestination = 300,
  kErrorPutValue = 301,
  kErrorPutPreposition = 302,
  kErrorReturnValue = 351,
  kErrorDoTarget = 481,
  kErrorEditObject = 95,
  kErrorEditNoOf = 93,
  kErrorEditNoProperty = 94,
  kErrorEditAt = 536,
  kErrorReturnForHere = 573,
  kErrorReturnForWord = 574,
  kErrorIncludeFile = 514,
  kErrorAssertCondition = 538,
};

// Execution errors, raised with throwError or handed to an evaluation to raise when it fails.
enum : uint16_t {
  kExecErrorDoScript = 163,
  kExecErrorDoLanguage = 164,
  kExecErrorEditObject = 179,
  kExecErrorDoInBrowser = 702,
  kExecErrorEditAt = 799,
  kExecErrorDoTargetNotWidget = 881,
  kExecErrorGetValue = 223,
  kExecErrorPutConvert = 85,
  kExecErrorPutValue = 465,
  kExecErrorReturnValue = 511,
  kExecErrorIncludeUnavailable = 732,
  kExecErrorIncludeFile = 733,
  kExecErrorRequireUnavailable = 735,
};

// The output prepositions of put, after the chunk prepositions 1, 4 and 7.
enum : uint8_t {
  // The smallest of the output numbers. putEvaluated recognises an output by preposition_ >=
  // kPutHeader, so the others must stay above it, and all of them above 7.
  kPutHeader = 15,
  kPutNewHeader = 16,
  kPutContent = 17,
  kPutMarkup = 18,
  kPutBinary = 19,
  kPutCookie = 20,
};

// The value's bytes read as UTF-16 text, in place of the value.
bool ToUnicodeText(QdExecContext &ctx, QdExecValue &x_value) {
  QdAutoRef<QdValueRef> boxed;
  QdAutoRef<QdDataRef> data;
  QdAutoRef<QdStringRef> text;
  // Boxing takes the payload over, so x_value must not be released afterwards, neither on failure
  // nor when it is reset below.
  bool made = QdExecValueToValueRef(ctx, x_value.type, x_value.payload, &boxed) &&
              QdExecConvertToData(ctx, boxed, &data);
  if (made) {
    // UTF-16 units are two bytes long, so an odd last byte is dropped: 5 bytes are read as 4,
    // giving two units.
    uint32_t length = QdDataGetLength(data) & ~1u;
    made = QdStringCreateWithBytes(QdDataGetBytePtr(data), length, kQdStringEncodingUTF16, false,
                                   &text);
  }
  if (!made) {
    ctx.throwError(kExecErrorPutConvert);
    return false;
  }
  x_value = QdExecValue();
  x_value.type = kQdExecValueTypeStringRef;
  // take() moves the reference into x_value, which then owns the new string.
  x_value.payload.stringRef = text.take();
  return true;
}

// 1 is after and 4 is before; other numbers count as into, which covers 7 and the output numbers.
QdPutMode ModeOf(uint8_t preposition) {
  return preposition == 1 ? kQdPutAfter : preposition == 4 ? kQdPutBefore : kQdPutInto;
}

}  // namespace

// The parts are read in a fixed order: name, "for" path, "on" domain, value, "until" expiry. In
// 'put cookie "a" for "/x" with "v"' the domain and the expiry stay null, and execCookie supplies
// the empty string and 0 for them.
QdParseStatus QdPutStatement::parseCookie(QdScriptPoint &point) {
  preposition_ = kPutCookie;
  if (point.parseExpression(true, false, cookieName_) != kQdParseStatusNormal ||
      (QdParseSkipWord(point, "for") &&
       point.parseExpression(true, false, cookiePath_) != kQdParseStatusNormal) ||
      (QdParseSkipWord(point, "on") &&
       point.parseExpression(true, false, cookieDomain_) != kQdParseStatusNormal))
    return QdParseFail(point, kErrorPutValue);
  // The result is ignored, so the value may also follow without "with".
  QdParseSkipWord(point, "with");
  if (point.parseExpression(true, false, source_) != kQdParseStatusNormal ||
      (QdParseSkipWord(point, "until") &&
       point.parseExpression(true, false, cookieExpiry_) != kQdParseStatusNormal))
    return QdParseFail(point, kErrorPutValue);
  return kQdParseStatusNormal;
}

// Reads the special forms first and then the ordinary "put value into destination". Besides
// filling the operands it works out which shortcut exec may take, so the tests on the shape of the
// source and destination are made once, not at each execution.
QdParseStatus QdPutStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  // The two words may come in either order and be repeated. They are not put back, so without
  // "cookie" after them the statement is refused below.
  for (;;) {
    if (QdParseSkipWord(point, "secure")) {
      secure_ = true;
    } else if (QdParseSkipWord(point, "httponly")) {
      httpOnly_ = true;
    } else {
      break;
    }
  }
  if (QdParseSkipWord(point, "cookie")) return parseCookie(point);
  if (secure_ || httpOnly_) return QdParseFail(point, kErrorPutPreposition);
  // Keeps the position before "new", because only the word after it shows whether this is a header
  // or an ordinary value.
  QdScriptPoint before_new;
  before_new.initCopy(point);
  if (QdParseSkipWord(point, "new")) {
    if (QdParseSkipWord(point, "header")) {
      preposition_ = kPutNewHeader;
      if (point.parseExpression(false, true, source_) != kQdParseStatusNormal)
        return QdParseFail(point, kErrorPutValue);
      return kQdParseStatusNormal;
    }
    // "new" starts the value ("put new ..." as a word of it).
    point.assign(before_new);
  }
  // Read before the output words, as in "put unicode content x". A header or binary output refuses
  // it with 302.
  unicode_ = QdParseSkipWord(point, "unicode");
  static const struct {
    const char *word;
    uint8_t preposition;
  } kOutputs[] = {{"header", kPutHeader},
                  {"content", kPutContent},
                  {"markup", kPutMarkup},
                  {"binary", kPutBinary}};
  for (const auto &output : kOutputs) {
    if (!QdParseSkipWord(point, output.word)) continue;
    if (unicode_ && (output.preposition == kPutHeader || output.preposition == kPutBinary))
      return QdParseFail(point, kErrorPutPreposition);
    // Unlike "new", a matched output word is not put back: what follows it has to be the value.
    preposition_ = output.preposition;
    if (point.parseExpression(false, true, source_) != kQdParseStatusNormal)
      return QdParseFail(point, kErrorPutValue);
    return kQdParseStatusNormal;
  }
  if (point.parseExpression(false, true, source_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorPutValue);
  // With nothing after the value, destination_ stays null, which putEvaluated takes to mean the
  // message box.
  if (QdParseAtLineEnd(point)) return kQdParseStatusNormal;
  QdTokenClass token_class;
  const QdKeywordEntry *row;
  // Accepts just the three prepositions that ModeOf and the chunk understand; another preposition
  // of the table is an error.
  if (point.next(token_class) != kQdParseStatusNormal ||
      point.lookup(kQdKeywordTableFactors, row) != kQdParseStatusNormal ||
      row->type != kQdSymbolTypePreposition ||
      (row->which != 1 && row->which != 4 && row->which != 7))
    return QdParseFail(point, kErrorPutPreposition);
  preposition_ = static_cast<uint8_t>(row->which);
  if (QdParseSkipWord(point, "message") || QdParseSkipWord(point, "msg")) {
    QdParseSkipWord(point, "box");
    return kQdParseStatusNormal;
  }
  // The destination is a chunk written to: a variable, an element of one, or text in them.
  QdChunk *chunk = new QdChunk(true);
  // Handed to its owner before parsing, so a failed parse does not leak the chunk.
  destination_ = chunk;
  if (chunk->parse(point, false) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorPutDestination);
  if (!chunk->isWholeVariable()) return kQdParseStatusNormal;
  // Borrowed from the chunk that destination_ holds. The reference may still carry keys, which is
  // why getDimensions() is tested further down.
  wholeVariable_ = chunk->variable;
  // A literal text put after or before a variable is added as it stands, borrowed.
  QdValueRef constant = source_->getConstantValue();
  // Covers statements such as 'put "x" after v'. The text stays borrowed from the literal, so it
  // depends on source_ living as long as the statement does. A mutable string is left to the
  // general way.
  if (preposition_ != 7 && !unicode_ && constant != nullptr) {
    if (QdValueGetTypeCode(constant) == kQdValueTypeCodeName)
      constantText_ = QdNameGetString(static_cast<QdNameRef>(constant));
    else if (QdValueGetTypeCode(constant) == kQdValueTypeCodeString &&
             !QdStringIsMutable(static_cast<QdStringRef>(constant)))
      constantText_ = static_cast<QdStringRef>(constant);
  }
  joinedText_ = preposition_ != 7 && !unicode_ && source_->joinsTextIntoKey();
  QdVarRef *from = source_->getRootVarRef();
  // The source must be nothing but a variable without keys. "put a into b" sets sourceVariable_,
  // whereas "put a into b[1]" does not and falls to evaluatesIntoWhole_.
  if (preposition_ == 7 && !unicode_ && from == source_.get() && from->getDimensions() == 0 &&
      wholeVariable_->getDimensions() == 0)
    sourceVariable_ = from;
  // Excludes sourceVariable_, so exec has at most one of the two shortcuts to try.
  evaluatesIntoWhole_ = preposition_ == 7 && !unicode_ && sourceVariable_ == nullptr;
  return kQdParseStatusNormal;
}

// The operands are evaluated in the order value, name, expiry, path, domain. The first failure
// returns, so no cookie is set from a part of them.
void QdPutStatement::execCookie(QdExecContext &ctx) {
  QdAutoRef<QdStringRef> value, name, path, domain;
  uint32_t expiry = 0;
  if (!ctx.evalExprAsString(source_, kExecErrorPutValue, &value) ||
      !ctx.evalExprAsString(cookieName_, kQdExecErrorPutMessageBox, &name) ||
      !ctx.evalOptionalExprAsUInt(cookieExpiry_, 0, kQdExecErrorPutMessageBox, &expiry) ||
      !ctx.evalOptionalExprAsString(cookiePath_, kQdEmptyString, kQdExecErrorPutMessageBox,
                                    &path) ||
      !ctx.evalOptionalExprAsString(cookieDomain_, kQdEmptyString, kQdExecErrorPutMessageBox,
                                    &domain))
    return;
  QdExecEngineSetCookie(ctx, name, value, expiry, path, domain, secure_, httpOnly_);
}

// The joined text of the source put after or before the whole variable: native text that fits
// is added from the join's buffer, anything else the general way, with the same errors.
void QdPutStatement::execJoined(QdExecContext &ctx, QdVariable &whole) {
  QdKeyText text;
  QdValueRef joined = nullptr;
  // Success comes back in two shapes: joined stays null and the characters lie in text, or joined
  // carries a reference that has to be passed on or released here.
  if (!source_->evalKey(ctx, kExecErrorPutValue, text, &joined)) return;
  if (joined == nullptr) {
    if (!whole.modifyWithNativeChars(ctx, text.chars, text.length, ModeOf(preposition_)))
      ctx.setStatus(kQdExecStatusError);
    return;
  }
  // Wide or long text, or two data operands joined as bytes, as the join's value gives them.
  QdExecValue value;
  // Whatever is not a string is taken as data, so evalKey must not hand back another kind of
  // value.
  if (QdValueGetTypeCode(joined) == kQdValueTypeCodeString) {
    value.type = kQdExecValueTypeStringRef;
    value.payload.stringRef = static_cast<QdStringRef>(joined);
  } else {
    value.type = kQdExecValueTypeDataRef;
    value.payload.dataRef = static_cast<QdDataRef>(joined);
  }
  // On success the variable has taken the value over; on failure it is still held here and must be
  // released.
  if (!whole.setExecValue(ctx, value, kQdNoPath, ModeOf(preposition_))) {
    QdExecValueRelease(value);
    ctx.setStatus(kQdExecStatusError);
  }
}

// Tries the shortcut chosen by parse. If a plain variable cannot be found or does not hold a
// double, nothing has been changed yet and execGeneral does the whole work.
void QdPutStatement::exec(QdExecContext &ctx) {
  // Kept apart from the general put, so the most common one runs in a small frame.
  if (sourceVariable_ != nullptr) {
    // A number put from one whole variable into another: the double copied as the general
    // evaluation and store would leave it.
    QdVariable *from = sourceVariable_->findWholeVariable(ctx);
    // The destination is looked up only once the source has been found, so to being non-null also
    // proves that from is.
    QdVariable *to = from != nullptr ? wholeVariable_->findWholeVariable(ctx) : nullptr;
    if (to != nullptr && from->getExecValue().type == kQdExecValueTypeDouble) {
      to->storeDouble(ctx, from->getExecValue().payload.doubleValue);
      return;
    }
  } else if (evaluatesIntoWhole_) {
    // A number put into the whole variable is stored as setExecValue stores it, without the
    // call: a function's result or a sum put into a variable mostly ends here.
    QdExecValue value;
    source_->eval(ctx, value);
    // The error is tested before the type, because a failed evaluation must reach putEvaluated,
    // which releases the value and raises 465.
    if (!ctx.hasError() && value.type == kQdExecValueTypeDouble) {
      if (QdVariable *whole = wholeVariable_->findWholeVariable(ctx)) {
        whole->storeDouble(ctx, value.payload.doubleValue);
        return;
      }
    }
    putEvaluated(ctx, value);
    return;
  }
  execGeneral(ctx);
}

// Tries the cookie form, then the borrowed literal, then the joined text, and at last evaluates
// the source. The two text shortcuts need the whole variable to be found; when it is not, control
// falls through to the evaluation, with nothing stored so far.
void QdPutStatement::execGeneral(QdExecContext &ctx) {
  if (preposition_ == kPutCookie) {
    execCookie(ctx);
    return;
  }
  if (constantText_ != nullptr) {
    // The same edit the general way makes of the literal's value, without taking it.
    if (QdVariable *whole = wholeVariable_->findWholeVariable(ctx)) {
      if (!whole->modifyWithString(ctx, constantText_, kQdNoPath, ModeOf(preposition_)))
        ctx.setStatus(kQdExecStatusError);
      return;
    }
  }
  if (joinedText_) {
    if (QdVariable *whole = wholeVariable_->findWholeVariable(ctx)) {
      execJoined(ctx, *whole);
      return;
    }
  }
  QdExecValue value;
  // As evalExprAsExecValue, in place: every put starts here.
  source_->eval(ctx, value);
  putEvaluated(ctx, value);
}

// Owns the value from here on: each way out either hands it over or releases it. The caller may
// come with an error already set, so that is checked before the value is looked at.
void QdPutStatement::putEvaluated(QdExecContext &ctx, QdExecValue &value) {
  if (ctx.hasError()) {
    QdExecValueRelease(value);
    ctx.throwError(kExecErrorPutValue);
    return;
  }
  // ToUnicodeText has already used up the value and raised its error, so there is nothing left to
  // release.
  if (unicode_ && !ToUnicodeText(ctx, value)) return;
  // Must come before the test of destination_, which is set as well when the destination is a
  // whole variable.
  if (wholeVariable_ != nullptr) {
    // A number put into the whole variable is stored as setExecValue stores it, without the
    // call: a function's result or a sum put into a variable mostly ends here.
    if (value.type == kQdExecValueTypeDouble && ModeOf(preposition_) == kQdPutInto) {
      if (QdVariable *whole = wholeVariable_->findWholeVariable(ctx)) {
        whole->storeDouble(ctx, value.payload.doubleValue);
        return;
      }
    }
    if (!wholeVariable_->setExecValue(ctx, value, ModeOf(preposition_))) {
      QdExecValueRelease(value);
      ctx.setStatus(kQdExecStatusError);
    }
    return;
  }
  if (auto *chunk = static_cast<QdChunk *>(destination_.get())) {
    QdAutoRef<QdValueRef> boxed;
    // Boxing takes the value over, and boxed then releases it at the end of the block.
    if (!QdExecValueToValueRef(ctx, value.type, value.payload, &boxed)) return;
    // The chunk gets the raw preposition number, not a QdPutMode.
    chunk->putValue(ctx, preposition_, boxed);
    return;
  }
  // No destination is left but the message box or a server output. The value is boxed in place
  // because the message box takes a ValueRef.
  if (!QdExecValueBoxInPlace(value)) {
    QdExecValueRelease(value);
    ctx.throwError(kExecErrorPutConvert);
    return;
  }
  // Catches numbers 15 to 19; the cookie form, 20, has already left through execCookie.
  if (preposition_ >= kPutHeader) {
    // Headers, content and markup go to a server's response, which this engine never writes.
    QdExecValueRelease(value);
    ctx.throwError(kQdExecErrorPutMessageBox);
    return;
  }
  QdExecEnginePutIntoMessageBox(ctx, value.payload.valueRef, ModeOf(preposition_));
  // The message box call merely borrows the value, so it is released afterwards.
  QdExecValueRelease(value);
}

QdParseStatus QdGetStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (point.parseExpression(false, true, value_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorGetValue);
  return kQdParseStatusNormal;
}

void QdGetStatement::exec(QdExecContext &ctx) {
  QdExecValue value;
  // The value is handed to QdExecEngineGet and not released here.
  if (ctx.evalExprAsExecValue(value_, kExecErrorGetValue, value)) QdExecEngineGet(ctx, value);
}

// kind_ records the form: 0 for a plain return, 1 for "for value", 2 for "for error" and 3 for
// "with urlresult". A return with nothing after it leaves value_ null.
QdParseStatus QdReturnStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (QdParseAtLineEnd(point)) return kQdParseStatusNormal;
  if (point.parseExpression(false, true, value_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorReturnValue);
  QdVarRef *reference = value_->getRootVarRef();
  // Set when the expression is exactly one variable without keys, as in "return x"; "return x + 1"
  // leaves it null. It borrows from value_.
  if (reference == value_ && reference->getDimensions() == 0) wholeValue_ = reference;
  if (QdParseSkipWord(point, "with")) {
    if (!QdParseSkipWord(point, "urlresult") ||
        point.parseExpression(false, true, urlResult_) != kQdParseStatusNormal)
      return QdParseFail(point, kErrorReturnValue);
    kind_ = 3;
    return kQdParseStatusNormal;
  }
  if (!QdParseSkipWord(point, "for")) return kQdParseStatusNormal;
  QdHandler *handler = point.getHandler();
  // The "for" forms are refused outside a handler and in handler types other than message and
  // function.
  if (handler == nullptr ||
      (handler->getType() != kQdHandlerTypeMessage && handler->getType() != kQdHandlerTypeFunction))
    return QdParseFail(point, kErrorReturnForHere);
  if (QdParseSkipWord(point, "value")) {
    kind_ = 1;
  } else if (QdParseSkipWord(point, "error")) {
    kind_ = 2;
  } else {
    return QdParseFail(point, kErrorReturnForWord);
  }
  return kQdParseStatusNormal;
}

void QdReturnStatement::exec(QdExecContext &ctx) {
  // A number a whole variable holds, returned as the general evaluation returns it; kept apart
  // from the general return, so it runs in a small frame.
  if (kind_ == 0 && wholeValue_ != nullptr) {
    QdVariable *whole = wholeValue_->findWholeVariable(ctx);
    // A variable that holds something other than a double goes the general way, where it is
    // evaluated from the start.
    if (whole != nullptr && whole->getExecValue().type == kQdExecValueTypeDouble) {
      QdResultSetDouble(whole->getExecValue().payload.doubleValue);
      ctx.setStatus(kQdExecStatusReturn);
      return;
    }
  }
  execGeneral(ctx);
}

void QdReturnStatement::execGeneral(QdExecContext &ctx) {
  QdAutoRef<QdValueRef> value;
  if (value_ == nullptr) {
    // The shared empty string gets a reference of its own, since value releases one when it goes
    // out of scope.
    value = QdAutoRef<QdValueRef>::Retained(kQdEmptyString);
  } else {
    QdExecValue evaluated;
    if (!ctx.evalExprAsExecValue(value_, kExecErrorReturnValue, evaluated)) return;
    // A plain return of a computed number keeps it native in the result: the caller reads it
    // back as a number, and no number value is made for every call of a numeric function.
    if (kind_ == 0 && evaluated.type == kQdExecValueTypeDouble) {
      QdResultSetDouble(evaluated.payload.doubleValue);
      ctx.setStatus(kQdExecStatusReturn);
      return;
    }
    QdExecPayload boxed;
    // hasError is checked as well as the result, so an error left behind by the evaluation also
    // ends in 511 instead of a return.
    if (!ctx.convertToType(evaluated.type, evaluated.payload, kQdExecValueTypeValueRef, boxed) ||
        ctx.hasError()) {
      ctx.throwError(kExecErrorReturnValue);
      return;
    }
    // Adopts the reference that the conversion produced without adding one, unlike Retained above.
    value = QdAutoRef<QdValueRef>(boxed.valueRef);
  }
  if (kind_ == 3) {
    QdAutoRef<QdValueRef> url_result;
    if (!ctx.evalExprAsValue(urlResult_, kExecErrorReturnValue, &url_result)) return;
    if (!QdExecNetworkReturnWithUrlResult(value, url_result)) ctx.setStatus(kQdExecStatusError);
  } else if (kind_ == 1) {
    QdExecEngineReturnForValue(ctx, value);
  } else if (kind_ == 2) {
    QdExecEngineReturnForError(ctx, value);
  } else {
    QdExecEngineReturnValue(ctx, value);
  }
  // The return status is set last and only without an error, since setting it would hide the error
  // status.
  if (!ctx.hasError()) ctx.setStatus(kQdExecStatusReturn);
}

// Hook that runs a script inside a widget. It starts as null, and exec tests it before the call,
// so until it is set "do" with a widget target evaluates its operands and runs nothing.
void (*gScriptDoInWidget)(QdExecContext &ctx, QdStringRef script, QdObject *widget) = nullptr;

// After the script comes either "in" with the caller, the browser or an object, or a language. The
// branches exclude each other, so at most one of these fields is set by a parse.
QdParseStatus QdDoStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (point.parseExpression(false, true, script_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorDoScript);
  if (QdParseSkipWord(point, "in")) {
    if (QdParseSkipWord(point, "caller")) {
      inCaller_ = true;
    } else if (QdParseSkipWord(point, "browser")) {
      inBrowser_ = true;
    } else {
      target_ = new QdChunk(false);
      if (target_->parse(point, false) != kQdParseStatusNormal)
        return QdParseFail(point, kErrorDoTarget);
    }
    return kQdParseStatusNormal;
  }
  if (QdParseAtLineEnd(point)) return kQdParseStatusNormal;
  // "as" may be left out: whatever follows the script on the line is then read as the language.
  QdParseSkipWord(point, "as");
  if (point.parseExpression(false, true, language_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorDoLanguage);
  return kQdParseStatusNormal;
}

// The script text is evaluated first, before the target or the language, so its error comes before
// theirs. debug_ is tested before inCaller_ and wins when both are set.
void QdDoStatement::exec(QdExecContext &ctx) {
  QdAutoRef<QdStringRef> script;
  if (!ctx.evalExprAsString(script_, kExecErrorDoScript, &script)) return;
  if (target_ != nullptr) {
    QdObjectPtr widget;
    if (!static_cast<QdChunk *>(target_.get())->getObject(ctx, widget)) return;
    // The chunk may resolve to an object of another type; that is refused before the hook sees it.
    if (widget.object->getChunkType() != kQdChunkTypeWidget) {
      ctx.throwError(kExecErrorDoTargetNotWidget);
      return;
    }
    if (gScriptDoInWidget != nullptr) gScriptDoInWidget(ctx, script, widget.object);
  } else if (inBrowser_) {
    // There is no browser to run the script in.
    ctx.setLineAndColumn(0, 0);
    ctx.throwError(kExecErrorDoInBrowser);
  } else if (language_ != nullptr) {
    QdAutoRef<QdStringRef> language;
    if (!ctx.evalExprAsString(language_, kExecErrorDoLanguage, &language)) return;
    QdExecEngineDoAsAlternate(ctx, script, language);
  } else if (debug_) {
    QdExecDebuggingDebugDo(ctx, script, line, column);
  } else if (inCaller_) {
    QdExecEngineDoInCaller(ctx, script, line, column);
  } else {
    QdExecEngineDo(ctx, script, line, column);
  }
}

// Tries a leading word as the kind of assertion and falls back to a plain condition. "assert false
// x" gives kind_ 2 with the condition x; in "assert true" no expression follows the word, so the
// word itself becomes the condition.
QdParseStatus QdAssertStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  static const char *const kWords[] = {"true", "false", "success", "failure"};
  QdScriptPoint start;
  start.initCopy(point);
  for (uint32_t i = 0; i < 4; ++i) {
    if (!QdParseSkipWord(point, kWords[i])) continue;
    if (point.parseExpression(false, true, condition_) == kQdParseStatusNormal) {
      kind_ = i + 1;
      return kQdParseStatusNormal;
    }
    // The word alone is the expression ("assert true"): read it again as one.
    delete condition_;
    // Set to null so that the second reading starts with an empty pointer and the deleted
    // expression is not reached again.
    condition_ = nullptr;
    // Drops the errors reported by the failed attempt, as the second reading may well succeed.
    gParseErrors->clear();
    point.assign(start);
    // Leaves kind_ as it was, so the word now counts as a plain condition; the remaining words
    // need no try.
    break;
  }
  if (point.parseExpression(false, true, condition_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorAssertCondition);
  return kQdParseStatusNormal;
}

void QdAssertStatement::exec(QdExecContext &ctx) {
  bool truth = false;
  bool evaluated = ctx.evalExprIsTrue(condition_, 0, &truth);
  // A condition that fails to evaluate must not stop the script here. The status is reset, and the
  // failure reaches QdExecDebuggingAssert through evaluated.
  if (!evaluated) ctx.setStatus(kQdExecStatusNormal);
  QdExecDebuggingAssert(ctx, kind_, evaluated, truth);
}

QdParseStatus QdBreakpointStatement::parse(QdScriptPoint &point) {
  // Nothing more is read: the statement consists of its position, which exec passes on.
  initPoint(point);
  return kQdParseStatusNormal;
}

void QdBreakpointStatement::exec(QdExecContext &ctx) {
  QdExecDebuggingBreakpoint(ctx, line, column);
}

QdParseStatus QdIncludeStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (point.parseExpression(false, true, file_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorIncludeFile);
  return kQdParseStatusNormal;
}

void QdIncludeStatement::exec(QdExecContext &ctx) {
  QdAutoRef<QdStringRef> file;
  // The file expression is evaluated even though inclusion is refused, so an error in it is raised
  // instead of the refusal.
  if (!ctx.evalExprAsString(file_, kExecErrorIncludeFile, &file)) return;
  // Script files are included only by the server engine, which this one is not.
  ctx.throwError(require_ ? kExecErrorRequireUnavailable : kExecErrorIncludeUnavailable);
}

QdParseStatus QdLiteralTextStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  // The text is the current token itself, so no further token is read. The statement takes its own
  // reference, because the point moves on to other tokens.
  text_ = QdAutoRef<QdStringRef>::Retained(point.getTokenString());
  return kQdParseStatusNormal;
}

void QdLiteralTextStatement::exec(QdExecContext &ctx) {
  QdExecEngineLiteralText(ctx, text_);
}

// Accepts "edit the script of" an object, with "the" optional and "at" plus an expression allowed
// at the end.
QdParseStatus QdEditStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  QdParseSkipWord(point, "the");
  QdTokenClass token_class;
  const QdKeywordEntry *row;
  if (point.next(token_class) != kQdParseStatusNormal ||
      point.lookup(kQdKeywordTableFactors, row) != kQdParseStatusNormal ||
      row->type != kQdSymbolTypeProperty)
    return QdParseFail(point, kErrorEditNoProperty);
  if (!QdParseSkipWord(point, "of")) return QdParseFail(point, kErrorEditNoOf);
  // Owned by object_ before it is parsed, so a failure leaves nothing to free here.
  object_ = new QdChunk(false);
  if (object_->parse(point, false) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorEditObject);
  if (QdParseSkipWord(point, "at") &&
      point.parseExpression(false, true, at_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorEditAt);
  return kQdParseStatusNormal;
}

void QdEditStatement::exec(QdExecContext &ctx) {
  QdObjectPtr object;
  if (!static_cast<QdChunk *>(object_.get())->getObject(ctx, object)) {
    // The status left by the failed lookup is cleared first, so that 179 is raised from a normal
    // state.
    ctx.setStatus(kQdExecStatusNormal);
    ctx.throwError(kExecErrorEditObject);
    return;
  }
  QdAutoRef<QdValueRef> at;
  // Evaluated before lockMessages is changed, so this early return cannot leave messages unlocked.
  if (at_ != nullptr && !ctx.evalExprAsValue(at_, kExecErrorEditAt, &at)) return;
  // The editor is a script of the environment: it answers "editScript" even while messages
  // are locked.
  bool saved = gEngineSettings.lockMessages;
  gEngineSettings.lockMessages = false;
  // Lives on the stack, so it is valid for the length of the message call. Without "at" it stays
  // unused and null is passed instead of an empty parameter.
  QdParameter where;
  if (at_ != nullptr) where.setValue(at);
  object.object->message(QdNAME("editScript"), at_ != nullptr ? &where : nullptr);
  // Puts back the saved value instead of true, since messages may not have been locked before.
  gEngineSettings.lockMessages = saved;
}
