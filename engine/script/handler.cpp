// A handler's declared variables and constants, name resolution while its script compiles,
// and the locals and parameter containers of its activations.
#include "engine/script/handler.h"

#include <new>

#include "engine/script/expression_parser.h"
#include "engine/script/handler_list.h"
#include "engine/script/script_error_list.h"
#include "engine/script/var_ref.h"

// The frame at index 0 is made here and stays the current one while nothing runs. Its lists are
// empty, so getLocal and getParamContainer return null at depth 0 instead of reaching through a
// null current_. Binding begins at index 1.
QdHandler::QdHandler(QdHandlerType type, bool is_private)
    : type_(type), isPrivate_(is_private), name_(QdAutoRef<QdNameRef>::Retained(kQdEmptyName)) {
  frames_.push_back(std::make_unique<Activation>());
  current_ = frames_[0].get();
}

// Open activations are ended first, so that every frame is idle when its cells and locals are
// deleted.
QdHandler::~QdHandler() {
  while (depth_ > 0) endActivation();
  for (std::unique_ptr<Activation> &frame : frames_) DestroyActivation(*frame);
  QdStatementListDelete(statements);
  delete it_;
}

// Runs at most once per handler, as a set it_ returns at once. If the name or the local cannot be
// made, it_ stays null and the setters of "it" further down do nothing.
void QdHandler::declareIt() {
  if (it_ != nullptr) return;
  QdNameRef name = QdNAME("it");
  if (name == nullptr) return;
  for (size_t i = 0; i < paramDecls_.size(); ++i) {
    if (QdNameIsEqualToCaseless(paramDecls_[i].name, name)) {
      it_ = new QdVarRef(this, static_cast<uint16_t>(i), true);
      return;
    }
  }
  newLocal(name, kQdEmptyName, it_);
}

// The order of the scans is the shadowing rule: a local hides a parameter of the same name, and
// both hide globals. The reference made holds an index, not a variable, so one compiled reference
// serves every activation, whichever frame is current.
QdParseStatus QdHandler::findVariable(QdNameRef name, QdVarRef *&r_reference) {
  for (size_t i = 0; i < localDecls_.size(); ++i) {
    if (QdNameIsEqualToCaseless(localDecls_[i].name, name)) {
      r_reference = new QdVarRef(this, static_cast<uint16_t>(i), false);
      return kQdParseStatusNormal;
    }
  }
  for (size_t i = 0; i < paramDecls_.size(); ++i) {
    if (QdNameIsEqualToCaseless(paramDecls_[i].name, name)) {
      r_reference = new QdVarRef(this, static_cast<uint16_t>(i), true);
      return kQdParseStatusNormal;
    }
  }
  r_reference = declared_.newGlobalRef(name);
  if (r_reference != nullptr) return kQdParseStatusNormal;
  QdStringRef text = QdNameGetString(name);
  // The prefix is tested after the declared globals and before the script's own variables, so a
  // "$" name never gets as far as the handler list.
  if (QdStringGetLength(text) > 0 && QdStringGetCharAtIndex(text, 0) == '$') {
    QdVariable *global;
    if (!QdVariableEnsureGlobal(name, &global)) return kQdParseStatusError;
    r_reference = global->newVarRef();
    return kQdParseStatusNormal;
  }
  if (handlerList_ != nullptr) return handlerList_->findVariable(name, true, r_reference);
  return kQdParseStatusNoMatch;
}

QdParseStatus QdHandler::newLocal(QdNameRef name, QdValueRef initial, QdVarRef *&r_reference) {
  // References hold a 16-bit index, so the list stops at 65535 entries, the last with index 65534.
  if (localDecls_.size() >= UINT16_MAX) return kQdParseStatusError;
  QdExecValueType held = kQdExecValueTypeNone;
  if (initial != nullptr && QdExecValueIsShared(initial)) {
    QdExecValue typed;
    QdExecValueSetValueRef(typed, initial);
    held = typed.type;
  }
  localDecls_.push_back(
      {QdAutoRef<QdNameRef>::Retained(name), QdAutoRef<QdValueRef>::Retained(initial), held});
  // Frames kept from earlier calls now lack this local. The new generation makes bindActivation
  // run makeLocals on them before their next use.
  ++localsGeneration_;
  // A declaration made while the handler runs must also give the current frame its variable, at
  // the index the new reference will use. Outer activations get none, and there getLocal's range
  // check returns null for it.
  if (depth_ > 0) {
    QdVariable *local = new QdVariable(name);
    if (initial != nullptr) {
      local->setValue(initial);
    } else {
      local->setOwnName();
    }
    current_->locals.push_back(local);
  }
  r_reference = new QdVarRef(this, static_cast<uint16_t>(localDecls_.size() - 1), false);
  return kQdParseStatusNormal;
}

bool QdHandler::declareParameter(QdNameRef name, bool by_reference) {
  for (const ParamDecl &declared : paramDecls_)
    if (QdNameIsEqualToCaseless(declared.name, name)) return false;
  paramDecls_.push_back({QdAutoRef<QdNameRef>::Retained(name), by_reference});
  if (by_reference) hasReferenceParam_ = true;
  return true;
}

// The handler's own constants are searched first, so they hide the script's constants of the same
// name. Each hit makes a separate literal, and r_literal is left alone when nothing matches.
bool QdHandler::findConstant(QdNameRef name, QdExpression *&r_literal) {
  return declared_.findConstant(name, r_literal) ||
         (handlerList_ != nullptr && handlerList_->findConstant(name, r_literal));
}

bool QdScriptDeclarations::findConstant(QdNameRef name, QdExpression *&r_literal) const {
  for (const Constant &constant : constants_) {
    if (QdNameIsEqualToCaseless(constant.name, name)) {
      r_literal = new QdLiteral(constant.value);
      return true;
    }
  }
  return false;
}

// Duplicates are not checked for. The lookup scans from the front, so the first constant added
// under a name is the one found.
void QdScriptDeclarations::addConstant(QdNameRef name, QdValueRef value) {
  constants_.push_back(
      {QdAutoRef<QdNameRef>::Retained(name), QdAutoRef<QdValueRef>::Retained(value)});
}

bool QdScriptDeclarations::addGlobal(QdNameRef name) {
  if (findGlobal(name) != nullptr) return true;
  QdVariable *global;
  if (!QdVariableEnsureGlobal(name, &global)) return false;
  globals_.push_back(global);
  return true;
}

QdVariable *QdScriptDeclarations::findGlobal(QdNameRef name) const {
  for (QdVariable *global : globals_)
    if (QdNameIsEqualToCaseless(global->getName(), name)) return global;
  return nullptr;
}

QdVarRef *QdScriptDeclarations::newGlobalRef(QdNameRef name) const {
  QdVariable *global = findGlobal(name);
  return global != nullptr ? global->newVarRef() : nullptr;
}

// The global variables are not deleted here; the list only points to them, and they outlive the
// declarations.
void QdScriptDeclarations::clear() {
  constants_.clear();
  globals_.clear();
}

QdContainer *QdHandler::TakeCell(Activation &activation, size_t index, QdNameRef name) {
  if (activation.cells.size() <= index) activation.cells.resize(index + 1, nullptr);
  QdContainer *&cell = activation.cells[index];
  // A cell keeps its variable's name; a parameter list that changed since makes a new one.
  if (cell != nullptr && (cell->getPath().count != 0 || cell->getVariable()->getName() != name)) {
    delete cell->getVariable();
    delete cell;
    cell = nullptr;
  }
  if (cell == nullptr) {
    cell = new (std::nothrow) QdContainer;
    QdVariable *variable = cell != nullptr ? new (std::nothrow) QdVariable(name) : nullptr;
    if (variable == nullptr) {
      // The slot is put back to null, so a later call tries afresh instead of finding a container
      // without a variable.
      delete cell;
      cell = nullptr;
      return nullptr;
    }
    cell->setVariable(variable);
  }
  return cell;
}

// Brings the kept variables in line with the declarations by index. With three kept and two
// declared, the first two are reused or replaced by name, and the third is deleted and cut off.
void QdHandler::makeLocals(Activation &activation) {
  std::vector<QdVariable *> &locals = activation.locals;
  for (size_t i = 0; i < localDecls_.size(); ++i) {
    const LocalDecl &declared = localDecls_[i];
    if (i < locals.size() && locals[i]->getName() != declared.name.get()) {
      delete locals[i];
      locals[i] = new QdVariable(declared.name);
    } else if (i >= locals.size()) {
      locals.push_back(new QdVariable(declared.name));
    }
    QdVariable *local = locals[i];
    if (declared.initial) {
      // The value is set only when it differs, so a local already at its start costs no write.
      if (!local->holdsValue(declared.initial)) local->setValue(declared.initial);
    } else if (!local->holdsOnlyOwnName()) {
      local->setOwnName();
    }
  }
  for (size_t i = localDecls_.size(); i < locals.size(); ++i) delete locals[i];
  if (locals.size() > localDecls_.size()) locals.resize(localDecls_.size());
}

bool QdHandler::makeParams(Activation &activation) {
  const size_t declared = paramDecls_.size();
  activation.params.clear();
  for (size_t i = 0; i < declared; ++i) {
    QdContainer *cell =
        paramDecls_[i].byReference ? nullptr : TakeCell(activation, i, paramDecls_[i].name);
    if (cell == nullptr && !paramDecls_[i].byReference) {
      // An emptied list no longer matches the declared count, so prepareParams builds it again
      // next time rather than taking a partly filled one.
      activation.params.clear();
      return false;
    }
    activation.params.push_back(cell);
  }
  return true;
}

namespace {

// The actual parameters of a message, a chain.
struct ChainActuals {
  QdParameter *at;
  bool more() const { return at != nullptr; }
  QdContainer *getContainer() const { return at->getContainer(); }
  bool copyValue(QdExecContext &ctx, QdExecValue &r_value) const {
    return at->getExecValue(ctx, r_value);
  }
  void next() { at = at->next; }
};

// A call's arguments in an array, in order: the evaluated ones (QdCallArgument) or the plain
// ones (QdPlainArgument); none can be bound by reference.
template <typename Argument>
struct ArrayActuals {
  const Argument *at;
  const Argument *end;
  bool more() const { return at != end; }
  QdContainer *getContainer() const { return nullptr; }
  bool copyValue(QdExecContext &ctx, QdExecValue &r_value) const {
    return at->copyValue(ctx, r_value);
  }
  void next() { ++at; }
};
using ArgumentActuals = ArrayActuals<QdCallArgument>;
using PlainActuals = ArrayActuals<QdPlainArgument>;

}  // namespace

bool QdHandler::beginActivation(QdExecContext &ctx, QdParameter *first) {
  return bindActivation(ctx, ChainActuals{first});
}

bool QdHandler::bindArguments(QdExecContext &ctx, const QdCallArgument *arguments, uint16_t count) {
  return bindActivation(ctx, ArgumentActuals{arguments, arguments + count});
}

bool QdHandler::bindArguments(QdExecContext &ctx, const QdPlainArgument *arguments,
                              uint16_t count) {
  return bindActivation(ctx, PlainActuals{arguments, arguments + count});
}

bool QdHandler::failBinding(QdExecContext &ctx, Activation &next) {
  // Arguments bound before the failure are already in their cells, and the next call at this depth
  // expects the cells empty. Dropping the list afterwards also forgets the callers' containers
  // bound by reference.
  for (QdContainer *cell : next.cells)
    if (cell != nullptr) cell->getVariable()->clear();
  next.params.clear();
  // The reported line is one less than firstLine, so 12 gives 11. An unset 0 stays 0 instead of
  // wrapping to 65535.
  uint16_t line = static_cast<uint16_t>(firstLine > 0 ? firstLine - 1 : 0);
  gExecErrors->add(kQdExecErrorParameterBinding, line, 1, name_);
  ctx.setStatus(kQdExecStatusError);
  return false;
}

template <typename Actuals>
bool QdHandler::bindActivation(QdExecContext &ctx, Actuals actual) {
  // Index depth_ + 1 must exist: at depth 0 with only the idle frame, 1 <= 1 adds the second.
  // Frames are held by pointer, so growing the vector moves no Activation and current_ stays
  // valid.
  if (frames_.size() <= size_t(depth_) + 1) {
    std::unique_ptr<Activation> frame(new (std::nothrow) Activation);
    if (!frame) {
      ctx.setStatus(kQdExecStatusError);
      return false;
    }
    frames_.push_back(std::move(frame));
  }
  // The frame is filled while the previous activation is still current. Only enterActivation at
  // the end changes current_ and depth_, so a failure before it has no activation to undo.
  Activation &next = *frames_[depth_ + 1];
  auto fail = [&]() { return failBinding(ctx, next); };
  if (!prepareParams(next)) return fail();
  // The declared parameters first, in their cells or bound to the callers' containers; then
  // the further ones passed, which have no name.
  const size_t declared = paramDecls_.size();
  uint16_t passed = 0;
  // Runs to the longer of the two lists. With two declared and three passed, the third goes into
  // an unnamed cell and passed ends at 3. With one passed, the second cell keeps its empty start
  // and passed ends at 1.
  for (size_t i = 0; i < declared || actual.more(); ++i) {
    QdContainer *bound;
    if (i < declared && paramDecls_[i].byReference) {
      // Both a missing argument and one without a container fail here. Array arguments never have
      // a container, so a by-reference parameter cannot be bound from them.
      bound = actual.more() ? actual.getContainer() : nullptr;
      if (bound == nullptr) return fail();
      next.params[i] = bound;
    } else {
      if (i < declared) {
        bound = next.params[i];
      } else {
        bound = TakeCell(next, i, kQdEmptyName);
        if (bound == nullptr) return fail();
        // The list holds exactly the declared entries when the loop starts, so each addition lands
        // at index i.
        next.params.push_back(bound);
      }
      if (actual.more()) {
        // The argument's own copy goes into the empty cell as it is.
        QdExecValue value;
        if (!actual.copyValue(ctx, value)) return fail();
        bound->getVariable()->takeExecValue(ctx, value);
      }
    }
    if (actual.more()) {
      actual.next();
      ++passed;
    }
  }
  // A new frame has generation 0, which never equals the handler's, as that starts at 1; its
  // locals are therefore made on first use.
  if (next.readyGeneration != localsGeneration_) makeLocals(next);
  enterActivation(next, passed);
  return true;
}

void QdHandler::DestroyActivation(Activation &activation) {
  for (QdContainer *cell : activation.cells) {
    if (cell == nullptr) continue;
    delete cell->getVariable();
    delete cell;
  }
  // The entries of params are not deleted: each is either a cell freed just above or a container
  // belonging to the caller.
  for (QdVariable *local : activation.locals) delete local;
  activation.cells.clear();
  activation.locals.clear();
  activation.params.clear();
  activation.readyGeneration = 0;
}

QdParseStatus QdExecContext::findVariable(QdNameRef name, QdVarRef *&r_reference) {
  // Without a handler this is an error and not NoMatch, so a caller cannot take it for an
  // undeclared name.
  if (handler_ == nullptr) return kQdParseStatusError;
  return handler_->findVariable(name, r_reference);
}

QdVarRef *QdExecContext::getItVarRef() const {
  return handler_ != nullptr ? handler_->getItVarRef() : nullptr;
}

void QdExecContext::setItToEmpty() {
  setIt(kQdEmptyString);
}

void QdExecContext::setIt(QdValueRef value) {
  QdVarRef *it = getItVarRef();
  if (it != nullptr) it->set(*this, value, kQdPutInto);
}

void QdExecContext::setItToExecValue(QdExecValue &value) {
  QdVarRef *it = getItVarRef();
  if (it != nullptr) {
    it->setExecValue(*this, value, kQdPutInto);
  } else {
    // With no "it" to take the value, it must be released here or it would leak.
    QdExecValueRelease(value);
  }
}
