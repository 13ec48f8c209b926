// The printer's settings, its job state machine, page ranges and the layout of card areas on
// pages. A failure or cancel destroys the device at once; the job stays open, doing nothing,
// until its last level closes.
#include "engine/print/printer.h"

#include <math.h>
#include <stdint.h>

#include <algorithm>

#include "engine/script/script.h"
#include "engine/stack/stack.h"

// Runs print jobs for cards, anchors, links and bookmarks, and hands every finished piece to a
// device object. Print methods bracket their work with beginJob and endJob, so a lone call makes a
// job of its own while an outer pair keeps one device across many calls. A card passes from
// printCard to printArea, where layoutCard chooses its place, and on to printAreaInto, which draws
// it through a context from the device. Device results go to setJobResult, and later steps go
// ahead only while jobState is 0. The layout cursor and pageNumber are shared between the calls of
// a job.
QdPrinter *gPrinter = nullptr;
QdPrinter *gSystemPrinter = nullptr;
// Hook that makes the system printer on first need; while it is null and no printer has been set,
// QdPrinterGetCurrent returns null.
QdPrinter *(*gSystemPrinterCreate)() = nullptr;

// A printer already in gPrinter wins. Otherwise the system printer is made once, initialized and
// kept in both globals; if the hook returns null, nothing is kept and the next call tries again.
QdPrinter *QdPrinterGetCurrent() {
  if (gPrinter != nullptr) return gPrinter;
  if (gSystemPrinter == nullptr && gSystemPrinterCreate != nullptr) {
    gSystemPrinter = gSystemPrinterCreate();
    if (gSystemPrinter != nullptr) gSystemPrinter->initialize();
  }
  gPrinter = gSystemPrinter;
  return gPrinter;
}

// The defaults are US Letter paper with one-inch margins, in points. The device pointer is dropped
// without being destroyed, so an open job must be closed first, as reset does. doInitialize runs
// last and can therefore override any default.
void QdPrinter::initialize() {
  settingsChanged = true;
  outputKind = kQdPrinterOutputDevice;
  outputPath.clear(), command.clear(), fontTable.clear(), jobTitle.clear(), jobError.clear();
  pageRectangle = {0, 0, 612, 792};
  features = 0;
  paperWidth = 612, paperHeight = 792;
  orientation = 0;
  marginLeft = marginTop = marginRight = marginBottom = 72;
  paperScale = 1.0;
  copies = 1;
  collate = false;
  duplex = 0;
  colors = true;
  rangeCount = 0;
  ranges.clear();
  cardBorders = false;
  rowGap = columnGap = 36;
  scale = 1.0;
  rowsFirst = true;
  jobLevel = 0;
  layoutX = layoutY = layoutExtent = 0;
  jobState = 0;
  pageNumber = 0;
  device = nullptr;
  doInitialize();
}

// doFinalize comes first, while the strings and ranges are still filled in.
void QdPrinter::finalize() {
  doFinalize();
  outputPath.clear(), command.clear(), fontTable.clear(), jobTitle.clear(), jobError.clear();
  ranges.clear();
}

void QdPrinter::setName(const char *name) {
  if (!doResetSettings(name == nullptr ? "" : name)) QdResultSetCString("unknown printer");
}

std::string QdPrinter::getName() {
  return doFetchName();
}

void QdPrinter::setSettings(const uint8_t *bytes, uint32_t length) {
  if (length == 0) {
    doResetSettings("");
    return;
  }
  if (!doResetSettingsFromData(bytes, length)) QdResultSetCString("unknown printer");
}

std::vector<uint8_t> QdPrinter::getSettings() {
  return doFetchSettings();
}

void QdPrinter::setOutputLocation(int32_t kind, const char *path) {
  outputKind = kind;
  outputPath = path == nullptr ? "" : path;
}

// The setters for paper and copies only raise settingsChanged; the device-dependent values are
// brought up to date here, when someone reads them.
uint32_t QdPrinter::getFeatures() {
  if (settingsChanged) doResync();
  return features;
}

QdRectangle QdPrinter::getPageRectangle() {
  if (settingsChanged) doResync();
  return pageRectangle;
}

// Orientations 2 and 3 swap the sides, and a scale that is not positive counts as 1. Paper of 612
// by 792 gives 792 by 612 when turned, and 1224 by 1584 unturned at scale 0.5, since a smaller
// scale fits more onto the sheet. Sides are rounded up and held within 16 bits.
QdRectangle QdPrinter::getPaperRectangle() const {
  bool turned = orientation == 2 || orientation == 3;
  double a = turned ? paperHeight : paperWidth, b = turned ? paperWidth : paperHeight;
  double s = paperScale > 0 ? paperScale : 1.0;
  auto extent = [](double v) { return uint16_t(std::clamp(ceil(v), 0.0, 65535.0)); };
  return {0, 0, extent(a / s), extent(b / s)};
}

void QdPrinter::setPaperSize(int32_t width, int32_t height) {
  if (width == paperWidth && height == paperHeight) return;
  paperWidth = width, paperHeight = height;
  settingsChanged = true;
}

void QdPrinter::setPaperOrientation(int32_t value) {
  if (value == orientation) return;
  orientation = value;
  settingsChanged = true;
}

// Unlike the paper setters, this leaves settingsChanged alone. The right and bottom margins count
// from the next card on, but the layout cursor moves to new left and top margins only when a row,
// column or page starts.
void QdPrinter::setMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  marginLeft = left, marginTop = top, marginRight = right, marginBottom = bottom;
}

void QdPrinter::getMargins(int32_t r_margins[4]) const {
  r_margins[0] = marginLeft, r_margins[1] = marginTop;
  r_margins[2] = marginRight, r_margins[3] = marginBottom;
}

void QdPrinter::setPaperScale(double value) {
  if (value == paperScale) return;
  paperScale = value;
  settingsChanged = true;
}

void QdPrinter::setCopies(int32_t value) {
  if (value == copies) return;
  copies = value;
  settingsChanged = true;
}

void QdPrinter::setCollate(bool value) {
  if (value == collate) return;
  collate = value;
  settingsChanged = true;
}

void QdPrinter::setDuplex(int32_t value) {
  if (value == duplex) return;
  duplex = value;
  settingsChanged = true;
}

// Ranges that overlap or merely touch become one: 5-7, 1-3 and 4-4 sort to 1-3, 4-4, 5-7 and merge
// to 1-7. The larger end is kept, so 2-3 inside 1-10 does not shorten it. The comparison is in 64
// bits because adding one to an end of INT32_MAX would overflow.
void QdPrintPageRangesMerge(std::vector<QdPrintPageRange> &x_ranges) {
  std::sort(x_ranges.begin(), x_ranges.end(),
            [](const QdPrintPageRange &a, const QdPrintPageRange &b) { return a.from < b.from; });
  std::vector<QdPrintPageRange> merged;
  for (const QdPrintPageRange &r : x_ranges) {
    if (!merged.empty() && int64_t(r.from) <= int64_t(merged.back().to) + 1)
      merged.back().to = std::max(merged.back().to, r.to);
    else
      merged.push_back(r);
  }
  x_ranges = merged;
}

void QdPrinter::setPageRanges(int32_t count, const QdPrintPageRange *list) {
  // A count of zero or less is stored as given and means that every page prints; the list is not
  // read then.
  rangeCount = count;
  ranges.clear();
  if (count <= 0) return;
  ranges.assign(list, list + count);
  // Sorted and merged, so that a binary search finds the page.
  QdPrintPageRangesMerge(ranges);
  // Merging may have shortened the list, so the count is taken again.
  rangeCount = int32_t(ranges.size());
}

void QdPrinter::setScale(double value) {
  // Negative values and NaN both fail this test and leave the old scale in place.
  if (value >= 0) scale = value;
}

void QdPrinter::setJobError(int32_t state, const char *message) {
  jobState = state;
  jobError = message == nullptr ? "" : message;
}

// Takes over what decides where cards land, but not copies, duplex, page ranges or the output
// location. The page rectangle is computed from the copied paper without asking the device.
void QdPrinter::copyLayoutFrom(const QdPrinter &other) {
  paperWidth = other.paperWidth, paperHeight = other.paperHeight;
  orientation = other.orientation;
  marginLeft = other.marginLeft, marginTop = other.marginTop;
  marginRight = other.marginRight, marginBottom = other.marginBottom;
  paperScale = other.paperScale;
  cardBorders = other.cardBorders;
  rowGap = other.rowGap, columnGap = other.columnGap;
  rowsFirst = other.rowsFirst;
  scale = other.scale;
  pageRectangle = getPaperRectangle();
}

// Any code other than success ends the device. Codes besides cancelled and failed keep the state
// and message as they stand, so a specific message must be set with setJobError beforehand.
void QdPrinter::setJobResult(int32_t code) {
  if (code == kQdPrintResultSuccess) return;
  if (code == kQdPrintResultCancelled) {
    jobState = 1;
    jobError.clear();
  } else if (code == kQdPrintResultFailed) {
    jobState = 2;
    jobError = "printing failed";
  }
  if (device != nullptr) {
    // The member is cleared before the device is destroyed, and the result of destroying it is
    // ignored, so the first failure stays the one reported.
    QdPrinterDevice *closing = device;
    device = nullptr;
    doDestroyDevice(closing);
  }
}

void QdPrinter::reportJobResult() {
  if (jobState == 0)
    QdResultClear();
  else if (jobState == 1)
    QdResultSetCString("Cancel");
  else
    QdResultSetCStringCopy(jobError.c_str());
}

// A cursor exactly at the left and top margins is how layoutCard recognizes an empty page.
void QdPrinter::startPage() {
  layoutX = marginLeft;
  layoutY = marginTop;
  layoutExtent = 0;
}

// Only the outermost call creates a device. The level rises even when that fails, so each beginJob
// needs its endJob whatever the outcome.
void QdPrinter::beginJob() {
  if (jobLevel == 0 && jobState == 0) {
    QdPrinterDevice *created = nullptr;
    int32_t code = doCreateDevice(jobTitle.c_str(), created);
    device = created;
    setJobResult(code);
    startPage();
    pageNumber = 1;
  }
  jobLevel++;
  reportJobResult();
}

void QdPrinter::endJob() {
  if (jobLevel == 0) return;
  if (--jobLevel > 0) {
    reportJobResult();
    return;
  }
  // Closing the device finishes the job and can itself fail, so its result still counts. The
  // member is already null by then, which keeps setJobResult from destroying the device twice.
  if (jobState == 0 && device != nullptr) {
    QdPrinterDevice *closing = device;
    device = nullptr;
    setJobResult(doDestroyDevice(closing));
  }
  device = nullptr;
  // The result is reported before the state is cleared, and its message has to be copied because
  // jobError is emptied right after. A state left over would stop the next beginJob from creating
  // a device.
  reportJobResult();
  jobState = 0;
  jobError.clear();
}

// The device's own code decides the outcome. The job levels are untouched, so the pending endJob
// calls are still due.
void QdPrinter::cancelJob() {
  if (jobLevel > 0 && jobState == 0 && device != nullptr) setJobResult(device->cancel());
  reportJobResult();
}

void QdPrinter::reset() {
  // Every open level is unwound first, so that the device is destroyed before initialize forgets
  // it.
  if (jobLevel > 0) {
    cancelJob();
    while (jobLevel > 0) endJob();
  }
  finalize();
  initialize();
  reportJobResult();
}

bool QdPrinter::isPagePrintable() const {
  if (rangeCount < 1) return true;
  // Finds the first range starting after the page and checks the one before it. With 1-3 and 7-9,
  // page 5 finds 7-9, steps back to 1-3 and is refused because 5 is above 3; page 8 steps back
  // from the end to 7-9 and prints.
  auto it = std::upper_bound(ranges.begin(), ranges.end(), pageNumber,
                             [](int32_t page, const QdPrintPageRange &r) { return page < r.from; });
  return it != ranges.begin() && pageNumber <= std::prev(it)->to;
}

void QdPrinter::printBreak() {
  beginJob();
  if (jobState == 0) {
    if (isPagePrintable() && device != nullptr) setJobResult(device->showPage());
    // Pages outside the ranges are counted too, so the ranges refer to the pages of the whole job
    // and not to those sent to the device.
    pageNumber++;
    if (jobState == 0) startPage();
  }
  endJob();
}

namespace {

// A card's side on the page; a scale so large that the side leaves the 32-bit range gives the
// largest side, which fits on no page.
int64_t ScaledSide(uint16_t side, double scale) {
  const double scaled = ceil(side * scale);
  // Written as a negation so that NaN, as from a zero side times an infinite scale, also gives 0.
  if (!(scaled > 0)) return 0;
  return scaled < double(INT32_MAX) ? int64_t(scaled) : INT32_MAX;
}

int32_t Saturated(int64_t value) {
  return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

// Worked out in 64 bits, since gaps, paper sizes and scaled cards may each take any 32-bit
// value; the positions kept between cards saturate rather than wrap.
bool QdPrinter::layoutCard(QdRectangle card, QdRectangle &r_pageArea) {
  // With the default paper, margins and gaps and rows first, cards of 200 by 100 go to x 72 and
  // 308. The third would start at 544 and pass the right limit of 540, so it moves to x 72, y 208.
  // The fifth row starts at 616 and ends at 716, within 720; the eleventh card needs a new page.
  const int64_t w = ScaledSide(card.width, scale), h = ScaledSide(card.height, scale);
  const int64_t right = int64_t(paperWidth) - marginRight;
  const int64_t bottom = int64_t(paperHeight) - marginBottom;
  int64_t x = layoutX, y = layoutY, extent = layoutExtent;
  bool newPage = false;
  // The first card of a page is placed without a fit test, so a card larger than the page does not
  // leave an empty page before it.
  if (!(x == marginLeft && y == marginTop)) {
    if (rowsFirst && x + w > right) {
      y += rowGap + extent;
      x = marginLeft;
      // The new row or column begins with this card's extent alone; the old one was used up in the
      // step above.
      extent = h;
      newPage = y + h > bottom;
    } else if (!rowsFirst && y + h > bottom) {
      y = marginTop;
      x += columnGap + extent;
      extent = w;
      newPage = x + w > right;
    }
    if (newPage) x = marginLeft, y = marginTop;
  }
  r_pageArea = {int16_t(Saturated(x)), int16_t(Saturated(y)), uint16_t(std::min<int64_t>(w, 65535)),
                uint16_t(std::min<int64_t>(h, 65535))};
  // The cursor moves past the card along the row or column, while the extent keeps the largest
  // card so far, which sets how far the next row or column must stand off.
  if (rowsFirst) {
    extent = std::max(extent, h);
    x += columnGap + w;
  } else {
    extent = std::max(extent, w);
    y += rowGap + h;
  }
  layoutX = Saturated(x), layoutY = Saturated(y), layoutExtent = Saturated(extent);
  return newPage;
}

void QdPrinter::printArea(QdRectangle area, QdPrintDrawer drawer, void *info) {
  beginJob();
  if (jobState == 0) {
    QdRectangle pageArea;
    if (layoutCard(area, pageArea) && jobState == 0) {
      // layoutCard has already placed the card on the new page and moved the cursor past it.
      // Calling startPage here would lose that position and let the next card overlap this one.
      if (isPagePrintable() && device != nullptr) setJobResult(device->showPage());
      pageNumber++;
    }
    printAreaInto(area, pageArea, drawer, info);
  }
  endJob();
}

// Draws at a given place without touching the layout cursor. On a page outside the ranges the
// drawer is not called at all.
void QdPrinter::printAreaInto(QdRectangle area, QdRectangle pageArea, QdPrintDrawer drawer,
                              void *info) {
  beginJob();
  if (jobState == 0 && isPagePrintable() && device != nullptr) {
    QdPrintRect source = {double(area.x), double(area.y), double(area.x) + area.width,
                          double(area.y) + area.height};
    QdPrintRect destination = {double(pageArea.x), double(pageArea.y),
                               double(pageArea.x) + pageArea.width,
                               double(pageArea.y) + pageArea.height};
    QdDrawContext *context = nullptr;
    setJobResult(device->begin(source, destination, context));
    if (jobState == 0 && context != nullptr) {
      drawer(info, context, area);
      // The border is drawn after the card's content, in the card's own coordinates, so it lies on
      // top and is mapped to the page along with it.
      if (cardBorders) {
        context->setForeground(context->getBlack());
        context->setLineAttributes(1, 0, 1, 2);
        context->drawRect(area, true);
      }
      setJobResult(device->end(context));
    } else {
      // When begin fails, the device is already gone and cannot take the context back through end,
      // so a context it still handed over is freed here.
      delete context;
    }
  }
  endJob();
}

namespace {

// Shows a card that is not on show for the length of its drawing: its controls are opened (a
// closed control draws nothing) and the card stands as the stack's current one. Afterwards the
// controls it shares with the card on show get their parent back.
class CardOnShow {
 public:
  explicit CardOnShow(QdCard *card) : card_(card), stack_(card->getStackObject()) {
    // A card that is already open is left as it is, and opened_ stays false so that the destructor
    // undoes nothing.
    if (card->getOpenCount() != 0 || stack_ == nullptr) return;
    // The parents must be noted before open is called, since opening the card is what changes them
    // for shared controls.
    for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects))
      if (QdObject *control = card->resolveEntry(entry))
        parents_.emplace_back(control, control->parent);
    shown_ = stack_->currentCard;
    stack_->currentCard = card;
    card->open();
    opened_ = true;
  }
  ~CardOnShow() {
    if (!opened_) return;
    // The card closes while it is still the current one; only then do the parents and the previous
    // card come back.
    card_->close();
    for (auto &[control, parent] : parents_) control->parent = parent;
    stack_->currentCard = shown_;
  }
  CardOnShow(const CardOnShow &) = delete;
  CardOnShow &operator=(const CardOnShow &) = delete;

 private:
  QdCard *card_;
  QdStack *stack_;
  QdCard *shown_ = nullptr;
  bool opened_ = false;
  std::vector<std::pair<QdObject *, QdObjectHandle>> parents_;
};

void DrawCard(void *info, QdDrawContext *context, QdRectangle area) {
  QdCard *card = static_cast<QdCard *>(info);
  CardOnShow shown(card);
  // The layers the window shows, from the bottom: the background, the controls, the border.
  QdCardDrawBackgroundLayer(card, context, area);
  QdCardDrawControls(card, context, area);
  QdCardDrawForegroundLayer(card, context, area);
}

}  // namespace

// Without an area the card's whole rectangle is printed. The card travels as the info pointer and
// comes back to DrawCard.
void QdPrinter::printCard(QdCard *card, const QdRectangle *area) {
  printArea(area != nullptr ? *area : card->getRectangle(false), DrawCard, card);
}

void QdPrinter::printCardInto(QdCard *card, QdRectangle area, QdRectangle pageArea) {
  printAreaInto(area, pageArea, DrawCard, card);
}

void QdPrinter::printCardsOfStack(QdStack *stack, bool markedOnly, const QdRectangle *area) {
  // One turn of the ring of cards, from the current card on, as going to the next card walks.
  QdCard *first = stack->currentCard != nullptr ? stack->currentCard : stack->cards;
  if (first == nullptr) return;
  // The outer job keeps one device and one layout for all the cards; without it each card would
  // become a job of its own.
  beginJob();
  QdCard *card = first;
  do {
    // After a failure or cancel the walk stops, but endJob below still runs to balance the level.
    if (jobState != 0) break;
    if (!markedOnly || card->isMarked()) printCard(card, area);
    card = static_cast<QdCard *>(card->getNext());
  } while (card != first);
  endJob();
}

void QdPrinter::printCards(QdStack *stack, uint32_t count, const QdRectangle *area) {
  QdCard *card = stack->currentCard != nullptr ? stack->currentCard : stack->cards;
  if (card == nullptr) return;
  // A count above the number of cards prints some again: from the second of three cards, a count
  // of 5 prints 2, 3, 1, 2, 3.
  beginJob();
  // Past the last card the walk goes round to the first, as going to the next card does.
  for (uint32_t i = 0; i < count && jobState == 0; i++) {
    printCard(card, area);
    card = static_cast<QdCard *>(card->getNext());
  }
  endJob();
}

// The anchor goes on the current page and leaves the layout cursor alone; on a page outside the
// ranges it is dropped without an error.
void QdPrinter::printAnchor(const char *name, int16_t x, int16_t y) {
  beginJob();
  if (jobState == 0 && isPagePrintable() && device != nullptr)
    setJobResult(device->makeAnchor(name, x, y));
  endJob();
}

// The device takes edges instead of sizes: an area at x 10 with width 50 is passed as left 10,
// right 60.
void QdPrinter::printLink(const char *destination, QdRectangle area, int32_t type) {
  beginJob();
  if (jobState == 0 && isPagePrintable() && device != nullptr)
    setJobResult(device->makeLink(
        destination,
        {double(area.x), double(area.y), double(area.x) + area.width, double(area.y) + area.height},
        type));
  endJob();
}

void QdPrinter::printBookmark(const char *title, int16_t x, int16_t y, uint32_t level,
                              bool closed) {
  beginJob();
  if (jobState == 0 && isPagePrintable() && device != nullptr)
    setJobResult(device->makeBookmark(title, x, y, level, closed));
  endJob();
}
