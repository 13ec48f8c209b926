// Calls of script handlers by name: a line that starts with a word that is no command keyword
// (a command call) and a word followed by "(" in an expression (a function call). Both keep a
// handler reference: the name, the actual parameters and the private handler of the calling
// script that the name resolves to, looked up once per call site.
#pragma once

#include <stdint.h>

#include <memory>
#include <new>
#include <optional>

#include "engine/script/container.h"
#include "engine/script/eval_context.h"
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
// message go on, the call takes its parameter chain (the site's, or a copy while an earlier
// call from the site runs) and fills it from them first, as that evaluation would have left it.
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

  // `site` is the call site's chain and `depth` its count of running calls.
  QdCallArguments(QdParameter *site, uint32_t &depth, const Kind *kinds, uint32_t container_count)
      : site_(site), depth_(depth), kinds_(kinds), containerCount_(container_count) {}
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
  // Takes the call's chain; false (error 1 thrown) when it cannot be had.
  bool makeChain(QdExecContext &ctx) {
    if (!chain_) chain_.emplace(ctx, site_, depth_);
    return !chain_->failed();
  }
  // The chain taken, or the site's before one is.
  QdParameter *getChain() const { return chain_ ? chain_->get() : site_; }
  // Hands every argument to its parameter of the chain taken, as a container or a value.
  void fillChain();
  QdExecStatus run(QdObject *object, QdHandler *handler, QdParentScriptUse *use) override;

 private:
  QdCallArgument *items() { return reinterpret_cast<QdCallArgument *>(storage_); }
  // The evaluated values released and the chain emptied, as the call leaves them.
  void release();

  QdParameter *site_;
  uint32_t &depth_;
  // Destroyed after the values are released and the chain emptied.
  std::optional<QdCallChain> chain_;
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

// The parts of a handler call (eval_calls.cpp), for the calls that go their own way where
// they can. Begin: the abort key and the call's position, false when the call stops there.
bool QdExecBeginCall(QdExecContext &ctx, uint16_t line, uint16_t column, bool is_function);
// Once the caller's context is recorded: the way the message goes, from the private handler
// when one is given, as the call sends it (QdExecContext::callHandler).
void QdExecDispatchCall(QdExecContext &ctx, QdHandler *handler, QdParameter *parameters,
                        QdNameRef name, uint16_t line, uint16_t column, bool is_function,
                        QdHandler *own, QdCallArguments *arguments);
// The outcome made the status, a failed call reported.
void QdExecEndCall(QdExecContext &ctx, QdExecStatus outcome, QdNameRef name, uint16_t line,
                   uint16_t column, bool is_function, bool front_passed);
// Whether a message from the context reaches `own`, a handler of the running script, before
// anything else on the object's path (asked with the message's dynamic path set). Inline: each
// call of a script's own handler asks.
inline bool QdExecOwnScriptComesFirst(const QdExecContext &ctx, QdObject *object,
                                      const QdHandler *own) {
  QdHandlerList *list = ctx.getHandlerList();
  return object != nullptr && own != nullptr && own->getHandlerList() == list &&
         ctx.getParentScript() == nullptr && object->offersOwnScriptFirst(list);
}
// Whether a message from the context would reach `own`, the running script's public handler,
// first, with no behaviour or place on the path before it (asked with the dynamic path set for
// the message and no front script in place), and no parameter of it is by reference: the call
// may then run it straight from its arguments.
inline bool QdExecReachesOwnHandlerFirst(const QdExecContext &ctx, const QdHandler *own) {
  return !own->hasReferenceParam() && QdExecOwnScriptComesFirst(ctx, ctx.getObject(), own);
}
// The call of `own` from the arguments the call evaluated: run at once where the message
// would reach it first, else sent the message's way.
void QdExecCallOwnHandler(QdExecContext &ctx, QdHandler *own, QdNameRef name, uint16_t line,
                          uint16_t column, bool is_function, QdCallArguments &arguments);

// (Named apart from the foundation's handler values, QdHandlerRef.)
class QdScriptHandlerRef {
 public:
  explicit QdScriptHandlerRef(QdNameRef name) : name_(QdAutoRef<QdNameRef>::Retained(name)) {}
  QdScriptHandlerRef(const QdScriptHandlerRef &) = delete;
  QdScriptHandlerRef &operator=(const QdScriptHandlerRef &) = delete;
  ~QdScriptHandlerRef() { QdParameterListDelete(parameters); }

  // After the parameters are parsed.
  void prepare();
  // Inline: a call of the script's own handler with plain arguments goes straight to its route.
  void exec(QdExecContext &ctx, uint16_t line, uint16_t column, bool is_function) {
    if (callsOwnHandlerPlainly_)
      callOwnHandler(ctx, line, column, is_function);
    else
      execGeneral(ctx, line, column, is_function);
  }
  QdNameRef getName() const { return name_; }

  QdParameter *parameters = nullptr;

 private:
  QdAutoRef<QdNameRef> name_;
  QdHandler *privateHandler_ = nullptr;
  // The public handler of that name in the script that holds the call. The script is not
  // compiled again while one of its handlers runs, so the lookup holds for the call's life.
  QdHandler *ownHandler_ = nullptr;
  uint32_t containerCount_ = 0;
  // The call of ownHandler_ when every argument is a literal or a whole variable: reading them
  // runs nothing, so the call finds its way first and binds the handler's parameters straight
  // from them, evaluating them into a chain only where a message needs one.
  void callOwnHandler(QdExecContext &ctx, uint16_t line, uint16_t column, bool is_function);
  // The rarer parts of that call, apart so its own frame stays small: the rest of the path
  // after the handler let the message go on (or failed), with the outcome updated, false when
  // the arguments could not be had; and the message's way when the handler is not first.
  [[gnu::noinline]] bool passOwnCallOn(QdExecContext &ctx, QdObject *object,
                                       QdExecStatus &x_outcome, uint16_t line, uint16_t column,
                                       bool is_function);
  [[gnu::noinline]] void sendOwnCall(QdExecContext &ctx, uint16_t line, uint16_t column,
                                     bool is_function);
  // Every other call, and the first from the site, which resolves the name.
  [[gnu::noinline]] void execGeneral(QdExecContext &ctx, uint16_t line, uint16_t column,
                                     bool is_function);
  // Evaluates the arguments into the call's chain, with containers for those that are
  // variables; false, the chain left empty, when that fails.
  bool evalArguments(QdExecContext &ctx, QdCallChain &chain, QdArgumentContainers &containers,
                     uint16_t line, uint16_t column, bool is_function) const;
  // The variables and literals of the arguments; false when a variable is a parameter bound to
  // an element, which only a container reads.
  bool findPlainArguments(QdExecContext &ctx, QdPlainArgument *r_arguments) const;

  // Few enough parameters for the call to evaluate its arguments itself, and what they are.
  bool evaluatesArguments_ = false;
  // Each of them a literal or a variable without keys, and their expressions.
  bool plainArguments_ = false;
  uint16_t argumentCount_ = 0;
  QdExpression *plainExpressions_[QdCallArguments::kLimit];
  QdCallArguments::Kind argumentKinds_[QdCallArguments::kLimit];
  bool resolved_ = false;
  // Resolved to ownHandler_ with plainArguments_: the call takes callOwnHandler.
  bool callsOwnHandlerPlainly_ = false;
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
