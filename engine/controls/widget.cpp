// The widget control: binding, state over copying, deleting and undoing, events handed to the
// event manager, drawing the tree (or the placeholder of a widget that could not be made), and
// the routing of properties to the widget module.
#include "engine/controls/widget.h"

#include <algorithm>
#include <vector>

#include "engine/app/app.h"
#include "engine/properties/properties.h"
#include "engine/script/script.h"

namespace {

// Script errors of a widget property value that does not convert, by the wanted type.
enum : uint16_t {
  kErrorWidgetBoolean = 452,
  kErrorWidgetNumber = 453,
  kErrorWidgetString = 849,
  kErrorWidgetArray = 857,
  kErrorWidgetData = 910,
};

// The properties the engine answers for a widget control as for any control; every other id
// goes to the widget module under its keyword name.
bool IsEngineProperty(uint32_t id, bool getter) {
  switch (id) {
    case 217 ... 226:  // name and its forms, id and its forms, altId, number
    case 228 ... 262:  // bottom .. the colour and pattern rows .. enabled
    case 264:          // rectangle
    case 265:          // right
    case 269 ... 274:  // top .. width
    case 276:          // selected
    case 278:          // brushColor
    case 289:          // penColor
    case 292:          // ink
    case 298:          // textFont
    case 300:          // textSize
    case 316:          // cantSelect
    case 319:          // script
    case 357 ... 360:  // the owner's forms
    case 363 ... 367:  // customPropertySet(s), properties, tooltip, unicodeTooltip
    case 459:          // layer
    case 461:          // traversalOn
    case 520:          // blendLevel
    case 620:          // behavior
    case 624:          // layerMode
    case 651:          // customKeys
    case 652:          // customProperties
    case 661:          // textStyle
    case 734:          // kind
    case 741:          // themeClass
      return true;
    case 615:  // the available handlers and variables, read-only
    case 653:
      return getter;
    default:
      return false;
  }
}

const char *ButtonText(uint16_t button) {
  return button == 1 ? "1" : button == 2 ? "2" : "3";
}

bool IsDefaultSet(QdNameRef set) {
  return set == nullptr || QdStringGetLength(QdNameGetString(set)) == 0;
}

// The error a value that does not convert to the type gives, 0 for the other types.
uint16_t ConversionErrorFor(QdTypeInfoRef type) {
  // Through optional, alias and named types, and from a foreign type to the type it bridges to.
  for (int step = 0; step < 16 && type != nullptr; ++step) {
    if (type == kQdBooleanTypeInfo) return kErrorWidgetBoolean;
    if (type == kQdNumberTypeInfo) return kErrorWidgetNumber;
    if (type == kQdStringTypeInfo) return kErrorWidgetString;
    if (type == kQdArrayTypeInfo || type == kQdProperListTypeInfo) return kErrorWidgetArray;
    if (type == kQdDataTypeInfo) return kErrorWidgetData;
    if (QdTypeInfoIsOptional(type))
      type = QdOptionalTypeInfoGetBaseTypeInfo(type);
    else if (QdTypeInfoIsAlias(type))
      type = QdAliasTypeInfoGetTarget(type);
    else if (QdTypeInfoIsNamed(type))
      type = QdNamedTypeInfoGetBoundTypeInfo(type);
    else if (QdTypeInfoIsForeign(type))
      type = QdForeignTypeInfoGetDescriptor(type)->bridgeType;
    else
      break;
  }
  return 0;
}

void GetKind(QdExecContext *, void *reference, void *r_value) {
  const QdWidget *widget =
      static_cast<const QdWidget *>(static_cast<QdObjectPropertyRef *>(reference)->object);
  QdNameRef kind = widget->getKind();
  *static_cast<QdStringRef *>(r_value) =
      QdStringRef(QdValueRetain(kind != nullptr ? QdNameGetString(kind) : kQdEmptyString));
}

const QdPropertyInfo kWidgetRows[] = {
    {kQdPropertyIdKind, 0, kQdPropertyTypeString, nullptr, GetKind, nullptr, 0, 0,
     kQdPropertyModeObject},
};

// The open widget controls, which hear of every change of the current tool.
std::vector<QdWidget *> gOpenWidgets;

void ForgetOpenWidget(QdWidget *widget) {
  gOpenWidgets.erase(std::remove(gOpenWidgets.begin(), gOpenWidgets.end(), widget),
                     gOpenWidgets.end());
}

}  // namespace

void QdWidgetsToolChanged(uint32_t tool) {
  std::vector<QdObjectHandle> open(gOpenWidgets.begin(), gOpenWidgets.end());
  for (QdObjectHandle &handle : open)
    if (QdObject *object = handle.get())
      static_cast<QdWidget *>(object)->updateNativeLayerTool(tool);
}

QdWidget::~QdWidget() {
  ForgetOpenWidget(this);
  releaseRoot();
  QdValueRelease(kind);
  QdValueRelease(storedState);
}

void QdWidget::releaseRoot() {
  QdValueRef root = rootWidget;
  rootWidget = nullptr;
  gWidgetTreeVersion += 1;
  QdValueRelease(root);
}

const QdPropertyTable *QdWidget::getPropertyTable() const {
  const QdPropertyTable *parent = gObjectPropertyAccess->getControlTable();
  if (parent == nullptr) return nullptr;
  static const QdPropertyTable table = {parent, 1, kWidgetRows};
  return &table;
}

// --- binding and state ---

void QdWidget::bind(QdNameRef newKind, QdValueRef state) {
  QdScriptSetWidgetHooks(QdWidgetEnterHandler, QdWidgetLeaveHandler);
  releaseRoot();
  QdValueRef made = nullptr;
  bool ok = newKind != nullptr && QdWidgetCreateRoot(this, newKind, &made);
  if (ok) rootWidget = made;
  if (ok && state != nullptr && state != kQdNull) ok = QdWidgetLoadState(rootWidget, state);
  if (ok && openCount != 0 && gWidgetEventManager != nullptr) gWidgetEventManager->open(this);
  if (newKind != kind) {
    QdNameRef old = kind;
    kind = newKind != nullptr ? static_cast<QdNameRef>(QdValueRetain(newKind)) : nullptr;
    QdValueRelease(old);
  }
  if (!ok) {
    QdErrorReset();
    releaseRoot();
    if (state != storedState) {
      QdValueRef old = storedState;
      storedState = state != nullptr ? QdValueRetain(state) : nullptr;
      QdValueRelease(old);
    }
  }
}

QdValueRef QdWidget::copyCurrentState(bool *r_failed) {
  *r_failed = false;
  if (rootWidget != nullptr) {
    QdValueRef state = nullptr;
    if (!QdWidgetSaveState(rootWidget, &state)) {
      *r_failed = true;
      return QdValueRetain(kQdNull);
    }
    return state != nullptr ? state : QdValueRetain(kQdNull);
  }
  return QdValueRetain(storedState != nullptr ? storedState : kQdNull);
}

bool QdWidget::copyStateArray(QdExecContext &ctx, QdValueRef *r_state) {
  bool failed = false;
  QdValueRef state = nullptr;
  if (rootWidget != nullptr || storedState != nullptr) state = copyCurrentState(&failed);
  if (state == nullptr || failed || state == kQdNull) {
    QdValueRelease(state);
    QdErrorReset();
    QdArrayRef empty = nullptr;
    if (!QdArrayCreateMutable(&empty)) return false;
    *r_state = empty;
    return true;
  }
  if (gWidgetScriptServices.convertToScriptValue != nullptr &&
      !gWidgetScriptServices.convertToScriptValue(ctx, &state)) {
    QdValueRelease(state);
    if (gWidgetScriptServices.raisePendingError != nullptr)
      gWidgetScriptServices.raisePendingError(ctx);
    return false;
  }
  *r_state = state;
  return true;
}

bool QdWidget::deleteKeepingState(bool check) {
  return deleteObject(check);
}

bool QdWidget::deleteObject(bool check) {
  // The state is taken before the widget goes, so that undoing the deletion can rebuild it.
  QdValueRef kept = storedState != nullptr ? QdValueRetain(storedState) : nullptr;
  if (kept == nullptr) {
    bool failed = false;
    kept = copyCurrentState(&failed);
    if (failed) QdErrorReset();
  }
  if (!QdControl::deleteObject(check)) {
    QdValueRelease(kept);
    return false;
  }
  QdValueRelease(storedState);
  storedState = kept;
  releaseRoot();
  return true;
}

void QdWidget::undo(QdUndoRecord *record) {
  QdControl::undo(record);
  if (record->kind != kQdUndoUndelete || rootWidget != nullptr) return;
  QdNameRef again = kind != nullptr ? static_cast<QdNameRef>(QdValueRetain(kind)) : nullptr;
  QdValueRef state = storedState;
  storedState = nullptr;
  bind(again, state != kQdNull ? state : nullptr);
  // A bind that failed keeps the state itself; one that succeeded no longer needs it.
  if (rootWidget != nullptr) {
    QdValueRelease(storedState);
    storedState = nullptr;
  }
  QdValueRelease(state);
  QdValueRelease(again);
}

QdControl *QdWidget::clone(bool place, uint32_t placement, bool offset) {
  auto *copy = new QdWidget(*this);
  if (place) copy->placeNew(offset ? 11 : placement, false);
  bool failed = false;
  QdValueRef state = rootWidget != nullptr ? copyCurrentState(&failed) : nullptr;
  if (failed) QdErrorReset();
  // A copy of a widget that could not be made keeps the same stored state.
  if (rootWidget == nullptr && storedState != nullptr) state = QdValueRetain(storedState);
  copy->bind(kind, state != kQdNull ? state : nullptr);
  QdValueRelease(state);
  return copy;
}

// --- events ---

bool QdWidget::keyDown(QdStringRef text, uint32_t key) {
  if (rootWidget != nullptr && gStackServices->getObjectTool(this) == kQdToolNumberBrowse &&
      gWidgetEventManager != nullptr && gWidgetEventManager->keyDown(this, text, key))
    return true;
  return QdControl::keyDown(text, key);
}

bool QdWidget::keyUp(QdStringRef text, uint32_t key) {
  return QdObject::keyUp(text, key);
}

bool QdWidget::mouseMove(int32_t x, int32_t y) {
  if ((flags & kQdObjectFlagVisible) == 0 && !showsInvisibleObjects()) return false;
  const uint32_t tool = gStackServices->getObjectTool(this);
  if (getFlag(kQdObjectFlagDisabled) && tool == kQdToolNumberBrowse) return false;
  if (tool != kQdToolNumberBrowse || (gDispatch != nullptr && gDispatch->isDragging()))
    return QdControl::mouseMove(x, y);
  recordMove(x, y);
  if (rootWidget == nullptr || gWidgetEventManager == nullptr) return false;
  return gWidgetEventManager->mouseMove(this, x, y);
}

bool QdWidget::mouseDown(uint16_t button) {
  if ((state & 0x80000000u) != 0) return QdObject::mouseDown(button);
  const uint32_t tool = gStackServices->getObjectTool(this);
  if (tool == kQdToolNumberBrowse) {
    if (rootWidget != nullptr && gWidgetEventManager != nullptr)
      gWidgetEventManager->mouseDown(this, button);
    return true;
  }
  if (tool == kQdToolNumberPointer) {
    if ((state & kQdObjectStatePressed) != 0) return false;
    state |= kQdObjectStatePressed;
    if (button == 1) {
      startEditDrag(true);
      return true;
    }
  }
  QdObjectSendMessageWithCString(this, gNameMouseDown, ButtonText(button));
  return true;
}

bool QdWidget::mouseUp(uint16_t button, bool release) {
  if ((state & 0x80000000u) != 0) return QdObject::mouseUp(button, release);
  const uint32_t tool = gStackServices->getObjectTool(this);
  if (tool == kQdToolNumberBrowse) {
    if (rootWidget != nullptr && gWidgetEventManager != nullptr)
      gWidgetEventManager->mouseUp(this, button, release);
    return true;
  }
  if (tool == kQdToolNumberPointer) {
    if ((state & kQdObjectStatePressed) == 0) return false;
    state &= ~kQdObjectStatePressed;
    if (button == 1) finishEditDrag(true, release);
    return true;
  }
  QdObjectSendMessageWithCString(this, gNameMouseUp, ButtonText(button));
  return true;
}

bool QdWidget::doubleDown(uint16_t button) {
  if (rootWidget == nullptr || gWidgetEventManager == nullptr) return false;
  return gWidgetEventManager->doubleDown(this, button);
}

bool QdWidget::doubleUp(uint16_t button) {
  if (rootWidget == nullptr || gWidgetEventManager == nullptr) return false;
  return gWidgetEventManager->doubleUp(this, button);
}

void QdWidget::releaseMouseFocus() {
  if (gStackServices->getObjectTool(this) != kQdToolNumberBrowse ||
      (gDispatch != nullptr && gDispatch->isDragging())) {
    QdControl::releaseMouseFocus();
    return;
  }
  if (rootWidget != nullptr && gWidgetEventManager != nullptr)
    gWidgetEventManager->releaseMouseFocus(this);
}

bool QdWidget::takeTimerMessage(QdNameRef message, QdAutoRef<QdProperListRef> &x_parameters) {
  if (!QdNameIsEqualToCaseless(message, gNameInternal) || gWidgetEventManager == nullptr)
    return false;
  if (rootWidget == nullptr)
    return x_parameters.get() != nullptr && QdProperListGetLength(x_parameters.get()) != 0 &&
           QdWidgetIsWidget(QdProperListFetchElementAtIndex(x_parameters.get(), 0));
  return gWidgetEventManager->timer(this, message, x_parameters.get());
}

void QdWidget::fontsChanged() {
  if (rootWidget != nullptr && gWidgetEventManager != nullptr)
    gWidgetEventManager->parentPropertyChanged(this);
}

void QdWidget::setName(QdExecContext *ctx, QdStringRef newName) {
  QdAutoRef<QdNameRef> before = QdAutoRef<QdNameRef>::Retained(name.get());
  QdControl::setName(ctx, newName);
  if (before.get() != name.get()) fontsChanged();
}

void QdWidget::updateNativeLayerTool(uint32_t tool) {
  QdControl::updateNativeLayerTool(tool);
  if (rootWidget != nullptr && gWidgetEventManager != nullptr)
    gWidgetEventManager->toolChanged(this, tool);
}

void QdWidget::relayerNativeLayer() {
  QdControl::relayerNativeLayer();
  if (rootWidget != nullptr && gWidgetEventManager != nullptr)
    gWidgetEventManager->layerChanged(this);
}

void QdWidget::updateNativeLayerVisibility(bool visible) {
  QdControl::updateNativeLayerVisibility(visible);
  if (rootWidget != nullptr && gWidgetEventManager != nullptr)
    gWidgetEventManager->visibilityChanged(this, visible);
}

void QdWidget::updateNativeLayerGeometry() {
  QdControl::updateNativeLayerGeometry();
  if (rootWidget != nullptr && gWidgetEventManager != nullptr)
    gWidgetEventManager->geometryChanged(this);
}

void QdWidget::openNativeLayer() {
  if (std::find(gOpenWidgets.begin(), gOpenWidgets.end(), this) == gOpenWidgets.end())
    gOpenWidgets.push_back(this);
  if (rootWidget != nullptr && gWidgetEventManager != nullptr) gWidgetEventManager->open(this);
  QdControl::openNativeLayer();
}

void QdWidget::closeNativeLayer() {
  ForgetOpenWidget(this);
  QdControl::closeNativeLayer();
  if (rootWidget != nullptr && gWidgetEventManager != nullptr) gWidgetEventManager->close(this);
}

void QdWidget::setRectangle(const QdRectangle &rectangle) {
  const bool changed = !QdRectangleIsEqual(rect, rectangle);
  QdControl::setRectangle(rectangle);
  // With a native layer, the layer's geometry update that follows tells the widget.
  if (changed && nativeLayer == nullptr && rootWidget != nullptr && gWidgetEventManager != nullptr)
    gWidgetEventManager->geometryChanged(this);
}

bool QdWidget::isInRectangle(const QdRectangle &area) {
  if ((flags & kQdObjectFlagVisible) == 0 && !showsInvisibleObjects()) return false;
  const QdRectangle overlap = QdRectangleIntersect(area, rect);
  return overlap.width != 0 && overlap.height != 0;
}

QdControl *QdWidget::findControlAtPoint(int32_t x, int32_t y) {
  if ((flags & kQdObjectFlagVisible) == 0 && !showsInvisibleObjects()) return nullptr;
  if (getFlag(kQdObjectFlagDisabled) && gStackServices->getObjectTool(this) == kQdToolNumberBrowse)
    return nullptr;
  if (rootWidget == nullptr || gWidgetEventManager == nullptr) return nullptr;
  return gWidgetEventManager->findWidgetAt(this, x, y);
}

// --- drawing ---

bool QdWidget::draw(QdDrawContext *context, const QdRectangle &dirty, bool isolated, bool sprite) {
  if (!isolated) {
    if (!sprite) {
      context->setOpacity(uint8_t(uint32_t(opacity) * 255 / 100));
      context->setFunction(ink);
    }
    if (bitmapEffects != nullptr) {
      if (!context->beginWithEffects(bitmapEffects, QdRectangleInset(rect, -getFocusBorderWidth())))
        return true;
    } else {
      context->begin(false);
    }
    context->setClipToRect(dirty);
  }
  if (rootWidget == nullptr) {
    // The placeholder: a stippled fill in the back colour.
    QdObjectSetDrawColor(this, context, kQdColorSlotBack, false);
    context->setBackground(context->getWhite());
    context->setFillStyle(3, nullptr, 0, 0);
    context->fillRect(dirty, false);
    QdObjectSetDrawColor(this, context, kQdColorSlotBack, true);
    context->setFillStyle(0, nullptr, 0, 0);
  } else if (gWidgetEventManager != nullptr && context->getType() == kPrintRecorderType) {
    drawIntoRecorder(context);
  } else if (gWidgetEventManager != nullptr) {
    QdGContextRef gcontext = nullptr;
    if (context->lockGContext(gcontext)) {
      gWidgetEventManager->paint(this, gcontext);
      context->unlockGContext(gcontext);
    }
  }
  if (!isolated) context->end();
  return true;
}

void QdWidget::drawIntoRecorder(QdDrawContext *context) {
  // The recorder keeps pictures, not drawing calls: the tree paints into a raster of the
  // control's own size, which goes into the recording as an image over the control.
  if (rect.width == 0 || rect.height == 0) return;
  QdGContextRef raster = nullptr;
  if (!QdGContextCreate(rect.width, rect.height, true, &raster)) return;
  QdGContextTranslateCTM(raster, -float(rect.x), -float(rect.y));
  QdGContextSave(raster);
  gWidgetEventManager->paint(this, raster);
  QdGContextRestore(raster);
  QdGImageRef picture = nullptr;
  if (QdGContextCopyImage(raster, &picture)) {
    QdImageDescriptor image = {};
    image.image = picture;
    context->drawImage(image, 0, 0, rect.width, rect.height, rect.x, rect.y);
    QdGImageRelease(picture);
  }
  QdGContextRelease(raster);
}

// --- properties ---

bool QdWidget::getProperty(QdExecContext *ctx, uint32_t part, uint32_t property, QdNameRef index,
                           bool effective, QdExecValue *r_value) {
  const char *keyword =
      IsEngineProperty(property, true) ? nullptr : QdPropertyNameForId(QdPropertyId(property));
  if (keyword == nullptr)
    return QdControl::getProperty(ctx, part, property, index, effective, r_value);
  // Custom properties belong to the control itself, whatever card part addressed it, and live
  // in its current set.
  return getCustomProperty(ctx, kQdEmptyName, QdNAME(keyword), 0, r_value);
}

bool QdWidget::setProperty(QdExecContext *ctx, uint32_t part, uint32_t property, QdNameRef index,
                           bool effective, const QdExecValue &value) {
  const char *keyword =
      IsEngineProperty(property, false) ? nullptr : QdPropertyNameForId(QdPropertyId(property));
  if (keyword == nullptr) {
    if (property != kQdPropertyIdDisabled && property != kQdPropertyIdEnabled)
      return QdControl::setProperty(ctx, part, property, index, effective, value);
    // A change of the disabled flag is a change of the widget's look, as its name and text
    // attributes are: the tree hears it.
    const bool disabled = getFlag(kQdObjectFlagDisabled);
    const bool set = QdControl::setProperty(ctx, part, property, index, effective, value);
    if (getFlag(kQdObjectFlagDisabled) != disabled) fontsChanged();
    return set;
  }
  QdExecValue copy;
  if (!value.copy(copy)) return false;
  const bool set = setCustomProperty(ctx, kQdEmptyName, QdNAME(keyword), 0, &copy);
  QdExecValueRelease(copy);
  return set;
}

namespace {

// Raises the pending extension error into the context (discarding it without one).
void RaiseIntoContext(QdExecContext *ctx) {
  if (ctx != nullptr && gWidgetScriptServices.raisePendingError != nullptr)
    gWidgetScriptServices.raisePendingError(*ctx);
  else
    QdErrorReset();
}

// What a widget property or element read gave, as scripts see it.
bool ReturnToScript(QdExecContext *ctx, bool ok, QdValueRef value, QdExecValue *r_value) {
  if (ok && ctx != nullptr && gWidgetScriptServices.convertToScriptValue != nullptr)
    ok = gWidgetScriptServices.convertToScriptValue(*ctx, &value);
  if (!ok) {
    QdValueRelease(value);
    RaiseIntoContext(ctx);
    return false;
  }
  QdExecValueSetValueRef(*r_value, value != nullptr ? value : QdValueRetain(kQdNull));
  return true;
}

// The script value made a value of the type the widget wants (any value without a type); a
// value that does not convert also gives the script error of that type.
bool ConvertFromScript(QdExecContext &ctx, QdExecValue *value, QdTypeInfoRef type,
                       QdValueRef *r_converted) {
  QdExecValue copy;
  if (!value->copy(copy)) return false;
  QdExecPayload payload;
  if (!ctx.convertToType(copy.type, copy.payload, kQdExecValueTypeValueRef, payload)) return false;
  QdValueRef converted = payload.valueRef;
  if (type != nullptr && gWidgetScriptServices.convertValueToType != nullptr &&
      !gWidgetScriptServices.convertValueToType(ctx, type, &converted)) {
    QdValueRelease(converted);
    RaiseIntoContext(&ctx);
    if (const uint16_t code = ConversionErrorFor(type)) ctx.throwError(code);
    ctx.setStatus(kQdExecStatusError);
    return false;
  }
  *r_converted = converted;
  return true;
}

}  // namespace

// A property the module exports answers without a key; with one (a script's foo["bar"], which
// arrives as the set "foo" and the name "bar"), the module's element handler of the property.
bool QdWidget::getCustomProperty(QdExecContext *ctx, QdNameRef set, QdNameRef name, uint32_t part,
                                 QdExecValue *r_value) {
  QdTypeInfoRef getter = nullptr, setter = nullptr;
  QdValueRef value = nullptr;
  if (rootWidget == nullptr) return QdControl::getCustomProperty(ctx, set, name, part, r_value);
  if (IsDefaultSet(set)) {
    if (!QdWidgetQueryProperty(rootWidget, name, &getter, &setter) || getter == nullptr)
      return QdControl::getCustomProperty(ctx, set, name, part, r_value);
    const bool ok = QdWidgetGetProperty(rootWidget, name, &value);
    return ReturnToScript(ctx, ok, value, r_value);
  }
  if (!QdWidgetQueryElementHandler(rootWidget, set, true, &getter))
    return QdControl::getCustomProperty(ctx, set, name, part, r_value);
  const bool ok = QdWidgetGetElement(rootWidget, set, QdNameGetString(name), &value);
  return ReturnToScript(ctx, ok, value, r_value);
}

bool QdWidget::setCustomProperty(QdExecContext *ctx, QdNameRef set, QdNameRef name, uint32_t part,
                                 QdExecValue *value) {
  QdTypeInfoRef getter = nullptr, setter = nullptr;
  const bool keyed = !IsDefaultSet(set);
  if (rootWidget == nullptr ||
      (keyed ? !QdWidgetQueryElementHandler(rootWidget, set, false, &setter)
             : !QdWidgetQueryProperty(rootWidget, name, &getter, &setter)))
    return QdControl::setCustomProperty(ctx, set, name, part, value);
  if ((!keyed && setter == nullptr) || ctx == nullptr) return false;
  QdValueRef converted = nullptr;
  if (!ConvertFromScript(*ctx, value, setter, &converted)) return false;
  const bool ok = keyed ? QdWidgetSetElement(rootWidget, set, QdNameGetString(name), converted)
                        : QdWidgetSetProperty(rootWidget, name, converted);
  QdValueRelease(converted);
  if (!ok) {
    RaiseIntoContext(ctx);
    ctx->setStatus(kQdExecStatusError);
    return false;
  }
  return true;
}

// --- making ---

QdWidget *QdWidgetCreateControl(QdObject *container, QdNameRef kind, bool invisible) {
  (void)container;
  auto *made = new QdWidget;
  made->placeNew(0, invisible);
  made->bind(kind, nullptr);
  return made;
}

void QdWidgetsInitialize() {
  QdWidgetHostInitialize();
  if (gWidgetEventManager == nullptr) gWidgetEventManager = new QdWidgetEventManager;
  QdWidgetRegisterRecordClass();
}
