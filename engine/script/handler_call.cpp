// Command and function calls of script handlers: the parameters evaluated (variables passed
// as containers so by-reference parameters can change them), the call made through the
// execution library, and how the called handler returned its result.
#include "engine/script/handler_call.h"

#include <memory>
#include <new>

#include "engine/script/eval_result.h"
#include "engine/script/handler.h"
#include "engine/script/script_error_list.h"
#include "engine/script/var_ref.h"

namespace {

// The containers of a call's variable arguments: a few in place, so most calls allocate none.
class ArgumentContainers {
 public:
  ArgumentContainers() = default;
  ArgumentContainers(const ArgumentContainers &) = delete;
  ArgumentContainers &operator=(const ArgumentContainers &) = delete;
  ~ArgumentContainers() {
    if (heap_) return;
    for (uint32_t i = 0; i < count_; ++i) inPlace()[i].~QdContainer();
  }

  // False when memory runs out.
  bool make(uint32_t count) {
    if (count > kInPlace) {
      heap_.reset(new (std::nothrow) QdContainer[count]);
      return heap_ != nullptr;
    }
    for (; count_ < count; ++count_) new (&inPlace()[count_]) QdContainer;
    return true;
  }
  QdContainer *get() { return heap_ ? heap_.get() : inPlace(); }

 private:
  static constexpr uint32_t kInPlace = 4;
  QdContainer *inPlace() { return reinterpret_cast<QdContainer *>(storage_); }

  alignas(QdContainer) unsigned char storage_[kInPlace * sizeof(QdContainer)];
  std::unique_ptr<QdContainer[]> heap_;
  uint32_t count_ = 0;
};

}  // namespace

void QdScriptHandlerRef::exec(QdExecContext &ctx, uint16_t line, uint16_t column, bool is_function) {
  if (!resolved_) {
    QdHandler *found = ctx.findPrivateHandler(name_, is_function);
    privateHandler_ = found != nullptr && found->isPrivate() ? found : nullptr;
    ownHandler_ = found != nullptr && !found->isPrivate() ? found : nullptr;
    resolved_ = true;
  }
  ArgumentContainers containers;
  if (containerCount_ > 0 && !containers.make(containerCount_)) {
    ctx.throwError(kQdExecErrorNoContainers);
    return;
  }
  if (ctx.evalParameterList(parameters, containers.get(), line, column, is_function))
    ctx.callHandler(privateHandler_, parameters, name_, line, column, is_function, ownHandler_);
  QdParameterListClear(parameters);
}

QdParseStatus QdCommandCall::parse(QdScriptPoint &point) {
  initPoint(point);
  if (parseParameters(point, ref_.parameters) != kQdParseStatusNormal) {
    gParseErrors->addAtPoint(kQdParseErrorCommandCallParameters, point);
    return kQdParseStatusError;
  }
  ref_.prepare();
  return kQdParseStatusNormal;
}

void QdCommandCall::exec(QdExecContext &ctx) {
  ref_.exec(ctx, line, column, false);
  if (ctx.hasError()) return;
  if (gReturnKind == kQdReturnKindValue) {
    QdAutoRef<QdValueRef> value;
    if (!gResult->copyValue(&value)) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    ctx.setIt(value);
    QdResultClear();
  } else if (gReturnKind == kQdReturnKindError) {
    ctx.setItToEmpty();
    gReturnKind = kQdReturnKindPlain;
  }
}

QdParseStatus QdFunctionCall::parse(QdScriptPoint &point, bool the_form) {
  initPoint(point);
  if (parseParameterChain(point, ref_.parameters) != kQdParseStatusNormal) {
    gParseErrors->addAtPoint(kQdParseErrorFunctionCallParameters, point);
    return kQdParseStatusError;
  }
  ref_.prepare();
  return kQdParseStatusNormal;
}

void QdFunctionCall::eval(QdExecContext &ctx, QdExecValue &r_value) {
  ref_.exec(ctx, line, column, true);
  if (ctx.hasError()) return;
  if (gReturnKind == kQdReturnKindError) {
    QdExecValueSetValueRef(r_value, QdValueRetain(kQdEmptyString));
    gReturnKind = kQdReturnKindPlain;
    return;
  }
  if (!gResult->copyExecValue(r_value)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  if (gReturnKind == kQdReturnKindValue) QdResultClear();
}
