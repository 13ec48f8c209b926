// The widget host: widget values, their creation and destruction, handler calls, the tree,
// frames, redraw, timers, painting, hit testing, annotations and module properties.
#include "engine/controls/widget_host.h"

#include <math.h>

#include <new>

#include "engine/app/app.h"
#include "engine/controls/widget_events.h"
#include "vm/canvas/canvas.h"

// Holds widget trees together: a root takes its host and frame from a control, a child reaches
// both through its chain of owners. Creation builds the widget object inside a custom value, binds
// a script instance to it and runs OnCreate. Handler calls go one of two ways: callPlain runs
// without script context and settles any error itself, while callHandler first makes the host the
// target and its stack the default. Placing, unplacing and destroying widgets raise
// gWidgetTreeVersion, and changes to a child list or a child's frame drop the owner's hit index.
// Tree walks that send handlers with context go over a copy of the children, because those
// handlers may rearrange them.
QdWidgetScriptServices gWidgetScriptServices;
QdTypeInfoRef kQdWidgetTypeInfo = nullptr;
QdValueRef gCurrentWidget = nullptr;
uint64_t gWidgetTreeVersion = 0;

namespace {

// Indexed by QdWidgetHandler, so the order here has to match the enum exactly; a name inserted in
// the middle would send every later event to the wrong handler.
const char *const kHandlerNames[kQdWidgetHandlerCount] = {
    "OnCreate",
    "OnLoad",
    "OnSave",
    "OnOpen",
    "OnAttach",
    "OnStartEditing",
    "OnDetach",
    "OnClose",
    "OnPaint",
    "OnTimer",
    "OnMouseEnter",
    "OnMouseLeave",
    "OnMouseMove",
    "OnMouseDown",
    "OnMouseUp",
    "OnClick",
    "OnMouseCancel",
    "OnMouseScroll",
    "OnTouchStart",
    "OnTouchMove",
    "OnTouchFinish",
    "OnTouchCancel",
    "OnGeometryChanged",
    "OnLayerChanged",
    "OnVisibilityChanged",
    "OnParentPropertyChanged",
    "OnDestroy",
};

// Does no type check, so the value must already be known to be a widget; QdWidgetGetObject is the
// checked way in. The cast from the raw payload also relies on the base object lying at the very
// start of the payload.
QdWidgetBase *ObjectOf(QdValueRef widget) {
  return static_cast<QdWidgetBase *>(
      QdValueGetCustomPayload(static_cast<QdCustomValueRef>(widget)));
}

// Null means the widget is a root, which callers use to refuse frame, disabled and placement
// changes that belong to the control.
QdWidgetChild *ChildOf(QdValueRef widget) {
  QdWidgetBase *object = ObjectOf(widget);
  return object->isRoot() ? nullptr : static_cast<QdWidgetChild *>(object);
}

// The object was built by placement new inside the value's payload, so its destructor is called by
// hand and the memory is left to the value. destroy() comes first because it still needs the
// fields and the script instance.
void DestroyWidgetValue(QdValueRef value) {
  QdWidgetBase *object = ObjectOf(value);
  object->destroy();
  object->~QdWidgetBase();
}

bool DescribeWidgetValue(QdValueRef value, QdStringRef *r_description) {
  return QdStringFormat(r_description, "<widget %p>", value);
}

const QdValueCustomCallbacks kWidgetCallbacks = {kQdValueCustomFlagIsUnique,
                                                 DestroyWidgetValue,
                                                 nullptr,
                                                 nullptr,
                                                 nullptr,
                                                 DescribeWidgetValue,
                                                 nullptr,
                                                 nullptr};

// The no-context state that the engine library reads, entered for as long as one lives.
class NoContextScope {
 public:
  NoContextScope() {
    if (gWidgetScriptServices.disallowScriptAccess != nullptr)
      gWidgetScriptServices.disallowScriptAccess();
  }
  ~NoContextScope() {
    if (gWidgetScriptServices.allowScriptAccess != nullptr)
      gWidgetScriptServices.allowScriptAccess();
  }
  // A copy would run the destructor twice and allow script access once too often, so copying is
  // ruled out.
  NoContextScope(const NoContextScope &) = delete;
  NoContextScope &operator=(const NoContextScope &) = delete;
};

// Calls the definition when it is known, else the handler of the name if the module has one.
bool CallIfExists(QdScriptInstance *instance, QdNameRef name, QdScriptDefinition *definition,
                  QdValueRef *arguments, uint32_t count, QdValueRef *r_result) {
  // A widget without an instance, such as one already destroyed, counts as having handled the
  // call, so callers see no error. r_result is left as it was in that case.
  if (instance == nullptr) return true;
  // The result is asked for only when the caller wants it.
  QdValueRef result = nullptr;
  QdValueRef *slot = r_result != nullptr ? &result : nullptr;
  const bool called =
      definition != nullptr
          ? QdScriptInstanceCallDefinition(instance, definition, arguments, count, slot)
          : QdScriptInstanceCallHandlerIfExists(instance, name, arguments, count, slot);
  // On success the caller takes over the reference to the result; a result left behind by a failed
  // call is released here so that it does not leak.
  if (called && r_result != nullptr)
    *r_result = result;
  else if (result != nullptr)
    QdValueRelease(result);
  return called;
}

// Used where nobody can be told of the error: it must not stay pending and be taken for the
// failure of a later, unrelated call.
void DiscardPendingError() {
  QdErrorRef error = nullptr;
  if (QdErrorCatch(&error)) QdValueRelease(error);
}

// Returns the result of the throw, so a failing function can raise its error and return in one
// statement.
bool Fail(const char *message) {
  return QdErrorThrowGeneric(QdSTR(message));
}

// The child list is made only when a first child is placed, so a null list is the normal state of
// a widget without children.
uint32_t ChildCount(const QdWidgetBase *object) {
  return object->children != nullptr ? QdProperListGetLength(object->children) : 0;
}

// The list must exist and the index be in range; the element is borrowed from the list.
QdValueRef ChildAt(const QdWidgetBase *object, uint32_t index) {
  return QdProperListFetchElementAtIndex(object->children, index);
}

// A linear search by identity. When the child is absent r_index is not written, so callers must
// test the result before using it.
bool IndexOfChild(const QdWidgetBase *object, QdValueRef child, uint32_t *r_index) {
  for (uint32_t i = 0, n = ChildCount(object); i < n; ++i)
    if (ChildAt(object, i) == child) {
      *r_index = i;
      return true;
    }
  return false;
}

bool HostIsOpen(QdControl *host) {
  return host != nullptr && host->getOpenCount() != 0;
}

bool InBrowseTool(QdControl *host) {
  return host != nullptr && gStackServices->getObjectTool(host) == kQdToolNumberBrowse;
}

// Opening a child placed into an open tree, or the root of an opening control.
bool OpenWidget(QdValueRef widget) {
  if (!QdWidgetDispatchTree(widget, QdWidgetHandlerName(kQdWidgetOnOpen))) return false;
  return ObjectOf(widget)->callHandler(QdWidgetHandlerName(kQdWidgetOnAttach), nullptr, 0, nullptr);
}

}  // namespace

QdNameRef QdWidgetHandlerName(QdWidgetHandler handler) {
  // Made once and held: every event names its handler, and making a name costs a lookup.
  static QdNameRef names[kQdWidgetHandlerCount];
  // The array holds a reference to each name from its first use on, so the returned name is
  // borrowed and callers do not release it.
  if (names[handler] == nullptr)
    names[handler] = static_cast<QdNameRef>(QdValueRetain(QdNAME(kHandlerNames[handler])));
  return names[handler];
}

// --- the object ---

QdWidgetBase::~QdWidgetBase() {}

// The host is kept as a handle and looked up at each call, so a root whose control is gone gives
// null rather than a stale pointer. Anything that calls getHost has to allow for that.
QdControl *QdWidgetRoot::getHost() const {
  QdObject *object = host.get();
  return object != nullptr ? object->asControl() : nullptr;
}

QdWidgetFrame QdWidgetRoot::getFrame() const {
  QdControl *control = getHost();
  if (control == nullptr) return {0, 0, 0, 0};
  return {float(control->rect.x), float(control->rect.y), float(control->rect.width),
          float(control->rect.height)};
}

bool QdWidgetRoot::getDisabled() const {
  QdControl *control = getHost();
  return control != nullptr && control->getFlag(kQdObjectFlagDisabled);
}

// Climbs owner by owner until a root answers. A child that is not placed, or whose topmost owner
// is not a root, has no host, and the calls below treat that as a tree that is not open.
QdControl *QdWidgetChild::getHost() const {
  return owner != nullptr ? ObjectOf(owner)->getHost() : nullptr;
}

bool QdWidgetBase::create(QdNameRef kind) {
  if (!QdWidgetModuleEnsureStarted()) return Fail("widget library is not usable");
  QdScriptModule *module = nullptr;
  if (!QdScriptLookupModule(kind, &module))
    return QdErrorThrowGenericWithMessage(QdSTR("unknown module '%{module}'"), "module", kind,
                                          static_cast<const char *>(nullptr));
  if (!QdScriptIsModuleAWidget(module)) return Fail("module is not a widget module");
  if (!QdScriptModuleEnsureUsable(module)) return false;
  if (!QdScriptModuleCreateInstance(module, &instance)) {
    instance = nullptr;
    if (!QdErrorIsPending()) Fail("module is not usable");
    return false;
  }
  // The instance has to know its widget before OnCreate runs, since that handler may already act
  // on the widget.
  QdScriptSetInstanceHostPtr(instance, self);
  if (!callPlain(QdWidgetHandlerName(kQdWidgetOnCreate), nullptr, 0, nullptr)) {
    QdScriptReleaseInstance(instance);
    // Clearing the instance makes the later destroy() return early, so a widget whose OnCreate
    // failed is never sent OnDestroy.
    instance = nullptr;
    return false;
  }
  return true;
}

// Runs its teardown once: the instance is cleared on the way, and a null instance ends any further
// call after the version bump.
void QdWidgetBase::destroy() {
  gWidgetTreeVersion += 1;
  if (instance == nullptr) return;
  QdWidgetCancelTimer(self);
  // owner is a plain pointer back to this value. A child that something else still holds outlives
  // the list, so its owner is cleared before the list is released, or it would climb into freed
  // memory.
  for (uint32_t i = 0, n = ChildCount(this); i < n; ++i)
    if (QdWidgetChild *child = ChildOf(ChildAt(this, i))) child->owner = nullptr;
  QdValueRelease(children);
  children = nullptr;
  // The index entries point at children and values that the list was keeping alive, so they must
  // go together with the list.
  hitIndex.clear();
  {
    NoContextScope scope;
    // A failing OnDestroy cannot stop the destruction, so its error is dropped and the teardown
    // goes on.
    if (!CallIfExists(instance, QdWidgetHandlerName(kQdWidgetOnDestroy), nullptr, nullptr, 0,
                      nullptr))
      DiscardPendingError();
  }
  // The link back to the widget is cut before the release, so an instance that lives on for a
  // while does not point at a dead widget.
  QdScriptSetInstanceHostPtr(instance, nullptr);
  QdScriptReleaseInstance(instance);
  instance = nullptr;
  QdValueRelease(annotations);
  annotations = nullptr;
}

// For handlers that must not touch the engine through script, such as OnCreate, OnPaint, OnSave
// and OnLoad. On failure the error is used up here, either reported on the host or discarded, so a
// false return does not mean that an error is still pending.
bool QdWidgetBase::callPlain(QdNameRef name, QdValueRef *arguments, uint32_t count,
                             QdValueRef *r_result) {
  bool called;
  {
    NoContextScope scope;
    called = CallIfExists(instance, name, nullptr, arguments, count, r_result);
  }
  if (!called) {
    if (QdControl *host = getHost())
      QdWidgetReportHandlerError(host);
    else
      DiscardPendingError();
  }
  return called;
}

// Finds the host and its stack anew for each call. A caller that sends several handlers to one
// tree can find them once and use callHandlerOnHost instead.
bool QdWidgetBase::callHandler(QdNameRef name, QdValueRef *arguments, uint32_t count,
                               QdValueRef *r_result) {
  QdWidgetTreeHost tree;
  tree.findControl(getHost());
  return callHandlerOnHost(tree, name, nullptr, arguments, count, r_result);
}

bool QdWidgetBase::callHandlerOnHost(const QdWidgetTreeHost &tree, QdNameRef name,
                                     QdScriptDefinition *definition, QdValueRef *arguments,
                                     uint32_t count, QdValueRef *r_result) {
  QdControl *host = tree.host;
  if (host == nullptr) {
    NoContextScope scope;
    // With no host there is no object to report on, so a failed call leaves its error pending for
    // the caller, unlike callPlain.
    return CallIfExists(instance, name, definition, arguments, count, r_result);
  }
  QdObject *hostStack = tree.stack;
  // Swapped in and out, so the target's handles are taken once.
  QdTargetRef saved(host, 0);
  // After the swap, saved holds the previous target and gTarget the host; the second swap below
  // undoes it. Nothing may return between the two, or the script would go on with the wrong
  // target.
  saved.swap(gTarget);
  bool called;
  if (gDefaultStack.get() == hostStack) {
    // Already the host's stack: there is nothing to switch or to restore.
    called = CallIfExists(instance, name, definition, arguments, count, r_result);
  } else {
    QdObjectHandle remembered = gDefaultStack;
    gDefaultStack = hostStack;
    called = CallIfExists(instance, name, definition, arguments, count, r_result);
    // A handler that chose another default stack keeps its choice.
    if (gDefaultStack.get() == hostStack && hostStack != nullptr && remembered.isValid() &&
        remembered.get() != hostStack)
      gDefaultStack = remembered;
  }
  gTarget.swap(saved);
  // The handler may have deleted its own control, so the host pointer is used for the report only
  // after the tree confirms that it is still alive.
  if (!called && tree.isHostAlive()) QdWidgetReportHandlerError(host);
  return called;
}

// --- the host of a tree ---

void QdWidgetTreeHost::find(QdValueRef widget) {
  findControl(QdWidgetGetHost(widget));
}

// Takes a snapshot of the control, its parent, its stack and the tree version. Since placing,
// unplacing and destroying raise the version, an unchanged number means that none of these has
// happened since. A null control gives a snapshot without parent or stack.
void QdWidgetTreeHost::findControl(QdControl *control) {
  version = gWidgetTreeVersion;
  host = control;
  handle = control;
  parent = control != nullptr ? control->parent.get() : nullptr;
  stack = control != nullptr ? control->findStack() : nullptr;
}

// --- values ---

void QdWidgetHostInitialize() {
  if (kQdWidgetTypeInfo == nullptr &&
      !QdNamedCustomTypeInfoCreate(QdNAME("com.zortavel.widget.Widget"), kQdNullTypeInfo,
                                   &kWidgetCallbacks, &kQdWidgetTypeInfo)) {
    // A failed registration leaves the type null and no pending error; NewWidget tries again at
    // the next creation and raises its own error if the type is still missing.
    kQdWidgetTypeInfo = nullptr;
    QdErrorReset();
  }
  QdWidgetInstallLibraryServices();
}

// Answers for root widgets only; a child gives false even when its tree has a host, and r_font is
// then not written.
bool QdWidgetGetFont(QdValueRef widget, QdFont **r_font) {
  QdWidgetBase *object = QdWidgetGetObject(widget);
  QdControl *host = object != nullptr && object->isRoot() ? object->getHost() : nullptr;
  QdFont *font = host != nullptr ? host->getFontCopy() : nullptr;
  if (font == nullptr) return false;
  *r_font = font;
  return true;
}

// Accepts any value, null included. The type is checked for null too, because no value can be a
// widget before the type is registered.
bool QdWidgetIsWidget(QdValueRef value) {
  return value != nullptr && kQdWidgetTypeInfo != nullptr &&
         QdValueGetTypeCode(value) == kQdValueTypeCodeCustom &&
         QdValueGetTypeInfo(value) == kQdWidgetTypeInfo;
}

QdWidgetBase *QdWidgetGetObject(QdValueRef widget) {
  return QdWidgetIsWidget(widget) ? ObjectOf(widget) : nullptr;
}

QdWidgetBase *QdWidgetObjectOf(QdValueRef widget) {
  return ObjectOf(widget);
}

namespace {

template <class T>
bool NewWidget(QdValueRef *r_widget, T **r_object) {
  if (kQdWidgetTypeInfo == nullptr) QdWidgetHostInitialize();
  if (kQdWidgetTypeInfo == nullptr) return Fail("widgets are not available");
  QdCustomValueRef value = nullptr;
  if (!QdValueCreateCustom(kQdWidgetTypeInfo, sizeof(T), &value)) return false;
  T *object = new (QdValueGetCustomPayload(value)) T;
  // self is not counted: a reference held by the object to the value that contains it would keep
  // the widget alive for ever.
  object->self = value;
  *r_widget = value;
  *r_object = object;
  return true;
}

}  // namespace

bool QdWidgetCreateRoot(QdControl *host, QdNameRef kind, QdValueRef *r_widget) {
  QdWidgetRoot *root = nullptr;
  QdValueRef value = nullptr;
  if (!NewWidget(&value, &root)) return false;
  // The host is set before create() so that OnCreate can reach the control and an error in it can
  // be reported there.
  root->host = host;
  if (!root->create(kind)) {
    // Releasing the half-made value runs DestroyWidgetValue, which destroys the object as well, so
    // nothing else needs undoing.
    QdValueRelease(value);
    return false;
  }
  *r_widget = value;
  return true;
}

bool QdWidgetCreateChild(QdNameRef kind, QdValueRef *r_widget) {
  QdWidgetChild *child = nullptr;
  QdValueRef value = nullptr;
  if (!NewWidget(&value, &child)) return false;
  if (!child->create(kind)) {
    QdValueRelease(value);
    // The child has no host to report on: its handler's error is gone, and the creation fails.
    if (!QdErrorIsPending()) Fail("the widget could not be created");
    return false;
  }
  *r_widget = value;
  return true;
}

bool QdWidgetIsRoot(QdValueRef widget) {
  return ObjectOf(widget)->isRoot();
}
QdControl *QdWidgetGetHost(QdValueRef widget) {
  return ObjectOf(widget)->getHost();
}
QdValueRef QdWidgetGetOwner(QdValueRef widget) {
  return ObjectOf(widget)->getOwner();
}
QdWidgetFrame QdWidgetGetFrame(QdValueRef widget) {
  return ObjectOf(widget)->getFrame();
}
bool QdWidgetGetDisabled(QdValueRef widget) {
  return ObjectOf(widget)->getDisabled();
}

// Climbs from b to the top, so a widget counts as its own ancestor. QdWidgetPlaceChild relies on
// this to refuse a placement that would close a ring of owners, in which every upward walk would
// run for ever.
bool QdWidgetIsAncestorOrSelf(QdValueRef a, QdValueRef b) {
  for (QdValueRef at = b; at != nullptr; at = QdWidgetGetOwner(at))
    if (at == a) return true;
  return false;
}

// --- the tree ---

bool QdWidgetSetFrame(QdValueRef widget, const QdWidgetFrame &frame) {
  QdWidgetChild *child = ChildOf(widget);
  if (child == nullptr) return Fail("the frame of a root widget is its control's rectangle");
  const QdWidgetFrame &old = child->frame;
  if (old.left == frame.left && old.top == frame.top && old.width == frame.width &&
      old.height == frame.height)
    return true;
  child->frame = frame;
  // The owner's index holds a copy of this frame, so it is dropped before the handler runs; a hit
  // test made from OnGeometryChanged then sees the new frame.
  if (child->owner != nullptr) ObjectOf(child->owner)->invalidateHitIndex();
  return child->callHandler(QdWidgetHandlerName(kQdWidgetOnGeometryChanged), nullptr, 0, nullptr);
}

bool QdWidgetSetDisabled(QdValueRef widget, bool disabled) {
  QdWidgetChild *child = ChildOf(widget);
  if (child == nullptr) return Fail("a root widget is disabled through its control");
  if (child->getDisabled() == disabled) return true;
  child->disabled = disabled ? 1 : 0;
  return QdWidgetDispatchTree(widget, QdWidgetHandlerName(kQdWidgetOnParentPropertyChanged));
}

// Both inserts a new child and reorders one that this owner already has. The list runs bottom
// first: with no relative, below means index 0 and otherwise the child goes on top; with a
// relative, it goes just under or just over that widget.
bool QdWidgetPlaceChild(QdValueRef owner, QdValueRef child, QdValueRef relative, bool below) {
  QdWidgetBase *object = ObjectOf(owner);
  QdWidgetChild *placed = ChildOf(child);
  if (placed == nullptr) return Fail("A root widget cannot be placed");
  if (QdWidgetIsAncestorOrSelf(child, owner))
    return Fail("A widget cannot be placed inside itself");
  if (object->children == nullptr && !QdProperListCreateMutable(&object->children)) return false;
  uint32_t target = 0;
  if (relative != nullptr) {
    if (!IndexOfChild(object, relative, &target))
      return Fail("Relative widget is not a child of this widget");
    if (!below) target += 1;
  } else {
    target = below ? 0 : ChildCount(object);
  }
  const bool was_placed = placed->owner != nullptr;
  gWidgetTreeVersion += 1;
  object->invalidateHitIndex();
  if (was_placed) {
    if (placed->owner != owner) return Fail("Widget is already placed inside another widget");
    // A child placed next to itself stays where it is; going on would remove the very element that
    // the target was counted from.
    if (child == relative) return true;
    uint32_t old = 0;
    IndexOfChild(object, child, &old);
    // The list keeps the child alive while it moves.
    QdAutoRef<QdValueRef> held = QdAutoRef<QdValueRef>::Retained(child);
    if (!QdProperListRemoveElement(object->children, old)) return false;
    // Removing the child shifts everything above it down by one. With A, B, C, moving A above C
    // gives target 3 and old 0; after the removal the target is 2, and the insertion gives B, C,
    // A.
    if (old < target) target -= 1;
    if (!QdProperListInsertElement(object->children, child, target)) return false;
  } else {
    if (!QdProperListInsertElement(object->children, child, target)) return false;
    placed->owner = owner;
  }
  bool ok = true;
  // Only a newly placed child is opened; one that merely changes its order is already open. The
  // owner has to be set by now, because the handlers find the host through it.
  if (!was_placed && HostIsOpen(object->getHost())) ok = OpenWidget(child);
  if (gWidgetEventManager != nullptr) gWidgetEventManager->widgetPlaced(child);
  QdWidgetRedraw(child);
  return ok;
}

bool QdWidgetUnplaceChild(QdValueRef owner, QdValueRef child) {
  QdWidgetBase *object = ObjectOf(owner);
  uint32_t index = 0;
  if (!IndexOfChild(object, child, &index)) return Fail("Widget is not a child of this widget");
  // The caller's reference may be the list's own: hold the child until it is unplaced.
  QdAutoRef<QdValueRef> held = QdAutoRef<QdValueRef>::Retained(child);
  // Closing comes while the child still has its owner, since OnDetach, OnClose and the cancelling
  // of its timer all need the host.
  if (HostIsOpen(object->getHost())) QdWidgetClose(child);
  // The closing handlers may have moved the child or unplaced it themselves, so the index is
  // looked up again. If the child is gone, the work is already done.
  if (!IndexOfChild(object, child, &index)) return true;
  gWidgetTreeVersion += 1;
  object->invalidateHitIndex();
  if (!QdProperListRemoveElement(object->children, index)) return false;
  if (gWidgetEventManager != nullptr) gWidgetEventManager->widgetUnplaced(child);
  // The redraw climbs through the owner, so it must come before the owner is cleared; afterwards
  // it would find no root and draw nothing.
  QdWidgetRedraw(child);
  if (QdWidgetChild *removed = ChildOf(child)) removed->owner = nullptr;
  return true;
}

// The caller owns the list it gets, and a widget without children gives an empty list rather than
// null, so callers can walk the result without a test.
bool QdWidgetCopyChildren(QdValueRef widget, QdProperListRef *r_children) {
  QdWidgetBase *object = ObjectOf(widget);
  if (object->children == nullptr) return QdProperListCreate(nullptr, 0, r_children);
  return QdProperListCopy(object->children, r_children);
}

// Adds the frame offsets of the widget and all its owners, the root's included, so the result is
// in the coordinates of the control's rectangle. With a root at (100, 50) and a child at (10, 20),
// the child's point (1, 2) becomes (111, 72).
void QdWidgetMapPointToHost(QdValueRef widget, float *x_x, float *x_y) {
  for (QdValueRef at = widget; at != nullptr; at = QdWidgetGetOwner(at)) {
    const QdWidgetFrame frame = QdWidgetGetFrame(at);
    *x_x += frame.left;
    *x_y += frame.top;
  }
}

// The exact reverse of QdWidgetMapPointToHost; the two must go through the same chain of frames
// for a point to survive the round trip.
void QdWidgetMapPointFromHost(QdValueRef widget, float *x_x, float *x_y) {
  for (QdValueRef at = widget; at != nullptr; at = QdWidgetGetOwner(at)) {
    const QdWidgetFrame frame = QdWidgetGetFrame(at);
    *x_x -= frame.left;
    *x_y -= frame.top;
  }
}

// Rounds outwards so that partly covered pixels are included: left 10.5 and width 20.25 reach
// 30.75, which gives x 10 and width 21.
QdRectangle QdWidgetFrameToRectangle(const QdWidgetFrame &frame) {
  const auto limit = [](double value, double low, double high) {
    // Converting a NaN or an out-of-range double to an integer is undefined in C++, so NaN becomes
    // 0 and the rest is clamped to the target type before the cast.
    return !(value == value) ? 0.0 : value < low ? low : value > high ? high : value;
  };
  const double left = floor(frame.left), top = floor(frame.top);
  const double right = ceil(double(frame.left) + frame.width);
  const double bottom = ceil(double(frame.top) + frame.height);
  QdRectangle rect;
  rect.x = int16_t(limit(left, -32768, 32767));
  rect.y = int16_t(limit(top, -32768, 32767));
  rect.width = uint16_t(limit(right - left, 0, 65535));
  rect.height = uint16_t(limit(bottom - top, 0, 65535));
  return rect;
}

bool QdWidgetRedraw(QdValueRef widget) {
  // A child's redraw goes up its owners to the root, which redraws the whole control.
  QdValueRef at = widget;
  while (!QdWidgetIsRoot(at)) {
    at = QdWidgetGetOwner(at);
    // A child outside any rooted tree is not on screen, so there is nothing to redraw and that is
    // no error.
    if (at == nullptr) return true;
  }
  if (QdControl *host = QdWidgetGetHost(at))
    if (host->getOpenCount() != 0)
      host->layerRedrawRect(QdWidgetFrameToRectangle(QdWidgetGetFrame(at)));
  return true;
}

// --- timers ---

bool QdWidgetScheduleTimer(QdValueRef widget, double seconds) {
  QdWidgetBase *object = ObjectOf(widget);
  QdControl *host = object->getHost();
  if (!HostIsOpen(host) || gScreen == nullptr) return true;
  // Negative and NaN delays become 0. The cap of 4.0e6 seconds gives 4.0e9 after the
  // multiplication by 1000, which still fits in 32 bits; 1.2345 seconds becomes 1234.
  const double limited = !(seconds == seconds) || seconds < 0 ? 0
                         : seconds > 4.0e6                    ? 4.0e6
                                                              : seconds;
  // The pending message holds the widget value, so the widget lives until it is delivered;
  // the control checks at delivery that the widget still belongs to it.
  gScreen->addPendingMessageWithParameter(host, widget, gNameInternal,
                                          uint32_t(trunc(limited * 1000)));
  object->flags =
      uint8_t((object->flags | kQdWidgetFlagTimerScheduled) & ~kQdWidgetFlagTimerDeferred);
  return true;
}

bool QdWidgetCancelTimer(QdValueRef widget) {
  QdWidgetBase *object = ObjectOf(widget);
  QdControl *host = object->getHost();
  if (HostIsOpen(host) && (object->flags & kQdWidgetFlagTimerScheduled) != 0 && gScreen != nullptr)
    gScreen->cancelPendingMessage(host, gNameInternal, widget);
  // The flags are cleared even when the host is closed or gone and there is no message to cancel,
  // so a deferred timer is forgotten too.
  object->flags &= uint8_t(~(kQdWidgetFlagTimerScheduled | kQdWidgetFlagTimerDeferred));
  return true;
}

bool QdWidgetTimerFired(QdValueRef widget) {
  QdWidgetBase *object = ObjectOf(widget);
  // The message is used up by now. The flag is cleared before OnTimer runs so that a handler which
  // schedules the next tick keeps its new flag.
  object->flags &= uint8_t(~kQdWidgetFlagTimerScheduled);
  if (InBrowseTool(object->getHost()))
    return object->callHandler(QdWidgetHandlerName(kQdWidgetOnTimer), nullptr, 0, nullptr);
  // Outside the browse tool the tick is not lost: the flag remembers it, and QdWidgetToolChanged
  // sends it once the browse tool is back.
  object->flags |= kQdWidgetFlagTimerDeferred;
  return true;
}

bool QdWidgetTriggerAll(QdValueRef widget) {
  QdValueRef at = widget;
  while (!QdWidgetIsRoot(at)) {
    at = QdWidgetGetOwner(at);
    if (at == nullptr) return true;
  }
  if (QdControl *host = QdWidgetGetHost(at)) host->markPropertyChanged(kQdWidgetPropertyIdAll);
  return true;
}

// --- annotations and properties ---

bool QdWidgetGetAnnotation(QdValueRef widget, QdNameRef key, QdValueRef *r_value) {
  QdWidgetBase *object = ObjectOf(widget);
  QdValueRef value = nullptr;
  if (object->annotations == nullptr ||
      !QdArrayFetchValue(object->annotations, true, key, &value) || value == nullptr)
    value = kQdNull;
  *r_value = QdValueRetain(value);
  return true;
}

bool QdWidgetSetAnnotation(QdValueRef widget, QdNameRef key, QdValueRef value) {
  QdWidgetBase *object = ObjectOf(widget);
  if (object->annotations == nullptr && !QdArrayCreateMutable(&object->annotations)) return false;
  return QdArrayStoreValue(object->annotations, true, key, value);
}

bool QdWidgetGetProperty(QdValueRef widget, QdNameRef property, QdValueRef *r_value) {
  QdWidgetBase *object = ObjectOf(widget);
  NoContextScope scope;
  return QdScriptInstanceGetProperty(object->instance, property, r_value);
}

bool QdWidgetSetProperty(QdValueRef widget, QdNameRef property, QdValueRef value) {
  QdWidgetBase *object = ObjectOf(widget);
  NoContextScope scope;
  return QdScriptInstanceSetProperty(object->instance, property, value);
}

bool QdWidgetQueryProperty(QdValueRef widget, QdNameRef property, QdTypeInfoRef *r_getter,
                           QdTypeInfoRef *r_setter) {
  QdWidgetBase *object = ObjectOf(widget);
  // A destroyed widget, or one whose creation failed, has no instance and therefore no module to
  // ask; false here simply means no such property.
  if (object->instance == nullptr) return false;
  return QdScriptQueryPropertyOfModule(QdScriptGetModuleOfInstance(object->instance), property,
                                       r_getter, r_setter);
}

namespace {

// Builds the handler name for one element of a property: for Size it gives GetSizeOfElement or
// SetSizeOfElement. Query, get and set all build the name here, so they cannot drift apart.
bool ElementHandlerName(QdNameRef property, bool getter, QdNameRef *r_name) {
  QdAutoRef<QdStringRef> text;
  return QdStringFormat(&text, "%s%@Of%@", getter ? "Get" : "Set", property, QdSTR("Element")) &&
         QdNameCreate(text, r_name);
}

}  // namespace

bool QdWidgetQueryElementHandler(QdValueRef widget, QdNameRef property, bool getter,
                                 QdTypeInfoRef *r_type) {
  QdWidgetBase *object = ObjectOf(widget);
  if (object->instance == nullptr) return false;
  QdAutoRef<QdNameRef> name;
  if (!ElementHandlerName(property, getter, &name)) {
    QdErrorReset();
    return false;
  }
  QdTypeInfoRef signature = nullptr;
  if (!QdScriptQueryHandlerSignatureOfModule(QdScriptGetModuleOfInstance(object->instance), name,
                                             &signature) ||
      signature == nullptr)
    return false;
  const uint32_t count = QdHandlerTypeInfoGetParameterCount(signature);
  // A getter takes the key and a setter takes the key and the value; a handler of that name with
  // another count is not an element handler. The setter's type is that of its second parameter, at
  // index 1.
  if (count != (getter ? 1u : 2u)) return false;
  *r_type = getter ? QdHandlerTypeInfoGetReturnType(signature)
                   : QdHandlerTypeInfoGetParameterType(signature, 1);
  return true;
}

bool QdWidgetGetElement(QdValueRef widget, QdNameRef property, QdValueRef key,
                        QdValueRef *r_value) {
  QdAutoRef<QdNameRef> name;
  if (!ElementHandlerName(property, true, &name)) return false;
  QdValueRef arguments[1] = {key};
  return ObjectOf(widget)->callPlain(name, arguments, 1, r_value);
}

bool QdWidgetSetElement(QdValueRef widget, QdNameRef property, QdValueRef key, QdValueRef value) {
  QdAutoRef<QdNameRef> name;
  if (!ElementHandlerName(property, false, &name)) return false;
  QdValueRef arguments[2] = {key, value};
  return ObjectOf(widget)->callPlain(name, arguments, 2, nullptr);
}

bool QdWidgetLoadState(QdValueRef widget, QdValueRef state) {
  QdValueRef arguments[1] = {state};
  return ObjectOf(widget)->callPlain(QdWidgetHandlerName(kQdWidgetOnLoad), arguments, 1, nullptr);
}

bool QdWidgetSaveState(QdValueRef widget, QdValueRef *r_state) {
  // One out slot: the machine writes the state back into it.
  QdValueRef arguments[1] = {nullptr};
  const bool called =
      ObjectOf(widget)->callPlain(QdWidgetHandlerName(kQdWidgetOnSave), arguments, 1, nullptr);
  if (!called) {
    // The handler may have filled the slot before the call failed, so the value is released rather
    // than leaked.
    QdValueRelease(arguments[0]);
    return false;
  }
  *r_state = arguments[0];
  return true;
}

bool QdWidgetDispatchWithList(QdValueRef widget, QdNameRef handler, QdProperListRef arguments) {
  uint32_t count = 0;
  const QdValueRef *elements =
      arguments != nullptr ? QdProperListGetElements(arguments, &count) : nullptr;
  // The machine writes out values back into the array, so it gets a copy of its own.
  QdValueRef *copies = count != 0 ? new QdValueRef[count] : nullptr;
  for (uint32_t i = 0; i < count; ++i) copies[i] = QdValueRetain(elements[i]);
  const bool called = ObjectOf(widget)->callHandler(handler, copies, count, nullptr);
  for (uint32_t i = 0; i < count; ++i) QdValueRelease(copies[i]);
  delete[] copies;
  return called;
}

// Sends the handler to the widget first and then to its subtree, bottom child first. One failure
// does not stop the walk: the call stands to the left of the && so that it always runs, and the
// failure shows in the result.
bool QdWidgetDispatchTree(QdValueRef widget, QdNameRef handler) {
  QdWidgetBase *object = ObjectOf(widget);
  bool ok = object->callHandler(handler, nullptr, 0, nullptr);
  // A handler may change the children: walk a copy.
  QdAutoRef<QdProperListRef> children;
  if (!QdWidgetCopyChildren(widget, &children)) return false;
  for (uint32_t i = 0, n = QdProperListGetLength(children); i < n; ++i)
    ok = QdWidgetDispatchTree(QdProperListFetchElementAtIndex(children, i), handler) && ok;
  return ok;
}

// --- life cycle ---

bool QdWidgetOpen(QdValueRef widget) {
  return OpenWidget(widget);
}

// OnDetach goes out on the way down and OnClose on the way back up, with the children taken
// topmost first. For P with children A and B the order is: detach P, detach B, close B, detach A,
// close A, close P.
bool QdWidgetClose(QdValueRef widget) {
  QdWidgetBase *object = ObjectOf(widget);
  if (!object->callHandler(QdWidgetHandlerName(kQdWidgetOnDetach), nullptr, 0, nullptr))
    return false;
  bool ok = true;
  QdAutoRef<QdProperListRef> children;
  if (!QdWidgetCopyChildren(widget, &children)) return false;
  for (uint32_t n = QdProperListGetLength(children); n > 0; --n)
    ok = QdWidgetClose(QdProperListFetchElementAtIndex(children, n - 1)) && ok;
  ok = object->callHandler(QdWidgetHandlerName(kQdWidgetOnClose), nullptr, 0, nullptr) && ok;
  // Comes last so that a timer scheduled by one of the closing handlers is cancelled as well.
  if ((object->flags & kQdWidgetFlagTimerScheduled) != 0) QdWidgetCancelTimer(widget);
  return ok;
}

bool QdWidgetToolChanged(QdValueRef widget, uint32_t tool) {
  if (tool != kQdToolNumberBrowse)
    return QdWidgetDispatchTree(widget, QdWidgetHandlerName(kQdWidgetOnStartEditing));
  QdWidgetBase *object = ObjectOf(widget);
  bool ok = true;
  if ((object->flags & kQdWidgetFlagTimerDeferred) != 0) {
    object->flags &= uint8_t(~kQdWidgetFlagTimerDeferred);
    // A delay of 0 sends the held-back tick through the message queue, so OnTimer does not run in
    // the middle of the tool change.
    ok = QdWidgetScheduleTimer(widget, 0);
  }
  QdAutoRef<QdProperListRef> children;
  if (!QdWidgetCopyChildren(widget, &children)) return false;
  for (uint32_t i = 0, n = QdProperListGetLength(children); i < n; ++i)
    ok = QdWidgetToolChanged(QdProperListFetchElementAtIndex(children, i), tool) && ok;
  return ok;
}

// --- drawing and hit testing ---

namespace {

bool PaintInFrame(QdValueRef widget, QdGContextRef context) {
  QdWidgetBase *object = ObjectOf(widget);
  const QdWidgetFrame frame = object->getFrame();
  QdGContextSave(context);
  // Clip and translation are set in the owner's coordinates and stay in force while the children
  // paint, so a child is clipped by every frame above it and its own frame is relative to this
  // widget's corner.
  QdGContextClipToRect(context, QdGRectangle{{frame.left, frame.top}, {frame.width, frame.height}});
  QdGContextTranslateCTM(context, frame.left, frame.top);
  bool ok = object->callPlain(QdWidgetHandlerName(kQdWidgetOnPaint), nullptr, 0, nullptr);
  // Children paint after their owner and from the bottom up, the same order that the hit test
  // reads from the other end, so the child seen on top is the one that gets hit.
  for (uint32_t i = 0, n = ChildCount(object); i < n; ++i)
    ok = PaintInFrame(ChildAt(object, i), context) && ok;
  QdGContextRestore(context);
  return ok;
}

}  // namespace

bool QdWidgetPaint(QdValueRef widget, QdGContextRef context) {
  QdValueRef previous = nullptr;
  if (!QdCanvasPushCurrent(context, &previous)) return false;
  const bool ok = PaintInFrame(widget, context);
  // The previous canvas is put back whether or not painting succeeded, so a failing OnPaint does
  // not leave this context current.
  QdCanvasPopCurrent(previous);
  return ok;
}

namespace {

// The hit test below one widget, the point already in its coordinates: the topmost child whose
// frame holds the point, or that child's own descendant. Borrowed; null for none.
QdValueRef HitChild(QdWidgetBase *object, float x, float y) {
  if (object->children == nullptr) return nullptr;
  const QdWidgetHitEntry *entry = object->getHitIndex().find(x, y);
  if (entry == nullptr) return nullptr;
  // Each level subtracts the child's corner. A point at (30, 40) in a child at (10, 15) is passed
  // on as (20, 25). When no descendant holds it, the child itself is the hit.
  QdValueRef inner = HitChild(entry->child, x - entry->frame.left, y - entry->frame.top);
  return inner != nullptr ? inner : entry->value;
}

}  // namespace

bool QdWidgetHitTest(QdValueRef widget, float x, float y, QdValueRef *r_hit) {
  *r_hit = nullptr;
  QdWidgetBase *object = ObjectOf(widget);
  const QdWidgetFrame frame = object->getFrame();
  // Left and top edges belong to the frame, right and bottom edges do not, so widgets side by side
  // never both claim a point: left 10 and width 20 take x from 10 up to just under 30. A miss
  // succeeds with a null hit.
  if (!(frame.left <= x && x < frame.left + frame.width && frame.top <= y &&
        y < frame.top + frame.height))
    return true;
  QdValueRef found = HitChild(object, x - frame.left, y - frame.top);
  *r_hit = QdValueRetain(found != nullptr ? found : widget);
  return true;
}

bool QdWidgetWantsTouches(QdValueRef widget) {
  static const char *const kTouchHandlers[] = {"OnTouchStart", "OnTouchMove", "OnTouchFinish",
                                               "OnTouchCancel"};
  // The owners are asked too, since a touch that the widget does not handle may be meant for one
  // of them; a single touch handler anywhere on the chain is enough.
  for (QdValueRef at = widget; at != nullptr; at = QdWidgetGetOwner(at)) {
    QdScriptInstance *instance = ObjectOf(at)->instance;
    if (instance == nullptr) continue;
    QdScriptModule *module = QdScriptGetModuleOfInstance(instance);
    for (const char *name : kTouchHandlers) {
      QdTypeInfoRef signature = nullptr;
      if (QdScriptQueryHandlerSignatureOfModule(module, QdNAME(name), &signature)) return true;
    }
  }
  return false;
}

namespace {

bool ModuleHasHandler(const QdWidgetBase *object, QdNameRef handler) {
  QdTypeInfoRef signature = nullptr;
  return object->instance != nullptr &&
         QdScriptQueryHandlerSignatureOfModule(QdScriptGetModuleOfInstance(object->instance),
                                               handler, &signature);
}

}  // namespace

void QdWidgetBase::askHandler(QdWidgetHandler handler) {
  const uint32_t bit = 1u << handler;
  // Marked before the lookup, so a missing handler is remembered as well and the module is not
  // searched again at every event. The bit limits the enum to 32 handlers.
  handlersAsked |= bit;
  QdNameRef name = QdWidgetHandlerName(handler);
  if (!ModuleHasHandler(this, name)) return;
  handlersPresent |= bit;
  // The module's definitions never change: the one the name finds now is the one every call
  // would find.
  QdScriptDefinition *definition = nullptr;
  // If the lookup fails the definition stays null while the handler still counts as present, and
  // CallIfExists then calls it by name.
  if (QdScriptLookupHandlerDefinition(QdScriptGetModuleOfInstance(instance), name, &definition))
    definitions[handler] = definition;
}

// Rebuilt at the first use after a change, so a run of placements or frame changes costs one
// rebuild. The entries hold borrowed pointers, so the reference returned is good only until the
// children change.
const QdWidgetHitIndex &QdWidgetBase::getHitIndex() {
  if (!hitIndex.isValid()) {
    std::vector<QdWidgetHitEntry> &entries = hitIndex.beginRebuild();
    uint32_t count = 0;
    const QdValueRef *elements =
        children != nullptr ? QdProperListGetElements(children, &count) : nullptr;
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      // Children are always child widgets.
      auto *child = static_cast<QdWidgetChild *>(ObjectOf(elements[i]));
      const QdWidgetFrame &frame = child->frame;
      entries.push_back(
          {frame, frame.left + frame.width, frame.top + frame.height, child, elements[i]});
    }
    hitIndex.finish();
  }
  return hitIndex;
}

bool QdWidgetPost(QdValueRef widget, QdNameRef handler, QdValueRef *arguments, uint32_t count,
                  bool *r_bubble) {
  QdWidgetBase *object = ObjectOf(widget);
  // With no such handler the event bubbles on and no host or stack has to be looked up.
  if (!ModuleHasHandler(object, handler)) {
    *r_bubble = true;
    return true;
  }
  QdWidgetTreeHost tree;
  tree.findControl(object->getHost());
  return QdWidgetPostToHandler(object, tree, handler, nullptr, arguments, count, r_bubble);
}

bool QdWidgetPostEvent(QdValueRef widget, QdWidgetHandler handler, QdValueRef *arguments,
                       uint32_t count, bool *r_bubble) {
  QdWidgetBase *object = ObjectOf(widget);
  QdWidgetTreeHost tree;
  tree.findControl(object->getHost());
  return QdWidgetPostEventOnHost(object, handler, tree, arguments, count, r_bubble);
}

// --- the machine's hooks ---

void *QdWidgetEnterHandler(QdScriptInstance *, void *widget, QdValueRef *, uint32_t) {
  QdValueRef previous = gCurrentWidget;
  gCurrentWidget = static_cast<QdValueRef>(widget);
  if (gCurrentWidget != nullptr)
    if (QdControl *host = QdWidgetGetHost(gCurrentWidget)) host->scriptDepth++;
  return previous;
}

void QdWidgetLeaveHandler(QdScriptInstance *, void *widget, void *previous) {
  if (widget != nullptr)
    if (QdControl *host = QdWidgetGetHost(static_cast<QdValueRef>(widget))) host->scriptDepth--;
  gCurrentWidget = static_cast<QdValueRef>(previous);
}

// The help tool counts as interactive here, whereas timers run under the browse tool alone.
bool QdWidgetIsInteractive(QdControl *control) {
  const uint32_t tool = gStackServices->getObjectTool(control);
  return tool == kQdToolNumberBrowse || tool == kQdToolNumberHelp;
}

// The control must be alive. The pending error is used up in either branch, raised through the
// script service if there is one and discarded otherwise.
void QdWidgetReportHandlerError(QdControl *control) {
  QdExecContext ctx(control, nullptr, nullptr);
  if (gWidgetScriptServices.raisePendingError != nullptr)
    gWidgetScriptServices.raisePendingError(ctx);
  else
    DiscardPendingError();
  // An error object that is already set is kept, so when failures nest the first object to fail is
  // the one named.
  if (!gErrorObject.isValid()) gErrorObject = control;
  control->sendErrorDialog();
}
