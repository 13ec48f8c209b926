// The message path of an object and the development tools' properties read over it: the
// handlers and variables of scripts, script descriptions and the users of a behaviour.
#include "engine/properties/message_path.h"

#include <algorithm>
#include <new>

#include "engine/object/object.h"
#include "engine/properties/property_services.h"
#include "engine/script/script.h"
#include "foundation/api/array.h"
#include "foundation/api/auto_ref.h"
#include "foundation/api/list.h"
#include "foundation/api/memory.h"
#include "foundation/api/name.h"
#include "foundation/api/string.h"
#include "foundation/api/value.h"

namespace {

// Adds an object not yet on the path, compiling its script first, then its behaviour chain.
void AddWithBehaviors(std::vector<QdObject *> &path, QdObject *object) {
  auto has = [&](QdObject *candidate) {
    return std::find(path.begin(), path.end(), candidate) != path.end();
  };
  if (has(object)) return;
  object->parseScript(false, false);
  path.push_back(object);
  // Behaviours already on the path are skipped and the walk goes on past them; a chain that
  // comes back to an object it passed ends there.
  std::vector<QdObject *> walked = {object};
  for (QdObject *behavior = gPropertyServices->getBehaviorObject(object); behavior != nullptr;
       behavior = gPropertyServices->getBehaviorObject(behavior)) {
    if (std::find(walked.begin(), walked.end(), behavior) != walked.end()) break;
    walked.push_back(behavior);
    if (has(behavior)) continue;
    behavior->parseScript(false, false);
    path.push_back(behavior);
  }
}

QdObjectPropertyRef *Ref(void *reference) {
  return static_cast<QdObjectPropertyRef *>(reference);
}

// Hands a list of lines out as the count and array of a string-array property.
bool HandOutLines(QdStringRef lines, QdPropertyList *r_list) {
  *r_list = {0, nullptr};
  uint32_t length = QdStringGetLength(lines);
  if (length == 0) return true;
  std::vector<QdStringRef> pieces;
  uint32_t start = 0;
  for (uint32_t i = 0; i <= length; i++) {
    if (i < length && QdStringGetCharAtIndex(lines, i) != '\n') continue;
    if (i == length && i == start) break;  // a final line feed ends the last line
    QdStringRef piece;
    if (!QdStringCopySubstring(lines, QdRangeMake(start, i - start), &piece)) {
      for (QdStringRef made : pieces) QdValueRelease(made);
      return false;
    }
    pieces.push_back(piece);
    start = i + 1;
  }
  void *items;
  if (!QdMemoryAllocateCopy(pieces.data(), pieces.size() * sizeof(QdStringRef), &items)) {
    for (QdStringRef made : pieces) QdValueRelease(made);
    return false;
  }
  *r_list = {uint32_t(pieces.size()), items};
  return true;
}

// One line per handler of the object's compiled script, private ones only for the target;
// with `withObject` the first line names the object, so lines of a path can be told apart.
bool ListObjectHandlers(QdObject *object, bool isTarget, bool withObject, QdStringRef *r_lines) {
  std::vector<QdAutoRef<QdStringRef>> lines;
  if (object->handlers != nullptr && !object->handlers->listHandlers(isTarget, withObject, lines))
    return false;
  QdAutoRef<QdListRef> list;
  if (!QdListCreateWithDelimiterChar('\n', &list)) return false;
  for (const QdAutoRef<QdStringRef> &line : lines)
    if (!QdListAppend(list, line)) return false;
  return QdListCopyAsString(list, r_lines);
}

// The handler lines of the objects in order, the target's marked as such.
void ListHandlers(QdExecContext *ctx, const std::vector<QdObject *> &objects, QdObject *target,
                  bool withObjects, void *r_value) {
  QdAutoRef<QdStringRef> all;
  if (!QdStringCreateMutable(0, &all)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  for (QdObject *object : objects) {
    QdAutoRef<QdStringRef> lines;
    QdAutoRef<QdStringRef> joined;
    if (!ListObjectHandlers(object, object == target, withObjects, &lines)) {
      ctx->setStatus(kQdExecStatusError);
      return;
    }
    if (QdStringIsEmpty(lines)) continue;
    bool made = QdStringIsEmpty(all)
                    ? QdStringCopy(lines, &joined)
                    : QdStringCreateWithStringsAndSeparator(&joined, u'\n', all, lines);
    if (!made) {
      ctx->setStatus(kQdExecStatusError);
      return;
    }
    all = joined;
  }
  if (!HandOutLines(all, (QdPropertyList *)r_value)) ctx->setStatus(kQdExecStatusError);
}

}  // namespace

bool QdObjectCollectMessagePath(QdObject *object, std::vector<QdObject *> *r_path) {
  std::vector<QdObject *> path, libraries;
  gPropertyServices->collectStacksInUse(&libraries);
  for (const QdInsertedScript &entry : gFrontScripts)
    if (!entry.removed && entry.object.isValid()) AddWithBehaviors(path, entry.object.get());
  for (QdObject *owner = object; owner != nullptr; owner = owner->getOwner()) {
    AddWithBehaviors(path, owner);
    if (owner->getChunkType() == kQdChunkTypeStack) break;
  }
  for (const QdInsertedScript &entry : gBackScripts)
    if (!entry.removed && entry.object.isValid()) AddWithBehaviors(path, entry.object.get());
  for (QdObject *each : libraries)
    if (each != object) AddWithBehaviors(path, each);
  r_path->swap(path);
  return true;
}

void QdObjectGetAvailableHandlers(QdExecContext *ctx, void *reference, void *r_value) {
  QdObject *object = Ref(reference)->object;
  object->parseScript(false, false);
  ListHandlers(ctx, {object}, object, false, r_value);
}

void QdObjectGetEffectiveAvailableHandlers(QdExecContext *ctx, void *reference, void *r_value) {
  std::vector<QdObject *> path;
  if (!QdObjectCollectMessagePath(Ref(reference)->object, &path)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  ListHandlers(ctx, path, Ref(reference)->object, true, r_value);
}

void QdObjectGetAvailableVariables(QdExecContext *ctx, void *reference, void *r_value) {
  QdObject *object = Ref(reference)->object;
  QdNameRef index = Ref(reference)->index;
  QdStringRef *out = (QdStringRef *)r_value;
  if (index == nullptr) {
    if (object->handlers == nullptr) {
      *out = QdStringRef(QdValueRetain(kQdEmptyString));
      return;
    }
    // Two lines: the script's local names and its declared globals.
    QdAutoRef<QdStringRef> locals, globals;
    if (!object->handlers->getLocalNames(&locals) || !object->handlers->getGlobalNames(&globals) ||
        !QdStringCreateWithStringsAndSeparator(out, u'\n', locals, globals))
      ctx->setStatus(kQdExecStatusError);
    return;
  }
  // The key: a kind letter, a comma and the handler's name.
  QdStringRef key = QdNameGetString(index);
  uint32_t length = QdStringGetLength(key), comma = 0;
  while (comma < length && QdStringGetCharAtIndex(key, comma) != ',') comma++;
  if (comma == length) {
    *out = QdStringRef(QdValueRetain(kQdEmptyString));
    return;
  }
  QdHandlerType kind;
  switch (length > 0 ? QdStringGetCharAtIndex(key, 0) : 0) {
    case 'A':
      kind = kQdHandlerTypeAfter;
      break;
    case 'B':
      kind = kQdHandlerTypeBefore;
      break;
    case 'F':
      kind = kQdHandlerTypeFunction;
      break;
    case 'G':
      kind = kQdHandlerTypeGetprop;
      break;
    case 'S':
      kind = kQdHandlerTypeSetprop;
      break;
    default:
      kind = kQdHandlerTypeMessage;
  }
  QdAutoRef<QdStringRef> nameText;
  QdAutoRef<QdNameRef> name;
  *out = nullptr;
  if (!QdStringCopySubstring(key, QdRangeMake(comma + 1, length - comma - 1), &nameText) ||
      !QdNameCreate(nameText, &name)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  // No such handler: no value.
  QdHandler *handler = nullptr;
  if (object->handlers == nullptr ||
      object->handlers->findHandler(kind, name, handler) != kQdExecStatusNormal)
    return;
  if (!handler->getVariableNames(true, out)) ctx->setStatus(kQdExecStatusError);
}

void QdObjectGetScriptDescription(QdExecContext *ctx, void *reference, void *r_value) {
  bool found;
  QdValueRef *out = (QdValueRef *)r_value;
  *out = nullptr;
  if (!gScriptObjectServices->describeScript(Ref(reference)->object, true, out, &found))
    ctx->setStatus(kQdExecStatusError);
}

void QdObjectGetEffectiveScriptDescription(QdExecContext *ctx, void *reference, void *r_value) {
  QdObject *object = Ref(reference)->object;
  std::vector<QdObject *> path;
  QdAutoRef<QdArrayRef> result;
  if (!QdObjectCollectMessagePath(object, &path) || !QdArrayCreateMutable(&result)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  for (size_t i = 0; i < path.size(); i++) {
    QdAutoRef<QdArrayRef> element;
    QdAutoRef<QdStringRef> longId;
    QdAutoRef<QdValueRef> description;
    bool found = false;
    bool made =
        QdArrayCreateMutable(&element) && path[i]->formatName(224, &longId) &&
        gScriptObjectServices->describeScript(path[i], path[i] == object, &description, &found) &&
        QdArrayStoreValue(element, true, QdNAME("object"), longId) &&
        QdArrayStoreValue(element, true, QdNAME("description"),
                          found ? description.get() : kQdEmptyString) &&
        QdArrayStoreValueAtIndex(result, int32_t(i + 1), element);
    if (!made) {
      ctx->setStatus(kQdExecStatusError);
      return;
    }
  }
  *(QdValueRef *)r_value = result.take();
}

void QdObjectGetBehaviorUses(QdExecContext *ctx, void *reference, void *r_value) {
  QdObject *object = Ref(reference)->object;
  QdArrayRef *out = (QdArrayRef *)r_value;
  if ((object->miscFlags & kQdMiscFlagIsBehavior) == 0) {
    *out = QdArrayRef(QdValueRetain(kQdEmptyArray));
    return;
  }
  if (!gPropertyServices->copyBehaviorUses(object, out)) ctx->setStatus(kQdExecStatusError);
}
