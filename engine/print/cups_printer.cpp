// The CUPS printer: destinations and their default media, our settings as CUPS options, the
// settings blob ("NMEA" the destination, "W32A" our settings record), and jobs rendered to a
// temporary PDF that CUPS prints, or into the file the printer's output names.
#include "engine/print/cups_printer.h"

#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include "engine/print/custom_printer.h"
#include "platform/linux-system/linux_system.h"
#include "platform/linux-ui/linux_ui.h"

namespace {

constexpr uint32_t kNameTag = QdSettingsTag('N', 'M', 'E', 'A');
constexpr uint32_t kSettingsTag = QdSettingsTag('W', '3', '2', 'A');
constexpr size_t kSettingsSize = 14;

// The default destination's name, or the first one's; empty when there is none.
std::string DefaultName(const QdCupsFunctions *cups, const char *wanted, QdCupsSettings *r_settings,
                        uint32_t *r_features) {
  if (cups == nullptr) return {};
  cups_dest_t *dests = nullptr;
  int count = cups->getDests(&dests);
  cups_dest_t *found = nullptr;
  for (int i = 0; i < count && found == nullptr; ++i)
    if (*wanted != '\0' ? strcasecmp(dests[i].name, wanted) == 0 : dests[i].is_default)
      found = &dests[i];
  if (found == nullptr && *wanted == '\0' && count > 0) found = &dests[0];
  std::string name;
  if (found != nullptr) {
    name = found->name;
    QdCupsSettings settings = {2159, 2794, 0, 100, 1, 0, 0, 1};
    int32_t w = 0, h = 0;
    if (QdCupsMediaSize(cups, QdCupsOptionGet("media", found->num_options, found->options), &w,
                        &h)) {
      settings.paperWidth = uint16_t(QdCupsTenthsMillimetreFromPoints(w));
      settings.paperLength = uint16_t(QdCupsTenthsMillimetreFromPoints(h));
    }
    const char *type = QdCupsOptionGet("printer-type", found->num_options, found->options);
    long bits = type != nullptr ? strtol(type, nullptr, 10) : 0;
    *r_features = kQdPrinterFeatureCopies | kQdPrinterFeatureCollate |
                  (bits & CUPS_PRINTER_COLOR ? uint32_t(kQdPrinterFeatureColor) : 0u) |
                  (bits & CUPS_PRINTER_DUPLEX ? uint32_t(kQdPrinterFeatureDuplex) : 0u);
    settings.color = (bits & CUPS_PRINTER_COLOR) != 0 || type == nullptr;
    *r_settings = settings;
  }
  cups->freeDests(count, dests);
  return name;
}

void Put16(uint8_t *p, uint16_t v) {
  p[0] = uint8_t(v >> 8), p[1] = uint8_t(v);
}
uint16_t Get16(const uint8_t *p) {
  return uint16_t(p[0] << 8 | p[1]);
}

}  // namespace

int32_t QdCupsPointsFromTenthsMillimetre(int32_t tenths) {
  return (tenths * 72 + 127) / 254;
}
int32_t QdCupsTenthsMillimetreFromPoints(int32_t points) {
  return (points * 254 + 36) / 72;
}

bool QdCupsMediaSize(const QdCupsFunctions *cups, const char *media, int32_t *r_width,
                     int32_t *r_height) {
  if (cups == nullptr || media == nullptr) return false;
  pwg_media_t *size = cups->mediaForPwg(media);
  if (size == nullptr) size = cups->mediaForLegacy(media);
  if (size == nullptr) size = cups->mediaForPpd(media);
  if (size == nullptr) return false;
  // PWG sizes are in hundredths of a millimetre.
  *r_width = QdCupsPointsFromTenthsMillimetre(size->width / 10);
  *r_height = QdCupsPointsFromTenthsMillimetre(size->length / 10);
  return true;
}

QdCupsPrinter::QdCupsPrinter(const QdCupsFunctions *cups) : cups(cups) {}

QdCupsPrinter::~QdCupsPrinter() = default;

void QdCupsPrinter::doInitialize() {
  selected = false;
  name.clear();
  doResetSettings("");
}

void QdCupsPrinter::doFinalize() {
  selected = false;
  name.clear();
}

bool QdCupsPrinter::adopt(const std::string &printer, const QdCupsSettings *stored) {
  QdCupsSettings defaults;
  uint32_t found = 0;
  std::string actual = DefaultName(cups, printer.c_str(), &defaults, &found);
  if (actual.empty()) return false;
  settings = stored != nullptr ? *stored : defaults;
  destinationFeatures = found;
  name = actual;
  selected = true;
  setOutputLocation(kQdPrinterOutputDevice, nullptr);
  int32_t w = QdCupsPointsFromTenthsMillimetre(settings.paperWidth);
  int32_t h = QdCupsPointsFromTenthsMillimetre(settings.paperLength);
  if (w == 0 && h == 0) w = 612, h = 792;
  setPaperSize(w, h);
  setPaperOrientation(settings.orientation == 2 ? 2 : 0);
  setPaperScale(settings.scale == 0 ? 1.0 : settings.scale / 100.0);
  setCopies(settings.copies == 0 ? 1 : settings.copies);
  setColors(settings.color != 0);
  setDuplex(settings.duplex > 2 ? 2 : settings.duplex);
  setCollate(settings.collate != 0);
  doResync();
  return true;
}

bool QdCupsPrinter::doResetSettings(const char *printer) {
  return adopt(printer, nullptr);
}

bool QdCupsPrinter::doResetSettingsFromData(const uint8_t *bytes, uint32_t length) {
  if (length == 0) return doResetSettings("");
  QdSettingsChunkList chunks = nullptr;
  const uint8_t *printer = nullptr, *record = nullptr;
  uint32_t printerLength = 0, recordLength = 0;
  bool ok = QdSettingsBlobRead(&chunks, bytes, length) &&
            QdSettingsChunkListGet(&chunks, kNameTag, &printer, &printerLength) &&
            QdSettingsChunkListGet(&chunks, kSettingsTag, &record, &recordLength) &&
            recordLength >= kSettingsSize;
  if (ok) {
    QdCupsSettings stored = {Get16(record),     Get16(record + 2), Get16(record + 4),
                             Get16(record + 6), Get16(record + 8), Get16(record + 10),
                             record[12],        record[13]};
    ok = adopt(std::string(reinterpret_cast<const char *>(printer), printerLength), &stored);
  }
  QdSettingsChunkListFree(&chunks);
  return ok;
}

void QdCupsPrinter::doResync() {
  if (!selected) return;
  settings.paperWidth = uint16_t(QdCupsTenthsMillimetreFromPoints(getPaperWidth()));
  settings.paperLength = uint16_t(QdCupsTenthsMillimetreFromPoints(getPaperHeight()));
  settings.orientation = getPaperOrientation() >= 2 ? 2 : 0;
  settings.scale = uint16_t(getPaperScale() * 100);
  settings.copies = uint16_t(getCopies());
  settings.duplex = uint16_t(getDuplex());
  settings.collate = getCollate();
  settings.color = getColors();
  setFeatures(destinationFeatures);
  // CUPS does not say where a destination's printable area lies; the whole paper is offered.
  setPageRectangle(getPaperRectangle());
  clearSettingsChanged();
}

std::vector<uint8_t> QdCupsPrinter::doFetchSettings() {
  if (!selected || name.empty()) return {};
  doResync();
  uint8_t record[kSettingsSize];
  Put16(record, settings.paperWidth), Put16(record + 2, settings.paperLength);
  Put16(record + 4, settings.orientation), Put16(record + 6, settings.scale);
  Put16(record + 8, settings.copies), Put16(record + 10, settings.duplex);
  record[12] = settings.collate, record[13] = settings.color;
  QdSettingsChunkList chunks = nullptr;
  std::vector<uint8_t> blob;
  uint8_t *bytes = nullptr;
  uint32_t length = 0;
  // Written in reverse, since each new chunk goes first: the name comes out first.
  if (QdSettingsChunkListSet(&chunks, kSettingsTag, record, kSettingsSize) &&
      QdSettingsChunkListSet(&chunks, kNameTag, name.data(), uint32_t(name.size())) &&
      QdSettingsBlobWrite(&chunks, &bytes, &length)) {
    blob.assign(bytes, bytes + length);
    QdMemoryDeallocate(bytes);
  }
  QdSettingsChunkListFree(&chunks);
  return blob;
}

int32_t QdCupsPrinter::runDialog(bool pageSetup, bool sheet, void *owner) {
  QdUiPrintChoices choices;
  choices.printer = name;
  choices.copies = getCopies();
  choices.collate = getCollate();
  choices.rangeCount = getPageRangeCount();
  for (const QdPrintPageRange &range : getPageRanges())
    choices.ranges.push_back({range.from, range.to});
  choices.orientation = getPaperOrientation();
  choices.paperWidth = getPaperWidth();
  choices.paperHeight = getPaperHeight();
  getMargins(choices.margins);
  QdUiPrintDialogHost *host = QdUiPrintDialogsGetHost();
  const int32_t code = pageSetup ? host->runPageSetupDialog(&choices, owner, sheet)
                                 : host->runPrintDialog(&choices, owner, sheet);
  if (code != kQdUiPrintDialogAccepted) return code == kQdUiPrintDialogFailed ? 2 : 1;

  // Another destination starts from its own defaults; one CUPS does not know changes nothing.
  if (!choices.printer.empty() && strcasecmp(choices.printer.c_str(), name.c_str()) != 0)
    adopt(choices.printer, nullptr);
  setPaperSize(choices.paperWidth, choices.paperHeight);
  setPaperOrientation(choices.orientation);
  if (pageSetup) {
    setMargins(choices.margins[0], choices.margins[1], choices.margins[2], choices.margins[3]);
  } else {
    setCopies(choices.copies);
    setCollate(choices.collate);
    std::vector<QdPrintPageRange> ranges;
    for (const QdUiPrintChoices::Range &range : choices.ranges)
      if (range.to >= range.from && range.to != 0) ranges.push_back({range.from, range.to});
    if (choices.rangeCount > 0)
      setPageRanges(int32_t(ranges.size()), ranges.data());
    else
      setPageRanges(choices.rangeCount, nullptr);
  }
  doResync();
  return 0;
}

int32_t QdCupsPrinter::doPrinterSetup(bool sheet, void *owner) {
  return runDialog(false, sheet, owner);
}

int32_t QdCupsPrinter::doPageSetup(bool sheet, void *owner) {
  return runDialog(true, sheet, owner);
}

std::vector<std::pair<std::string, std::string>> QdCupsPrinter::getOptions() const {
  std::vector<std::pair<std::string, std::string>> options;
  int32_t w = QdCupsTenthsMillimetreFromPoints(getPaperWidth());
  int32_t h = QdCupsTenthsMillimetreFromPoints(getPaperHeight());
  if (cups != nullptr)
    if (pwg_media_t *media = cups->mediaForSize(w * 10, h * 10))
      options.push_back({"media", media->pwg});
  options.push_back({"orientation-requested", getPaperOrientation() >= 2 ? "4" : "3"});
  options.push_back({"copies", std::to_string(getCopies())});
  static const char *const kSides[] = {"one-sided", "two-sided-short-edge", "two-sided-long-edge"};
  options.push_back({"sides", kSides[getDuplex() >= 0 && getDuplex() <= 2 ? getDuplex() : 0]});
  options.push_back({"collate", getCollate() ? "true" : "false"});
  options.push_back({"print-color-mode", getColors() ? "color" : "monochrome"});
  return options;
}

namespace {

// A job rendered into a PDF: a temporary one handed to CUPS when it finishes, or, when the
// output is a file, the file itself, which is kept and never printed.
class CupsDevice final : public QdCustomPrinterDevice {
 public:
  CupsDevice(QdPrintLibraryPrinter *library, QdCupsPrinter *printer, const QdCupsFunctions *cups,
             std::string file, std::string destination, std::string title)
      : QdCustomPrinterDevice(library, printer),
        library(library),
        printer(printer),
        cups(cups),
        file(std::move(file)),
        destination(std::move(destination)),
        title(std::move(title)) {}
  ~CupsDevice() override {
    library->destroy();
    if (!destination.empty()) unlink(file.c_str());
  }

  int32_t finish() override {
    int32_t code = QdCustomPrinterDevice::finish();
    if (code != kQdPrintResultSuccess || destination.empty()) return code;
    // The option list borrows the strings of the settings' options, which outlive the call.
    std::vector<std::pair<std::string, std::string>> settings = printer->getOptions();
    std::vector<cups_option_t> options;
    for (auto &option : settings) options.push_back({option.first.data(), option.second.data()});
    int job = cups->printFile(destination.c_str(), file.c_str(), title.c_str(), int(options.size()),
                              options.data());
    return job > 0 ? kQdPrintResultSuccess : kQdPrintResultFailed;
  }

 private:
  QdPrintLibraryPrinter *library;
  QdCupsPrinter *printer;
  const QdCupsFunctions *cups;
  // The destination is empty when the job prints into a file of the script's.
  std::string file, destination, title;
};

}  // namespace

int32_t QdCupsPrinter::doCreateDevice(const char *title, QdPrinterDevice *&r_device) {
  if (!selected) return kQdPrintResultFailed;
  if (isSettingsChanged()) doResync();
  if (getOutputKind() == kQdPrinterOutputFile && !getOutputPath().empty())
    return createDevice(title, getOutputPath(), "", r_device);
  char pattern[] = "/tmp/quaverline-print-XXXXXX";
  int fd = mkstemp(pattern);
  if (fd < 0) return kQdPrintResultFailed;
  close(fd);
  const int32_t code = createDevice(title, pattern, name, r_device);
  if (code != kQdPrintResultSuccess) unlink(pattern);
  return code;
}

int32_t QdCupsPrinter::createDevice(const char *title, const std::string &file,
                                    const std::string &destination, QdPrinterDevice *&r_device) {
  QdPrintLibraryPrinter *library = QdCustomPrinterCreate();
  QdPrintLibraryDocument document = {title, file.c_str(), 0, nullptr, nullptr};
  if (library == nullptr || !library->beginDocument(document)) {
    if (library != nullptr) library->destroy();
    return kQdPrintResultFailed;
  }
  r_device = new CupsDevice(library, this, cups, file, destination, title);
  return kQdPrintResultSuccess;
}

int32_t QdCupsPrinter::doDestroyDevice(QdPrinterDevice *device) {
  int32_t code = static_cast<QdCustomPrinterDevice *>(device)->finish();
  delete device;
  return code;
}
