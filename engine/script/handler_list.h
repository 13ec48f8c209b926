// A compiled object script: its handlers by kind, sorted for lookup by name, and the script
// locals, globals and constants declared outside handlers, with the compile of a whole script
// text and the resolution of names at script level.
#pragma once

#include <stdint.h>

#include <vector>

#include "engine/script/handler.h"

class QdObject;

// "preserveVariables": a recompile keeps the values of script locals declared again without
// an initial value.
extern bool gPreserveVariables;

// In a map of script-local indexes: the old local has no new place.
constexpr uint16_t kQdNoScriptLocal = 0xFFFF;

// Compile errors of a whole script.
enum : uint16_t {
  kQdParseErrorScriptToken = 163,
  kQdParseErrorScriptLineEnd = 164,
  kQdParseErrorBadHandler = 165,
  kQdParseErrorScriptDeclaration = 172,
};

class QdHandlerList {
 public:
  QdHandlerList() = default;
  QdHandlerList(const QdHandlerList &) = delete;
  QdHandlerList &operator=(const QdHandlerList &) = delete;
  ~QdHandlerList() { reset(); }

  // Compiles the text in place of what the list held; on failure the parse error list says
  // why and the list holds no handlers.
  bool parse(QdObject *object, QdStringRef script);
  void reset();

  // Normal with the handler, or NotFound.
  QdExecStatus findHandler(QdHandlerType type, QdNameRef name, QdHandler *&r_handler) const;
  uint32_t getHandlerCount(QdHandlerType type) const {
    return static_cast<uint32_t>(handlers_[type - 1].size());
  }
  QdHandler *getHandler(QdHandlerType type, uint32_t index) const {
    return handlers_[type - 1][index];
  }

  // A script local (with `skip_unassigned`, one that still holds its own name is passed
  // over), a script global, then a "$" global (made when missing). NoMatch otherwise.
  QdParseStatus findVariable(QdNameRef name, bool skip_unassigned, QdVarRef *&r_reference);
  // With `assign`, the new local takes the initial value, or without one its own name.
  QdParseStatus newScriptLocal(QdNameRef name, QdValueRef initial, QdVarRef *&r_reference,
                               bool assign);
  bool findConstant(QdNameRef name, QdExpression *&r_literal) {
    return declared_.findConstant(name, r_literal);
  }
  void addConstant(QdNameRef name, QdValueRef value) { declared_.addConstant(name, value); }
  bool addGlobal(QdNameRef name) { return declared_.addGlobal(name); }

  // Introspection (handler_names.cpp): the script locals and the script globals as comma
  // lists, and one line "[P]<type letter> <name> <first line> <last line>" per handler, types
  // in the order message, function, getprop, setprop, before, after; private handlers only
  // when asked, and the object's long id after the first line with `with_object`.
  bool getLocalNames(QdStringRef *r_list) const;
  bool getGlobalNames(QdStringRef *r_list) const;
  bool listHandlers(bool include_private, bool with_object, std::vector<QdAutoRef<QdStringRef>> &r_lines) const;
  const std::vector<QdVariable *> &getScriptGlobals() const { return declared_.getGlobals(); }
  // The constants declared outside handlers, in declaration order.
  uint32_t getConstantCount() const { return declared_.getConstantCount(); }
  QdNameRef getConstantName(uint32_t index) const { return declared_.getConstantName(index); }
  QdValueRef getConstantValue(uint32_t index) const { return declared_.getConstantValue(index); }

  QdObject *getObject() const { return object_; }
  uint16_t getScriptLocalCount() const { return static_cast<uint16_t>(scriptLocals_.size()); }
  QdNameRef getScriptLocalName(uint16_t index) const { return scriptLocals_[index]->getName(); }
  // The value the declaration gives, null when it gives none.
  QdValueRef getScriptLocalInitialValue(uint16_t index) const {
    return initialValues_[index].get();
  }

 private:
  bool parseText(QdObject *object, QdStringRef script);
  // The script local of the previous compile with that name, taken out of the kept ones.
  QdVariable *takePreserved(QdNameRef name);

  std::vector<QdHandler *> handlers_[6];
  // The handler the last successful lookup found, by kind and caseless key: calls repeat the
  // same name (a loop, a recursion), so most lookups end here. The key stays alive with the
  // handler's name; reset and parse forget it.
  mutable QdHandler *lastFound_ = nullptr;
  mutable uintptr_t lastKey_ = 0;
  mutable QdHandlerType lastType_ = kQdHandlerTypeMessage;
  std::vector<QdVariable *> *preserved_ = nullptr;
  // While a behaviour's script is compiled again: old script-local index to new.
  std::vector<uint16_t> *indexMap_ = nullptr;
  QdObject *object_ = nullptr;
  std::vector<QdVariable *> scriptLocals_;
  std::vector<QdAutoRef<QdValueRef>> initialValues_;
  QdScriptDeclarations declared_;
};
