// QdImage, the image control: a rectangle on a card showing one picture held as an image
// representation. Its content setters, uses, bitmap lock, hit test and compositor shape are in
// image_control.cpp; its stack-file record (tag 14) in image_record.cpp; its transforms and
// animation in image_animation.cpp; its drawing in image_draw.cpp; its property table in
// image_properties.cpp; its mouse, timers and magnifier in image_mouse.cpp.
#pragma once

#include <cstdint>

#include "engine/image/image_frame.h"
#include "engine/image/image_rep.h"
#include "engine/render/render.h"
#include "engine/stack/stack.h"

class QdEditableImageRep;
struct QdUiCursor;

// Persistent flag bits with image meanings.
enum : uint32_t {
  kQdImageFlagDontDither = 0x4000,
  kQdImageFlagNoColorTable = 0x8000,
  kQdImageFlagReferencesFile = 0x10000,
  kQdImageFlagGif = 0x20000,
  kQdImageFlagJpeg = 0x40000,
  kQdImageFlagPng = 0x60000,
  kQdImageFlagExtraBlack = 0x80000,
  kQdImageFlagRepeatCountStored = 0x100000,
  kQdImageFlagPalindrome = 0x200000,
  kQdImageFlagDrawing = 0x400000,
  kQdImageFlagSizeStored = 0x800000,
  kQdImageFlagAlwaysBuffer = 0x1000000,
  kQdImageFlagConstantMask = 0x2000000,
  kQdImageFlagAngleStored = 0x4000000,
  // What is cleared as one group before new compression bits are set.
  kQdImageFlagsCompression = 0x8000 | 0x20000 | 0x40000 | 0x80000 | 0x400000,
};

// Runtime state bits.
enum : uint32_t {
  kQdImageStateMagnifying = 0x4000,
  kQdImageStateMagnifierDrag = 0x10000,
  kQdImageStatePaintSelection = 0x40000,
  kQdImageStateIconDrawing = 0x80000,
  kQdImageStateCropResize = 0x400000,
  kQdImageStateBackwards = 0x1000000,
  kQdImageStateArmed = 0x2000000,
  kQdImageStateSendsMouseUp = 0x40000000,
};

// The execution error of a data property while a paint action holds the picture.
constexpr uint16_t kQdExecErrorImageBusy = 895;

struct QdImageSize {
  uint32_t width, height;
};

// The resize qualities and the graphics filters they draw with.
QdGImageFilter QdImageResizeQualityToFilter(uint32_t quality);

// A bitmap the size of the transform's bounding box of the image (or of the given size, the
// transform scaled to fit), with the image drawn through the transform.
bool QdImageRenderFrameToBitmap(QdGImageRef image, QdGAffineTransform transform,
                                QdGImageFilter filter, const QdImageSize *size,
                                QdImageBitmap **r_bitmap);

// The "bufferhiddenimages" global property: hidden images keep their decoded frames.
extern bool gImageBufferHiddenImages;

// The magnifier's shared state.
extern QdObjectHandle gMagnifiedImage;
extern QdRectangle gMagnifyRect;
extern uint16_t gMagnifyZoom;
extern QdPoint gMagnifyDragOrigin;
extern uint8_t gMarqueePhase;
extern QdRectangle gPaintSelectionRect;
// The stack the magnifier shows its view in, by name; null when there is none. The stack
// search answers until the magnify control exists.
extern QdObject *(*gImageFindMagnifyStack)(QdObject *image);
// The open magnify control, which shows the magnified view and hands its mouse back; set by
// the control while it is open.
extern QdObjectHandle gMagnifyWindow;

class QdImage : public QdControl {
 public:
  QdImage();
  QdImage(const QdImage &source);
  ~QdImage() override;

  QdChunkType getChunkType() const override { return kQdChunkTypeImage; }
  const char *getTypeName() const override { return "image"; }
  const QdPropertyTable *getPropertyTable() const override;
  bool acceptVisitor(QdObjectVisitor *visitor) override;
  uint32_t open() override;
  uint32_t close() override;
  // Fields showing the image in their text stop showing it once it is deleted, not when the
  // deleted object is destroyed later.
  void removeReferences() override;
  bool mouseMove(int32_t x, int32_t y) override;
  bool mouseDown(uint16_t button) override;
  bool mouseUp(uint16_t button, bool release) override;
  bool doubleDown(uint16_t button) override;
  bool doubleUp(uint16_t button) override;
  void undo(QdUndoRecord *record) override;
  void freeUndo(QdUndoRecord *record) override;
  bool takeTimerMessage(QdNameRef message, QdAutoRef<QdProperListRef> &x_parameters) override;
  void setRectangle(const QdRectangle &rectangle) override;
  void select() override;
  void deselect() override;
  void getShape(QdObjectShape &r_shape) override;
  // The shape of the current frame with its top-left corner at (x, y): the alpha mask (kind 2,
  // the bitmap locked until releaseShape) when the picture has transparency, else exactly its
  // rectangle (kind 1).
  void getShapeAt(int32_t x, int32_t y, QdObjectShape &r_shape);
  void releaseShape(QdObjectShape &shape) override;
  bool recomputeFonts(QdFont *, bool) override { return false; }
  bool draw(QdDrawContext *context, const QdRectangle &dirty, bool isolated, bool sprite) override;
  QdControl *clone(bool place, uint32_t placement, bool offset) override;
  bool isInRectangle(const QdRectangle &area) override;
  // A vector drawing plays through the compiled-drawing player, so it is never an unadorned
  // layer the compositor could show directly.
  bool computeLayerUnadorned() override;
  // A hidden image gives up its use of the picture, so its decoded frames may go, unless
  // hidden images keep theirs.
  void hideCleanup() override;

  // The stack-file record (image_record.cpp).
  QdIoStatus save(QdFileHandle *stream, uint32_t part, uint32_t version);
  QdIoStatus load(QdFileHandle *stream, QdStackFileReader &reader);

  // Content.
  void setRep(QdImageRep *new_rep);
  bool setCompressedRecord(const QdImageCompressedBitmap *record);
  bool setBitmap(const QdImageBitmap *bitmap, bool resize);
  bool setFilename(QdStringRef name);
  bool setEncodedBytes(const void *bytes, uint32_t length);
  // A picture from a stream (image_import.cpp), with its mask for netpbm: 0 on success, 2 on
  // any failure. The path names the image when neither it nor the picture has a name.
  uint32_t importFromStream(QdStringRef path, QdFileHandle *stream, QdFileHandle *mask_stream);
  void setCompressedBytes(const void *bytes, uint32_t length);
  void notifyReferrers(bool going_away) { referrers.notifyReferrers(this, going_away); }
  void registerReferrer(QdObject *object) { referrers.registerReferrer(object); }

  // Uses.
  void retainRep();
  void releaseRep();
  float getDensity();

  // Editing (paint/image_editing.cpp): while painted on, the picture is the editable
  // representation; ending stores it with the paint compression.
  bool isEditing() const { return rep != nullptr && rep->getType() == kQdImageRepTypeEditable; }
  bool beginEditing();
  void endEditing();
  // When open and editing: endEditing, and the cropping resize and extra-black bits cleared.
  void commitEditing();
  // The press of a paint tool: editing begins and the editable representation takes it.
  bool startPaint(uint16_t button);
  // The tool the image's stack has in effect, which decides what the paint tools do.
  uint32_t getPaintTool() { return getEffectiveTool(); }
  // The editable representation, null while not editing.
  QdEditableImageRep *getEditableRep() const;
  void finishPaintTool();
  void finishTracking();
  // Redraws an area given in card coordinates.
  void redrawArea(const QdRectangle &area);
  // Takes the rectangle and redraws from the old one without touching the picture.
  void setRectangleKeepingPicture(const QdRectangle &rectangle);

  // The editing commands (paint/image_editing.cpp): they make the image editable first where
  // they change pixels; an image that references a file ignores them.
  void cutSelection();
  void copySelection();
  void selectAll();
  void clearSelection();
  void pasteFromImage(QdImage *source);
  void rotate(int32_t angle);
  void flip(bool horizontal);
  // Crop to the rectangle (card coordinates), or with none after a cropping resize.
  bool crop(const QdRectangle *rectangle);
  void getCropResizeGeometry(QdRectangle *r_rectangle, int32_t *r_source_x, int32_t *r_source_y);

  // Shapes, cursors and patterns (paint/image_cursor.cpp).
  void setAsPaintToolShape(uint32_t property);
  QdUiCursor *buildCursor();
  // Frees the previous cursor of the cache (default cursor or the cursor property) and makes
  // and caches a new one.
  QdUiCursor *makeCursor(bool default_cursor);
  bool lockPattern(QdPattern **r_pattern);
  bool copyFrameImage(QdGImageRef *r_image);
  void flipReferenced(bool horizontal);

  // Pixels for other parts: one lock at a time.
  bool lockBitmapAtSize(bool premultiplied, bool refresh, const QdImageSize *size,
                        QdImageBitmap **r_bitmap);
  bool lockBitmap(QdImageBitmap **r_bitmap, bool premultiplied, bool refresh) {
    return lockBitmapAtSize(premultiplied, refresh, nullptr, r_bitmap);
  }
  void unlockBitmap(QdImageBitmap *bitmap);
  bool copyBitmap(bool premultiplied, QdImageBitmap **r_bitmap);
  bool getRepGeometry(uint32_t *r_width, uint32_t *r_height);
  void getNaturalSize(uint32_t *r_width, uint32_t *r_height);
  uint32_t getCompression() { return rep != nullptr ? rep->getCompression() : 0; }
  bool copyCompressedData(QdDataRef *r_data);
  uint32_t getFrameCount() { return rep != nullptr ? rep->getFrameCount() : 0; }

  // Transforms and animation (image_animation.cpp).
  void updateGeometry();
  void buildRotationTransform(uint32_t degrees);
  void buildScaleTransform();
  void buildFlipTransform();
  void setCurrentFrame(int32_t frame);
  void advanceFrame();
  void scheduleNextFrame();

  // Drawing (image_draw.cpp).
  void drawInto(QdDrawContext *dc, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dx,
                int32_t dy, int32_t dw, int32_t dh);
  bool chooseDrawRep(QdImageRep **r_rep, bool *r_has_transform, QdGAffineTransform *r_transform);
  void updateTransform();
  void drawCenteredAt(QdDrawContext *dc, int32_t x, int32_t y, bool icon_state);
  void drawAsIcon(QdDrawContext *dc, const QdRectangle &area, uint32_t placement);
  void drawPlaceholder(QdDrawContext *dc, int32_t x, int32_t y, int32_t width, int32_t height);
  void drawMagnifyOutline(QdDrawContext *dc);
  // The rectangle an icon of this image takes in the area for the placement code; empty for a
  // code that places nothing.
  QdRectangle placeIcon(const QdRectangle &area, uint32_t placement) const;

  // Properties (image_properties.cpp).
  void setHotSpotX(int32_t value);
  void setHotSpotY(int32_t value);
  void setFilenameProperty(QdExecContext *ctx, QdStringRef name);
  void setMagnify(bool on);
  uint32_t getStoredSize();
  int16_t getFrameCountProperty();
  void setRepeatCount(int32_t value);
  bool getText(QdDataRef *r_data);
  void setText(QdExecContext *ctx, QdDataRef data);
  bool getImageData(QdDataRef *r_data);
  void setImageData(QdExecContext *ctx, QdDataRef data);
  bool getAlphaBytes(bool mask, QdDataRef *r_data);
  void setAlphaBytes(QdExecContext *ctx, bool mask, QdDataRef data);
  void setAngle(int32_t value);
  void setCenterRect(const QdRectangle *area);
  bool getMetadata(QdNameRef key, QdValueRef *r_value);

  // Mouse, timers and the magnifier (image_mouse.cpp).
  void startMagnify(int32_t x, int32_t y);
  void endMagnify(bool close_stack);
  void refreshMagnifier(const QdRectangle &area);
  // The magnify control's mouse, its points in the control's own coordinates, handed back to
  // the image at magnification; true when the image took the action.
  bool magnifyMouseMove(int32_t x, int32_t y);
  bool magnifyMouseDown(uint16_t button);
  bool magnifyMouseUp(uint16_t button);
  bool magnifyDoubleDown(uint16_t button);
  bool magnifyDoubleUp(uint16_t button);
  // Draws the magnified area, each pixel a square of the zoom's size, into the magnify
  // control's rectangle.
  void drawMagnified(QdDrawContext *dc, const QdRectangle &dirty, const QdRectangle &into);

  bool hasCenterRect() const { return centerRect.x != -32768; }

  QdImageRep *rep = nullptr;
  QdResampledImageRep *drawRep = nullptr;
  QdImageRep *lockedRep = nullptr;
  QdGImageRef lockedImage = nullptr;
  QdImageBitmap *lockedBitmap = nullptr;
  int32_t repUseCount = 0;
  bool hasTransform = false;
  QdGAffineTransform transform = {1, 0, 0, 1, 0, 0};
  QdRectangle centerRect = {-32768, -32768, 65535, 65535};
  uint8_t flipFlags = 0;
  QdImageReferrerList referrers;
  uint32_t resizeStartWidth = 0, resizeStartHeight = 0;
  int16_t hotSpotX = 1, hotSpotY = 1;
  uint16_t angle = 0;
  int16_t currentFrame = 0;
  int16_t repeatCount = 0;
  int16_t repeatsLeft = 0;
  uint8_t resizeQuality = 0;
  QdAutoRef<QdStringRef> filename;
  bool animationScheduled = false;

  // The object's colours set aside while the record is read or written: its palette goes in
  // their place, they themselves into the extended block.
  struct SetAside {
    bool present = false;
    uint16_t colorCount = 0;
    uint16_t colorMask = 0;
    QdColor *colors = nullptr;
    QdStringRef *colorNames = nullptr;
    uint16_t patternCount = 0;
    uint32_t *patternIds = nullptr;
    void clear();
  };
  SetAside setAside;

 private:
  void initCopy(const QdImage &source);
};

void QdImageRegisterRecordClass();
