// Import and export (see exec_import_export.h). Snapshots come from the display or from
// rendering an object; pictures are decoded and encoded by the image library, clips read by
// their classes; a file export writes through the system layer's replacing writer.
#include "engine/commands/exec_import_export.h"

#include <string.h>

#include "engine/app/app.h"
#include "engine/commands/exec_objects.h"
#include "engine/commands/exec_stack_windows.h"
#include "engine/controls/controls.h"
#include "engine/stack/stack.h"

namespace {

// Some codes serve several causes: 191 covers a bad window id, a display that gave no picture and
// an export that found no image, and 262 also follows the disk and locked-stack refusals of
// OpenImportedFile.
enum : uint16_t {
  kErrorWidgetCantModify = 134,
  kErrorExportOpen = 189,
  kErrorExportEncode = 190,
  kErrorExportNoSource = 191,
  kErrorExportNotImage = 192,
  kErrorImportWindow = 261,
  kErrorImportOpen = 262,
  kErrorImportRefused = 263,
  kErrorImportCantModify = 264,
  kErrorExportObjectSnapshot = 635,
  kErrorImportObjectSnapshot = 636,
  kErrorWidgetArray = 873,
  kErrorImportScreenSnapshot = 903,
};

// The rectangle that asks the display to let the user drag out the area.
constexpr QdRectangle kInteractiveRectangle = {-32768, -32768, 0, 0};

// A copy of a snapshot's pixels as a bitmap of straight colours: an opaque snapshot's words
// gain a full alpha, a rendered object's are un-premultiplied.
bool CreateBitmapFromSnapshot(QdGImageRef image, QdImageBitmap **r_bitmap) {
  QdGRaster raster;
  // A snapshot without pixels is treated like a missing one, so callers report both with the same
  // error.
  if (!QdGImageGetRaster(image, &raster) || raster.width == 0 || raster.height == 0) return false;
  QdImageBitmap *bitmap = nullptr;
  if (!QdImageBitmapCreate(raster.width, raster.height, &bitmap)) return false;
  // In this format the top byte carries no alpha, so 0x00336699 has to become 0xFF336699 or the
  // pixel would count as fully transparent.
  const bool opaque = raster.format == kQdGRasterFormatXRGB;
  for (uint32_t y = 0; y < raster.height; ++y) {
    // Rows are found by the stride in bytes, which may exceed width * 4. The 64-bit product keeps
    // y * stride from wrapping on large rasters.
    const uint32_t *from = reinterpret_cast<const uint32_t *>(
        static_cast<const uint8_t *>(raster.pixels) + uint64_t(y) * raster.stride);
    uint32_t *to = QdImageBitmapRow(bitmap, y);
    if (opaque) {
      for (uint32_t x = 0; x < raster.width; ++x) to[x] = from[x] | 0xFF000000u;
    } else {
      memcpy(to, from, size_t(raster.width) * 4);
    }
  }
  // Runs once over the finished copy. A pixel with alpha 0x80 and a stored red of 0x40 gets a red
  // of about 0x80; opaque pixels would not change, so they skip it.
  if (!opaque) QdImageBitmapUnpremultiply(bitmap);
  // Has to come after the pixels have their final alpha, since it examines what the rows hold now.
  QdImageBitmapCheckTransparency(bitmap);
  *r_bitmap = bitmap;
  return true;
}

// The snapshot's pixels as a new bitmap (null when there is none); the snapshot is released.
QdImageBitmap *TakeBitmapOfSnapshot(QdGImageRef image) {
  if (image == nullptr) return nullptr;
  QdImageBitmap *bitmap = nullptr;
  if (!CreateBitmapFromSnapshot(image, &bitmap)) bitmap = nullptr;
  // The pixels were copied, so the snapshot can go whether or not the copy succeeded. This lets
  // callers pass a fresh snapshot straight in without keeping its reference.
  QdGImageRelease(image);
  return bitmap;
}

// The window id of the window forms: a whole number, else the code.
bool ParseWindowId(QdExecContext &ctx, QdStringRef window, uint16_t code, uint32_t *r_id) {
  // The caller chooses the code, 261 for imports and 191 for exports. "12" gives 12 and "-3" is
  // refused; "0" passes and then stands for the whole screen in TakeScreenSnapshot.
  QdAutoRef<QdNumberRef> number;
  // The order matters: the number is filled by the parse before its sign is read, and the sign is
  // tested before the unsigned fetch below, which could not show a negative value.
  if (window == nullptr || !QdNumberParseInteger(window, &number) ||
      QdNumberFetchAsInteger(number) < 0) {
    ctx.throwError(code);
    return false;
  }
  *r_id = QdNumberFetchAsUnsignedInteger(number);
  return true;
}

// The display's snapshot of the screen (window 0) or a window, as a bitmap; null when the
// display gave none.
QdImageBitmap *TakeScreenSnapshot(uint32_t window, QdStringRef display,
                                  const QdRectangle *rectangle, const QdPoint *size) {
  if (gScreen == nullptr) return nullptr;
  // Without a rectangle the user drags out the area, so this call may wait for the user. Checks
  // that could refuse the command belong before it.
  QdRectangle area = rectangle != nullptr ? *rectangle : kInteractiveRectangle;
  return TakeBitmapOfSnapshot(gScreen->snapshot(area, window, display, size));
}

// A null rectangle is passed on as it is; the interactive marker is used for the display only. The
// caller owns the bitmap and destroys it or hands it to ImportBitmap.
QdImageBitmap *TakeObjectSnapshot(QdObject *object, const QdRectangle *rectangle, bool with_effects,
                                  const QdPoint *size) {
  return TakeBitmapOfSnapshot(QdObjectSnapshot(object, rectangle, size, 1.0f, with_effects));
}

// False also when there is no default stack, so a pass does not prove that one exists.
// OpenImportedFile is stricter and refuses a null stack.
bool DefaultStackCantModify() {
  QdStack *stack = QdStackGetDefault();
  return stack != nullptr && stack->getCantModify();
}

// A new image on the current card of the default stack showing the bitmap; its long id goes
// into "it".
void ImportBitmap(QdExecContext &ctx, QdImageBitmap *bitmap) {
  // Takes over the bitmap, which is destroyed on each path, so callers must not use it afterwards.
  QdControl *made = QdExecInterfaceCreateRegisteredControl(ctx, kQdChunkTypeImage, nullptr);
  // The type is tested before the cast, so setBitmap runs on a real image control. When no control
  // was made, just the bitmap is cleaned up.
  if (made != nullptr && made->getChunkType() == kQdChunkTypeImage &&
      !static_cast<QdImage *>(made)->setBitmap(bitmap, true))
    ctx.setStatus(kQdExecStatusError);
  QdImageBitmapDestroy(bitmap);
}

// The permission and the stack are checked before the display is asked, so the user is not made to
// drag out an area for an import that would then be refused.
void ImportScreenSnapshot(QdExecContext &ctx, uint32_t window, QdStringRef display,
                          const QdRectangle *rectangle, const QdPoint *size) {
  if (!ctx.ensurePrivacyAllowed()) return;
  if (DefaultStackCantModify()) {
    ctx.throwError(kErrorImportCantModify);
    return;
  }
  QdImageBitmap *bitmap = TakeScreenSnapshot(window, display, rectangle, size);
  if (bitmap == nullptr) {
    ctx.throwError(kErrorImportScreenSnapshot);
    return;
  }
  ImportBitmap(ctx, bitmap);
}

// The checks before a file is imported into the stack: disk access (679) and a stack that
// can be changed (264), each followed by 262, since no file was opened then; then the file is
// opened (262). Null when any of them refused.
QdFileHandle *OpenImportedFile(QdExecContext &ctx, QdStack *stack, QdStringRef file) {
  if (!ctx.ensureDiskAllowed()) {
    ctx.throwError(kErrorImportOpen);
    return nullptr;
  }
  // A missing stack is reported like a locked one. Callers can therefore use the stack without a
  // null test once they hold a stream.
  if (stack == nullptr || stack->getCantModify()) {
    ctx.throwError(kErrorImportCantModify);
    ctx.throwError(kErrorImportOpen);
    return nullptr;
  }
  // A null file name ends in 262 like a file that will not open. The stream returned belongs to
  // the caller, who must close it.
  QdFileHandle *stream = file != nullptr ? QdOsOpenFile(file, kQdOsOpenRead) : nullptr;
  if (stream == nullptr) ctx.throwError(kErrorImportOpen);
  return stream;
}

// The busy cursor while an import reads its file.
class BusyCursor {
 public:
  // Tied to a scope, so early returns of an import also restore the cursor. Copies are forbidden
  // because the destructor of a copy would clear the busy state a second time.
  BusyCursor() { QdCursorSetBusy(); }
  ~BusyCursor() { QdCursorClearBusy(); }
  BusyCursor(const BusyCursor &) = delete;
  BusyCursor &operator=(const BusyCursor &) = delete;
};

// One body for both clip kinds: Clip is the class that reads the file, and add is the stack method
// that takes the result. The two must match, as add accepts a plain QdObject and the compiler
// cannot catch a wrong pair.
template <typename Clip>
void ImportClip(QdExecContext &ctx, QdStringRef file, QdExecStatus (QdStack::*add)(QdObject *)) {
  BusyCursor busy;
  QdStack *stack = QdStackGetDefault();
  QdFileHandle *stream = OpenImportedFile(ctx, stack, file);
  if (stream == nullptr) return;
  Clip *clip = new Clip;
  const bool read = clip->import(file, stream);
  // Closed before the outcome is looked at, so the refused and the accepted path share one close.
  QdOsCloseFile(stream);
  if (!read) {
    // Until it is handed to the stack the clip belongs to this routine, so a refused one is
    // deleted here.
    delete clip;
    ctx.throwError(kErrorImportRefused);
    return;
  }
  (stack->*add)(clip);
}

// Reads a density given as a number or as numeric text. False means there is no usable density;
// the exporters then encode without metadata and do not fail.
bool MetadataFromArray(QdArrayRef array, QdImageMetadata *r_metadata) {
  *r_metadata = {0, 0};
  QdValueRef density = nullptr;
  if (array == nullptr || !QdArrayFetchValue(array, false, QdNAME("density"), &density))
    return false;
  QdAutoRef<QdNumberRef> number;
  if (QdValueGetTypeCode(density) == kQdValueTypeCodeNumber) {
    // The array keeps its own reference to the value, so one more is taken here to balance the
    // release by the holder.
    number = QdAutoRef<QdNumberRef>::Retained(QdNumberRef(density));
  } else if (QdValueGetTypeCode(density) != kQdValueTypeCodeString ||
             !QdNumberParse(QdStringRef(density), &number)) {
    return false;
  }
  const double value = QdNumberFetchAsReal(number);
  // Written as a negated comparison so that a NaN is refused along with zero and negative values.
  if (!(value > 0)) return false;
  r_metadata->flags = kQdImageMetadataDensity;
  r_metadata->density = value;
  return true;
}

// Writes the encoded picture into a replacement of the file; null (errno set) when the file
// cannot be made.
QdFileHandle *OpenReplacement(QdStringRef path) {
  // An empty or unresolvable path yields null before the system layer is asked for a replacement,
  // and the resolved string is released on return.
  QdAutoRef<QdStringRef> resolved;
  if (path == nullptr || QdStringIsEmpty(path) || !QdOsResolvePath(path, &resolved)) return nullptr;
  return QdOsOpenReplacement(resolved);
}

// Encodes the bitmap into the target.
void ExportBitmap(QdExecContext &ctx, const QdImageBitmap *bitmap, bool dither,
                  const QdExecImageExportSettings &settings,
                  const QdExecImageExportTarget &target) {
  // A data target wins: when r_data is set, the file and mask names are ignored. The file route
  // asks for disk access itself, so exporting to data needs none.
  if (target.r_data != nullptr)
    QdExecInterfaceExportBitmapToData(ctx, bitmap, dither, settings, target.r_data);
  else
    QdExecInterfaceExportBitmapToFile(ctx, bitmap, dither, settings, target.file, target.mask);
}

void ExportScreenSnapshot(QdExecContext &ctx, uint32_t window, QdStringRef display,
                          const QdRectangle *rectangle, const QdPoint *size,
                          const QdExecImageExportSettings &settings,
                          const QdExecImageExportTarget &target) {
  // Reading the screen needs the same right whether the pixels become an image or data.
  if (!ctx.ensurePrivacyAllowed()) return;
  QdImageBitmap *bitmap = TakeScreenSnapshot(window, display, rectangle, size);
  if (bitmap == nullptr) {
    ctx.throwError(kErrorExportNoSource);
    return;
  }
  // Snapshots are encoded with dithering on, while ExportImage follows the flag of the image. The
  // export just reads the bitmap, so it is destroyed here whatever the outcome.
  ExportBitmap(ctx, bitmap, true, settings, target);
  QdImageBitmapDestroy(bitmap);
}

// A refused file leaves no control behind, and "it" no id of one.
void DiscardRefusedImport(QdExecContext &ctx, QdControl *made) {
  // Creation has already put the control's id into "it", so "it" is emptied once the control is
  // deleted. The caller must not use the control after this.
  const QdObjectPtr doomed = {made, 0};
  QdExecInterfaceDeleteObjects(ctx, &doomed, 1);
  ctx.setIt(kQdEmptyString);
  ctx.throwError(kErrorImportRefused);
}

// The last image of the card, by layer.
QdObject *FindLastImage(QdCard *card) {
  QdObject *last = nullptr;
  // Layers count up from 1 and the first null ends the walk. With image, field, image, button on
  // layers 1 to 4 the result is the image on layer 3; a card without images gives null.
  for (uint32_t layer = 1;; ++layer) {
    QdObject *control = card->getControlByLayer(layer);
    if (control == nullptr) break;
    if (control->getChunkType() == kQdChunkTypeImage) last = control;
  }
  return last;
}

}  // namespace

void QdExecInterfaceImportSnapshotOfScreen(QdExecContext &ctx, const QdRectangle *rectangle,
                                           const QdPoint *size) {
  // Window 0 with no display name stands for the screen.
  ImportScreenSnapshot(ctx, 0, nullptr, rectangle, size);
}

void QdExecInterfaceImportSnapshotOfWindow(QdExecContext &ctx, QdStringRef window,
                                           QdStringRef display, const QdRectangle *rectangle,
                                           const QdPoint *size) {
  uint32_t id = 0;
  // The id is parsed ahead of the permission and stack checks, so a bad id gives 261 even where
  // the import would be refused anyway.
  if (!ParseWindowId(ctx, window, kErrorImportWindow, &id)) return;
  ImportScreenSnapshot(ctx, id, display, rectangle, size);
}

void QdExecInterfaceImportSnapshotOfObject(QdExecContext &ctx, QdObject *object,
                                           const QdRectangle *rectangle, bool with_effects,
                                           const QdPoint *size) {
  // The default stack is checked, not the stack of the object, because the new image is created in
  // the default one. The object itself is merely rendered.
  if (DefaultStackCantModify()) {
    ctx.throwError(kErrorImportCantModify);
    return;
  }
  QdImageBitmap *bitmap = TakeObjectSnapshot(object, rectangle, with_effects, size);
  if (bitmap == nullptr) {
    ctx.throwError(kErrorImportObjectSnapshot);
    return;
  }
  ImportBitmap(ctx, bitmap);
}

void QdExecInterfaceImportImage(QdExecContext &ctx, QdStringRef file, QdStringRef mask,
                                QdObject *container) {
  BusyCursor busy;
  // The stack to be changed is that of the container when one is given, so its lock counts and not
  // that of the default stack.
  QdStack *stack = container != nullptr ? QdObjectFindStack(container) : QdStackGetDefault();
  QdFileHandle *stream = OpenImportedFile(ctx, stack, file);
  if (stream == nullptr) return;
  QdFileHandle *mask_stream = nullptr;
  if (mask != nullptr) {
    // The mask is opened before a control is made, so a missing mask leaves nothing to undo except
    // the picture's stream.
    mask_stream = QdOsOpenFile(mask, kQdOsOpenRead);
    if (mask_stream == nullptr) {
      QdOsCloseFile(stream);
      ctx.throwError(kErrorImportOpen);
      return;
    }
  }
  QdControl *made = QdExecInterfaceCreateRegisteredControl(ctx, kQdChunkTypeImage, container);
  // Starts as a failure, so a control of another type, which never reaches the import, is
  // discarded like a refused file. Zero is the success value.
  uint32_t status = 2;
  if (made != nullptr && made->getChunkType() == kQdChunkTypeImage) {
    made->setFlag(true, kQdImageFlagAlwaysBuffer);
    status = static_cast<QdImage *>(made)->importFromStream(file, stream, mask_stream);
  }
  // Both streams are closed before the outcome is judged, so the returns below need no cleanup of
  // their own.
  QdOsCloseFile(stream);
  if (mask_stream != nullptr) QdOsCloseFile(mask_stream);
  // Nothing was made, so there is nothing to discard, and 263 is not thrown.
  if (made == nullptr) return;
  if (status != 0) DiscardRefusedImport(ctx, made);
}

void QdExecInterfaceImportAudioClip(QdExecContext &ctx, QdStringRef file) {
  ImportClip<QdAudioClip>(ctx, file, &QdStack::addAudioClip);
}

void QdExecInterfaceImportVideoClip(QdExecContext &ctx, QdStringRef file) {
  ImportClip<QdVideoClip>(ctx, file, &QdStack::addVideoClip);
}

void QdExecInterfaceImportEps(QdExecContext &ctx, QdStringRef file) {
  // Checks for itself instead of using OpenImportedFile, so a refused disk access or a locked
  // stack is not followed by 262 here.
  if (!ctx.ensureDiskAllowed()) return;
  if (DefaultStackCantModify()) {
    ctx.throwError(kErrorImportCantModify);
    return;
  }
  BusyCursor busy;
  QdFileHandle *stream = file != nullptr ? QdOsOpenFile(file, kQdOsOpenRead) : nullptr;
  if (stream == nullptr) {
    ctx.throwError(kErrorImportOpen);
    return;
  }
  QdControl *made = QdExecInterfaceCreateRegisteredControl(ctx, kQdChunkTypeEps, nullptr);
  // Stays false when the control is not of the EPS type, which sends it to DiscardRefusedImport.
  bool read = false;
  if (made != nullptr && made->getChunkType() == kQdChunkTypeEps)
    read = static_cast<QdEPS *>(made)->importFromStream(file, stream);
  QdOsCloseFile(stream);
  if (made == nullptr) return;
  if (!read) DiscardRefusedImport(ctx, made);
}

void QdExecInterfaceImportHyperCardStack(QdExecContext &ctx, QdStringRef file) {
  // No stack is tested for changes, because the import builds a new one and leaves the default
  // stack alone.
  if (!ctx.ensureDiskAllowed()) return;
  BusyCursor busy;
  QdFileHandle *stream = file != nullptr ? QdOsOpenFile(file, kQdOsOpenRead) : nullptr;
  if (stream == nullptr) {
    ctx.throwError(kErrorImportOpen);
    return;
  }
  QdStack *stack = nullptr;
  const bool read =
      QdHyperCardImportStack(file, stream, &stack) == kQdIoStatusNormal && stack != nullptr;
  QdOsCloseFile(stream);
  if (!read) {
    ctx.throwError(kErrorImportRefused);
    return;
  }
  // The new stack joins the others like a loaded one, and opens.
  if (gDispatch == nullptr) {
    // Not yet handed over, so the new stack is still owned here and must be deleted.
    delete stack;
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  // The stack is passed by address and may come back null, so it is tested again before it is
  // opened.
  gDispatch->addLoadedStack(file, &stack);
  if (stack != nullptr) QdExecInterfaceOpenStackInMode(ctx, stack, kQdStackModeDefault);
}

void QdExecInterfaceImportWidget(QdExecContext &ctx, QdArrayRef array, QdObject *container) {
  QdStack *stack = container != nullptr ? QdObjectFindStack(container) : QdStackGetDefault();
  if (stack != nullptr && stack->getCantModify()) {
    ctx.throwError(kErrorWidgetCantModify);
    return;
  }
  QdValueRef kind = nullptr, state = nullptr;
  // The kind may be a name or a string and must not be empty; another type counts as missing. The
  // type is read after a successful fetch, since the value is null otherwise.
  bool has_kind = QdArrayFetchValue(array, false, QdNAME("$kind"), &kind);
  if (has_kind && QdValueGetTypeCode(kind) == kQdValueTypeCodeName)
    has_kind = !QdNameIsEmpty(QdNameRef(kind));
  else if (has_kind && QdValueGetTypeCode(kind) == kQdValueTypeCodeString)
    has_kind = !QdStringIsEmpty(QdStringRef(kind));
  else
    has_kind = false;
  const bool has_state = QdArrayFetchValue(array, false, QdNAME("$state"), &state) &&
                         QdValueGetTypeCode(state) == kQdValueTypeCodeArray;
  // Both entries are checked before a control is created, so a bad array leaves no widget behind.
  if (!has_kind || !has_state) {
    ctx.throwError(kErrorWidgetArray);
    return;
  }
  QdAutoRef<QdNameRef> kind_name;
  if (QdValueGetTypeCode(kind) == kQdValueTypeCodeName) {
    // The value fetched from the array is borrowed, so the holder takes a reference of its own; a
    // string is turned into a new name instead.
    kind_name = QdAutoRef<QdNameRef>::Retained(QdNameRef(kind));
  } else if (!QdNameCreate(QdStringRef(kind), &kind_name)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  QdControl *made = QdExecInterfaceCreateRegisteredControl(ctx, kQdChunkTypeWidget, container);
  if (made != nullptr && made->getChunkType() == kQdChunkTypeWidget)
    static_cast<QdWidget *>(made)->bind(kind_name, state);
}

void QdExecInterfaceExportSnapshotOfScreen(QdExecContext &ctx, const QdRectangle *rectangle,
                                           const QdPoint *size,
                                           const QdExecImageExportSettings &settings,
                                           const QdExecImageExportTarget &target) {
  ExportScreenSnapshot(ctx, 0, nullptr, rectangle, size, settings, target);
}

void QdExecInterfaceExportSnapshotOfWindow(QdExecContext &ctx, QdStringRef window,
                                           QdStringRef display, const QdRectangle *rectangle,
                                           const QdPoint *size,
                                           const QdExecImageExportSettings &settings,
                                           const QdExecImageExportTarget &target) {
  uint32_t id = 0;
  // A bad window id is reported as 191, the same code as a window that gave no picture.
  if (!ParseWindowId(ctx, window, kErrorExportNoSource, &id)) return;
  ExportScreenSnapshot(ctx, id, display, rectangle, size, settings, target);
}

void QdExecInterfaceExportSnapshotOfObject(QdExecContext &ctx, QdObject *object,
                                           const QdRectangle *rectangle, bool with_effects,
                                           const QdPoint *size,
                                           const QdExecImageExportSettings &settings,
                                           const QdExecImageExportTarget &target) {
  QdImageBitmap *bitmap = TakeObjectSnapshot(object, rectangle, with_effects, size);
  if (bitmap == nullptr) {
    ctx.throwError(kErrorExportObjectSnapshot);
    return;
  }
  ExportBitmap(ctx, bitmap, true, settings, target);
  QdImageBitmapDestroy(bitmap);
}

void QdExecInterfaceExportImage(QdExecContext &ctx, QdObject *image,
                                const QdExecImageExportSettings &settings,
                                const QdExecImageExportTarget &target) {
  if (image == nullptr) {
    // Without a named image the first selected object is taken, and the last image of the current
    // card when nothing is selected. An open selected button therefore ends in 192, not in a
    // search for an image.
    image = gSelection.getFirst();
    if (image == nullptr) {
      QdStack *stack = QdStackGetDefault();
      if (stack != nullptr && stack->currentCard != nullptr)
        image = FindLastImage(stack->currentCard);
    }
    // The open test covers the objects found here; an image named by the caller goes straight to
    // the type check.
    if (image == nullptr || image->getOpenCount() == 0) {
      ctx.throwError(kErrorExportNoSource);
      return;
    }
  }
  if (image->getChunkType() != kQdChunkTypeImage) {
    ctx.throwError(kErrorExportNotImage);
    return;
  }
  QdImage *picture = static_cast<QdImage *>(image);
  uint32_t width = 0, height = 0;
  // An image without pixels is not an error: a data target receives empty data, and a file target
  // is left untouched.
  if (!picture->getRepGeometry(&width, &height) || width == 0 || height == 0) {
    if (target.r_data != nullptr) *target.r_data = QdDataRef(QdValueRetain(kQdEmptyData));
    return;
  }
  QdImageBitmap *bitmap = nullptr;
  // Each successful lock needs the unlock at the end. The bitmap belongs to the image, so it is
  // unlocked and not destroyed.
  if (!picture->lockBitmap(&bitmap, false, false)) {
    ctx.throwError(kErrorExportEncode);
    return;
  }
  ExportBitmap(ctx, bitmap, !picture->getFlag(kQdImageFlagDontDither), settings, target);
  picture->unlockBitmap(bitmap);
}

void QdExecInterfaceExportWidget(QdExecContext &ctx, QdObject *object, QdArrayRef *r_array) {
  QdAutoRef<QdArrayRef> array;
  if (!QdArrayCreateMutable(&array)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  // An object that is not a widget gives an empty array without an error.
  if (object->getChunkType() == kQdChunkTypeWidget) {
    QdWidget *widget = static_cast<QdWidget *>(object);
    QdAutoRef<QdValueRef> state;
    // A failed copy leaves r_array as it was; the context is passed along to the widget.
    if (!widget->copyStateArray(ctx, &state)) return;
    // A widget without a kind is stored under the empty name, and ImportWidget would refuse that
    // array with 873.
    QdValueRef kind =
        widget->getKind() != nullptr ? QdValueRef(widget->getKind()) : QdValueRef(kQdEmptyName);
    if (!QdArrayStoreValue(array, false, QdNAME("$kind"), kind) ||
        !QdArrayStoreValue(array, false, QdNAME("$state"), state)) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
  }
  *r_array = QdArrayRef(QdValueRetain(array));
}

bool QdExecInterfaceExportBitmapToData(QdExecContext &ctx, const QdImageBitmap *bitmap, bool dither,
                                       const QdExecImageExportSettings &settings,
                                       QdDataRef *r_data) {
  QdImageMetadata metadata;
  const bool has_metadata = MetadataFromArray(settings.metadata, &metadata);
  // The picture is encoded into a stream in memory, with null for the mask stream because data has
  // no place for a mask.
  QdFileHandle *stream = QdMemoryFileHandleCreate();
  bool ok =
      stream != nullptr && QdImageBitmapExport(bitmap, settings.format, &settings.palette, dither,
                                               has_metadata ? &metadata : nullptr, stream, nullptr);
  void *bytes = nullptr;
  uint32_t size = 0;
  if (ok) {
    // Takes the buffer and finishes with the stream, so the close below is for a failed encoding.
    ok = QdOsTakeFileBufferLimited(stream, &bytes, &size);
  } else if (stream != nullptr) {
    QdOsCloseFile(stream);
  }
  // On success the data object takes over the buffer; when it cannot be made, the bytes are still
  // owned here and are freed.
  if (ok && !QdDataCreateWithBytesAndRelease(static_cast<uint8_t *>(bytes), size, r_data)) {
    QdMemoryDeallocate(bytes);
    ok = false;
  }
  if (!ok) ctx.throwError(kErrorExportEncode);
  return ok;
}

void QdExecInterfaceExportBitmapToFile(QdExecContext &ctx, const QdImageBitmap *bitmap, bool dither,
                                       const QdExecImageExportSettings &settings, QdStringRef file,
                                       QdStringRef mask) {
  if (!ctx.ensureDiskAllowed()) return;
  QdFileHandle *mask_stream = nullptr;
  // Both targets are opened before anything is encoded, so a path that cannot be written stops the
  // export with 189 while the old files are intact.
  if (mask != nullptr && (mask_stream = OpenReplacement(mask)) == nullptr) {
    ctx.throwError(kErrorExportOpen);
    return;
  }
  QdFileHandle *stream = OpenReplacement(file);
  if (stream == nullptr) {
    if (mask_stream != nullptr) QdOsCloseFile(mask_stream);
    ctx.throwError(kErrorExportOpen);
    return;
  }
  QdImageMetadata metadata;
  const bool has_metadata = MetadataFromArray(settings.metadata, &metadata);
  bool ok = QdImageBitmapExport(bitmap, settings.format, &settings.palette, dither,
                                has_metadata ? &metadata : nullptr, stream, mask_stream);
  // Closing a replacement abandons it: the files that were there stay as they were.
  if (!ok) {
    QdOsCloseFile(stream);
    if (mask_stream != nullptr) QdOsCloseFile(mask_stream);
    ctx.throwError(kErrorExportEncode);
    return;
  }
  // The picture is committed first, and the mask follows once the picture is in place. If the
  // picture fails, the mask's replacement is closed and its old file stays. A committed stream is
  // not closed again.
  ok = QdOsCommitReplacement(stream) == kQdOsReplaced;
  if (mask_stream != nullptr) {
    if (ok)
      ok = QdOsCommitReplacement(mask_stream) == kQdOsReplaced;
    else
      QdOsCloseFile(mask_stream);
  }
  // A failed commit gives 190, the code for failed encoding; 189 is kept for files that could not
  // be opened.
  if (!ok) ctx.throwError(kErrorExportEncode);
}
