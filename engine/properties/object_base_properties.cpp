// The properties every object answers: identity (ids and names), layer and number, the
// script, the owner, and the custom property sets with their keys and arrays. Each row's getter
// and setter is the worker itself, reading the object from the property reference.
#include <stdio.h>
#include <string.h>

#include "engine/object/object.h"
#include "engine/properties/behavior_property.h"
#include "engine/properties/message_path.h"
#include "engine/properties/object_appearance_properties.h"
#include "engine/properties/object_property_operations.h"
#include "engine/properties/properties_list.h"
#include "engine/properties/property_services.h"
#include "engine/properties/property_table.h"
#include "engine/script/script.h"
#include "foundation/api/array.h"
#include "foundation/api/memory.h"
#include "foundation/api/name.h"
#include "foundation/api/number.h"
#include "foundation/api/string.h"
#include "foundation/api/value.h"

namespace {

// Error codes handed to throwError below. A failure that sets kQdExecStatusError instead, such as
// a string or name that could not be made, carries no code of its own.
enum : uint16_t {
  kErrorNoCardForLayer = 88,
  kErrorIdInUse = 257,
  kErrorLayerRefused = 345,
  kErrorBadLayer = 349,
  kErrorScriptWhileRunning = 360,
  kErrorIdWhileEditingGroup = 710,
};

// Each getter and setter receives its target as an untyped pointer, and it must point to a
// QdObjectPropertyRef: the cast checks nothing. Besides the object, the reference carries the
// part, used by the long names, number and layer, and the index, used by the custom property rows.
QdObjectPropertyRef *Ref(void *reference) {
  return static_cast<QdObjectPropertyRef *>(reference);
}

QdObject *Self(void *reference) {
  return Ref(reference)->object;
}

// Offers a message with its parameters to the object's handlers. The message path of the script
// machinery (front scripts, behaviours, the owners) takes over once it is built.
void SendMessage(QdObject *object, QdNameRef message, QdParameter *parameters) {
  // With messages locked, or the object's own no-messages flag set, the message is dropped
  // silently. The property change that led to it has already been made and stays.
  if (gEngineSettings.lockMessages || object->getStateFlag(kQdObjectStateNoMessages)) return;
  object->handleMessage(kQdHandlerTypeMessage, message, parameters, nullptr);
}

// Ids.
void GetId(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = Self(reference)->id;
}

// Serves both the id and the short id rows. The object's setId gets the context as well, so that a
// refused id can be reported to the script.
void SetId(QdExecContext *ctx, void *reference, const void *value) {
  Self(reference)->setId(ctx, *(const uint32_t *)value);
}

void GetAltId(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = Self(reference)->altId;
}

// Only the low 16 bits are kept, so writing 65537 stores 1 and reads back as 1.
void SetAltId(QdExecContext *ctx, void *reference, const void *value) {
  Self(reference)->altId = uint16_t(*(const uint32_t *)value);
}

// The name forms; the long forms name the card of the reference.
template <uint32_t kForm, bool kPerCard>
void GetNameForm(QdExecContext *ctx, void *reference, void *r_value) {
  QdStringRef text;
  // The part is passed only for the per-card forms; the others pass 0. On failure the result is
  // left unwritten and the error status tells the caller not to use it.
  if (!Self(reference)->formatNameProperty(kForm, kPerCard ? Ref(reference)->part : 0, &text)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  *(QdStringRef *)r_value = text;
}

// Hands over the string as written; returns in it are replaced further down, in
// QdObjectSetNameProperty.
void SetName(QdExecContext *ctx, void *reference, const void *value) {
  Self(reference)->setName(ctx, *(const QdStringRef *)value);
}

// The owner's name forms; no value without a live owner.
template <uint32_t kForm, bool kPerCard>
void GetOwnerForm(QdExecContext *ctx, void *reference, void *r_value) {
  QdObject *owner = Self(reference)->getOwner();
  *(QdStringRef *)r_value = nullptr;
  // The result was set to null beforehand, so an ownerless object answers "no value" rather than
  // an error. The owner rows are therefore typed as optional strings, unlike the plain name rows.
  if (owner == nullptr) return;
  QdStringRef text;
  if (!owner->formatNameProperty(kForm, kPerCard ? Ref(reference)->part : 0, &text)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  *(QdStringRef *)r_value = text;
}

// The number depends on the part in the reference, which getNumber passes on to the property
// services together with the object.
void GetNumber(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = Self(reference)->getNumber(Ref(reference)->part);
}

// Layers: the "Interface.Layer" type reads "%d" and parses "top", "bottom" or an integer.
void ParseLayer(QdExecContext *ctx, QdStringRef string, void *r_native) {
  int32_t layer;
  // The words are tried before the number. "top" becomes 32767, the largest signed 16-bit value,
  // so it survives the narrowing to 16 bits in SetLayer; "bottom" becomes 1. Text that is neither
  // a word nor an integer throws and leaves the native value unwritten.
  if (QdStringIsEqualToNativeChars(string, "top", 3, 3)) {
    layer = 32767;
  } else if (QdStringIsEqualToNativeChars(string, "bottom", 6, 3)) {
    layer = 1;
  } else if (!QdStringToInteger(string, &layer)) {
    ctx->throwError(kErrorBadLayer);
    return;
  }
  *(uint32_t *)r_native = uint32_t(layer);
}

void FormatLayer(QdExecContext *ctx, const void *native, QdExecValue *r_value) {
  // The longest 32-bit integer, "-2147483648", takes 11 characters and a terminator, so 16 bytes
  // hold every value and the returned length never exceeds the buffer.
  char text[16];
  int length = snprintf(text, sizeof(text), "%d", *(const int32_t *)native);
  QdStringRef string;
  if (!QdStringCreateWithNativeChars(text, uint32_t(length), &string)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  QdExecValueSetValueRef(*r_value, string);
}

// The native layer is a plain integer that owns nothing, but the type description has a place for
// a free function, so an empty one fills it.
void FreeNothing(QdExecContext *ctx, void *native) {}

// Ties the layer row to its parse and format functions. The size must match what they read and
// write through the native pointer, which is 32 bits.
const QdExecCustomTypeInfo kLayerType = {"Interface.Layer", sizeof(uint32_t), ParseLayer,
                                         FormatLayer, FreeNothing};

void GetLayer(QdExecContext *ctx, void *reference, void *r_value) {
  QdObject *object = Self(reference);
  uint32_t layer = 0;
  // An object without an owner reads as layer 0 without asking the services. With an owner, a
  // failed lookup for the reference's part is an error, not 0.
  if (object->getOwner() != nullptr &&
      !gPropertyServices->getLayer(object, Ref(reference)->part, &layer)) {
    ctx->throwError(kErrorNoCardForLayer);
    return;
  }
  *(uint32_t *)r_value = layer;
}

void SetLayer(QdExecContext *ctx, void *reference, const void *value) {
  QdObject *object = Self(reference);
  // Unlike the read, a write to an ownerless object is refused. The owner test comes first, so the
  // services are asked only about owned objects; the layer is cut to 16 bits on the way.
  if (object->getOwner() == nullptr ||
      !gPropertyServices->setLayer(object, Ref(reference)->part,
                                   uint16_t(*(const uint32_t *)value)))
    ctx->throwError(kErrorLayerRefused);
}

// Scripts.
void GetScript(QdExecContext *ctx, void *reference, void *r_value) {
  // A null script reads as the empty string. The result is retained because the reader gets a
  // reference of its own, separate from the one the object holds.
  QdStringRef script = Self(reference)->getScript();
  *(QdStringRef *)r_value = QdStringRef(QdValueRetain(script != nullptr ? script : kQdEmptyString));
}

void SetScript(QdExecContext *ctx, void *reference, const void *value) {
  QdObject *object = Self(reference);
  QdStringRef text = *(const QdStringRef *)value;
  // A nonzero scriptDepth means a handler of this object is still running. Replacing the script
  // now would drop or reparse the handlers under it, so the write is refused before anything
  // changes.
  if (object->scriptDepth != 0) {
    ctx->throwError(kErrorScriptWhileRunning);
    return;
  }
  // Empty text removes the script entirely: handlers, text, handler flags and the has-script flag
  // go together. GetScriptStatus then reads 0, "compiled", since neither of its tests matches.
  // Returning here also keeps length - 1 below from wrapping round at length 0.
  if (QdStringIsEmpty(text)) {
    delete object->handlers;
    object->handlers = nullptr;
    object->setScriptRef(kQdEmptyString);
    object->handlerFlags = 0;
    object->setFlag(false, kQdObjectFlagHasScript);
    return;
  }
  uint32_t length = QdStringGetLength(text);
  QdStringRef script;
  // The stored text always ends in a line end. "on a" gets one appended, while text that already
  // ends in '\n' is copied unchanged, so writing back a script that was read does not make it grow
  // by a line each time.
  bool made = QdStringGetCharAtIndex(text, length - 1) == '\n'
                  ? QdStringCopy(text, &script)
                  : QdStringCreateWithStrings(&script, text, kQdLineEndString);
  if (!made) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  // With an id the handler list is parsed again in place below, so that its script locals carry
  // over under preserveVariables; without one the handlers of the old text are dropped.
  if (object->id != 0)
    object->script = QdAutoRef<QdStringRef>::Retained(script);
  else
    object->setScriptRef(script);
  // Drops the reference made above; the object holds the script through its own reference by now.
  QdValueRelease(script);
  object->setFlag(true, kQdObjectFlagHasScript);
  // Without an id nothing is parsed yet. The has-script flag is set and the handlers are gone,
  // which GetScriptStatus reports as "uncompiled" unless an earlier parse failure is still
  // flagged.
  if (object->id == 0) return;
  // Clears what the previous text left in the flags, the parse-failed flag among them, so that the
  // status afterwards reflects this parse alone.
  object->handlerFlags = 0;
  // The compile errors become the result. Reporting the failure to the object empties the
  // list, so they are taken before it is reported.
  bool compiled = object->parseScript(false, true);
  QdAutoRef<QdStringRef> errors;
  // The error text is copied only when there are errors; otherwise it stays null, which below
  // selects clearing the result instead of setting it.
  if (gParseErrors->getCount() > 0 && !gParseErrors->copyText(&errors)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  if (!compiled) QdScriptReportParseFailure(object);
  // The list is shared by the whole program, so it is emptied once its text has been copied;
  // otherwise the next script set would report these errors again.
  gParseErrors->clear();
  if (errors.get() != nullptr)
    QdResultSetValue(errors);
  else
    QdResultClear();
}

const QdExecEnumEntry kScriptStatusEntries[] = {
    {"compiled", 0, 0}, {"uncompiled", 1, 0}, {"warning", 2, 0}, {"error", 3, 0}};
// The 4 is the number of entries above and has to change with them.
const QdExecEnumTypeInfo kScriptStatusType = {"Interface.ScriptStatus", 4, kScriptStatusEntries};

void GetScriptStatus(QdExecContext *ctx, void *reference, void *r_value) {
  QdObject *object = Self(reference);
  uint32_t status = 0;
  // The failure flag is tested first, so a script that failed to parse reads as "error" even if it
  // has no handlers. "uncompiled" needs both a script and a missing handler list; an object
  // without a script reads as "compiled".
  if ((object->handlerFlags & kQdHandlerFlagParseFailed) != 0)
    status = 3;
  else if (object->getFlag(kQdObjectFlagHasScript) && object->handlers == nullptr)
    status = 1;
  *(uint32_t *)r_value = status;
}

// Custom property sets.
void GetCustomPropertySet(QdExecContext *ctx, void *reference, void *r_value) {
  *(QdStringRef *)r_value =
      QdStringRef(QdValueRetain(QdNameGetString(Self(reference)->getPropertySetName())));
}

// The set at the front of the list is the current one, so choosing a set means moving it there.
// The order of the others is kept: with sets A, B, C, choosing C gives C, A, B.
void SetCustomPropertySet(QdExecContext *ctx, void *reference, const void *value) {
  QdObject *object = Self(reference);
  QdNameRef setName;
  if (!QdNameCreate(*(const QdStringRef *)value, &setName)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  QdObjectPropertySet *ignored;
  // Makes sure the list has at least one set, the unnamed default, because the name test below
  // reads the front set without a null check.
  bool done = object->propertySets != nullptr ||
              object->findOrCreatePropertySet(kQdEmptyName, false, &ignored);
  QdObjectPropertySet **slot = &object->propertySets;
  if (done && !QdNameIsEqualToCaseless((*slot)->name, setName)) {
    // A set of that name further down moves to the front; otherwise a new one is made there.
    while (*slot != nullptr && !QdNameIsEqualToCaseless((*slot)->name, setName))
      slot = &(*slot)->next;
    // The slot is the link that points to the set, or the null link at the end of the list.
    // Writing through it unlinks the set wherever it stands, without tracking the set before it.
    QdObjectPropertySet *set = *slot;
    if (set != nullptr)
      *slot = set->next;
    else
      set = QdObjectPropertySetCreate(setName);
    done = set != nullptr;
    if (done) {
      set->next = object->propertySets;
      object->propertySets = set;
    }
  }
  // The name is released on both paths; when the wanted set is already in front, nothing else has
  // to be done.
  QdValueRelease(setName);
  if (!done) ctx->setStatus(kQdExecStatusError);
}

void GetCustomPropertySets(QdExecContext *ctx, void *reference, void *r_value) {
  QdPropertyList *list = (QdPropertyList *)r_value;
  uint32_t count = 0;
  // The default set has the empty name and is left out of the list. This test must stay the same
  // as in the second loop, since the array is sized by this count.
  for (QdObjectPropertySet *set = Self(reference)->propertySets; set != nullptr; set = set->next)
    count += !QdNameIsEmpty(set->name);
  QdStringRef *names;
  // At least one slot is allocated, so an object with no named sets still gets a real block with
  // count 0 instead of a request for zero bytes.
  if (!QdMemoryAllocate((count > 0 ? count : 1) * sizeof(QdStringRef), (void **)&names)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  uint32_t i = 0;
  for (QdObjectPropertySet *set = Self(reference)->propertySets; set != nullptr; set = set->next)
    if (!QdNameIsEmpty(set->name))
      names[i++] = QdStringRef(QdValueRetain(QdNameGetString(set->name)));
  *list = {count, names};
}

void SetCustomPropertySets(QdExecContext *ctx, void *reference, const void *value) {
  QdObject *object = Self(reference);
  const QdPropertyList *list = (const QdPropertyList *)value;
  // An empty list removes every set, the default one included, which is more than the path below
  // does: there the default set stays.
  if (list->count == 0) {
    object->freePropertySets();
    return;
  }
  // The default set stays (or is made) at the front, then the named sets in the new order,
  // each the existing set of that name or a new one; the others go.
  QdObjectPropertySet *old = object->propertySets;
  // The object's list is detached and rebuilt from the old one. With sets default, A, B, C,
  // writing "C,D" gives default, C, D: C keeps its properties, D is new and empty, and A and B are
  // destroyed at the end.
  object->propertySets = nullptr;
  // Unlinks the set of that name from the old list and returns it, or null if there is none. Its
  // next link is cleared because it may become the last set of the new list.
  auto takeOld = [&](QdNameRef setName) -> QdObjectPropertySet * {
    for (QdObjectPropertySet **slot = &old; *slot != nullptr; slot = &(*slot)->next)
      if (QdNameIsEqualToCaseless((*slot)->name, setName)) {
        QdObjectPropertySet *set = *slot;
        *slot = set->next;
        set->next = nullptr;
        return set;
      }
    return nullptr;
  };
  QdObjectPropertySet *defaultSet = takeOld(kQdEmptyName);
  if (defaultSet == nullptr) defaultSet = QdObjectPropertySetCreate(kQdEmptyName);
  bool done = defaultSet != nullptr;
  object->propertySets = defaultSet;
  // The tail is the link where the next set goes. If the default set could not be made, the loop
  // below does not run and the object is left with no sets.
  QdObjectPropertySet **tail = done ? &defaultSet->next : &object->propertySets;
  const QdStringRef *names = (const QdStringRef *)list->items;
  for (uint32_t i = 0; i < list->count && done; i++) {
    QdNameRef setName;
    if (!QdNameCreate(names[i], &setName)) {
      // No name was made, so there is none to release; leaving the loop here skips the release at
      // its end.
      done = false;
      break;
    }
    // An empty name means the default set, which is already at the front, so it is passed over.
    if (!QdNameIsEmpty(setName)) {
      QdObjectPropertySet *set = takeOld(setName);
      if (set == nullptr) set = QdObjectPropertySetCreate(setName);
      done = set != nullptr;
      if (done) {
        *tail = set;
        tail = &set->next;
      }
    }
    QdValueRelease(setName);
  }
  // What is left was not named in the new list. This also runs after a failure, so no old set
  // leaks, and the object keeps the part of the new list built so far.
  while (old != nullptr) {
    QdObjectPropertySet *next = old->next;
    QdObjectPropertySetDestroy(old);
    old = next;
  }
  if (!done) ctx->setStatus(kQdExecStatusError);
}

// The set an indexed form names, or the current set for the plain form.
QdObjectPropertySet *IndexedSet(void *reference) {
  // A null index stands for the plain form. The lookup makes nothing, so the result can be null
  // and each caller has to test it.
  QdNameRef index = Ref(reference)->index;
  return Self(reference)->findPropertySet(index != nullptr ? index : kQdEmptyName, true);
}

// The writing counterpart of IndexedSet: a missing set is made. On failure it sets the error
// status itself, so callers just stop.
bool CreateIndexedSet(QdExecContext *ctx, void *reference, QdObjectPropertySet **r_set) {
  QdNameRef index = Ref(reference)->index;
  if (Self(reference)->findOrCreatePropertySet(index != nullptr ? index : kQdEmptyName, true,
                                               r_set))
    return true;
  ctx->setStatus(kQdExecStatusError);
  return false;
}

void GetCustomKeys(QdExecContext *ctx, void *reference, void *r_value) {
  QdObjectPropertySet *set = IndexedSet(reference);
  QdStringRef keys = QdStringRef(QdValueRetain(kQdEmptyString));
  if (set != nullptr) {
    // The placeholder reference to the empty string is given up first, because getKeys overwrites
    // the variable. Without a set, the empty string itself is the answer.
    QdValueRelease(keys);
    if (!set->getKeys(&keys)) {
      ctx->setStatus(kQdExecStatusError);
      return;
    }
  }
  *(QdStringRef *)r_value = keys;
}

void SetCustomKeys(QdExecContext *ctx, void *reference, const void *value) {
  QdStringRef keys = *(const QdStringRef *)value;
  if (QdStringIsEmpty(keys)) {
    // Clearing does not create: when there is no such set, writing empty keys leaves the object
    // without one.
    if (QdObjectPropertySet *set = IndexedSet(reference)) set->clear();
    return;
  }
  QdObjectPropertySet *set;
  if (CreateIndexedSet(ctx, reference, &set) && !set->setKeys(keys))
    ctx->setStatus(kQdExecStatusError);
}

void GetCustomProperties(QdExecContext *ctx, void *reference, void *r_value) {
  QdObjectPropertySet *set = IndexedSet(reference);
  // Same pattern as GetCustomKeys, but the value is of any type: the set's array, or the empty
  // string when there is no set.
  QdValueRef result = QdValueRetain(kQdEmptyString);
  if (set != nullptr) {
    QdValueRelease(result);
    if (!set->copyArray((QdArrayRef *)&result)) {
      ctx->setStatus(kQdExecStatusError);
      return;
    }
  }
  *(QdValueRef *)r_value = result;
}

void SetCustomProperties(QdExecContext *ctx, void *reference, const void *value) {
  QdValueRef written = *(const QdValueRef *)value;
  // Every value that is not an array empties the set, whatever text or number it holds, and makes
  // no set if none exists.
  if (!QdValueIsArray(written)) {
    if (QdObjectPropertySet *set = IndexedSet(reference)) set->clear();
    return;
  }
  QdObjectPropertySet *set;
  // The test for creation comes first, so setArray runs only with a valid set, and a failed
  // creation is reported once, inside CreateIndexedSet.
  if (CreateIndexedSet(ctx, reference, &set) && !set->setArray(QdArrayRef(written)))
    ctx->setStatus(kQdExecStatusError);
}

// Builds a row for a property without an effective form. Properties with one are written out in
// full as a pair of rows, whose second field is 0 for the plain and 1 for the effective form and
// whose seventh field is 1.
constexpr QdPropertyInfo Row(uint32_t property, QdPropertyType type, QdPropertyGetter getter,
                             QdPropertySetter setter, bool isArray = false,
                             const void *typeInfo = nullptr) {
  return {property, 0, type, typeInfo, getter, setter, 0, uint8_t(isArray), kQdPropertyModeObject};
}

// A null setter makes a property read-only. The custom property rows appear twice, as indexed and
// as plain form, with the same workers: these tell the forms apart by the index in the reference.
const QdPropertyInfo kObjectRows[] = {
    Row(kQdPropertyIdId, kQdPropertyTypeUInt32, GetId, SetId),
    Row(kQdPropertyIdShortId, kQdPropertyTypeUInt32, GetId, SetId),
    Row(kQdPropertyIdAbbrevId, kQdPropertyTypeString, GetNameForm<223, false>, nullptr),
    Row(kQdPropertyIdLongId, kQdPropertyTypeString, GetNameForm<224, true>, nullptr),
    Row(kQdPropertyIdName, kQdPropertyTypeString, GetNameForm<217, false>, SetName),
    Row(kQdPropertyIdAbbrevName, kQdPropertyTypeString, GetNameForm<219, false>, nullptr),
    Row(kQdPropertyIdShortName, kQdPropertyTypeString, GetNameForm<218, false>, nullptr),
    Row(kQdPropertyIdLongName, kQdPropertyTypeString, GetNameForm<220, true>, nullptr),
    Row(kQdPropertyIdAltid, kQdPropertyTypeUInt32, GetAltId, SetAltId),
    Row(kQdPropertyIdLayer, kQdPropertyTypeCustom, GetLayer, SetLayer, false, &kLayerType),
    Row(kQdPropertyIdScript, kQdPropertyTypeString, GetScript, SetScript),
    Row(kQdPropertyIdParentscript, kQdPropertyTypeOptionalString, QdObjectGetBehavior,
        QdObjectSetBehavior),
    Row(kQdPropertyIdNumber, kQdPropertyTypeUInt32, GetNumber, nullptr),
    Row(kQdPropertyIdOwner, kQdPropertyTypeOptionalString, GetOwnerForm<217, false>, nullptr),
    Row(kQdPropertyIdShortOwner, kQdPropertyTypeOptionalString, GetOwnerForm<218, false>, nullptr),
    Row(kQdPropertyIdAbbrevOwner, kQdPropertyTypeOptionalString, GetOwnerForm<219, false>, nullptr),
    Row(kQdPropertyIdLongOwner, kQdPropertyTypeOptionalString, GetOwnerForm<220, true>, nullptr),
    {kQdPropertyIdProperties, 0, kQdPropertyTypeArray, nullptr, QdObjectGetPropertiesArray,
     QdObjectSetPropertiesArray, 1, 0, kQdPropertyModeObject},
    {kQdPropertyIdProperties, 1, kQdPropertyTypeArray, nullptr, QdObjectGetEffectivePropertiesArray,
     nullptr, 1, 0, kQdPropertyModeObject},
    Row(kQdPropertyIdCustompropertyset, kQdPropertyTypeString, GetCustomPropertySet,
        SetCustomPropertySet),
    Row(kQdPropertyIdCustompropertysets, kQdPropertyTypeStringArray, GetCustomPropertySets,
        SetCustomPropertySets),
    Row(kQdPropertyIdUserproperties, kQdPropertyTypeString, GetCustomKeys, SetCustomKeys, true),
    Row(kQdPropertyIdCustomproperties, kQdPropertyTypeAny, GetCustomProperties, SetCustomProperties,
        true),
    Row(kQdPropertyIdCustomproperties, kQdPropertyTypeAny, GetCustomProperties,
        SetCustomProperties),
    Row(kQdPropertyIdUserproperties, kQdPropertyTypeString, GetCustomKeys, SetCustomKeys),
    Row(kQdPropertyIdScriptstatus, kQdPropertyTypeEnum, GetScriptStatus, nullptr, false,
        &kScriptStatusType),
    {kQdPropertyIdQuvavailablehandlers, 0, kQdPropertyTypeStringArray, nullptr,
     QdObjectGetAvailableHandlers, nullptr, 1, 0, kQdPropertyModeObject},
    {kQdPropertyIdQuvavailablehandlers, 1, kQdPropertyTypeStringArray, nullptr,
     QdObjectGetEffectiveAvailableHandlers, nullptr, 1, 0, kQdPropertyModeObject},
    Row(kQdPropertyIdQuvavailablevariables, kQdPropertyTypeString, QdObjectGetAvailableVariables,
        nullptr, true),
    Row(kQdPropertyIdQuvavailablevariables, kQdPropertyTypeString, QdObjectGetAvailableVariables,
        nullptr),
    {kQdPropertyIdQuvscriptdescription, 0, kQdPropertyTypeAny, nullptr,
     QdObjectGetScriptDescription, nullptr, 1, 0, kQdPropertyModeObject},
    {kQdPropertyIdQuvscriptdescription, 1, kQdPropertyTypeAny, nullptr,
     QdObjectGetEffectiveScriptDescription, nullptr, 1, 0, kQdPropertyModeObject},
    Row(kQdPropertyIdQuvbehavioruses, kQdPropertyTypeArray, QdObjectGetBehaviorUses, nullptr),
};

// The appearance rows sit beneath the base rows.
const QdPropertyTable kObjectPropertyTable = {
    QdObjectAppearancePropertyTable(), sizeof(kObjectRows) / sizeof(kObjectRows[0]), kObjectRows};

// Two number or name parameters of a change notification.
void SendChange(QdObject *object, QdNameRef message, QdValueRef before, QdValueRef after) {
  // Both parameters live in this stack frame and are valid only until SendMessage returns. Only
  // the first is passed on; the second is reached through its next link, so the handler sees the
  // old value, then the new.
  QdParameter first, second;
  first.setValue(before);
  second.setValue(after);
  first.next = &second;
  SendMessage(object, message, &first);
}

}  // namespace

// Lookup that starts here covers the appearance properties too, through the table's link to the
// table beneath.
const QdPropertyTable *QdObjectBasePropertyTable() {
  return &kObjectPropertyTable;
}

// Shared by the number row and other callers of the object; the services work out the number for
// the given part.
uint32_t QdObject::getNumber(uint32_t part) {
  return gPropertyServices->getNumber(this, part);
}

void QdObjectSetNameProperty(QdObject *object, QdExecContext *ctx, QdStringRef newName) {
  // Return characters cannot be part of a name: each becomes "_". The copy keeps every other
  // character, those beyond the native set too.
  QdStringRef copy;
  if (!QdStringMutableCopy(newName, &copy)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  QdNameRef made;
  // Turns "a\nb" into "a_b" before the name is made. Making the name uses up the copy on success,
  // so the copy is released only on the failure path.
  bool done = QdStringFindAndReplaceChar(copy, '\n', '_', kQdStringOptionCompareExact) &&
              QdNameCreateAndRelease(copy, &made);
  if (!done) {
    QdValueRelease(copy);
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  // Takes over the new reference, so every return below releases it.
  QdAutoRef<QdNameRef> stored(made);
  QdNameRef before = object->getName() != nullptr ? object->getName() : kQdEmptyName;
  // Compares the name references themselves: writing the name the object already has changes
  // nothing and sends no message.
  if (made == before) return;
  // The old name is kept alive for the message, since replacing it can drop the object's reference
  // to it.
  QdAutoRef<QdNameRef> old = QdAutoRef<QdNameRef>::Retained(before);
  object->setNameRef(made);
  // The handler of the message may delete the object. The handle is taken before sending, and the
  // object is fetched from it again afterwards and tested for null.
  QdObjectHandle held(object);
  SendChange(object, gNameNameChanged, old, made);
  // The name shows in group labels and buttons.
  object = held.get();
  if (object != nullptr && object->getOpenCount() != 0)
    if (QdControl *control = object->asControl()) control->layerRedrawAll();
}

void QdObjectSetIdProperty(QdObject *object, QdExecContext *ctx, uint32_t newId) {
  uint32_t oldId = object->id;
  // Zero and the present id are ignored without an error, and no message is sent.
  if (newId == 0 || newId == oldId) return;
  QdObject *stack = object->getStack().get();
  if (gPropertyServices->isEditingGroup(stack)) {
    ctx->throwError(kErrorIdWhileEditingGroup);
    return;
  }
  // With the counter at 1200, the new id 1500 is taken at once and raises the counter to 1500,
  // while 900 is first looked up in the stack. This relies on no object having an id above the
  // counter, so every change of ids has to keep that true.
  if (newId > gPropertyServices->getStackIdCounter(stack)) {
    gPropertyServices->setStackIdCounter(stack, newId);
  } else if (gPropertyServices->isIdInUse(stack, newId)) {
    char text[16];
    int length = snprintf(text, sizeof(text), "%u", newId);
    QdStringRef hint;
    if (!QdStringCreateWithNativeChars(text, uint32_t(length), &hint)) {
      ctx->setStatus(kQdExecStatusError);
      return;
    }
    // The error carries the id that is in use as its hint. It is thrown before anything was
    // changed, so the object keeps its old id.
    ctx->throwError(kErrorIdInUse, hint);
    QdValueRelease(hint);
    return;
  }
  // Renumbering and uncaching come before the assignment, while the object still carries the old
  // id; a cache entry found by that id could not be matched afterwards.
  gPropertyServices->renumberObject(object, oldId, newId);
  gStackServices->uncacheObject(stack, object);
  object->id = newId;
  QdNumberRef before, after;
  // The id is already changed here, so failing to make a number costs only the notification.
  if (!QdNumberCreateWithUnsignedInteger(oldId, &before)) return;
  if (QdNumberCreateWithUnsignedInteger(newId, &after)) {
    SendChange(object, gNameIdChanged, before, after);
    QdValueRelease(after);
  }
  QdValueRelease(before);
}
