// QdEPS, the control that holds an Encapsulated PostScript document: its text, bounding box,
// scales, page offsets and an optional preview picture. Its size follows the box, the scale and
// the screen's points per pixel, and a new size sets the scale (eps.cpp); the header parser
// finds the box and the pages of imported text (eps_header.cpp); its stack-file record is tag 19
// (eps_record.cpp). The text is kept and saved, not rendered.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/stack/stack.h"

enum : uint32_t {
  kQdEpsFlagPreview = 0x4000,
  kQdEpsFlagConstructed = 0x8000,
  kQdEpsFlagSeparateScales = 0x10000,
};

// What the header parser finds in PostScript text.
struct QdEpsHeader {
  // The PostScript text itself: a DOS binary file's PostScript section, less any preview.
  std::vector<uint8_t> text;
  int16_t boxX = 0, boxY = 0;
  uint16_t boxWidth = 612, boxHeight = 792;
  // Offsets in `text` of each page comment, just after its newline.
  std::vector<uint32_t> pages;
};

// Parses the bytes of an EPS file; never fails: what it cannot find keeps its default.
void QdEpsParseHeader(const uint8_t *bytes, size_t count, QdEpsHeader *r_header);

// Points per pixel of the screen, from its size in millimetres and pixels; 0.75 (96 dots per
// inch) when the screen gives no size.
double QdEpsPointsPerPixel(uint32_t millimetres, uint32_t pixels);

class QdEPS : public QdControl {
 public:
  QdEPS();
  QdEPS(const QdEPS &source);
  ~QdEPS() override;

  QdChunkType getChunkType() const override { return kQdChunkTypeEps; }
  const char *getTypeName() const override { return "EPS"; }
  bool acceptVisitor(QdObjectVisitor *visitor) override;
  QdControl *clone(bool place, uint32_t placement, bool offset) override;
  bool mouseDown(uint16_t button) override;
  bool mouseUp(uint16_t button, bool release) override;
  void setRectangle(const QdRectangle &rectangle) override;
  bool draw(QdDrawContext *context, const QdRectangle &dirty, bool isolated, bool sprite) override;

  QdIoStatus save(QdFileHandle *stream, uint32_t part, uint32_t version);
  QdIoStatus load(QdFileHandle *stream, QdStackFileReader &reader);

  // Reads the whole stream as the document, names the control after the path's last part,
  // parses the header and sizes the control; false, changing nothing, when the stream fails.
  bool importFromStream(QdStringRef path, QdFileHandle *stream);
  void parseHeader();
  // The size the box takes at the scales on this screen, with the border.
  void sizeFromBox();

  std::vector<uint8_t> text;
  std::string prolog;
  double xScale = 0.5, yScale = 0.5;
  int16_t angle = 0;
  int16_t boxX = 0, boxY = 0;
  uint16_t boxWidth = 612, boxHeight = 792;
  uint16_t currentPage = 1;
  std::vector<uint32_t> pageOffsets;
  // Owned; an image control once a library registers one.
  QdObject *preview = nullptr;
};

// The points per pixel every EPS control uses, recomputed when one is made.
extern double gEpsPointsPerPixelX, gEpsPointsPerPixelY;

void QdEpsRegisterRecordClass();
