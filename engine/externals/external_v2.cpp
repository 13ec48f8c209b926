// Describing, initialising and calling named-interface libraries, and the variable objects
// their handlers receive.
#include "engine/externals/external_v2.h"

#include <stdlib.h>

#include <memory>
#include <vector>

#include "engine/externals/call_state.h"

QdExternal *gCurrentExternal = nullptr;

namespace {

constexpr uint16_t kExecErrorExternalHandler = 634;
constexpr uint16_t kExecErrorExternalNotInitialized = 811;

QdExternalVariable *gItVariable = nullptr;

class ValueVariable : public QdExternalVariable {
 public:
  explicit ValueVariable(QdValueRef value) : value_(QdAutoRef<QdValueRef>::Retained(value)) {}
  QdValueRef getValueRef() override { return value_.get(); }
  bool setValue(QdValueRef value) override {
    value_ = QdAutoRef<QdValueRef>::Retained(value);
    return true;
  }

 private:
  QdAutoRef<QdValueRef> value_;
};

class TemporaryVariable final : public ValueVariable {
 public:
  using ValueVariable::ValueVariable;
  bool isTemporary() const override { return true; }
};

// Stands for a script variable while the call runs; detached when it ends.
class ContainerVariable final : public QdExternalVariable {
 public:
  explicit ContainerVariable(QdContainer *container) : container_(container) {}
  bool isTransient() const override { return false; }
  QdValueRef getValueRef() override {
    return container_ != nullptr ? container_->getValueRef() : nullptr;
  }
  bool setValue(QdValueRef value) override {
    return container_ != nullptr && container_->give(value);
  }
  void detach() { container_ = nullptr; }

 private:
  QdContainer *container_;
};

// Sets a global for the extent of a call and puts back what it held before, so nested calls
// each see their own and the outer one's is visible again afterwards.
template <typename T>
class Scoped {
 public:
  Scoped(T &slot, T value) : slot_(slot), saved_(slot) { slot_ = value; }
  ~Scoped() { slot_ = saved_; }
  Scoped(const Scoped &) = delete;
  Scoped &operator=(const Scoped &) = delete;

 private:
  T &slot_;
  T saved_;
};

class QdExternalV2 final : public QdExternal {
 public:
  explicit QdExternalV2(QdSLibraryRef library) : QdExternal(library) {}

  const char *getName() const override {
    return descriptor_->name != nullptr ? descriptor_->name : "";
  }
  QdExternalHandlerKind getHandlerType(uint32_t index) const override {
    return descriptor_->handlers[index].type == kQdExternalHandlerCommand ? kQdExternalCommand
                                                                          : kQdExternalFunction;
  }
  bool listHandlers(QdExternalListCallback callback, void *context) const override {
    const QdExternalV2HandlerRow *rows = descriptor_->handlers;
    for (uint32_t i = 0; rows[i].type != 0; ++i)
      if (!callback(context, getHandlerType(i), rows[i].name != nullptr ? rows[i].name : "", i))
        return false;
    return true;
  }
  QdExecStatus handle(QdObject *object, QdHandlerType type, uint32_t index,
                      QdParameter *parameters) override;
  bool prepare() override {
    auto describe = reinterpret_cast<QdExternalV2Describe>(
        QdLibraryLookupCSymbol(getLibrary(), "QdExternalDescribe"));
    if (describe == nullptr) return false;
    {
      Scoped<QdExternal *> current(gCurrentExternal, this);
      descriptor_ = describe();
    }
    return descriptor_ != nullptr && descriptor_->handlers != nullptr;
  }
  bool initialize() override {
    auto initialize = reinterpret_cast<QdExternalV2Initialize>(
        QdLibraryLookupCSymbol(getLibrary(), "QdExternalInitialize"));
    if (initialize == nullptr) return true;
    Scoped<QdExternal *> current(gCurrentExternal, this);
    if (!initialize(QdExternalV2GetInterface())) return false;
    initialized_ = true;
    return true;
  }
  void finalize() override {
    auto finalize = reinterpret_cast<QdExternalV2Finalize>(
        QdLibraryLookupCSymbol(getLibrary(), "QdExternalFinalize"));
    if (finalize == nullptr) return;
    Scoped<QdExternal *> current(gCurrentExternal, this);
    finalize();
  }

 private:
  const QdExternalV2Descriptor *descriptor_ = nullptr;
  bool initialized_ = false;
};

// The objects of one call; each loses the engine's reference when the call ends.
class CallVariables {
 public:
  ~CallVariables() {
    for (QdExternalVariable *variable : owned_) {
      if (auto *container = dynamic_cast<ContainerVariable *>(variable)) container->detach();
      QdExternalVariableRelease(variable);
    }
  }
  QdExternalVariable *add(QdExternalVariable *variable) {
    owned_.push_back(variable);
    return variable;
  }

 private:
  std::vector<QdExternalVariable *> owned_;
};

QdExecStatus QdExternalV2::handle(QdObject *object, QdHandlerType type, uint32_t index,
                                  QdParameter *parameters) {
  const QdExternalV2HandlerRow &row = descriptor_->handlers[index];
  const uint32_t wanted =
      type == kQdHandlerTypeFunction ? kQdExternalHandlerFunction : kQdExternalHandlerCommand;
  if (row.type != wanted || row.handler == nullptr) return kQdExecStatusNotHandled;
  if (!initialized_) {
    gExecErrors->addWithCString(kExecErrorExternalNotInitialized, 0, 0, getName());
    return kQdExecStatusError;
  }
  CallVariables call;
  std::vector<QdExternalVariableRef> arguments;
  for (QdParameter *p = parameters; p != nullptr; p = p->next) {
    QdContainer *container = p->getContainer();
    arguments.push_back(call.add(
        container != nullptr ? static_cast<QdExternalVariable *>(new ContainerVariable(container))
                             : new ValueVariable(p->ensureValueRef())));
  }
  QdExternalVariable *result = call.add(new ValueVariable(kQdEmptyString));

  // "It" of the calling handler, when there is one.
  QdExecContext *caller = QdExternalCurrentContext();
  QdVarRef *it_reference = caller != nullptr ? caller->getItVarRef() : nullptr;
  QdContainer it_container;
  QdExternalVariable *it = nullptr;
  if (it_reference != nullptr && it_reference->evalContainer(*caller, it_container))
    it = call.add(new ContainerVariable(&it_container));
  else
    it = call.add(new ValueVariable(kQdEmptyString));

  bool succeeded;
  {
    Scoped<QdExternalVariable *> it_scope(gItVariable, it);
    Scoped<QdExternal *> current(gCurrentExternal, this);
    succeeded = row.handler(arguments.data(), static_cast<uint32_t>(arguments.size()), result);
  }
  if (succeeded) {
    if (gResult != nullptr) gResult->setValue(result->getValueRef());
    return kQdExecStatusNormal;
  }
  gExecErrors->add(kExecErrorExternalHandler, 0, 0, result->getValueRef());
  return kQdExecStatusError;
}

}  // namespace

QdExternalVariable::~QdExternalVariable() {
  free(nativeBuffer);
}

QdExternalVariable *QdExternalVariableCreateTemporary() {
  return new TemporaryVariable(kQdEmptyString);
}

QdExternalVariable *QdExternalVariableCreateTemporary(QdValueRef value) {
  return new TemporaryVariable(value);
}

void QdExternalVariableRetain(QdExternalVariable *variable) {
  ++variable->references;
}

void QdExternalVariableRelease(QdExternalVariable *variable) {
  if (variable != nullptr && --variable->references == 0) delete variable;
}

QdExternalVariable *QdExternalGetItVariable() {
  return gItVariable;
}

QdExternalVariable *QdExternalGetResultVariable() {
  static QdContainer result_container;
  static ContainerVariable *result = nullptr;
  if (gResult == nullptr) return nullptr;
  // The script state (and with it the result variable) can be made again after a restart.
  if (result_container.getVariable() != gResult) result_container.setVariable(gResult);
  if (result == nullptr) result = new ContainerVariable(&result_container);
  return result;
}

QdExternal *QdExternalCreateV2(QdSLibraryRef library) {
  return new QdExternalV2(library);
}
