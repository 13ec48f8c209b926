// Places a value can be put into, and the actual parameters of calls. A container is a
// variable with a key path into its array value, built on the caller's stack by an
// expression and used to read and write; a parameter carries its parsed argument and, at run
// time, either the evaluated value or the container it is bound to by reference.
#pragma once

#include <stdint.h>

#include "engine/script/variable.h"

class QdExpression;
class QdScriptPoint;

class QdContainer {
 public:
  QdContainer() = default;
  QdContainer(const QdContainer &) = delete;
  QdContainer &operator=(const QdContainer &) = delete;
  // A container of a whole variable, the common case, has nothing to release.
  ~QdContainer() {
    if (count_ != 0 || heap_ != nullptr) releaseKeys();
  }

  QdNamePath getPath() const { return {keys(), count_}; }
  // Takes a new reference to the key. Six keys are held in place, more on the heap.
  bool appendKey(QdNameRef key);
  bool appendKeys(QdNamePath path);
  uint32_t getHeapCapacity() const { return capacity_; }
  QdVariable *getVariable() const { return variable_; }
  void setVariable(QdVariable *variable) { variable_ = variable; }

  // The whole variable's value as it is (native payloads stay native), or the element at the
  // path as a ValueRef (the empty string when there is none).
  bool eval(QdExecContext &ctx, QdExecValue &r_value);
  bool copyValue(QdExecContext &ctx, QdValueRef *r_value);
  // Borrowed; keys compared ignoring case.
  QdValueRef getValueRef();
  bool set(QdExecContext &ctx, QdValueRef value, QdPutMode mode);
  bool setExecValue(QdExecContext &ctx, QdExecValue &value, QdPutMode mode);
  // Hands data back through a variable argument: ends the own-name state and stores a copy,
  // keys compared ignoring case, without notification.
  bool give(QdValueRef value);
  bool clear() { return give(kQdEmptyString); }
  bool remove(QdExecContext &ctx);

 private:
  void releaseKeys();
  QdNameRef *keys() { return count_ <= kInlineKeys ? inline_ : heap_; }
  const QdNameRef *keys() const { return count_ <= kInlineKeys ? inline_ : heap_; }

  static constexpr uint32_t kInlineKeys = 6;
  static constexpr uint32_t kHeapStep = 8;
  uint32_t count_ = 0;
  // Only the first count_ slots are read, so a container made for every call site's argument
  // leaves the rest unwritten.
  QdNameRef inline_[kInlineKeys];
  QdNameRef *heap_ = nullptr;
  uint32_t capacity_ = 0;
  QdVariable *variable_ = nullptr;
};

// Parse errors and execution errors of parameters.
enum : uint16_t {
  kQdParseErrorParameter = 265,
  kQdExecErrorParameter = 380,
};

class QdParameter {
 public:
  QdParameter() = default;
  QdParameter(const QdParameter &) = delete;
  QdParameter &operator=(const QdParameter &) = delete;
  // Deletes the expression and releases the value; the chain is deleted by its holder.
  ~QdParameter();

  // One expression, commas not joining; error 265 at the parameter's position when it fails.
  bool parse(QdScriptPoint &point);
  // No expression gives the empty string; a failed evaluation raises 380.
  bool eval(QdExecContext &ctx, QdExecValue &r_value);
  bool evalAsValue(QdExecContext &ctx, QdValueRef *r_value);
  // True when the argument can be bound by reference.
  bool evalContainer(QdExecContext &ctx, QdContainer &r_container);

  void setContainer(QdContainer *container) { container_ = container; }
  QdContainer *getContainer() const { return container_; }
  void setValue(QdValueRef value);
  void setValueRef(QdExecContext &ctx, QdValueRef value) { setValue(value); }
  // Takes the value over.
  void setExecValue(QdExecValue &value);
  void setNumber(double value);
  void clear();
  bool getExecValue(QdExecContext &ctx, QdExecValue &r_value);
  bool copyValue(QdExecContext &ctx, QdValueRef *r_value);
  // Boxes a native value in place; borrowed.
  QdValueRef ensureValueRef();

  uint16_t line = 0;
  uint16_t column = 0;
  QdExpression *expression = nullptr;
  QdParameter *next = nullptr;

 private:
  QdContainer *container_ = nullptr;
  QdExecValue value_;
};

// How many parameters of the chain are variable references.
uint32_t QdParameterCountVarRefs(const QdParameter *first);
