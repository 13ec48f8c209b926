// The global printer properties: each reads or writes a setting of `gPrinter`, and the page
// ranges and the printer output travel as text through their own parse and format.
#include <string.h>

#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/commands/exec_printing.h"
#include "engine/properties/properties.h"
#include "foundation/api/auto_ref.h"
#include "platform/linux-system/linux_system.h"

namespace {

// Raised for page-range or printer-output text that can't be read, with the whole offending text
// as the hint.
enum : uint16_t { kErrorBadPrintValue = 438 };

// These share the count field with real counts, so they are negative and can't be mistaken for a
// number of ranges; 0 is left to mean all pages. GetRanges hands on the printer's own count
// unchanged, so the printer has to use the same codes.
enum : int32_t { kRangesCurrent = -1, kRangesSelection = -2 };

std::string Utf8Of(QdStringRef text) {
  return QdOsNativePathOf(text);
}

// Makes a new script string from UTF-8 bytes, taking the length from the std::string. On success
// the caller holds the reference; on failure it gets false and has to report the error itself.
bool CreateString(const std::string &text, QdStringRef *r_string) {
  return QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()),
                                 uint32_t(text.size()), kQdStringEncodingUTF8, false, r_string);
}

// Only records the error; the parse routines still have to return false themselves after calling
// it.
void RaiseWithHint(QdExecContext &ctx, QdStringRef hint) {
  ctx.throwError(kErrorBadPrintValue, hint);
}

// The printer output's native value.
struct DeviceOutput {
  // One of the kQdPrinterOutput codes. ParseDeviceOutput sets it to 0 first, and it stays 0 when
  // the text is refused.
  int32_t kind;
  // Set for file output only and null for the other kinds. The native value owns this reference
  // until FreeDeviceOutput releases it.
  QdStringRef path;
};

// The callback returns nothing, so a refused text is reported through the context alone. The value
// is reset before parsing so that a failure leaves a null path, not a stray pointer, for
// FreeDeviceOutput to find.
void ParseDeviceOutput(QdExecContext *ctx, QdStringRef text, void *r_native) {
  DeviceOutput &output = *static_cast<DeviceOutput *>(r_native);
  output = {0, nullptr};
  QdExecPrintingParseDeviceOutput(*ctx, text, &output.kind, &output.path);
}

void FormatDeviceOutput(QdExecContext *ctx, const void *native, QdExecValue *r_value) {
  const DeviceOutput &output = *static_cast<const DeviceOutput *>(native);
  QdStringRef text = nullptr;
  // A kind that has no text form makes the format fail; that becomes an error status and r_value
  // is left unset.
  if (!QdExecPrintingFormatDeviceOutput(output.kind, output.path, &text)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  QdExecValueSetValueRef(*r_value, text);
}

void FreeDeviceOutput(QdExecContext *ctx, void *native) {
  DeviceOutput &output = *static_cast<DeviceOutput *>(native);
  QdValueRelease(output.path);
  // Clearing the path keeps the native value from holding a reference it has already given up.
  output.path = nullptr;
}

// Ties the native struct to its parse, format and free callbacks. The size must be that of the
// struct the callbacks and the output workers cast to, because they reach it only through void
// pointers.
const QdExecCustomTypeInfo kDeviceOutputType = {"Printer.PrintDeviceOutput",
                                                sizeof(DeviceOutput), ParseDeviceOutput,
                                                FormatDeviceOutput, FreeDeviceOutput};

// Works as ParseDeviceOutput does: the value starts as all pages with no block, and errors travel
// through the context. A successful parse may leave a block that FreePageRange has to give back.
void ParsePageRange(QdExecContext *ctx, QdStringRef text, void *r_native) {
  QdExecPageRanges &ranges = *static_cast<QdExecPageRanges *>(r_native);
  ranges = {0, nullptr};
  QdExecPrintingParsePageRange(*ctx, text, &ranges);
}

void FormatPageRange(QdExecContext *ctx, const void *native, QdExecValue *r_value) {
  QdStringRef text = nullptr;
  if (!QdExecPrintingFormatPageRange(*static_cast<const QdExecPageRanges *>(native), &text)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  QdExecValueSetValueRef(*r_value, text);
}

void FreePageRange(QdExecContext *ctx, void *native) {
  QdExecPageRanges &ranges = *static_cast<QdExecPageRanges *>(native);
  QdMemoryDeallocate(ranges.ranges);
  // Count and pointer are reset together, since a positive count beside a null block would send
  // the format routine through a null pointer.
  ranges = {0, nullptr};
}

const QdExecCustomTypeInfo kPageRangeType = {"Printing.PrinterPageRange",
                                             sizeof(QdExecPageRanges), ParsePageRange,
                                             FormatPageRange, FreePageRange};

// Workers: every one addresses the current printer.
QdPrinter &Printer() {
  // Asks for the printer at each call and keeps no reference, because opening or closing a job to
  // a destination replaces the current printer and deletes the custom one.
  return *QdPrinterGetCurrent();
}

// In and Out view an untyped property slot as its real type. Nothing checks the cast, so T must
// match what the property stores: an int32_t, uint32_t, bool, double, string reference or native
// struct.
template <typename T>
const T &In(const void *value) {
  return *static_cast<const T *>(value);
}
template <typename T>
T &Out(void *value) {
  return *static_cast<T *>(value);
}

// Shared by the string getters: puts a new string into the slot, or sets the error status when it
// can't be made.
void ReturnString(QdExecContext *ctx, const std::string &text, void *r_value) {
  if (!CreateString(text, &Out<QdStringRef>(r_value))) ctx->setStatus(kQdExecStatusError);
}

void GetPrinterName(QdExecContext *ctx, void *, void *r_value) {
  ReturnString(ctx, Printer().getName(), r_value);
}
void SetPrinterName(QdExecContext *, void *, const void *value) {
  // The temporary std::string lives until the end of the full expression, so the pointer from
  // c_str() is valid for the whole setName call. The other string setters rely on the same rule.
  Printer().setName(Utf8Of(In<QdStringRef>(value)).c_str());
}

void GetPrinterSettings(QdExecContext *ctx, void *, void *r_value) {
  const std::vector<uint8_t> bytes = Printer().getSettings();
  if (!QdDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), &Out<QdDataRef>(r_value)))
    ctx->setStatus(kQdExecStatusError);
}
void SetPrinterSettings(QdExecContext *, void *, const void *value) {
  QdDataRef data = In<QdDataRef>(value);
  Printer().setSettings(QdDataGetBytePtr(data), QdDataGetLength(data));
}

void GetPrinterOutput(QdExecContext *ctx, void *, void *r_value) {
  DeviceOutput &output = Out<DeviceOutput>(r_value);
  output.kind = Printer().getOutputKind();
  output.path = nullptr;
  // Only file output has a path to copy. For the other kinds the path stays null, and the format
  // routine doesn't look at it.
  if (output.kind == kQdPrinterOutputFile && !CreateString(Printer().getOutputPath(), &output.path))
    ctx->setStatus(kQdExecStatusError);
}
void SetPrinterOutput(QdExecContext *, void *, const void *value) {
  const DeviceOutput &output = In<DeviceOutput>(value);
  Printer().setOutputLocation(output.kind, Utf8Of(output.path).c_str());
}

void GetPrinterFeatures(QdExecContext *, void *, void *r_value) {
  Out<uint32_t>(r_value) = Printer().getFeatures();
}

void GetAvailablePrinters(QdExecContext *ctx, void *, void *r_value) {
  // When printing isn't allowed the slot is left untouched. A missing screen is treated like a
  // failed copy of the names: both set the error status.
  if (!ctx->ensurePrintingAllowed()) return;
  if (gScreen == nullptr || !gScreen->copyPrinterNames(&Out<QdStringRef>(r_value)))
    ctx->setStatus(kQdExecStatusError);
}

void GetPrintRectangle(QdExecContext *, void *, void *r_value) {
  Out<QdRectangle>(r_value) = Printer().getPageRectangle();
}

void GetPaperSize(QdExecContext *, void *, void *r_value) {
  int32_t *pair = static_cast<int32_t *>(r_value);
  // The pair is width, then height, the order in which SetPaperSize passes it back.
  pair[0] = Printer().getPaperWidth(), pair[1] = Printer().getPaperHeight();
}
void SetPaperSize(QdExecContext *, void *, const void *value) {
  const int32_t *pair = static_cast<const int32_t *>(value);
  Printer().setPaperSize(pair[0], pair[1]);
}

void GetOrientation(QdExecContext *, void *, void *r_value) {
  Out<uint32_t>(r_value) = uint32_t(Printer().getPaperOrientation());
}
void SetOrientation(QdExecContext *, void *, const void *value) {
  Printer().setPaperOrientation(int32_t(In<uint32_t>(value)));
}

// Landscape and reverse landscape are the turned orientations.
void GetRotated(QdExecContext *, void *, void *r_value) {
  const int32_t orientation = Printer().getPaperOrientation();
  // Orientations 2 and 3 read as true, 0 and 1 as false.
  Out<bool>(r_value) = orientation == 2 || orientation == 3;
}
void SetRotated(QdExecContext *, void *, const void *value) {
  // Writing keeps only turned or not turned: true stores 2 and false stores 0, so an orientation
  // of 3 that is read as true and written back becomes 2.
  Printer().setPaperOrientation(In<bool>(value) ? 2 : 0);
}

void GetPaperScale(QdExecContext *, void *, void *r_value) {
  Out<double>(r_value) = Printer().getPaperScale();
}
void SetPaperScale(QdExecContext *, void *, const void *value) {
  Printer().setPaperScale(In<double>(value));
}

void GetMargins(QdExecContext *, void *, void *r_value) {
  // The printer fills the slot in place, so it must have room for four int32_t values, the number
  // SetMargins reads.
  Printer().getMargins(static_cast<int32_t *>(r_value));
}
void SetMargins(QdExecContext *, void *, const void *value) {
  const int32_t *m = static_cast<const int32_t *>(value);
  Printer().setMargins(m[0], m[1], m[2], m[3]);
}

void GetGutters(QdExecContext *, void *, void *r_value) {
  int32_t *pair = static_cast<int32_t *>(r_value);
  // The row gap comes first and the column gap second; SetGutters hands the pair on in the same
  // order.
  pair[0] = Printer().getRowGap(), pair[1] = Printer().getColumnGap();
}
void SetGutters(QdExecContext *, void *, const void *value) {
  const int32_t *pair = static_cast<const int32_t *>(value);
  Printer().setGutters(pair[0], pair[1]);
}

void GetScale(QdExecContext *, void *, void *r_value) {
  Out<double>(r_value) = Printer().getScale();
}
// The printer keeps the scale it has when given a negative one.
void SetScale(QdExecContext *, void *, const void *value) {
  Printer().setScale(In<double>(value));
}

void GetRowsFirst(QdExecContext *, void *, void *r_value) {
  Out<bool>(r_value) = Printer().getRowsFirst();
}
void SetRowsFirst(QdExecContext *, void *, const void *value) {
  Printer().setRowsFirst(In<bool>(value));
}

void GetCardBorders(QdExecContext *, void *, void *r_value) {
  Out<bool>(r_value) = Printer().getCardBorders();
}
void SetCardBorders(QdExecContext *, void *, const void *value) {
  Printer().setCardBorders(In<bool>(value));
}

void GetCopies(QdExecContext *, void *, void *r_value) {
  Out<int32_t>(r_value) = Printer().getCopies();
}
void SetCopies(QdExecContext *, void *, const void *value) {
  Printer().setCopies(In<int32_t>(value));
}

void GetCollate(QdExecContext *, void *, void *r_value) {
  Out<bool>(r_value) = Printer().getCollate();
}
void SetCollate(QdExecContext *, void *, const void *value) {
  Printer().setCollate(In<bool>(value));
}

void GetDuplex(QdExecContext *, void *, void *r_value) {
  Out<uint32_t>(r_value) = uint32_t(Printer().getDuplex());
}
void SetDuplex(QdExecContext *, void *, const void *value) {
  Printer().setDuplex(int32_t(In<uint32_t>(value)));
}

void GetColors(QdExecContext *, void *, void *r_value) {
  Out<bool>(r_value) = Printer().getColors();
}
void SetColors(QdExecContext *, void *, const void *value) {
  Printer().setColors(In<bool>(value));
}

void GetRanges(QdExecContext *ctx, void *, void *r_value) {
  QdExecPageRanges &out = Out<QdExecPageRanges>(r_value);
  // Count and block are set together. For all, current and selection the count is 0 or negative
  // and says everything, so the function returns with a null block.
  out = {Printer().getPageRangeCount(), nullptr};
  const std::vector<QdPrintPageRange> &ranges = Printer().getPageRanges();
  if (out.count <= 0) return;
  void *block = nullptr;
  // The caller gets its own copy because FreePageRange will deallocate the block, while the
  // printer keeps its vector.
  if (!QdMemoryAllocateCopy(ranges.data(), ranges.size() * sizeof(QdPrintPageRange), &block)) {
    // A positive count without a block would break the rule that ranges holds count entries, so
    // the count drops to 0 along with the error status.
    out.count = 0;
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  out.ranges = static_cast<QdPrintPageRange *>(block);
}
void SetRanges(QdExecContext *, void *, const void *value) {
  const QdExecPageRanges &ranges = In<QdExecPageRanges>(value);
  // For all, current and selection the pointer is null and the count alone carries the choice.
  Printer().setPageRanges(ranges.count, ranges.ranges);
}

void GetTitle(QdExecContext *ctx, void *, void *r_value) {
  ReturnString(ctx, Printer().getJobTitle(), r_value);
}
void SetTitle(QdExecContext *, void *, const void *value) {
  Printer().setJobTitle(Utf8Of(In<QdStringRef>(value)).c_str());
}

void GetCommand(QdExecContext *ctx, void *, void *r_value) {
  ReturnString(ctx, Printer().getCommand(), r_value);
}
void SetCommand(QdExecContext *, void *, const void *value) {
  Printer().setCommand(Utf8Of(In<QdStringRef>(value)).c_str());
}

void GetFontTable(QdExecContext *ctx, void *, void *r_value) {
  ReturnString(ctx, Printer().getFontTable(), r_value);
}
void SetFontTable(QdExecContext *, void *, const void *value) {
  Printer().setFontTable(Utf8Of(In<QdStringRef>(value)).c_str());
}

// Empty outside a job: the optional out pointer is cleared.
void GetPageNumber(QdExecContext *, void *, void *r_value) {
  // The slot holds a pointer to the caller's integer. A page number is written through that
  // pointer, while "no value" is told by nulling the pointer itself. A page number of -1 counts as
  // no value even inside a job.
  void *&slot = Out<void *>(r_value);
  if (Printer().getJobLevel() == 0 || Printer().getPageNumber() == -1) {
    slot = nullptr;
    return;
  }
  *static_cast<int32_t *>(slot) = Printer().getPageNumber();
}

}  // namespace

// Tries the three words first, then splits the text at commas and reads each item as a page or a
// pair of pages. The result is written only once every item has been read, so a failure leaves {0,
// nullptr} and nothing to free.
bool QdExecPrintingParsePageRange(QdExecContext &ctx, QdStringRef text, QdExecPageRanges *r_value) {
  *r_value = {0, nullptr};
  // Empty text means the same as "all", and the result already holds that value.
  if (QdStringIsEmpty(text) ||
      QdStringIsEqualToCString(text, "all", kQdStringOptionCompareCaseless))
    return true;
  if (QdStringIsEqualToCString(text, "current", kQdStringOptionCompareCaseless)) {
    r_value->count = kRangesCurrent;
    return true;
  }
  if (QdStringIsEqualToCString(text, "selection", kQdStringOptionCompareCaseless)) {
    r_value->count = kRangesSelection;
    return true;
  }
  const std::string whole = Utf8Of(text);
  // Numbers go through the context's own conversion. A piece that can't be made into a string
  // counts as unreadable too.
  auto toInt = [&](const std::string &piece, int32_t *r_number) {
    QdAutoRef<QdStringRef> item;
    return CreateString(piece, &item) && ctx.convertToInt(item, r_number);
  };
  std::vector<QdPrintPageRange> ranges;
  // With "1-3,5" the first comma is at 3, so the first item is "1-3" and the next search starts at
  // 4. No comma follows, the item is "5", and the loop ends after storing it.
  for (size_t start = 0;;) {
    const size_t comma = whole.find(',', start);
    const std::string item = whole.substr(start, comma == std::string::npos ? std::string::npos
                                                                            : comma - start);
    QdPrintPageRange range;
    const size_t dash = item.find('-');
    // A single page becomes a range that starts and ends on it: "5" gives 5 to 5. The comma
    // expression copies from into to and yields true, and runs only if the number was read. "1-3"
    // is cut at its first dash into "1" and "3".
    const bool read = dash == std::string::npos
                          ? toInt(item, &range.from) && (range.to = range.from, true)
                          : toInt(item.substr(0, dash), &range.from) &&
                                toInt(item.substr(dash + 1), &range.to);
    // One bad item rejects the whole text, including the ranges already read.
    if (!read) {
      RaiseWithHint(ctx, text);
      return false;
    }
    ranges.push_back(range);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Merging comes before the count is taken, so the count handed out matches the merged list. The
  // loop stores an item before it can end, so the list given to the merge is never empty.
  QdPrintPageRangesMerge(ranges);
  // The vector dies on return, so the ranges move into a block that the caller owns.
  void *block = nullptr;
  if (!QdMemoryAllocateCopy(ranges.data(), ranges.size() * sizeof(QdPrintPageRange), &block)) {
    ctx.setStatus(kQdExecStatusError);
    return false;
  }
  *r_value = {int32_t(ranges.size()), static_cast<QdPrintPageRange *>(block)};
  return true;
}

// The reverse of the parse. Of the counts that aren't positive, -2 and -1 give their words and any
// other gives "all".
bool QdExecPrintingFormatPageRange(const QdExecPageRanges &value, QdStringRef *r_text) {
  if (value.count <= 0)
    return CreateString(value.count == kRangesSelection ? "selection"
                        : value.count == kRangesCurrent ? "current"
                                                        : "all",
                        r_text);
  std::string text;
  for (int32_t i = 0; i < value.count; i++) {
    const QdPrintPageRange &r = value.ranges[i];
    if (i > 0) text += ',';
    text += std::to_string(r.from);
    // A range of one page is written as a single number, so 1 to 3 and 5 to 5 come out as "1-3,5".
    if (r.to != r.from) text += '-' + std::to_string(r.to);
  }
  return CreateString(text, r_text);
}

// Accepts the two plain words, or "file" with an optional colon and path. The path is a new string
// that the caller must release, and r_kind is written only on success.
bool QdExecPrintingParseDeviceOutput(QdExecContext &ctx, QdStringRef text, int32_t *r_kind,
                                     QdStringRef *r_path) {
  *r_path = nullptr;
  if (QdStringIsEqualToCString(text, "preview", kQdStringOptionCompareCaseless)) {
    *r_kind = kQdPrinterOutputPreview;
    return true;
  }
  if (QdStringIsEqualToCString(text, "device", kQdStringOptionCompareCaseless)) {
    *r_kind = kQdPrinterOutputDevice;
    return true;
  }
  uint32_t colon = 0;
  // Only the first colon divides, so later ones stay in the path: "file:/a:b" splits at 4 into
  // "file" and "/a:b".
  const bool divided = QdStringFirstIndexOfChar(text, ':', 0, kQdStringOptionCompareExact, &colon);
  const uint32_t length = QdStringGetLength(text);
  // Without a colon the whole text is the word and the path starts at the end. "file" alone has
  // length 4, so the path is the 0 characters from 4 on, an empty string.
  if (!divided) colon = length;
  QdAutoRef<QdStringRef> word;
  if (!QdStringCopySubstring(text, {0, colon}, &word)) return false;
  // "preview" and "device" were matched as whole texts above, so "device:x" arrives here with the
  // word "device" and is refused.
  if (!QdStringIsEqualToCString(word, "file", kQdStringOptionCompareCaseless)) {
    RaiseWithHint(ctx, text);
    return false;
  }
  const uint32_t from = divided ? colon + 1 : length;
  if (!QdStringCopySubstring(text, {from, length - from}, r_path)) return false;
  *r_kind = kQdPrinterOutputFile;
  return true;
}

bool QdExecPrintingFormatDeviceOutput(int32_t kind, QdStringRef path, QdStringRef *r_text) {
  switch (kind) {
    case kQdPrinterOutputPreview: return CreateString("preview", r_text);
    case kQdPrinterOutputDevice: return CreateString("device", r_text);
    case kQdPrinterOutputFile:
      // A null path is written as "file:" with nothing after it.
      return CreateString("file:" + (path != nullptr ? Utf8Of(path) : std::string()), r_text);
    case kQdPrinterOutputSystem: return CreateString("system", r_text);
    // An unknown kind leaves r_text unset; FormatDeviceOutput turns the false into an error
    // status.
    default: return false;
  }
}

void QdExecPrintingInstallProperties() {
  // Each row pairs a property with its getter and setter; a null setter means there is no worker
  // for writing it. The types in the workers' casts must agree with the property's type.
  const QdGlobalPropertyWorkers rows[] = {
      {kQdPropertyIdPrintername, GetPrinterName, SetPrinterName},
      {kQdPropertyIdPrintersettings, GetPrinterSettings, SetPrinterSettings},
      {kQdPropertyIdPrinterfeatures, GetPrinterFeatures, nullptr},
      {kQdPropertyIdAvailableprinters, GetAvailablePrinters, nullptr},
      {kQdPropertyIdPrintrectangle, GetPrintRectangle, nullptr},
      {kQdPropertyIdPrintpaperrectangle, GetPrintRectangle, nullptr},
      {kQdPropertyIdPrintpapersize, GetPaperSize, SetPaperSize},
      {kQdPropertyIdPrintpaperorientation, GetOrientation, SetOrientation},
      {kQdPropertyIdPrintrotated, GetRotated, SetRotated},
      {kQdPropertyIdPrintpaperscale, GetPaperScale, SetPaperScale},
      {kQdPropertyIdPrintmargins, GetMargins, SetMargins},
      {kQdPropertyIdPrintgutters, GetGutters, SetGutters},
      {kQdPropertyIdPrintscale, GetScale, SetScale},
      {kQdPropertyIdPrintrowsfirst, GetRowsFirst, SetRowsFirst},
      {kQdPropertyIdPrintcardborders, GetCardBorders, SetCardBorders},
      {kQdPropertyIdPrintcopies, GetCopies, SetCopies},
      {kQdPropertyIdPrintcollate, GetCollate, SetCollate},
      {kQdPropertyIdPrintduplex, GetDuplex, SetDuplex},
      {kQdPropertyIdPrintcolors, GetColors, SetColors},
      {kQdPropertyIdPrinttitle, GetTitle, SetTitle},
      {kQdPropertyIdPrintcommand, GetCommand, SetCommand},
      {kQdPropertyIdPrintfonttable, GetFontTable, SetFontTable},
      {kQdPropertyIdPrintpagenumber, GetPageNumber, nullptr},
  };
  QdGlobalPropertyInstallWorkers(rows);
  // The printer output and the page ranges are installed one by one because they need a custom
  // type record, which the rows have no field for. The records are constants at namespace scope,
  // so their addresses stay valid for the whole run.
  QdGlobalPropertyInstall(kQdPropertyIdPrinteroutput, false, false, GetPrinterOutput,
                          SetPrinterOutput, &kDeviceOutputType);
  QdGlobalPropertyInstall(kQdPropertyIdPrintranges, false, false, GetRanges, SetRanges,
                          &kPageRangeType);
}
