// The "properties" property: an array of the values of a class's fixed list of properties, and
// the write that applies an array of property values, the properties that others depend on
// (locks, geometry, style, text, patterns) first.
#include "engine/properties/properties_list.h"

#include <string.h>

#include "engine/object/object.h"
#include "engine/properties/property_expression.h"
#include "engine/script/script.h"
#include "foundation/api/array.h"
#include "foundation/api/auto_ref.h"
#include "foundation/api/name.h"
#include "foundation/api/string.h"
#include "foundation/api/value.h"

namespace {

// Reads and writes many properties of an object as one array keyed by property name. A read walks
// the object's fixed list, such as the stack list here, gets each value through the object's own
// getProperty and stores it boxed under the entry's name. A write makes two passes: the priority
// table in its own order, then whatever other keys the array holds. Both directions raise
// gErrorLock while they run and reset the context's status between properties, so one failing
// property does not keep the others from being handled.
const QdObjectPropertyName kStackEntries[] = {
    {"altId", 225},
    {"alwaysBuffer", 344},
    {"backColor", 240},
    {"backPattern", 249},
    {"behavior", 620},
    {"blendLevel", 520},
    {"borderColor", 242},
    {"borderPattern", 251},
    {"bottomColor", 244},
    {"bottomPattern", 253},
    {"cantAbort", 313},
    {"cantDelete", 315},
    {"cantModify", 317},
    {"decorations", 354},
    {"destroyStack", 342},
    {"destroyWindow", 343},
    {"dynamicPaths", 353},
    {"editMenus", 148},
    {"externals", 338},
    {"fileName", 310},
    {"focusColor", 246},
    {"focusPattern", 255},
    {"foreColor", 239},
    {"forePattern", 248},
    {"formatForPrinting", 371},
    {"fullscreen", 306},
    {"fullscreenmode", 307},
    {"hcAddressing", 351},
    {"hiliteColor", 241},
    {"hilitePattern", 250},
    {"icon", 474},
    {"iconic", 328},
    {"id", 221},
    {"linkColor", 174},
    {"linkHiliteColor", 175},
    {"linkVisitedColor", 176},
    {"liveResizing", 375},
    {"maxHeight", 327},
    {"maxWidth", 326},
    {"menubar", 369},
    {"metal", 373},
    {"minHeight", 325},
    {"minWidth", 324},
    {"name", 218},
    {"rect", 264},
    {"resizable", 322},
    {"scalefactor", 308},
    {"shadow", 266},
    {"shadowColor", 245},
    {"shadowPattern", 254},
    {"shadowOffset", 267},
    {"showInvisibles", 159},
    {"startUpIconic", 329},
    {"style", 460},
    {"stackFiles", 27},
    {"systemWindow", 374},
    {"textFont", 298},
    {"textSize", 300},
    {"textStyle", 661},
    {"title", 497},
    {"topColor", 243},
    {"topPattern", 252},
    {"underlineLinks", 177},
    {"visible", 273},
    {"windowManagerPlace", 348},
    {"windowShape", 372},
};

// The order of entries affects only the order of the reads, since the result is keyed by name.
// Each name must be distinct, or a later store would land on the same key.
const QdObjectPropertyName kCardEntries[] = {
    {"altId", 225},         {"backColor", 240},     {"backPattern", 249},   {"behavior", 620},
    {"borderColor", 242},   {"borderPattern", 251}, {"borderWidth", 275},   {"bottomColor", 244},
    {"bottomPattern", 253}, {"blendLevel", 520},    {"cantDelete", 315},    {"defaultButton", 404},
    {"dontSearch", 551},    {"focusColor", 246},    {"focusPattern", 255},  {"foreColor", 239},
    {"forePattern", 248},   {"hiliteColor", 241},   {"hilitePattern", 250}, {"id", 221},
    {"ink", 292},           {"layer", 459},         {"mark", 403},          {"name", 218},
    {"shadowColor", 245},   {"shadowPattern", 254}, {"shadowOffset", 267},  {"showBorder", 227},
    {"textFont", 298},      {"textSize", 300},      {"textStyle", 661},     {"threeD", 268},
    {"topColor", 243},      {"topPattern", 252},
};

// Applied first, in this order, when the array holds them.
const QdObjectPropertyName kPriorityEntries[] = {
    {"lockLocation", 260},
    {"lockLoc", 260},
    {"rectangle", 264},
    {"rect", 264},
    {"width", 274},
    {"height", 257},
    {"style", 460},
    {"textSize", 300},
    {"fileName", 310},
    {"listBehavior", 571},
    {"htmlText", 574},
    {"text", 572},
    {"menuHistory", 482},
    {"forePattern", 248},
    {"foregroundPattern", 248},
    {"textPattern", 248},
    {"thumbPattern", 248},
    {"backPattern", 249},
    {"backgroundPattern", 249},
    {"fillPat", 249},
    {"hilitePattern", 250},
    {"markerPattern", 250},
    {"thirdPattern", 250},
    {"borderPattern", 251},
    {"topPattern", 252},
    {"bottomPattern", 253},
    {"shadowPattern", 254},
    {"focusPattern", 255},
    {"patterns", 256},
};

constexpr uint32_t kImagePersistentFlag = 0x10000;

// Taking the array by reference lets the compiler deduce N, so the count follows the table when
// entries are added or removed.
template <size_t N>
constexpr QdObjectPropertyList ListOf(const QdObjectPropertyName (&entries)[N]) {
  return {uint32_t(N), entries};
}

// Compares ids and not names, so synonyms count as one property: "lockLoc" and "lockLocation" are
// both 260, and either makes the second pass of a write leave that property out.
bool IsPriorityProperty(uint32_t property) {
  for (const QdObjectPropertyName &entry : kPriorityEntries)
    if (entry.property == property) return true;
  return false;
}

// The result is null when the class has no list or the array cannot be made. A property that
// cannot be read or boxed is simply left out, so the array may hold fewer keys than the list has
// entries.
void ReadProperties(QdExecContext *ctx, void *reference, bool effective, void *r_value) {
  QdObjectPropertyRef *ref = static_cast<QdObjectPropertyRef *>(reference);
  QdObject *object = ref->object;
  const QdObjectPropertyList *list = object->getPropertiesList();
  *(QdArrayRef *)r_value = nullptr;
  if (list == nullptr) return;
  QdArrayRef array;
  if (!QdArrayCreateMutable(&array)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  // Raised only after the early returns above; a new return inside the loop would leave the lock
  // raised.
  gErrorLock++;
  // Saved because the loop sets the status to normal before each read. Putting it back afterwards
  // keeps a failed entry from showing up as a failure of the whole read.
  QdExecStatus status = ctx->getStatus();
  // Counts down with the test before the decrement: a count of 3 visits 2, 1, 0, and a count of 0
  // visits nothing, without the unsigned index wrapping inside the body.
  for (uint32_t i = list->count; i-- > 0;) {
    const QdObjectPropertyName &entry = list->entries[i];
    QdAutoRef<QdValueRef> value;
    ctx->setStatus(kQdExecStatusNormal);
    // The name is the short name, so that the array sets it back as it was; an unnamed
    // object's is the empty string here, not its id form.
    if ((entry.property == kQdPropertyIdName || entry.property == kQdPropertyIdShortName) &&
        QdNameIsEmpty(object->getName())) {
      value = QdAutoRef<QdValueRef>::Retained(kQdEmptyString);
    } else {
      QdExecValue read;
      if (!object->getProperty(ctx, ref->part, entry.property, nullptr, effective, &read)) continue;
      // Boxing works on a copy, so the value read still belongs to this loop and is released
      // whether or not boxing succeeded.
      bool boxed = QdExecValueCopyAsValueRef(*ctx, read, &value);
      QdExecValueRelease(read);
      if (!boxed) continue;
    }
    QdNameRef key;
    if (QdNameCreateWithNativeChars(entry.name, uint32_t(strlen(entry.name)), &key)) {
      QdArrayStoreValue(array, true, key, value);
      QdValueRelease(key);
    }
  }
  ctx->setStatus(status);
  gErrorLock--;
  *(QdArrayRef *)r_value = array;
}

// Sets one property from an array value; a failure does not stop the others.
void ApplyProperty(QdExecContext *ctx, QdObjectPropertyRef *ref, uint32_t property,
                   QdValueRef value) {
  QdObject *object = ref->object;
  // An empty file name is not written to an image whose flag is clear; the entry is passed over
  // and the image keeps its current state. Other chunk types, and images with the flag set, take
  // the empty name as a normal write.
  if (property == kQdPropertyIdFilename && object->getChunkType() == kQdChunkTypeImage &&
      QdValueIsEmpty(value) && !object->getFlag(kImagePersistentFlag))
    return;
  // Borrows the reference that the array owns, so it is not released here.
  QdExecValue written;
  written.type = kQdExecValueTypeValueRef;
  written.payload.valueRef = value;
  object->setProperty(ctx, ref->part, property, nullptr, false, written);
  // Clears any failure of this write, so the next property starts from a normal status.
  ctx->setStatus(kQdExecStatusNormal);
}

}  // namespace

const QdObjectPropertyList kQdStackPropertiesList = ListOf(kStackEntries);
const QdObjectPropertyList kQdCardPropertiesList = ListOf(kCardEntries);

// Like the other two workers, it takes untyped pointers to fit a property row: reference must be a
// QdObjectPropertyRef and r_value must point to a QdArrayRef.
void QdObjectGetPropertiesArray(QdExecContext *ctx, void *reference, void *r_value) {
  ReadProperties(ctx, reference, false, r_value);
}

void QdObjectGetEffectivePropertiesArray(QdExecContext *ctx, void *reference, void *r_value) {
  ReadProperties(ctx, reference, true, r_value);
}

// Order matters because some properties change the outcome of others. For an array holding
// "visible", "width" and "rect", the first pass writes "rect" and then "width", as the priority
// table lists them, and the second pass writes "visible", whatever order the array iterates in.
void QdObjectSetPropertiesArray(QdExecContext *ctx, void *reference, const void *value) {
  QdObjectPropertyRef *ref = static_cast<QdObjectPropertyRef *>(reference);
  QdArrayRef array = *(const QdArrayRef *)value;
  // The screen lock and the error lock are undone at the end of the function, so nothing in
  // between may return early.
  QdRedrawLockScreen();
  gErrorLock++;
  for (const QdObjectPropertyName &entry : kPriorityEntries) {
    QdValueRef found;
    QdNameRef key;
    if (!QdNameCreateWithNativeChars(entry.name, uint32_t(strlen(entry.name)), &key)) continue;
    // The key was created here and is released below, while the value found still belongs to the
    // array.
    if (QdArrayFetchValue(array, false, key, &found))
      ApplyProperty(ctx, ref, entry.property, found);
    QdValueRelease(key);
  }
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef found;
  while (QdArrayIterate(array, &iterator, &key, &found)) {
    uint32_t property;
    // Keys that name no known property are ignored, so an array with extra keys can still be
    // applied.
    if (!QdPropertyLookupKeyword(key, &property)) continue;
    // The id is not written, so applying one object's array to another does not try to give it the
    // same id. Priority properties are skipped because the first pass covers them, and writing
    // them again in array order would undo that ordering.
    if (property == kQdPropertyIdId || IsPriorityProperty(property)) continue;
    ApplyProperty(ctx, ref, property, found);
  }
  gErrorLock--;
  QdRedrawUnlockScreen();
}
