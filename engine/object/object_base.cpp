// Construction, copying and destruction of objects, opening and closing, the flag helpers and
// the simple accessors.
#include "engine/object/object_base.h"

#include <string.h>

#include "engine/object/engine_font.h"
#include "engine/object/native_layer.h"
#include "engine/object/object_services.h"
#include "foundation/api/array.h"
#include "foundation/api/memory.h"
#include "foundation/api/name.h"
#include "foundation/api/string.h"
#include "foundation/api/value.h"

// Builds, copies, opens, closes and destroys engine objects, and holds the global handles and
// change counters that they share. A constructed object gets a proxy, through which handles reach
// it, and joins a deletion pool. Fonts, resolved patterns and the native layer exist only between
// the first open and the last close, while names, colours, pattern ids and property sets last as
// long as the object. Parsed handlers may be dropped at the last close, since the script text
// stays. Destruction first closes whatever is still open, then gives back the rest. The change
// helpers raise flags only on watched objects, and renaming raises the shared reference
// generation.
bool gObjectChanged = false;
uint64_t gObjectReferenceGeneration = 1;
QdObjectHandle gDefaultStack;
QdObjectHandle gErrorObject;
QdObjectHandle gErrorDialogObject;
QdObjectHandle gDragStartObject;
QdObjectHandle gDragSource;
QdObjectHandle gDragDestination;
QdObjectHandle gPopupMenuOwner;
QdObjectHandle gPopupMenuStack;
uint8_t gPopupMenuDepth = 0;
int32_t gPopupClickX = 0, gPopupClickY = 0;

QdObject::QdObject()
    : name(QdAutoRef<QdNameRef>::Retained(kQdEmptyName)),
      script(QdAutoRef<QdStringRef>::Retained(kQdEmptyString)),
      tooltip(QdAutoRef<QdStringRef>::Retained(kQdEmptyString)) {
  // A handle made from an object without a proxy holds nothing, so the proxy has to exist before
  // anything takes a handle to the new object.
  proxy = QdObjectProxyCreate(this);
  joinCurrentPool();
}

// Members missing from the list keep their declared defaults, so the copy starts closed, unwatched
// and without a parsed script. The list node is default-constructed and does not join the source's
// siblings. Of miscFlags only the script property bit survives; a copied behaviour bit would make
// the destructor unbind a registration the copy never had.
QdObject::QdObject(const QdObject &source)
    : QdListNode(),
      id(0),
      name(source.name),
      flags(source.flags),
      rect(source.rect),
      script(source.script),
      state(source.state & ~kQdObjectStateSelected),
      textHeight(source.textHeight),
      colorPatternMask(source.colorPatternMask),
      altId(source.altId),
      borderWidth(source.borderWidth),
      shadowOffset(source.shadowOffset),
      ink(source.ink),
      extraFlags(source.extraFlags),
      opacity(source.opacity),
      fontFlags(source.fontFlags),
      miscFlags(static_cast<uint8_t>(source.miscFlags & kQdMiscFlagScriptProperty)),
      theme(source.theme),
      themeClass(source.themeClass),
      tooltip(source.tooltip) {
  // A copy keeps the source's owner while that owner lives, else it belongs to the default
  // stack.
  parent = source.parent.isValid() ? source.parent : gDefaultStack;
  copyColorsAndPatterns(source);
  propertySets = source.copyPropertySets();
  if (source.parentScript != nullptr) {
    // The copy gets a use of its own because each object destroys its use in its destructor.
    parentScript = gStackServices->cloneParentScriptUse(source.parentScript, this);
  }
  copyFontAttributes(source);
  proxy = QdObjectProxyCreate(this);
  joinCurrentPool();
}

// Virtual calls made here reach this class's versions, as the subclass part is already gone. An
// open count of 3 takes three calls of close, and only the third does the closing work.
QdObject::~QdObject() {
  while (openCount > 0) close();
  releaseFont();
  freeFontAttributes();
  if (parentScript != nullptr) {
    gStackServices->destroyParentScriptUse(parentScript);
    parentScript = nullptr;
  }
  if (!gErrorObject.isValid() || gErrorObject.refersTo(this)) gErrorObject.reset();
  if ((state & kQdObjectStateSelected) != 0) gStackServices->removeFromSelection(this);
  gSystemServices->closeSocketsForObject(this);
  gStackServices->removeUndoEntry(this);
  // This also frees a list that the last close kept because it was in use.
  freeHandlers();
  freeColorsAndPatterns();
  freePropertySets();
  if ((miscFlags & kQdMiscFlagIsBehavior) != 0) gStackServices->unbindParentScriptObject(this);
  delete nativeLayer;
  nativeLayer = nullptr;
  // Clearing the proxy makes handles that outlive the object read null instead of freed memory.
  if (proxy != nullptr) {
    QdObjectProxyClear(proxy);
    proxy = nullptr;
  }
  leavePool();
  // The name, script, tooltip and owner handle are released by their holders, and the list
  // node unlinks itself.
}

void QdObject::copyColorsAndPatterns(const QdObject &source) {
  // An allocation failure leaves that part empty: the copy never fails.
  if (source.colorCount > 0 &&
      QdMemoryAllocateCopy(source.colors, source.colorCount * sizeof(QdColor),
                           reinterpret_cast<void **>(&colors)) &&
      QdMemoryNewZeroedArray(source.colorCount, sizeof(QdStringRef),
                             reinterpret_cast<void **>(&colorNames))) {
    // The count is set only once both arrays exist, so a nonzero colorCount means that colors and
    // colorNames can both be indexed.
    colorCount = source.colorCount;
    for (uint16_t i = 0; i < colorCount; i++) {
      if (source.colorNames != nullptr && source.colorNames[i] != nullptr) {
        colorNames[i] = static_cast<QdStringRef>(QdValueRetain(source.colorNames[i]));
      }
    }
  } else {
    // Reached with no source colours, or when either allocation failed; a colour array without its
    // name array is dropped here and the count stays 0.
    QdMemoryDeallocate(colors);
    colors = nullptr;
  }
  if (source.patternCount > 0 &&
      QdMemoryNewZeroedArray(source.patternCount, sizeof(QdObjectPattern),
                             reinterpret_cast<void **>(&patterns))) {
    patternCount = source.patternCount;
    // Only the ids: the patterns are resolved when the copy opens.
    for (uint16_t i = 0; i < patternCount; i++) patterns[i].id = source.patterns[i].id;
  }
}

// The counts bound the release loops, so names and patterns are released before their arrays are
// freed and the counts zeroed.
void QdObject::freeColorsAndPatterns() {
  if (colorNames != nullptr) {
    for (uint16_t i = 0; i < colorCount; i++) QdValueRelease(colorNames[i]);
  }
  QdMemoryDeallocate(colorNames);
  QdMemoryDeallocate(colors);
  colorNames = nullptr;
  colors = nullptr;
  colorCount = 0;
  releasePatterns();
  QdMemoryDeallocate(patterns);
  patterns = nullptr;
  patternCount = 0;
}

// Clearing each released pointer lets close and the destructor both call this without releasing a
// pattern twice. The ids stay, so that the next open can acquire the patterns again.
void QdObject::releasePatterns() {
  for (uint16_t i = 0; i < patternCount; i++) {
    if (patterns[i].pattern != nullptr) {
      gRenderServices->releasePattern(patterns[i].pattern);
      patterns[i].pattern = nullptr;
    }
  }
}

void QdObject::freeHandlers() {
  if (handlers == nullptr) return;
  gScriptServices->freeHandlerList(handlers);
  handlers = nullptr;
}

// Expects fontFlags to be copied already. Only attributes whose bit is set are taken: with 0x5 the
// name and size are copied and the style stays 0. Without a record the three own bits are cleared,
// so they never claim attributes that are not there; the other font bits are kept.
void QdObject::copyFontAttributes(const QdObject &source) {
  if ((fontFlags & kQdFontFlagsOwnAll) == 0 || source.fontAttributes == nullptr) {
    fontFlags &= ~kQdFontFlagsOwnAll;
    return;
  }
  QdObjectFontAttributes *copy = nullptr;
  if (!QdMemoryNewZeroedArray(1, sizeof(QdObjectFontAttributes),
                              reinterpret_cast<void **>(&copy))) {
    fontFlags &= ~kQdFontFlagsOwnAll;
    return;
  }
  if ((fontFlags & kQdFontFlagOwnFont) != 0 && source.fontAttributes->name != nullptr) {
    copy->name = static_cast<QdNameRef>(QdValueRetain(source.fontAttributes->name));
  }
  if ((fontFlags & kQdFontFlagOwnStyle) != 0) copy->style = source.fontAttributes->style;
  if ((fontFlags & kQdFontFlagOwnSize) != 0) copy->size = source.fontAttributes->size;
  fontAttributes = copy;
}

void QdObject::freeFontAttributes() {
  if (fontAttributes != nullptr) {
    QdValueRelease(fontAttributes->name);
    QdMemoryDeallocate(fontAttributes);
    fontAttributes = nullptr;
  }
  fontFlags &= ~kQdFontFlagsOwnAll;
}

// Nested opens only count. An object still at id 0, such as a fresh copy, gets its id from its
// stack at the first open; later opens keep it.
uint32_t QdObject::open() {
  if (openCount++ != 0) return openCount;
  if (id == 0 && parent.isValid()) {
    QdObject *stack = getStack().get();
    if (stack != nullptr) id = gStackServices->allocateObjectId(stack);
  }
  resolveFont();
  for (uint16_t i = 0; i < patternCount; i++) {
    patterns[i].pattern = gRenderServices->acquirePattern(patterns[i].id, this);
  }
  openNativeLayer();
  return openCount;
}

// Going from 2 to 1 only counts down; going from 1 to 0 does the work. A call at 0 returns at
// once, which keeps the unsigned count from wrapping.
uint32_t QdObject::close() {
  if (openCount == 0) return 0;
  if (--openCount != 0) return openCount;
  closeNativeLayer();
  if ((state & kQdObjectStatePoppedUpMenu) != 0) closeMenu(false, true);
  releasePatterns();
  releaseFont();
  if ((state & kQdObjectStateSelected) != 0) gStackServices->removeFromSelection(this);
  if (gDragSource.refersTo(this)) gDragSource.reset();
  if (gDragDestination.refersTo(this)) gDragDestination.reset();
  // A list with a running handler must survive the close, so it is left for a later close or the
  // destructor.
  if (scriptDepth == 0 && handlers != nullptr && !gScriptServices->isHandlerListInUse(handlers)) {
    freeHandlers();
  }
  return openCount;
}

// Answers true only when the word really differs. With 0x960, turning on 0x20 gives false because
// it is already set, while turning it off leaves 0x940 and gives true.
bool QdObject::changeBits(uint32_t &word, bool on, uint32_t bits) {
  uint32_t old = word;
  word = on ? word | bits : word & ~bits;
  return word != old;
}

void QdObject::setExtraFlag(bool on, uint8_t bits) {
  extraFlags = static_cast<uint8_t>(on ? extraFlags | bits : extraFlags & ~bits);
}

bool QdObject::changeExtraFlag(bool on, uint8_t bits) {
  uint8_t old = extraFlags;
  setExtraFlag(on, bits);
  return extraFlags != old;
}

void QdObject::markPropertyChanged(uint32_t propertyId) {
  if ((watchFlags & kQdWatchFlagWatched) == 0 || propertyId == kQdPropertyCustomPropertySet) {
    return;
  }
  watchFlags |= kQdWatchFlagPropertyChanged;
  gObjectChanged = true;
}

void QdObject::markChangeKind(uint8_t kinds) {
  if ((watchFlags & kQdWatchFlagWatched) == 0) return;
  // Kinds 0x01 to 0x20 land on bits 1 to 6, so 0x01 becomes kQdWatchFlagPropertyChanged. The mask
  // keeps a larger value from reaching bit 7, the id cache mark.
  watchFlags |= static_cast<uint8_t>((kinds & 0x3F) << 1);
  gObjectChanged = true;
}

bool QdObject::hasName(QdNameRef other) const {
  // An object that was never named has the empty name.
  return QdNameIsEqualToCaseless(name.get() != nullptr ? name.get() : kQdEmptyName, other);
}

void QdObject::setNameRef(QdNameRef newName) {
  name = QdAutoRef<QdNameRef>::Retained(newName);
  // Even setting an equal name raises the generation, which costs only a fresh lookup of resolved
  // references.
  QdObjectReferencesChanged();
}

bool QdObject::setNameFromCString(const char *text) {
  QdAutoRef<QdNameRef> made;
  // On failure the old name stays and the generation is not raised. The text must not be null, as
  // strlen reads it.
  if (!QdNameCreateWithNativeChars(text, static_cast<uint32_t>(strlen(text)), &made)) return false;
  name = made;
  QdObjectReferencesChanged();
  return true;
}

void QdObject::setScriptRef(QdStringRef newScript) {
  script = QdAutoRef<QdStringRef>::Retained(newScript);
  if (handlers == nullptr) {
    // Nothing compiled: the next message compiles the new text, even after an earlier text
    // failed to.
    handlerFlags = 0;
    return;
  }
  // The list of the earlier text is parsed again in place, so that its script locals carry over
  // under preserveVariables and the copies of the objects using it as a behaviour follow. A
  // text that does not compile leaves no list and is compiled, and reported, again by the next
  // message. A list whose handler is running stays until it ends.
  if (scriptDepth != 0 || gScriptServices->isHandlerListInUse(handlers)) return;
  // The parse is forced and quiet. Clearing the flags after a failure also removes the
  // parse-failed bit, so the next message tries the text again.
  if (!parseScript(false, true)) handlerFlags = 0;
}

QdParentScript *QdObject::getParentScript() const {
  return parentScript != nullptr ? gStackServices->getParentScript(parentScript) : nullptr;
}

bool QdObject::setParentScriptRef(uint32_t behaviorId, QdNameRef stackName) {
  // The new use is made before the old one is destroyed, so a failure leaves the present behaviour
  // bound.
  QdParentScriptUse *use = gStackServices->createParentScriptUse(this, behaviorId, stackName);
  if (use == nullptr) return false;
  if (parentScript != nullptr) gStackServices->destroyParentScriptUse(parentScript);
  parentScript = use;
  return true;
}

QdObjectPropertySet *QdObject::copyPropertySets() const {
  QdObjectPropertySet *head = nullptr;
  // Appending through the tail keeps the order, which matters because the first set is the current
  // one.
  QdObjectPropertySet **tail = &head;
  for (const QdObjectPropertySet *set = propertySets; set != nullptr; set = set->next) {
    QdObjectPropertySet *copy = set->clone();
    // When memory runs out the list ends early: if the third of three sets fails, the copy holds
    // the first two.
    if (copy == nullptr) break;
    *tail = copy;
    tail = &copy->next;
  }
  return head;
}

void QdObject::freePropertySets() {
  while (propertySets != nullptr) {
    QdObjectPropertySet *set = propertySets;
    // The head moves on before the node is destroyed, because its next pointer cannot be read
    // afterwards.
    propertySets = set->next;
    QdObjectPropertySetDestroy(set);
  }
}
