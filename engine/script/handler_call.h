// Calls of script handlers by name: a line that starts with a word that is no command keyword
// (a command call) and a word followed by "(" in an expression (a function call). Both keep a
// handler reference: the name, the actual parameters and the private handler of the calling
// script that the name resolves to, looked up once per call site.
#pragma once

#include <stdint.h>

#include <memory>
#include <new>

#include "engine/script/container.h"
#include "engine/script/handler.h"
#include "engine/script/syntax_node.h"

// Parse and execution errors of calls.
enum : uint16_t {
  kQdParseErrorCommandCallParameters = 395,
  kQdParseErrorFunctionCallParameters = 143,
  kQdExecErrorNoContainers = 1,
  kQdExecErrorFunctionParameter = 220,
  kQdExecErrorCommandParameter = 572,
};

// The containers of a call's variable arguments: a few in place, so most calls allocate none.
class QdArgumentContainers {
 public:
  QdArgumentContainers() = default;
  QdArgumentContainers(const QdArgumentContainers &) = delete;
  QdArgumentContainers &operator=(const QdArgumentContainers &) = delete;
  ~QdArgumentContainers() {
    if (heap_) return;
    for (uint32_t i = 0; i < count_; ++i) inPlace()[i].~QdContainer();
  }

  // At least `count` containers, those made before kept; false when memory runs out.
  bool make(uint32_t count) {
    if (heap_ || count <= count_) return true;
    if (count > kInPlace) {
      heap_.reset(new (std::nothrow) QdContainer[count]);
      return heap_ != nullptr;
    }
    for (; count_ < count; ++count_) new (&inPlace()[count_]) QdContainer;
    return true;
  }
  QdContainer *get() { return heap_ ? heap_.get() : inPlace(); }
  // Whether that many are held in place, where making them cannot fail.
  static bool fitsInPlace(uint32_t count);

 private:
  static constexpr uint32_t kInPlace = 4;
  QdContainer *inPlace() { return reinterpret_cast<QdContainer *>(storage_); }

  alignas(QdContainer) unsigned char storage_[kInPlace * sizeof(QdContainer)];
  std::unique_ptr<QdContainer[]> heap_;
  uint32_t count_ = 0;
};

// The arguments a call of a few parameters evaluates itself, in the order and with the errors
// of the general evaluation. They run the handler the call reaches by binding its parameters
// straight from them; when the call takes the general message path, or the handler lets the
// message go on, the call's parameter chain is filled from them first, as that evaluation
// would have left it.
class QdCallArguments final : public QdHandlerRunner {
 public:
  static constexpr uint16_t kLimit = 6;
  // What each argument of a call is, found once when the call is parsed.
  enum Kind : uint8_t {
    kExpression,
    kLiteral,
    // A variable without keys: the whole variable, unless it is a parameter bound to an element.
    kVariable,
    // An element of a variable, or text in one: a container when the expression makes one.
    kVariablePart,
  };
  static Kind KindOf(QdExpression *expression);

  QdCallArguments(QdParameter *chain, const Kind *kinds, uint32_t container_count)
      : chain_(chain), kinds_(kinds), containerCount_(container_count) {}
  QdCallArguments(const QdCallArguments &) = delete;
  QdCallArguments &operator=(const QdCallArguments &) = delete;
  // Empties the chain when it was filled.
  ~QdCallArguments() {
    if (holdsValues_ || filled_) release();
  }

  // False when one failed (its error raised), or the containers cannot be made (error 1).
  bool eval(QdExecContext &ctx, uint16_t line, uint16_t column, bool is_function);
  // Whether the handler's parameters can be bound from the arguments: none by reference.
  bool canBind(const QdHandler *handler) const { return !filled_ && !handler->hasReferenceParam(); }
  bool isFilled() const { return filled_; }
  // Hands every argument to its parameter of the chain, as a container or a value.
  void fillChain();
  QdExecStatus run(QdObject *object, QdHandler *handler, QdParentScriptUse *use) override;

 private:
  QdCallArgument *items() { return reinterpret_cast<QdCallArgument *>(storage_); }
  // The evaluated values released and the chain emptied, as the call leaves them.
  void release();

  QdParameter *chain_;
  const Kind *kinds_;
  // The calling context, once the arguments are evaluated.
  QdExecContext *context_ = nullptr;
  uint32_t containerCount_;
  QdArgumentContainers containers_;
  alignas(QdCallArgument) unsigned char storage_[kLimit * sizeof(QdCallArgument)];
  // The container of each variable argument, by argument.
  uint8_t slots_[kLimit];
  uint16_t count_ = 0;
  bool holdsValues_ = false;
  bool filled_ = false;
};

// (Named apart from the foundation's handler values, QdHandlerRef.)
class QdScriptHandlerRef {
 public:
  explicit QdScriptHandlerRef(QdNameRef name) : name_(QdAutoRef<QdNameRef>::Retained(name)) {}
  QdScriptHandlerRef(const QdScriptHandlerRef &) = delete;
  QdScriptHandlerRef &operator=(const QdScriptHandlerRef &) = delete;
  ~QdScriptHandlerRef() { QdParameterListDelete(parameters); }

  // After the parameters are parsed.
  void prepare();
  void exec(QdExecContext &ctx, uint16_t line, uint16_t column, bool is_function);
  QdNameRef getName() const { return name_; }

  QdParameter *parameters = nullptr;

 private:
  QdAutoRef<QdNameRef> name_;
  QdHandler *privateHandler_ = nullptr;
  // The public handler of that name in the script that holds the call. The script is not
  // compiled again while one of its handlers runs, so the lookup holds for the call's life.
  QdHandler *ownHandler_ = nullptr;
  uint32_t containerCount_ = 0;
  // Few enough parameters for the call to evaluate its arguments itself, and what they are.
  bool evaluatesArguments_ = false;
  QdCallArguments::Kind argumentKinds_[QdCallArguments::kLimit];
  bool resolved_ = false;
  // Calls from this site still running.
  uint32_t callDepth_ = 0;
};

class QdCommandCall : public QdStatement {
 public:
  explicit QdCommandCall(QdNameRef name) : ref_(name) {}
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdScriptHandlerRef ref_;
};

class QdFunctionCall : public QdExpression {
 public:
  explicit QdFunctionCall(QdNameRef name) : ref_(name) {}
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;

 private:
  QdScriptHandlerRef ref_;
};
