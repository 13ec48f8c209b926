// The EPS control's model: its size from the bounding box and scales, the scales from a new
// size, import, copies and the mouse.
#include "engine/controls/eps.h"

#include <math.h>

#include <algorithm>

#include "engine/app/app.h"
#include "engine/controls/clip_files.h"

// Keeps an EPS control's pixel size and its scales in step through a points-per-pixel ratio shared
// by all such controls. Importing text parses the header for the box and then derives the size
// from box, scales and ratio; setting a new size runs the same relation backwards to find the
// scales. Both constructors refresh the ratio from the screen first. Mouse presses and releases
// are paired through the pressed state bit and routed by button and current tool.
double gEpsPointsPerPixelX = 0.75, gEpsPointsPerPixelY = 0.75;

namespace {

void ComputePointsPerPixel() {
  if (gScreen == nullptr) {
    gEpsPointsPerPixelX = gEpsPointsPerPixelY = 0.75;
    return;
  }
  gEpsPointsPerPixelX = QdEpsPointsPerPixel(gScreen->getWidthMm(), gScreen->getWidth());
  gEpsPointsPerPixelY = QdEpsPointsPerPixel(gScreen->getHeightMm(), gScreen->getHeight());
}

uint16_t Pixels(double value) {
  // Written as a negation so that NaN also gives 0; the cap below keeps the conversion within 16
  // bits.
  if (!(value > 0)) return 0;
  return uint16_t(std::min(value, 65535.0));
}

}  // namespace

QdEPS::QdEPS() {
  flags |= kQdEpsFlagConstructed;
  // Must precede sizeFromBox, which divides by the ratios.
  ComputePointsPerPixel();
  sizeFromBox();
}

QdEPS::QdEPS(const QdEPS &source)
    : QdControl(source),
      text(source.text),
      prolog(source.prolog),
      xScale(source.xScale),
      yScale(source.yScale),
      angle(source.angle),
      boxX(source.boxX),
      boxY(source.boxY),
      boxWidth(source.boxWidth),
      boxHeight(source.boxHeight),
      currentPage(source.currentPage),
      pageOffsets(source.pageOffsets) {
  ComputePointsPerPixel();
  // The preview is owned, so the copy needs its own clone or both destructors would delete the
  // same object. A preview that is not a control is left out.
  if (source.preview != nullptr)
    if (QdControl *picture = source.preview->asControl())
      if (QdControl *copy = picture->clone(false, 0, false)) {
        copy->parent = this;
        preview = copy;
      }
}

QdEPS::~QdEPS() {
  delete preview;
}

bool QdEPS::acceptVisitor(QdObjectVisitor *visitor) {
  return visitor->onEPS(this);
}

QdControl *QdEPS::clone(bool place, uint32_t placement, bool offset) {
  auto *copy = new QdEPS(*this);
  // A set offset overrides the placement argument, and neither matters unless place is set.
  if (place) copy->placeNew(offset ? 11 : placement, false);
  return copy;
}

void QdEPS::sizeFromBox() {
  const int32_t border = getFlag(kQdObjectFlagShowBorder) ? 2 * borderWidth : 0;
  // Writes rect directly and not through setRectangle, so the scales stay as they are. At 0.75
  // points per pixel, a box width of 612 at scale 0.5 gives 408 pixels, plus the border on both
  // sides.
  rect.width = Pixels(trunc(boxWidth * xScale / gEpsPointsPerPixelX) + border);
  rect.height = Pixels(trunc(boxHeight * yScale / gEpsPointsPerPixelY) + border);
}

void QdEPS::setRectangle(const QdRectangle &rectangle) {
  // Compared before the base call, after which rect is read as the new size. A mere move leaves
  // the scales alone.
  const bool resized = rectangle.width != rect.width || rectangle.height != rect.height;
  QdControl::setRectangle(rectangle);
  if (!resized) return;
  const int32_t border = getFlag(kQdObjectFlagShowBorder) ? 2 * borderWidth : 0;
  const double w = std::max(0, int32_t(rect.width) - border);
  const double h = std::max(0, int32_t(rect.height) - border);
  // An empty box keeps the scale it had.
  if (getFlag(kQdEpsFlagSeparateScales)) {
    if (boxWidth != 0) xScale = w * gEpsPointsPerPixelX / boxWidth;
    if (boxHeight != 0) yScale = h * gEpsPointsPerPixelY / boxHeight;
    return;
  }
  // Cross-multiplied to compare proportions without dividing by an empty box. The tighter side
  // sets the one scale: for a 612 by 792 box in 600 by 528 pixels the height decides, and 528 *
  // 0.75 / 792 gives 0.5.
  if (w * boxHeight >= h * boxWidth) {
    if (boxHeight != 0) xScale = yScale = h * gEpsPointsPerPixelX / boxHeight;
  } else if (boxWidth != 0) {
    xScale = yScale = w * gEpsPointsPerPixelX / boxWidth;
  }
}

void QdEPS::parseHeader() {
  QdEpsHeader header;
  QdEpsParseHeader(text.data(), text.size(), &header);
  // Replaced only after parsing, which reads the old bytes; the page offsets refer to this new
  // text, so the two must change together.
  text = std::move(header.text);
  boxX = header.boxX;
  boxY = header.boxY;
  boxWidth = header.boxWidth;
  boxHeight = header.boxHeight;
  pageOffsets = std::move(header.pages);
}

bool QdEPS::importFromStream(QdStringRef path, QdFileHandle *stream) {
  std::vector<uint8_t> bytes;
  if (!QdClipReadWholeStream(stream, &bytes)) return false;
  text = std::move(bytes);
  QdAutoRef<QdNameRef> name;
  // When no name can be made, the control keeps its name and the import goes on.
  if (QdClipCreateNameFromPath(path, &name)) setNameRef(name);
  parseHeader();
  sizeFromBox();
  return true;
}

bool QdEPS::mouseDown(uint16_t button) {
  if ((state & kQdObjectStatePressed) != 0) return false;
  state |= kQdObjectStatePressed;
  if (button != 1) {
    QdObjectSendMessageWithCString(this, gNameMouseDown, button == 2 ? "2" : "3");
    return true;
  }
  const uint32_t tool = getEffectiveTool();
  if (tool == kQdToolNumberBrowse) {
    QdObjectSendMessageWithCString(this, gNameMouseDown, "1");
  } else if (tool == kQdToolNumberPointer) {
    startEditDrag(true);
  } else if (tool != kQdToolNumberHelp) {
    // Undoes the press, so that the matching mouseUp returns false as well. With the help tool the
    // press is kept and the message waits for the release.
    state &= ~kQdObjectStatePressed;
    return false;
  }
  return true;
}

bool QdEPS::mouseUp(uint16_t button, bool release) {
  if ((state & kQdObjectStatePressed) == 0) return false;
  state &= ~kQdObjectStatePressed;
  // The pointer is tested as a one-pixel rectangle; a release outside sends the release message
  // instead of the up message.
  const bool outside = release || !isInRectangle(QdRectangle{lastMouseX, lastMouseY, 1, 1});
  QdNameRef ending = outside ? gNameMouseRelease : gNameMouseUp;
  if (button != 1) {
    QdObjectSendMessageWithCString(this, ending, button == 2 ? "2" : "3");
    return true;
  }
  // The tool is read again here, so the ending follows the tool in force now, not the one at the
  // press.
  const uint32_t tool = getEffectiveTool();
  if (tool == kQdToolNumberBrowse)
    QdObjectSendMessageWithCString(this, ending, "1");
  else if (tool == kQdToolNumberHelp)
    QdObjectSendMessage(this, gNameHelp);
  else if (tool == kQdToolNumberPointer)
    finishEditDrag(true, release);
  else
    return false;
  return true;
}
