// The vector interface between the custom printer and the PDF writer: records passed to each
// operation (valid only during the call) and the writer object's operations. Coordinates are
// page points; paths use the writer's own command codes.
#pragma once

#include <stdint.h>

enum : uint32_t {
  kQdPrintPathEnd = 0,
  kQdPrintPathClose = 1,
  kQdPrintPathMove = 2,
  kQdPrintPathLine = 3,
  kQdPrintPathCubic = 4,
  kQdPrintPathQuadratic = 5,
};

enum : uint32_t { kQdPrintCapButt = 0, kQdPrintCapRound = 1, kQdPrintCapSquare = 2 };
enum : uint32_t { kQdPrintJoinBevel = 0, kQdPrintJoinRound = 1, kQdPrintJoinMiter = 2 };

enum : uint32_t {
  kQdPrintPaintNone = 0,
  kQdPrintPaintSolid = 1,
  kQdPrintPaintPattern = 2,
  kQdPrintPaintGradient = 3,
};

// Gradient kinds; the engine's kinds 3 to 9 are 1 to 7.
enum : uint32_t {
  kQdPrintGradientLinear = 1,
  kQdPrintGradientRadial = 2,
};

enum : uint32_t {
  kQdPrintImageOpaque = 1,
  kQdPrintImageMasked = 2,
  kQdPrintImageTranslucent = 3,
  kQdPrintImageGif = 4,
  kQdPrintImageJpeg = 5,
  kQdPrintImagePng = 6,
};

enum : uint32_t { kQdPrintLinkUnspecified = 0, kQdPrintLinkAnchor = 1, kQdPrintLinkUrl = 2 };

struct QdPrintLibraryDocument {
  const char *title;
  const char *outputPath;  // UTF-8
  uint32_t optionCount;
  const char *const *optionKeys;
  const char *const *optionValues;
};

struct QdPrintLibraryPage {
  double width, height;  // already turned for landscape
  double scale;
};

// x' = xx·x + xy·y + x0, y' = yx·x + yy·y + y0.
struct QdPrintLibraryTransform {
  double xx, xy, yx, yy, x0, y0;
};

struct QdPrintLibraryRect {
  double left, top, right, bottom;
};

struct QdPrintLibraryPoint {
  double x, y;
};

struct QdPrintLibraryPath {
  const uint32_t *commands;  // ended by kQdPrintPathEnd
  const QdPrintLibraryPoint *points;
};

struct QdPrintLibraryStop {
  double red, green, blue, alpha, offset;
};

struct QdPrintLibraryImage {
  uint32_t type;
  uint32_t identity;
  uint32_t width, height;
  const void *data;  // 32-bit premultiplied rows for pixel types
  uint32_t dataSize;
};

struct QdPrintLibraryPaint {
  uint32_t type;
  double red, green, blue;  // solid
  QdPrintLibraryImage patternImage;
  QdPrintLibraryTransform patternTransform;
  uint8_t patternSmooth;  // resampled smoothly, else to the nearest pixel
  uint32_t gradientKind;
  uint8_t mirror, wrap;
  uint32_t repeat;
  uint32_t stopCount;
  const QdPrintLibraryStop *stops;
  QdPrintLibraryTransform gradientTransform;
};

struct QdPrintLibraryStroke {
  double width;
  uint32_t cap, join;
  uint32_t dashCount;
  double dashOffset;
  const double *dashes;
  double miterLimit;
};

struct QdPrintLibraryGroup {
  uint32_t blendMode;  // 0-22
  double opacity;      // 0..1
  QdPrintLibraryRect area;
};

// The native font handle is the run's Cairo scaled font.
struct QdPrintLibraryFont {
  double size;
  void *handle;
};

// One glyph of a laid-out run: its index in the font, its origin relative to the run's origin
// and the UTF-16 unit of the run's text where its cluster starts.
struct QdPrintGlyph {
  uint32_t index;
  double x, y;
  uint32_t cluster;
};

class QdPrintLibraryPrinter {
 public:
  virtual void destroy() = 0;
  virtual bool canPaint(const QdPrintLibraryPaint &paint) = 0;
  virtual bool canDrawImage(uint32_t type) = 0;
  virtual bool canGroup(const QdPrintLibraryGroup &group) = 0;
  virtual const char *getError() = 0;
  virtual bool beginDocument(const QdPrintLibraryDocument &document) = 0;
  virtual void cancelDocument() = 0;
  virtual bool endDocument() = 0;
  virtual bool beginPage(const QdPrintLibraryPage &page) = 0;
  virtual bool endPage() = 0;
  virtual bool beginGroup(const QdPrintLibraryGroup &group) = 0;
  virtual bool endGroup() = 0;
  virtual bool fillPath(const QdPrintLibraryPath &path, bool evenOdd,
                        const QdPrintLibraryPaint &paint, const QdPrintLibraryTransform &transform,
                        const QdPrintLibraryRect &clip) = 0;
  virtual bool strokePath(const QdPrintLibraryPath &path, const QdPrintLibraryStroke &stroke,
                          const QdPrintLibraryPaint &paint,
                          const QdPrintLibraryTransform &transform,
                          const QdPrintLibraryRect &clip) = 0;
  // The transform maps the image's unit pixel grid onto the page.
  virtual bool drawImage(const QdPrintLibraryImage &image,
                         const QdPrintLibraryTransform &transform,
                         const QdPrintLibraryRect &clip) = 0;
  // clusters holds one entry per byte of the UTF-8 text.
  virtual bool drawGlyphs(const QdPrintGlyph *glyphs, uint32_t glyphCount, const char *text,
                          uint32_t textLength, const uint32_t *clusters,
                          const QdPrintLibraryFont &font, const QdPrintLibraryPaint &paint,
                          const QdPrintLibraryTransform &transform,
                          const QdPrintLibraryRect &clip) = 0;
  virtual bool makeAnchor(QdPrintLibraryPoint point, const char *name) = 0;
  virtual bool makeLink(const QdPrintLibraryRect &area, const char *destination,
                        uint32_t type) = 0;
  virtual bool makeBookmark(QdPrintLibraryPoint point, const char *title, uint32_t level,
                            bool initiallyClosed) = 0;

 protected:
  ~QdPrintLibraryPrinter() = default;
};

// The PDF writer, linked into the engine: a new writer, or null.
QdPrintLibraryPrinter *QdCustomPrinterCreate();
