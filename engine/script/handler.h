// The variables of one handler: its declared locals, parameters, globals and constants, how
// names resolve to them while its script is compiled, and the run-time locals and parameter
// containers of each activation, through which variable references reach them. The handler's
// own parse of its header and statements and the running of its statements belong to the
// handler list's compile and to handler execution.
#pragma once

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/object/object.h"
#include "engine/script/container.h"
#include "engine/script/script_point.h"

class QdExpression;
class QdHandlerList;
class QdLiteral;
class QdStatement;

// Execution error of a parameter that cannot be bound.
constexpr uint16_t kQdExecErrorParameterBinding = 242;

// The globals and constants one scope declares, kept alike by a handler and by a whole script:
// in declaration order, each global once, names compared caselessly.
class QdScriptDeclarations {
 public:
  // A new literal of the constant's value; false when no constant has the name.
  bool findConstant(QdNameRef name, QdExpression *&r_literal) const;
  void addConstant(QdNameRef name, QdValueRef value);
  // Declares the global, made when missing; false when memory runs out.
  bool addGlobal(QdNameRef name);
  // A new reference to the declared global of that name, or null.
  QdVarRef *newGlobalRef(QdNameRef name) const;
  void clear();

  const std::vector<QdVariable *> &getGlobals() const { return globals_; }
  uint32_t getConstantCount() const { return static_cast<uint32_t>(constants_.size()); }
  QdNameRef getConstantName(uint32_t index) const { return constants_[index].name; }
  QdValueRef getConstantValue(uint32_t index) const { return constants_[index].value; }

 private:
  struct Constant {
    QdAutoRef<QdNameRef> name;
    QdAutoRef<QdValueRef> value;
  };
  QdVariable *findGlobal(QdNameRef name) const;

  std::vector<Constant> constants_;
  std::vector<QdVariable *> globals_;
};

// An argument a call evaluated for the handler it runs: a value, or the variable (or, for an
// element, the container) a variable argument named, read when the parameter is bound, so it
// sees what the evaluation of the arguments after it left there. The value is released with it.
struct QdCallArgument {
  QdCallArgument() = default;
  QdCallArgument(const QdCallArgument &) = delete;
  QdCallArgument &operator=(const QdCallArgument &) = delete;
  ~QdCallArgument() { QdExecValueRelease(value); }

  bool copyValue(QdExecContext &ctx, QdExecValue &r_value) const;

  QdExecValue value;
  QdVariable *variable = nullptr;
  QdContainer *container = nullptr;
  // A literal, whose value is the same whenever it is taken.
  QdLiteral *literal = nullptr;
};

// An argument of a call whose arguments are all literals or whole variables: the literal, or
// else the variable, read when its parameter is bound. Reading either runs nothing, so the call
// finds them before the handler runs and nothing needs releasing after.
struct QdPlainArgument {
  QdLiteral *literal;
  QdVariable *variable;

  bool copyValue(QdExecContext &ctx, QdExecValue &r_value) const;
};

class QdHandler {
 public:
  QdHandler(QdHandlerType type, bool is_private);
  QdHandler(const QdHandler &) = delete;
  QdHandler &operator=(const QdHandler &) = delete;
  ~QdHandler();

  QdNameRef getName() const { return name_; }
  void setName(QdNameRef name) { name_ = QdAutoRef<QdNameRef>::Retained(name); }
  QdHandlerType getType() const { return type_; }
  bool isPrivate() const { return isPrivate_; }
  QdHandlerList *getHandlerList() const { return handlerList_; }
  uint16_t firstLine = 0;
  uint16_t lastLine = 0;

  // Compile-time resolution: a declared local, a declared parameter, a handler global, then a
  // "$" global (made when missing). NoMatch otherwise.
  QdParseStatus findVariable(QdNameRef name, QdVarRef *&r_reference);
  QdParseStatus newLocal(QdNameRef name, QdValueRef initial, QdVarRef *&r_reference);
  // False when the name is declared already.
  bool declareParameter(QdNameRef name, bool by_reference);
  // A new literal of the constant's value.
  bool findConstant(QdNameRef name, QdExpression *&r_literal);
  void addConstant(QdNameRef name, QdValueRef value) { declared_.addConstant(name, value); }
  bool addGlobal(QdNameRef name) { return declared_.addGlobal(name); }
  // Declares the local "it", starting empty, unless a parameter is called "it", which then
  // serves as "it".
  void declareIt();
  QdVarRef *getItVarRef() const { return it_; }
  uint16_t getLocalCount() const { return static_cast<uint16_t>(localDecls_.size()); }

  // The header after the handler keyword, then the statements up to "end" and the name
  // (handler_compile.cpp). The point's handler is this one from the header's end on.
  QdParseStatus parse(QdScriptPoint &point, bool is_property_handler);
  // Binds the parameters, runs the statements and restores the previous activation
  // (handler_exec.cpp): from the actual parameters of a message, or from the arguments a
  // call evaluated (by value only: the handler declares no by-reference parameter).
  QdExecStatus exec(QdExecContext &ctx, QdParameter *first);
  // A call's run for `object` (`use`: the behaviour whose handler this is), the parameters
  // bound from the arguments: the context made, the parameters bound, the statements run and
  // the activation ended in one frame.
  QdExecStatus call(QdObject *object, QdParentScriptUse *use, const QdCallArgument *arguments,
                    uint16_t count);
  // The same run from plain arguments, for no behaviour.
  QdExecStatus call(QdObject *object, const QdPlainArgument *arguments, uint16_t count);
  // Whether running the handler only empties the result, as every handler does on entry: it
  // has no statements, and binding the arguments (when there are any) can neither fail (no
  // parameter is by reference) nor be watched by a debugger.
  bool runsAsResultClear(bool with_arguments) const;
  // The statement chain, owned.
  QdStatement *statements = nullptr;
  // A getprop or setprop handler declared its key parameter in brackets.
  bool hasKeyParam = false;
  uint16_t getParamDeclCount() const { return static_cast<uint16_t>(paramDecls_.size()); }
  bool hasReferenceParam() const { return hasReferenceParam_; }

  // One activation: binds the actual parameters (by reference to their containers, by value
  // into new variables) and makes the locals; error 242 and false when a by-reference
  // parameter has no container. The previous activation is kept aside until the end.
  bool beginActivation(QdExecContext &ctx, QdParameter *first);
  void endActivation();
  uint16_t getDepth() const { return depth_; }
  uint16_t getPassedCount() const { return passedCount_; }
  void setPassedCount(uint16_t count) { passedCount_ = current_->passedCount = count; }

  QdVariable *getLocal(uint16_t index, bool is_parameter) const {
    if (is_parameter || index >= current_->locals.size()) return nullptr;
    return current_->locals[index];
  }
  QdContainer *getParamContainer(uint16_t index, bool is_parameter) const {
    if (!is_parameter || index >= current_->params.size()) return nullptr;
    return current_->params[index];
  }

  // Name lists for the scripts' introspection (handler_names.cpp): the declared locals as a
  // comma list; the handler's globals, then the script's not listed already; and as lines the
  // parameters, the locals, the script locals and, when asked, the globals.
  bool getLocalNames(QdStringRef *r_list) const;
  bool getGlobalNames(QdStringRef *r_list) const;
  bool getVariableNames(bool include_globals, QdStringRef *r_lines) const;

  // What the handler declares, by index in declaration order: its parameters, its locals (the
  // implicit "it" among them), its own globals and its constants.
  QdNameRef getParamName(uint16_t index) const { return paramDecls_[index].name; }
  QdNameRef getLocalName(uint16_t index) const { return localDecls_[index].name; }
  uint16_t getGlobalCount() const { return static_cast<uint16_t>(declared_.getGlobals().size()); }
  QdNameRef getGlobalName(uint16_t index) const;
  uint16_t getConstantCount() const { return static_cast<uint16_t>(declared_.getConstantCount()); }
  QdNameRef getConstantName(uint16_t index) const { return declared_.getConstantName(index); }

 private:
  struct LocalDecl {
    QdAutoRef<QdNameRef> name;
    QdAutoRef<QdValueRef> initial;
    // The initial value's type when a copy of it shares the value (nothing can change it),
    // else None.
    QdExecValueType heldType;
  };
  struct ParamDecl {
    QdAutoRef<QdNameRef> name;
    bool byReference;
  };
  // The run-time state of one activation. The cells of by-value parameters (a container over
  // a variable, by parameter index) and the locals belong to the activation's frame and stay
  // with it when it ends, so the next call at that depth reuses them: the cells emptied and,
  // without by-reference parameters, still in place as the declared parameters; the locals
  // back at their declared starts.
  struct Activation {
    std::vector<QdVariable *> locals;
    std::vector<QdContainer *> params;
    std::vector<QdContainer *> cells;
    uint16_t passedCount = 0;
    size_t declaredLocals = 0;
    // How many parameters the activation bound, the cells among them filled.
    size_t boundCells = 0;
    // The generation of the declared locals the frame's locals stand ready for (0: none); while
    // it is current, declaredLocals counts them.
    uint64_t readyGeneration = 0;
    // The generation of the declared locals when the activation began.
    uint64_t boundGeneration = 0;
  };

  // The activation's by-value cell of the parameter, named, empty; null when out of memory.
  static QdContainer *TakeCell(Activation &activation, size_t index, QdNameRef name);
  // One entry of `params` per declared parameter: its cell, or a slot for the caller's
  // container of a by-reference one. False when out of memory.
  bool prepareParams(Activation &activation) {
    return activation.params.size() == paramDecls_.size() || makeParams(activation);
  }
  bool makeParams(Activation &activation);
  // beginActivation over either kind of actual parameters (handler.cpp).
  template <typename Actuals>
  bool bindActivation(QdExecContext &ctx, Actuals actual);
  // beginActivation from a call's arguments, for a frame not ready to take them as they come.
  bool bindArguments(QdExecContext &ctx, const QdCallArgument *arguments, uint16_t count);
  bool bindArguments(QdExecContext &ctx, const QdPlainArgument *arguments, uint16_t count);
  // The body of both calls (handler_exec.cpp).
  template <typename Argument>
  QdExecStatus callWith(QdObject *object, QdParentScriptUse *use, const Argument *arguments,
                        uint16_t count);
  // A parameter that cannot be bound: nothing runs, and the cells filled so far are emptied.
  bool failBinding(QdExecContext &ctx, Activation &next);
  // enterActivation for a frame that stood ready (readyGeneration current): its cells are the
  // declared parameters, and its locals still those its release counted.
  void enterReadyActivation(Activation &next, uint16_t passed, size_t declared) {
    next.boundCells = declared;
    next.passedCount = passed;
    next.boundGeneration = localsGeneration_;
    current_ = &next;
    passedCount_ = passed;
    ++depth_;
  }
  // The bound frame becomes the current activation.
  void enterActivation(Activation &next, uint16_t passed) {
    next.boundCells = next.params.size();
    next.passedCount = passed;
    next.declaredLocals = localDecls_.size();
    next.boundGeneration = localsGeneration_;
    current_ = &next;
    passedCount_ = passed;
    ++depth_;
  }
  // The statements of the activation just begun, then its end (handler_exec.cpp).
  QdExecStatus runActivation(QdExecContext &ctx);
  // The activation's locals made again from the declarations, reusing the kept ones.
  void makeLocals(Activation &activation);
  // Empties the activation's cells, puts its locals back at their declared starts and drops
  // the locals declared while it ran.
  void releaseActivation();
  // releaseActivation, then the previous activation current again.
  void leaveActivation();
  static void DestroyActivation(Activation &activation);

  QdHandlerType type_;
  bool isPrivate_;
  QdHandlerList *handlerList_ = nullptr;
  QdAutoRef<QdNameRef> name_;
  std::vector<LocalDecl> localDecls_;
  std::vector<ParamDecl> paramDecls_;
  QdScriptDeclarations declared_;
  // One frame per depth, the first for no activation; frames stay when their activation ends.
  std::vector<std::unique_ptr<Activation>> frames_;
  Activation *current_ = nullptr;
  uint16_t depth_ = 0;
  uint16_t passedCount_ = 0;
  // Changes whenever a local is declared or a declaration is dropped.
  uint64_t localsGeneration_ = 1;
  bool hasReferenceParam_ = false;
  QdVarRef *it_ = nullptr;
};
