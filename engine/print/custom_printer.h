// Printing to PDF: a printer whose jobs go to the PDF writer linked into the engine. Each card
// area is recorded, and its marks become the writer's paths, images, glyph runs, blend groups
// and links; what the writer cannot draw is rasterised at four pixels per point.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/print/meta_context.h"
#include "engine/print/print_library.h"
#include "engine/print/printer.h"

typedef std::vector<std::pair<std::string, std::string>> QdPrintOptions;

// The device of one job on the writer: pages open lazily with the first drawing on them, and
// every operation answers the job's cancel or the writer's failure first.
class QdCustomPrinterDevice : public QdPrinterDevice {
 public:
  QdCustomPrinterDevice(QdPrintLibraryPrinter *library, QdPrinter *printer);
  const char *getError() override;
  int32_t cancel() override;
  int32_t showPage() override;
  int32_t begin(const QdPrintRect &source, const QdPrintRect &destination,
                QdDrawContext *&r_context) override;
  int32_t end(QdDrawContext *context) override;
  int32_t makeAnchor(const char *name, double x, double y) override;
  int32_t makeLink(const char *destination, const QdPrintRect &area, int32_t type) override;
  int32_t makeBookmark(const char *title, double x, double y, uint32_t level,
                       bool initiallyClosed) override;
  // Ends the open page and the document.
  virtual int32_t finish();

 private:
  int32_t check();
  int32_t checkAndOpenPage();

  bool cancelled = false;
  QdPrintLibraryPrinter *library;
  QdPrinter *printer;
  bool pageOpen = false;
  QdPrintRect pageClip = {};
  QdPrintRect source = {}, destination = {};
};

class QdCustomPrinter : public QdPrinter {
 public:
  QdCustomPrinter(const char *type, QdPrintLibraryPrinter *library);
  ~QdCustomPrinter() override;
  void setOptions(const QdPrintOptions &value) { options = value; }
  QdPrintLibraryPrinter *getLibrary() const { return library; }

 protected:
  void doInitialize() override {}
  void doFinalize() override {}
  bool doResetSettings(const char *name) override;
  bool doResetSettingsFromData(const uint8_t *bytes, uint32_t length) override {
    return length == 0;
  }
  std::string doFetchName() override { return name; }
  std::vector<uint8_t> doFetchSettings() override { return {}; }
  void doResync() override {}
  int32_t doPrinterSetup(bool sheet, void *owner) override { return 2; }
  int32_t doPageSetup(bool sheet, void *owner) override { return 2; }
  int32_t doCreateDevice(const char *title, QdPrinterDevice *&r_device) override;
  int32_t doDestroyDevice(QdPrinterDevice *device) override;

 private:
  std::string name;
  QdPrintLibraryPrinter *library;
  QdPrintOptions options;
};

// A printer for the type ("pdf", in any case) writing to the path, with the layout settings of
// the current printer; false for another type or when the writer cannot be made.
bool QdCustomPrinterCreateForType(const char *type, const char *path,
                                  const QdPrintOptions &options, QdPrinter *current,
                                  QdCustomPrinter **r_printer);

// The blend mode a group of the ink is written with, or -1 when the writer has none for it.
int32_t QdCustomPrinterBlendModeForInk(uint8_t ink);
