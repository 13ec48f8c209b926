// The recording drawing context a print device hands each card: every drawing call becomes a
// mark in memory. When the card is drawn, the device renders the recording: marks it can draw
// itself go straight to it, and the others are replayed into a raster it provides (four pixels
// per point) and placed on the page as pixels.
#pragma once

#include <vector>

#include "engine/print/meta_arena.h"
#include "engine/print/meta_marks.h"

// Pixels per point in every raster a device provides.
constexpr int32_t kQdMetaRasterScale = 4;

class QdMetaContext : public QdDrawContext {
 public:
  explicit QdMetaContext(QdRectangle clip);
  ~QdMetaContext() override;

  void begin(bool force) override;
  bool beginWithEffects(const QdBitmapEffects *effects, QdRectangle area) override;
  void end() override;
  int32_t getType() override { return 2; }
  bool isRasterContext() override { return false; }
  void reserved6() override {}
  void save() override;
  void restore() override;
  void clipToRect(QdRectangle rect) override;
  void setClipToRect(QdRectangle rect) override { clip = rect; }
  QdRectangle getClip() override { return clip; }
  void clearClip() override;
  void setOrigin(int16_t x, int16_t y) override {}
  void clearOrigin() override {}
  void setQuality(uint8_t quality) override {}
  void setFunction(uint8_t value) override { ink = value; }
  uint8_t getFunction() override { return ink; }
  void setOpacity(uint8_t value) override { opacity = value; }
  uint8_t getOpacity() override { return opacity; }
  void setForeground(QdColor color) override;
  void setBackground(QdColor color) override;
  void setDashes(uint16_t offset, const uint8_t *lengths, uint16_t count) override;
  void setFillStyle(uint16_t style, QdPattern *pattern, int16_t x, int16_t y) override;
  void getFillStyle(uint16_t &r_style, QdPattern *&r_pattern, int16_t &r_x,
                    int16_t &r_y) override;
  void setLineAttributes(uint16_t width, uint16_t style, uint16_t cap, uint16_t join) override;
  void getLineAttributes(uint16_t &r_width, uint16_t &r_style, uint16_t &r_cap,
                         uint16_t &r_join) override;
  void setMiterLimit(double limit) override;
  void getMiterLimit(double &r_limit) override;
  void setGradient(const QdGradientFill *gradient) override;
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
  void drawRawData(const void *data, uint32_t length, bool copy, QdRectangle first,
                   QdRectangle second) override;
  void reserved47() override {}
  void drawImage(const QdImageDescriptor &image, int16_t sx, int16_t sy, uint16_t sw,
                 uint16_t sh, int16_t dx, int16_t dy) override;
  void drawLink(QdStringRef url, QdRectangle area) override;
  void reserved50() override {}
  int32_t drawTheme(uint32_t kind, const QdThemePart &part) override;
  bool lockGContext(QdGContextRef &r_context) override;
  void unlockGContext(QdGContextRef context) override;
  QdGAffineTransform getDeviceTransform() override { return {1, 0, 0, 1, 0, 0}; }
  uintptr_t reserved55() override { return 0; }
  void reserved56() override {}
  uint32_t getDepth() override { return 32; }
  QdColor getBlack() override { return {0, 0, 0}; }
  QdColor getWhite() override { return {0xffff, 0xffff, 0xffff}; }
  QdColor getGray() override { return {0x8080, 0x8080, 0x8080}; }
  QdColor getBackgroundGray() override { return {0xc0c0, 0xc0c0, 0xc0c0}; }

  // What the device does, after the drawing operations.
  virtual bool canRender(QdMetaMark *mark) = 0;
  virtual void renderMark(QdMetaMark *mark) = 0;
  // A context on a raster of the area at kQdMetaRasterScale pixels per point, in card
  // coordinates; false when none can be made.
  virtual bool beginRaster(QdRectangle area, QdGContextRef &r_context) = 0;
  // Puts the pixels drawn since beginRaster on the page and frees the raster.
  virtual void endRaster(QdGRegionRef coverage) = 0;

  void render();
  void renderGroup(QdMetaGroupMark *group);
  // Replays one mark into any drawing context; true once the stop mark has been drawn.
  static bool renderMarkInto(QdDrawContext *target, QdMetaMark *mark, QdMetaMark *stop,
                             QdRectangle area);

  QdMetaGroupMark *getRoot() const { return root; }
  const QdMetaArena &getArena() const { return arena; }

 private:
  struct GroupNode {
    uint32_t nesting;
    QdMetaGroupMark *group;
  };

  void *newMark(uint32_t kind, size_t size);
  void append(QdMetaMark *mark);
  QdMetaStrokeRecord *strokeForChange();
  QdMetaFillRecord *fillForChange(bool background);
  // Attaches the current records a stroked, filled or text mark refers to.
  bool attachStroke(QdMetaMark *mark);
  bool attachFill(QdMetaMark *mark);
  QdMetaGroupMark *pushGroup();
  void shapeMark(uint32_t kind, QdRectangle rect, uint16_t radius, int16_t start,
                 int16_t angle, uint8_t flags, bool stroked, bool inside);
  void polygonMark(const QdPoint *points, uint16_t count, bool closed, bool stroked);
  void pathMark(const QdPath *path, bool stroked, bool evenOdd);
  QdBitmapEffects *currentEffects() const;

  uint8_t ink = kQdInkSrcCopy;
  uint8_t opacity = 255;
  QdRectangle clip;
  QdMetaStrokeRecord *stroke = nullptr;
  QdMetaFillRecord *foreground = nullptr;
  QdMetaFillRecord *background = nullptr;
  QdMetaImageMark *images = nullptr;
  // The text marks, newest first, each holding its font until the recording goes.
  QdMetaTextMark *texts = nullptr;
  bool strokeUsed = false, foregroundUsed = false, backgroundUsed = false;
  std::vector<GroupNode> groups;
  std::vector<QdRectangle> savedClips;
  QdMetaFillRecord *foregroundRecords = nullptr;
  QdMetaFillRecord *backgroundRecords = nullptr;
  QdMetaGroupMark *root = nullptr;
  QdMetaArena arena;
};
