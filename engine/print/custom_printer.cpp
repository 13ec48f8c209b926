// The PDF printer and its device. The writer is linked in: nothing is loaded at run time, so no
// library found beside a stack or in the current folder can take its place.
#include "engine/print/custom_printer.h"

#include <math.h>
#include <strings.h>

#include "engine/print/custom_meta_context.h"


// Both pointers are borrowed. The printer destroys the library in its destructor, so a device must
// be gone before its printer.
QdCustomPrinterDevice::QdCustomPrinterDevice(QdPrintLibraryPrinter *library, QdPrinter *printer)
    : library(library), printer(printer) {}

const char *QdCustomPrinterDevice::getError() { return library->getError(); }

int32_t QdCustomPrinterDevice::cancel() {
  // The short form of this test, here and below, relies on success being zero. After a cancel,
  // check answers cancelled, so a second cancel does not reach the library.
  if (int32_t code = check()) return code;
  library->cancelDocument();
  cancelled = true;
  return kQdPrintResultCancelled;
}

int32_t QdCustomPrinterDevice::showPage() {
  if (int32_t code = checkAndOpenPage()) return code;
  // Cleared before the result is known, so that finish does not try to end the same page again
  // after a failure.
  pageOpen = false;
  return library->endPage() ? kQdPrintResultSuccess : kQdPrintResultFailed;
}

// Hands out a recording context; nothing reaches the page until end renders it. The rectangles are
// kept in the device, so one begin has to be matched by its end before the next.
int32_t QdCustomPrinterDevice::begin(const QdPrintRect &from, const QdPrintRect &to,
                                     QdDrawContext *&r_context) {
  if (int32_t code = checkAndOpenPage()) return code;
  // Rounded outwards so that partly covered points are recorded: from 10.3 to 20.2 gives x 10 and
  // width 11.
  QdRectangle clip = {int16_t(floor(from.left)), int16_t(floor(from.top)),
                      uint16_t(ceil(from.right) - floor(from.left)),
                      uint16_t(ceil(from.bottom) - floor(from.top))};
  r_context = new QdCustomMetaContext(clip, library);
  source = from;
  destination = to;
  QdRectangle paper = printer->getPaperRectangle();
  pageClip = {double(paper.x), double(paper.y), double(paper.x) + paper.width,
              double(paper.y) + paper.height};
  return kQdPrintResultSuccess;
}

// Takes the context that begin made, as the cast requires, and deletes it whatever the result. The
// mapping has to be set before render, which draws the marks through it.
int32_t QdCustomPrinterDevice::end(QdDrawContext *context) {
  auto *recording = static_cast<QdCustomMetaContext *>(context);
  int32_t code = checkAndOpenPage();
  if (code == kQdPrintResultSuccess) {
    recording->setMapping(source, destination, pageClip);
    recording->render();
    if (recording->hasFailed()) code = kQdPrintResultFailed;
  }
  delete recording;
  return code;
}

// The position is passed on as page coordinates; the card mapping of begin and end is not applied
// here or to the links and bookmarks below.
int32_t QdCustomPrinterDevice::makeAnchor(const char *name, double x, double y) {
  if (int32_t code = checkAndOpenPage()) return code;
  return library->makeAnchor({x, y}, name) ? kQdPrintResultSuccess : kQdPrintResultFailed;
}

int32_t QdCustomPrinterDevice::makeLink(const char *target, const QdPrintRect &area,
                                        int32_t type) {
  if (int32_t code = checkAndOpenPage()) return code;
  return library->makeLink({area.left, area.top, area.right, area.bottom}, target,
                           uint32_t(type))
             ? kQdPrintResultSuccess
             : kQdPrintResultFailed;
}

int32_t QdCustomPrinterDevice::makeBookmark(const char *title, double x, double y,
                                            uint32_t level, bool closed) {
  if (int32_t code = checkAndOpenPage()) return code;
  return library->makeBookmark({x, y}, title, level, closed) ? kQdPrintResultSuccess
                                                             : kQdPrintResultFailed;
}

int32_t QdCustomPrinterDevice::finish() {
  if (int32_t code = check()) return code;
  // The last page may still be open when no showPage followed its drawing, and it has to end
  // before the document does.
  if (pageOpen && !library->endPage()) return kQdPrintResultFailed;
  pageOpen = false;
  return library->endDocument() ? kQdPrintResultSuccess : kQdPrintResultFailed;
}

int32_t QdCustomPrinterDevice::check() {
  // Tested first, so a cancelled job reports cancelled even if the library also holds an error.
  if (cancelled) return kQdPrintResultCancelled;
  if (library->getError() != nullptr) return kQdPrintResultFailed;
  return kQdPrintResultSuccess;
}

// Pages open with the first thing drawn on them, so a break on an empty page still makes one.
int32_t QdCustomPrinterDevice::checkAndOpenPage() {
  if (int32_t code = check()) return code;
  if (pageOpen) return kQdPrintResultSuccess;
  // Paper size and scale are read anew for each page, so a change of layout takes effect from the
  // next page opened.
  QdRectangle paper = printer->getPaperRectangle();
  if (!library->beginPage({double(paper.width), double(paper.height), printer->getPaperScale()}))
    return kQdPrintResultFailed;
  pageOpen = true;
  return kQdPrintResultSuccess;
}

// Gives the writer's blend mode for an ink, or -1 for an ink without one, which makes canRender
// refuse the group. The subtraction relies on the blend inks being numbered in the order of the
// writer's modes.
int32_t QdCustomPrinterBlendModeForInk(uint8_t ink) {
  if (ink == kQdInkSrcCopy || ink == kQdInkBlendSrcOver) return 2;
  if (ink == kQdInkBlendSrc) return 0;
  if (ink == kQdInkBlendDst) return 1;
  if (ink >= kQdInkBlendDstOver && ink <= kQdInkBlendExclusion) return ink - kQdInkBlendSrc;
  return -1;
}

// Takes over the library, which the destructor destroys.
QdCustomPrinter::QdCustomPrinter(const char *type, QdPrintLibraryPrinter *library)
    : name(type), library(library) {}

QdCustomPrinter::~QdCustomPrinter() {
  if (library != nullptr) library->destroy();
  // Called here because virtual calls made from the base destructor would no longer reach this
  // class.
  finalize();
}

bool QdCustomPrinter::doResetSettings(const char *value) {
  // Accepts its own name and no other, ignoring case, so "PDF" selects a printer named "pdf".
  return strcasecmp(value, name.c_str()) == 0;
}

int32_t QdCustomPrinter::doCreateDevice(const char *title, QdPrinterDevice *&r_device) {
  // These lists hold pointers into the strings of options and last until this method returns.
  std::vector<const char *> keys, values;
  for (const auto &option : options) {
    keys.push_back(option.first.c_str());
    values.push_back(option.second.c_str());
  }
  QdPrintLibraryDocument document = {title, getOutputPath().c_str(), uint32_t(options.size()),
                                     keys.data(), values.data()};
  if (!library->beginDocument(document)) return kQdPrintResultFailed;
  r_device = new QdCustomPrinterDevice(library, this);
  return kQdPrintResultSuccess;
}

int32_t QdCustomPrinter::doDestroyDevice(QdPrinterDevice *device) {
  // Finishing the document decides the result of the job, and the device is deleted either way.
  int32_t code = static_cast<QdCustomPrinterDevice *>(device)->finish();
  delete device;
  return code;
}

// Makes a printer for the type "pdf" in any case. On false r_printer is left untouched; on true
// the caller receives a new printer that owns its library.
bool QdCustomPrinterCreateForType(const char *type, const char *path,
                                  const QdPrintOptions &options, QdPrinter *current,
                                  QdCustomPrinter **r_printer) {
  if (type == nullptr || strcasecmp(type, "pdf") != 0) return false;
  QdPrintLibraryPrinter *library = QdCustomPrinterCreate();
  if (library == nullptr) return false;
  auto *printer = new QdCustomPrinter(type, library);
  printer->initialize();
  printer->setName(type);
  printer->setOutputLocation(kQdPrinterOutputFile, path);
  printer->setOptions(options);
  // Carries over the layout of the printer in use; without one the new printer keeps its own.
  if (current != nullptr) printer->copyLayoutFrom(*current);
  *r_printer = printer;
  return true;
}
