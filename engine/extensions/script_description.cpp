// The description of an object's script as an array, for the development tools: whether it
// compiles, its handlers with their kinds, parameters and line ranges, and with details its
// constants, locals and globals. The script-object service that the object properties ask for
// these descriptions is installed here too.
#include "engine/extensions/engine_library.h"
#include "engine/extensions/value_conversion.h"
#include "engine/properties/properties.h"

namespace {

// The handler kinds in the order they are visited, with the word each is described by.
const struct {
  QdHandlerType type;
  const char *word;
} kKinds[] = {
    {kQdHandlerTypeMessage, "command"}, {kQdHandlerTypeFunction, "function"},
    {kQdHandlerTypeGetprop, "getprop"}, {kQdHandlerTypeSetprop, "setprop"},
    {kQdHandlerTypeBefore, "before"},   {kQdHandlerTypeAfter, "after"},
};

bool Store(QdArrayRef array, const char *key, QdValueRef value) {
  return value != nullptr && QdArrayStoreValue(array, false, QdNAME(key), value);
}

// A list of the names the callback gives for indexes 0 to count - 1.
template <typename NameAt>
bool StoreNames(QdArrayRef array, const char *key, uint32_t count, NameAt name_at) {
  QdAutoRef<QdProperListRef> list;
  if (!QdProperListCreateMutable(&list)) return false;
  for (uint32_t i = 0; i < count; i++)
    if (!QdProperListPushElementOntoBack(list, QdNameGetString(name_at(i)))) return false;
  QdAutoRef<QdProperListRef> copy;
  return QdProperListCopy(list, &copy) && Store(array, key, copy);
}

bool StoreNumber(QdArrayRef array, const char *key, uint32_t number) {
  QdAutoRef<QdNumberRef> value;
  return QdNumberCreateWithUnsignedInteger(number, &value) && Store(array, key, value);
}

bool DescribeHandler(const QdHandler &handler, const char *word, bool details,
                     QdArrayRef *r_entry) {
  QdAutoRef<QdArrayRef> entry;
  QdAutoRef<QdStringRef> type;
  if (!QdArrayCreateMutable(&entry) || !QdStringCreateWithCString(word, &type) ||
      !Store(entry, "type", type) ||
      !Store(entry, "is_private", handler.isPrivate() ? kQdTrue : kQdFalse) ||
      !StoreNames(entry, "parameters", handler.getParamDeclCount(),
                  [&](uint32_t i) { return handler.getParamName(uint16_t(i)); }) ||
      !StoreNumber(entry, "start_line", handler.firstLine) ||
      !StoreNumber(entry, "end_line", handler.lastLine))
    return false;
  if (details &&
      (!StoreNames(entry, "globals", handler.getGlobalCount(),
                   [&](uint32_t i) { return handler.getGlobalName(uint16_t(i)); }) ||
       !StoreNames(entry, "locals", handler.getLocalCount(),
                   [&](uint32_t i) { return handler.getLocalName(uint16_t(i)); }) ||
       !StoreNames(entry, "constants", handler.getConstantCount(),
                   [&](uint32_t i) { return handler.getConstantName(uint16_t(i)); })))
    return false;
  return QdArrayCopy(entry, r_entry);
}

// The constants, locals and globals declared outside handlers; none without a handler list.
bool DescribeScriptLevel(const QdHandlerList *list, QdArrayRef description) {
  QdAutoRef<QdArrayRef> constants, frozen;
  if (!QdArrayCreateMutable(&constants)) return false;
  const uint32_t constant_count = list != nullptr ? list->getConstantCount() : 0;
  for (uint32_t i = 0; i < constant_count; i++) {
    // Extension code knows no names: a constant kept as a name is given as its text.
    QdValueRef value = list->getConstantValue(i);
    if (value != nullptr && QdValueGetTypeCode(value) == kQdValueTypeCodeName)
      value = QdNameGetString(static_cast<QdNameRef>(value));
    if (!QdArrayStoreValue(constants, false, list->getConstantName(i),
                           value != nullptr ? value : kQdEmptyString))
      return false;
  }
  static const std::vector<QdVariable *> kNoGlobals;
  const std::vector<QdVariable *> &globals =
      list != nullptr ? list->getScriptGlobals() : kNoGlobals;
  return QdArrayCopy(constants, &frozen) && Store(description, "constants", frozen) &&
         StoreNames(description, "locals", list != nullptr ? list->getScriptLocalCount() : 0,
                    [&](uint32_t i) { return list->getScriptLocalName(uint16_t(i)); }) &&
         StoreNames(description, "globals", uint32_t(globals.size()),
                    [&](uint32_t i) { return globals[i]->getName(); });
}

bool DescribeHandlers(const QdHandlerList *list, bool details, QdArrayRef description) {
  QdAutoRef<QdArrayRef> handlers, frozen;
  if (!QdArrayCreateMutable(&handlers)) return false;
  for (const auto &kind : kKinds) {
    const uint32_t count = list != nullptr ? list->getHandlerCount(kind.type) : 0;
    for (uint32_t i = 0; i < count; i++) {
      const QdHandler *handler = list->getHandler(kind.type, i);
      if (handler->isPrivate() && !details) continue;
      QdAutoRef<QdArrayRef> entry;
      // A later handler of the same name takes the earlier one's place.
      if (!DescribeHandler(*handler, kind.word, details, &entry) ||
          !QdArrayStoreValue(handlers, false, handler->getName(), entry))
        return false;
    }
  }
  return QdArrayCopy(handlers, &frozen) && Store(description, "handlers", frozen);
}

// Fills the service the object properties ask for the description of an object's script.
class ScriptObjectServices : public QdScriptObjectServices {
 public:
  bool describeScript(QdObject *object, bool includePrivate, QdValueRef *r_description,
                      bool *r_found) override {
    *r_found = false;
    *r_description = nullptr;
    QdAutoRef<QdValueRef> script_object;
    QdAutoRef<QdArrayRef> description;
    if (!QdEngineScriptObjectCreate(object, 0, &script_object) ||
        !QdEngineExecDescribeScriptOfScriptObject(script_object, includePrivate, &description))
      return false;
    QdExecContext ctx(gDefaultStack.get(), nullptr, nullptr);
    QdValueRef value = description.take();
    if (!QdExtensionConvertToScriptValue(ctx, &value)) {
      QdValueRelease(value);
      return false;
    }
    *r_description = value;
    *r_found = true;
    return true;
  }
};

ScriptObjectServices gScriptObjects;

}  // namespace

bool QdEngineExecDescribeScriptOfScriptObject(QdValueRef script_object, bool include_details,
                                              QdArrayRef *r_description) {
  *r_description = nullptr;
  QdObject *object = QdEngineRequireObject(script_object);
  if (object == nullptr) return false;
  QdAutoRef<QdArrayRef> description;
  if (!QdArrayCreateMutable(&description)) return false;
  // A script that does not compile is described by its validity alone.
  const bool valid = object->parseScript(false, false);
  if (!Store(description, "valid", valid ? kQdTrue : kQdFalse)) return false;
  if (valid) {
    const QdHandlerList *list = object->handlers;
    if (include_details && !DescribeScriptLevel(list, description)) return false;
    if (!DescribeHandlers(list, include_details, description)) return false;
  }
  return QdArrayCopy(description, r_description);
}

void QdEngineScriptObjectServicesInstall() {
  gScriptObjectServices = &gScriptObjects;
}
