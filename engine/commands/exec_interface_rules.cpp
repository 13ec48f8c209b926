// The interface settings whose reading or writing does more than keep a value: the cursors,
// the paint tools' patterns, shapes and colours, the dashes, the backdrop, the default stack
// and the menu bars, the screen lock, the look and feel, the beep and the pointer position.
#include <string.h>

#include <vector>

#include "engine/app/app.h"
#include "engine/commands/command_settings.h"
#include "engine/commands/exec_custom_types.h"
#include "engine/commands/exec_interface_settings.h"
#include "engine/commands/exec_object_states.h"
#include "engine/image/image.h"
#include "engine/properties/properties.h"
#include "engine/render/render.h"
#include "engine/stack/stack.h"

// Carries reads and writes of global properties to the engine's state where a plain copy is not
// enough. kRows ties each property to a getter and a setter that share an untyped pointer, so both
// must cast it to the same type. Setters that can refuse a value check it first, then throw and
// return with the stored setting as it was. QdExecInterfaceRulesInstall hands the paint services
// over, registers the rows and then brings this state to its starting values. The paint tools read
// the same colours, patterns and dashes through CommandPaintSettings, and a colour picked off the
// screen comes in through PaintColors.
QdObjectHandle gMenuBar;

namespace {

enum : uint16_t {
  kErrorDashes = 233,
  kErrorPaintShape = 445,
  kErrorBrushPattern = 447,
  kErrorCursor = 451,
  kErrorDefaultStack = 454,
  kErrorDefaultMenuBar = 455,
  kErrorPenPattern = 459,
  kErrorProcessType = 699,
};

// Pattern ids: 136 is none, 137-300 the built-in patterns (1-164 to scripts), others images.
constexpr uint32_t kNoPattern = 136, kLastBuiltInPattern = 300, kBuiltInPatternCount = 164;
// Paint-tool shapes: 101-136 built in (1-36 to scripts), others images.
constexpr uint32_t kShapeBase = 100, kBuiltInShapeCount = 36;
// Standard cursors 0-28; busy (6) steps through the eight cursors from 16; arrow is 29 as an
// image id and standard cursor 1 without one.
constexpr uint32_t kLastStandardCursor = 28, kBusyCursor = 6, kFirstBusyCursor = 16;
// 29 is the first id past the standard cursors, so it is looked up as an image like any higher id
// before the standard arrow stands in for it.
constexpr uint32_t kArrowImage = 29, kArrowCursor = 1;
constexpr uint32_t kLookNative = 1;

// Runs from 0 to 7 and moves on by one each time the busy cursor is asked for.
uint32_t gBusyStep;
// The kind tells which member counts: the colour only for the colour kind, the pattern id only for
// the pattern kind. The colour is cleared before the kind moves away from it.
QdBackdrop gBackdrop;
// Each length is below 256 and at least one is above 0; an empty list means a solid line.
std::vector<uint32_t> gDashes;
// The full colours as scripts wrote them. For the hilite, link and selection handle colours a
// plain copy lives in another global, and the setters must keep the two in step.
QdNamedColor gBrushColor, gPenColor, gAccentColor, gHiliteNamed, gLinkNamed, gLinkHiliteNamed,
    gLinkVisitedNamed, gSelectionHandleColor;
// The patterns held for the tools, acquired from gPatternList and given back through it.
// SetPattern leaves null here for a built-in pattern, so the id globals, not these pointers, tell
// which pattern is set.
QdPattern *gBrushPatternObject, *gPenPatternObject;

// Tells the display, which keeps the pointer over its own windows by these settings.
void ShowCursorSettings() {
  if (gScreen != nullptr) gScreen->updateCursors();
}

// Image ids are looked up from the object whose handler is running, so the same id may be resolved
// differently for different scripts.
QdObject *RunningObject(QdExecContext *ctx) {
  return ctx->getObject();
}

// A standard cursor id, an image made a cursor, or the arrow without an image 29; false for
// an id that names nothing.
bool ResolveCursor(QdExecContext *ctx, uint32_t id, uint32_t *r_id) {
  // Standard ids come first, so an image with an id from 0 to 28 cannot be used as a cursor. On a
  // false return the output is left untouched.
  if (id <= kLastStandardCursor) {
    *r_id = id;
    return true;
  }
  if (gPatternImages->resolveImageById(RunningObject(ctx), id) != nullptr) {
    *r_id = id;
    return true;
  }
  if (id != kArrowImage) return false;
  *r_id = kArrowCursor;
  return true;
}

// An optional value: the caller passes a pointer to its own storage. Nulling that pointer says
// empty; otherwise the number is written through it.
void GetCursor(QdExecContext *, void *, void *r_value) {
  uint32_t **slot = static_cast<uint32_t **>(r_value);
  if (!gCursorSet)
    *slot = nullptr;
  else
    **slot = gCursorId;
}
void SetCursor(QdExecContext *ctx, void *, const void *value) {
  uint32_t id = 0;
  if (value != nullptr) {
    const uint32_t wanted = *static_cast<const uint32_t *>(value);
    // Asking for 6 again and again gives 16, 17 and so on up to 23, then 16 again, which turns the
    // busy cursor one step per call. The step is stored as the cursor, so the property reads back
    // 16 to 23 and not 6.
    if (wanted == kBusyCursor) {
      id = kFirstBusyCursor + gBusyStep;
      gBusyStep = (gBusyStep + 1) % 8;
    } else if (!ResolveCursor(ctx, wanted, &id)) {
      ctx->throwError(kErrorCursor);
      return;
    }
  }
  // With an error already pending in the context the cursor stays as it was.
  if (ctx->hasError()) return;
  gCursorSet = true;
  gCursorId = id;
  ShowCursorSettings();
}

void GetDefaultCursor(QdExecContext *, void *, void *r_value) {
  *static_cast<uint32_t *>(r_value) = gDefaultCursorId;
}
// Resolves an id as SetCursor does but without the busy steps: 6 is stored as plain standard
// cursor 6. The value is read unchecked, so it must not be null.
void SetDefaultCursor(QdExecContext *ctx, void *, const void *value) {
  uint32_t id = 0;
  if (!ResolveCursor(ctx, *static_cast<const uint32_t *>(value), &id)) {
    ctx->throwError(kErrorCursor);
    return;
  }
  gDefaultCursorId = id;
  gDefaultCursorSet = true;
  ShowCursorSettings();
}

// Brush and pen patterns: empty for none, built-in ones by their number, images by id.
template <uint32_t *kId>
void GetPattern(QdExecContext *, void *, void *r_value) {
  // The same optional form as in GetCursor. Ids inside the built-in range go back to script
  // numbers, so a stored 141 reads as 5, while an image id such as 1005 reads as it is.
  uint32_t **slot = static_cast<uint32_t **>(r_value);
  if (*kId == kNoPattern)
    *slot = nullptr;
  else if (*kId > kNoPattern && *kId <= kLastBuiltInPattern)
    **slot = *kId - kNoPattern;
  else
    **slot = *kId;
}
template <uint32_t *kId, QdPattern **kObject, uint16_t kError>
void SetPattern(QdExecContext *ctx, void *, const void *value) {
  // The paint tools start again from the new paint.
  gPaintLastImage = QdObjectHandle();
  // Both an empty value and 0 mean no pattern.
  uint32_t id = value != nullptr ? *static_cast<const uint32_t *>(value) : 0;
  if (id == 0) {
    QdPatternListRelease(gPatternList, *kObject);
    *kId = kNoPattern;
    return;
  }
  // Script number 5 becomes 141 and 164 becomes 300, the last built-in id. A larger number is kept
  // as written, so 1005 stays 1005 and is looked up as an image.
  if (id <= kBuiltInPatternCount) id += kNoPattern;
  // The built-in patterns always exist; an image id needs an image that makes a pattern.
  QdPattern *pattern = nullptr;
  if (id > kLastBuiltInPattern) {
    // Acquired before the old pattern is released, so an id that makes no pattern throws and
    // leaves the tool with the pattern and id it had.
    pattern = QdPatternListAcquire(gPatternList, id, RunningObject(ctx));
    if (pattern == nullptr) {
      ctx->throwError(kError);
      return;
    }
  }
  // The object and the id change together: the paint tools take the object, while the property is
  // read from the id.
  QdPatternListRelease(gPatternList, *kObject);
  *kObject = pattern;
  *kId = id;
}

// Brush, eraser and spray shapes.
template <uint32_t *kId>
void GetShape(QdExecContext *, void *, void *r_value) {
  // Undoes the shift of SetShape: 108 reads as 8 and 136 as 36, and an image id above that reads
  // unchanged.
  const uint32_t id = *kId;
  *static_cast<uint32_t *>(r_value) =
      id > kShapeBase && id <= kShapeBase + kBuiltInShapeCount ? id - kShapeBase : id;
}
// The shape's image becomes the tool's stamp and cursor; a built-in id whose image no stack
// holds keeps the tool's stamp as it was.
template <uint32_t *kId, uint32_t kProperty>
void SetShape(QdExecContext *ctx, void *, const void *value) {
  // Script number 8 becomes 108 and 36 becomes 136. A written 0 becomes 100, just below the
  // built-in range, so it is accepted only if an image has that id.
  uint32_t id = *static_cast<const uint32_t *>(value);
  if (id <= kBuiltInShapeCount) id += kShapeBase;
  const bool builtIn = id > kShapeBase && id <= kShapeBase + kBuiltInShapeCount;
  // The pattern images are searched first, from the running object; the search through all of the
  // dispatch is the fallback and is skipped while there is no dispatch.
  QdObject *image = gPatternImages->resolveImageById(RunningObject(ctx), id);
  if (image == nullptr && gDispatch != nullptr)
    image = gDispatch->findObjectById(kQdChunkTypeImage, id);
  // A built-in shape is accepted without an image, since its number alone is a valid setting. Any
  // other id must name an image, and a refusal leaves the old shape stored.
  if (!builtIn && image == nullptr) {
    ctx->throwError(kErrorPaintShape);
    return;
  }
  *kId = id;
  // The type is checked before the cast because the lookup returns a plain object.
  if (image != nullptr && image->getChunkType() == kQdChunkTypeImage)
    static_cast<QdImage *>(image)->setAsPaintToolShape(kProperty);
}

// Named colours; the hilite and link colours also keep the engine's plain colour that
// drawing reads.
template <QdNamedColor *kNamed>
void GetNamedColor(QdExecContext *, void *, void *r_value) {
  QdNamedColorCopy(*kNamed, *static_cast<QdNamedColor *>(r_value));
}
// Clears the stored colour before copying, so the value must not point at the setting itself,
// whose contents would be gone before the copy.
void StoreNamedColor(QdNamedColor &x_named, const void *value) {
  QdNamedColorClear(x_named);
  QdNamedColorCopy(*static_cast<const QdNamedColor *>(value), x_named);
}
template <QdNamedColor *kNamed>
void SetNamedColor(QdExecContext *, void *, const void *value) {
  StoreNamedColor(*kNamed, value);
}
template <QdNamedColor *kNamed, QdColor *kPlain, bool kRedraw>
void SetDrawnColor(QdExecContext *, void *, const void *value) {
  // Stored first, because the plain colour is then taken from the named one. The redraw comes last
  // so that the stacks are drawn with the new colour; in the table the three link colours ask for
  // it and the hilite colour does not.
  StoreNamedColor(*kNamed, value);
  *kPlain = kNamed->color;
  if (kRedraw) QdRedrawAllStacks();
}
// A new brush or pen colour ends the pattern of that tool's fill.
template <QdNamedColor *kNamed, QdPattern **kObject>
void SetPaintColor(QdExecContext *, void *, const void *value) {
  gPaintLastImage = QdObjectHandle();
  // The pattern is let go before the colour is stored, so the tool's next fill finds no pattern
  // object and uses the plain colour.
  QdPatternListRelease(gPatternList, *kObject);
  StoreNamedColor(*kNamed, value);
}
// The selected objects draw their handles in it the next time they are drawn.
void SetSelectionHandleColor(QdExecContext *, void *, const void *value) {
  StoreNamedColor(gSelectionHandleColor, value);
  // Drawing reads this plain copy, so it must be updated before the selection is redrawn.
  gSelectionHandleDrawColor = gSelectionHandleColor.color;
  gSelection.redraw();
}

// Compares just the member that counts for the kind. Two backdrops of kind none are equal whatever
// their other members hold.
bool SameBackdrop(const QdBackdrop &a, const QdBackdrop &b) {
  if (a.kind != b.kind) return false;
  if (a.kind == kQdBackdropPattern) return a.pattern == b.pattern;
  if (a.kind == kQdBackdropColor) return QdNamedColorEqual(a.color, b.color);
  return true;
}
void GetBackdrop(QdExecContext *, void *, void *r_value) {
  QdBackdrop *out = static_cast<QdBackdrop *>(r_value);
  out->kind = gBackdrop.kind;
  if (gBackdrop.kind == kQdBackdropColor)
    QdNamedColorCopy(gBackdrop.color, out->color);
  else
    out->pattern = gBackdrop.pattern;
}
// The display paints the colour, or the pattern held for the id, behind the stacks; none
// takes the backdrop away and leaves the display's black for the next one.
QdPattern *gBackdropPattern;
void SetBackdrop(QdExecContext *ctx, void *, const void *value) {
  const QdBackdrop &wanted = *static_cast<const QdBackdrop *>(value);
  // Writing the backdrop already set ends here, so the display is not configured again and the
  // held pattern is kept.
  if (SameBackdrop(wanted, gBackdrop)) return;
  // This tests the old kind, so it must come before the kind is overwritten. Going from a colour
  // to a pattern would otherwise leave the old colour uncleared.
  if (gBackdrop.kind == kQdBackdropColor) QdNamedColorClear(gBackdrop.color);
  gBackdrop.kind = wanted.kind;
  if (wanted.kind == kQdBackdropColor)
    QdNamedColorCopy(wanted.color, gBackdrop.color);
  else
    gBackdrop.pattern = wanted.pattern;
  // Without a screen the setting is still kept and reads back; only the painting is left out.
  if (ctx->hasError() || gScreen == nullptr) return;
  QdPatternListRelease(gPatternList, gBackdropPattern);
  switch (gBackdrop.kind) {
    case kQdBackdropColor:
      gScreen->configureBackdrop(gBackdrop.color.color, nullptr, nullptr);
      gScreen->enableBackdrop(false);
      break;
    case kQdBackdropPattern:
      // Held in gBackdropPattern for as long as the display shows it, and released by the next
      // change of backdrop or by the install.
      gBackdropPattern = QdPatternListAcquire(gPatternList, gBackdrop.pattern, RunningObject(ctx));
      gScreen->configureBackdrop(gScreen->black, gBackdropPattern, nullptr);
      gScreen->enableBackdrop(false);
      break;
    default:
      gScreen->disableBackdrop(false);
      gScreen->configureBackdrop(gScreen->black, nullptr, nullptr);
      break;
  }
}

void GetDashes(QdExecContext *ctx, void *, void *r_value) {
  QdPropertyList *list = static_cast<QdPropertyList *>(r_value);
  // Set to an empty list before anything can fail, so the caller sees count 0 and no items both
  // without dashes and when the allocation fails.
  list->count = 0;
  list->items = nullptr;
  if (gDashes.empty()) return;
  int32_t *items = nullptr;
  if (!QdMemoryAllocate(gDashes.size() * sizeof(int32_t), (void **)&items)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  // The items go into a fresh array, so the list handed out does not change when the dashes are
  // set again.
  for (size_t i = 0; i < gDashes.size(); ++i) items[i] = int32_t(gDashes[i]);
  list->count = uint32_t(gDashes.size());
  list->items = items;
}
void SetDashes(QdExecContext *ctx, void *, const void *value) {
  const QdPropertyList &list = *static_cast<const QdPropertyList *>(value);
  const uint32_t *items = static_cast<const uint32_t *>(list.items);
  bool anyLength = false;
  for (uint32_t i = 0; i < list.count; ++i) {
    // One length of 256 or more refuses the whole list, and as nothing has been stored yet the old
    // dashes stay. Read as unsigned, a length of -1 is 4294967295 and is refused too.
    if (items[i] >= 256) {
      ctx->throwError(kErrorDashes);
      return;
    }
    // A 0 among other lengths is kept: 4, 0, 2 is stored as it stands, while 0, 0 empties the
    // list.
    anyLength = anyLength || items[i] != 0;
  }
  // Dashes all of length 0 draw a solid line, as no dashes do.
  if (!anyLength)
    gDashes.clear();
  else
    gDashes.assign(items, items + list.count);
}

void GetPolySides(QdExecContext *, void *, void *r_value) {
  *static_cast<uint32_t *>(r_value) = gPolySides;
}
void SetPolySides(QdExecContext *, void *, const void *value) {
  uint32_t sides = *static_cast<const uint32_t *>(value);
  // The screen sets the upper bound; without one the written number is its own bound.
  const uint32_t most = gScreen != nullptr ? gScreen->getMaxPoints() : sides;
  if (sides > most) sides = most;
  // The lower bound is applied last, so it wins: 0, 1 and 2 all become 3.
  gPolySides = sides < 3 ? 3 : sides;
}

template <uint32_t kNameKind>
void GetRecentCards(QdExecContext *ctx, void *, void *r_value) {
  if (!gRecentCards.formatList(nullptr, kNameKind, static_cast<QdStringRef *>(r_value)))
    ctx->setStatus(kQdExecStatusError);
}

void GetEditBackground(QdExecContext *ctx, void *, void *r_value) {
  // The setting belongs to the default stack and is not kept here. Without such a stack it reads
  // false, and a write is dropped without an error.
  QdObject *stack = gDefaultStack.get();
  bool editing = false;
  if (stack != nullptr &&
      !stack->getPropertyAsBool(ctx, 0, kQdPropertyIdEditbackground, false, &editing))
    ctx->setStatus(kQdExecStatusError);
  *static_cast<bool *>(r_value) = editing;
}
void SetEditBackground(QdExecContext *ctx, void *, const void *value) {
  if (QdObject *stack = gDefaultStack.get())
    stack->setPropertyToBool(ctx, 0, kQdPropertyIdEditbackground, false,
                             *static_cast<const bool *>(value));
}

void GetLockScreen(QdExecContext *, void *, void *r_value) {
  *static_cast<bool *>(r_value) = QdRedrawIsScreenLocked();
}
// The redraw code holds the lock, and the getter asks it, so there is no flag here to keep in
// step. Unlocking goes through the call that also plays the pending effects.
void SetLockScreen(QdExecContext *, void *, const void *value) {
  if (*static_cast<const bool *>(value))
    QdRedrawLockScreen();
  else
    QdRedrawUnlockScreenWithEffects();
}

// The menu bar shown is the default one; the focused stack proposes its own again.
void UpdateMenuBar() {
  // Must come before the focused stack is asked, or the default would replace the bar that stack
  // has just proposed.
  gMenuBar = gDefaultMenuBar.get();
  QdStackUpdateFocusedMenuBar();
}

void GetLockMenus(QdExecContext *, void *, void *r_value) {
  *static_cast<bool *>(r_value) = gLockMenus;
}
void SetLockMenus(QdExecContext *, void *, const void *value) {
  // Stored before the update, so whatever the update reads sees the new state. The update runs on
  // locking as well as on unlocking.
  gLockMenus = *static_cast<const bool *>(value);
  UpdateMenuBar();
}

// There are no process types here: a process reads as in the foreground, and asking for
// either type says "not supported".
void GetProcessType(QdExecContext *, void *, void *r_value) {
  // Reading has a side effect: the result is overwritten with this text, and the value is still
  // delivered.
  if (QdOsGetProcessType() == kQdOsErrorNotSupported) QdResultSetCString("not supported");
  *static_cast<uint32_t *>(r_value) = 1;
}
void SetProcessType(QdExecContext *ctx, void *, const void *value) {
  if (QdOsGetProcessType() == kQdOsErrorNotSupported) QdResultSetCString("not supported");
  // 1 is what the getter reports, so writing it asks for no change. Any other number goes on to
  // the system call; "not supported" from there is reported in the result, and only another
  // failure throws.
  if (*static_cast<const uint32_t *>(value) == 1u) return;
  const QdOsError error = QdOsSetProcessType();
  if (error == kQdOsErrorNotSupported)
    QdResultSetCString("not supported");
  else if (error != kQdOsErrorNone)
    ctx->throwError(kErrorProcessType);
}

void GetDefaultStack(QdExecContext *ctx, void *, void *r_value) {
  QdExecInterfaceCopyObjectName(ctx, gDefaultStack.get(), kQdPropertyIdName,
                                static_cast<QdStringRef *>(r_value));
}
void SetDefaultStack(QdExecContext *ctx, void *, const void *value) {
  QdStringRef name = *static_cast<const QdStringRef *>(value);
  // Null both when there is no default stack and when the handle holds something other than a
  // stack.
  QdStack *from = dynamic_cast<QdStack *>(gDefaultStack.get());
  QdStack *found = nullptr;
  if (from != nullptr) {
    // With a default stack the search starts from it, and a miss is final; the dispatch is asked
    // by name only when there is no default stack.
    found = from->findStackByNameString(name);
  } else if (gDispatch != nullptr) {
    QdAutoRef<QdNameRef> key;
    if (QdNameCreate(name, &key)) found = gDispatch->findStackByName(key);
  }
  if (found == nullptr) {
    ctx->throwError(kErrorDefaultStack);
    return;
  }
  // Both handles move together, so the saved stack and the current one agree after a script
  // chooses a new default.
  gSavedDefaultStack = found;
  gDefaultStack = found;
}

void GetDefaultMenuBar(QdExecContext *ctx, void *, void *r_value) {
  QdAutoRef<QdStringRef> text;
  // A failed copy has already put the error status into the context, so returning is enough.
  // Without a default menu bar the text is empty and becomes an empty name.
  if (!QdExecInterfaceCopyObjectName(ctx, gDefaultMenuBar.get(), kQdPropertyIdLongName, &text))
    return;
  if (!QdNameCreate(text, static_cast<QdNameRef *>(r_value))) ctx->setStatus(kQdExecStatusError);
}

// A group of the default stack by name or id, else any group a reference names.
void SetDefaultMenuBar(QdExecContext *ctx, void *, const void *value) {
  QdStringRef text = QdNameGetString(*static_cast<const QdNameRef *>(value));
  QdObject *group = nullptr;
  if (QdStack *stack = dynamic_cast<QdStack *>(gDefaultStack.get())) {
    // The name is tried before the id: for "1005" a group of that name wins over the group with id
    // 1005. The id must be above 0 before it is cast to unsigned.
    group = stack->findControlByName(kQdChunkTypeGroup, text);
    int32_t id = 0;
    if (group == nullptr && QdTypeConvertStringToLongInteger(text, &id) && id > 0)
      group = stack->findObjectById(kQdChunkTypeGroup, uint32_t(id), true);
  }
  if (group == nullptr) {
    // The text may not be a reference at all, and that must not surface as an evaluation error.
    // The lock covers the evaluation, and the status is set back to normal so that a failure is
    // reported once, as 455 below.
    ++gErrorLock;
    group = QdExecEvalObjectFromString(*ctx, text);
    --gErrorLock;
    ctx->setStatus(kQdExecStatusNormal);
  }
  // A reference can name an object of another type, such as a button, so the type is checked even
  // after a successful lookup.
  if (group == nullptr || group->getChunkType() != kQdChunkTypeGroup) {
    ctx->throwError(kErrorDefaultMenuBar);
    return;
  }
  gDefaultMenuBar = group;
  UpdateMenuBar();
}

template <int32_t kProperty>
void GetBeep(QdExecContext *, void *, void *r_value) {
  *static_cast<int32_t *>(r_value) =
      gScreen != nullptr ? int16_t(gScreen->getBeepProperty(kProperty)) : 0;
}
template <int32_t kProperty>
void SetBeep(QdExecContext *, void *, const void *value) {
  // Without a screen the write is dropped, and the getter then reads 0.
  if (gScreen != nullptr) gScreen->setBeepProperty(kProperty, *static_cast<const int32_t *>(value));
}
void GetBeepSound(QdExecContext *, void *, void *r_value) {
  // Either way the caller receives a string it holds a reference to: the screen's copy, or the
  // shared empty string retained for it.
  QdStringRef name = nullptr;
  if (gScreen == nullptr || !gScreen->copyBeepSound(&name))
    name = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
  *static_cast<QdStringRef *>(r_value) = name;
}
void SetBeepSound(QdExecContext *ctx, void *, const void *value) {
  if (gScreen == nullptr || !gScreen->setBeepSound(*static_cast<const QdStringRef *>(value)))
    ctx->setStatus(kQdExecStatusError);
}

// The native look while a native theme is loaded, else the one last chosen. Asking for the
// native look keeps a loaded theme, or loads one and takes its family; when none loads the
// look stays. Any other look drops the theme.
void GetLookAndFeel(QdExecContext *, void *, void *r_value) {
  *static_cast<uint32_t *>(r_value) = gTheme != nullptr ? kLookNative : gLookAndFeel;
}
void SetLookAndFeel(QdExecContext *, void *, const void *value) {
  const uint32_t look = *static_cast<const uint32_t *>(value);
  if (look == kLookNative) {
    // Leaves without a redraw when a theme is already loaded or none can be loaded, since nothing
    // on screen changes.
    if (gTheme != nullptr || !QdUiThemeLoad()) return;
  } else {
    // The same look is a change while a theme is loaded. With a stored look of 2 hidden by a
    // theme, writing 2 must still drop the theme, so only the case without one returns early.
    if (gTheme == nullptr && look == gLookAndFeel) return;
    QdUiThemeDrop();
    gLookAndFeel = look;
  }
  QdRedrawAllStacks();
}

// Nothing is stored: the pointer is asked for its position on each read, and a write moves it.
void GetScreenMouseLoc(QdExecContext *, void *, void *r_value) {
  QdPoint *point = static_cast<QdPoint *>(r_value);
  QdScreenQueryMouse(&point->x, &point->y);
}
void SetScreenMouseLoc(QdExecContext *, void *, const void *value) {
  const QdPoint &point = *static_cast<const QdPoint *>(value);
  QdScreenSetMouse(point.x, point.y);
}

void GetStackFileVersion(QdExecContext *, void *, void *r_value) {
  *static_cast<uint32_t *>(r_value) = gStackFileVersion;
}
void SetStackFileVersion(QdExecContext *, void *, const void *value) {
  gStackFileVersion = *static_cast<const uint32_t *>(value);
}

// One property with its accessors. A null setter marks a property that scripts can read but not
// write.
struct Row {
  uint32_t property;
  QdPropertyGetter getter;
  QdPropertySetter setter;
};

// The templates bind each accessor to its globals when it is compiled, so a row must name matching
// ones: the brush getter and setter share gBrushPattern, and brushcolor drops the pattern object
// that brushpattern sets.
const Row kRows[] = {
    {kQdPropertyIdCursor, GetCursor, SetCursor},
    {kQdPropertyIdDefaultcursor, GetDefaultCursor, SetDefaultCursor},
    {kQdPropertyIdBrushpattern, GetPattern<&gBrushPattern>,
     SetPattern<&gBrushPattern, &gBrushPatternObject, kErrorBrushPattern>},
    {kQdPropertyIdPenpattern, GetPattern<&gPenPattern>,
     SetPattern<&gPenPattern, &gPenPatternObject, kErrorPenPattern>},
    {kQdPropertyIdBrush, GetShape<&gBrush>, SetShape<&gBrush, kQdPaintShapePropertyBrush>},
    {kQdPropertyIdEraser, GetShape<&gEraser>, SetShape<&gEraser, kQdPaintShapePropertyEraser>},
    {kQdPropertyIdSpray, GetShape<&gSpray>, SetShape<&gSpray, kQdPaintShapePropertySpray>},
    {kQdPropertyIdBrushcolor, GetNamedColor<&gBrushColor>,
     SetPaintColor<&gBrushColor, &gBrushPatternObject>},
    {kQdPropertyIdPencolor, GetNamedColor<&gPenColor>,
     SetPaintColor<&gPenColor, &gPenPatternObject>},
    {kQdPropertyIdAccentcolor, GetNamedColor<&gAccentColor>, SetNamedColor<&gAccentColor>},
    {kQdPropertyIdHilitecolor, GetNamedColor<&gHiliteNamed>,
     SetDrawnColor<&gHiliteNamed, &gHiliteColor, false>},
    {kQdPropertyIdLinkcolor, GetNamedColor<&gLinkNamed>,
     SetDrawnColor<&gLinkNamed, &gLinkColor, true>},
    {kQdPropertyIdLinkhilitecolor, GetNamedColor<&gLinkHiliteNamed>,
     SetDrawnColor<&gLinkHiliteNamed, &gLinkHiliteColor, true>},
    {kQdPropertyIdLinkvisitedcolor, GetNamedColor<&gLinkVisitedNamed>,
     SetDrawnColor<&gLinkVisitedNamed, &gLinkVisitedColor, true>},
    {kQdPropertyIdSelectionhandlecolor, GetNamedColor<&gSelectionHandleColor>,
     SetSelectionHandleColor},
    {kQdPropertyIdBackdrop, GetBackdrop, SetBackdrop},
    {kQdPropertyIdDashes, GetDashes, SetDashes},
    {kQdPropertyIdPolysides, GetPolySides, SetPolySides},
    {kQdPropertyIdRecentcards, GetRecentCards<kQdPropertyIdLongId>, nullptr},
    {kQdPropertyIdRecentnames, GetRecentCards<kQdPropertyIdShortName>, nullptr},
    {kQdPropertyIdEditbackground, GetEditBackground, SetEditBackground},
    {kQdPropertyIdLockscreen, GetLockScreen, SetLockScreen},
    {kQdPropertyIdLockmenus, GetLockMenus, SetLockMenus},
    {kQdPropertyIdProcesstype, GetProcessType, SetProcessType},
    {kQdPropertyIdDefaultstack, GetDefaultStack, SetDefaultStack},
    {kQdPropertyIdDefaultmenubar, GetDefaultMenuBar, SetDefaultMenuBar},
    {kQdPropertyIdBeeploudness, GetBeep<37>, SetBeep<37>},
    {kQdPropertyIdBeeppitch, GetBeep<38>, SetBeep<38>},
    {kQdPropertyIdBeepduration, GetBeep<39>, SetBeep<39>},
    {kQdPropertyIdBeepsound, GetBeepSound, SetBeepSound},
    {kQdPropertyIdLookandfeel, GetLookAndFeel, SetLookAndFeel},
    {kQdPropertyIdScreenmouseloc, GetScreenMouseLoc, SetScreenMouseLoc},
    {kQdPropertyIdStackfileversion, GetStackFileVersion, SetStackFileVersion},
};

// Also runs on colours that were never set, which start zeroed as globals, so clearing has to
// accept a zeroed colour.
void ResetNamed(QdNamedColor &x_named, QdColor color) {
  QdNamedColorClear(x_named);
  QdNamedColorInit(x_named, color, nullptr);
}

}  // namespace

// The id is written even when the return is false, so callers must test the return before using
// it.
bool QdExecInterfaceGetCursorId(uint32_t *r_id) {
  *r_id = gCursorId;
  return gCursorSet;
}

// Gives 0 until a default cursor has been set.
uint32_t QdExecInterfaceGetDefaultCursorId() {
  return gDefaultCursorId;
}

namespace {

// A colour picked off the screen: a named colour without a name, the tool's pattern dropped.
class PaintColors : public QdPaintColorServices {
 public:
  void setBrushColor(const QdColor &color) override {
    Pick(gBrushColor, gBrushPattern, gBrushPatternObject, color);
  }
  void setPenColor(const QdColor &color) override {
    Pick(gPenColor, gPenPattern, gPenPatternObject, color);
  }

 private:
  // Takes the colour, id and object by reference so that brush and pen share one body. The id is
  // reset along with the object, so the pattern property reads empty after a pick.
  static void Pick(QdNamedColor &named, uint32_t &patternId, QdPattern *&pattern,
                   const QdColor &color) {
    QdPatternListRelease(gPatternList, pattern);
    patternId = kNoPattern;
    ResetNamed(named, color);
  }
};

// Lives as long as the program, since the install hands out its address.
PaintColors gPaintColors;

// The paint tools read the paint settings kept here.
class CommandPaintSettings : public QdPaintSettings {
 public:
  uint32_t getLineSize() override { return gLineSize; }
  uint32_t getPolySides() override { return gPolySides; }
  uint32_t getRoundRadius() override { return gRoundRadius; }
  uint32_t getStartAngle() override { return gStartAngle; }
  uint32_t getArcAngle() override { return gArcAngle; }
  uint32_t getSlices() override { return gSlices; }
  bool getFilled() override { return gFilled; }
  bool getRoundEnds() override { return gRoundEnds; }
  // The count and the array belong together and must be read with no change of dashes between
  // them. The pointer goes stale when the dashes are set or the settings are installed again, and
  // must not be used when the count is 0.
  uint32_t getDashCount() override { return uint32_t(gDashes.size()); }
  const uint32_t *getDashes() override { return gDashes.data(); }
  QdColor getBrushColor() override { return gBrushColor.color; }
  QdColor getPenColor() override { return gPenColor.color; }
  QdPattern *getBrushPattern() override { return gBrushPatternObject; }
  QdPattern *getPenPattern() override { return gPenPatternObject; }

  // The shapes go back to the built-in 8, 34 and 2 through their setters; the pen and brush
  // lose their patterns and take black and white.
  void reset(QdExecContext *ctx) override {
    static const uint32_t kBrushDefault = 8, kSprayDefault = 34, kEraserDefault = 2;
    // The shape setters need a context to find the running object and to throw into, so without
    // one the shapes keep their values and the rest is still reset. 8, 34 and 2 are script
    // numbers, stored as 108, 134 and 102.
    if (ctx != nullptr) {
      SetShape<&gBrush, kQdPaintShapePropertyBrush>(ctx, nullptr, &kBrushDefault);
      SetShape<&gSpray, kQdPaintShapePropertySpray>(ctx, nullptr, &kSprayDefault);
      SetShape<&gEraser, kQdPaintShapePropertyEraser>(ctx, nullptr, &kEraserDefault);
    }
    // The round radius, the angles and the dashes are not touched here.
    gLineSize = 1, gMultiSpace = 1, gPolySides = 4, gSlices = 16;
    gFilled = gRoundEnds = false;
    QdPatternListRelease(gPatternList, gBrushPatternObject);
    QdPatternListRelease(gPatternList, gPenPatternObject);
    // The ids follow the released objects, so both pattern properties read empty.
    gBrushPattern = gPenPattern = kNoPattern;
    ResetNamed(gPenColor, {0, 0, 0});
    // Each channel has 16 bits, so 0xFFFF is full strength.
    ResetNamed(gBrushColor, {0xFFFF, 0xFFFF, 0xFFFF});
  }
};

CommandPaintSettings gCommandPaintSettings;

}  // namespace

QdColor QdExecInterfaceGetPenColor() {
  return gPenColor.color;
}

// Expects gHiliteColor and the three plain link colours to hold their starting values, because the
// named colours are made from them below. It can run again: the patterns and colours of the
// earlier run are released and not overwritten.
void QdExecInterfaceRulesInstall() {
  gPaintColorServices = &gPaintColors;
  gPaintSettings = &gCommandPaintSettings;
  for (const Row &row : kRows)
    QdGlobalPropertyInstall(row.property, false, false, row.getter, row.setter, nullptr);
  gCursorSet = gDefaultCursorSet = false;
  gCursorId = gDefaultCursorId = gBusyStep = 0;
  ShowCursorSettings();
  gDashes.clear();
  // The clearing depends on the old kind, so it must come before the kind is set to none.
  if (gBackdrop.kind == kQdBackdropColor) QdNamedColorClear(gBackdrop.color);
  gBackdrop.kind = kQdBackdropNone;
  gBackdrop.pattern = 0;
  QdPatternListRelease(gPatternList, gBackdropPattern);
  QdPatternListRelease(gPatternList, gBrushPatternObject);
  QdPatternListRelease(gPatternList, gPenPatternObject);
  const QdColor black = {0, 0, 0}, white = {0xFFFF, 0xFFFF, 0xFFFF};
  ResetNamed(gBrushColor, white);
  ResetNamed(gPenColor, black);
  // The accent colour starts as a copy of the hilite colour; after that the two change
  // independently.
  ResetNamed(gAccentColor, gHiliteColor);
  ResetNamed(gHiliteNamed, gHiliteColor);
  ResetNamed(gLinkNamed, gLinkColor);
  ResetNamed(gLinkHiliteNamed, gLinkHiliteColor);
  ResetNamed(gLinkVisitedNamed, gLinkVisitedColor);
  ResetNamed(gSelectionHandleColor, black);
  // The plain copy is set by hand because the handle colour was reset without going through its
  // setter.
  gSelectionHandleDrawColor = gSelectionHandleColor.color;
}
