// Evaluating and writing the property expression: the variable it may stand for, the global
// table, the count of objects or text chunks, and the property or custom property of the
// object its target names.
#include <string.h>

#include "engine/properties/global_property_table.h"
#include "engine/properties/property_expression.h"
#include "engine/script/script.h"
#include "foundation/api/string_format.h"

namespace {

enum : uint16_t {
  kErrorBadIndex = 422,
  kErrorCannotSet = 448,
  kErrorCannotSetObject = 449,
  kErrorCannotGet = 456,
  kErrorTextRangeOfObject = 65,
  kErrorCustomOfTextRange = 90,
};

// A target that names a text range: only the text of fields and buttons has properties of its
// own, and a custom property belongs to the whole object. True (with the error) when the
// target is refused.
bool RefuseTextRange(QdExecContext &ctx, QdChunk &target, const QdObjectPtr &object,
                     bool custom) {
  if (!target.hasTextSource()) return false;
  QdChunkType type = object.object->getChunkType();
  if (!custom && (type == kQdChunkTypeField || type == kQdChunkTypeButton)) return false;
  ctx.throwError(custom ? kErrorCustomOfTextRange : kErrorTextRangeOfObject);
  return true;
}

// A target with text parts names a range of the object's text; its rows are the object's
// text-range rows. Resolves the range (for writing with the delimiters the chunk lacks) into
// the row record; false, the context failed, when the range cannot be resolved, and error 65
// for an object other than a field or button.
bool ResolveTextRange(QdExecContext &ctx, QdChunk &target, bool forWriting,
                      QdChunkObjectRange &r_range, QdTextRangePropertyRef &r_reference) {
  QdObjectPtr object;
  if (!target.getObject(ctx, object)) return false;
  QdChunkType type = object.object != nullptr ? object.object->getChunkType() : kQdChunkTypeField;
  if (type != kQdChunkTypeField && type != kQdChunkTypeButton) {
    ctx.throwError(kErrorTextRangeOfObject);
    return false;
  }
  // A button's range is marked in its text, its lines being its menu items.
  if (type == kQdChunkTypeButton) {
    QdTextMark mark;
    QdStringRef text = nullptr;
    if (!object.object->getPropertyAsString(&ctx, object.partId, kQdPropertyIdText, false, &text))
      return false;
    mark.text = QdAutoRef<QdStringRef>(text);
    mark.finish = QdStringGetLength(text);
    if (!target.markTextParts(ctx, mark)) return false;
    r_reference = {{object.object, object.partId, nullptr},
                   int32_t(mark.start),
                   int32_t(mark.finish),
                   target.getTextChunkType(),
                   nullptr,
                   0};
    return true;
  }
  if (!QdChunkMarkObjectRangeOf(ctx, target, object, forWriting, r_range)) return false;
  r_reference = {{r_range.object.object, r_range.object.partId, nullptr},
                 int32_t(r_range.start),
                 int32_t(r_range.finish),
                 r_range.chunkType,
                 r_range.insertedLength != 0 ? r_range.text.get() : nullptr,
                 r_range.insertedLength};
  return true;
}

bool Failed(const QdExecContext &ctx) {
  QdExecStatus status = ctx.getStatus();
  return status == kQdExecStatusError || status == kQdExecStatusNotHandled ||
         status == kQdExecStatusNotFound;
}

// The functions that name a range of a field's text ("the selectedChunk", "the foundLine"):
// their value is the range's chunk description.
bool IsTextFunctionSource(const QdChunk &target) {
  return target.sourceKind == kQdChunkSourceFunction && target.hasTextSource() &&
         target.hasNoTextParts() && target.hasNoObjectParts();
}

// The function's word, for evaluating it as the script would.
const char *FunctionToken(uint16_t function) {
  const QdKeywordEntry *rows = kQdKeywordTables[kQdKeywordTableFactors];
  for (uint32_t i = 0; i < kQdKeywordTableSizes[kQdKeywordTableFactors]; ++i)
    if (rows[i].type == kQdSymbolTypeFunction && rows[i].which == function) return rows[i].token;
  return nullptr;
}

// The text the target's value gives, when it stands for a value rather than naming an object
// itself: a text function's chunk description, or a variable's or expression's value. False,
// with nothing read, for any other target.
bool CopyDescription(QdExecContext &ctx, QdChunk &target, QdAutoRef<QdStringRef> &r_text) {
  if (IsTextFunctionSource(target)) {
    const char *token = FunctionToken(target.functionId);
    QdAutoRef<QdStringRef> call;
    if (token == nullptr || !QdStringFormat(&call, "the %s", token)) return false;
    QdAutoRef<QdValueRef> value;
    QdExecEvalStringAsValue(ctx, call, &value);
    return value.get() != nullptr && ctx.convertToString(value, &r_text);
  }
  if ((target.sourceKind != kQdChunkSourceVariable &&
       target.sourceKind != kQdChunkSourceExpression) ||
      !target.hasNoTextParts() || !target.hasNoObjectParts() || target.url != nullptr ||
      target.elements != nullptr)
    return false;
  QdExpression *from = target.variable != nullptr ? static_cast<QdExpression *>(target.variable)
                                                  : target.source;
  return from != nullptr && ctx.evalExprAsString(from, kErrorCannotGet, &r_text);
}

// A chunk that names an object, with or without text parts, parsed from the whole text
// ("button 3", "char 2 to 4 of field 1"), or null. The text is data: a failed parse only means
// it names nothing.
QdChunk *ParseDescription(QdExecContext &ctx, QdStringRef text) {
  auto *chunk = new QdChunk(false);
  QdScriptPoint point;
  point.initFromContextAndString(ctx, text);
  ++gErrorLock;
  QdTokenClass tokenClass;
  const bool parsed = chunk->parse(point, false) == kQdParseStatusNormal &&
                      point.next(tokenClass) == kQdParseStatusEndOfFile;
  --gErrorLock;
  if (parsed && chunk->namesObject()) return chunk;
  delete chunk;
  return nullptr;
}

enum class Described { kNo, kResolved, kObject, kFailed };

// A target whose value describes what the property belongs to: a range ("the textStyle of the
// selectedChunk", "the textFont of tChunk" with "word 2 of field 1" in tChunk), resolved as the
// range of the object the description names, in the line form when its parts are lines; or a
// whole object ("the name of tButton" with "button 3" in tButton), resolved into r_object. A
// text function always stands for a range (one that names none fails with error 92); a
// variable or expression whose value names no object fails with error 69. A custom property of
// a range is kNo, for the object to refuse.
Described ResolveDescribedRange(QdExecContext &ctx, QdChunk &target, bool forWriting, bool custom,
                                QdChunkObjectRange &r_range, QdTextRangePropertyRef &r_reference,
                                bool &r_lineChunk, QdObjectPtr &r_object) {
  const bool function = IsTextFunctionSource(target);
  QdAutoRef<QdStringRef> description;
  if (!CopyDescription(ctx, target, description)) {
    if (!function && !Failed(ctx)) return Described::kNo;
    if (!Failed(ctx)) ctx.throwError(kQdExecErrorChunkNoSpecialObject);
    return Described::kFailed;
  }
  QdChunk *described = ParseDescription(ctx, description);
  if (described == nullptr || (function && described->hasNoTextParts())) {
    delete described;
    ctx.throwError(function ? kQdExecErrorChunkNoSpecialObject : kQdExecErrorChunkControlPart,
                   function ? nullptr : description.get());
    return Described::kFailed;
  }
  if (described->hasNoTextParts()) {
    const bool found = described->getObject(ctx, r_object) && r_object.object != nullptr;
    delete described;
    if (found) return Described::kObject;
    ctx.throwError(kQdExecErrorChunkControlPart, description.get());
    return Described::kFailed;
  }
  if (custom) {
    // The object refuses a custom property of a range.
    delete described;
    return Described::kNo;
  }
  const bool resolved = ResolveTextRange(ctx, *described, forWriting, r_range, r_reference);
  r_lineChunk = described->isLineChunk();
  delete described;
  return resolved ? Described::kResolved : Described::kFailed;
}

// The range a target with text parts names, or what its value describes (as above); kNo for a
// target that names an object itself, and for a custom property of a target with text parts
// (the object refuses it).
Described ResolveAnyTextRange(QdExecContext &ctx, QdChunk &target, bool forWriting, bool custom,
                              QdChunkObjectRange &r_range, QdTextRangePropertyRef &r_reference,
                              bool &r_lineChunk, QdObjectPtr &r_object) {
  r_lineChunk = target.isLineChunk();
  if (target.hasNoTextParts())
    return ResolveDescribedRange(ctx, target, forWriting, custom, r_range, r_reference, r_lineChunk,
                                 r_object);
  if (custom) return Described::kNo;
  return ResolveTextRange(ctx, target, forWriting, r_range, r_reference) ? Described::kResolved
                                                                         : Described::kFailed;
}

bool NameFromRange(QdStringRef text, uint32_t start, uint32_t end, QdAutoRef<QdNameRef> &r_name) {
  QdAutoRef<QdStringRef> part;
  return QdStringCopySubstring(text, QdRange{start, end - start}, &part) &&
         QdNameCreate(part, &r_name);
}

// "the uColor of" is in the current set; "the uSettings["size"] of" is key size of the set
// uSettings: the key, when there is one, moves from the index to the name.
void CustomSlot(const QdAutoRef<QdNameRef> &base, QdAutoRef<QdNameRef> &x_index,
                QdAutoRef<QdNameRef> &r_set, QdAutoRef<QdNameRef> &r_name) {
  if (x_index.get() != nullptr) {
    r_set = base;
    r_name = x_index;
    x_index = QdAutoRef<QdNameRef>();
  } else {
    r_set = QdAutoRef<QdNameRef>::Retained(kQdEmptyName);
    r_name = base;
  }
}

}  // namespace

QdPropertyFunctionEvaluator gPropertyFunctionEvaluator = nullptr;

bool QdPropertyLookupKeyword(QdNameRef word, uint32_t *r_property) {
  char *native = nullptr;
  uint32_t count = 0;
  const QdKeywordEntry *row = nullptr;
  if (QdStringConvertToNative(QdNameGetString(word), &native, &count))
    row = QdKeywordTableSearch(kQdKeywordTableFactors, native, count);
  QdMemoryDeallocate(native);
  if (row == nullptr || row->type != kQdSymbolTypeProperty) return false;
  *r_property = row->which;
  return true;
}

// A value "base" or "base[key]" (the key's double quotes removed): a base that is exactly
// one property keyword is that property; any other names a custom property, in the set the
// key names when there is one.
bool QdProperty::resolveVariableName(QdExecContext &ctx, uint32_t &r_property,
                                     QdAutoRef<QdNameRef> &r_set, QdAutoRef<QdNameRef> &r_name,
                                     QdAutoRef<QdNameRef> &r_index) {
  QdAutoRef<QdStringRef> text;
  if (!ctx.evalExprAsString(variable_, kErrorBadIndex, &text)) return false;
  uint32_t length = QdStringGetLength(text), open = length, close = length;
  for (uint32_t i = 0; i < length; ++i) {
    char16_t c = QdStringGetCharAtIndex(text, i);
    if (c == '[' && open == length) open = i;
    if (c == ']') close = i;
  }
  bool keyed = open < length && close == length - 1 && close > open;
  uint32_t base_end = keyed ? open : length;
  QdAutoRef<QdNameRef> base;
  if (!NameFromRange(text, 0, base_end, base)) {
    ctx.throwError(kErrorBadIndex);
    return false;
  }
  if (keyed) {
    uint32_t key_start = open + 1, key_end = close;
    if (key_end - key_start >= 2 && QdStringGetCharAtIndex(text, key_start) == '"' &&
        QdStringGetCharAtIndex(text, key_end - 1) == '"') {
      ++key_start;
      --key_end;
    }
    if (!NameFromRange(text, key_start, key_end, r_index)) {
      ctx.throwError(kErrorBadIndex);
      return false;
    }
  }
  if (QdPropertyLookupKeyword(base, &r_property)) return true;
  r_property = kQdPropertyCustom;
  CustomSlot(base, r_index, r_set, r_name);
  return true;
}

bool QdProperty::resolveTarget(QdExecContext &ctx, uint32_t &r_property,
                               QdAutoRef<QdNameRef> &r_set, QdAutoRef<QdNameRef> &r_name,
                               QdAutoRef<QdNameRef> &r_index) {
  r_property = property_;
  if (property_ == kQdPropertyNamedByVariable)
    return resolveVariableName(ctx, r_property, r_set, r_name, r_index);
  QdNameRef index = nullptr;
  if (index_ != nullptr && !ctx.evalExprAsName(index_, kErrorBadIndex, &index)) return false;
  r_index = QdAutoRef<QdNameRef>(index);
  if (property_ == kQdPropertyCustom) CustomSlot(customName_, r_index, r_set, r_name);
  return true;
}

// Custom properties belong to the object whatever card it is seen on, so they are read and
// written with part 0.
void QdProperty::evalObject(QdExecContext &ctx, QdExecValue &r_value) {
  uint32_t property;
  QdAutoRef<QdNameRef> set, name, index;
  QdObjectPtr object;
  bool read = resolveTarget(ctx, property, set, name, index);
  Described described = Described::kNo;
  if (read) {
    QdChunkObjectRange range;
    QdTextRangePropertyRef reference;
    bool lineChunk = false;
    described = ResolveAnyTextRange(ctx, *target_, false, property == kQdPropertyCustom, range,
                                    reference, lineChunk, object);
    if (described == Described::kResolved || described == Described::kFailed) {
      read = described == Described::kResolved;
      ctx.setLineAndColumn(line, column);
      if (read)
        read = QdObjectGetTextRangeProperty(&ctx, reference, property, index.get(), effective_,
                                            lineChunk, &r_value);
      if (!read) ctx.throwError(kErrorCannotGet);
      return;
    }
  }
  if (described != Described::kObject) read = read && target_->getObject(ctx, object);
  ctx.setLineAndColumn(line, column);
  if (read && RefuseTextRange(ctx, *target_, object, property == kQdPropertyCustom)) return;
  if (read) {
    if (property == kQdPropertyCustom)
      read = object.object->getCustomProperty(&ctx, set, name, 0, &r_value);
    else
      read = object.object->getProperty(&ctx, object.partId, property,
                                        index.get() != nullptr ? index.get() : kQdEmptyName,
                                        effective_, &r_value);
  }
  if (!read) ctx.throwError(kErrorCannotGet);
}

void QdProperty::setObject(QdExecContext &ctx, const QdExecValue &value) {
  uint32_t property;
  QdAutoRef<QdNameRef> set, name, index;
  QdObjectPtr object;
  if (!resolveTarget(ctx, property, set, name, index)) {
    if (ctx.getStatus() != kQdExecStatusError) ctx.setStatus(kQdExecStatusError);
    return;
  }
  QdChunkObjectRange range;
  QdTextRangePropertyRef reference;
  bool lineChunk = false;
  const Described described = ResolveAnyTextRange(
      ctx, *target_, true, property == kQdPropertyCustom, range, reference, lineChunk, object);
  if (described == Described::kResolved || described == Described::kFailed) {
    bool written = described == Described::kResolved;
    ctx.setLineAndColumn(line, column);
    if (written)
      written = QdObjectSetTextRangeProperty(&ctx, reference, property, index.get(), effective_,
                                             lineChunk, value);
    if (!written) ctx.throwError(kErrorCannotSetObject);
    return;
  }
  if (described != Described::kObject && !target_->getObject(ctx, object)) {
    if (ctx.getStatus() != kQdExecStatusError) ctx.setStatus(kQdExecStatusError);
    return;
  }
  ctx.setLineAndColumn(line, column);
  if (RefuseTextRange(ctx, *target_, object, property == kQdPropertyCustom)) return;
  bool written;
  if (property == kQdPropertyCustom) {
    QdExecValue copy = value;
    written = object.object->setCustomProperty(&ctx, set, name, 0, &copy);
  } else {
    written = object.object->setProperty(&ctx, object.partId, property,
                                         index.get() != nullptr ? index.get() : kQdEmptyName,
                                         effective_, value);
  }
  if (!written) ctx.throwError(kErrorCannotSetObject);
}

void QdProperty::eval(QdExecContext &ctx, QdExecValue &r_value) {
  ctx.setLineAndColumn(line, column);
  if (standsForVariable()) {
    variable_->eval(ctx, r_value);
    return;
  }
  if (function_ != 0) {
    // The file-listing forms have no evaluator yet, so they cannot be read.
    if (gPropertyFunctionEvaluator == nullptr ||
        !gPropertyFunctionEvaluator(ctx, function_, code_, r_value)) {
      if (!Failed(ctx)) ctx.throwError(kErrorCannotGet);
    }
    return;
  }
  if (target_ == nullptr) {
    QdNameRef index = nullptr;
    if (index_ != nullptr && !ctx.evalExprAsName(index_, kErrorBadIndex, &index)) return;
    QdGlobalPropertyFetch(&ctx, property_, effective_, index, &r_value);
    QdValueRelease(index);
    return;
  }
  if (countedType_ != 0) {
    uint32_t count = 0;
    if (!target_->countChunks(ctx, uint16_t(countedType_), uint16_t(qualifier_), count) ||
        Failed(ctx)) {
      if (!Failed(ctx)) ctx.setStatus(kQdExecStatusError);
      return;
    }
    r_value.type = kQdExecValueTypeUInt;
    r_value.payload.uintValue = count;
    return;
  }
  evalObject(ctx, r_value);
}

void QdProperty::set(QdExecContext &ctx, const QdExecValue &value) {
  ctx.setLineAndColumn(line, column);
  if (standsForVariable()) {
    QdAutoRef<QdValueRef> reference;
    if (!QdExecValueCopyAsValueRef(ctx, value, &reference) ||
        !variable_->set(ctx, reference, kQdPutInto))
      ctx.setStatus(kQdExecStatusError);
    return;
  }
  if (function_ != 0 || (target_ != nullptr && countedType_ != 0)) {
    ctx.throwError(function_ != 0 ? kErrorCannotSet : kErrorCannotSetObject);
    return;
  }
  if (target_ == nullptr) {
    QdNameRef index = nullptr;
    if (index_ != nullptr && !ctx.evalExprAsName(index_, kErrorBadIndex, &index)) return;
    QdGlobalPropertyStore(&ctx, property_, effective_, index, value);
    QdValueRelease(index);
    return;
  }
  setObject(ctx, value);
}
