// Property access of objects: reads and writes through the class's table, custom properties
// through the getProp and setProp messages and the custom property sets, and the typed
// wrappers that read or write one property in a native form.
#include "engine/object/object.h"
#include "engine/properties/object_property_operations.h"
#include "engine/properties/property_services.h"
#include "engine/properties/property_table.h"
#include "engine/script/script.h"
#include "foundation/api/name.h"
#include "foundation/api/number.h"
#include "foundation/api/string.h"
#include "foundation/api/value.h"

// Custom property keys compare caselessly unless the script asked for case-sensitive comparison.
bool QdObjectPropertySet::fetch(QdExecContext *ctx, QdNameRef key, QdValueRef *r_value) const {
  // The comparison mode comes from the running script's context, so the same key can be found by
  // one script and missed by another.
  return QdArrayFetchValue(getArray(), ctx->getCaseSensitive(), key, r_value);
}

bool QdObjectPropertySet::store(QdExecContext *ctx, QdNameRef key, QdValueRef value) {
  QdAutoRef<QdArrayRef> array;
  // The store goes into the array that getMutableArray() hands out, not the one fetch() reads
  // through getArray(). Failing to get it, or to store the value, gives false.
  return getMutableArray(&array) && QdArrayStoreValue(array, ctx->getCaseSensitive(), key, value);
}

namespace {

// Used for whole objects and for text ranges alike. A property that exists but can't be read or
// written gives the same error as an unknown one.
enum : uint16_t {
  kErrorNoPropertyToRead = 348,
  kErrorNoPropertyToWrite = 361,
};

// Finds the table row for one access, or null when there is none that can serve it. Both
// whole-object functions below rely on the result having the accessor they need.
const QdPropertyInfo *FindRow(const QdObject *object, uint32_t property, QdNameRef index,
                              bool effective, bool forWriting) {
  // An empty index counts as none, so it selects the ordinary row and not the array one.
  bool indexed = index != nullptr && !QdNameIsEmpty(index);
  const QdPropertyInfo *row =
      QdPropertyTableLookup(object->getPropertyTable(), property, effective, indexed, 0);
  // The class's own table comes first, so an extra row is reached only for a property the class
  // does not answer itself.
  if (row == nullptr)
    row = QdPropertyTableLookup(object->getExtraPropertyTable(), property, effective, indexed, 0);
  // A class row without the needed accessor ends the search; the extra table is not tried in its
  // place. Property 611, for example, has a getter but no setter, so it is found for reading and
  // refused for writing.
  if (row != nullptr && (forWriting ? row->setter == nullptr : row->getter == nullptr))
    return nullptr;
  return row;
}

}  // namespace

const QdPropertyTable *QdObjectExtraPropertyTable() {
  // No parent and no rows: a lookup finds nothing here, and callers still get a real table instead
  // of null.
  static const QdPropertyTable kEmpty = {nullptr, 0, nullptr};
  return &kEmpty;
}

bool QdObjectGetPropertyThroughTable(QdObject *object, QdExecContext *ctx, uint32_t part,
                                     uint32_t property, QdNameRef index, bool effective,
                                     QdExecValue *r_value) {
  const QdPropertyInfo *row = FindRow(object, property, index, effective, false);
  if (row == nullptr) {
    gExecErrors->addAt(kErrorNoPropertyToRead, 0, 0);
    return false;
  }
  // The index is passed on only to array rows; other rows see null even if the caller gave an
  // empty index. The reference lives on the stack, so accessors must not keep its address.
  QdObjectPropertyRef reference = {object, part, row->isArray ? index : nullptr};
  QdExecFetchProperty(ctx, row, &reference, r_value);
  // Success is judged by the context's error state, so an error already there on entry also makes
  // the read fail.
  return !ctx->hasError();
}

namespace {

// The properties the control layer rules read: a control whose ink, decoration, scrollbars or
// effects change works out again, at its next frame, whether it is scenery or a sprite and
// whether it covers what lies below it.
bool FeedsLayerRules(const QdControl *control, uint32_t property) {
  // Ids in this first group matter for every kind of control.
  switch (property) {
    case kQdPropertyIdInk:
    case kQdPropertyIdShowborder:
    case kQdPropertyIdShowfocusborder:
    case kQdPropertyIdOpaque:
    case kQdPropertyIdShadow:
    case kQdPropertyIdHscrollbar:
    case kQdPropertyIdVscrollbar:
      return true;
    case kQdPropertyIdStyle:
    case kQdPropertyIdShowicon:
    case kQdPropertyIdShowname:
    case kQdPropertyIdArmborder:
    case kQdPropertyIdHiliteborder:
      // These five change the layer rules of buttons only; on other controls they leave the layer
      // as it is.
      return control->getChunkType() == kQdChunkTypeButton;
    default:
      // The graphic effects are tested as a range, so their ids must stay together: an id placed
      // between these two would count as an effect as well.
      return property >= kQdPropertyIdDropshadow && property <= kQdPropertyIdColoroverlay;
  }
}

}  // namespace

bool QdObjectSetPropertyThroughTable(QdObject *object, QdExecContext *ctx, uint32_t part,
                                     uint32_t property, QdNameRef index, bool effective,
                                     const QdExecValue &value) {
  // Needs a row with a setter. Without one the write stops here, before any state of the control
  // is looked at.
  const QdPropertyInfo *row = FindRow(object, property, index, effective, true);
  if (row == nullptr) {
    gExecErrors->addAt(kErrorNoPropertyToWrite, 0, 0);
    return false;
  }
  QdObjectPropertyRef reference = {object, part, row->isArray ? index : nullptr};
  // Whatever a property changes of how an open control looks is drawn again: the control's
  // area, and when it was shown or hidden, the area it covered.
  QdControl *control = object->asControl();
  // Open state, visibility and area are all taken before the store, because the setter may change
  // any of them and the old values could not be had afterwards.
  const bool open = control != nullptr && control->getOpenCount() != 0;
  const bool was_visible = open && control->isVisible(false);
  const QdRectangle old_visible = open ? control->getVisibleRectangle() : QdRectangle{};
  QdExecStoreProperty(ctx, row, &reference, value);
  // A failed store leaves without marking the layer or asking for a redraw.
  if (ctx->hasError()) return false;
  // Set for closed controls too, since this test does not look at open: the mark is then waiting
  // when the control is next drawn.
  if (control != nullptr && FeedsLayerRules(control, property)) control->layerDirty |= 1;
  // Asked again because running the setter may have closed the control; it must have been open
  // both before and after to be redrawn.
  if (open && control->getOpenCount() != 0) {
    // A control that was hidden needs its old area redrawn, which its present state no longer
    // tells, so old_visible is handed over. A change that leaves visibility alone redraws the
    // control's area.
    if (control->isVisible(false) != was_visible)
      control->layerVisibilityChanged(old_visible);
    else
      control->layerRedrawAll();
  }
  return true;
}

namespace {

// Sends getProp or setProp for a custom property: the handler is named after the set (the key
// as parameter) or, for the current set, after the property. With r_result, the handler's
// result when it answered Normal.
QdExecStatus SendPropertyMessage(QdObject *object, QdExecContext *ctx, QdHandlerType kind,
                                 QdNameRef set, QdNameRef name, QdValueRef value,
                                 QdExecValue *r_result) {
  // For key "width" in the set "sizes" the message is "sizes" with "width" as parameter. For
  // "width" in the current set the message is "width" and the parameter is the empty name.
  bool named = !QdNameIsEmpty(set);
  QdNameRef message = named ? set : name;
  // A getProp or setProp handler that reaches its own property gets the stored value.
  QdHandler *running = ctx->getHandler();
  // Stops a handler from calling itself without end. Only the object and the handler's name are
  // compared, not the kind, so a getProp handler that writes its own property also goes straight
  // to the stored value. Locked messages take the same way out.
  if (gEngineSettings.lockMessages ||
      (ctx->getObject() == object && running != nullptr && running->getName() != nullptr &&
       QdNameIsEqualToCaseless(running->getName(), message)))
    return kQdExecStatusNotHandled;
  // Both parameters live on the stack and are linked by hand, so the chain is good only until this
  // call returns. A getProp message carries the key alone.
  QdParameter key, newValue;
  key.setValue(named ? name : kQdEmptyName);
  if (kind == kQdHandlerTypeSetprop) {
    newValue.setValue(value);
    key.next = &newValue;
  }

  // The handlers run below can delete the object, so the raw pointer may be used after them only
  // while this handle is valid.
  QdObjectHandle self(object);
  // The default stack and the target are globals the handlers see. They are pointed at this object
  // for the length of the messages and put back afterwards, so no early return may be added in
  // between.
  QdObjectHandle savedStack = gDefaultStack;
  gDefaultStack = object->getStack();
  QdTargetRef savedTarget = gTarget;
  gTarget = QdTargetRef(object, 0);
  // The debug stack holds at most 100 contexts. Deeper calls still run but are not recorded, and
  // pushed remembers this so that the count goes down only if it went up.
  bool pushed = gDebugContextCount < 100;
  if (pushed) gDebugContexts[gDebugContextCount++] = ctx;

  // Front scripts see the message before the object does, and any status other than Pass or
  // NotHandled from them is final.
  QdExecStatus status = QdFrontScriptsHandleMessage(kind, message, &key);
  // If a front script deleted the object, nothing more is sent and the status becomes Normal, as
  // though the message had been handled.
  if (status == kQdExecStatusPass || status == kQdExecStatusNotHandled) {
    // The message travels the object's path on up, so that a card's or a stack's handler
    // serves the custom properties of the objects it holds.
    QdExecStatus handled =
        self.isValid() ? object->handleMessage(kind, message, &key, object) : kQdExecStatusNormal;
    // A pass by the front scripts stays a pass when nothing else handles the message.
    if (!(status == kQdExecStatusPass && handled == kQdExecStatusNotHandled)) status = handled;
  }

  // If the former default stack was deleted meanwhile there is nothing to go back to, and the
  // current one stays.
  if (savedStack.isValid() && !savedStack.refersTo(gDefaultStack.get())) gDefaultStack = savedStack;
  // Swapping puts the former target back and leaves the temporary one in savedTarget, which is
  // dropped when the function returns.
  gTarget.swap(savedTarget);
  if (pushed) gDebugContextCount--;

  // The kind is tested first because setProp passes a null r_result. A result that can't be copied
  // turns an answered getProp into an error.
  if (kind == kQdHandlerTypeGetprop && status == kQdExecStatusNormal &&
      !gResult->copyExecValue(*r_result))
    status = kQdExecStatusError;
  return status;
}

}  // namespace

bool QdObjectGetCustomPropertyThroughMessages(QdObject *object, QdExecContext *ctx, QdNameRef set,
                                              QdNameRef name, uint32_t part, QdExecValue *r_value) {
  // Custom properties exist only for part 0. Other parts fail at once, before any message is sent.
  if (part != 0) return false;
  QdObjectHandle self(object);
  QdExecValue result;
  QdExecStatus status =
      SendPropertyMessage(object, ctx, kQdHandlerTypeGetprop, set, name, nullptr, &result);
  // A handler answered, so its result is the value and the stored property is not looked at.
  if (status == kQdExecStatusNormal) {
    QdValueRef reference;
    bool boxed = QdExecValueCopyAsValueRef(*ctx, result, &reference);
    // The boxed copy has its own reference, so the handler's result is released whether or not
    // boxing worked.
    QdExecValueRelease(result);
    if (!boxed) return false;
    *r_value = QdExecValue();
    r_value->type = kQdExecValueTypeValueRef;
    // The new reference passes to the caller through r_value and is not released here.
    r_value->payload.valueRef = reference;
    return true;
  }
  // Errors and other outcomes end the read; just Pass and NotHandled lead on to the stored value.
  if (status != kQdExecStatusPass && status != kQdExecStatusNotHandled) return false;
  // The set is looked up only now, after the handlers, since they may have changed it or deleted
  // the object. A deleted object is treated like one without the set.
  QdObjectPropertySet *propertySet = self.isValid() ? object->findPropertySet(set, true) : nullptr;
  QdValueRef value;
  *r_value = QdExecValue();
  if (propertySet != nullptr && propertySet->fetch(ctx, name, &value)) {
    r_value->type = kQdExecValueTypeValueRef;
    // The fetched value still belongs to the set's array, so it is retained to give the caller a
    // reference of its own, as in the branch above.
    r_value->payload.valueRef = QdValueRetain(value);
  } else {
    // A missing set or key is not an error: it reads as the empty string.
    r_value->type = kQdExecValueTypeStringRef;
    r_value->payload.valueRef = QdValueRetain(kQdEmptyString);
  }
  return true;
}

bool QdObjectSetCustomPropertyThroughMessages(QdObject *object, QdExecContext *ctx, QdNameRef set,
                                              QdNameRef name, uint32_t part, QdExecValue *value) {
  if (part != 0) return false;
  QdAutoRef<QdValueRef> reference;
  // The value is boxed once, and the same reference serves both the setProp message and the store
  // below.
  if (!QdExecValueCopyAsValueRef(*ctx, *value, &reference)) return false;
  QdObjectHandle self(object);
  QdExecStatus status =
      SendPropertyMessage(object, ctx, kQdHandlerTypeSetprop, set, name, reference, nullptr);
  // The handler took the value over, so nothing is stored. To have it stored as well, the handler
  // must pass the message.
  if (status == kQdExecStatusNormal) return true;
  if (status != kQdExecStatusPass && status != kQdExecStatusNotHandled) return false;
  if (!self.isValid()) return false;
  QdObjectPropertySet *propertySet;
  // Unlike a read, a write creates the missing set. If creating it fails, store() is not called.
  return object->findOrCreatePropertySet(set, true, &propertySet) &&
         propertySet->store(ctx, name, reference);
}

namespace {

// Reads a property and converts it; the out value is only written on success.
template <typename T>
bool ReadAs(QdObject *object, QdExecContext *ctx, uint32_t part, uint32_t property, bool effective,
            QdExecValueType type, T *r_value, T QdExecPayload::*field) {
  // The type asked for and the payload field must belong together, because nothing here checks
  // that the field is the one QdExecValueConvert filled.
  QdExecValue read, converted;
  // The null index means that these wrappers reach ordinary rows, not the elements of array
  // properties.
  if (!object->getProperty(ctx, part, property, nullptr, effective, &read)) return false;
  bool done = QdExecValueConvert(*ctx, read, type, &converted);
  // What was read is released even when the conversion failed. The converted value is not
  // released: with reference types its ownership goes to the caller.
  QdExecValueRelease(read);
  if (done) *r_value = converted.payload.*field;
  return done;
}

// Writes a property from an execution value (borrowed), setting Error when it fails.
void WriteValue(QdObject *object, QdExecContext *ctx, uint32_t part, uint32_t property,
                bool effective, const QdExecValue &value) {
  // The setters below return nothing, so this status is the one sign their callers get of a failed
  // write.
  if (!object->setProperty(ctx, part, property, nullptr, effective, value))
    ctx->setStatus(kQdExecStatusError);
}

template <typename T>
void WriteNative(QdObject *object, QdExecContext *ctx, uint32_t part, uint32_t property,
                 bool effective, QdExecValueType type, T QdExecPayload::*field, T value) {
  // The value is placed in the payload without being retained and nothing is released afterwards,
  // so a reference stays the caller's and must live until the write is done.
  QdExecValue written;
  written.type = type;
  written.payload.*field = value;
  WriteValue(object, ctx, part, property, effective, written);
}

}  // namespace

bool QdObject::getPropertyAsBool(QdExecContext *ctx, uint32_t part, uint32_t property,
                                 bool effective, bool *r_value) {
  // The payload keeps booleans as a byte. Reading into a byte first lets ReadAs deduce one type
  // for both the field and the out value.
  uint8_t value;
  if (!ReadAs(this, ctx, part, property, effective, kQdExecValueTypeBool, &value,
              &QdExecPayload::boolValue))
    return false;
  *r_value = value != 0;
  return true;
}

bool QdObject::getPropertyAsInt(QdExecContext *ctx, uint32_t part, uint32_t property,
                                bool effective, int32_t *r_value) {
  return ReadAs(this, ctx, part, property, effective, kQdExecValueTypeInt, r_value,
                &QdExecPayload::intValue);
}

bool QdObject::getPropertyAsUInt(QdExecContext *ctx, uint32_t part, uint32_t property,
                                 bool effective, uint32_t *r_value) {
  return ReadAs(this, ctx, part, property, effective, kQdExecValueTypeUInt, r_value,
                &QdExecPayload::uintValue);
}

bool QdObject::getPropertyAsDouble(QdExecContext *ctx, uint32_t part, uint32_t property,
                                   bool effective, double *r_value) {
  return ReadAs(this, ctx, part, property, effective, kQdExecValueTypeDouble, r_value,
                &QdExecPayload::doubleValue);
}

bool QdObject::getPropertyAsPoint(QdExecContext *ctx, uint32_t part, uint32_t property,
                                  bool effective, QdPoint *r_value) {
  return ReadAs(this, ctx, part, property, effective, kQdExecValueTypePoint, r_value,
                &QdExecPayload::pointValue);
}

bool QdObject::getPropertyAsNumber(QdExecContext *ctx, uint32_t part, uint32_t property,
                                   bool effective, QdNumberRef *r_value) {
  // References of every kind share the payload's valueRef field, hence the cast of the out
  // pointer. Asking for the NumberRef type is what makes it right, and the caller must release the
  // reference, as with the string, array and value forms.
  return ReadAs(this, ctx, part, property, effective, kQdExecValueTypeNumberRef,
                (QdValueRef *)r_value, &QdExecPayload::valueRef);
}

bool QdObject::getPropertyAsString(QdExecContext *ctx, uint32_t part, uint32_t property,
                                   bool effective, QdStringRef *r_value) {
  return ReadAs(this, ctx, part, property, effective, kQdExecValueTypeStringRef,
                (QdValueRef *)r_value, &QdExecPayload::valueRef);
}

bool QdObject::getPropertyAsArray(QdExecContext *ctx, uint32_t part, uint32_t property,
                                  bool effective, QdArrayRef *r_value) {
  return ReadAs(this, ctx, part, property, effective, kQdExecValueTypeArrayRef,
                (QdValueRef *)r_value, &QdExecPayload::valueRef);
}

bool QdObject::getPropertyAsValue(QdExecContext *ctx, uint32_t part, uint32_t property,
                                  bool effective, QdValueRef *r_value) {
  return ReadAs(this, ctx, part, property, effective, kQdExecValueTypeValueRef, r_value,
                &QdExecPayload::valueRef);
}

void QdObject::setPropertyToBool(QdExecContext *ctx, uint32_t part, uint32_t property,
                                 bool effective, bool value) {
  // The cast to a byte is needed to compile: the template deduces T from the field and from the
  // value, and the two must agree.
  WriteNative(this, ctx, part, property, effective, kQdExecValueTypeBool, &QdExecPayload::boolValue,
              uint8_t(value));
}

void QdObject::setPropertyToInt(QdExecContext *ctx, uint32_t part, uint32_t property,
                                bool effective, int32_t value) {
  WriteNative(this, ctx, part, property, effective, kQdExecValueTypeInt, &QdExecPayload::intValue,
              value);
}

void QdObject::setPropertyToUInt(QdExecContext *ctx, uint32_t part, uint32_t property,
                                 bool effective, uint32_t value) {
  WriteNative(this, ctx, part, property, effective, kQdExecValueTypeUInt, &QdExecPayload::uintValue,
              value);
}

void QdObject::setPropertyToPoint(QdExecContext *ctx, uint32_t part, uint32_t property,
                                  bool effective, QdPoint value) {
  WriteNative(this, ctx, part, property, effective, kQdExecValueTypePoint,
              &QdExecPayload::pointValue, value);
}

void QdObject::setPropertyToString(QdExecContext *ctx, uint32_t part, uint32_t property,
                                   bool effective, QdStringRef value) {
  // Cast for the same reason: the field is a QdValueRef, so the string must be passed as one,
  // while the type still says that it is a string.
  WriteNative(this, ctx, part, property, effective, kQdExecValueTypeStringRef,
              &QdExecPayload::valueRef, QdValueRef(value));
}

void QdObject::setPropertyToValue(QdExecContext *ctx, uint32_t part, uint32_t property,
                                  bool effective, QdValueRef value) {
  WriteNative(this, ctx, part, property, effective, kQdExecValueTypeValueRef,
              &QdExecPayload::valueRef, value);
}

void QdObject::setPropertyToData(QdExecContext *ctx, uint32_t part, uint32_t property,
                                 bool effective, QdDataRef value) {
  WriteNative(this, ctx, part, property, effective, kQdExecValueTypeDataRef,
              &QdExecPayload::valueRef, QdValueRef(value));
}

// --- Text ranges ---

namespace {

// Picks a row for a range of text. Only the class's table is searched, not the extra one FindRow
// falls back on.
const QdPropertyInfo *FindRangeRow(const QdObject *object, uint32_t property, QdNameRef index,
                                   bool effective, bool lineChunk, bool forWriting) {
  const bool indexed = index != nullptr && !QdNameIsEmpty(index);
  // Many properties suit either mode, so the chunk decides which is preferred: a line chunk gets
  // the paragraph row if there is one and the character row otherwise, and other chunks the
  // reverse.
  const uint32_t first = lineChunk ? kQdPropertyModeParagraphs : kQdPropertyModeCharacters;
  const uint32_t other = lineChunk ? kQdPropertyModeCharacters : kQdPropertyModeParagraphs;
  const QdPropertyInfo *row =
      QdPropertyTableLookup(object->getPropertyTable(), property, effective, indexed, first);
  if (row == nullptr)
    row = QdPropertyTableLookup(object->getPropertyTable(), property, effective, indexed, other);
  // A row in the preferred mode that lacks the accessor is refused outright; the other mode is
  // tried only when no row was found.
  if (row != nullptr && (forWriting ? row->setter == nullptr : row->getter == nullptr))
    return nullptr;
  return row;
}

}  // namespace

bool QdObjectGetTextRangeProperty(QdExecContext *ctx, QdTextRangePropertyRef &reference,
                                  uint32_t property, QdNameRef index, bool effective,
                                  bool lineChunk, QdExecValue *r_value) {
  const QdPropertyInfo *row =
      FindRangeRow(reference.object.object, property, index, effective, lineChunk, false);
  if (row == nullptr) {
    ctx->throwError(kErrorNoPropertyToRead);
    return false;
  }
  // This overwrites the index in the caller's own reference, so a reference used again for another
  // property does not keep an old one.
  reference.object.index = row->isArray ? index : nullptr;
  // Accessors of the two text modes receive a QdTextRangePropertyRef here, not the plain object
  // reference that whole-object rows are given.
  QdExecFetchProperty(ctx, row, &reference, r_value);
  return !ctx->hasError();
}

bool QdObjectSetTextRangeProperty(QdExecContext *ctx, QdTextRangePropertyRef &reference,
                                  uint32_t property, QdNameRef index, bool effective,
                                  bool lineChunk, const QdExecValue &value) {
  QdObject *object = reference.object.object;
  const QdPropertyInfo *row = FindRangeRow(object, property, index, effective, lineChunk, true);
  if (row == nullptr) {
    ctx->throwError(kErrorNoPropertyToWrite);
    return false;
  }
  reference.object.index = row->isArray ? index : nullptr;
  QdExecStoreProperty(ctx, row, &reference, value);
  // A failed write returns before the change is reported.
  if (ctx->hasError()) return false;
  // The change is reported once for the whole range, after the store, so whoever reacts to it can
  // already read the new value.
  object->markPropertyChanged(property);
  return true;
}
