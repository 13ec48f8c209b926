// Parse and execution of open, close, read and write. The grammar is shared by every target;
// execution reaches the routines of the targets this build serves.
#include "engine/syntax/stream_statements.h"

#include "engine/commands/commands.h"
#include "engine/exec/exec.h"
#include "engine/object/object.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"

namespace {

// Parses open, close, read and write for files, drivers, processes, sockets and printing, and
// passes the evaluated operands to the matching engine routine. Each parse looks the target word
// up in a keyword table and stores its code; exec branches on that code and answers "not
// supported" in the result for targets it has no routine for. An open whose word is no stream
// target becomes a nested go statement, and such a close takes a stack. File reads and writes, and
// process reads, share a small cache that spares converting an unchanged path to a name on each
// run.
enum : uint8_t {
  kOpenWithDialog = 1,
  kOpenDatagram = 2,
  kOpenAsSheet = 4,
  kOpenSecure = 8,
  kOpenVerify = 0x10,
  kOpenText = 0x20,
  kOpenElevated = 0x40,
};

// parse stores the code from the repeat forms table straight into form_, so these numbers must
// equal that table's.
enum : uint32_t { kFormFor = 2, kFormUntil = 5, kFormWithMessage = 7 };

// The result of reading one token and looking it up in a keyword table.
enum class Keyword { kNone, kFound, kOther };

// kOther leaves the unmatched token consumed, so a caller that wants it parsed another way must
// call backup first; after kNone there is nothing to give back. r_which is written on kFound
// alone.
Keyword NextKeyword(QdScriptPoint &point, QdKeywordTableId table, uint16_t *r_which) {
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal) return Keyword::kNone;
  const QdKeywordEntry *row = nullptr;
  if (point.lookup(table, row) != kQdParseStatusNormal || row == nullptr) return Keyword::kOther;
  *r_which = row->which;
  return Keyword::kFound;
}

// A unit word when one comes next; any other token is given back.
void ParseOptionalUnit(QdScriptPoint &point, uint32_t *x_unit) {
  uint16_t unit = 0;
  // x_unit keeps the caller's default unless a unit word is found.
  const Keyword word = NextKeyword(point, kQdKeywordTableUnits, &unit);
  if (word == Keyword::kFound)
    *x_unit = unit;
  else if (word == Keyword::kOther)
    point.backup();
}

// Records a parse error at the point and goes on.
void Record(QdScriptPoint &point, uint16_t code) {
  gParseErrors->addAt(code, point.getErrorLine(), point.getErrorColumn());
}

// The "from" address and the encoding of open need other flags and call parseExpression directly.
bool ParseExpression(QdScriptPoint &point, QdExpression *&r_expression) {
  return point.parseExpression(false, true, r_expression) == kQdParseStatusNormal;
}

void SkipMessageWord(QdScriptPoint &point) {
  QdParseSkipAnyWord(point, {"message", "msg", "box"});
}

// The refusal goes into the result and throws nothing, so the script carries on after the
// statement.
void NotSupported() {
  QdResultSetCString("not supported");
}

bool IsFileTarget(uint32_t target) {
  return target == kQdStreamTargetFile || target == kQdStreamTargetDriver;
}

// The encoding of open: binary, or a name of the encoding table that files can use.
bool EvalEncoding(QdExecContext &ctx, QdExpression *expression, bool text,
                  QdFileEncoding *r_encoding) {
  // Two failures are kept apart: the first code is for a name that cannot be evaluated or is not
  // an encoding, the second for a known encoding that has no file counterpart in the switch.
  constexpr uint16_t kErrorEncoding = 842, kErrorRefused = 843;
  if (expression == nullptr) {
    *r_encoding = text ? kQdFileEncodingText : kQdFileEncodingBinary;
    return true;
  }
  QdAutoRef<QdStringRef> name;
  if (!ctx.evalExprAsString(expression, kErrorEncoding, &name)) return false;
  // "binary" is tested ahead of the encoding table because it asks for the file mode without text
  // handling and is not looked up as an encoding.
  if (QdStringIsEqualToCString(name, "binary", kQdStringOptionCompareCaseless)) {
    *r_encoding = kQdFileEncodingBinary;
    return true;
  }
  QdStringEncoding encoding = kQdStringEncodingNative;
  if (!QdExecStringsParseEncodingName(name, &encoding)) {
    ctx.throwError(kErrorEncoding);
    return false;
  }
  switch (encoding) {
    case kQdStringEncodingNative: *r_encoding = kQdFileEncodingNative; return true;
    case kQdStringEncodingUTF8: *r_encoding = kQdFileEncodingUTF8; return true;
    case kQdStringEncodingUTF16: *r_encoding = kQdFileEncodingUTF16; return true;
    case kQdStringEncodingUTF16LE: *r_encoding = kQdFileEncodingUTF16LE; return true;
    case kQdStringEncodingUTF16BE: *r_encoding = kQdFileEncodingUTF16BE; return true;
    case kQdStringEncodingUTF32: *r_encoding = kQdFileEncodingUTF32; return true;
    case kQdStringEncodingUTF32LE: *r_encoding = kQdFileEncodingUTF32LE; return true;
    case kQdStringEncodingUTF32BE: *r_encoding = kQdFileEncodingUTF32BE; return true;
    default: ctx.throwError(kErrorRefused); return false;
  }
}

bool IsEndWord(QdStringRef text) {
  // The first character decides: text that begins with code 4 counts as the end even when more
  // follows it.
  return (QdStringGetLength(text) > 0 && QdStringGetCharAtIndex(text, 0) == 4) ||
         QdStringIsEqualToCString(text, "eof", kQdStringOptionCompareCaseless);
}

// A position after "at": code 4 or "eof" is the end; a number is a 1-based byte position for a
// read (negative: from the end) and a 0-based offset for a write. False when the text is no
// number.
bool ParsePosition(QdStringRef text, bool one_based, QdFilePosition *r_at) {
  if (IsEndWord(text)) {
    r_at->kind = QdFilePosition::kFromEnd;
    r_at->offset = 0;
    return true;
  }
  double number = 0;
  // The bounds keep the cast to int64_t defined, as that type ends near 9.22e18. Writing the test
  // as a negated "inside the range" also turns away NaN, for which both comparisons are false.
  if (!QdStringToDoubleStrict(text, &number) || !(number > -9.2e18 && number < 9.2e18))
    return false;
  // The cast drops a fraction toward zero, so "2.7" is position 2.
  const int64_t offset = int64_t(number);
  if (offset < 0) {
    // "-10" becomes offset -10 counted from the end, for reads and writes alike.
    r_at->kind = QdFilePosition::kFromEnd;
    r_at->offset = offset;
  } else {
    r_at->kind = QdFilePosition::kFromStart;
    // "at 5" gives offset 4 for a read and offset 5 for a write.
    r_at->offset = one_based ? offset - 1 : offset;
  }
  return true;
}

// The count a literal of up to nine decimal digits stands for (no leading zero, which octal
// reading would change), -1 for any other count.
int64_t ConstantCount(QdExpression *count) {
  // Lets a read with a plain literal count skip evaluating it on each run; -1 sends exec back to
  // the expression.
  QdValueRef constant = count != nullptr ? count->getConstantValue() : nullptr;
  const QdValueTypeCode code =
      constant != nullptr ? QdValueGetTypeCode(constant) : kQdValueTypeCodeNull;
  if (code != kQdValueTypeCodeString && code != kQdValueTypeCodeName) return -1;
  const QdStringRef text = code == kQdValueTypeCodeName
                               ? QdNameGetString(static_cast<QdNameRef>(constant))
                               : static_cast<QdStringRef>(constant);
  const uint32_t length = QdStringGetLength(text);
  // Nine digits reach 999999999 at most, which also fits the uint32_t that execStream casts to.
  // "0" alone passes, while "010" is left to the evaluator.
  if (length == 0 || length > 9 || (length > 1 && QdStringGetCharAtIndex(text, 0) == '0'))
    return -1;
  int64_t value = 0;
  for (uint32_t at = 0; at < length; ++at) {
    const char16_t unit = QdStringGetCharAtIndex(text, at);
    // A sign, a point, a space or an exponent makes the count non-constant here, even if it
    // evaluates to a number later.
    if (unit < '0' || unit > '9') return -1;
    // "120" builds up as 1, 12, 120.
    value = value * 10 + (unit - '0');
  }
  return value;
}

}  // namespace

// Reads an optional prefix word, the target, the name, then the "for", "with" and "without"
// clauses in that order. Printing returns early with a grammar of its own, and an unknown target
// hands the line to a go statement.
QdParseStatus QdOpenStatement::parse(QdScriptPoint &point) {
  constexpr uint16_t kErrorMode = 260, kErrorName = 261, kErrorNested = 262, kErrorFor = 263;
  constexpr uint16_t kErrorTarget = 264, kErrorMessage = 259, kErrorFormat = 483;
  constexpr uint16_t kErrorPrintFile = 484, kErrorOptions = 485, kErrorEncoding = 546;
  constexpr uint16_t kErrorBinaryEncoding = 547, kErrorLocal = 577, kErrorHost = 550;
  constexpr uint16_t kErrorHostWord = 551;
  initPoint(point);
  // At most one prefix is taken, so the secure, datagram and elevated flags are never set
  // together.
  if (QdParseSkipWord(point, "secure"))
    flags_ |= kOpenSecure;
  else if (QdParseSkipAnyWord(point, {"datagram", "datagrams"}))
    flags_ |= kOpenDatagram;
  else if (QdParseSkipWord(point, "elevated"))
    flags_ |= kOpenElevated;
  uint16_t target = 0;
  const Keyword found = NextKeyword(point, kQdKeywordTableStreamTargets, &target);
  if (found == Keyword::kNone) return QdParseFail(point, kErrorTarget);
  if (found == Keyword::kOther) {
    // go must see the word that was just tried as a target, so it is given back before the nested
    // parse.
    point.backup();
    go_ = QdNewStatement(kQdCommandIdGo);
    // Errors raised inside go are held back, leaving this statement's own code as the one
    // reported. The lock must be dropped before QdParseFail records it.
    ++gErrorLock;
    const QdParseStatus status = go_ != nullptr ? go_->parse(point) : kQdParseStatusError;
    --gErrorLock;
    return status == kQdParseStatusNormal ? status : QdParseFail(point, kErrorNested);
  }
  // mode_ packs two codes: the target in the low four bits and the open mode in the high four.
  // Target 3 with mode 2 would be 0x23, and exec takes them apart again.
  mode_ = static_cast<uint8_t>((mode_ & 0xF0) | (target & 0x0F));
  if (target == kQdStreamTargetPrinting) {
    if (!QdParseSkipWord(point, "to")) {
      if (QdParseSkipWord(point, "with")) {
        if (!QdParseSkipAnyWord(point, {"dialog", "dialogs", "error"})) {
          // The failed skip consumed nothing, so this gives back "with" itself and leaves it for
          // whatever reads the rest of the line. The "as" below is treated the same way.
          point.backup();
          return kQdParseStatusNormal;
        }
        flags_ |= kOpenWithDialog;
        if (QdParseSkipWord(point, "as")) {
          if (!QdParseSkipWord(point, "sheet")) {
            point.backup();
            return kQdParseStatusNormal;
          }
          flags_ |= kOpenAsSheet;
        }
      }
      return kQdParseStatusNormal;
    }
    QdTokenClass token_class;
    if (point.next(token_class) != kQdParseStatusNormal) return QdParseFail(point, kErrorFormat);
    // The token's name is retained because format_ must outlive the point's current token. A
    // non-null format_ is also what tells execPrinting that output goes to a file.
    format_.reset(static_cast<QdNameRef>(QdValueRetain(point.getTokenName())));
    if (!ParseExpression(point, name_)) return QdParseFail(point, kErrorPrintFile);
    if (QdParseSkipWord(point, "with")) {
      if (!QdParseSkipWord(point, "options") || !ParseExpression(point, options_))
        return QdParseFail(point, kErrorOptions);
    }
    return kQdParseStatusNormal;
  }
  // "from" is tried for sockets alone; for another target the word is not consumed here.
  if (target == kQdStreamTargetSocket && QdParseSkipWord(point, "from") &&
      point.parseExpression(true, false, localAddress_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorLocal);
  QdParseSkipWord(point, "to");
  if (!ParseExpression(point, name_)) return QdParseFail(point, kErrorName);
  // The clause is a mode, optionally preceded by either a text or binary word or an encoding
  // expression. Without it the high bits of mode_ keep their initial value.
  if (QdParseSkipWord(point, "for")) {
    uint16_t open_mode = 0;
    Keyword word = NextKeyword(point, kQdKeywordTableOpenModes, &open_mode);
    if (word == Keyword::kNone) return QdParseFail(point, kErrorFor);
    if (word == Keyword::kOther) {
      // The word was no mode, so it starts the encoding expression; a word from the mode table
      // must then follow.
      point.backup();
      if (point.parseExpression(true, false, encoding_) != kQdParseStatusNormal)
        return QdParseFail(point, kErrorEncoding);
      word = NextKeyword(point, kQdKeywordTableOpenModes, &open_mode);
      if (word != Keyword::kFound) return QdParseFail(point, kErrorMode);
      // An explicit encoding cannot be combined with the word that turns text handling off.
      if (open_mode == 7) return QdParseFail(point, kErrorBinaryEncoding);
    }
    // These two codes change just the text flag, so the mode proper has to be read from the next
    // word, replacing open_mode before it is packed.
    if (open_mode == 6 || open_mode == 7) {
      if (open_mode == 6)
        flags_ |= kOpenText;
      else
        flags_ &= static_cast<uint8_t>(~kOpenText);
      word = NextKeyword(point, kQdKeywordTableOpenModes, &open_mode);
      if (word == Keyword::kNone) return QdParseFail(point, kErrorFor);
      if (word == Keyword::kOther) return QdParseFail(point, kErrorMode);
    }
    // The low four bits are kept: a mode_ of 0x03 and an open_mode of 2 give 0x23.
    mode_ = static_cast<uint8_t>((mode_ & 0x0F) | (open_mode << 4));
  }
  if (QdParseSkipWord(point, "with")) {
    // "with verification" needs no action, since verification is switched off by "without" and not
    // on by "with". Any other word starts the callback message, after which "with verification"
    // may still follow.
    if (!QdParseSkipWord(point, "verification")) {
      SkipMessageWord(point);
      if (!ParseExpression(point, message_)) return QdParseFail(point, kErrorMessage);
      if (QdParseSkipWord(point, "with") && !QdParseSkipWord(point, "verification"))
        Record(point, kErrorMessage);
    }
    // The host is looked for inside the "with" clause, after the message or "verification".
    if (QdParseSkipWord(point, "for")) {
      if (!QdParseSkipWord(point, "host")) return QdParseFail(point, kErrorHostWord);
      if (!ParseExpression(point, host_)) return QdParseFail(point, kErrorHost);
    }
  }
  // No branch of parse sets kOpenVerify, so verification is on just when flags_ starts out with
  // it, and this clause clears it. Another word after "without" is recorded as an error although
  // parse still returns normally.
  if (QdParseSkipWord(point, "without")) {
    if (QdParseSkipWord(point, "verification"))
      flags_ &= static_cast<uint8_t>(~kOpenVerify);
    else
      Record(point, kErrorMessage);
  }
  return kQdParseStatusNormal;
}

void QdOpenStatement::exec(QdExecContext &ctx) {
  constexpr uint16_t kErrorName = 368, kErrorMessage = 367, kErrorLocal = 900, kErrorHost = 809;
  // A nested go runs in place of everything below, and it does so before the result is emptied.
  if (go_ != nullptr) {
    go_->exec(ctx);
    return;
  }
  QdResultClear();
  const uint32_t target = mode_ & 0x0F;
  if (target == kQdStreamTargetPrinting) {
    execPrinting(ctx);
    return;
  }
  if (IsFileTarget(target) || target == kQdStreamTargetProcess) {
    QdAutoRef<QdNameRef> name;
    QdFileEncoding encoding = kQdFileEncodingText;
    if (!ctx.evalExprAsName(name_, kErrorName, &name)) return;
    if (!EvalEncoding(ctx, encoding_, (flags_ & kOpenText) != 0, &encoding)) return;
    ctx.setLineAndColumn(line, column);
    const int32_t mode = mode_ >> 4;
    // The elevated flag has effect for processes alone; other targets ignore it.
    if (target == kQdStreamTargetProcess && (flags_ & kOpenElevated) != 0)
      QdExecFilesOpenElevatedProcess(ctx, name, mode, encoding);
    else if (target == kQdStreamTargetProcess)
      QdExecFilesOpenProcess(ctx, name, mode, encoding);
    else if (target == kQdStreamTargetDriver)
      QdExecFilesOpenDriver(ctx, name, mode, encoding);
    else
      QdExecFilesOpenFile(ctx, name, mode, encoding);
    return;
  }
  if (target != kQdStreamTargetSocket) {
    NotSupported();
    return;
  }
  QdAutoRef<QdNameRef> name, message, local, host;
  if (!ctx.evalExprAsName(name_, kErrorName, &name)) return;
  if (!ctx.evalOptionalExprAsNameOrNull(message_, kErrorMessage, &message)) return;
  // Local address and host fall back to the empty name when left out, whereas a missing message is
  // passed as null.
  if (!ctx.evalOptionalExprAsName(localAddress_, kQdEmptyName, kErrorLocal, &local)) return;
  if (!ctx.evalOptionalExprAsName(host_, kQdEmptyName, kErrorHost, &host)) return;
  ctx.setLineAndColumn(line, column);
  // The prefix flags exclude one another, so the order of these tests does not matter.
  // Verification is passed on for secure sockets alone.
  if ((flags_ & kOpenDatagram) != 0)
    QdExecNetworkOpenDatagramSocketTo(ctx, name, local, message, host);
  else if ((flags_ & kOpenSecure) != 0)
    QdExecNetworkOpenSecureSocketTo(ctx, name, local, message, host, (flags_ & kOpenVerify) != 0);
  else
    QdExecNetworkOpenSocketTo(ctx, name, local, message, host);
}

// open printing, with the print dialog first, or into a file of a type ("to pdf tFile").
void QdOpenStatement::execPrinting(QdExecContext &ctx) {
  constexpr uint16_t kErrorName = 368;
  ctx.setLineAndColumn(line, column);
  // No format means there was no "to" clause: the job goes to the printer, with the dialog first
  // if it was asked for.
  if (format_.get() == nullptr) {
    if ((flags_ & kOpenWithDialog) != 0)
      QdExecPrintingOpenPrintingWithDialog(ctx, (flags_ & kOpenAsSheet) != 0);
    else
      QdExecPrintingOpenPrinting(ctx);
    return;
  }
  QdAutoRef<QdStringRef> path;
  QdAutoRef<QdArrayRef> options;
  if (!ctx.evalExprAsString(name_, kErrorName, &path)) return;
  if (!ctx.evalOptionalExprAsArrayOrNull(options_, kErrorName, &options)) return;
  // Set again because the path and options were evaluated in between.
  ctx.setLineAndColumn(line, column);
  QdExecPrintingOpenPrintingToDestination(ctx, QdNameGetString(format_), path, options);
}

// The same word is tried as a stream target, then as a visual effect, and last as the start of a
// stack reference.
QdParseStatus QdCloseStatement::parse(QdScriptPoint &point) {
  constexpr uint16_t kErrorStack = 50, kErrorName = 51, kErrorNone = 52;
  initPoint(point);
  uint16_t target = 0;
  const Keyword found = NextKeyword(point, kQdKeywordTableStreamTargets, &target);
  if (found == Keyword::kNone) return QdParseFail(point, kErrorNone);
  if (found == Keyword::kFound) {
    target_ = target;
    // Printing is the one target that takes no name; for the others a name must parse, even where
    // exec will not use it.
    if (target == kQdStreamTargetPrinting) return kQdParseStatusNormal;
    if (!ParseExpression(point, name_)) return QdParseFail(point, kErrorName);
    return kQdParseStatusNormal;
  }
  const QdKeywordEntry *row = nullptr;
  // The word is still the current token after the failed target lookup, so this second lookup must
  // come before backup. On this route neither target_ nor stack_ is set.
  if (point.lookup(kQdKeywordTableVisualEffects, row) == kQdParseStatusNormal && row != nullptr) {
    QdParseSkipWord(point, "window");
    return kQdParseStatusNormal;
  }
  point.backup();
  stack_ = new QdChunk(false);
  if (stack_->parse(point, false) != kQdParseStatusNormal) return QdParseFail(point, kErrorStack);
  return kQdParseStatusNormal;
}

// The default target: the stack the chunk names, else the default stack.
void QdCloseStatement::closeStack(QdExecContext &ctx) {
  constexpr uint16_t kErrorNotStack = 108;
  ctx.setLineAndColumn(line, column);
  if (stack_ == nullptr) {
    QdExecInterfaceCloseDefaultStack(ctx);
    return;
  }
  QdObjectPtr found;
  // A failed lookup and an object that is no stack both end as null and raise the same error.
  QdStack *stack = stack_->getObject(ctx, found) ? QdObjectAsStack(found.object) : nullptr;
  if (stack == nullptr) {
    ctx.throwError(kErrorNotStack);
    return;
  }
  QdExecInterfaceCloseStack(ctx, stack);
}

void QdCloseStatement::exec(QdExecContext &ctx) {
  constexpr uint16_t kErrorName = 107;
  // These are the targets that have a close routine taking a name; the rest must be dealt with
  // before name_ is evaluated.
  const bool named = IsFileTarget(target_) || target_ == kQdStreamTargetSocket ||
                     target_ == kQdStreamTargetProcess;
  if (target_ == kQdStreamTargetPrinting) {
    ctx.setLineAndColumn(line, column);
    QdExecPrintingClosePrinting(ctx);
    return;
  }
  if (target_ == kQdStreamTargetDefault) {
    closeStack(ctx);
    return;
  }
  if (!named) {
    // Directories and codes from kQdStreamTargetStderr upward are passed over silently; the
    // remaining ones report "not supported".
    if (target_ != kQdStreamTargetDirectory && target_ < kQdStreamTargetStderr) NotSupported();
    return;
  }
  QdAutoRef<QdNameRef> name;
  if (!ctx.evalExprAsName(name_, kErrorName, &name)) return;
  // named has let through four targets, so the final else can be nothing but a socket.
  if (target_ == kQdStreamTargetFile)
    QdExecFilesCloseFile(ctx, name);
  else if (target_ == kQdStreamTargetDriver)
    QdExecFilesCloseDriver(ctx, name);
  else if (target_ == kQdStreamTargetProcess)
    QdExecFilesCloseProcess(ctx, name);
  else
    QdExecNetworkCloseSocket(ctx, name);
}

// Turns a path expression into a name, remembering the last path string and its name as a pair. A
// run that meets the same string object again returns the kept name without converting. path_
// holds its own reference, so that string's address cannot be reused for other text while it
// serves as the key. The caller receives a reference of its own on each successful route.
bool QdPathNameCache::eval(QdExecContext &ctx, QdExpression *expression, uint16_t code,
                           QdNameRef *r_name) {
  // A constant already has its name, so the cache would gain nothing; with an error pending the
  // ordinary evaluation decides.
  if (ctx.hasError() || expression->getConstantName() != nullptr)
    return ctx.evalExprAsName(expression, code, r_name);
  // A variable that still holds the path of the last run is looked at in place, uncopied.
  QdVarRef *ref = expression->getRootVarRef();
  // The two pointers are equal just when the whole expression is one variable reference; if the
  // variable is merely part of it, its value is not the path.
  QdVariable *variable = ref == expression ? ref->findWholeVariable(ctx) : nullptr;
  if (variable != nullptr && path_.get() != nullptr && variable->holdsValue(path_.get())) {
    *r_name = static_cast<QdNameRef>(QdValueRetain(name_.get()));
    return true;
  }
  QdExecValue value;
  expression->eval(ctx, value);
  // Only a string that cannot change under the same reference stands for its name.
  QdStringRef path = nullptr;
  // A mutable string could hold another path later at the same address, so it is neither matched
  // nor cached.
  if (!ctx.hasError() && QdExecValueTypeIsRef(value.type) && value.payload.valueRef != nullptr &&
      QdValueGetTypeCode(value.payload.valueRef) == kQdValueTypeCodeString &&
      !QdStringIsMutable(value.payload.stringRef))
    path = value.payload.stringRef;
  // Strings are compared by address, not by text. An equal path held in another string object
  // misses, is converted and takes over the cache.
  if (path != nullptr && path == path_.get()) {
    QdExecValueRelease(value);
    *r_name = static_cast<QdNameRef>(QdValueRetain(name_.get()));
    return true;
  }
  // Retained before the conversion, which takes over the value: no release follows it here, unlike
  // in the error branch. Without this reference the string might be gone when it is to be stored.
  if (path != nullptr) QdValueRetain(path);
  QdAutoRef<QdStringRef> kept(path);
  QdExecPayload converted;
  if (ctx.hasError()) {
    QdExecValueRelease(value);
  } else if (ctx.convertToType(value.type, value.payload, kQdExecValueTypeNameRef, converted) &&
             !ctx.hasError()) {
    *r_name = converted.nameRef;
    if (path != nullptr) {
      // The extra reference moves into path_, while the name needs a second one because the first
      // has gone to the caller. Both members change together, so the pair always matches.
      path_.reset(kept.take());
      name_.reset(static_cast<QdNameRef>(QdValueRetain(converted.nameRef)));
    }
    return true;
  }
  // Reached when either the evaluation or the conversion failed; the cached pair is left as it
  // was.
  ctx.throwError(code);
  return false;
}

// Reads the target and name, an optional position, the form word with its count or delimiter, a
// time limit and last a callback message. The message can also stand directly in place of the
// form.
QdParseStatus QdReadStatement::parse(QdScriptPoint &point) {
  constexpr uint16_t kErrorAt = 305, kErrorCount = 306, kErrorMessage = 307, kErrorName = 308;
  constexpr uint16_t kErrorTarget = 309, kErrorForm = 310, kErrorFrom = 311, kErrorFormWord = 312;
  constexpr uint16_t kErrorNoTarget = 313, kErrorTime = 449;
  initPoint(point);
  if (!QdParseSkipWord(point, "from")) return QdParseFail(point, kErrorFrom);
  uint16_t target = 0;
  const Keyword found = NextKeyword(point, kQdKeywordTableStreamTargets, &target);
  if (found == Keyword::kNone) return QdParseFail(point, kErrorNoTarget);
  if (found == Keyword::kOther) return QdParseFail(point, kErrorTarget);
  target_ = target;
  if (target_ != kQdStreamTargetStdin && !ParseExpression(point, name_))
    return QdParseFail(point, kErrorName);
  // "at" parses for any target, but execStream evaluates it for files and drivers alone.
  if (QdParseSkipWord(point, "at") && !ParseExpression(point, at_))
    return QdParseFail(point, kErrorAt);
  uint16_t form = 0;
  const Keyword form_word = NextKeyword(point, kQdKeywordTableRepeatForms, &form);
  if (form_word == Keyword::kNone) return QdParseFail(point, kErrorForm);
  if (form_word == Keyword::kOther) return QdParseFail(point, kErrorFormWord);
  // A message straight after the target leaves countOrUntil_ null. For a socket this becomes an
  // "until" read with a null delimiter; any other target keeps the message form, which execStream
  // answers with an error.
  if (form == kFormWithMessage) {
    SkipMessageWord(point);
    if (!ParseExpression(point, positionOrMessage_)) return QdParseFail(point, kErrorMessage);
    form_ = target_ == kQdStreamTargetSocket ? kFormUntil : kFormWithMessage;
    return kQdParseStatusNormal;
  }
  form_ = form;
  // "no" or "not", with an optional message word, leaves the operand null, so an "until" read gets
  // a null delimiter.
  if (QdParseSkipAnyWord(point, {"no", "not"})) {
    SkipMessageWord(point);
  } else if (!ParseExpression(point, countOrUntil_)) {
    return QdParseFail(point, kErrorCount);
  }
  if (form_ == kFormFor) {
    ParseOptionalUnit(point, &unit_);
    // Worked out once while parsing, so running the statement in a loop need not evaluate a
    // literal count again.
    constantCount_ = ConstantCount(countOrUntil_);
  }
  if (parseInTime(point, timeout_, timeUnit_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorTime);
  if (QdParseSkipWord(point, "with")) {
    SkipMessageWord(point);
    if (!ParseExpression(point, positionOrMessage_)) return QdParseFail(point, kErrorMessage);
  }
  return kQdParseStatusNormal;
}

void QdReadStatement::exec(QdExecContext &ctx) {
  constexpr uint16_t kErrorName = 368, kErrorForm = 472, kErrorTimeout = 473;
  constexpr uint16_t kErrorUntil = 476, kErrorCount = 478, kErrorMessage = 629;
  double timeout = 0;
  // A missing time limit becomes 4294967295, the largest 32-bit unsigned value. It is evaluated
  // before the result is emptied, so the expression can still read the old result.
  if (!ctx.evalOptionalExprAsDouble(timeout_, 4294967295.0, kErrorTimeout, &timeout)) return;
  QdResultClear();
  // Streams are read by execStream, which receives the time limit; the socket routines below take
  // none.
  if (IsFileTarget(target_) || target_ == kQdStreamTargetStdin ||
      target_ == kQdStreamTargetProcess) {
    execStream(ctx, timeout);
    return;
  }
  if (target_ != kQdStreamTargetSocket) {
    NotSupported();
    return;
  }
  QdAutoRef<QdNameRef> name, message;
  if (!ctx.evalExprAsName(name_, kErrorName, &name)) return;
  if (!ctx.evalOptionalExprAsNameOrNull(positionOrMessage_, kErrorMessage, &message)) return;
  ctx.setLineAndColumn(line, column);
  if (form_ == kFormFor) {
    uint32_t count = 0;
    if (!ctx.evalExprAsUInt(countOrUntil_, kErrorCount, &count)) return;
    QdExecNetworkReadFromSocketFor(ctx, name, count, unit_, message);
  } else if (form_ == kFormUntil) {
    QdAutoRef<QdStringRef> until;
    if (!ctx.evalOptionalExprAsStringOrNull(countOrUntil_, kErrorUntil, &until)) return;
    QdExecNetworkReadFromSocketUntil(ctx, name, until, message);
  } else {
    ctx.throwError(kErrorForm);
  }
}

// Reads from a file, driver, process or standard input. The operands are evaluated first, then
// form_ picks the counting or the delimiter routine and target_ the stream. Drivers share the file
// routines.
void QdReadStatement::execStream(QdExecContext &ctx, double timeout) {
  constexpr uint16_t kErrorName = 368, kErrorPosition = 471, kErrorForm = 472;
  constexpr uint16_t kErrorUntil = 476, kErrorCount = 478;
  const bool stdin_target = target_ == kQdStreamTargetStdin;
  QdAutoRef<QdNameRef> name;
  // Standard input has no name, and name_ is null for it, so it must not reach the cache.
  if (!stdin_target && !path_.eval(ctx, name_, kErrorName, &name)) return;
  QdFilePosition at;
  if (IsFileTarget(target_) && at_ != nullptr) {
    QdAutoRef<QdStringRef> position;
    if (!ctx.evalExprAsString(at_, kErrorPosition, &position)) return;
    // Reads count bytes from 1, hence true: "at 1" is offset 0.
    if (!ParsePosition(position, true, &at)) {
      // A position that is no number ends the read with a text in the result and throws nothing,
      // so a script has to check the result.
      QdResultSetCString("error seeking in file");
      return;
    }
  }
  ctx.setLineAndColumn(line, column);
  if (form_ == kFormFor) {
    // A constantCount_ of -1 turns into a huge number here for a moment; the next line replaces it
    // by evaluating the expression, or returns.
    uint32_t count = uint32_t(constantCount_);
    if (constantCount_ < 0 && !ctx.evalExprAsUInt(countOrUntil_, kErrorCount, &count)) return;
    if (stdin_target)
      QdExecFilesReadFromStdinFor(ctx, count, unit_, timeout, timeUnit_);
    else if (target_ == kQdStreamTargetProcess)
      QdExecFilesReadFromProcessFor(ctx, name, count, unit_, timeout, timeUnit_);
    else
      QdExecFilesReadFromFileFor(ctx, name, at, count, unit_, timeout, timeUnit_);
  } else if (form_ == kFormUntil) {
    QdAutoRef<QdStringRef> until;
    if (!ctx.evalOptionalExprAsStringOrNull(countOrUntil_, kErrorUntil, &until)) return;
    if (stdin_target)
      QdExecFilesReadFromStdinUntil(ctx, until, timeout, timeUnit_);
    else if (target_ == kQdStreamTargetProcess)
      QdExecFilesReadFromProcessUntil(ctx, name, until, timeout, timeUnit_);
    else
      QdExecFilesReadFromFileUntil(ctx, name, at, until, timeout, timeUnit_);
  } else {
    // Arrived at by a message form on a stream, or by a repeat form word that read has no use for.
    ctx.throwError(kErrorForm);
  }
}

// The data comes first, then the target. A position and a message share one node, so a statement
// holds one or the other.
QdParseStatus QdWriteStatement::parse(QdScriptPoint &point) {
  constexpr uint16_t kErrorOperand = 453, kErrorData = 454, kErrorName = 455;
  constexpr uint16_t kErrorTarget = 456, kErrorTo = 457, kErrorNoTarget = 458;
  initPoint(point);
  if (!ParseExpression(point, data_)) return QdParseFail(point, kErrorData);
  if (!QdParseSkipAnyWord(point, {"to", "into"})) return QdParseFail(point, kErrorTo);
  uint16_t target = 0;
  const Keyword found = NextKeyword(point, kQdKeywordTableStreamTargets, &target);
  if (found == Keyword::kNone) return QdParseFail(point, kErrorNoTarget);
  if (found == Keyword::kOther) return QdParseFail(point, kErrorTarget);
  target_ = target;
  // The two standard streams have no name, so name_ stays null for them.
  if (target_ != kQdStreamTargetStdout && target_ != kQdStreamTargetStderr &&
      !ParseExpression(point, name_))
    return QdParseFail(point, kErrorName);
  if (QdParseSkipWord(point, "at")) {
    if (!ParseExpression(point, positionOrMessage_)) return QdParseFail(point, kErrorOperand);
  } else if (QdParseSkipWord(point, "with")) {
    SkipMessageWord(point);
    // Marks positionOrMessage_ as a message; exec needs this to avoid reading it as a file
    // position.
    isMessage_ = true;
    if (!ParseExpression(point, positionOrMessage_)) return QdParseFail(point, kErrorOperand);
  }
  // Without one of these words unit_ keeps its default.
  if (QdParseSkipAnyWord(point, {"as", "in", "of", "for"})) ParseOptionalUnit(point, &unit_);
  return kQdParseStatusNormal;
}

// The data is evaluated for every target before the branch, then each target evaluates just the
// operands it uses. All evaluation failures share one code.
void QdWriteStatement::exec(QdExecContext &ctx) {
  constexpr uint16_t kErrorOperand = 629;
  QdResultClear();
  QdAutoRef<QdStringRef> data;
  if (!ctx.evalExprAsString(data_, kErrorOperand, &data)) return;
  if (target_ == kQdStreamTargetStdout || target_ == kQdStreamTargetStderr) {
    ctx.setLineAndColumn(line, column);
    if (target_ == kQdStreamTargetStdout)
      QdExecFilesWriteToStdout(ctx, data, unit_);
    else
      QdExecFilesWriteToStderr(ctx, data, unit_);
    return;
  }
  if (target_ == kQdStreamTargetProcess) {
    QdAutoRef<QdNameRef> name;
    if (!ctx.evalExprAsName(name_, kErrorOperand, &name)) return;
    ctx.setLineAndColumn(line, column);
    QdExecFilesWriteToProcess(ctx, name, data, unit_);
    return;
  }
  if (IsFileTarget(target_)) {
    QdAutoRef<QdNameRef> name;
    // Files and drivers go through the path cache, so a loop appending to one file converts its
    // path once; a process name is evaluated afresh on each run.
    if (!path_.eval(ctx, name_, kErrorOperand, &name)) return;
    QdFilePosition at;
    // A message given for a file is ignored, and at keeps its initial value when there is no
    // position.
    if (positionOrMessage_ != nullptr && !isMessage_) {
      QdAutoRef<QdStringRef> position;
      if (!ctx.evalExprAsString(positionOrMessage_, kErrorOperand, &position)) return;
      // Writes count from 0, hence false: "at 0" is the first byte, the place a read calls "at 1".
      if (!ParsePosition(position, false, &at)) {
        QdResultSetCString("error seeking in file");
        return;
      }
    }
    ctx.setLineAndColumn(line, column);
    QdExecFilesWriteToFile(ctx, name, data, unit_, at);
    return;
  }
  if (target_ != kQdStreamTargetSocket) {
    NotSupported();
    return;
  }
  QdAutoRef<QdNameRef> name, message;
  if (!ctx.evalExprAsName(name_, kErrorOperand, &name)) return;
  // A position given for a socket is not evaluated, and message then stays null.
  if (isMessage_ &&
      !ctx.evalOptionalExprAsNameOrNull(positionOrMessage_, kErrorOperand, &message))
    return;
  ctx.setLineAndColumn(line, column);
  QdExecNetworkWriteToSocket(ctx, name, data, message);
}

// Each factory makes a new node for its statement, so what a node keeps between runs, such as the
// cached path or the constant count, is not shared with other statements.
void QdSyntaxRegisterStreamStatements() {
  QdSyntaxRegisterStatement(kQdCommandIdOpen,
                            [](QdCommandId) -> QdStatement * { return new QdOpenStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdClose,
                            [](QdCommandId) -> QdStatement * { return new QdCloseStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdRead,
                            [](QdCommandId) -> QdStatement * { return new QdReadStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdWrite,
                            [](QdCommandId) -> QdStatement * { return new QdWriteStatement; });
}
