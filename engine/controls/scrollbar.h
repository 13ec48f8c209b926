// QdScrollbar, the scroll bar, slider ("scale") and progress bar control: its value model on a
// range that may run backwards, the mouse, key and timer behaviour that moves the thumb and the
// messages it sends (scrollbar.cpp), the thumb and value-area geometry (scrollbar_geometry.cpp),
// its drawing through the native theme or in the emulated looks (scrollbar_draw.cpp),
// its script properties (scrollbar_properties.cpp) and its stack-file record, tag 15
// (scrollbar_record.cpp).
#pragma once

#include <stdint.h>

#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/stack/stack.h"

// Persistent flags of scroll bars, beside the common ones. Bit 0 of the orientation bits is set
// for a horizontal bar.
enum : uint32_t {
  kQdScrollbarFlagOrientation = 0x7,
  kQdScrollbarFlagValuesSet = 0x4000,
  kQdScrollbarFlagScale = 0x8000,
  kQdScrollbarFlagRangeSet = 0x10000,
  kQdScrollbarFlagShowValue = 0x20000,
  kQdScrollbarFlagProgress = 0x40000,
};

// Runtime state bits of scroll bars.
enum : uint32_t {
  kQdScrollbarStateDragging = 0x2000,
};

enum : uint32_t {
  kQdScrollbarStylePlain = 0,
  kQdScrollbarStyleScale = 1,
  kQdScrollbarStyleProgress = 2,
};

// What the press in progress does; one press auto-repeats at a time, engine-wide.
enum : uint8_t {
  kQdScrollModeNone = 0,
  kQdScrollModeBeginning = 1,
  kQdScrollModeEnd = 2,
  kQdScrollModeLineDec = 3,
  kQdScrollModeLineInc = 4,
  kQdScrollModePageDec = 5,
  kQdScrollModePageInc = 6,
};

// The theme's widget types of the three looks: arrows only, a full bar, progress and scale.
enum : uint32_t {
  kQdScrollbarWidgetArrows = 19,
  kQdScrollbarWidgetFull = 24,
  kQdScrollbarWidgetProgress = 44,
  kQdScrollbarWidgetScale = 49,
};

// The execution error of a start or end value that is not a number.
constexpr uint16_t kQdExecErrorScrollbarBadValue = 354;

// The scroll mode of the press in progress, shared by every scroll bar.
extern uint8_t gScrollMode;

class QdScrollbar : public QdControl {
 public:
  QdScrollbar();
  // A copy keeps every value and text, but no owner and is not embedded.
  QdScrollbar(const QdScrollbar &source);
  ~QdScrollbar() override;

  QdChunkType getChunkType() const override { return kQdChunkTypeScrollbar; }
  const char *getTypeName() const override { return "scrollbar"; }
  const QdPropertyTable *getPropertyTable() const override;
  bool acceptVisitor(QdObjectVisitor *visitor) override;
  QdControl *clone(bool place, uint32_t placement, bool offset) override;
  uint32_t open() override;
  bool keyDown(QdStringRef text, uint32_t key) override;
  bool mouseDown(uint16_t button) override;
  bool mouseUp(uint16_t button, bool release) override;
  bool mouseMove(int32_t x, int32_t y) override;
  bool doubleDown(uint16_t button) override;
  bool doubleUp(uint16_t button) override;
  void releaseMouseFocus() override;
  bool takeTimerMessage(QdNameRef message, QdAutoRef<QdProperListRef> &x_parameters) override;
  void setRectangle(const QdRectangle &rectangle) override;
  uint32_t getThemeControlType() const override;
  // Drawing in the emulated looks (scrollbar_draw.cpp).
  bool draw(QdDrawContext *context, const QdRectangle &dirty, bool isolated, bool sprite) override;

  // The stack-file record.
  QdIoStatus save(QdFileHandle *stream, uint32_t part, uint32_t version);
  QdIoStatus load(QdFileHandle *stream, QdStackFileReader &reader);

  // The one way the user moves the thumb: clamps the value into the range, redraws and sends
  // the message with the formatted position (and "scrollbarDrag" after it when the message
  // was passed or not handled). False when the scroll bar went away while its message ran.
  bool moveThumbAndNotify(double value, QdNameRef message);
  // Stores a position and redraws, without messages.
  void setThumbPosition(double value);
  double getThumbPosition() const { return thumbPosition; }
  // For a field's or group's own scroll bars: position, thumb and page size, line step and
  // end; the start becomes 0.
  void configure(double position, double size, double line, double end);
  // Grows or shrinks the rectangle across the bar by the change on each side.
  void setBorderWidth(uint8_t width);
  void resetRange();
  void setOwner(QdControl *control) { owner = control; }
  QdControl *getOwner() const { return owner; }
  void setEmbedded(bool on) { embedded = on; }
  bool isEmbedded() const { return embedded; }
  void redraw();

  bool isHorizontal() const { return (flags & kQdScrollbarFlagOrientation) != 0; }
  bool isScale() const { return getFlag(kQdScrollbarFlagScale); }
  bool isProgress() const { return getFlag(kQdScrollbarFlagProgress); }
  // Geometry (scrollbar_geometry.cpp) in card coordinates.
  QdRectangle getThumbRect(double value) const;
  QdRectangle getBarRect() const;
  // The size of the bar across, less the value area when the value is shown.
  void layoutValueArea();
  uint32_t getWidgetType() const;
  // Whether the thumb covers the whole range of a plain bar, which then shows disabled.
  bool thumbCoversRange() const;
  // Sets the values-set flag, and relays out and redraws an open bar when asked.
  void markValuesChanged(bool redrawNow);

  // The property bodies (scrollbar_properties.cpp).
  uint32_t getStyle() const;
  void setStyle(uint32_t style);
  void setThumbSize(double size);
  bool getThumbPositionProperty(double *r_value) const;
  void setThumbPositionProperty(double value);
  void setLineIncrement(double value);
  void setPageIncrement(double value);
  bool getNumberFormat(QdStringRef *r_text) const;
  void setNumberFormat(QdStringRef text);
  // False with error 354 for a text that is not a number.
  bool setRangeEnd(bool end, QdStringRef text);
  void setShowValue(bool on);
  // The number n of a scale's tick steps (n - 1 short ticks between two long ones); 0 when the
  // page increment is no larger than the line increment.
  int32_t getTickCount() const;
  // How much of an extent a progress bar fills; 0 over an empty range.
  int32_t getProgressLength(int32_t extent) const;

  // The position as the number format writes it: the text scripts and messages see.
  bool createPositionText(QdStringRef *r_text) const;

  double thumbPosition = 0;
  double thumbSize = 8192;
  double lineIncrement = 512;
  double pageIncrement = 8192;
  int16_t barThickness = 0;
  uint16_t formatWidth = 0;
  uint16_t formatTrailing = 0;
  uint16_t formatForced = 0;
  QdAutoRef<QdStringRef> startValueText;
  QdAutoRef<QdStringRef> endValueText;
  double startValue = 0;
  double endValue = 65535;
  uint8_t hoverPart = 0;

 private:
  // Which part of the bar a point along it is over, as a scroll mode (0: the thumb).
  uint8_t hitPart(int32_t along) const;
  // One step of a held arrow or page; false when the scroll bar went away.
  bool stepHeld();
  // The value a button-2 press centres the thumb on.
  double valueAtMouse(int32_t along) const;
  bool inBrowseTool();
  // Draws the bar through the native theme; false when there is none or it declines.
  bool drawThemed(QdDrawContext *dc);
  void drawValue(QdDrawContext *dc, const QdRectangle &thumb);
  void drawTicks(QdDrawContext *dc, const QdRectangle &thumb);
  void drawScale(QdDrawContext *dc, const QdRectangle &thumb, bool inactive);
  void drawProgressBlocks(QdDrawContext *dc, const QdRectangle &area, int32_t end);

  bool embedded = false;
  QdControl *owner = nullptr;
  // A redraw asked for since the bar last drew, and its rectangle: until the bar draws, the
  // same area is already marked, so a drag's many moves mark it once.
  bool redrawAsked = false;
  QdRectangle redrawAskedRect = {0, 0, 0, 0};
  // Where the mouse was along the bar when the drag began.
  int32_t dragStartAlong = 0;
  // The drag's track, measured at its first move.
  int32_t dragTrack[3] = {0, 0, 0};
  bool dragTrackKnown = false;
};

// Scales a value to the record's 16 bits: converted in 64 bits, the low 16 bits kept, NaN 0.
uint16_t QdScrollbarStoredValue(double value);

// The scroll bar's record class, registered at start-up.
void QdScrollbarRegisterRecordClass();
// Gives fields and groups their embedded scroll bars (scrollbar_embedding.cpp).
void QdScrollbarInstallEmbeddingServices();
