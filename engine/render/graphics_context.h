// The drawing context over a graphics-library context: engine coordinates and colours become
// float geometry, one-pixel lines sit on pixel centres, inks become blend modes, and fill
// patterns, dashes, gradients and bitmap effects become paints and layer effects.
#pragma once

#include "engine/render/draw_context.h"

// Integer bounds of the rectangle, limited to the ranges of the engine's rectangle.
QdRectangle QdRectangleFromGRectangle(QdGRectangle rect);

// The blend mode that draws an ink (the low byte of the value).
uint32_t QdInkToBlendMode(uint32_t ink);

// Puts the engine's drawing interface over one graphics-library context. State kept in the fields
// answers the getters, so getFunction returns the ink that was stored and not a blend mode. Some
// interface calls have empty bodies here, clearClip, drawRawData and drawLink among them, and
// calling them changes neither the fields nor the context.
class QdGraphicsContext : public QdDrawContext {
 public:
  // Being explicit, it keeps a bare context reference from turning silently into a whole drawing
  // context when one is passed where the other is expected.
  explicit QdGraphicsContext(QdGContextRef gcontext);
  QdGraphicsContext(int32_t width, int32_t height, bool hasAlpha);
  QdGraphicsContext(int32_t width, int32_t height, uint32_t stride, void *pixels, bool hasAlpha);
  ~QdGraphicsContext() override;

  void begin(bool isolated) override;
  bool beginWithEffects(const QdBitmapEffects *effects, QdRectangle shape) override;
  void end() override;
  // The base answer; QdSnapshotGraphicsContext overrides it, so a test for 0 leaves snapshots out
  // although they draw the same way.
  int32_t getType() override { return 0; }
  bool isRasterContext() override { return true; }
  void reserved6() override {}
  void save() override;
  void restore() override;
  void clipToRect(QdRectangle rect) override;
  void setClipToRect(QdRectangle rect) override;
  QdRectangle getClip() override;
  // The clip in force before this call is still in force after it.
  void clearClip() override {}
  void setOrigin(int16_t x, int16_t y) override;
  void clearOrigin() override;
  void setQuality(uint8_t quality) override;
  void setFunction(uint8_t ink) override;
  uint8_t getFunction() override { return ink; }
  void setOpacity(uint8_t value) override;
  uint8_t getOpacity() override { return opacity; }
  void setForeground(QdColor color) override;
  // Only stores the colour; nothing is passed to the graphics library at this point, unlike a
  // setter that has to act on the context at once.
  void setBackground(QdColor color) override { background = color; }
  void setDashes(uint16_t phase, const uint8_t *lengths, uint16_t count) override;
  void setFillStyle(uint16_t style, QdPattern *pattern, int16_t x, int16_t y) override;
  void getFillStyle(uint16_t &r_style, QdPattern *&r_pattern, int16_t &r_x,
                    int16_t &r_y) override;
  void setLineAttributes(uint16_t width, uint16_t style, uint16_t cap, uint16_t join) override;
  void getLineAttributes(uint16_t &r_width, uint16_t &r_style, uint16_t &r_cap,
                         uint16_t &r_join) override;
  void setMiterLimit(double limit) override;
  void getMiterLimit(double &r_limit) override { r_limit = miterLimit; }
  void setGradient(const QdGradientFill *gradient) override;
  // Coordinates are signed 16-bit, so a wider value is narrowed at the call, before this class
  // sees it; the caller must keep to -32768..32767.
  void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) override;
  void drawLines(const QdPoint *points, uint16_t count, bool closed) override;
  void drawSegments(const QdSegment *segments, uint16_t count) override;
  void drawText(float x, int16_t y, QdStringRef text, QdFont *font, bool imageText,
                uint32_t pieced, uint32_t rightToLeft) override;
  void drawTextChars(float x, int16_t y, QdStringRef text, QdTextRange range, QdFont *font,
                     bool imageText, uint32_t pieced, uint32_t rightToLeft) override;
  void drawRect(QdRectangle rect, bool inside) override;
  void fillRect(QdRectangle rect, bool inside) override;
  void fillRects(const QdRectangle *rects, uint16_t count) override;
  void fillPolygon(const QdPoint *points, uint16_t count) override;
  void drawRoundRect(QdRectangle rect, uint16_t corner, bool inside) override;
  void fillRoundRect(QdRectangle rect, uint16_t corner, bool inside) override;
  void drawArc(QdRectangle rect, uint16_t start, uint16_t angle, bool inside) override;
  void drawSegment(QdRectangle rect, uint16_t start, uint16_t angle, bool inside) override;
  void fillArc(QdRectangle rect, uint16_t start, uint16_t angle, bool inside) override;
  void drawPath(const QdPath *path) override;
  void fillPath(const QdPath *path, bool evenOdd) override;
  void drawRawData(const void *data, uint32_t length, bool copy, QdRectangle area,
                   QdRectangle clip) override {}
  void reserved47() override {}
  // Places the whole image at (dx - sx, dy - sy): source corner (10, 0) drawn at (50, 20) puts the
  // image's corner at (40, 20). The clip to sw by sh applies only when sx or sy is not 0, and
  // nine-slice drawing ignores the size altogether. A null image draws nothing.
  void drawImage(const QdImageDescriptor &image, int16_t sx, int16_t sy, uint16_t sw,
                 uint16_t sh, int16_t dx, int16_t dy) override;
  void drawLink(QdStringRef url, QdRectangle area) override {}
  void reserved50() override {}
  int32_t drawTheme(uint32_t kind, const QdThemePart &part) override;
  bool lockGContext(QdGContextRef &r_context) override;
  void unlockGContext(QdGContextRef context) override;
  QdGAffineTransform getDeviceTransform() override;
  uintptr_t reserved55() override { return 0; }
  void reserved56() override {}
  uint32_t getDepth() override { return 32; }
  QdColor getBlack() override { return {0, 0, 0}; }
  QdColor getWhite() override { return {0xffff, 0xffff, 0xffff}; }
  // Channels are 16-bit with the byte repeated: 0x8080 is 0x80 * 257, just as 0xffff is 0xff *
  // 257, so the high byte alone gives the 8-bit value.
  QdColor getGray() override { return {0x8080, 0x8080, 0x8080}; }
  QdColor getBackgroundGray() override { return {0xc0c0, 0xc0c0, 0xc0c0}; }

  // Lends the reference without retaining it, so the caller must not release it on the strength of
  // this call.
  QdGContextRef getGContext() const { return gcontext; }

 private:
  void initialize();
  // The rectangle inset for a shape with an inside flag; stroking shapes always inset.
  QdGRectangle insetRectangle(QdRectangle rect, bool inside, bool stroking) const;

  QdGContextRef gcontext = nullptr;
  QdColor background = {0, 0, 0};
  uint8_t ink = kQdInkSrcCopy;
  // Runs from 0 to 255; the starting 255 leaves paint at full strength.
  uint8_t opacity = 255;
  int16_t patternOriginX = 0, patternOriginY = 0;
  // May be null, which QdPatternRetain, QdPatternRelease and QdPatternLockForContextTransform all
  // accept.
  QdPattern *pattern = nullptr;
  uint16_t fillStyle = 0;
  uint16_t lineWidth = 0;
  uint16_t lineStyle = 0;
  uint16_t capStyle = 1;
  uint16_t joinStyle = 2;
  double miterLimit = 0;
  float dashPhase = 0;
  // The array carries no length of its own, so it must change together with dashCount: null goes
  // with 0. Its elements are floats while setDashes receives bytes, so lengths have to be
  // converted one by one.
  float *dashLengths = nullptr;
  uint32_t dashCount = 0;
  bool unalignedTransform = false;
};

// The same drawing, answering 1 as its type: an object rendering itself into a bitmap.
class QdSnapshotGraphicsContext : public QdGraphicsContext {
 public:
  using QdGraphicsContext::QdGraphicsContext;
  // The one override: constructors, state and drawing are inherited, so a change to the base class
  // changes snapshots too.
  int32_t getType() override { return 1; }
};
