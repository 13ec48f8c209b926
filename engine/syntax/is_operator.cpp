// The parse and evaluation of "is" in its forms, and of "begins with" and "ends with".
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"
#include "engine/script/script.h"
#include "engine/syntax/engine_functions.h"
#include "engine/syntax/operators.h"
#include "engine/syntax/pasteboard_keys.h"
#include "foundation/api/auto_ref.h"

namespace {

// Codes that Fail records at the point where parsing stopped. Which one is used depends on the
// word that was absent or wrong; kParseErrorNoWith belongs to "begins with" and "ends with".
enum : uint16_t {
  kParseErrorNoAmongChunk = 203,
  kParseErrorBadValueType = 204,
  kParseErrorNoIsOperand = 205,
  kParseErrorNoValueType = 206,
  kParseErrorNoWith = 473,
  kParseErrorNoStrictlyType = 562,
  kParseErrorNoBinaryString = 563,
  kParseErrorBadStrictlyType = 564,
};

// Value-type words (the rows of the value-type table, and the strictly forms).
enum : uint32_t {
  // parse compares these with row->which and copies that value into valueType, so they must agree
  // with the value-type table. Zero is the article row and is not stored as a tested type, which
  // leaves a zero valueType free to mean "no type test" in the equality forms and "nothing" in the
  // strictly forms.
  kTypeArticle = 0,
  kTypeAmong = 1,
  kTypeColor = 2,
  kTypeDate = 3,
  kTypeInteger = 4,
  kTypeBoolean = 5,
  kTypeNumber = 6,
  kTypePoint = 7,
  kTypeRect = 8,
  kTypeArray = 9,
  kTypeAscii = 10,
  kTypeString = 11,
  kTypeBinaryString = 12,
  kTypeReal = 13,
};

// Chunk types with a path of their own. Keys and bytes have branches in evalAmong, while chars is
// turned into the "in" form by parseAmong.
constexpr uint32_t kChunkKeys = 74;
constexpr uint32_t kChunkChars = 68;
constexpr uint32_t kChunkBytes = 71;

// Returns the error status so that a caller can record the error and leave in one return
// statement.
QdParseStatus Fail(QdScriptPoint &point, uint16_t code) {
  gParseErrors->addAtPoint(code, point);
  return kQdParseStatusError;
}

// The next token's value-type row, or null.
const QdKeywordEntry *ValueTypeRow(QdScriptPoint &point) {
  // Works on the token the caller has already read with point.next. The lookup consumes nothing,
  // which lets parse try the factor table and then this one on the same word.
  const QdKeywordEntry *row = nullptr;
  if (point.lookup(kQdKeywordTableValueTypes, row) != kQdParseStatusNormal) return nullptr;
  return row;
}

// After an error r_value is left untouched, so callers whose helpers report failure through ctx
// may call this without checking first. The bits are cleared before the bool is written so that
// the rest of the payload holds no leftovers.
void StoreResult(QdExecContext &ctx, bool result, QdExecValue &r_value) {
  if (ctx.hasError()) return;
  r_value.payload.bits = 0;
  r_value.payload.boolValue = result;
  r_value.type = kQdExecValueTypeBool;
}

// The text unit of a plural chunk word of the among form; false for words without one.
bool TextUnitOfChunk(uint32_t chunk_type, QdTextUnit &r_unit) {
  // When this returns false r_unit is not set, so the caller must test the return before using it.
  // Numbers 68, 71 and 74 are absent because chars, bytes and keys do not come this way.
  switch (chunk_type) {
    case 61:
      r_unit = kQdTextUnitLine;
      return true;
    case 62:
      r_unit = kQdTextUnitParagraph;
      return true;
    case 63:
      r_unit = kQdTextUnitSentence;
      return true;
    case 64:
      r_unit = kQdTextUnitItem;
      return true;
    case 65:
      r_unit = kQdTextUnitWord;
      return true;
    case 66:
      r_unit = kQdTextUnitTrueWord;
      return true;
    case 67:
      r_unit = kQdTextUnitToken;
      return true;
    case 69:
      r_unit = kQdTextUnitCodepoint;
      return true;
    case 70:
      r_unit = kQdTextUnitCodeunit;
      return true;
    default:
      return false;
  }
}

}  // namespace

// Chooses form, and valueType or chunkType where needed, from the words after "is". The type tests
// end with kQdParseStatusOperatorComplete, as their words leave no further operand to read; the
// forms that relate a left operand to a right one end with kQdParseStatusNormal.
QdParseStatus QdIsOperator::parse(QdScriptPoint &point, bool) {
  initPoint(point);
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal) return Fail(point, kParseErrorNoIsOperand);
  // The negation is recorded at once as kFormNotEqual, and the in, within, among and strictly
  // branches replace it with their own negated form. Type tests keep it: "is not a number" ends
  // with kFormNotEqual and valueType 6, and evalTypeTest inverts its answer because of that form.
  bool negated = point.tokenIs("not") || point.tokenIs("no");
  if (negated) {
    form = kFormNotEqual;
    if (point.next(token_class) != kQdParseStatusNormal) return Fail(point, kParseErrorNoIsOperand);
  }
  if (point.tokenIs("strictly")) return parseStrictly(point, negated);
  // A token that is not a word already starts the right operand, so it is put back and the form
  // stays an equality.
  if (token_class != kQdTokenClassIdentifier) {
    point.backup();
    return kQdParseStatusNormal;
  }
  const QdKeywordEntry *row = nullptr;
  // The factor table is tried before the value types. Of its words, "in" and "within" belong to
  // the operator; another one begins the right operand and must be put back.
  if (point.lookup(kQdKeywordTableFactors, row) == kQdParseStatusNormal) {
    if (row->type == kQdSymbolTypeIn) {
      form = negated ? kFormNotIn : kFormIn;
      // The "in" form changes the operator's rank while parsing; "within" and the equality forms
      // keep the rank they had.
      rank = 8;
    } else if (point.tokenIs("within")) {
      form = negated ? kFormNotWithin : kFormWithin;
    } else {
      point.backup();
    }
    return kQdParseStatusNormal;
  }
  row = ValueTypeRow(point);
  // A word in neither table, such as a variable's name, is the start of the right operand: "x is
  // tName" puts tName back and remains an equality.
  if (row == nullptr) {
    point.backup();
    return kQdParseStatusNormal;
  }
  switch (row->which) {
    case kTypeArticle:
      if (point.next(token_class) != kQdParseStatusNormal)
        return Fail(point, kParseErrorNoValueType);
      // After an article a type must follow, so a second article or "among" is refused here. That
      // also keeps valueType from being stored as 0, which eval would read as an ordinary
      // comparison.
      row = ValueTypeRow(point);
      if (row == nullptr || row->which == kTypeArticle || row->which == kTypeAmong)
        return Fail(point, kParseErrorBadValueType);
      // This type is written with two words, so "string" is required after it. The same check
      // stands below for the form without an article.
      if (row->which == kTypeAscii &&
          (point.next(token_class) != kQdParseStatusNormal || !point.tokenIs("string")))
        return Fail(point, kParseErrorBadValueType);
      valueType = row->which;
      return kQdParseStatusOperatorComplete;
    case kTypeAmong:
      return parseAmong(point, negated);
    case kTypeAscii:
      if (point.next(token_class) != kQdParseStatusNormal || !point.tokenIs("string"))
        return Fail(point, kParseErrorBadValueType);
      valueType = kTypeAscii;
      return kQdParseStatusOperatorComplete;
    // A type word that gets here without an article is an error; it is not put back as an operand.
    default:
      return Fail(point, kParseErrorNoValueType);
  }
}

// Accepts "nothing" directly, or a value-type word followed by one of the strict types. The
// operator is then complete, and evalStrictly finds the value on the right.
QdParseStatus QdIsOperator::parseStrictly(QdScriptPoint &point, bool negated) {
  form = negated ? kFormNotStrictly : kFormStrictly;
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal)
    return Fail(point, kParseErrorNoStrictlyType);
  if (point.tokenIs("nothing")) {
    valueType = 0;
    return kQdParseStatusOperatorComplete;
  }
  // The word here only has to be in the value-type table; the type is decided by the word after
  // it.
  if (ValueTypeRow(point) == nullptr) return Fail(point, kParseErrorNoStrictlyType);
  if (point.next(token_class) != kQdParseStatusNormal)
    return Fail(point, kParseErrorBadStrictlyType);
  // "logical" is a second spelling of "boolean", and "nothing" appears again so that it may also
  // follow an article. Types outside this list, such as date or color, end in
  // kParseErrorBadStrictlyType.
  static const struct {
    const char *word;
    uint32_t type;
  } kWords[] = {{"nothing", 0},        {"boolean", kTypeBoolean}, {"logical", kTypeBoolean},
                {"array", kTypeArray}, {"string", kTypeString},   {"integer", kTypeInteger},
                {"real", kTypeReal}};
  // The two-word type is read apart from the table, which matches one word per row and gives
  // "string" alone a different type.
  if (point.tokenIs("binary")) {
    if (point.next(token_class) != kQdParseStatusNormal || !point.tokenIs("string"))
      return Fail(point, kParseErrorNoBinaryString);
    valueType = kTypeBinaryString;
    return kQdParseStatusOperatorComplete;
  }
  for (const auto &entry : kWords) {
    if (point.tokenIs(entry.word)) {
      valueType = entry.type;
      return kQdParseStatusOperatorComplete;
    }
  }
  return Fail(point, kParseErrorBadStrictlyType);
}

// Reads "[the] <chunks or keys> [of]" after "among" and leaves the point at the container. It sets
// chunkType and also form, since chars do not use the among form.
QdParseStatus QdIsOperator::parseAmong(QdScriptPoint &point, bool negated) {
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal) return Fail(point, kParseErrorNoAmongChunk);
  if (point.tokenIs("the") && point.next(token_class) != kQdParseStatusNormal)
    return Fail(point, kParseErrorNoAmongChunk);
  const QdKeywordEntry *row = nullptr;
  if (point.lookup(kQdKeywordTableFactors, row) != kQdParseStatusNormal)
    return Fail(point, kParseErrorNoAmongChunk);
  // "keys" is a function in the factor table, not a plural chunk, so it is mapped by hand to a
  // chunk type that evalAmong recognizes.
  if (row->type == kQdSymbolTypePluralChunk)
    chunkType = row->which;
  else if (row->type == kQdSymbolTypeFunction && row->which == kQdFunctionIdKeys)
    chunkType = kChunkKeys;
  else
    return Fail(point, kParseErrorNoAmongChunk);
  // Chars are answered by the containment test, so "ab" is among the chars of "cabs": kFormIn asks
  // whether the whole holds the part, not whether the part is a single character.
  if (chunkType == kChunkChars)
    form = negated ? kFormNotIn : kFormIn;
  else
    form = negated ? kFormNotAmong : kFormAmong;
  // "of" is optional. A different word is put back, as it begins the container.
  if (point.next(token_class) == kQdParseStatusNormal &&
      point.lookup(kQdKeywordTableFactors, row) == kQdParseStatusNormal &&
      row->type == kQdSymbolTypeOf)
    return kQdParseStatusNormal;
  point.backup();
  return kQdParseStatusNormal;
}

// Failure arrives in two ways. Some helpers return false and eval leaves at once; evalTypeTest and
// evalAmong return nothing, so their errors are caught by StoreResult's check of ctx. In both
// cases r_value stays unwritten.
void QdIsOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  bool result = false;
  switch (form) {
    case kFormEqual:
    case kFormNotEqual:
      // A type was named, so this is "is a <type>" and not a comparison. "strictly nothing" also
      // has valueType 0, but its form sends it to evalStrictly.
      if (valueType != 0) {
        evalTypeTest(ctx, result);
        break;
      }
      // A literal of plain text on the right takes the shorter path; null means that both operands
      // must be evaluated as values and compared in full.
      if (QdStringRef text = plainTextOperand(ctx)) {
        if (!evalTextEquality(ctx, text, result)) return;
        break;
      }
      {
        QdAutoRef<QdValueRef> a, b;
        if (!ctx.evalExprAsValue(left, 198, &a) || !ctx.evalExprAsValue(right, 199, &b)) return;
        if (form == kFormEqual)
          QdExecLogicEvalIsEqualTo(ctx, a, b, result);
        else
          QdExecLogicEvalIsNotEqualTo(ctx, a, b, result);
      }
      break;
    case kFormIn:
    case kFormNotIn: {
      QdAutoRef<QdStringRef> part, whole;
      if (!ctx.evalExprAsString(left, 268, &part) || !ctx.evalExprAsString(right, 269, &whole))
        return;
      // The routines take the whole first and the part second, the reverse of the order in "part
      // is in whole".
      if (form == kFormIn)
        QdExecStringsEvalContains(ctx, whole, part, &result);
      else
        QdExecStringsEvalDoesNotContain(ctx, whole, part, &result);
      break;
    }
    case kFormAmong:
    case kFormNotAmong:
      evalAmong(ctx, result);
      break;
    case kFormWithin:
    case kFormNotWithin: {
      QdPoint point;
      QdRectangle rectangle;
      if (!ctx.evalExprAsPoint(left, 268, &point) ||
          !ctx.evalExprAsRectangle(right, 269, &rectangle))
        return;
      if (form == kFormWithin)
        QdExecInterfaceEvalIsWithin(ctx, point, rectangle, result);
      else
        QdExecInterfaceEvalIsNotWithin(ctx, point, rectangle, result);
      break;
    }
    case kFormStrictly:
    case kFormNotStrictly:
      if (!evalStrictly(ctx, result)) return;
      break;
    default:
      return;
  }
  StoreResult(ctx, result, r_value);
}

namespace {

// Bits of operandForm_. kOperandsFound says the look has been done, whatever it found: 1 means the
// general way, 3 (1 + 2) plain text on the right, and 7 (1 + 2 + 4) plain text with the result
// function on the left.
enum : uint8_t {
  kOperandsFound = 1,
  kOperandPlainText = 2,
  kOperandTheResult = 4,
};

// Looks for the digits 0 to 9 anywhere in the text, a cheap refusal before a conversion is tried.
// Text such as "v2" is turned away too, and is merely compared the general way.
bool HasDigit(QdStringRef text) {
  const uint32_t length = QdStringGetLength(text);
  for (uint32_t at = 0; at < length; ++at) {
    const char16_t unit = QdStringGetCharAtIndex(text, at);
    if (unit >= '0' && unit <= '9') return true;
  }
  return false;
}

}  // namespace

// The right operand when it is a literal of plain text: not empty and no number in any
// setting (no digit in it). Equality with such text is an equality of texts whenever the left
// operand is text, so the literal needs no copy and no conversion. Found on the first run.
QdStringRef QdIsOperator::plainTextOperand(QdExecContext &ctx) {
  // The look is done once per operator node and its outcome kept, so left and right must not be
  // replaced after the first evaluation. A mutable string is refused because it could change after
  // the look.
  if ((operandForm_ & kOperandsFound) == 0) {
    operandForm_ = kOperandsFound;
    QdValueRef constant = right != nullptr ? right->getConstantValue() : nullptr;
    if (constant != nullptr && QdValueGetTypeCode(constant) == kQdValueTypeCodeString &&
        !QdStringIsEmpty(static_cast<QdStringRef>(constant)) &&
        !QdStringIsMutable(static_cast<QdStringRef>(constant)) &&
        !HasDigit(static_cast<QdStringRef>(constant))) {
      double number = 0;
      bool numeric = false;
      // Text without digits is still put through the number conversion. The status is saved and
      // restored around it so that this trial leaves no trace in the running script.
      const QdExecStatus status = ctx.getStatus();
      ctx.tryConvertToDouble(constant, &number, numeric);
      ctx.setStatus(status);
      if (!numeric)
        operandForm_ |=
            kOperandPlainText | (QdSyntaxIsResultFunction(left) ? kOperandTheResult : 0);
    }
  }
  // The constant is fetched again from the node instead of being stored, and it is not retained
  // for the caller, who must not release it.
  return (operandForm_ & kOperandPlainText) != 0
             ? static_cast<QdStringRef>(right->getConstantValue())
             : nullptr;
}

// Equality with plain text: a text on the left (the result taken where it is held, uncopied)
// is compared as it stands; anything else goes the general way.
bool QdIsOperator::evalTextEquality(QdExecContext &ctx, QdStringRef text, bool &r_result) {
  // Returning false tells eval to leave without storing a result, and r_result is then unchanged.
  QdAutoRef<QdValueRef> held;
  // The reference is retained because held releases it on the way out. If an error is already
  // pending, the ordinary evaluation is used instead of reading gResult directly.
  if ((operandForm_ & kOperandTheResult) != 0 && !ctx.hasError())
    held.reset(QdValueRetain(gResult->getValueRef()));
  else if (!ctx.evalExprAsValue(left, 198, &held))
    return false;
  const QdValueRef value = held.get();
  bool equal = false;
  // No comparison option makes empty text equal to text that is not.
  if (QdValueGetTypeCode(value) == kQdValueTypeCodeString)
    equal = !QdStringIsEmpty(static_cast<QdStringRef>(value)) &&
            QdStringIsEqualTo(static_cast<QdStringRef>(value), text, ctx.getStringOptions());
  else if (!QdExecLogicValuesAreEqual(ctx, value, text, &equal))
    return false;
  r_result = form == kFormEqual ? equal : !equal;
  return true;
}

// Has no return value, so a failed evaluation reaches eval only through the error state of ctx.
void QdIsOperator::evalTypeTest(QdExecContext &ctx, bool &r_result) {
  // The postfix forms hold the tested value on the right.
  QdAutoRef<QdValueRef> value;
  if (!ctx.evalExprAsValue(right, 268, &value)) return;
  switch (valueType) {
    case kTypeInteger:
      QdExecMathEvalIsAnInteger(ctx, value, r_result);
      break;
    case kTypeNumber:
      QdExecMathEvalIsANumber(ctx, value, r_result);
      break;
    case kTypeBoolean:
      QdExecLogicEvalIsABoolean(ctx, value, r_result);
      break;
    case kTypeArray:
      QdExecArraysEvalIsAnArray(ctx, value, r_result);
      break;
    case kTypeDate:
      QdExecDateTimeEvalIsADate(ctx, value, &r_result);
      break;
    case kTypeAscii:
      QdExecStringsEvalIsAscii(ctx, value, &r_result);
      break;
    case kTypeColor:
      QdExecInterfaceEvalIsAColor(ctx, value, r_result);
      break;
    case kTypePoint:
      QdExecInterfaceEvalIsAPoint(ctx, value, r_result);
      break;
    case kTypeRect:
      QdExecInterfaceEvalIsARectangle(ctx, value, r_result);
      break;
    default:
      r_result = false;
      return;
  }
  // The routines answer the positive question, and "is not a" is applied here once for the types
  // above.
  if (form == kFormNotEqual) r_result = !r_result;
}

// The strict tests are given the value alone, without ctx, so evaluating the operand is the one
// step that can fail and the only reason for a false return.
bool QdIsOperator::evalStrictly(QdExecContext &ctx, bool &r_result) {
  QdAutoRef<QdValueRef> value;
  if (!ctx.evalExprAsValue(right, 268, &value)) return false;
  switch (valueType) {
    case kTypeBoolean:
      r_result = QdExecEngineEvalIsStrictlyABoolean(value);
      break;
    case kTypeInteger:
      r_result = QdExecEngineEvalIsStrictlyAnInteger(value);
      break;
    case kTypeReal:
      r_result = QdExecEngineEvalIsStrictlyAReal(value);
      break;
    case kTypeString:
      r_result = QdExecEngineEvalIsStrictlyAString(value);
      break;
    case kTypeBinaryString:
      r_result = QdExecEngineEvalIsStrictlyABinaryString(value);
      break;
    case kTypeArray:
      r_result = QdExecEngineEvalIsStrictlyAnArray(value);
      break;
    // valueType 0, which parseStrictly stores for "nothing", lands here.
    default:
      r_result = QdExecEngineEvalIsStrictlyNothing(value);
  }
  if (form == kFormNotStrictly) r_result = !r_result;
  return true;
}

// Works out the positive answer by chunk type and inverts it at the end for kFormNotAmong.
void QdIsOperator::evalAmong(QdExecContext &ctx, bool &r_result) {
  bool negated = form == kFormNotAmong;
  if (chunkType == kChunkKeys) {
    QdAutoRef<QdNameRef> key;
    QdAutoRef<QdArrayRef> array;
    if (!ctx.evalExprAsName(left, 268, &key)) return;
    QdPasteboardFamily family;
    bool drag;
    // When the right side names the keys of a pasteboard, family and drag are filled in and the
    // question goes to the pasteboard; otherwise the right side is evaluated as an array.
    if (QdSyntaxPasteboardKeysSource(right, &family, &drag)) {
      QdExecPasteboardEvalIsAmongKeys(ctx, family, drag, key, &r_result);
    } else {
      ctx.evalExprAsArrayOrEmpty(right, &array);
      QdExecArraysEvalIsAmongTheKeysOf(ctx, key, array, r_result);
    }
  } else if (chunkType == kChunkBytes) {
    // Bytes are matched as binary data, so both operands are taken as data and not as strings.
    QdAutoRef<QdDataRef> needle, haystack;
    if (!ctx.evalExprAsData(left, 268, &needle) || !ctx.evalExprAsData(right, 269, &haystack))
      return;
    QdExecStringsEvalIsAmongTheBytesOf(ctx, needle, haystack, &r_result);
  } else {
    QdTextUnit unit;
    QdAutoRef<QdStringRef> needle, haystack;
    if (!ctx.evalExprAsString(left, 268, &needle) || !ctx.evalExprAsString(right, 269, &haystack))
      return;
    // Object chunk words (cards, fields ...) are never among a text.
    r_result = false;
    // unit holds a value only when this call succeeds. For "x is not among the cards" it fails,
    // r_result stays false, and the inversion below makes the answer true.
    if (TextUnitOfChunk(chunkType, unit))
      QdExecStringsEvalIsAmongTheChunksOf(ctx, unit, needle, haystack, &r_result);
  }
  if (negated && !ctx.hasError()) r_result = !r_result;
}

namespace {

// Shared by both affix operators, whose first word has been read already. It insists on "with" and
// leaves the point at the affix.
QdParseStatus ParseWith(QdExpression &node, QdScriptPoint &point) {
  node.initPoint(point);
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal || !point.tokenIs("with"))
    return Fail(point, kParseErrorNoWith);
  return kQdParseStatusNormal;
}

// The argument order is the text, then the affix, then the answer.
typedef void (*AffixRoutine)(QdExecContext &, QdStringRef, QdStringRef, bool *);

// Evaluates the text on the left before the affix on the right; if either fails, the routine is
// not run and r_value stays as it was. For "abc" begins with "ab", text is "abc" and affix is
// "ab".
void EvalAffix(QdExecContext &ctx, QdExpression &node, AffixRoutine routine, QdExecValue &r_value) {
  QdAutoRef<QdStringRef> text, affix;
  if (!ctx.evalExprAsString(node.left, 649, &text) ||
      !ctx.evalExprAsString(node.right, 648, &affix))
    return;
  bool result = false;
  routine(ctx, text, affix, &result);
  StoreResult(ctx, result, r_value);
}

}  // namespace

QdParseStatus QdBeginsWithOperator::parse(QdScriptPoint &point, bool) {
  return ParseWith(*this, point);
}

void QdBeginsWithOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  EvalAffix(ctx, *this, QdExecStringsEvalBeginsWith, r_value);
}

QdParseStatus QdEndsWithOperator::parse(QdScriptPoint &point, bool) {
  return ParseWith(*this, point);
}

void QdEndsWithOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  EvalAffix(ctx, *this, QdExecStringsEvalEndsWith, r_value);
}
