// Messages no script handled, delivered to the exported handlers of library extensions: the map
// from handler name to the newest library exporting it, and the call with the script's
// parameters converted to the handler's types and its results converted back.
#include <vector>

#include "engine/extensions/engine_library.h"
#include "engine/extensions/extension_loading.h"
#include "engine/extensions/extension_record.h"
#include "engine/extensions/value_conversion.h"

namespace {

enum : uint16_t {
  kErrorTooFewParameters = 885,
  kErrorTooManyParameters = 886,
  kErrorParameterConversion = 899,
};

// Handler name (caseless) to a foreign pointer naming the record; null until first built.
QdArrayRef gExtensionHandlers = nullptr;

QdExtensionRecord *RecordOf(QdValueRef pointer) {
  return *static_cast<QdExtensionRecord **>(QdForeignValueGetContentsPtr(pointer));
}

bool AddHandlersOf(QdExtensionRecord *record, QdArrayRef map) {
  QdAutoRef<QdProperListRef> names;
  if (!QdScriptListHandlerNamesOfModule(record->module, &names)) return false;
  QdAutoRef<QdForeignValueRef> pointer;
  if (!QdForeignValueCreate(kQdPointerTypeInfo, &record, &pointer)) return false;
  const uint32_t count = QdProperListGetLength(names);
  for (uint32_t i = 0; i < count; i++) {
    QdValueRef element = QdProperListFetchElementAtIndex(names, i);
    QdAutoRef<QdNameRef> name;
    if (QdValueGetTypeCode(element) == kQdValueTypeCodeName)
      name.reset(QdExtensionRetain(static_cast<QdNameRef>(element)));
    else if (!QdNameCreate(static_cast<QdStringRef>(element), &name))
      return false;
    QdValueRef held = nullptr;
    if (QdArrayFetchValue(map, false, name, &held)) continue;
    if (!QdArrayStoreValue(map, false, name, pointer)) return false;
  }
  return true;
}

// The context of the running script, or the fallback when none runs.
QdExecContext &RunningContext(QdExecContext &fallback) {
  QdExecContext *running = QdEngineRunningContext();
  return running != nullptr ? *running : fallback;
}

class Arguments {
 public:
  explicit Arguments(uint32_t count) : values_(count, nullptr) {}
  Arguments(const Arguments &) = delete;
  Arguments &operator=(const Arguments &) = delete;
  ~Arguments() {
    for (QdValueRef value : values_) QdValueRelease(value);
  }
  QdValueRef *data() { return values_.data(); }
  QdValueRef &operator[](uint32_t i) { return values_[i]; }

 private:
  std::vector<QdValueRef> values_;
};

uint32_t CountOf(const QdParameter *parameters) {
  uint32_t count = 0;
  for (const QdParameter *p = parameters; p != nullptr; p = p->next) count++;
  return count;
}

// Evaluates each script parameter the handler reads and converts it to the parameter's type.
bool BuildArguments(QdExecContext &ctx, QdTypeInfoRef signature, QdParameter *parameters,
                    Arguments &arguments) {
  QdParameter *p = parameters;
  const uint32_t count = QdHandlerTypeInfoGetParameterCount(signature);
  for (uint32_t i = 0; i < count; i++, p = p->next) {
    if (QdHandlerTypeInfoGetParameterMode(signature, i) == kQdHandlerTypeFieldModeOut) {
      arguments[i] = QdValueRetain(kQdNull);
      continue;
    }
    if (!p->copyValue(ctx, &arguments[i])) return false;
    bool converted = false;
    if (!QdExtensionTryConvertValueToType(ctx, QdHandlerTypeInfoGetParameterType(signature, i),
                                          &arguments[i], &converted) ||
        !converted) {
      if (!converted && !QdErrorIsPending()) QdScriptThrowGenericReason("cannot convert value");
      ctx.throwError(kErrorParameterConversion);
      return false;
    }
  }
  return true;
}

// Out and inout values go back into the script's variables, converted; the handler's result
// becomes the result.
bool ReturnResults(QdExecContext &ctx, QdTypeInfoRef signature, QdParameter *parameters,
                   Arguments &arguments, QdValueRef *x_result) {
  QdParameter *p = parameters;
  const uint32_t count = QdHandlerTypeInfoGetParameterCount(signature);
  for (uint32_t i = 0; i < count; i++, p = p->next) {
    if (QdHandlerTypeInfoGetParameterMode(signature, i) == kQdHandlerTypeFieldModeIn) continue;
    if (QdContainer *container = p->getContainer()) {
      if (!QdExtensionConvertToScriptValue(ctx, &arguments[i]) ||
          !container->set(ctx, arguments[i], kQdPutInto))
        return false;
    } else {
      p->setValue(arguments[i]);
    }
  }
  if (!QdExtensionConvertToScriptValue(ctx, x_result)) return false;
  return gResult->setValue(*x_result);
}

}  // namespace

void QdExtensionRebuildHandlerMap() {
  QdValueRelease(gExtensionHandlers);
  gExtensionHandlers = nullptr;
  if (gExtensions == nullptr) return;
  QdArrayRef map = nullptr;
  if (!QdArrayCreateMutable(&map)) {
    QdErrorReset();
    return;
  }
  for (QdExtensionRecord *record = gExtensions; record != nullptr; record = record->next) {
    if (record->instance == nullptr) continue;
    if (!AddHandlersOf(record, map)) QdErrorReset();
  }
  gExtensionHandlers = map;
}

namespace {

// The record of the loaded extension whose handler answers the message, borrowed; null when
// none does.
QdValueRef FindHandlerRecord(QdNameRef message) {
  if (gExtensionsChanged) {
    QdExtensionRebuildHandlerMap();
    gExtensionsChanged = false;
  }
  QdValueRef pointer = nullptr;
  if (gExtensionHandlers == nullptr ||
      !QdArrayFetchValue(gExtensionHandlers, false, message, &pointer))
    return nullptr;
  return pointer;
}

}  // namespace

bool QdExtensionAnswersMessage(QdNameRef message) {
  return FindHandlerRecord(message) != nullptr;
}

QdExecStatus QdExtensionHandleMessage(QdNameRef message, QdParameter *parameters) {
  QdValueRef pointer = FindHandlerRecord(message);
  if (pointer == nullptr) return kQdExecStatusNotHandled;
  // The instance is held through the call, so a handler that unloads its own extension (which
  // frees the record) still returns safely.
  QdExtensionRecord *record = RecordOf(pointer);
  QdScriptInstance *instance = QdScriptRetainInstance(record->instance);
  QdExecContext fallback(nullptr, nullptr, nullptr);
  QdExecContext &ctx = RunningContext(fallback);
  QdTypeInfoRef signature = nullptr;  // borrowed from the module
  bool ok = QdScriptQueryHandlerSignatureOfModule(record->module, message, &signature);
  const uint32_t wanted = ok ? QdHandlerTypeInfoGetParameterCount(signature) : 0;
  const uint32_t given = CountOf(parameters);
  if (ok && given != wanted) {
    ctx.throwError(given < wanted ? kErrorTooFewParameters : kErrorTooManyParameters);
    QdScriptReleaseInstance(instance);
    return kQdExecStatusError;
  }
  Arguments arguments(wanted);
  QdValueRef result = nullptr;
  ok = ok && BuildArguments(ctx, signature, parameters, arguments) &&
       QdScriptInstanceCallHandler(instance, message, arguments.data(), wanted, &result) &&
       ReturnResults(ctx, signature, parameters, arguments, &result);
  QdValueRelease(result);
  QdScriptReleaseInstance(instance);
  if (ok) return kQdExecStatusNormal;
  const QdExecStatus status = ctx.getStatus();
  if (status == kQdExecStatusError || status == kQdExecStatusNotHandled ||
      status == kQdExecStatusNotFound) {
    QdErrorReset();
    return kQdExecStatusError;
  }
  return QdExtensionRaisePendingError(ctx);
}
