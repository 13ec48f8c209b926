// The syntax node of a variable named in a script, with optional bracketed array keys: a
// handler local or parameter, a script local or a global. It says where the variable lives;
// at run time it finds the variable of the current activation, evaluates its keys into a key
// path and hands back a value or a container to store through.
#pragma once

#include <stdint.h>

#include <vector>

#include "engine/object/object.h"
#include "engine/script/container.h"
#include "engine/script/handler.h"
#include "engine/script/syntax_node.h"

enum : uint16_t {
  kQdParseErrorBadKey = 442,
  kQdParseErrorNoCloseBracket = 443,
  kQdExecErrorBadKey = 620,
};

// Where a statement that reads an element and then writes it (the arithmetic commands) finds
// it, its key evaluated once: for one key of native text, the variable and the key's
// characters (in text, or in the string held), which the read and the write look up without
// making the key's name; for any other reference, the container of the general path.
struct QdElementTarget {
  QdContainer container;
  QdVariable *variable = nullptr;  // set only for a key of native text
  const char *chars = nullptr;
  uint32_t length = 0;
  QdKeyText text;
  QdAutoRef<QdValueRef> held;

  // The element as a ValueRef (the empty string when there is none), or the whole variable's
  // value as the container gives it.
  bool eval(QdExecContext &ctx, QdExecValue &r_value);
  // Stores the value (put into), taking it over.
  bool setExecValue(QdExecContext &ctx, QdExecValue &value);
};

class QdVarRef : public QdExpression {
 public:
  // A global or script variable.
  explicit QdVarRef(QdVariable *variable);
  // Script local `index` of its script: run through a behaviour, it names the using object's
  // own copy of that local instead.
  QdVarRef(QdVariable *variable, uint16_t index);
  // Local or parameter `index` of the handler.
  QdVarRef(QdHandler *handler, uint16_t index, bool is_parameter);
  ~QdVarRef() override;

  // The bracketed keys after the name: x[1][2] has two keys, x[1,2] one.
  QdParseStatus parseIndexes(QdScriptPoint &point);
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
  bool evalNumber(QdExecContext &ctx, double &r_number, QdExecValue &r_value) override;
  bool evalContainer(QdExecContext &ctx, QdContainer &r_container) override;
  bool evalTarget(QdExecContext &ctx, QdElementTarget &r_target);
  QdVarRef *getRootVarRef() override { return this; }

  bool set(QdExecContext &ctx, QdValueRef value, QdPutMode mode);
  bool setExecValue(QdExecContext &ctx, QdExecValue &value, QdPutMode mode);
  bool replaceRange(QdExecContext &ctx, QdValueRef value, QdRange range);
  bool deleteRange(QdExecContext &ctx, QdRange range);
  bool remove(QdExecContext &ctx);
  void clearOwnName();

  // The variable when the reference names all of it (no keys, and a parameter bound to a whole
  // variable), so reads and writes need no container; null otherwise.
  // Inline: every read and write of a variable starts here.
  [[gnu::always_inline]] QdVariable *findWholeVariable(QdExecContext &ctx) const {
    // Tested in the order they are met most.
    if (route_ == kRouteLocal) return handler_->getLocal(index_, false);
    if (route_ == kRouteParameter) {
      QdContainer *bound = handler_->getParamContainer(index_, true);
      return bound != nullptr && bound->getPath().count == 0 ? bound->getVariable() : nullptr;
    }
    if (route_ == kRouteFixed) return variable_;
    return route_ == kRouteScriptLocal ? findActivationVariable(ctx) : nullptr;
  }

  uint8_t getDimensions() const { return static_cast<uint8_t>(indexes_.size()); }
  // Set only by the constructor: the route follows it.
  const bool isScriptLocal = false;

 private:
  // The element at the one key of a local or global: a key given as native text is looked up
  // by its characters, without making its name. False when it failed (the errors raised).
  bool evalElement(QdExecContext &ctx, QdExecValue &r_value);
  // setExecValue into the one key of a local or global: a key given as native text goes to the
  // array as text.
  bool setElementExecValue(QdExecContext &ctx, QdExecValue &value);
  // evalContainer for the one key of a local or global.
  bool evalElementContainer(QdExecContext &ctx, QdContainer &r_container);

  // The variable of the current activation: for a script local of a handler run through a
  // behaviour, the using object's copy (null when it cannot be made).
  // Always inline: every read and write of a variable asks, and the call would cost more.
  [[gnu::always_inline]] QdVariable *findActivationVariable(QdExecContext &ctx) const {
    if (isScriptLocal && ctx.getParentScript() != nullptr)
      return gStackServices->getBehaviorScriptLocal(ctx.getParentScript(), index_);
    return findVariable();
  }

  // The variable of the current activation, without the behaviour rule.
  [[gnu::always_inline]] QdVariable *findVariable() const {
    if (variable_ != nullptr) return variable_;
    if (handler_ == nullptr) return nullptr;
    if (isParameter_) {
      QdContainer *container = handler_->getParamContainer(index_, true);
      return container != nullptr ? container->getVariable() : nullptr;
    }
    return handler_->getLocal(index_, false);
  }

  // Where a whole-variable read finds its variable, set with the fields it follows, so that
  // read tests one byte: a handler local or parameter, a script local (which a behaviour's
  // user may have a copy of), a variable held here (a global), or none (a reference with keys,
  // or to no variable).
  enum Route : uint8_t { kRouteNone, kRouteLocal, kRouteParameter, kRouteScriptLocal, kRouteFixed };
  static Route RouteOf(QdVariable *variable, QdHandler *handler, bool is_parameter,
                       bool is_script_local) {
    if (is_script_local) return kRouteScriptLocal;
    if (variable != nullptr) return kRouteFixed;
    if (handler == nullptr) return kRouteNone;
    return is_parameter ? kRouteParameter : kRouteLocal;
  }

  // The value for an operator when it is no native number: eval's, and false. Kept out of
  // evalNumber so that its quick path saves no registers.
  [[gnu::noinline]] bool evalValueForNumber(QdExecContext &ctx, QdExecValue &r_value);

  QdVariable *variable_;
  QdHandler *handler_ = nullptr;
  std::vector<QdExpression *> indexes_;
  uint16_t index_ = 0;
  bool isParameter_ = false;
  Route route_;
};
