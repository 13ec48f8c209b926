// What extension code reads and changes through a script object: engine and custom properties
// by name, the owner and the direct children, and the paths and key state that the engine
// library answers relative to the default target or an object.
#include "engine/app/app.h"
#include "engine/extensions/engine_library.h"
#include "engine/extensions/value_conversion.h"
#include "engine/stack/stack.h"
#include "platform/linux-system/linux_system.h"

namespace {

constexpr uint32_t kPropertyName = 217;
constexpr uint32_t kPropertyId = 221;
constexpr uint32_t kPropertyOwner = 357;
constexpr uint32_t kPropertyCustom = 361;

// The row of the point's current token in the factor table, when it is a property.
bool PropertyOfToken(const QdScriptPoint &point, uint32_t *r_property) {
  const QdKeywordEntry *row = nullptr;
  if (point.lookup(kQdKeywordTableFactors, row) != kQdParseStatusNormal || row == nullptr ||
      row->type != kQdSymbolTypeProperty)
    return false;
  *r_property = row->which;
  return true;
}

bool IsModifier(uint32_t property) {
  return property >= 1 && property <= 3;
}

// The object of a guarded operation on a script object; null with the error pending.
QdObject *GuardedObject(QdValueRef script_object) {
  return QdEngineCheckScriptAccess() ? QdEngineRequireObject(script_object) : nullptr;
}

// A read or write the engine refused leaves its details in the engine's error list.
bool FailedStatus(const QdExecContext &ctx) {
  if (!ctx.hasError()) return false;
  QdScriptThrowGenericReason("script error");
  return true;
}

// Collects a script object (part 0) for each object the walk shows.
class ChildCollector : public QdObjectVisitor {
 public:
  explicit ChildCollector(QdProperListRef list) : list_(list) {}
  bool onObject(QdObject *object) override {
    QdAutoRef<QdValueRef> child;
    ok_ = ok_ && QdEngineScriptObjectCreate(object, 0, &child) &&
          QdProperListPushElementOntoBack(list_, child);
    return ok_;
  }
  bool ok() const { return ok_; }

 private:
  QdProperListRef list_;
  bool ok_ = true;
};

// Absolute paths stay; others go through the stack's folder, then the system's resolution.
QdStringRef ResolvePath(QdStringRef path, QdObject *stack) {
  if (!QdPathIsAbsolute(path)) {
    QdStringRef resolved = nullptr;
    if (stack != nullptr && stack->getChunkType() == kQdChunkTypeStack &&
        static_cast<QdStack *>(stack)->resolveRelativePath(path, &resolved))
      return resolved;
    QdErrorReset();
    if (QdOsResolvePath(path, &resolved)) return resolved;
    QdErrorReset();
  }
  return QdExtensionRetain(path);
}

}  // namespace

uint32_t QdEngineLookupPropertyName(QdStringRef name) {
  QdScriptPoint point;
  point.initFromString(name);
  QdTokenClass token_class;
  uint32_t property = 0;
  if (point.next(token_class) != kQdParseStatusNormal || !PropertyOfToken(point, &property))
    return kPropertyCustom;
  if (IsModifier(property)) {
    if (point.next(token_class) != kQdParseStatusNormal) return kPropertyCustom;
    uint32_t named = 0;
    if (PropertyOfToken(point, &named) &&
        (named == kPropertyName || named == kPropertyId || named == kPropertyOwner))
      property += named;
  }
  return point.next(token_class) == kQdParseStatusEndOfFile ? property : kPropertyCustom;
}

extern "C" {

void QdEngineExecGetPropertyOfScriptObject(QdStringRef property, QdValueRef script_object,
                                           QdValueRef *r_value) {
  *r_value = nullptr;
  QdObject *object = GuardedObject(script_object);
  if (object == nullptr) return;
  uint32_t part = 0;
  QdEngineScriptObjectGetObject(script_object, &part);
  QdExecContext ctx(gDefaultStack.get(), nullptr, nullptr);
  QdExecValue fetched;
  const uint32_t number = QdEngineLookupPropertyName(property);
  if (number == kPropertyCustom) {
    QdAutoRef<QdNameRef> name;
    if (!QdNameCreate(property, &name)) return;
    object->getCustomProperty(&ctx, kQdEmptyName, name, 0, &fetched);
  } else {
    object->getProperty(&ctx, part, number, nullptr, false, &fetched);
  }
  QdValueRef value = nullptr;
  if (FailedStatus(ctx) || !QdExecValueToValueRef(ctx, fetched.type, fetched.payload, &value)) {
    QdExecValueRelease(fetched);
    return;
  }
  QdExecValueRelease(fetched);
  if (!QdExtensionConvertValueToType(ctx, kQdAnyTypeInfo, &value)) {
    QdValueRelease(value);
    return;
  }
  *r_value = value;
}

void QdEngineExecSetPropertyOfScriptObject(QdValueRef value, QdStringRef property,
                                           QdValueRef script_object) {
  QdObject *object = GuardedObject(script_object);
  if (object == nullptr) return;
  uint32_t part = 0;
  QdEngineScriptObjectGetObject(script_object, &part);
  QdExecContext ctx(gDefaultStack.get(), nullptr, nullptr);
  QdValueRef converted = QdValueRetain(value != nullptr ? value : kQdNull);
  if (!QdExtensionConvertToScriptValue(ctx, &converted)) {
    QdValueRelease(converted);
    return;
  }
  QdExecValue written;
  QdExecValueSetValueRef(written, converted);
  const uint32_t number = QdEngineLookupPropertyName(property);
  if (number == kPropertyCustom) {
    QdAutoRef<QdNameRef> name;
    if (QdNameCreate(property, &name))
      object->setCustomProperty(&ctx, kQdEmptyName, name, 0, &written);
  } else {
    object->setProperty(&ctx, part, number, nullptr, false, written);
  }
  QdExecValueRelease(written);
  FailedStatus(ctx);
}

// A top-level stack has no owner an extension may reach; the part number stays with the owner.
void QdEngineEvalOwnerOfScriptObject(QdValueRef script_object, QdValueRef *r_owner) {
  *r_owner = nullptr;
  uint32_t part = 0;
  QdObject *object = QdEngineScriptObjectGetObject(script_object, &part);
  if (object == nullptr) {
    QdEngineRequireObject(script_object);
    return;
  }
  QdObject *owner = object->getOwner();
  if (object->getChunkType() == kQdChunkTypeStack && gDispatch != nullptr &&
      gDispatch->hasStack(static_cast<QdStack *>(object)))
    owner = nullptr;
  if (!QdEngineScriptObjectCreate(owner, part, r_owner)) *r_owner = nullptr;
}

// Direct children in the object's own order: a stack's cards, its controls, then its
// substacks; a card's or a group's controls.
void QdEngineEvalChildrenOfScriptObject(QdValueRef script_object, QdProperListRef *r_children) {
  *r_children = nullptr;
  uint32_t part = 0;
  QdObject *object = QdEngineScriptObjectGetObject(script_object, &part);
  if (object == nullptr) {
    QdEngineRequireObject(script_object);
    return;
  }
  QdAutoRef<QdProperListRef> list;
  if (!QdProperListCreateMutable(&list)) return;
  ChildCollector collector(list);
  object->visitChildren(0, part, &collector);
  if (object->getChunkType() == kQdChunkTypeStack) QdStackVisitSubstacks(object, 0, &collector);
  if (!collector.ok()) return;
  if (!QdProperListCopy(list, r_children)) *r_children = nullptr;
}

void QdEngineEvalKeyIsDown(uint8_t key, bool of_event, bool *r_state) {
  static const uint32_t kBits[] = {1, 2, 2, 4, 0x80};
  *r_state = false;
  if (key >= sizeof kBits / sizeof kBits[0]) return;
  const uint32_t modifiers =
      of_event ? gEventModifiers : (gScreen != nullptr ? gScreen->queryModifiers() : 0);
  *r_state = (modifiers & kBits[key]) != 0;
}

QdStringRef QdEngineExecResolveFilePath(QdStringRef path) {
  if (!QdEngineCheckScriptAccess()) return nullptr;
  QdObject *target = QdEngineGetDefaultTarget();
  if (target == nullptr) return nullptr;
  return ResolvePath(path, target->getStack().get());
}

QdStringRef QdEngineExecResolveFilePathRelativeToObject(QdStringRef path,
                                                        QdValueRef script_object) {
  QdObject *object = GuardedObject(script_object);
  if (object == nullptr) return nullptr;
  return ResolvePath(path, object->getStack().get());
}

}  // extern "C"
