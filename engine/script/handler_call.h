// Calls of script handlers by name: a line that starts with a word that is no command keyword
// (a command call) and a word followed by "(" in an expression (a function call). Both keep a
// handler reference: the name, the actual parameters and the private handler of the calling
// script that the name resolves to, looked up once per call site.
#pragma once

#include <stdint.h>

#include "engine/script/container.h"
#include "engine/script/syntax_node.h"

// Parse and execution errors of calls.
enum : uint16_t {
  kQdParseErrorCommandCallParameters = 395,
  kQdParseErrorFunctionCallParameters = 143,
  kQdExecErrorNoContainers = 1,
  kQdExecErrorFunctionParameter = 220,
  kQdExecErrorCommandParameter = 572,
};

// (Named apart from the foundation's handler values, QdHandlerRef.)
class QdScriptHandlerRef {
 public:
  explicit QdScriptHandlerRef(QdNameRef name) : name_(QdAutoRef<QdNameRef>::Retained(name)) {}
  QdScriptHandlerRef(const QdScriptHandlerRef &) = delete;
  QdScriptHandlerRef &operator=(const QdScriptHandlerRef &) = delete;
  ~QdScriptHandlerRef() { QdParameterListDelete(parameters); }

  // After the parameters are parsed.
  void prepare() { containerCount_ = QdParameterCountVarRefs(parameters); }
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
  bool resolved_ = false;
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
