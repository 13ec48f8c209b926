// QdGraphic, the vector-shape control: rectangles, rounded rectangles, polygons with markers,
// curves, ovals and arcs, regular polygons and lines, with dashes, caps, joins, arrowheads,
// gradients and a text label. The model, the mouse and how points follow the rectangle are in
// graphic.cpp; the geometry, drawing and hit test in graphic_draw.cpp; the stack-file record
// (tag 18) in graphic_record.cpp; the gradient records in graphic_gradient.cpp; the script
// properties in graphic_properties.cpp and the on-card editors in graphic_edit.cpp.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/stack/stack.h"

// Persistent flags of graphics, beside the common ones; the style is the low three bits.
enum : uint32_t {
  kQdGraphicFlagStyle = 0x7,
  kQdGraphicFlagFilled = 0x40,
  kQdGraphicFlagAlignment = 0x600,
  kQdGraphicFlagAlignCentre = 0x200,
  kQdGraphicFlagAlignRight = 0x400,
  kQdGraphicFlagRoundEnds = 0x4000,
  kQdGraphicFlagJoinRound = 0x8000,
  kQdGraphicFlagJoinMiter = 0x10000,
  kQdGraphicFlagJoin = 0x18000,
  kQdGraphicFlagMarkerDrawn = 0x20000,
  kQdGraphicFlagMarkerFilled = 0x40000,
  kQdGraphicFlagDontResize = 0x80000,
  kQdGraphicFlagHasDashes = 0x100000,
  kQdGraphicFlagStartArrow = 0x200000,
  kQdGraphicFlagEndArrow = 0x400000,
  kQdGraphicFlagShowName = 0x800000,
  kQdGraphicFlagAntialiased = 0x1000000,
  kQdGraphicFlagHasLabel = 0x2000000,
  kQdGraphicFlagSquareCap = 0x4000000,
  kQdGraphicFlagFillRuleNone = 0x10000000,
  kQdGraphicFlagFillRuleNonZero = 0x20000000,
  kQdGraphicFlagFillRule = 0x30000000,
};

// Runtime state bits of graphics.
enum : uint32_t {
  kQdGraphicStateBeingCreated = 0x2000,
};

enum : uint32_t {
  kQdGraphicStyleRectangle = 0,
  kQdGraphicStyleRoundRect = 1,
  kQdGraphicStylePolygon = 2,
  kQdGraphicStyleCurve = 3,
  kQdGraphicStyleOval = 4,
  kQdGraphicStyleRegular = 5,
  kQdGraphicStyleLine = 6,
  // Only in the property layer.
  kQdGraphicStyleText = 7,
  kQdGraphicStyleArc = 8,
};

enum : uint32_t { kQdGraphicCapButt = 1, kQdGraphicCapRound = 2, kQdGraphicCapSquare = 3 };
enum : uint32_t { kQdGraphicJoinRound = 0, kQdGraphicJoinMiter = 1, kQdGraphicJoinBevel = 2 };
enum : uint32_t {
  kQdGraphicFillRuleNone = 0,
  kQdGraphicFillRuleNonZero = 1,
  kQdGraphicFillRuleEvenOdd = 2,
};
enum : uint32_t {
  kQdGraphicEditNone = 0,
  kQdGraphicEditFillGradient = 1,
  kQdGraphicEditStrokeGradient = 2,
  kQdGraphicEditPolygon = 3,
};

inline bool QdGraphicPointIsBreak(QdPoint p) {
  return p.x == kQdPointBreak;
}
// A coordinate computed in wider arithmetic, saturated to 16 bits.
inline int16_t QdGraphicClamp16(int64_t value) {
  return int16_t(value < INT16_MIN ? INT16_MIN : value > INT16_MAX ? INT16_MAX : value);
}

// The most points a point list holds.
constexpr uint32_t kQdGraphicMaxPoints = 65535;
// Script errors of the graphic's properties.
constexpr uint16_t kQdExecErrorGraphicTooManyPoints = 896;
constexpr uint16_t kQdExecErrorGraphicBadDash = 233;
constexpr uint16_t kQdExecErrorGradientBadRamp = 661;
constexpr uint16_t kQdExecErrorGradientBadKey = 664;

// An x of a baseline value that marks it unset.
constexpr int16_t kQdGradientUnset = -32768;

// A graphic's gradient: the kind, quality, mirror, wrap and repeat, the origin (from) and the
// primary (to) and secondary (via) points in card coordinates, the colour stops, and the
// baseline its points are scaled from when the graphic is resized.
struct QdGraphicGradient {
  uint8_t kind = kQdGradientKindLinear;
  uint8_t quality = 0;
  bool mirror = false;
  bool wrap = false;
  uint8_t repeat = 1;
  QdPoint from = {0, 0}, to = {0, 0}, via = {0, 0};
  // The three points' offsets from the reference rectangle (from, to, via; x then y); unset
  // when the first is kQdGradientUnset.
  int16_t relative[6] = {kQdGradientUnset, kQdGradientUnset, 0, 0, 0, 0};
  QdRectangle reference = {0, 0, 0, 0};
  std::vector<QdGradientStop> stops;

  bool hasBaseline() const { return relative[0] != kQdGradientUnset; }
  void clearBaseline() { relative[0] = relative[1] = kQdGradientUnset; }
  // The view the drawing context reads; valid while the stops are unchanged.
  QdGradientFill view() const;
  // The bytes of the stack-file record: 15 + 6 per stop.
  uint32_t getSavedSize() const { return 15 + 6 * uint32_t(stops.size()); }
  void save(std::vector<uint8_t> *x_bytes) const;
  // Reads one record at *x_offset of the bytes, advancing it; false when the bytes end first.
  bool load(const uint8_t *bytes, size_t count, size_t *x_offset);
};

// A gradient with the defaults for a graphic of the rectangle: linear, black to white, from the
// centre to seven eighths across, via seven eighths down.
std::unique_ptr<QdGraphicGradient> QdGradientFillCreateDefault(const QdRectangle &rect);
// A copy without the resize baseline; null for null.
std::unique_ptr<QdGraphicGradient> QdGradientFillCopy(const QdGraphicGradient *gradient);
// Parses ramp text into stops (at most 255, sorted by offset); false when a number fails, and
// then r_stops holds what was read before it.
bool QdGradientFillParseRamp(QdStringRef text, std::vector<QdGradientStop> *r_stops);
bool QdGradientFillFormatRamp(const std::vector<QdGradientStop> &stops, QdStringRef *r_text);
// The offset as stored from a ramp offset of 0..1, and back as printed.
uint32_t QdGradientOffsetFromReal(double t);

class QdGraphic;

// An on-card editor of a graphic: the handles of a gradient's three points, or of every point.
class QdGraphicEditTool {
 public:
  virtual ~QdGraphicEditTool() = default;
  virtual bool mouseDown(int32_t x, int32_t y) = 0;
  virtual bool mouseMove(int32_t x, int32_t y) = 0;
  virtual bool mouseUp() = 0;
  virtual void draw(QdDrawContext *dc, const QdRectangle &dirty) = 0;
  // The handle under the point, -1 for none.
  virtual int32_t hitTest(int32_t x, int32_t y) = 0;
  virtual QdRectangle getBounds() = 0;
  virtual uint32_t getKind() const = 0;
};

// The square handle around a point, of the engine's selection handle size.
QdRectangle QdGraphicHandleRect(QdPoint point);
std::unique_ptr<QdGraphicEditTool> QdGraphicEditToolCreate(QdGraphic *graphic, uint32_t mode);

// The global "slices" setting the Shift constraint reads (default 16, at least 2); start-up
// points it at the setting the commands keep.
extern const uint32_t *gGraphicSlices;

class QdGraphic : public QdControl {
 public:
  QdGraphic();
  QdGraphic(const QdGraphic &source);
  ~QdGraphic() override;

  QdChunkType getChunkType() const override { return kQdChunkTypeGraphic; }
  const char *getTypeName() const override { return "graphic"; }
  const QdPropertyTable *getPropertyTable() const override;
  bool acceptVisitor(QdObjectVisitor *visitor) override;
  QdControl *clone(bool place, uint32_t placement, bool offset) override;
  bool mouseMove(int32_t x, int32_t y) override;
  bool mouseDown(uint16_t button) override;
  bool mouseUp(uint16_t button, bool release) override;
  bool doubleUp(uint16_t button) override;
  void setRectangle(const QdRectangle &rectangle) override;
  void flipHorizontally() override;
  void flipVertically() override;
  bool draw(QdDrawContext *context, const QdRectangle &dirty, bool isolated, bool sprite) override;
  bool isInRectangle(const QdRectangle &area) override;

  // The stack-file record.
  QdIoStatus save(QdFileHandle *stream, uint32_t part, uint32_t version);
  QdIoStatus load(QdFileHandle *stream, QdStackFileReader &reader);
  // The graphic's part of the extended attributes: its flags, then the bytes that follow.
  uint32_t buildExtendedPart(std::vector<uint8_t> *r_bytes) const;
  // False when the bytes are malformed; bytes it does not know are skipped.
  bool loadExtendedPart(uint32_t partFlags, const std::vector<uint8_t> &bytes);

  uint32_t getStyle() const { return flags & kQdGraphicFlagStyle; }
  bool isPointStyle() const {
    const uint32_t s = getStyle();
    return s == kQdGraphicStylePolygon || s == kQdGraphicStyleCurve || s == kQdGraphicStyleLine;
  }
  uint32_t getCapStyle() const;
  void setCapBits(uint32_t cap);
  uint32_t getJoinStyle() const;
  void setJoinBits(uint32_t join);
  uint32_t getFillRule() const;
  void setFillRuleBits(uint32_t rule);
  QdStringRef getLabelOrName() const;

  // Geometry (graphic_draw.cpp).
  uint16_t getArrowLength() const;
  QdRectangle outsetForStroke(QdRectangle rect) const;
  QdRectangle pointArea(QdRectangle rect) const;
  // Sets the rectangle from the points for the point styles without dontResize.
  void recomputeRectangle();
  std::vector<QdPoint> getRectanglePoints() const;
  std::vector<QdPoint> getRoundRectPoints() const;
  std::vector<QdPoint> getOvalPoints() const;
  std::vector<QdPoint> getRegularPoints(QdRectangle area) const;
  // The outline of the shape: the points of the point styles, the generated outline otherwise.
  std::vector<QdPoint> getEffectivePoints();

  // Point edits.
  void setPoint(uint32_t index, int16_t x, int16_t y, bool recompute);
  // Closes every open sub-polygon of the list; false, changing nothing, when it would exceed
  // the most points a list holds.
  static bool closeSubpaths(std::vector<QdPoint> *x_points);
  bool closeSubpolygons();
  void dropRegularCache() { regularPoints.clear(); }
  // Redraws after a change of the geometry from the old rectangle.
  void geometryChanged(const QdRectangle &oldRect);
  void setEditTool(uint32_t mode);
  uint32_t getEditMode() const { return editTool ? editTool->getKind() : 0; }

  // The property bodies (graphic_properties.cpp); those that fail report through the context.
  void setLineSize(uint16_t size);
  void setPolySides(int32_t sides);
  void setAngleProperty(int32_t angle);
  void setStartAngle(int32_t angle);
  void setArcAngle(int32_t angle);
  void setMiterLimit(double limit);
  void setStyle(uint32_t style);
  uint32_t getStyleProperty() const;
  bool setDashes(const std::vector<uint32_t> &values);
  bool setPoints(std::vector<QdPoint> points, bool relative);
  std::vector<QdPoint> getPoints(bool relative, bool effective);
  bool setMarkerPoints(std::vector<QdPoint> points);
  bool setFilled(bool on);
  bool setMarkerFilled(bool on);
  void setLabel(QdStringRef text);
  // Keeps the has-label flag and the needs-UTF-16 font flag in step with the label. A save
  // builds the file's font table before any record is written, so the flag must be right by
  // then for an older file's label to be read back as it was written.
  void syncLabelFlags();
  // Gradients: role 0 fill, 1 stroke.
  QdGraphicGradient *getGradient(uint32_t role) const {
    return role == 0 ? fillGradient.get() : strokeGradient.get();
  }
  std::unique_ptr<QdGraphicGradient> &gradientSlot(uint32_t role) {
    return role == 0 ? fillGradient : strokeGradient;
  }
  // Drops the gradient's colour slot after a set and redraws.
  void gradientChanged(uint32_t role, bool changed);
  void invalidateEditTool();

  uint16_t lineSize = 1;
  uint16_t angle = 0;
  uint16_t startAngle = 0;
  uint16_t arcAngle = 360;
  uint16_t roundRadius = 15;
  uint16_t arrowSize = 3;
  uint16_t polySides = 4;
  uint16_t markerLineSize = 1;
  std::vector<uint8_t> dashes;
  std::vector<QdPoint> regularPoints;
  std::vector<QdPoint> points;
  std::vector<QdPoint> markerPoints;
  std::vector<QdPoint> referencePoints;
  QdRectangle referenceRect = {0, 0, 0, 0};
  QdAutoRef<QdStringRef> label;
  std::unique_ptr<QdGraphicGradient> fillGradient, strokeGradient;
  std::unique_ptr<QdGraphicEditTool> editTool;
  float miterLimit = 10;

 private:
  void fillPointList(QdDrawContext *dc, const QdPoint *list, size_t count);
  void strokePointList(QdDrawContext *dc, const QdPoint *list, size_t count);
  void drawArrow(QdDrawContext *dc, QdPoint from, QdPoint to);
  void drawLabel(QdDrawContext *dc, const QdRectangle &area);
  void followRectangle(QdGraphicGradient *gradient, const QdRectangle &oldRect,
                       const QdRectangle &newRect);
};

void QdGraphicRegisterRecordClass();
