// The engine's drawing context: the one interface through which cards, controls and the stack
// draw. The order of the operations is shared with every implementation (the graphics context
// here, the print recorder elsewhere): a position in the list means the same operation with the
// same arguments in each of them.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"
#include "engine/render/ink.h"
#include "foundation/api/base.h"
#include "graphics/graphics.h"

// Declares the abstract interface for drawing, with the small records its calls take. A caller
// sets state such as clip, origin, ink, colours and line attributes, then issues drawing calls
// that use whatever is current, and brackets temporary changes with save and restore. Layers are
// opened by one of the two begin calls and closed by end. Rectangles and points are in the
// engine's integer units, while text may start at a fractional x.
class QdPattern;
class QdFont;
struct QdPath;
struct QdGradientFill;
struct QdImageDescriptor;
struct QdThemePart;

// A run of UTF-16 units within a text.
struct QdTextRange {
  // Counted from the start of the text, so the whole text is the range 0 with its full length.
  uint32_t start;
  uint32_t length;
};

// Both ends of one separate line. Two of them, (0,0)-(10,0) and (0,5)-(10,5), give two parallel
// lines with nothing joining them.
struct QdSegment {
  int16_t x1, y1, x2, y2;
};

// The trailing numbers are the positions, so a new operation belongs at the end and the reserved
// entries have to stay: without reserved6, save would move from 7 to 6 and everything after it
// would shift too.
class QdDrawContext {
 public:
  virtual ~QdDrawContext() = default;                                                // 0
  virtual void begin(bool isolated) = 0;                                              // 1
  // Takes the place of begin for a layer with effects and needs its own end. The shape is the
  // rectangle the effects apply to.
  virtual bool beginWithEffects(const QdBitmapEffects *effects, QdRectangle shape) = 0;  // 2
  virtual void end() = 0;                                                             // 3
  virtual int32_t getType() = 0;                                                      // 4
  virtual bool isRasterContext() = 0;                                                 // 5
  virtual void reserved6() = 0;                                                       // 6
  virtual void save() = 0;                                                            // 7
  virtual void restore() = 0;                                                         // 8
  virtual void clipToRect(QdRectangle rect) = 0;                                      // 9
  // The graphics context widens this rectangle to whole device pixels when the transform calls for
  // it; clipToRect passes its rectangle on as it is.
  virtual void setClipToRect(QdRectangle rect) = 0;                                   // 10
  // Whole units only: the graphics context rounds a fractional clip outwards, so the answer can be
  // a little larger than the real clip.
  virtual QdRectangle getClip() = 0;                                                  // 11
  virtual void clearClip() = 0;                                                       // 12
  // In the graphics context this moves the current coordinates, so calls add up: 10 and then 5
  // puts the origin at 15. clearOrigin resets the transform.
  virtual void setOrigin(int16_t x, int16_t y) = 0;                                   // 13
  virtual void clearOrigin() = 0;                                                     // 14
  virtual void setQuality(uint8_t quality) = 0;                                       // 15
  virtual void setFunction(uint8_t ink) = 0;                                          // 16
  virtual uint8_t getFunction() = 0;                                                  // 17
  virtual void setOpacity(uint8_t opacity) = 0;                                       // 18
  virtual uint8_t getOpacity() = 0;                                                   // 19
  virtual void setForeground(QdColor color) = 0;                                      // 20
  virtual void setBackground(QdColor color) = 0;                                      // 21
  virtual void setDashes(uint16_t phase, const uint8_t *lengths, uint16_t count) = 0;  // 22
  virtual void setFillStyle(uint16_t style, QdPattern *pattern, int16_t x, int16_t y) = 0;  // 23
  // The graphics context lends its pattern without adding a reference. A caller that wants to set
  // another style and later put this one back must retain the pattern meanwhile.
  virtual void getFillStyle(uint16_t &r_style, QdPattern *&r_pattern, int16_t &r_x,
                            int16_t &r_y) = 0;                                        // 24
  // Style 0 is solid and 1 uses the dashes from setDashes. Caps are 1 butt, 2 round, 3 square;
  // joins are 0 round, 1 miter, 2 bevel.
  virtual void setLineAttributes(uint16_t width, uint16_t style, uint16_t cap,
                                 uint16_t join) = 0;                                  // 25
  virtual void getLineAttributes(uint16_t &r_width, uint16_t &r_style, uint16_t &r_cap,
                                 uint16_t &r_join) = 0;                               // 26
  virtual void setMiterLimit(double limit) = 0;                                       // 27
  virtual void getMiterLimit(double &r_limit) = 0;                                    // 28
  virtual void setGradient(const QdGradientFill *gradient) = 0;                       // 29
  virtual void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) = 0;          // 30
  virtual void drawLines(const QdPoint *points, uint16_t count, bool closed) = 0;     // 31
  virtual void drawSegments(const QdSegment *segments, uint16_t count) = 0;           // 32
  // With imageText the graphics context first fills the text's box with the background colour. y
  // is the baseline, not the top.
  virtual void drawText(float x, int16_t y, QdStringRef text, QdFont *font, bool imageText,
                        uint32_t pieced, uint32_t rightToLeft) = 0;                   // 33
  virtual void drawTextChars(float x, int16_t y, QdStringRef text, QdTextRange range,
                             QdFont *font, bool imageText, uint32_t pieced,
                             uint32_t rightToLeft) = 0;                               // 34
  // With inside set, the outline is pulled in by half the line width so that it stays within the
  // rectangle.
  virtual void drawRect(QdRectangle rect, bool inside) = 0;                           // 35
  virtual void fillRect(QdRectangle rect, bool inside) = 0;                           // 36
  virtual void fillRects(const QdRectangle *rects, uint16_t count) = 0;               // 37
  virtual void fillPolygon(const QdPoint *points, uint16_t count) = 0;                // 38
  virtual void drawRoundRect(QdRectangle rect, uint16_t corner, bool inside) = 0;     // 39
  virtual void fillRoundRect(QdRectangle rect, uint16_t corner, bool inside) = 0;     // 40
  virtual void drawArc(QdRectangle rect, uint16_t start, uint16_t angle, bool inside) = 0;  // 41
  // Outlines the same sector that fillArc fills, whereas drawArc strokes the curve alone.
  virtual void drawSegment(QdRectangle rect, uint16_t start, uint16_t angle,
                           bool inside) = 0;                                          // 42
  virtual void fillArc(QdRectangle rect, uint16_t start, uint16_t angle, bool inside) = 0;  // 43
  virtual void drawPath(const QdPath *path) = 0;                                      // 44
  virtual void fillPath(const QdPath *path, bool evenOdd) = 0;                        // 45
  virtual void drawRawData(const void *data, uint32_t length, bool copy, QdRectangle area,
                           QdRectangle clip) = 0;                                     // 46
  virtual void reserved47() = 0;                                                      // 47
  virtual void drawImage(const QdImageDescriptor &image, int16_t sx, int16_t sy, uint16_t sw,
                         uint16_t sh, int16_t dx, int16_t dy) = 0;                    // 48
  virtual void drawLink(QdStringRef url, QdRectangle area) = 0;                       // 49
  virtual void reserved50() = 0;                                                      // 50
  virtual int32_t drawTheme(uint32_t kind, const QdThemePart &part) = 0;             // 51
  // Lends the gcontext for direct drawing. A successful lock must be matched by unlockGContext,
  // which in the graphics context also undoes state changes made in between.
  virtual bool lockGContext(QdGContextRef &r_context) = 0;                            // 52
  virtual void unlockGContext(QdGContextRef context) = 0;                             // 53
  virtual QdGAffineTransform getDeviceTransform() = 0;                                // 54
  virtual uintptr_t reserved55() = 0;                                                 // 55
  virtual void reserved56() = 0;                                                      // 56
  virtual uint32_t getDepth() = 0;                                                    // 57
  virtual QdColor getBlack() = 0;                                                     // 58
  virtual QdColor getWhite() = 0;                                                     // 59
  virtual QdColor getGray() = 0;                                                      // 60
  virtual QdColor getBackgroundGray() = 0;                                            // 61
};
