// The recording context of a PDF job: marks rendered through the PDF writer's operations, with
// the card area mapped onto its place on the page.
#pragma once

#include "engine/print/meta_context.h"
#include "engine/print/print_library.h"
#include "engine/print/printer.h"

class QdCustomMetaContext : public QdMetaContext {
 public:
  QdCustomMetaContext(QdRectangle clip, QdPrintLibraryPrinter *library);
  ~QdCustomMetaContext() override;

  // Maps the source rectangle of the card onto the destination on the page, within the clip.
  void setMapping(const QdPrintRect &source, const QdPrintRect &destination,
                  const QdPrintRect &pageClip);
  bool hasFailed() const { return failed; }

  bool canRender(QdMetaMark *mark) override;
  void renderMark(QdMetaMark *mark) override;
  bool beginRaster(QdRectangle area, QdGContextRef &r_context) override;
  void endRaster(QdGRegionRef coverage) override;

 private:
  QdPrintLibraryRect mapRect(QdRectangle rect) const;
  QdPrintLibraryTransform mapping() const;
  void note(bool ok) {
    if (!ok) failed = true;
  }
  void renderShape(QdMetaMark *mark);
  void renderText(QdMetaTextMark *mark);
  void renderImage(QdMetaImageMark *mark);
  void drawPixels(QdGImageRef image, const QdPrintLibraryTransform &transform,
                  const QdPrintLibraryRect &clip);

  QdPrintLibraryPrinter *library;
  double scaleX = 1, scaleY = 1, translateX = 0, translateY = 0;
  QdPrintRect pageClip = {0, 0, 0, 0};
  bool failed = false;
  QdRectangle rasterArea = {0, 0, 0, 0};
  QdGContextRef raster = nullptr;
};
