// The storage cell of the script language: handler locals and parameters, script locals,
// globals, the result and the "$" environment variables. A variable holds one execution value
// (a loop counter can stay a native double) and, when that value is an array, is indexed by a
// key path of names, one per level.
#pragma once

#include <stdint.h>

#include "engine/script/eval_value.h"
#include "foundation/foundation.h"

class QdExecContext;
class QdVarRef;
class QdVariable;

// Told of every change of a variable: the message box and the watched variables of the
// debugger support install one; while none is installed nothing more is reported.
typedef void (*QdVariableObserver)(QdExecContext &ctx, QdVariable *variable, bool watches);
extern QdVariableObserver gVariableObserver;

// The keys of an array element, outermost first; count 0 means the variable itself.
struct QdNamePath {
  const QdNameRef *names;
  uint32_t count;
};

constexpr QdNamePath kQdNoPath = {nullptr, 0};

// How a store combines with what is there.
enum QdPutMode : uint32_t {
  kQdPutInto = 0,
  kQdPutAfter = 1,
  kQdPutBefore = 2,
};

class QdVariable {
 public:
  // A variable of the name (which may be null for an unnamed one), empty.
  explicit QdVariable(QdNameRef name);
  QdVariable(const QdVariable &) = delete;
  QdVariable &operator=(const QdVariable &) = delete;
  ~QdVariable();

  QdNameRef getName() const { return name_; }
  QdVariable *next = nullptr;
  bool isMessageVariable = false;
  bool isEnvironment = false;
  bool isGlobal = false;

  // Reading. The value reference is borrowed: the variable's name while it stands for its own
  // name, else the value (a native payload is first boxed in place), the empty string when
  // the variable is empty.
  QdValueRef getValueRef();
  bool copyValue(QdValueRef *r_value);
  // The value at the path: the element, or the empty string when there is none or the value
  // is no array.
  bool copyElement(QdExecContext &ctx, QdNamePath path, QdValueRef *r_value);
  // As copyElement with a path of one key, the name of the native characters.
  bool copyElementAtNativeKey(QdExecContext &ctx, const char *chars, uint32_t length,
                              QdValueRef *r_value);
  bool copyExecValue(QdExecValue &r_value) const;
  const QdExecValue &getExecValue() const { return value_; }
  bool isEmpty() const { return value_.type == kQdExecValueTypeNone; }
  bool isArray() const { return value_.type == kQdExecValueTypeArrayRef; }
  bool isEmptyName() const;
  bool holdsOwnName() const { return holdsOwnName_; }
  // Whether data appended or put into a range at the path may stay bytes.
  bool canHoldBytes(QdExecContext &ctx, QdNamePath path);

  // The own-name state of a local made without a value: its name is its value until a store.
  void setOwnName();
  // Whether the variable holds this very value (no copy of it), outside the own-name state.
  bool holdsValue(QdValueRef value) const {
    return !holdsOwnName_ && QdExecValueTypeIsRef(value_.type) && value_.payload.valueRef == value;
  }
  // Whether the variable is in the own-name state with its name still the value.
  bool holdsOnlyOwnName() const {
    return holdsOwnName_ && value_.type == kQdExecValueTypeNameRef &&
           value_.payload.nameRef == name_.get();
  }
  void clearOwnName();
  // Holds the value itself, of that type, as setValue would hold a value nothing can change.
  void holdImmutable(QdValueRef value, QdExecValueType type) {
    holdsOwnName_ = false;
    QdExecValueRelease(value_);
    value_.payload.valueRef = QdValueRetain(value);
    value_.type = type;
  }

  // Writing. Every store ends the own-name state first, so a read after any store sees the
  // stored value. All answer false when memory runs out or a conversion fails.
  bool setValue(QdValueRef value);
  bool setValueOnPath(QdNamePath path, bool case_sensitive, QdValueRef value);
  bool set(QdExecContext &ctx, QdValueRef value, QdPutMode mode);
  bool setElement(QdExecContext &ctx, QdValueRef value, QdNamePath path, QdPutMode mode);
  // The typed value is taken over.
  bool setExecValue(QdExecContext &ctx, QdExecValue &value, QdNamePath path, QdPutMode mode);
  bool setExecValueWhole(QdExecContext &ctx, QdExecValue &value, QdPutMode mode);
  // Puts a value no one else holds (a copy made for this store) into the whole variable,
  // leaving the variable as setExecValueWhole would, without copying it again. Inline for an
  // empty variable no one is told about and a native value or a reference typed by its kind,
  // as a call's parameters take their arguments.
  void takeExecValue(QdExecContext &ctx, QdExecValue &value) {
    bool typed = value.type > kQdExecValueTypeNumberRef ||
                 (value.type > kQdExecValueTypeValueRef && value.payload.valueRef != nullptr);
    if (typed && value_.type == kQdExecValueTypeNone && !holdsOwnName_ && !isEnvironment &&
        !isMessageVariable && gVariableObserver == nullptr) {
      value_ = value;
      value.type = kQdExecValueTypeNone;
      value.payload.bits = 0;
      return;
    }
    takeAnyExecValue(ctx, value);
  }
  // takeExecValue into an empty variable that is neither an environment nor a message
  // variable, with no observer installed (the caller knows): a parameter cell of a call's
  // frame, which the frame's last activation left empty.
  [[gnu::always_inline]] void takeIntoEmpty(QdExecContext &ctx, QdExecValue &value) {
    if (value.type > kQdExecValueTypeNumberRef ||
        (value.type > kQdExecValueTypeValueRef && value.payload.valueRef != nullptr)) {
      value_ = value;
      value.type = kQdExecValueTypeNone;
      value.payload.bits = 0;
      return;
    }
    takeAnyExecValue(ctx, value);
  }
  // takeIntoEmpty of a copy of `value` where the copy needs no work: a native value, or a
  // reference typed by its kind that nothing can change (a literal's), which gains a
  // reference. False, with nothing stored, for anything else.
  [[gnu::always_inline]] bool copyNativeIntoEmpty(const QdExecValue &value) {
    if (value.type <= kQdExecValueTypeNumberRef) return false;
    value_ = value;
    return true;
  }
  [[gnu::always_inline]] bool holdConstantIntoEmpty(QdValueRef constant, QdExecValueType type) {
    if (type <= kQdExecValueTypeValueRef || type > kQdExecValueTypeNumberRef || constant == nullptr)
      return false;
    value_.payload.bits = 0;
    value_.payload.valueRef = QdValueRetain(constant);
    value_.type = type;
    return true;
  }
  // As setExecValue into a path of one key, the name of the native characters, with a key the
  // array lacks made without the name table. just_read: the element was fetched by the same
  // characters a moment ago, so its entry is at hand and needs no early load.
  bool setExecValueAtNativeKey(QdExecContext &ctx, QdExecValue &value, const char *chars,
                               uint32_t length, bool just_read = false);
  bool modify(QdExecContext &ctx, QdValueRef value, QdNamePath path, QdPutMode mode);
  bool modifyWithExecValue(QdExecContext &ctx, QdExecValue &value, QdNamePath path, QdPutMode mode);
  bool modifyWithString(QdExecContext &ctx, QdStringRef text, QdNamePath path, QdPutMode mode);
  // Puts native text after or before the whole variable, as modifyWithExecValue puts a string
  // of those characters.
  bool modifyWithNativeChars(QdExecContext &ctx, const char *chars, uint32_t count, QdPutMode mode);
  bool modifyWithData(QdExecContext &ctx, QdDataRef bytes, QdNamePath path, QdPutMode mode);
  // Replaces characters (or bytes, when the value and the variable allow it) of the range.
  bool replaceRange(QdExecContext &ctx, QdValueRef value, QdRange range, QdNamePath path);
  bool deleteRange(QdExecContext &ctx, QdRange range, QdNamePath path);
  // Empties the variable, or deletes the element at the path.
  bool remove(QdExecContext &ctx, QdNamePath path);
  // Always inline: a variable without a reference has nothing to release.
  [[gnu::always_inline]] void clear() {
    holdsOwnName_ = false;
    QdExecValueRelease(value_);
  }
  bool setNativeString(const char *chars, uint32_t count);
  void setDouble(double value);

  // After a change: the environment of a "$" variable, then the observers.
  // Always inline: every store asks, and nearly always nothing is watching.
  [[gnu::always_inline]] void notifyChanged(QdExecContext &ctx, bool watches) {
    if (isEnvironment || isMessageVariable || gVariableObserver != nullptr)
      reportChange(ctx, watches);
  }
  // Stores a double over the whole variable, as setExecValue does with a double payload.
  // Always inline: the counted loops and every put of a number end here.
  [[gnu::always_inline]] void storeDouble(QdExecContext &ctx, double value) {
    if (holdsOwnName_) clearOwnName();
    if (QdExecValueTypeIsRef(value_.type) || value_.type == kQdExecValueTypeNone)
      QdExecValueRelease(value_);
    value_.type = kQdExecValueTypeDouble;
    value_.payload.doubleValue = value;
    notifyChanged(ctx, true);
  }

  bool ensureMutableString(QdExecContext &ctx);
  bool ensureMutableData(QdExecContext &ctx);
  bool ensureMutableArray();

  QdVarRef *newVarRef();

 private:
  void replaceValue(QdValueRef reference);
  void takeAnyExecValue(QdExecContext &ctx, QdExecValue &value);
  void reportChange(QdExecContext &ctx, bool watches);
  // The value or element at the path, borrowed (null for an empty variable).
  QdValueRef peekAt(QdExecContext &ctx, QdNamePath path);
  // As peekAt with a path of one key, the name of the native characters.
  QdValueRef peekAtNativeKey(QdExecContext &ctx, const char *chars, uint32_t length);
  // Stores a copy of the value (null: the null value) into the variable's array, made mutable
  // or made first, through store(array, copy).
  template <typename Store>
  bool storeElementCopy(QdValueRef value, Store store);
  // setExecValue into an element: the payload boxed, then stored as storeElementCopy does.
  template <typename Store>
  bool setExecValueElement(QdExecContext &ctx, QdExecValue &value, Store store);

  QdAutoRef<QdNameRef> name_;
  QdExecValue value_;
  bool holdsOwnName_ = false;
};

bool QdVariableCreate(QdNameRef name, QdVariable **r_variable);
bool QdVariableCreateUnnamed(QdVariable **r_variable);
void QdVariableDestroy(QdVariable *variable);
bool QdVariableIsEmpty(const QdVariable *variable);
bool QdVariableSetValue(QdVariable *variable, QdValueRef value);

// Globals, newest first, compared ignoring case; a walk makes the deferred globals first.
extern QdVariable *gGlobalVariables;
bool QdVariableEnsureGlobal(QdNameRef name, QdVariable **r_variable);
QdVariable *QdVariableFindGlobal(QdNameRef name);
// Puts off making globals whose names begin with "$" until first needed: `maker` runs once,
// before a lookup of such a name or a walk of the globals (QdVariableMakeDeferredGlobals), and
// what it makes takes the place in the list it would have had now. Globals put off earlier are
// made first.
void QdVariableDeferGlobals(void (*maker)());
void QdVariableMakeDeferredGlobals();
QdVariable *QdVariableFindGlobalByCString(const char *name);
// Frees every global (engine shutdown).
void QdVariableDestroyGlobals();
