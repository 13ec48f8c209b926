// The text, encoding and conversion function classes and their registration.
#include "engine/syntax/text_functions.h"

#include <vector>

#include "engine/commands/commands.h"
#include "engine/exec/exec.h"
#include "engine/script/script.h"

namespace {

// The chunk types of the offset family.
enum : uint32_t {
  kChunkLine = 61,
  kChunkParagraph = 62,
  kChunkSentence = 63,
  kChunkItem = 64,
  kChunkWord = 65,
  kChunkTrueWord = 66,
  kChunkToken = 67,
  kChunkChar = 68,
  kChunkCodepoint = 69,
  kChunkCodeunit = 70,
  kChunkByte = 71,
};

void SetUInt(QdExecValue &r_value, uint32_t value) {
  r_value.type = kQdExecValueTypeUInt;
  r_value.payload.uintValue = value;
}

void SetInt(QdExecValue &r_value, int32_t value) {
  r_value.type = kQdExecValueTypeInt;
  r_value.payload.intValue = value;
}

void SetBool(QdExecValue &r_value, bool value) {
  r_value.type = kQdExecValueTypeBool;
  r_value.payload.boolValue = value ? 1 : 0;
}

// The parameters after the first `skip` of a chain, as values; false when one fails (the
// code raised), with what was made released.
bool EvalChainValues(QdExecContext &ctx, QdParameter *first, uint32_t skip, uint16_t code,
                     std::vector<QdValueRef> *r_values) {
  uint32_t index = 0;
  for (QdParameter *p = first; p != nullptr; p = p->next, index++) {
    if (index < skip) continue;
    QdValueRef value = nullptr;
    if (!ctx.evalOptionalExprAsValue(p->expression, kQdEmptyString, code, &value)) {
      for (QdValueRef v : *r_values) QdValueRelease(v);
      r_values->clear();
      return false;
    }
    r_values->push_back(value);
  }
  return true;
}

QdParameter *ParameterAt(QdParameter *first, uint32_t index) {
  while (first != nullptr && index-- > 0) first = first->next;
  return first;
}

// Gives each non-empty slot to the container of the parameter at the same place after the
// first `skip`; false (the code raised) at a parameter that is no container.
bool GiveSlots(QdExecContext &ctx, QdParameter *first, uint32_t skip, QdValueRef *slots,
               uint32_t count, uint16_t code, uint32_t *r_empty) {
  QdParameter *p = ParameterAt(first, skip);
  for (uint32_t i = 0; i < count && p != nullptr; i++, p = p->next) {
    if (slots[i] == nullptr) {
      if (r_empty != nullptr) (*r_empty)++;
      continue;
    }
    QdContainer container;
    if (!p->evalContainer(ctx, container)) {
      ctx.throwError(code);
      return false;
    }
    container.give(slots[i]);
  }
  return true;
}

void ReleaseSlots(std::vector<QdValueRef> &slots) {
  for (QdValueRef &slot : slots) {
    QdValueRelease(slot);
    slot = nullptr;
  }
}

}  // namespace

QdParseStatus QdTextFunction::failAtWord(uint16_t code) {
  gParseErrors->addAt(code, line, column);
  return kQdParseStatusError;
}

QdOffsetFunction::~QdOffsetFunction() {
  QdExpressionDeleteAll(params_, 3);
}

QdParseStatus QdOffsetFunction::parse(QdScriptPoint &point, bool the_form) {
  initPoint(point);
  if (the_form || parseCountedParameters(point, 2, 3, params_) != kQdParseStatusNormal) {
    return failAtWord(258);
  }
  return kQdParseStatusNormal;
}

void QdOffsetFunction::eval(QdExecContext &ctx, QdExecValue &r_value) {
  uint32_t skip = 0;
  if (!ctx.evalOptionalExprAsUInt(params_[2], 0, 364, &skip)) return;
  uint32_t offset = 0;
  if (chunkType_ == kChunkByte) {
    QdAutoRef<QdDataRef> needle, haystack;
    if (!ctx.evalExprAsData(params_[0], 365, &needle) ||
        !ctx.evalExprAsData(params_[1], 366, &haystack)) {
      return;
    }
    QdExecStringsEvalByteoffset(ctx, needle, haystack, skip, &offset);
    return SetUInt(r_value, offset);
  }
  QdAutoRef<QdStringRef> needle, haystack;
  if (!ctx.evalExprAsString(params_[0], 365, &needle) ||
      !ctx.evalExprAsString(params_[1], 366, &haystack)) {
    return;
  }
  switch (chunkType_) {
    case kChunkLine:
      QdExecStringsEvalLineoffset(ctx, needle, haystack, skip, &offset);
      break;
    case kChunkItem:
      QdExecStringsEvalItemoffset(ctx, needle, haystack, skip, &offset);
      break;
    case kChunkParagraph:
      QdExecStringsEvalParagraphoffset(ctx, needle, haystack, skip, &offset);
      break;
    case kChunkSentence:
      QdExecStringsEvalSentenceoffset(ctx, needle, haystack, skip, &offset);
      break;
    case kChunkWord:
      QdExecStringsEvalWordoffset(ctx, needle, haystack, skip, &offset);
      break;
    case kChunkTrueWord:
      QdExecStringsEvalTruewordoffset(ctx, needle, haystack, skip, &offset);
      break;
    case kChunkCodepoint:
      QdExecStringsEvalCodepointoffset(ctx, needle, haystack, skip, &offset);
      break;
    case kChunkCodeunit:
      QdExecStringsEvalCodeunitoffset(ctx, needle, haystack, skip, &offset);
      break;
    case kChunkToken:
      QdExecStringsEvalTokenoffset(ctx, needle, haystack, skip, &offset);
      break;
    default:
      QdExecStringsEvalOffset(ctx, needle, haystack, skip, &offset);
      break;
  }
  SetUInt(r_value, offset);
}

QdChainFunction::~QdChainFunction() {
  QdParameterListDelete(first_);
}

uint32_t QdChainFunction::count() const {
  uint32_t n = 0;
  for (QdParameter *p = first_; p != nullptr; p = p->next) n++;
  return n;
}

QdParseStatus QdChainFunction::parseChain(QdScriptPoint &point, uint32_t minimum, uint16_t code,
                                          bool escapes) {
  bool was = point.getAllowEscapes();
  if (escapes) point.setAllowEscapes(true);
  QdParseStatus status = parseParameterChain(point, first_);
  point.setAllowEscapes(was);
  if (status != kQdParseStatusNormal || count() < minimum) return failAtWord(code);
  return kQdParseStatusNormal;
}

QdParseStatus QdFormatFunction::parse(QdScriptPoint &point, bool the_form) {
  return parseChain(point, 1, 140, true);
}

void QdFormatFunction::eval(QdExecContext &ctx, QdExecValue &r_value) {
  QdAutoRef<QdStringRef> format;
  if (!ctx.evalExprAsString(first_->expression, 218, &format)) return;
  std::vector<QdValueRef> arguments;
  if (!EvalChainValues(ctx, first_, 1, 218, &arguments)) return;
  QdStringRef text = nullptr;
  QdExecStringsEvalFormat(ctx, format, arguments.data(), static_cast<uint32_t>(arguments.size()),
                          &text);
  ReleaseSlots(arguments);
  if (text != nullptr) QdExecValueSetValueRef(r_value, text);
}

QdParseStatus QdMatchtextFunction::parse(QdScriptPoint &point, bool the_form) {
  return parseChain(point, 2, 237, true);
}

void QdMatchtextFunction::eval(QdExecContext &ctx, QdExecValue &r_value) {
  QdAutoRef<QdValueRef> source_value;
  if (!ctx.evalExprAsValue(first_->expression, 300, &source_value)) return;
  // Data is read as text byte by byte, each byte the character of the same code.
  QdAutoRef<QdStringRef> source;
  bool made =
      QdValueGetTypeCode(source_value) == kQdValueTypeCodeData
          ? QdStringCreateWithDataAsLatin1(static_cast<QdDataRef>(source_value.get()), &source)
          : ctx.convertToString(source_value, &source);
  if (!made) return ctx.throwError(300);
  QdAutoRef<QdStringRef> pattern;
  if (!ctx.evalExprAsString(first_->next->expression, 301, &pattern)) return;
  std::vector<QdValueRef> slots(count() - 2);
  bool matched = false;
  uint32_t n = static_cast<uint32_t>(slots.size());
  if (chunk_) {
    QdExecStringsEvalMatchchunk(ctx, source, pattern, slots.data(), n, &matched);
  } else {
    QdExecStringsEvalMatchtext(ctx, source, pattern, slots.data(), n, &matched);
  }
  if (!ctx.hasError() && matched && !GiveSlots(ctx, first_, 2, slots.data(), n, 299, nullptr)) {
    ReleaseSlots(slots);
    return;
  }
  ReleaseSlots(slots);
  if (!ctx.hasError()) SetBool(r_value, matched);
}

QdParseStatus QdBinaryencodeFunction::parse(QdScriptPoint &point, bool the_form) {
  return parseChain(point, 1, 29, false);
}

void QdBinaryencodeFunction::eval(QdExecContext &ctx, QdExecValue &r_value) {
  QdAutoRef<QdStringRef> format;
  if (!ctx.evalExprAsString(first_->expression, 51, &format)) return;
  std::vector<QdValueRef> arguments;
  if (!EvalChainValues(ctx, first_, 1, 50, &arguments)) return;
  QdDataRef data = nullptr;
  QdExecFiltersEvalBinaryencode(ctx, format, arguments.data(),
                                static_cast<uint32_t>(arguments.size()), &data);
  ReleaseSlots(arguments);
  if (data != nullptr) QdExecValueSetValueRef(r_value, data);
}

QdParseStatus QdBinarydecodeFunction::parse(QdScriptPoint &point, bool the_form) {
  return parseChain(point, 1, 28, false);
}

void QdBinarydecodeFunction::eval(QdExecContext &ctx, QdExecValue &r_value) {
  QdAutoRef<QdStringRef> format;
  if (!ctx.evalExprAsString(first_->expression, 48, &format)) return;
  QdParameter *data_parameter = first_->next;
  if (data_parameter == nullptr) return ctx.throwError(47);
  QdAutoRef<QdDataRef> data;
  if (!ctx.evalExprAsData(data_parameter->expression, 47, &data)) return;
  uint32_t n = count() - 2;
  std::vector<QdValueRef> slots(n);
  uint32_t produced = 0;
  QdExecFiltersEvalBinarydecode(ctx, format, data, slots.data(), n, &produced);
  // A skipped field takes a slot but produces no value, so the values can stand in slots past
  // the produced count: every slot is offered, and the result is the number of variables set.
  uint32_t empty = 0;
  bool given = !ctx.hasError() && GiveSlots(ctx, first_, 2, slots.data(), n, 45, &empty);
  ReleaseSlots(slots);
  if (!given) return;
  SetInt(r_value, static_cast<int32_t>(n - empty));
}

QdParameterFunction::~QdParameterFunction() {
  QdExpressionDeleteAll(params_, 3);
}

QdParseStatus QdReplacetextFunction::parse(QdScriptPoint &point, bool the_form) {
  initPoint(point);
  if (the_form || parseCountedParameters(point, 3, 3, params_) != kQdParseStatusNormal) {
    return failAtWord(342);
  }
  return kQdParseStatusNormal;
}

void QdReplacetextFunction::eval(QdExecContext &ctx, QdExecValue &r_value) {
  QdAutoRef<QdStringRef> source, pattern, replacement;
  if (!ctx.evalExprAsString(params_[0], 502, &source) ||
      !ctx.evalExprAsString(params_[1], 501, &pattern) ||
      !ctx.evalExprAsString(params_[2], 502, &replacement)) {
    return;
  }
  QdStringRef text = nullptr;
  QdExecStringsEvalReplacetext(ctx, source, pattern, replacement, &text);
  if (text != nullptr) QdExecValueSetValueRef(r_value, text);
}

QdParseStatus QdEncodingFunction::parse(QdScriptPoint &point, bool the_form) {
  initPoint(point);
  uint16_t code = id_ == kQdFunctionIdTextdecode ? 542 : id_ == kQdFunctionIdTextencode ? 543 : 432;
  if (parseOneOrTwoParameters(point, the_form, params_[0], params_[1]) != kQdParseStatusNormal) {
    return failAtWord(code);
  }
  return kQdParseStatusNormal;
}

void QdEncodingFunction::eval(QdExecContext &ctx, QdExecValue &r_value) {
  if (id_ == kQdFunctionIdTextdecode || id_ == kQdFunctionIdTextencode) {
    bool decode = id_ == kQdFunctionIdTextdecode;
    QdAutoRef<QdStringRef> encoding;
    QdAutoRef<QdDataRef> data;
    QdAutoRef<QdStringRef> text;
    if (decode ? !ctx.evalExprAsData(params_[0], 832, &data)
               : !ctx.evalExprAsString(params_[0], 835, &text)) {
      return;
    }
    if (!ctx.evalOptionalExprAsString(params_[1], QdSTR("native"), decode ? 833 : 836, &encoding)) {
      return;
    }
    QdValueRef result = nullptr;
    if (decode) {
      QdExecStringsEvalTextdecode(ctx, encoding, data, reinterpret_cast<QdStringRef *>(&result));
    } else {
      QdExecStringsEvalTextencode(ctx, encoding, text, reinterpret_cast<QdDataRef *>(&result));
    }
    if (result != nullptr) QdExecValueSetValueRef(r_value, result);
    return;
  }
  bool decode = id_ == kQdFunctionIdUnidecode;
  QdAutoRef<QdNameRef> language;
  if (!ctx.evalOptionalExprAsName(params_[1], kQdEmptyName, decode ? 608 : 610, &language)) return;
  QdValueRef result = nullptr;
  if (!QdStringIsEmpty(QdNameGetString(language))) {
    // With a language both directions work on data.
    QdAutoRef<QdDataRef> data;
    if (!ctx.evalExprAsData(params_[0], decode ? 609 : 611, &data)) return;
    if (decode)
      QdExecFiltersEvalUnidecodeFromLanguage(ctx, data, language, reinterpret_cast<QdDataRef *>(&result));
    else
      QdExecFiltersEvalUniencodeToLanguage(ctx, data, language, reinterpret_cast<QdDataRef *>(&result));
  } else if (decode) {
    QdAutoRef<QdDataRef> data;
    if (!ctx.evalExprAsData(params_[0], 609, &data)) return;
    QdExecFiltersEvalUnidecode(ctx, data, reinterpret_cast<QdStringRef *>(&result));
  } else {
    QdAutoRef<QdStringRef> text;
    if (!ctx.evalExprAsString(params_[0], 611, &text)) return;
    QdExecFiltersEvalUniencode(ctx, text, reinterpret_cast<QdDataRef *>(&result));
  }
  if (result != nullptr) QdExecValueSetValueRef(r_value, result);
}

QdParseStatus QdTwoTextFunction::parse(QdScriptPoint &point, bool the_form) {
  initPoint(point);
  uint16_t code = id_ == kQdFunctionIdNormalizetext ? 544 : 545;
  if (the_form || parseCountedParameters(point, 2, 2, params_) != kQdParseStatusNormal) {
    return failAtWord(code);
  }
  return kQdParseStatusNormal;
}

void QdTwoTextFunction::eval(QdExecContext &ctx, QdExecValue &r_value) {
  bool normalize = id_ == kQdFunctionIdNormalizetext;
  QdAutoRef<QdStringRef> first, second;
  if (!ctx.evalExprAsString(params_[0], normalize ? 839 : 840, &first) ||
      !ctx.evalExprAsString(params_[1], normalize ? 838 : 841, &second)) {
    return;
  }
  QdValueRef result = nullptr;
  if (normalize) {
    QdExecStringsEvalNormalizetext(ctx, first, second, reinterpret_cast<QdStringRef *>(&result));
  } else {
    QdExecStringsEvalCodepointproperty(ctx, first, second, &result);
  }
  if (result != nullptr) QdExecValueSetValueRef(r_value, result);
}

namespace {

template <uint32_t kChunk>
QdExpression *MakeOffset(QdFunctionId) {
  return new QdOffsetFunction(kChunk);
}

}  // namespace

void QdSyntaxRegisterTextFunctions() {
  QdSyntaxRegisterFunction(kQdFunctionIdOffset, MakeOffset<kChunkChar>);
  QdSyntaxRegisterFunction(kQdFunctionIdByteoffset, MakeOffset<kChunkByte>);
  QdSyntaxRegisterFunction(kQdFunctionIdCodepointoffset, MakeOffset<kChunkCodepoint>);
  QdSyntaxRegisterFunction(kQdFunctionIdCodeunitoffset, MakeOffset<kChunkCodeunit>);
  QdSyntaxRegisterFunction(kQdFunctionIdItemoffset, MakeOffset<kChunkItem>);
  QdSyntaxRegisterFunction(kQdFunctionIdLineoffset, MakeOffset<kChunkLine>);
  QdSyntaxRegisterFunction(kQdFunctionIdParagraphoffset, MakeOffset<kChunkParagraph>);
  QdSyntaxRegisterFunction(kQdFunctionIdSentenceoffset, MakeOffset<kChunkSentence>);
  QdSyntaxRegisterFunction(kQdFunctionIdTokenoffset, MakeOffset<kChunkToken>);
  QdSyntaxRegisterFunction(kQdFunctionIdTruewordoffset, MakeOffset<kChunkTrueWord>);
  QdSyntaxRegisterFunction(kQdFunctionIdWordoffset, MakeOffset<kChunkWord>);
  QdSyntaxRegisterFunction(kQdFunctionIdFormat,
                           [](QdFunctionId) -> QdExpression * { return new QdFormatFunction; });
  QdSyntaxRegisterFunction(kQdFunctionIdMatchtext, [](QdFunctionId) -> QdExpression * {
    return new QdMatchtextFunction(false);
  });
  QdSyntaxRegisterFunction(kQdFunctionIdMatchchunk, [](QdFunctionId) -> QdExpression * {
    return new QdMatchtextFunction(true);
  });
  QdSyntaxRegisterFunction(kQdFunctionIdBinaryencode, [](QdFunctionId) -> QdExpression * {
    return new QdBinaryencodeFunction;
  });
  QdSyntaxRegisterFunction(kQdFunctionIdBinarydecode, [](QdFunctionId) -> QdExpression * {
    return new QdBinarydecodeFunction;
  });
  QdSyntaxRegisterFunction(kQdFunctionIdReplacetext, [](QdFunctionId) -> QdExpression * {
    return new QdReplacetextFunction;
  });
  for (QdFunctionId id : {kQdFunctionIdTextdecode, kQdFunctionIdTextencode, kQdFunctionIdUnidecode,
                          kQdFunctionIdUniencode}) {
    QdSyntaxRegisterFunction(
        id, [](QdFunctionId which) -> QdExpression * { return new QdEncodingFunction(which); });
  }
  for (QdFunctionId id : {kQdFunctionIdNormalizetext, kQdFunctionIdCodepointproperty}) {
    QdSyntaxRegisterFunction(
        id, [](QdFunctionId which) -> QdExpression * { return new QdTwoTextFunction(which); });
  }
}
