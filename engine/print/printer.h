// The platform-neutral printer: every printing setting scripts read and write, the print job
// (open, nest, cancel, reset, close), the layout of cards on pages, page ranges, and drawing
// each card area through the context a print device supplies. Platform printers supply the
// twelve operations and a device per job.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/render/render.h"

class QdCard;
class QdStack;

// Job result codes of device and printer operations.
enum : int32_t {
  kQdPrintResultSuccess = 0,
  kQdPrintResultCancelled = 2,
  kQdPrintResultFailed = 3,
};

enum : uint32_t {
  kQdPrinterFeatureCollate = 1 << 0,
  kQdPrinterFeatureCopies = 1 << 1,
  kQdPrinterFeatureColor = 1 << 2,
  kQdPrinterFeatureDuplex = 1 << 3,
};

enum : int32_t {
  kQdPrinterOutputPreview = 0,
  kQdPrinterOutputDevice = 1,
  kQdPrinterOutputFile = 2,
  kQdPrinterOutputSystem = 4,
};

// {left, top, right, bottom}.
struct QdPrintRect {
  double left, top, right, bottom;
};

struct QdPrintPageRange {
  int32_t from, to;
};

class QdPrinterDevice {
 public:
  virtual ~QdPrinterDevice() = default;
  // The device's message for its last failure, or null.
  virtual const char *getError() = 0;
  virtual int32_t cancel() = 0;
  // Ends the current page; a page nothing was drawn on comes out blank.
  virtual int32_t showPage() = 0;
  // Starts a card area: source in card coordinates, destination its place on the page in
  // points. The context is the device's until end.
  virtual int32_t begin(const QdPrintRect &source, const QdPrintRect &destination,
                        QdDrawContext *&r_context) = 0;
  // Renders what was drawn onto the page and deletes the context.
  virtual int32_t end(QdDrawContext *context) = 0;
  virtual int32_t makeAnchor(const char *name, double x, double y) = 0;
  // Link types: 0 unspecified, 1 anchor, 2 URL.
  virtual int32_t makeLink(const char *destination, const QdPrintRect &area, int32_t type) = 0;
  virtual int32_t makeBookmark(const char *title, double x, double y, uint32_t level,
                               bool initiallyClosed) = 0;
};

// What a card area prints: the caller's drawing into the device's context.
typedef void (*QdPrintDrawer)(void *info, QdDrawContext *context, QdRectangle area);

class QdPrinter {
 public:
  virtual ~QdPrinter() = default;

  void initialize();
  void finalize();

  // Settings.
  void setName(const char *name);
  std::string getName();
  void setSettings(const uint8_t *bytes, uint32_t length);
  std::vector<uint8_t> getSettings();
  void setOutputLocation(int32_t kind, const char *path);
  int32_t getOutputKind() const { return outputKind; }
  const std::string &getOutputPath() const { return outputPath; }
  void setCommand(const char *text) { command = text == nullptr ? "" : text; }
  void setFontTable(const char *text) { fontTable = text == nullptr ? "" : text; }
  void setFeatures(uint32_t value) { features = value; }
  uint32_t getFeatures();
  void setPageRectangle(QdRectangle rect) { pageRectangle = rect; }
  QdRectangle getPageRectangle();
  QdRectangle getPaperRectangle() const;
  void setPaperSize(int32_t width, int32_t height);
  int32_t getPaperWidth() const { return paperWidth; }
  int32_t getPaperHeight() const { return paperHeight; }
  void setPaperOrientation(int32_t value);
  int32_t getPaperOrientation() const { return orientation; }
  void setMargins(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // {left, top, right, bottom}.
  void getMargins(int32_t r_margins[4]) const;
  void setPaperScale(double value);
  double getPaperScale() const { return paperScale; }
  void setCopies(int32_t value);
  int32_t getCopies() const { return copies; }
  void setCollate(bool value);
  bool getCollate() const { return collate; }
  void setJobTitle(const char *title) { jobTitle = title == nullptr ? "" : title; }
  const std::string &getJobTitle() const { return jobTitle; }
  const std::string &getCommand() const { return command; }
  const std::string &getFontTable() const { return fontTable; }
  void setDuplex(int32_t value);
  int32_t getDuplex() const { return duplex; }
  void setColors(bool value) { colors = value; }
  bool getColors() const { return colors; }
  // count > 0: that many ranges; 0 all pages; -1 the current page; -2 the selection.
  void setPageRanges(int32_t count, const QdPrintPageRange *list);
  int32_t getPageRangeCount() const { return rangeCount; }
  const std::vector<QdPrintPageRange> &getPageRanges() const { return ranges; }
  void setCardBorders(bool value) { cardBorders = value; }
  bool getCardBorders() const { return cardBorders; }
  void setGutters(int32_t rows, int32_t columns) { rowGap = rows, columnGap = columns; }
  int32_t getRowGap() const { return rowGap; }
  int32_t getColumnGap() const { return columnGap; }
  void setScale(double value);
  double getScale() const { return scale; }
  void setRowsFirst(bool value) { rowsFirst = value; }
  bool getRowsFirst() const { return rowsFirst; }
  // The number of the page being printed while a job is open, else 0.
  int32_t getPageNumber() const { return jobLevel > 0 ? pageNumber : 0; }
  bool isSettingsChanged() const { return settingsChanged; }
  void setJobError(int32_t state, const char *message);
  // Takes over the layout settings another printer holds (a PDF job starts from them).
  void copyLayoutFrom(const QdPrinter &other);

  // The print and page-setup dialogs over the owner window (null for none): 0 accepted, 1
  // cancelled, 2 unable to open. A sheet is attached to its owner.
  int32_t showPrinterDialog(bool sheet, void *owner) { return doPrinterSetup(sheet, owner); }
  int32_t showPageSetupDialog(bool sheet, void *owner) { return doPageSetup(sheet, owner); }

  // Jobs.
  void beginJob();
  void endJob();
  void cancelJob();
  void reset();
  int32_t getJobState() const { return jobState; }
  uint32_t getJobLevel() const { return jobLevel; }
  bool isPagePrintable() const;

  // Printing, each inside its own job level so that it works outside an open job too.
  void printBreak();
  // Lays the area out at the next free place (a new page when it does not fit) and prints it.
  void printArea(QdRectangle area, QdPrintDrawer drawer, void *info);
  // An area into a page rectangle, without layout.
  void printAreaInto(QdRectangle area, QdRectangle pageArea, QdPrintDrawer drawer, void *info);
  void printCard(QdCard *card, const QdRectangle *area);
  void printCardInto(QdCard *card, QdRectangle area, QdRectangle pageArea);
  // Every card of the stack (only the marked ones when asked) from its current card on, in one
  // job.
  void printCardsOfStack(QdStack *stack, bool markedOnly, const QdRectangle *area);
  // count cards of the stack from its current card on, in one job.
  void printCards(QdStack *stack, uint32_t count, const QdRectangle *area);
  void printAnchor(const char *name, int16_t x, int16_t y);
  void printLink(const char *destination, QdRectangle area, int32_t type);
  void printBookmark(const char *title, int16_t x, int16_t y, uint32_t level, bool closed);

  // Whether a new page must start before the card; the card's place on the page.
  bool layoutCard(QdRectangle card, QdRectangle &r_pageArea);

 protected:
  virtual void doInitialize() = 0;
  virtual void doFinalize() = 0;
  virtual bool doResetSettings(const char *name) = 0;
  virtual bool doResetSettingsFromData(const uint8_t *bytes, uint32_t length) = 0;
  virtual std::string doFetchName() = 0;
  virtual std::vector<uint8_t> doFetchSettings() = 0;
  virtual void doResync() = 0;
  // 0 accepted, 1 cancelled, 2 failed.
  virtual int32_t doPrinterSetup(bool sheet, void *owner) = 0;
  virtual int32_t doPageSetup(bool sheet, void *owner) = 0;
  virtual int32_t doCreateDevice(const char *title, QdPrinterDevice *&r_device) = 0;
  virtual int32_t doDestroyDevice(QdPrinterDevice *device) = 0;

  void clearSettingsChanged() { settingsChanged = false; }

 private:
  void setJobResult(int32_t code);
  void reportJobResult();
  void startPage();

  bool settingsChanged = true;
  int32_t outputKind = kQdPrinterOutputDevice;
  std::string outputPath;
  std::string command;
  std::string fontTable;
  QdRectangle pageRectangle = {0, 0, 612, 792};
  uint32_t features = 0;
  int32_t paperWidth = 612, paperHeight = 792;
  int32_t orientation = 0;
  int32_t marginLeft = 72, marginTop = 72, marginRight = 72, marginBottom = 72;
  double paperScale = 1.0;
  int32_t copies = 1;
  bool collate = false;
  std::string jobTitle;
  int32_t duplex = 0;
  bool colors = true;
  int32_t rangeCount = 0;
  std::vector<QdPrintPageRange> ranges;
  bool cardBorders = false;
  int32_t rowGap = 36, columnGap = 36;
  double scale = 1.0;
  bool rowsFirst = true;
  uint32_t jobLevel = 0;
  int32_t layoutX = 0, layoutY = 0, layoutExtent = 0;
  std::string jobError;
  int32_t jobState = 0;
  int32_t pageNumber = 0;
  QdPrinterDevice *device = nullptr;
};

// Sorts the ranges and merges those that overlap or touch (one starting at most one after the
// end of another joins it).
void QdPrintPageRangesMerge(std::vector<QdPrintPageRange> &x_ranges);

// The printer the printing commands and properties address, and the system's own.
extern QdPrinter *gPrinter;
extern QdPrinter *gSystemPrinter;
// Makes the system printer; the engine's start-up sets it. The system printer is made when it is
// first addressed, so that a run that never prints never loads the system's printing libraries.
extern QdPrinter *(*gSystemPrinterCreate)();
// The current printer: gPrinter, else the system printer, made and initialized on first use.
// Null when there is none and none can be made.
QdPrinter *QdPrinterGetCurrent();
