// The editable representation: while an image is painted on, its picture is a working bitmap
// owned here, with one level of undo, the paint selection (possibly lifted into a floating
// bitmap), the snapshot shapes are redrawn from and the A8 mask the brush and bucket paint
// through. The image control forwards its mouse, draw and undo calls; the editing commands call
// the selection operations; the tools' steps are in paint_tools.cpp.
#pragma once

#include <cstdint>

#include "engine/image/bitmap.h"
#include "engine/render/render.h"
#include "engine/stack/stack.h"

class QdImage;

// The paint tools by number, as the tool property names them.
enum : uint32_t {
  kQdPaintToolBrush = 2,
  kQdPaintToolBucket = 3,
  kQdPaintToolCurve = 5,
  kQdPaintToolEraser = 7,
  kQdPaintToolLine = 13,
  kQdPaintToolOval = 14,
  kQdPaintToolPencil = 15,
  kQdPaintToolPolygon = 17,
  kQdPaintToolRectangle = 18,
  kQdPaintToolRegularPolygon = 19,
  kQdPaintToolRoundRect = 20,
  kQdPaintToolSelect = 24,
  kQdPaintToolSpray = 25,
};

// The undo record kind of a paint action.
constexpr uint32_t kQdUndoKindPaint = 8;

enum : uint32_t {
  kQdEditableStateFloating = 0x2000,
  kQdEditableStateDraggingSelection = 0x8000,
  kQdEditableStateTracking = 0x20000,
  kQdEditableStateHasSelection = 0x40000,
  kQdEditableStateModified = 0x400000,
};

// An 8-bit alpha raster of the picture's size; its stride is Cairo's A8 stride (the width
// rounded up to 4), so a graphics context takes the pixels as they are.
struct QdPaintMask {
  QdGRaster raster = {kQdGRasterFormatA8, 0, 0, 0, nullptr};
};
// Zero-filled; false (and an empty mask) when memory runs out.
bool QdPaintMaskPrepare(uint32_t width, uint32_t height, QdPaintMask *r_mask);
void QdPaintMaskFree(QdPaintMask *mask);

class QdEditableImageRep : public QdImageRep {
 public:
  QdEditableImageRep(QdImage *image, const QdImageBitmap *bitmap);
  ~QdEditableImageRep() override;
  // False when the working bitmap could not be copied; such a representation is not used.
  bool isValid() const { return workingBitmap != nullptr; }

  uint32_t getType() override { return 1; }
  uint32_t getCompression() override { return 0; }
  uint32_t getFrameCount() override { return 1; }
  bool getFrameDuration(uint32_t index, uint32_t &r_duration) override;
  bool lockBitmapFrame(uint32_t index, float density, QdImageBitmap *&r_bitmap) override;
  void unlockBitmapFrame(uint32_t index, QdImageBitmap *bitmap) override;
  bool lockImageFrame(uint32_t index, float density, QdImageGFrame &r_frame) override;
  void unlockImageFrame(uint32_t index, QdImageGFrame &frame) override;
  bool getGeometry(uint32_t &r_width, uint32_t &r_height) override;
  bool isBusy() override { return addingUndo; }

  void setLocation(const QdRectangle &rectangle) { location = rectangle; }
  bool hasSelection() const { return (state & kQdEditableStateHasSelection) != 0; }
  bool isTracking() const { return (state & kQdEditableStateTracking) != 0; }
  bool copySelectionBitmap(QdImageBitmap **r_bitmap);

  // The image control's events; true when the representation took them.
  bool mouseMove(int32_t x, int32_t y);
  bool mouseDown(uint16_t button);
  bool mouseUp(uint16_t button);
  bool doubleDown(uint16_t button);
  bool doubleUp(uint16_t button);
  void finishTracking();
  // The floating selection and the marquee, over the picture drawn by the image.
  void draw(QdDrawContext *dc);
  void undo();
  void freeUndo();

  // The selection.
  void selectAll();
  void clearSelection();
  void pasteBitmap(const QdImageBitmap *bitmap);
  void rotateSelection(int32_t angle);
  void flipSelection(bool horizontal);
  void startSelectionDrag();
  void liftSelection(bool clear_hole);
  void stampFloating();
  void endSelection();

  // The tools (paint_tools.cpp).
  void beginTool();
  QdRectangle continueTool();
  void endTool();

  QdImage *image = nullptr;
  QdImageBitmap *lockedCopy = nullptr;
  QdImageBitmap *workingBitmap = nullptr;
  QdImageBitmap *floatingBitmap = nullptr;
  QdImageBitmap *undoBitmap = nullptr;
  QdImageBitmap *snapshotBitmap = nullptr;
  QdPaintMask paintMask;
  QdRectangle location = {0, 0, 0, 0};
  QdRectangle selection = {0, 0, 0, 0};
  uint32_t state = 0;
  QdPoint currentPoint = {0, 0};
  QdPoint previousPoint = {0, 0};
  bool addingUndo = false;
  // The current shape's anchor (mirrored when centred) and point, picture coordinates.
  QdPoint shapeAnchor = {0, 0};
  QdPoint shapePoint = {0, 0};

  // Used by the tools and the selection alike.
  uint32_t getTool();
  void addUndoEntry();
  // Redraws an area given in picture coordinates.
  void redrawPictureArea(const QdRectangle &area);
  void redrawPicture();
  QdRectangle pictureBounds() const;

 private:
  void beginShape();
  QdRectangle stepShape(bool angle_snapping);
  QdRectangle drawShape(uint32_t tool, bool final_step);
  QdRectangle stepAndDraw(uint32_t tool, bool angle_snapping, bool final_step);
  QdRectangle pencilStep();
  QdRectangle brushStep(uint32_t tool);
  QdRectangle curveStep();
  void finishCurve();
  void bucketFill();
  void stampShape(int32_t x, int32_t y, QdGImageRef shape, int32_t hot_x, int32_t hot_y);
  void paintThroughMask(const QdRectangle &area);
  void eraseThroughMask(const QdRectangle &area);
  void beginSelect();
  QdRectangle continueSelect();
  void endSelect();
  void restoreSnapshot(const QdRectangle &area);
  void replaceSnapshot();
  void freeSnapshot();
};

// Process-wide paint state: one mouse paints at a time.
extern QdObjectHandle gPaintLastImage;
extern uint32_t gPaintPreviousTool;
extern bool gPaintErasing;
extern QdRectangle gPaintDirtyRect;
// The vertices of the polygon or curve being drawn, in card coordinates.
struct QdPaintPointList {
  QdPoint *points = nullptr;
  uint16_t capacity = 0;
  uint16_t count = 0;
};
extern QdPaintPointList gPaintPoints;
// Set by the drag command while it moves the mouse: shapes then take no snapshot and the
// marquee is not drawn.
extern bool gPaintScriptDragging;
void QdPaintPointListFree(QdPaintPointList *list);
// The polygon tool keeps the pointer's events for the stack's window while it is drawn.
void QdPaintGrabPointer(QdObject *stack, bool grab);

// The bucket fill: marks with 255 in the mask every pixel of the 4-connected area around
// (x, y) whose 32-bit value equals the seed value. Its pending spans grow as needed (bounded by
// the picture), so every region fills completely; false only when that memory runs out.
bool QdImageBitmapBucketFill(const QdImageBitmap *bitmap, uint32_t seed_value, QdGRaster *mask,
                             int32_t x, int32_t y);
