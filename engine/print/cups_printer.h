// Printing on the system's printers through CUPS. The selected destination and our own
// settings record travel in the settings blob; each job is recorded and rendered through the
// linked-in PDF writer into a temporary file that CUPS then prints with the settings as options,
// or, when the printer's output is a file, into that file, which is not printed. Without CUPS the
// printer knows no destinations, and selecting or printing fails.
#pragma once

#include <string>
#include <vector>

#include "engine/print/printer.h"
#include "platform/linux-system/linux_system.h"

// Our settings record, stored big-endian in the blob's "W32A" chunk: sizes in tenths of a
// millimetre as the saved settings always held them.
struct QdCupsSettings {
  uint16_t paperWidth, paperLength;
  uint16_t orientation;  // 0 portrait, 2 landscape
  uint16_t scale;        // percent
  uint16_t copies;
  uint16_t duplex;  // 0 none, 1 short edge, 2 long edge
  uint8_t collate;
  uint8_t color;
};

class QdCupsPrinter : public QdPrinter {
 public:
  // The CUPS calls to make: the system's (QdCupsFunctionsGet) or a test's; null for none.
  explicit QdCupsPrinter(const QdCupsFunctions *cups);
  ~QdCupsPrinter() override;

  // The CUPS options of the current settings.
  std::vector<std::pair<std::string, std::string>> getOptions() const;

 protected:
  void doInitialize() override;
  void doFinalize() override;
  bool doResetSettings(const char *name) override;
  bool doResetSettingsFromData(const uint8_t *bytes, uint32_t length) override;
  std::string doFetchName() override { return name; }
  std::vector<uint8_t> doFetchSettings() override;
  void doResync() override;
  // The print dialog chooses the destination, copies, collate, pages, paper and orientation;
  // the page-setup dialog the paper, orientation and margins.
  int32_t doPrinterSetup(bool sheet, void *owner) override;
  int32_t doPageSetup(bool sheet, void *owner) override;
  int32_t doCreateDevice(const char *title, QdPrinterDevice *&r_device) override;
  int32_t doDestroyDevice(QdPrinterDevice *device) override;

 private:
  bool adopt(const std::string &printer, const QdCupsSettings *stored);
  int32_t runDialog(bool pageSetup, bool sheet, void *owner);
  // A device rendering into the file; with a destination CUPS prints the file when it finishes.
  int32_t createDevice(const char *title, const std::string &file, const std::string &destination,
                       QdPrinterDevice *&r_device);

  const QdCupsFunctions *cups;
  bool selected = false;
  std::string name;
  QdCupsSettings settings = {};
  uint32_t destinationFeatures = 0;
};

// Points from tenths of a millimetre, and back, rounding as saved settings expect.
int32_t QdCupsPointsFromTenthsMillimetre(int32_t tenths);
int32_t QdCupsTenthsMillimetreFromPoints(int32_t points);
// The size of a PWG, legacy or PPD media name in points; false for an unknown name.
bool QdCupsMediaSize(const QdCupsFunctions *cups, const char *media, int32_t *r_width,
                     int32_t *r_height);
