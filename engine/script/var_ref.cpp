// Variable references: parsing their keys, building containers of the current activation,
// and reading and writing through them.
#include "engine/script/var_ref.h"

#include "engine/script/handler.h"
#include "engine/script/script_error_list.h"

namespace {

// The limit serves twice: as the most bracketed keys parseIndexes accepts on one reference, and as
// the deepest nesting of key arrays AppendKeysOf follows.
constexpr size_t kMaxKeys = 255;

// Keys exactly 1 to the count.
bool IsSequence(QdArrayRef array) {
  uint32_t count = QdArrayGetCount(array);
  QdValueRef element;
  // Finding each of 1 to count among count elements leaves no room for another key. Keys 1, 2 and
  // 4 give a count of 3, and the lookup of 3 fails. An empty array passes, so AppendKeysOf rules
  // it out beforehand.
  for (uint32_t i = 1; i <= count; ++i)
    if (!QdArrayFetchValueAtIndex(array, static_cast<int32_t>(i), &element)) return false;
  return true;
}

// Appends the keys a key value stands for: a name, the name of any other value, or the
// elements of a non-empty sequence array in order, each by the same rules.
bool AppendKeysOf(QdExecContext &ctx, QdValueRef value, QdContainer &r_container, int depth) {
  if (QdValueGetTypeCode(value) == kQdValueTypeCodeName)
    return r_container.appendKey(static_cast<QdNameRef>(value));
  // An empty array does not enter this branch; it goes on to convertToName like other plain
  // values.
  if (QdValueGetTypeCode(value) == kQdValueTypeCodeArray &&
      !QdArrayIsEmpty(static_cast<QdArrayRef>(value))) {
    QdArrayRef array = static_cast<QdArrayRef>(value);
    // Nesting deeper than the key limit would only recurse; such keys are refused.
    if (depth >= static_cast<int>(kMaxKeys) || !IsSequence(array)) return false;
    uint32_t count = QdArrayGetCount(array);
    // Nested arrays flatten depth first: an array of "a" and an array of "b", "c" appends a, b, c.
    // IsSequence has already proved that each fetch succeeds. Keys appended before a failure stay
    // in the container, so a caller must drop it when this returns false.
    for (uint32_t i = 1; i <= count; ++i) {
      QdValueRef element;
      QdArrayFetchValueAtIndex(array, static_cast<int32_t>(i), &element);
      if (!AppendKeysOf(ctx, element, r_container, depth + 1)) return false;
    }
    return true;
  }
  QdAutoRef<QdNameRef> name;
  return ctx.convertToName(value, &name) && r_container.appendKey(name);
}

// Appends the key a node gave with evalKey: the name of its text, or the keys of its value.
bool AppendEvaluatedKey(QdExecContext &ctx, const QdKeyText &text, QdValueRef value,
                        QdContainer &r_container) {
  // A null value means the node gave its key as characters in text; otherwise text is ignored.
  if (value != nullptr) return AppendKeysOf(ctx, value, r_container, 0);
  QdAutoRef<QdNameRef> name;
  return QdNameCreateWithNativeChars(text.chars, text.length, &name) && r_container.appendKey(name);
}

// Native text, such as a variable holding a word, is made a key by its characters: true for a
// key evaluated as text (chars already set) or to a native string, whose characters it gives.
bool NativeCharsOfKey(QdValueRef value, const char **x_chars, uint32_t *x_length) {
  // With a null value the caller's characters are left as they are. For a native string they come
  // to point into the value, so callers keep it held while they use them.
  if (value == nullptr) return true;
  if (QdValueGetTypeCode(value) != kQdValueTypeCodeString ||
      !QdStringIsNative(static_cast<QdStringRef>(value)))
    return false;
  *x_chars = QdStringGetNativeCharPtrAndLength(static_cast<QdStringRef>(value), x_length);
  return true;
}

// The element at the native characters' key as a ValueRef (the empty string when there is none).
bool CopyElementAtNativeKey(QdExecContext &ctx, QdVariable *variable, const char *chars,
                            uint32_t length, QdExecValue &r_value) {
  QdValueRef element;
  if (!variable->copyElementAtNativeKey(ctx, chars, length, &element)) return false;
  r_value.type = kQdExecValueTypeValueRef;
  r_value.payload.bits = 0;
  r_value.payload.valueRef = element;
  return true;
}

}  // namespace

// A target takes one of two forms, set by evalTarget: a variable with the characters of one key,
// or a container with the full path. A null variable selects the container. Since the key is
// already evaluated, reading and then writing through the target does not evaluate its expression
// again.
bool QdElementTarget::eval(QdExecContext &ctx, QdExecValue &r_value) {
  if (variable == nullptr) return container.eval(ctx, r_value);
  return CopyElementAtNativeKey(ctx, variable, chars, length, r_value);
}

bool QdElementTarget::setExecValue(QdExecContext &ctx, QdExecValue &value) {
  if (variable == nullptr) return container.setExecValue(ctx, value, kQdPutInto);
  return variable->setExecValueAtNativeKey(ctx, value, chars, length, true);
}

QdVarRef::QdVarRef(QdVariable *variable)
    : variable_(variable), route_(RouteOf(variable, nullptr, false, false)) {}

QdVarRef::QdVarRef(QdVariable *variable, uint16_t index)
    : isScriptLocal(true),
      variable_(variable),
      index_(index),
      route_(RouteOf(variable, nullptr, false, true)) {}

// No variable is known yet for a handler's own variables and parameters; the handler and index are
// kept, and evaluation looks the variable up through findActivationVariable.
QdVarRef::QdVarRef(QdHandler *handler, uint16_t index, bool is_parameter)
    : variable_(nullptr),
      handler_(handler),
      index_(index),
      isParameter_(is_parameter),
      route_(RouteOf(nullptr, handler, is_parameter, false)) {}

// The reference owns the key expressions that parseIndexes stored.
QdVarRef::~QdVarRef() {
  for (QdExpression *key : indexes_) delete key;
}

// Reads any number of bracketed keys after the variable's name, so [1][2] stores two expressions
// in that order. Having none is no error.
QdParseStatus QdVarRef::parseIndexes(QdScriptPoint &point) {
  for (;;) {
    QdTokenClass token_class;
    QdParseStatus status = point.next(token_class);
    if (status != kQdParseStatusNormal || token_class != kQdTokenClassOpenBracket) {
      // Only a token read can be backed over: at a line end nothing was consumed.
      if (status == kQdParseStatusNormal) point.backup();
      return kQdParseStatusNormal;
    }
    QdExpression *key = nullptr;
    // The count is tested before parsing, so with 255 keys stored another open bracket is an
    // error. The key may be null or partly made at this point, and deleting it is right in both
    // cases.
    if (indexes_.size() >= kMaxKeys ||
        point.parseExpression(false, true, key) != kQdParseStatusNormal) {
      delete key;
      gParseErrors->addAtPoint(kQdParseErrorBadKey, point);
      return kQdParseStatusError;
    }
    if (point.next(token_class) != kQdParseStatusNormal ||
        token_class != kQdTokenClassCloseBracket) {
      delete key;
      gParseErrors->addAtPoint(kQdParseErrorNoCloseBracket, point);
      return kQdParseStatusError;
    }
    // Ownership passes to indexes_ only once the closing bracket is read, which is why the error
    // paths above delete the key themselves.
    indexes_.push_back(key);
    // The constructors chose the route for a reference without keys, so it no longer holds once
    // there is one.
    route_ = kRouteNone;
  }
}

// Builds the path first and sets the variable last. Keys are evaluated before the variable is
// looked up, so no variable pointer is held while their expressions run.
bool QdVarRef::evalContainer(QdExecContext &ctx, QdContainer &r_container) {
  // A whole local or global, the common argument of a call: no keys to make.
  if (!isParameter_ && indexes_.empty()) {
    QdVariable *variable = findActivationVariable(ctx);
    if (variable == nullptr) return false;
    r_container.setVariable(variable);
    return true;
  }
  // A parameter may be bound to an element, so the bound path goes in front of the reference's own
  // keys: bound to the element x of an array and indexed by y, it gives the path x, y.
  if (isParameter_) {
    QdContainer *bound = handler_ != nullptr ? handler_->getParamContainer(index_, true) : nullptr;
    if (bound == nullptr || !r_container.appendKeys(bound->getPath())) return false;
  }
  // Parameters stay on the general path even with one key, because the bound path may already have
  // put keys in the container.
  if (indexes_.size() == 1 && !isParameter_) return evalElementContainer(ctx, r_container);
  for (QdExpression *key : indexes_) {
    QdKeyText text;
    QdValueRef value = nullptr;
    if (!key->evalKey(ctx, kQdExecErrorBadKey, text, &value)) return false;
    QdAutoRef<QdValueRef> held(value);
    // The key did evaluate but cannot be turned into names, for instance an array whose keys are
    // not a sequence, so the error is thrown here.
    if (!AppendEvaluatedKey(ctx, text, held, r_container)) {
      ctx.throwError(kQdExecErrorBadKey);
      return false;
    }
  }
  QdVariable *variable = findActivationVariable(ctx);
  if (variable == nullptr) return false;
  r_container.setVariable(variable);
  return true;
}

// One key given as text: the variable is found before the key's name is made, so that the
// name's bucket and the array's probe for it load together.
bool QdVarRef::evalElementContainer(QdExecContext &ctx, QdContainer &r_container) {
  QdKeyText text;
  QdValueRef value = nullptr;
  if (!indexes_[0]->evalKey(ctx, kQdExecErrorBadKey, text, &value)) return false;
  QdAutoRef<QdValueRef> held(value);
  const char *chars = text.chars;
  uint32_t length = text.length;
  bool by_text = NativeCharsOfKey(value, &chars, &length);
  // Keys that are not native text are appended at once; native ones wait until the variable is
  // known.
  if (!by_text && !AppendEvaluatedKey(ctx, text, held, r_container)) {
    ctx.throwError(kQdExecErrorBadKey);
    return false;
  }
  QdVariable *variable = findActivationVariable(ctx);
  if (variable == nullptr) return false;
  if (by_text) {
    // Null stands for a variable that holds no array, such as one about to get its first element.
    QdArrayRef array = variable->isArray() ? variable->getExecValue().payload.arrayRef : nullptr;
    QdAutoRef<QdNameRef> name;
    if (!QdArrayCreateKeyWithNativeChars(array, chars, length, &name) ||
        !r_container.appendKey(name)) {
      ctx.throwError(kQdExecErrorBadKey);
      return false;
    }
  }
  r_container.setVariable(variable);
  return true;
}

// Evaluates the key once and, for native text, stops short of making a name. The target should
// come in fresh, since the container paths do not reset its variable, and a variable left there
// would win over the container.
bool QdVarRef::evalTarget(QdExecContext &ctx, QdElementTarget &r_target) {
  if (indexes_.size() != 1 || isParameter_) return evalContainer(ctx, r_target.container);
  QdValueRef value = nullptr;
  if (!indexes_[0]->evalKey(ctx, kQdExecErrorBadKey, r_target.text, &value)) return false;
  // The target itself keeps the key's text and value, because the characters stored below may
  // point into them and are used after this method returns.
  r_target.held.reset(value);
  const char *chars = r_target.text.chars;
  uint32_t length = r_target.text.length;
  if (!NativeCharsOfKey(value, &chars, &length)) {
    if (!AppendEvaluatedKey(ctx, r_target.text, value, r_target.container)) {
      ctx.throwError(kQdExecErrorBadKey);
      return false;
    }
    QdVariable *variable = findActivationVariable(ctx);
    if (variable == nullptr) return false;
    r_target.container.setVariable(variable);
    return true;
  }
  QdVariable *variable = findActivationVariable(ctx);
  if (variable == nullptr) return false;
  r_target.variable = variable;
  r_target.chars = chars;
  r_target.length = length;
  return true;
}

// Tries the cheapest way first: the whole variable, then a single element, then a container for
// parameters and longer paths. There is no result to return, so failure shows only in the
// context's status.
void QdVarRef::eval(QdExecContext &ctx, QdExecValue &r_value) {
  if (QdVariable *whole = findWholeVariable(ctx)) {
    if (!whole->copyExecValue(r_value)) ctx.setStatus(kQdExecStatusError);
    return;
  }
  if (indexes_.size() == 1 && !isParameter_) {
    if (!evalElement(ctx, r_value)) ctx.setStatus(kQdExecStatusError);
    return;
  }
  QdContainer container;
  if (!evalContainer(ctx, container) || !container.eval(ctx, r_value))
    ctx.setStatus(kQdExecStatusError);
}

bool QdVarRef::evalElement(QdExecContext &ctx, QdExecValue &r_value) {
  QdKeyText text;
  QdValueRef value = nullptr;
  if (!indexes_[0]->evalKey(ctx, kQdExecErrorBadKey, text, &value)) return false;
  QdAutoRef<QdValueRef> held(value);
  const char *chars = text.chars;
  uint32_t length = text.length;
  // A null value means the characters in text are already the key.
  if (value != nullptr) {
    // Native text is looked up by its characters too; any other key takes the general rules.
    if (QdValueGetTypeCode(value) != kQdValueTypeCodeString ||
        !QdStringIsNative(static_cast<QdStringRef>(value))) {
      QdContainer container;
      if (!AppendKeysOf(ctx, held, container, 0)) {
        ctx.throwError(kQdExecErrorBadKey);
        return false;
      }
      QdVariable *variable = findActivationVariable(ctx);
      if (variable == nullptr) return false;
      container.setVariable(variable);
      return container.eval(ctx, r_value);
    }
    chars = QdStringGetNativeCharPtrAndLength(static_cast<QdStringRef>(value), &length);
  }
  // Both kinds of native key meet here, and the element is read without building a container.
  QdVariable *variable = findActivationVariable(ctx);
  if (variable == nullptr) return false;
  return CopyElementAtNativeKey(ctx, variable, chars, length, r_value);
}

// A null whole variable is not a failure; it only means that the container has to be built.
bool QdVarRef::set(QdExecContext &ctx, QdValueRef value, QdPutMode mode) {
  if (QdVariable *whole = findWholeVariable(ctx))
    return whole->setElement(ctx, value, kQdNoPath, mode);
  QdContainer container;
  return evalContainer(ctx, container) && container.set(ctx, value, mode);
}

// Takes over the value: each path either hands it on to a store or releases it, so the caller must
// not release it again, even on failure.
bool QdVarRef::setExecValue(QdExecContext &ctx, QdExecValue &value, QdPutMode mode) {
  if (QdVariable *whole = findWholeVariable(ctx)) {
    // A number put into the whole variable stays a native double, as the general store keeps it.
    if (mode == kQdPutInto && value.type == kQdExecValueTypeDouble) {
      whole->storeDouble(ctx, value.payload.doubleValue);
      // The double has been stored, so the value is emptied to show that it was consumed.
      value.type = kQdExecValueTypeNone;
      value.payload.bits = 0;
      return true;
    }
    return whole->setExecValue(ctx, value, kQdNoPath, mode);
  }
  // Only a plain put has the short path for one element; other modes go through the container.
  if (mode == kQdPutInto && indexes_.size() == 1 && !isParameter_)
    return setElementExecValue(ctx, value);
  QdContainer container;
  if (!evalContainer(ctx, container)) {
    QdExecValueRelease(value);
    return false;
  }
  return container.setExecValue(ctx, value, mode);
}

// Same ownership rule as setExecValue: each exit before the value reaches a store must release it.
bool QdVarRef::setElementExecValue(QdExecContext &ctx, QdExecValue &value) {
  QdKeyText text;
  QdValueRef key = nullptr;
  if (!indexes_[0]->evalKey(ctx, kQdExecErrorBadKey, text, &key)) {
    QdExecValueRelease(value);
    return false;
  }
  // Only a key evaluated as text is stored by its characters here. A key that came as a value,
  // native string or not, is made into names for a container.
  if (key == nullptr) {
    QdVariable *variable = findActivationVariable(ctx);
    if (variable != nullptr)
      return variable->setExecValueAtNativeKey(ctx, value, text.chars, text.length);
    QdExecValueRelease(value);
    return false;
  }
  QdAutoRef<QdValueRef> held(key);
  QdContainer container;
  if (!AppendEvaluatedKey(ctx, text, held, container)) {
    ctx.throwError(kQdExecErrorBadKey);
    QdExecValueRelease(value);
    return false;
  }
  QdVariable *variable = findActivationVariable(ctx);
  if (variable == nullptr) {
    QdExecValueRelease(value);
    return false;
  }
  container.setVariable(variable);
  return container.setExecValue(ctx, value, kQdPutInto);
}

// True means r_number is set and r_value untouched. False is not in itself an error: r_value then
// holds what eval gave, for the caller to convert, and a failure shows in the context's status.
bool QdVarRef::evalNumber(QdExecContext &ctx, double &r_number, QdExecValue &r_value) {
  QdVariable *whole = findWholeVariable(ctx);
  if (whole != nullptr && whole->getExecValue().type == kQdExecValueTypeDouble) {
    r_number = whole->getExecValue().payload.doubleValue;
    return true;
  }
  return evalValueForNumber(ctx, r_value);
}

// The result is false even when eval succeeds, so that evalNumber can return it directly as "no
// number yet". The qualified call keeps to this class's eval even if a derived class overrides it.
bool QdVarRef::evalValueForNumber(QdExecContext &ctx, QdExecValue &r_value) {
  QdVarRef::eval(ctx, r_value);
  return false;
}

// The container serves only to resolve the variable and path; the change is made by the variable
// itself. For a whole variable that is not a parameter the path is empty. If a key fails, nothing
// is changed.
bool QdVarRef::replaceRange(QdExecContext &ctx, QdValueRef value, QdRange range) {
  QdContainer container;
  return evalContainer(ctx, container) &&
         container.getVariable()->replaceRange(ctx, value, range, container.getPath());
}

bool QdVarRef::deleteRange(QdExecContext &ctx, QdRange range) {
  QdContainer container;
  return evalContainer(ctx, container) &&
         container.getVariable()->deleteRange(ctx, range, container.getPath());
}

bool QdVarRef::remove(QdExecContext &ctx) {
  QdContainer container;
  return evalContainer(ctx, container) && container.remove(ctx);
}

// There is no context here, so the variable comes from findVariable instead of the activation
// lookup, and finding none is simply ignored.
void QdVarRef::clearOwnName() {
  QdVariable *variable = findVariable();
  if (variable != nullptr) variable->clearOwnName();
}

// The caller owns the new reference, which has no keys and so stands for the whole variable. It
// keeps a pointer to this variable, which must therefore outlive it.
QdVarRef *QdVariable::newVarRef() {
  return new QdVarRef(this);
}
