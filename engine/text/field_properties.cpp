// The field's property table, consulted before the controls' table: the flags of the field
// word with their refreshes, the style, margins, scrolls and scroll bars, the whole text in its
// plain, labelled, formatted and UTF-16 forms, the list hilites, flagged ranges, tab stops and
// alignments, the formatted size and the page breaks; then the rows of a chunk of the text.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/properties/properties.h"
#include "engine/script/script.h"
#include "engine/text/field.h"
#include "engine/text/field_chunk_paragraph_rows.h"
#include "engine/text/field_chunk_properties.h"
#include "engine/text/field_chunk_rows.h"
#include "engine/text/field_interchange.h"
#include "engine/text/line.h"
#include "engine/text/text_export.h"

namespace {

enum : uint16_t {
  kErrorBadTabStop = 453,
  kErrorBadTabList = 204,
  kErrorBadRanges = 855,
};

constexpr uint32_t kThreeDFlag = 0x100;
// These three bits carry the style: setStyle clears them together and writes a pattern back, and
// getStyle decodes it. Opaque alone is 0x40, rectangle is 0x60 and shadow is 0xE0.
constexpr uint32_t kShowBorderFlag = 0x20, kOpaqueFlag = 0x40, kShadowFlag = 0x80;
constexpr uint32_t kDisabledFlag = 0x1000;

// The cast to QdField is unchecked, so the accessors built on this may stand only in a field's own
// table.
QdField *Self(void *reference) {
  return static_cast<QdField *>(static_cast<QdObjectPropertyRef *>(reference)->object);
}

// Used by the rows that read or write text, where the part picks the card. Rows about the field as
// a whole, such as margins and scrolls, do not look at it.
uint32_t PartOf(void *reference) {
  return static_cast<QdObjectPropertyRef *>(reference)->part;
}

bool InBool(const void *value) {
  return *static_cast<const bool *>(value);
}

// Returns a borrowed string: nothing is retained, so a caller that keeps it has to take a
// reference itself, as SetLabel does. A null pointer and a null string both read as the empty
// string.
QdStringRef InText(const void *value) {
  const QdStringRef *text = static_cast<const QdStringRef *>(value);
  return text != nullptr && *text != nullptr ? *text : kQdEmptyString;
}

// The value handed out carries a reference of its own, so the receiver can release it without
// touching the one the field holds.
void PutText(void *r_value, QdStringRef text) {
  *static_cast<QdStringRef *>(r_value) =
      QdStringRef(QdValueRetain(text != nullptr ? text : kQdEmptyString));
}

// Copies the numbers into a block from the engine's allocator, and nothing here keeps a pointer to
// it. The count is written last, so after a failed allocation the function returns false and the
// list still counts 0 items.
bool PutList(const std::vector<uint32_t> &values, void *r_value) {
  auto *list = static_cast<QdPropertyList *>(r_value);
  *list = {0, nullptr};
  // An empty vector is a valid result and not a failure: the list stays at count 0 with a null
  // pointer.
  if (values.empty()) return true;
  if (!QdMemoryAllocate(values.size() * sizeof(uint32_t), &list->items)) return false;
  std::copy(values.begin(), values.end(), static_cast<uint32_t *>(list->items));
  list->count = uint32_t(values.size());
  return true;
}

// Returns a copy, so the caller does not depend on how long the property layer keeps its list. A
// list without items reads as empty whatever its count says.
std::vector<uint32_t> InList(const void *value) {
  const auto *list = static_cast<const QdPropertyList *>(value);
  if (list == nullptr || list->items == nullptr) return {};
  const auto *items = static_cast<const uint32_t *>(list->items);
  return std::vector<uint32_t>(items, items + list->count);
}

// --- Custom types ---

struct FieldRanges {
  // An empty list is a count of 0 with a null pointer, and the readers below build their vectors
  // from pointer and count without a separate test for it.
  uint32_t count;
  // Comes from QdMemoryAllocate and goes back through QdMemoryDeallocate in FreeRanges, so new and
  // delete must not be used on it.
  QdFieldRange *ranges;
};

// Reads one first,last pair from each line. In the text 1,4 then a line feed then 9,12, eight
// units long, the first search stops at 3 and gives {1, 4}; the second starts at 4, finds no line
// feed, runs to 8 and gives {9, 12}.
void ParseRanges(QdExecContext *ctx, QdStringRef string, void *r_native) {
  auto &out = *static_cast<FieldRanges *>(r_native);
  // Cleared before parsing, so a string that is refused leaves an empty list behind and no stray
  // pointer for FreeRanges.
  out = {0, nullptr};
  std::vector<QdFieldRange> ranges;
  const uint32_t length = QdStringGetLength(string);
  uint32_t from = 0;
  while (from < length) {
    uint32_t at = length;
    // The last line has no line feed after it, so a failed search makes the end of the string the
    // end of the line.
    if (!QdStringFirstIndexOfChar(string, '\n', from, kQdStringOptionCompareExact, &at)) at = length;
    QdAutoRef<QdStringRef> line;
    int32_t first = 0, last = 0;
    if (!QdStringCopySubstring(string, QdRangeMake(from, at - from), &line) ||
        !QdStringToInt32Pair(line.get(), &first, &last)) {
      // One bad line refuses the whole list: the pairs already read are dropped, and the error
      // carries the full string, not just that line.
      ctx->throwError(kErrorBadRanges, string);
      return;
    }
    ranges.push_back({first, last});
    // Steps over the line feed. If the string ends in one, from now equals length and the loop
    // stops without parsing an empty last line.
    from = at + 1;
  }
  // A string of length 0 arrives here without an error and means no ranges.
  if (ranges.empty()) return;
  if (!QdMemoryAllocate(ranges.size() * sizeof(QdFieldRange), reinterpret_cast<void **>(&out.ranges)))
    return;
  std::copy(ranges.begin(), ranges.end(), out.ranges);
  out.count = uint32_t(ranges.size());
}

// Writes the form ParseRanges reads, so a value can be read and set back: {1, 4} and {9, 12}
// become 1,4 then a line feed then 9,12. The separator goes before each pair but the first, so no
// line feed trails.
void FormatRanges(QdExecContext *ctx, const void *native, QdExecValue *r_value) {
  const auto &in = *static_cast<const FieldRanges *>(native);
  std::string text;
  for (uint32_t i = 0; i < in.count; ++i) {
    if (i != 0) text.push_back('\n');
    text += std::to_string(in.ranges[i].first) + "," + std::to_string(in.ranges[i].last);
  }
  QdStringRef string = nullptr;
  if (!QdStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &string)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  QdExecValueSetValueRef(*r_value, string);
}

// The list is left empty after the release, so the struct holds no pointer to freed memory.
void FreeRanges(QdExecContext *, void *native) {
  auto &ranges = *static_cast<FieldRanges *>(native);
  QdMemoryDeallocate(ranges.ranges);
  ranges = {0, nullptr};
}

// The size and the three functions describe one struct: the property layer knows the value only
// through them, so a change to FieldRanges has to be followed in parsing, formatting and freeing
// alike.
const QdExecCustomTypeInfo kRangesType = {"Interface.FieldRanges", sizeof(FieldRanges),
                                          ParseRanges, FormatRanges, FreeRanges};

// Ownership is as in FieldRanges: codes comes from QdMemoryAllocate, FreeAlignments gives it back,
// and an empty list is a count of 0 with a null pointer.
struct TabAlignments {
  uint32_t count;
  uint32_t *codes;
};

// The parser fills a vector, which is then copied into an engine block, because the property layer
// frees the value through FreeAlignments and cannot take over a vector's memory.
void ParseAlignments(QdExecContext *ctx, QdStringRef string, void *r_native) {
  auto &out = *static_cast<TabAlignments *>(r_native);
  out = {0, nullptr};
  std::vector<uint32_t> codes;
  if (!QdFieldParseTabAlignments(string, &codes)) {
    ctx->throwError(kErrorBadRanges, string);
    return;
  }
  if (codes.empty() ||
      !QdMemoryAllocate(codes.size() * sizeof(uint32_t), reinterpret_cast<void **>(&out.codes)))
    return;
  std::copy(codes.begin(), codes.end(), out.codes);
  out.count = uint32_t(codes.size());
}

void FormatAlignments(QdExecContext *ctx, const void *native, QdExecValue *r_value) {
  const auto &in = *static_cast<const TabAlignments *>(native);
  QdStringRef text = nullptr;
  // The formatter takes a vector, so the codes are copied into one. With count 0 both ends are the
  // same pointer, so a null codes pointer gives an empty vector.
  if (!QdFieldFormatTabAlignments(std::vector<uint32_t>(in.codes, in.codes + in.count), &text)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  QdExecValueSetValueRef(*r_value, text);
}

void FreeAlignments(QdExecContext *, void *native) {
  auto &codes = *static_cast<TabAlignments *>(native);
  QdMemoryDeallocate(codes.codes);
  codes = {0, nullptr};
}

const QdExecCustomTypeInfo kTabAlignmentsType = {"Interface.FieldTabAlignments",
                                                 sizeof(TabAlignments), ParseAlignments,
                                                 FormatAlignments, FreeAlignments};

// --- Enumerations ---

const QdExecEnumEntry kStyleEntries[] = {{"scrolling", kQdFieldStyleScrolling, 0},
                                         {"rectangle", kQdFieldStyleRectangle, 0},
                                         {"transparent", kQdFieldStyleTransparent, 0},
                                         {"shadow", kQdFieldStyleShadow, 0},
                                         {"opaque", kQdFieldStyleOpaque, 0}};
// The number of entries is written by hand beside the array, here and in the enumerations below,
// so adding an entry means raising its number too.
const QdExecEnumTypeInfo kStyleType = {"Interface.FieldStyle", 5, kStyleEntries};
const QdExecEnumEntry kEncodingEntries[] = {{"native", 0, 0}, {"unicode", 1, 0}};
const QdExecEnumTypeInfo kEncodingType = {"Interface.Encoding", 2, kEncodingEntries};
// The field stores these codes as they are; the accessors only convert between the signed member
// and the unsigned value of the row.
const QdExecEnumEntry kCursorMovementEntries[] = {
    {"default", 0, 0}, {"visual", 1, 0}, {"logical", 2, 0}};
const QdExecEnumTypeInfo kCursorMovementType = {"Interface.CursorMovement", 3,
                                                kCursorMovementEntries};
// The field's textDirection is signed and holds -1 for auto. As uint32_t(-1), that is 0xFFFFFFFF,
// it passes through the casts in both accessors and comes back as -1.
const QdExecEnumEntry kDirectionEntries[] = {
    {"auto", uint32_t(-1), 0}, {"rtl", 1, 0}, {"ltr", 0, 0}};
const QdExecEnumTypeInfo kDirectionType = {"Interface.TextDirection", 3, kDirectionEntries};
// Codes have to stay within 0 to 15, because SetKeyboardType keeps only the low four bits; a code
// of 16 would be stored as 0.
const QdExecEnumEntry kKeyboardEntries[] = {
    {"", 0, 0},        {"default", 1, 0}, {"alphabet", 2, 0}, {"numeric", 3, 0},
    {"decimal", 4, 0}, {"number", 5, 0},  {"phone", 6, 0},    {"email", 7, 0},
    {"url", 8, 0},     {"contact", 9, 0}};
const QdExecEnumTypeInfo kKeyboardType = {"Interface.KeyboardType", 10, kKeyboardEntries};
// The same four-bit limit holds in SetReturnKeyType; the highest code here, 11, fits.
const QdExecEnumEntry kReturnKeyEntries[] = {
    {"", 0, 0},      {"default", 1, 0}, {"go", 2, 0},     {"google", 3, 0},
    {"join", 4, 0},  {"next", 5, 0},    {"route", 6, 0},  {"search", 7, 0},
    {"send", 8, 0},  {"yahoo", 9, 0},   {"done", 10, 0},  {"emergency call", 11, 0}};
const QdExecEnumTypeInfo kReturnKeyType = {"Interface.ReturnKeyType", 12, kReturnKeyEntries};
// These are the field's own flag bits and not a running number. The alignment accessors mask them
// in and out of the flag word without a shift, so center is 0x200 in both places.
const QdExecEnumEntry kAlignEntries[] = {
    {"left", 0, 0}, {"center", 0x200, 0}, {"right", 0x400, 0}, {"justify", 0x600, 0}};
const QdExecEnumTypeInfo kAlignType = {"Interface.TextAlign", 4, kAlignEntries};
const QdExecEnumEntry kListStyleEntries[] = {
    {"", 0, 0},          {"disc", 1, 0},        {"circle", 2, 0},      {"square", 3, 0},
    {"decimal", 4, 0},   {"lower latin", 5, 0}, {"upper latin", 6, 0}, {"lower roman", 7, 0},
    {"upper roman", 8, 0}, {"skip", 9, 0}};
const QdExecEnumTypeInfo kListStyleType = {"Interface.ListStyle", 10, kListStyleEntries};

// --- Flag rows ---

template <uint32_t kBit>
void GetFlag(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = Self(reference)->getFlag(kBit);
}

// Says what a changed flag costs. kKeepScroll and kFromTop lay the text out again; kNoRefresh
// skips the layout, but SetFlag still redraws the layer for it.
enum Refresh { kNoRefresh, kKeepScroll, kFromTop };

// The bit and the refresh are template arguments, so each table row can hold the address of a
// ready setter. Setting the value a flag already has ends at changeFlag, with neither layout nor
// redraw.
template <uint32_t kBit, Refresh kRefresh>
void SetFlag(QdExecContext *, void *reference, const void *value) {
  QdField *field = Self(reference);
  if (!field->changeFlag(InBool(value), kBit)) return;
  if (kRefresh == kKeepScroll) field->refreshKeepingScroll();
  else if (kRefresh == kFromTop) field->refreshFromTop();
  else field->layerRedrawAll();
}

void SetDontWrap(QdExecContext *, void *reference, const void *value) {
  QdField *field = Self(reference);
  bool on = InBool(value);
  // List behavior and the vertical grid both work on unwrapped lines, so a request to wrap becomes
  // true while either is on. If such a field is already unwrapped, changeFlag then finds no change
  // and nothing is laid out.
  if (field->getFlag(kQdFieldFlagListBehavior) || field->getFlag(kQdFieldFlagVGrid)) on = true;
  if (!field->changeFlag(on, kQdFieldFlagDontWrap)) return;
  field->refreshKeepingScroll();
}

void SetVGrid(QdExecContext *, void *reference, const void *value) {
  QdField *field = Self(reference);
  if (!field->changeFlag(InBool(value), kQdFieldFlagVGrid)) return;
  // Set before the refresh, so one layout sees both flags. Turning the grid off leaves dontWrap as
  // it is, and wrapping has to be asked for separately.
  if (InBool(value)) field->setFlag(true, kQdFieldFlagDontWrap);
  field->refreshKeepingScroll();
}

// The flag word stores the opposite of the property, so the value is inverted here on the way out
// and in SetAutoHilite on the way in.
void GetAutoHilite(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = !Self(reference)->getFlag(kQdFieldFlagNoAutoHilite);
}
void SetAutoHilite(QdExecContext *, void *reference, const void *value) {
  Self(reference)->changeFlag(!InBool(value), kQdFieldFlagNoAutoHilite);
}

// Shares its path with traversal, because a change of either can cost the field its cursor shape
// or its focus, and because a list field has to stay locked.
void SetLockText(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setLockOrTraversal(kQdFieldFlagLockText, InBool(value));
}

void SetSharedText(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setSharedText(InBool(value));
}

void SetListBehavior(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setListBehavior(InBool(value));
}

void SetHScrollbar(QdExecContext *, void *reference, const void *value) {
  QdField *field = Self(reference);
  // setScrollbar returns true only when something changed, so no layout runs for a repeated value
  // or when no bar could be made. A horizontal bar sends the text back to the top, while a
  // vertical one keeps the scroll.
  if (field->setScrollbar(true, InBool(value))) field->refreshFromTop();
}
void SetVScrollbar(QdExecContext *, void *reference, const void *value) {
  QdField *field = Self(reference);
  if (field->setScrollbar(false, InBool(value))) field->refreshKeepingScroll();
}

// --- Value rows ---

void GetStyle(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->getStyle();
}
void SetStyle(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setStyle(*static_cast<const uint32_t *>(value));
}

void GetFirstIndent(QdExecContext *, void *reference, void *r_value) {
  *static_cast<int32_t *>(r_value) = Self(reference)->firstIndent;
}
void SetFirstIndent(QdExecContext *, void *reference, const void *value) {
  QdField *field = Self(reference);
  // The field keeps the indent in 16 bits. Unlike the flag setters, this one lays the text out
  // again even when the value is the same.
  field->firstIndent = int16_t(*static_cast<const int32_t *>(value));
  field->refreshFromTop();
}

// No flag is stored for this: wide is read from the left margin, so a left margin of 20 set by
// other means also answers true.
void GetWideMargins(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = Self(reference)->leftMargin >= 14;
}
void SetWideMargins(QdExecContext *, void *reference, const void *value) {
  QdField *field = Self(reference);
  const int16_t margin = InBool(value) ? 14 : kQdFieldDefaultMargin;
  // The left margin alone decides whether there is anything to do. With a left margin of 20, true
  // does not match 14, and all four margins become 14.
  if (field->leftMargin == margin) return;
  // The members are written directly because the field's margin setters each lay the text out;
  // this way one refresh serves all four.
  field->leftMargin = field->rightMargin = field->topMargin = field->bottomMargin = margin;
  field->refreshFromTop();
}

void GetHScroll(QdExecContext *, void *reference, void *r_value) {
  *static_cast<int32_t *>(r_value) = Self(reference)->hScroll;
}
// The limits, the scroll bars and the case of a closed field are all dealt with in setScrollValue,
// which the vertical row shares.
void SetHScroll(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setScrollValue(true, *static_cast<const int32_t *>(value));
}
void GetVScroll(QdExecContext *, void *reference, void *r_value) {
  *static_cast<int32_t *>(r_value) = Self(reference)->vScroll;
}
void SetVScroll(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setScrollValue(false, *static_cast<const int32_t *>(value));
}

void GetScrollbarWidth(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->scrollbarWidth;
}
void SetScrollbarWidth(QdExecContext *, void *reference, const void *value) {
  QdField *field = Self(reference);
  const uint16_t width = uint16_t(*static_cast<const uint32_t *>(value));
  if (width == field->scrollbarWidth) return;
  field->scrollbarWidth = width;
  // The bars are placed at their new width before the text is laid out, since getAvailableWidth
  // and getAvailableHeight take scrollbarWidth off the room for text.
  field->layoutScrollbars();
  field->refreshKeepingScroll();
}

template <bool kHeight>
void GetFormatted(QdExecContext *, void *reference, void *r_value) {
  QdField *field = Self(reference);
  *static_cast<int32_t *>(r_value) =
      kHeight ? field->getFormattedHeight() : field->getFormattedWidth();
}

void GetCursorMovement(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = uint32_t(Self(reference)->cursorMovement);
}
void SetCursorMovement(QdExecContext *, void *reference, const void *value) {
  Self(reference)->cursorMovement = int32_t(*static_cast<const uint32_t *>(value));
}

void GetTextDirection(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = uint32_t(Self(reference)->textDirection);
}
void SetTextDirection(QdExecContext *, void *reference, const void *value) {
  QdField *field = Self(reference);
  field->textDirection = int32_t(*static_cast<const uint32_t *>(value));
  // A new direction needs the lines laid out again and starts from the top, while
  // SetCursorMovement only stores its value.
  field->refreshRecomputingFonts();
}

// --- Text rows ---

void GetText(QdExecContext *ctx, void *reference, void *r_value) {
  QdStringRef text = nullptr;
  // An end of INT32_MAX reaches past any text, so this takes the whole of it. The value is written
  // only when the copy succeeds.
  if (!Self(reference)->copyTextOfRange(PartOf(reference), 0, INT32_MAX, &text)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  *static_cast<QdStringRef *>(r_value) = text;
}
void SetText(QdExecContext *, void *reference, const void *value) {
  // The last argument tells setText whether the string is in the formatted form; SetFormattedText
  // is the same call with true.
  Self(reference)->setText(PartOf(reference), InText(value), false);
}

// Takes over the caller's reference to text and releases it whether or not the encoding worked, so
// a caller must not release it again.
bool EncodeUtf16(QdExecContext *ctx, QdStringRef text, void *r_value) {
  const bool ok = QdStringEncode(text, kQdStringEncodingUTF16, false, static_cast<QdDataRef *>(r_value));
  QdValueRelease(text);
  if (!ok) ctx->setStatus(kQdExecStatusError);
  return ok;
}

// On success the string belongs to the caller, which releases it after use, as both UTF-16 setters
// do. Null data is decoded as empty data and not refused.
bool DecodeUtf16(QdExecContext *ctx, const void *value, QdStringRef *r_text) {
  const QdDataRef data = *static_cast<const QdDataRef *>(value);
  if (!QdStringDecode(data != nullptr ? data : kQdEmptyData, kQdStringEncodingUTF16, false,
                      r_text)) {
    ctx->setStatus(kQdExecStatusError);
    return false;
  }
  return true;
}

// The export flags are fixed at compile time and are the only difference between the plaintext and
// formattedtext getters.
template <uint32_t kFlags>
void GetExport(QdExecContext *ctx, void *reference, void *r_value) {
  QdStringRef text = nullptr;
  QdParagraph *ring = Self(reference)->getParagraphsForCard(PartOf(reference));
  if (!QdTextExportString(kFlags, ring, 0, INT32_MAX, &text)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  *static_cast<QdStringRef *>(r_value) = text;
}

template <uint32_t kFlags>
void GetUnicodeExport(QdExecContext *ctx, void *reference, void *r_value) {
  QdStringRef text = nullptr;
  QdParagraph *ring = Self(reference)->getParagraphsForCard(PartOf(reference));
  if (!QdTextExportString(kFlags, ring, 0, INT32_MAX, &text)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  // The string's reference is given away here, and EncodeUtf16 reports its own failure to the
  // context, so its result needs no test.
  EncodeUtf16(ctx, text, r_value);
}

void SetUnicodeText(QdExecContext *ctx, void *reference, const void *value) {
  QdStringRef text = nullptr;
  // Data that cannot be decoded ends the call before the field is touched, so the old text stays.
  if (!DecodeUtf16(ctx, value, &text)) return;
  Self(reference)->setText(PartOf(reference), text, false);
  QdValueRelease(text);
}

void SetFormattedText(QdExecContext *, void *reference, const void *value) {
  QdField *field = Self(reference);
  field->setText(PartOf(reference), InText(value), true);
  // The formatted setters, this one and its UTF-16 twin, ask for a layout that keeps the scroll;
  // SetText makes no such request of its own.
  field->refreshKeepingScroll();
}

void SetUnicodeFormattedText(QdExecContext *ctx, void *reference, const void *value) {
  QdStringRef text = nullptr;
  if (!DecodeUtf16(ctx, value, &text)) return;
  QdField *field = Self(reference);
  field->setText(PartOf(reference), text, true);
  QdValueRelease(text);
  field->refreshKeepingScroll();
}

void GetLabel(QdExecContext *, void *reference, void *r_value) {
  PutText(r_value, Self(reference)->label.get());
}
void SetLabel(QdExecContext *, void *reference, const void *value) {
  // InText only borrows the string, so the field takes its own reference to keep it. Neither
  // layout nor redraw follows.
  Self(reference)->label = QdAutoRef<QdStringRef>::Retained(InText(value));
}

void GetEncoding(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->getEncoding();
}

void GetHilitedLines(QdExecContext *ctx, void *reference, void *r_value) {
  if (!PutList(Self(reference)->getHilitedLines(), r_value)) ctx->setStatus(kQdExecStatusError);
}
void SetHilitedLines(QdExecContext *, void *reference, const void *value) {
  QdField *field = Self(reference);
  // A closed field ignores the value altogether: the numbers are not kept for when it opens.
  if (!field->isOpen()) return;
  const std::vector<uint32_t> numbers = InList(value);
  // Only a list field has line hilites to set. In other fields the numbers are read and dropped,
  // and just the redraw below takes place.
  if (field->getFlag(kQdFieldFlagListBehavior))
    field->setHilitedLines(numbers.data(), uint32_t(numbers.size()), true);
  field->layerRedrawAll();
}

// Hands the ranges to the property layer as its custom value.
void PutRanges(QdExecContext *ctx, const std::vector<QdFieldRange> &ranges, void *r_value) {
  auto &out = *static_cast<FieldRanges *>(r_value);
  // Starting from the empty list gives the right answer for no ranges, and the count is filled in
  // last, so a failed allocation does not leave a count without ranges behind it.
  out = {0, nullptr};
  if (ranges.empty()) return;
  if (!QdMemoryAllocate(ranges.size() * sizeof(QdFieldRange),
                        reinterpret_cast<void **>(&out.ranges))) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  std::copy(ranges.begin(), ranges.end(), out.ranges);
  out.count = uint32_t(ranges.size());
}

void GetFlaggedRanges(QdExecContext *ctx, void *reference, void *r_value) {
  PutRanges(ctx, Self(reference)->getFlaggedRanges(PartOf(reference)), r_value);
}
// The list replaces the whole set for the card: text outside the given ranges loses its flag, and
// an empty list clears all of them.
void SetFlaggedRanges(QdExecContext *, void *reference, const void *value) {
  const auto &in = *static_cast<const FieldRanges *>(value);
  Self(reference)->setFlaggedRanges(PartOf(reference),
                                    std::vector<QdFieldRange>(in.ranges, in.ranges + in.count));
}

void GetChunkFlaggedRanges(QdExecContext *ctx, void *reference, void *r_value) {
  uint32_t part;
  int32_t start, finish;
  // Resolves the chunk and fills in the card part and the two bounds, which hold nothing usable
  // before this call.
  QdField *field = QdFieldChunkOf(reference, &part, &start, &finish);
  PutRanges(ctx, QdFieldChunkCopyFlaggedRanges(field, part, start, finish), r_value);
}
void SetChunkFlaggedRanges(QdExecContext *ctx, void *reference, const void *value) {
  uint32_t part;
  int32_t start, finish;
  // Resolves the chunk through the variant for setters, which also gets the context. It has to run
  // before the ranges are applied, since it supplies the bounds they are applied within.
  QdField *field = QdFieldChunkForWriting(ctx, reference, &part, &start, &finish);
  const auto &in = *static_cast<const FieldRanges *>(value);
  QdFieldChunkSetFlaggedRanges(ctx, field, part, start, finish,
                               std::vector<QdFieldRange>(in.ranges, in.ranges + in.count));
  if (field->isOpen()) field->layerRedrawAll();
}

// Stops are stored as running positions, and widths are the distances between them. Stored stops
// 50, 120 and 200 read as the same numbers for tabstops and as 50, 70 and 80 for tabwidths.
template <bool kWidths>
void GetTabs(QdExecContext *ctx, void *reference, void *r_value) {
  const std::vector<uint16_t> &stops = Self(reference)->tabStops;
  std::vector<uint32_t> values;
  // The first width is measured from 0, so it equals the first stop.
  uint32_t previous = 0;
  for (uint16_t stop : stops) {
    values.push_back(kWidths ? uint32_t(stop) - previous : stop);
    previous = stop;
  }
  if (!PutList(values, r_value)) ctx->setStatus(kQdExecStatusError);
}

template <bool kWidths>
void SetTabs(QdExecContext *ctx, void *reference, const void *value) {
  std::vector<uint16_t> stops;
  // The same flag tells the converter whether the numbers are widths or positions; either way the
  // field stores positions. A list it refuses throws before the field is touched, so the old stops
  // remain.
  if (!QdFieldStopsFromList(InList(value), kWidths, &stops)) {
    ctx->throwError(kErrorBadTabStop);
    return;
  }
  QdField *field = Self(reference);
  field->tabStops = std::move(stops);
  // The flag follows the list, so setting an empty list removes both the stops and the mark that
  // there are any.
  field->setFlag(!field->tabStops.empty(), kQdFieldFlagHasTabStops);
  field->refreshKeepingScroll();
}

void GetTabAlign(QdExecContext *ctx, void *reference, void *r_value) {
  const std::vector<int32_t> &aligns = Self(reference)->tabAligns;
  auto &out = *static_cast<TabAlignments *>(r_value);
  // A field without alignments answers with an empty list and no error, so the value is made empty
  // before the test.
  out = {0, nullptr};
  if (aligns.empty()) return;
  if (!QdMemoryAllocate(aligns.size() * sizeof(uint32_t), reinterpret_cast<void **>(&out.codes))) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  std::copy(aligns.begin(), aligns.end(), out.codes);
  out.count = uint32_t(aligns.size());
}
void SetTabAlign(QdExecContext *, void *reference, const void *value) {
  const auto &in = *static_cast<const TabAlignments *>(value);
  QdField *field = Self(reference);
  // For an empty value both pointers are equal, which makes an empty range and clears the field's
  // alignments.
  field->tabAligns.assign(in.codes, in.codes + in.count);
  field->refreshRecomputingFonts();
}

void GetPageHeights(QdExecContext *ctx, void *reference, void *r_value) {
  std::vector<uint32_t> heights;
  std::vector<QdFieldRange> ranges;
  // One computation yields heights and ranges, and each page row keeps the half it needs. For a
  // closed field both vectors stay empty, so the answer is an empty list and not an error.
  Self(reference)->computePages(&heights, &ranges);
  if (!PutList(heights, r_value)) ctx->setStatus(kQdExecStatusError);
}

void GetPageRanges(QdExecContext *ctx, void *reference, void *r_value) {
  std::vector<uint32_t> heights;
  std::vector<QdFieldRange> ranges;
  Self(reference)->computePages(&heights, &ranges);
  PutRanges(ctx, ranges, r_value);
}

void GetKeyboardType(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->getKeyboardType();
}
void SetKeyboardType(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setKeyboardType(uint8_t(*static_cast<const uint32_t *>(value) & 15));
}
void GetReturnKeyType(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->getReturnKeyType();
}
void SetReturnKeyType(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setReturnKeyType(uint8_t(*static_cast<const uint32_t *>(value) & 15));
}

// An optional value comes as a pointer to a slot, and setting that pointer to null says that the
// field has no alignment of its own. Left has code 0, so a field set to left also reads as having
// none; only the effective getter answers left for it.
void GetTextAlign(QdExecContext *, void *reference, void *r_value) {
  const uint32_t bits = Self(reference)->flags & kQdFieldFlagTextAlignMask;
  void **out = static_cast<void **>(r_value);
  if (bits == 0) {
    *out = nullptr;
    return;
  }
  *static_cast<uint32_t *>(*out) = bits;
}
void GetEffectiveTextAlign(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->flags & kQdFieldFlagTextAlignMask;
}
void SetTextAlign(QdExecContext *, void *reference, const void *value) {
  QdField *field = Self(reference);
  // A null value means the property is being unset, and it clears the bits exactly as left does.
  const uint32_t bits = value != nullptr ? *static_cast<const uint32_t *>(value) : 0;
  // Masking the new bits as well as the old keeps a code outside the alignment bits from changing
  // other flags in the same word.
  field->flags = (field->flags & ~kQdFieldFlagTextAlignMask) | (bits & kQdFieldFlagTextAlignMask);
  field->refreshRecomputingFonts();
}

// --- Rows ---

constexpr QdPropertyInfo Row(uint32_t property, QdPropertyType type, QdPropertyGetter getter,
                             QdPropertySetter setter, const void *typeInfo = nullptr,
                             uint8_t effective = 0, uint8_t hasEffective = 0) {
  // The effective argument marks the row that answers with the value in force, and hasEffective
  // says that the property comes as such a pair. The constant 0 is the byKey slot, which only
  // RunRow exposes.
  return {property, effective, type, typeInfo, getter, setter, hasEffective, 0,
          kQdPropertyModeObject};
}

// The mode keeps apart rows with the same property id: metadata and background color each have a
// run row and a paragraph row in the table.
constexpr uint32_t kRun = kQdPropertyModeCharacters, kPara = kQdPropertyModeParagraphs;

// A row of the runs of a chunk.
constexpr QdPropertyInfo RunRow(uint32_t property, QdPropertyType type, QdPropertyGetter getter,
                                QdPropertySetter setter, const void *typeInfo = nullptr,
                                uint8_t effective = 0, uint8_t hasEffective = 0,
                                uint8_t byKey = 0) {
  // byKey is 1 for just two rows, the textstyle pair at the end of the table, and tells them from
  // the textstyle rows that handle the whole style as one value.
  return {property, effective, type, typeInfo, getter, setter, hasEffective, byKey, kRun};
}

// A row of the paragraphs of a chunk.
constexpr QdPropertyInfo ParagraphRow(uint32_t property, QdPropertyType type,
                                      QdPropertyGetter getter, QdPropertySetter setter,
                                      const void *typeInfo = nullptr, uint8_t effective = 0,
                                      uint8_t hasEffective = 0) {
  return {property, effective, type, typeInfo, getter, setter, hasEffective, 0, kPara};
}

// A row without a setter can only be read, and each row with effective 1 is of that kind, so
// writes go to the plain row of the pair. The getters write through an untyped pointer, so a row's
// type has to match what its getter stores; the compiler cannot check this.
const QdPropertyInfo kFieldRows[] = {
    // 0-8
    Row(kQdPropertyIdAutotab, kQdPropertyTypeBool, GetFlag<kQdFieldFlagAutoTab>,
        SetFlag<kQdFieldFlagAutoTab, kNoRefresh>),
    Row(kQdPropertyIdDontsearch, kQdPropertyTypeBool, GetFlag<kQdFieldFlagDontSearch>,
        SetFlag<kQdFieldFlagDontSearch, kNoRefresh>),
    Row(kQdPropertyIdDontwrap, kQdPropertyTypeBool, GetFlag<kQdFieldFlagDontWrap>, SetDontWrap),
    Row(kQdPropertyIdFixedlineheight, kQdPropertyTypeBool, GetFlag<kQdFieldFlagFixedLineHeight>,
        SetFlag<kQdFieldFlagFixedLineHeight, kKeepScroll>),
    Row(kQdPropertyIdLocktext, kQdPropertyTypeBool, GetFlag<kQdFieldFlagLockText>, SetLockText),
    Row(kQdPropertyIdSharedtext, kQdPropertyTypeBool, GetFlag<kQdFieldFlagSharedText>,
        SetSharedText),
    Row(kQdPropertyIdShowlines, kQdPropertyTypeBool, GetFlag<kQdFieldFlagShowLines>,
        SetFlag<kQdFieldFlagShowLines, kFromTop>),
    Row(kQdPropertyIdHgrid, kQdPropertyTypeBool, GetFlag<kQdFieldFlagHGrid>,
        SetFlag<kQdFieldFlagHGrid, kKeepScroll>),
    Row(kQdPropertyIdVgrid, kQdPropertyTypeBool, GetFlag<kQdFieldFlagVGrid>, SetVGrid),
    // 9-18
    Row(kQdPropertyIdStyle, kQdPropertyTypeEnum, GetStyle, SetStyle, &kStyleType),
    Row(kQdPropertyIdAutohilight, kQdPropertyTypeBool, GetAutoHilite, SetAutoHilite),
    Row(kQdPropertyIdAutoarm, kQdPropertyTypeBool, GetFlag<kQdFieldFlagAutoArm>,
        SetFlag<kQdFieldFlagAutoArm, kNoRefresh>),
    Row(kQdPropertyIdFirstindent, kQdPropertyTypeInt16, GetFirstIndent, SetFirstIndent),
    Row(kQdPropertyIdWidemargins, kQdPropertyTypeBool, GetWideMargins, SetWideMargins),
    Row(kQdPropertyIdHscroll, kQdPropertyTypeInt32, GetHScroll, SetHScroll),
    Row(kQdPropertyIdVscroll, kQdPropertyTypeInt32, GetVScroll, SetVScroll),
    Row(kQdPropertyIdHscrollbar, kQdPropertyTypeBool, GetFlag<kQdFieldFlagHScrollbar>,
        SetHScrollbar),
    Row(kQdPropertyIdVscrollbar, kQdPropertyTypeBool, GetFlag<kQdFieldFlagVScrollbar>,
        SetVScrollbar),
    Row(kQdPropertyIdScrollbarwidth, kQdPropertyTypeUInt16, GetScrollbarWidth, SetScrollbarWidth),
    // 19-25
    Row(kQdPropertyIdFormattedwidth, kQdPropertyTypeInt16, GetFormatted<false>, nullptr),
    Row(kQdPropertyIdFormattedheight, kQdPropertyTypeInt16, GetFormatted<true>, nullptr),
    Row(kQdPropertyIdListbehavior, kQdPropertyTypeBool, GetFlag<kQdFieldFlagListBehavior>,
        SetListBehavior),
    Row(kQdPropertyIdMultiplehilites, kQdPropertyTypeBool, GetFlag<kQdFieldFlagMultipleHilites>,
        SetFlag<kQdFieldFlagMultipleHilites, kNoRefresh>),
    Row(kQdPropertyIdNoncontiguoushilites, kQdPropertyTypeBool,
        GetFlag<kQdFieldFlagNoncontiguousHilites>,
        SetFlag<kQdFieldFlagNoncontiguousHilites, kNoRefresh>),
    Row(kQdPropertyIdCursorMovement, kQdPropertyTypeEnum, GetCursorMovement, SetCursorMovement,
        &kCursorMovementType),
    Row(kQdPropertyIdTextdirection, kQdPropertyTypeEnum, GetTextDirection, SetTextDirection,
        &kDirectionType),
    // 26-38
    Row(kQdPropertyIdText, kQdPropertyTypeString, GetText, SetText),
    Row(kQdPropertyIdUnicodetext, kQdPropertyTypeData, GetUnicodeExport<kQdExportPlainText>,
        SetUnicodeText),
    Row(kQdPropertyIdHtmltext, kQdPropertyTypeAny, QdFieldGetHtmlText, QdFieldSetHtmlText,
        nullptr, 0, 1),
    Row(kQdPropertyIdHtmltext, kQdPropertyTypeAny, QdFieldGetEffectiveHtmlText, nullptr,
        nullptr, 1, 1),
    Row(kQdPropertyIdRtftext, kQdPropertyTypeString, QdFieldGetRtfText, QdFieldSetRtfText),
    Row(kQdPropertyIdStyledtext, kQdPropertyTypeArray, QdFieldGetStyledText, QdFieldSetStyledText,
        nullptr, 0, 1),
    Row(kQdPropertyIdStyledtext, kQdPropertyTypeArray, QdFieldGetEffectiveStyledText, nullptr,
        nullptr, 1, 1),
    Row(kQdPropertyIdFormattedstyledtext, kQdPropertyTypeArray, QdFieldGetFormattedStyledText,
        nullptr, nullptr, 0, 1),
    Row(kQdPropertyIdFormattedstyledtext, kQdPropertyTypeArray,
        QdFieldGetEffectiveFormattedStyledText, nullptr, nullptr, 1, 1),
    Row(kQdPropertyIdPlaintext, kQdPropertyTypeString, GetExport<kQdExportLabelledText>, nullptr),
    Row(kQdPropertyIdUnicodeplaintext, kQdPropertyTypeData,
        GetUnicodeExport<kQdExportLabelledText>, nullptr),
    Row(kQdPropertyIdFormattedtext, kQdPropertyTypeString, GetExport<kQdExportFormattedText>,
        SetFormattedText),
    Row(kQdPropertyIdUnicodeformattedtext, kQdPropertyTypeData,
        GetUnicodeExport<kQdExportFormattedText>, SetUnicodeFormattedText),
    // 39-53
    Row(kQdPropertyIdLabel, kQdPropertyTypeString, GetLabel, SetLabel),
    Row(kQdPropertyIdTogglehilites, kQdPropertyTypeBool, GetFlag<kQdFieldFlagToggleHilites>,
        SetFlag<kQdFieldFlagToggleHilites, kNoRefresh>),
    Row(kQdPropertyIdThreedhilite, kQdPropertyTypeBool, GetFlag<kQdFieldFlagThreeDHilite>,
        SetFlag<kQdFieldFlagThreeDHilite, kFromTop>),
    Row(kQdPropertyIdEncoding, kQdPropertyTypeEnum, GetEncoding, nullptr, &kEncodingType),
    Row(kQdPropertyIdHilitedlines, kQdPropertyTypeUIntArrayOfItems, GetHilitedLines,
        SetHilitedLines),
    Row(kQdPropertyIdFlaggedranges, kQdPropertyTypeCustom, GetFlaggedRanges, SetFlaggedRanges,
        &kRangesType),
    Row(kQdPropertyIdTabstops, kQdPropertyTypeUIntArrayOfItems, GetTabs<false>, SetTabs<false>),
    Row(kQdPropertyIdTabalign, kQdPropertyTypeCustom, GetTabAlign, SetTabAlign,
        &kTabAlignmentsType),
    Row(kQdPropertyIdTabwidths, kQdPropertyTypeUIntArrayOfItems, GetTabs<true>, SetTabs<true>),
    Row(kQdPropertyIdPageheights, kQdPropertyTypeUIntArrayOfLines, GetPageHeights, nullptr),
    Row(kQdPropertyIdPageranges, kQdPropertyTypeCustom, GetPageRanges, nullptr, &kRangesType),
    Row(kQdPropertyIdKeyboardtype, kQdPropertyTypeEnum, GetKeyboardType, SetKeyboardType,
        &kKeyboardType),
    Row(kQdPropertyIdReturnkeytype, kQdPropertyTypeEnum, GetReturnKeyType, SetReturnKeyType,
        &kReturnKeyType),
    Row(kQdPropertyIdTextalign, kQdPropertyTypeOptionalEnum, GetTextAlign, SetTextAlign,
        &kAlignType, 0, 1),
    Row(kQdPropertyIdTextalign, kQdPropertyTypeEnum, GetEffectiveTextAlign, nullptr, &kAlignType,
        1, 1),
    // 54-81: runs
    RunRow(kQdPropertyIdText, kQdPropertyTypeString, QdFieldChunkGetText, QdFieldChunkSetText),
    RunRow(kQdPropertyIdUnicodetext, kQdPropertyTypeData, QdFieldChunkGetUnicodeText,
           QdFieldChunkSetUnicodeText),
    RunRow(kQdPropertyIdPlaintext, kQdPropertyTypeString, QdFieldChunkGetPlainText, nullptr),
    RunRow(kQdPropertyIdUnicodeplaintext, kQdPropertyTypeData, QdFieldChunkGetUnicodePlainText,
           nullptr),
    RunRow(kQdPropertyIdFormattedtext, kQdPropertyTypeString, QdFieldChunkGetFormattedText,
           nullptr),
    RunRow(kQdPropertyIdUnicodeformattedtext, kQdPropertyTypeData,
           QdFieldChunkGetUnicodeFormattedText, nullptr),
    RunRow(kQdPropertyIdRtftext, kQdPropertyTypeString, QdFieldChunkGetRtfText,
           QdFieldChunkSetRtfText),
    RunRow(kQdPropertyIdHtmltext, kQdPropertyTypeAny, QdFieldChunkGetHtmlText,
           QdFieldChunkSetHtmlText, nullptr, 0, 1),
    RunRow(kQdPropertyIdHtmltext, kQdPropertyTypeAny, QdFieldChunkGetEffectiveHtmlText, nullptr,
           nullptr, 1, 1),
    RunRow(kQdPropertyIdStyledtext, kQdPropertyTypeArray, QdFieldChunkGetStyledText,
           QdFieldChunkSetStyledText, nullptr, 0, 1),
    RunRow(kQdPropertyIdStyledtext, kQdPropertyTypeArray, QdFieldChunkGetEffectiveStyledText,
           nullptr, nullptr, 1, 1),
    RunRow(kQdPropertyIdFormattedstyledtext, kQdPropertyTypeArray,
           QdFieldChunkGetFormattedStyledText, nullptr, nullptr, 0, 1),
    RunRow(kQdPropertyIdFormattedstyledtext, kQdPropertyTypeArray,
           QdFieldChunkGetEffectiveFormattedStyledText, nullptr, nullptr, 1, 1),
    RunRow(kQdPropertyIdCharindex, kQdPropertyTypeUInt32, QdFieldChunkGetCharIndex, nullptr),
    RunRow(kQdPropertyIdLineindex, kQdPropertyTypeUInt32, QdFieldChunkGetLineIndex, nullptr),
    RunRow(kQdPropertyIdFormattedtop, kQdPropertyTypeInt32, QdFieldChunkGetFormattedTop, nullptr),
    RunRow(kQdPropertyIdFormattedleft, kQdPropertyTypeInt32, QdFieldChunkGetFormattedLeft, nullptr),
    RunRow(kQdPropertyIdFormattedwidth, kQdPropertyTypeInt32, QdFieldChunkGetFormattedWidth,
           nullptr),
    RunRow(kQdPropertyIdFormattedheight, kQdPropertyTypeInt32, QdFieldChunkGetFormattedHeight,
           nullptr),
    RunRow(kQdPropertyIdFormattedrect, kQdPropertyTypeRectangle32, QdFieldChunkGetFormattedRect,
           nullptr),
    RunRow(kQdPropertyIdLinktext, kQdPropertyTypeString, QdFieldChunkGetLinkText,
           QdFieldChunkSetLinkText),
    RunRow(kQdPropertyIdImagesource, kQdPropertyTypeString, QdFieldChunkGetImageSource,
           QdFieldChunkSetImageSource),
    RunRow(kQdPropertyIdMetadata, kQdPropertyTypeString, QdFieldChunkGetMetadata,
           QdFieldChunkSetMetadata),
    ParagraphRow(kQdPropertyIdMetadata, kQdPropertyTypeString, QdFieldChunkGetParagraphMetadata,
                 QdFieldChunkSetParagraphMetadata),
    RunRow(kQdPropertyIdVisited, kQdPropertyTypeBool, QdFieldChunkGetVisited,
           QdFieldChunkSetVisited),
    RunRow(kQdPropertyIdEncoding, kQdPropertyTypeEnum, QdFieldChunkGetEncoding, nullptr,
           &kEncodingType),
    RunRow(kQdPropertyIdFlagged, kQdPropertyTypeMixedBool, QdFieldChunkGetFlagged,
           QdFieldChunkSetFlagged),
    RunRow(kQdPropertyIdFlaggedranges, kQdPropertyTypeCustom, GetChunkFlaggedRanges,
           SetChunkFlaggedRanges, &kRangesType),
    // 82-120: paragraphs
    ParagraphRow(kQdPropertyIdListstyle, kQdPropertyTypeMixedEnum, QdFieldChunkGetListStyle,
                 QdFieldChunkSetListStyle, &kListStyleType),
    ParagraphRow(kQdPropertyIdListdepth, kQdPropertyTypeMixedOptionalUInt16,
                 QdFieldChunkGetListDepth, QdFieldChunkSetListDepth),
    ParagraphRow(kQdPropertyIdListindent, kQdPropertyTypeMixedOptionalInt16,
                 QdFieldChunkGetListIndent, QdFieldChunkSetListIndent),
    ParagraphRow(kQdPropertyIdListindex, kQdPropertyTypeMixedOptionalUInt16,
                 QdFieldChunkGetListIndex, QdFieldChunkSetListIndex, nullptr, 0, 1),
    ParagraphRow(kQdPropertyIdListindex, kQdPropertyTypeMixedUInt16,
                 QdFieldChunkGetEffectiveListIndex, nullptr, nullptr, 1, 1),
    ParagraphRow(kQdPropertyIdFirstindent, kQdPropertyTypeMixedOptionalInt16,
                 QdFieldChunkGetFirstIndent, QdFieldChunkSetFirstIndent, nullptr, 0, 1),
    ParagraphRow(kQdPropertyIdFirstindent, kQdPropertyTypeMixedInt16,
                 QdFieldChunkGetEffectiveFirstIndent, nullptr, nullptr, 1, 1),
    ParagraphRow(kQdPropertyIdLeftindent, kQdPropertyTypeMixedOptionalInt16,
                 QdFieldChunkGetLeftIndent, QdFieldChunkSetLeftIndent, nullptr, 0, 1),
    ParagraphRow(kQdPropertyIdLeftindent, kQdPropertyTypeMixedInt16,
                 QdFieldChunkGetEffectiveLeftIndent, nullptr, nullptr, 1, 1),
    ParagraphRow(kQdPropertyIdRightindent, kQdPropertyTypeMixedOptionalInt16,
                 QdFieldChunkGetRightIndent, QdFieldChunkSetRightIndent, nullptr, 0, 1),
    ParagraphRow(kQdPropertyIdRightindent, kQdPropertyTypeMixedInt16,
                 QdFieldChunkGetEffectiveRightIndent, nullptr, nullptr, 1, 1),
    ParagraphRow(kQdPropertyIdTextalign, kQdPropertyTypeMixedOptionalEnum, QdFieldChunkGetTextAlign,
                 QdFieldChunkSetTextAlign, &kAlignType, 0, 1),
    ParagraphRow(kQdPropertyIdTextalign, kQdPropertyTypeMixedEnum,
                 QdFieldChunkGetEffectiveTextAlign, nullptr, &kAlignType, 1, 1),
    ParagraphRow(kQdPropertyIdSpaceabove, kQdPropertyTypeMixedOptionalUInt16,
                 QdFieldChunkGetSpaceAbove, QdFieldChunkSetSpaceAbove, nullptr, 0, 1),
    ParagraphRow(kQdPropertyIdSpaceabove, kQdPropertyTypeMixedUInt16,
                 QdFieldChunkGetEffectiveSpaceAbove, nullptr, nullptr, 1, 1),
    ParagraphRow(kQdPropertyIdSpacebelow, kQdPropertyTypeMixedOptionalUInt16,
                 QdFieldChunkGetSpaceBelow, QdFieldChunkSetSpaceBelow, nullptr, 0, 1),
    ParagraphRow(kQdPropertyIdSpacebelow, kQdPropertyTypeMixedUInt16,
                 QdFieldChunkGetEffectiveSpaceBelow, nullptr, nullptr, 1, 1),
    ParagraphRow(kQdPropertyIdTabstops, kQdPropertyTypeMixedUIntArrayOfItems,
                 QdFieldChunkGetTabStops, QdFieldChunkSetTabStops, nullptr, 0, 1),
    ParagraphRow(kQdPropertyIdTabstops, kQdPropertyTypeMixedUIntArrayOfItems,
                 QdFieldChunkGetEffectiveTabStops, nullptr, nullptr, 1, 1),
    ParagraphRow(kQdPropertyIdTabalign, kQdPropertyTypeMixedCustom, QdFieldChunkGetTabAlign,
                 QdFieldChunkSetTabAlign, &kTabAlignmentsType, 0, 1),
    ParagraphRow(kQdPropertyIdTabalign, kQdPropertyTypeMixedCustom,
                 QdFieldChunkGetEffectiveTabAlign, nullptr, &kTabAlignmentsType, 1, 1),
    ParagraphRow(kQdPropertyIdBorderwidth, kQdPropertyTypeMixedOptionalUInt8,
                 QdFieldChunkGetBorderWidth, QdFieldChunkSetBorderWidth, nullptr, 0, 1),
    ParagraphRow(kQdPropertyIdBorderwidth, kQdPropertyTypeMixedUInt8,
                 QdFieldChunkGetEffectiveBorderWidth, nullptr, nullptr, 1, 1),
    ParagraphRow(kQdPropertyIdBackgroundcolor, kQdPropertyTypeMixedCustom,
                 QdFieldChunkGetBackgroundColor, QdFieldChunkSetBackgroundColor, &kQdNamedColorType,
                 0, 1),
    ParagraphRow(kQdPropertyIdBackgroundcolor, kQdPropertyTypeMixedCustom,
                 QdFieldChunkGetBackgroundColor, nullptr, &kQdNamedColorType, 1, 1),
    ParagraphRow(kQdPropertyIdMarkerfillcolor, kQdPropertyTypeMixedCustom,
                 QdFieldChunkGetBorderColor, QdFieldChunkSetBorderColor, &kQdNamedColorType, 0, 1),
    ParagraphRow(kQdPropertyIdMarkerfillcolor, kQdPropertyTypeMixedCustom,
                 QdFieldChunkGetBorderColor, nullptr, &kQdNamedColorType, 1, 1),
    ParagraphRow(kQdPropertyIdHgrid, kQdPropertyTypeMixedOptionalBool, QdFieldChunkGetHGrid,
                 QdFieldChunkSetHGrid, nullptr, 0, 1),
    ParagraphRow(kQdPropertyIdHgrid, kQdPropertyTypeMixedBool, QdFieldChunkGetEffectiveHGrid,
                 nullptr, nullptr, 1, 1),
    ParagraphRow(kQdPropertyIdVgrid, kQdPropertyTypeMixedOptionalBool, QdFieldChunkGetVGrid,
                 QdFieldChunkSetVGrid, nullptr, 0, 1),
    ParagraphRow(kQdPropertyIdVgrid, kQdPropertyTypeMixedBool, QdFieldChunkGetEffectiveVGrid,
                 nullptr, nullptr, 1, 1),
    ParagraphRow(kQdPropertyIdDontwrap, kQdPropertyTypeMixedOptionalBool, QdFieldChunkGetDontWrap,
                 QdFieldChunkSetDontWrap, nullptr, 0, 1),
    ParagraphRow(kQdPropertyIdDontwrap, kQdPropertyTypeMixedBool, QdFieldChunkGetEffectiveDontWrap,
                 nullptr, nullptr, 1, 1),
    ParagraphRow(kQdPropertyIdPadding, kQdPropertyTypeMixedOptionalUInt8, QdFieldChunkGetPadding,
                 QdFieldChunkSetPadding, nullptr, 0, 1),
    ParagraphRow(kQdPropertyIdPadding, kQdPropertyTypeMixedUInt8, QdFieldChunkGetEffectivePadding,
                 nullptr, nullptr, 1, 1),
    ParagraphRow(kQdPropertyIdTabwidths, kQdPropertyTypeMixedUIntArrayOfItems,
                 QdFieldChunkGetTabWidths, QdFieldChunkSetTabWidths, nullptr, 0, 1),
    ParagraphRow(kQdPropertyIdTabwidths, kQdPropertyTypeMixedUIntArrayOfItems,
                 QdFieldChunkGetEffectiveTabWidths, nullptr, nullptr, 1, 1),
    ParagraphRow(kQdPropertyIdInvisible, kQdPropertyTypeMixedBool, QdFieldChunkGetHidden,
                 QdFieldChunkSetHidden),
    ParagraphRow(kQdPropertyIdVisible, kQdPropertyTypeMixedBool, QdFieldChunkGetVisible,
                 QdFieldChunkSetVisible),
    // 121-134: runs
    RunRow(kQdPropertyIdForegroundcolor, kQdPropertyTypeMixedCustom, QdFieldChunkGetForeColor,
           QdFieldChunkSetForeColor, &kQdNamedColorType, 0, 1),
    RunRow(kQdPropertyIdForegroundcolor, kQdPropertyTypeMixedCustom,
           QdFieldChunkGetEffectiveForeColor, nullptr, &kQdNamedColorType, 1, 1),
    RunRow(kQdPropertyIdBackgroundcolor, kQdPropertyTypeMixedCustom, QdFieldChunkGetBackColor,
           QdFieldChunkSetBackColor, &kQdNamedColorType, 0, 1),
    RunRow(kQdPropertyIdBackgroundcolor, kQdPropertyTypeMixedCustom,
           QdFieldChunkGetEffectiveBackColor, nullptr, &kQdNamedColorType, 1, 1),
    RunRow(kQdPropertyIdTextfont, kQdPropertyTypeMixedOptionalString, QdFieldChunkGetTextFont,
           QdFieldChunkSetTextFont, nullptr, 0, 1),
    RunRow(kQdPropertyIdTextfont, kQdPropertyTypeMixedOptionalString,
           QdFieldChunkGetEffectiveTextFont, nullptr, nullptr, 1, 1),
    RunRow(kQdPropertyIdTextsize, kQdPropertyTypeMixedOptionalUInt16, QdFieldChunkGetTextSize,
           QdFieldChunkSetTextSize, nullptr, 0, 1),
    RunRow(kQdPropertyIdTextsize, kQdPropertyTypeMixedUInt16, QdFieldChunkGetEffectiveTextSize,
           nullptr, nullptr, 1, 1),
    RunRow(kQdPropertyIdTextstyle, kQdPropertyTypeMixedCustom, QdFieldChunkGetTextStyle,
           QdFieldChunkSetTextStyle, &kQdFieldChunkTextStyleType, 0, 1),
    RunRow(kQdPropertyIdTextstyle, kQdPropertyTypeMixedCustom,
           QdFieldChunkGetEffectiveTextStyle, nullptr, &kQdFieldChunkTextStyleType, 1, 1),
    RunRow(kQdPropertyIdTextshift, kQdPropertyTypeMixedOptionalInt16, QdFieldChunkGetTextShift,
           QdFieldChunkSetTextShift, nullptr, 0, 1),
    RunRow(kQdPropertyIdTextshift, kQdPropertyTypeMixedInt16, QdFieldChunkGetEffectiveTextShift,
           nullptr, nullptr, 1, 1),
    RunRow(kQdPropertyIdTextstyle, kQdPropertyTypeMixedOptionalBool, QdFieldChunkGetTextStyleFlag,
           QdFieldChunkSetTextStyleFlag, nullptr, 0, 1, 1),
    RunRow(kQdPropertyIdTextstyle, kQdPropertyTypeMixedBool,
           QdFieldChunkGetEffectiveTextStyleFlag, nullptr, nullptr, 1, 1, 1),
};

// Catches a row lost or added by accident in a long edit. When the count changes on purpose, the
// index ranges noted between the rows change with it.
static_assert(sizeof kFieldRows / sizeof kFieldRows[0] == 135, "the field table has 135 rows");

}  // namespace

const QdPropertyTable *QdField::getPropertyTable() const {
  // Before the property library starts, objects answer as having no properties.
  const QdPropertyTable *parent = gObjectPropertyAccess->getControlTable();
  // This return has to stay ahead of the static table below, which would otherwise be built with a
  // null parent and keep it.
  if (parent == nullptr) return nullptr;
  // Built by the first call that gets this far and then shared by all fields; later calls do not
  // look at its parent again.
  static const QdPropertyTable table = {parent, sizeof kFieldRows / sizeof kFieldRows[0],
                                        kFieldRows};
  return &table;
}

// --- Refreshes ---

void QdField::refreshKeepingScroll() {
  // Setters call the refreshes on closed fields too. The new value is already stored by then, and
  // there is nothing on screen to bring up to date.
  if (!isOpen()) return;
  // The position is read before the layout, so it holds even if the layout moves the scroll.
  // scrollTo then fits it to the new size: a vScroll of 500 with a new limit of 320 ends at 320.
  const int32_t h = hScroll, v = vScroll;
  relayoutAll(true);
  resetCursor();
  scrollTo(h, v);
  // Comes after the scroll, when both the limits and the position are final.
  resetScrollbars(false);
  layerRedrawAll();
}

void QdField::refreshFromTop() {
  if (!isOpen()) return;
  // Passes false where the other two refreshes pass true, and does not reset the cursor
  // afterwards.
  relayoutAll(false);
  scrollTo(0, 0);
  resetScrollbars(false);
  layerRedrawAll();
}

// Goes through the same steps as refreshKeepingScroll, except that the scroll ends at 0, 0. The
// setters for direction and alignments use it.
void QdField::refreshRecomputingFonts() {
  if (!isOpen()) return;
  relayoutAll(true);
  resetCursor();
  scrollTo(0, 0);
  resetScrollbars(false);
  layerRedrawAll();
}

void QdField::scrollTo(int32_t h, int32_t v) {
  // The inner max matters when the limit is negative: std::clamp is undefined if its upper bound
  // lies below the lower one. A limit at or below 0 pins the scroll to 0.
  h = std::clamp(h, 0, std::max(0, getHScrollLimit()));
  v = std::clamp(v, 0, std::max(0, getVScrollLimit()));
  // The scroll functions take a distance and not a position: going from 120 to 200 passes 80. An
  // axis already in place is not scrolled.
  if (h != hScroll) scrollHorizontally(h - hScroll, false);
  if (v != vScroll) scrollVertically(v - vScroll, false);
}

void QdField::setScrollValue(bool horizontal, int32_t value) {
  // A closed field only has negative values cut off, with no upper limit applied. A refresh while
  // it is open later clamps the stored value.
  if (!isOpen()) {
    (horizontal ? hScroll : vScroll) = std::max(value, 0);
    return;
  }
  // The other axis gets its present position, which scrollTo clamps as well, so a position gone
  // stale on that axis is corrected too.
  scrollTo(horizontal ? value : hScroll, horizontal ? vScroll : value);
  resetScrollbars(true);
  layerRedrawAll();
}

// --- Flag setters with rules of their own ---

void QdField::setLockOrTraversal(uint32_t bit, bool on) {
  const bool list = getFlag(kQdFieldFlagListBehavior);
  // A list field carries on even when the bit already has the wanted value, so that the lock is
  // put in place in any case.
  if (getFlag(bit) == on && !list) return;
  const bool wasLocked = getFlag(kQdFieldFlagLockText);
  setFlag(on, bit);
  // Runs after the caller's bit is written, so unlocking a list field has no effect: the bit is
  // cleared above and set again here.
  if (list) setFlag(true, kQdFieldFlagLockText);
  // The I-beam belongs to the setting that has just changed, so its mark is dropped and the stack,
  // if the field is in one, chooses the cursor again.
  if (getStateFlag(kQdFieldStateIBeam)) {
    state &= ~kQdFieldStateIBeam;
    if (QdStack *stack = QdObjectFindStack(this)) stack->resetCursor();
  }
  // Tests the flag as it stands after the change above. A focused field that has just left
  // traversal gives up its selection, its focus mark and the card's key focus together; leaving
  // one of them would have the card and the field disagree about the focus.
  if (getStateFlag(kQdObjectStateFocused) && !getFlag(kQdObjectFlagTraversalOn)) {
    unselect(true, false);
    state &= ~kQdObjectStateFocused;
    if (auto *card = dynamic_cast<QdCard *>(getCard(0))) card->keyFocus.reset();
  }
  (void)wasLocked;
  // The bars are controls with a traversal flag of their own. It is cleared each time, so that
  // they do not take the focus, whatever the field's setting.
  for (QdControl *bar : {hScrollbar, vScrollbar})
    if (bar != nullptr) bar->setFlag(false, kQdObjectFlagTraversalOn);
  refreshFromTop();
}

void QdField::setTraversalOn(bool on) {
  setLockOrTraversal(kQdObjectFlagTraversalOn, on);
}

// The front record of cardTexts is the one shown. Sharing moves the paragraphs on screen to the
// record with id 0, and unsharing moves them to the record of the current card, so the visible
// text is the same before and after the switch.
void QdField::setSharedText(bool on) {
  if (!changeFlag(on, kQdFieldFlagSharedText)) return;
  // In a closed field, or one without paragraphs, the flag alone changes and no text moves between
  // records.
  if (!isOpen() || paragraphs == nullptr) return;
  QdCardData *used = cardTexts;
  const uint32_t newId = on ? 0 : getShownCardIdIgnoringShare();
  // The record that now holds the text shown takes the paragraphs on screen; its former text
  // goes to the record shown before.
  QdCardData *target = nullptr;
  // The record in use is passed over even if its id matches, since it is the source of the move
  // and cannot also be its target.
  for (QdCardData *entry : QdListRange<QdCardData>(cardTexts))
    if (entry->getId() == newId && entry != used) target = entry;
  if (target == nullptr) {
    target = new QdCardData(newId);
    // The list call works on a plain node pointer and may change the head, so the head is copied
    // out, passed by address and stored back with a cast. The move to the front below does the
    // same.
    QdListNode *ring = cardTexts;
    target->appendTo(&ring);
    cardTexts = static_cast<QdCardData *>(ring);
  }
  // Both records give up their paragraphs before either is handed new ones, so no ring has two
  // owners along the way. With A on screen in used and B in target, used ends with B and target
  // with A.
  QdParagraph *former = target->takeParagraphs();
  // The result is not needed, because the paragraphs member still points to the ring on screen;
  // the call just ends the record's hold on it.
  used->takeParagraphs();
  used->setParagraphs(former);
  target->setParagraphs(paragraphs);
  QdListNode *ring = cardTexts;
  // The record shown has to be at the front, where the next call will look for it.
  target->moveToFront(&ring);
  cardTexts = static_cast<QdCardData *>(ring);
  refreshKeepingScroll();
}

// Gives the card id the text would go under if it were not shared. Without a stack or a current
// card the answer is 0, the id the shared record uses.
uint32_t QdField::getShownCardIdIgnoringShare() {
  QdStack *stack = QdObjectFindStack(this);
  return stack != nullptr && stack->currentCard != nullptr ? stack->currentCard->id : 0;
}

void QdField::setListBehavior(bool on) {
  // The hilites go before the flag changes, and they go even when it turns out not to change. That
  // is why the early return below still redraws.
  if (isOpen()) unhiliteAllLines();
  if (!changeFlag(on, kQdFieldFlagListBehavior)) {
    layerRedrawAll();
    return;
  }
  if (on) {
    // A list needs unwrapped, locked lines, and SetDontWrap and setLockOrTraversal hold both while
    // list behavior is on. Turning it off clears neither, so the field stays locked and unwrapped
    // until told otherwise.
    setFlag(true, kQdFieldFlagDontWrap);
    setFlag(true, kQdFieldFlagLockText);
  }
  refreshKeepingScroll();
}

bool QdField::setScrollbar(bool horizontal, bool on) {
  const uint32_t bit = horizontal ? kQdFieldFlagHScrollbar : kQdFieldFlagVScrollbar;
  // A reference to the member, so the assignments below change the field itself for whichever bar
  // was asked for.
  QdControl *&bar = horizontal ? hScrollbar : vScrollbar;
  // The bar is already there, or already absent, as requested, so only the flag is brought into
  // line, and the result says whether that was a change.
  if (on == (bar != nullptr)) return changeFlag(on, bit);
  if (on) {
    QdFieldScrollbarServices *services = QdFieldGetScrollbarServices();
    QdControl *made = services != nullptr ? services->create(horizontal) : nullptr;
    // With no services, or when they make no bar, the call ends before the flag is set, so the
    // flag does not claim a bar that is missing.
    if (made == nullptr) return false;
    bar = made;
    adoptScrollbar(made);
    // A new bar follows the field's open state; one made for a closed field is left closed.
    if (isOpen()) made->open();
  } else {
    QdControl *gone = bar;
    // The member is cleared first, so code that looks at the field while the bar is closing finds
    // none. Opens are counted, and the bar is closed as many times as it was opened before it is
    // deleted.
    bar = nullptr;
    while (gone->getOpenCount() != 0) gone->close();
    delete gone;
  }
  setFlag(on, bit);
  // The bars are placed here, but laying out the text is left to the caller, which knows whether
  // the scroll should be kept.
  layoutScrollbars();
  return true;
}

// The order of the tests decides. A vertical bar means scrolling whatever the other bits are, and
// shadow comes before border because the shadow style sets both. Then 0xE0 gives shadow, 0x60
// rectangle and 0x40 opaque, and anything without 0x40 is transparent.
uint32_t QdField::getStyle() const {
  if (getFlag(kQdFieldFlagVScrollbar)) return kQdFieldStyleScrolling;
  if (!getFlag(kOpaqueFlag)) return kQdFieldStyleTransparent;
  if (getFlag(kShadowFlag)) return kQdFieldStyleShadow;
  if (getFlag(kShowBorderFlag)) return kQdFieldStyleRectangle;
  return kQdFieldStyleOpaque;
}

void QdField::setStyle(uint32_t style) {
  // Kept to see at the end whether anything really changed. Going from rectangle to rectangle
  // clears the bits and sets the same 0x60 again, so the layer is not reset and no layout runs.
  const uint32_t before = flags;
  setFlag(false, kShowBorderFlag | kOpaqueFlag | kShadowFlag);
  if (style == kQdFieldStyleScrolling) {
    // A vertical bar already present is kept with its state, and a horizontal one is left alone.
    // The other styles remove both, since a vertical bar would make getStyle answer scrolling.
    if (vScrollbar == nullptr) setScrollbar(false, true);
    setFlag(true, kShowBorderFlag | kOpaqueFlag);
  } else {
    setScrollbar(true, false);
    setScrollbar(false, false);
    switch (style) {
      case kQdFieldStyleRectangle:
        setFlag(true, kShowBorderFlag | kOpaqueFlag);
        break;
      case kQdFieldStyleTransparent:
        setFlag(true, kThreeDFlag);
        break;
      case kQdFieldStyleShadow:
        setFlag(true, kShowBorderFlag | kOpaqueFlag | kShadowFlag);
        break;
      // Opaque lands here, and so does a value that names none of the styles.
      default:
        setFlag(true, kOpaqueFlag);
        break;
    }
  }
  // The bars' flags are part of the comparison, so losing a horizontal bar counts as a change even
  // when the style bits end up the same.
  if (flags == before) return;
  resetLayer();
  refreshKeepingScroll();
}

// --- Read-only values ---

int32_t QdField::getAvailableWidth() const {
  // With rect.width 200, a border of 2, a shadow offset of 4 and a vertical bar of 16, the sum is
  // 200 + 0 - 4 - 16 = 180. The border term is 4 - 2 * borderWidth, so a border of 2 takes nothing
  // and one of 3 takes 2.
  int32_t width = rect.width;
  if (borderWidth != 0) width += 4 - 2 * borderWidth;
  if (getFlag(kShadowFlag)) width -= shadowOffset;
  if (vScrollbar != nullptr) width -= scrollbarWidth;
  // A result outside 1 to 65534 becomes 0, so a field smaller than its frame reports no room, not
  // a negative width.
  return width <= 0 || width > 65534 ? 0 : width;
}

int32_t QdField::getAvailableHeight() const {
  // Here both borders count in full. With rect.height 100, a border of 2, no shadow and a
  // horizontal bar of 16, the room is 100 - 4 - 16 = 80.
  int32_t height = rect.height - 2 * borderWidth;
  if (getFlag(kShadowFlag)) height -= shadowOffset;
  if (hScrollbar != nullptr) height -= scrollbarWidth;
  return height <= 0 || height > 65534 ? 0 : height;
}

int32_t QdField::getFormattedWidth() const {
  // A closed field answers 0 without an error.
  if (!isOpen()) return 0;
  // The difference in brackets is what border, shadow and bar take from the rect. With side
  // margins of 8, a content width of 300, a rect.width of 200 and 180 available, the width is 8 +
  // 8 + 300 + 20 = 336.
  int32_t width = leftMargin + rightMargin + contentWidth + (rect.width - getAvailableWidth());
  // In a wrapping field the vertical bar is not counted, so in that example a bar of 16 brings 336
  // down to 320.
  if (vScrollbar != nullptr && !getFlag(kQdFieldFlagDontWrap)) width -= scrollbarWidth;
  // Held to the 16-bit range, which is the type the field's formatted size rows declare.
  return std::clamp(width, -32768, 32767);
}

int32_t QdField::getFormattedHeight() const {
  if (!isOpen()) return 0;
  const int32_t height =
      topMargin + bottomMargin + contentHeight + (rect.height - getAvailableHeight()) - 12;
  return std::clamp(height, -32768, 32767);
}

// Returns 0 when the text of each paragraph has a native form, 1 when none has, and 2 as soon as
// two paragraphs differ. An empty ring gives 0.
uint32_t QdField::getEncoding() const {
  uint32_t result = 0;
  bool first = true;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(paragraphs)) {
    // Paragraph text is held mutable, so what counts is whether it has a native form.
    const uint32_t encoding = QdStringCanBeNative(paragraph->getText()) ? 0 : 1;
    // The first paragraph sets the value that the rest are compared with. Without this, a text in
    // which no paragraph has a native form would be compared with the starting 0 and come out as
    // mixed.
    if (first) result = encoding;
    else if (encoding != result) return 2;
    first = false;
  }
  return result;
}

// The three copy functions differ only in the export flag. They read the ring of the card asked
// for, not the paragraphs member, so they are not bound to the text on screen.
bool QdField::copyTextOfRange(uint32_t cardId, int32_t start, int32_t end, QdStringRef *r_text) {
  return QdTextExportString(kQdExportPlainText, getParagraphsForCard(cardId), start, end, r_text);
}

bool QdField::copyPlainTextOfRange(uint32_t cardId, int32_t start, int32_t end,
                                   QdStringRef *r_text) {
  return QdTextExportString(kQdExportLabelledText, getParagraphsForCard(cardId), start, end,
                            r_text);
}

bool QdField::copyFormattedTextOfRange(uint32_t cardId, int32_t start, int32_t end,
                                       QdStringRef *r_text) {
  return QdTextExportString(kQdExportFormattedText, getParagraphsForCard(cardId), start, end,
                            r_text);
}

// Walks the blocks and joins neighbouring flagged ones into runs. In the paragraphs hello and
// world, with hello flagged from 2 to 5 and world from 0 to 3, the runs are [2, 5) and [6, 9),
// which come out as 3 to 5 and 7 to 9.
std::vector<QdFieldRange> QdField::getFlaggedRanges(uint32_t cardId) {
  std::vector<QdFieldRange> ranges;
  QdParagraph *ring = getParagraphsForCard(cardId);
  int32_t offset = 0;
  // Holds the start of the current run, counted from the start of the whole text, or -1 between
  // runs.
  int32_t open = -1;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(ring)) {
    for (QdBlock *block : paragraph->listBlocks()) {
      // Empty blocks are passed over because an unflagged one lying between two flagged blocks
      // would otherwise split their range in two.
      if (block->isEmpty()) continue;
      const bool flagged = block->hasFlag(kQdBlockFlagFlagged);
      if (flagged && open < 0) open = offset + block->getIndex();
      if (!flagged && open >= 0) {
        ranges.push_back({open, offset + block->getIndex()});
        open = -1;
      }
    }
    // A run still open is closed at the paragraph's end, so flagged text that goes over a break
    // gives one range per paragraph and the break is in neither.
    if (open >= 0) {
      ranges.push_back({open, offset + paragraph->getTextLength()});
      open = -1;
    }
    // The extra one is the paragraph break, which takes a place in the numbering though no block
    // contains it.
    offset += paragraph->getTextLength() + 1;
  }
  // Code-unit ranges become 1-based first and last characters.
  for (QdFieldRange &range : ranges) {
    int32_t from = range.first, to = range.last;
    indicesToChars(cardId, &from, &to);
    // Turns a 0-based range with its end excluded into a 1-based one with its end included. The
    // start gains one; the end needs no change because the two shifts cancel: [2, 5) becomes 3 to
    // 5.
    range = {from + 1, to};
  }
  return ranges;
}

void QdField::setFlaggedRanges(uint32_t cardId, const std::vector<QdFieldRange> &ranges) {
  QdParagraph *ring = getParagraphsForCard(cardId);
  // The old flags go first, across the whole text, so the result does not depend on what was
  // flagged before.
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(ring))
    for (QdBlock *block : paragraph->listBlocks()) block->setFlagged(false);
  for (const QdFieldRange &range : ranges) {
    // Ranges such as 5 to 3 or 0 to 4 are passed over without an error, and the rest of the list
    // still applies.
    if (range.last < range.first || range.first < 1) continue;
    int32_t start = 0, end = 0;
    // The opposite of the step at the end of getFlaggedRanges: 3 to 5 is passed as start 2 and
    // count 3. The answer is in code units, which can differ from characters when one takes more
    // than one unit.
    charsToIndices(cardId, range.first - 1, range.last - range.first + 1, &start, &end);
    int32_t offset = 0;
    for (QdParagraph *paragraph : QdListRange<QdParagraph>(ring)) {
      const int32_t length = paragraph->getTextLength();
      // Cuts the range to this paragraph. For [3, 8) over two paragraphs of 5 units, the first
      // gets 3 to 5; the second, at offset 6, gets 0 to 2. A paragraph outside the range has from
      // at or beyond to and is skipped.
      const int32_t from = std::max(start - offset, 0), to = std::min(end - offset, length);
      if (from < to) {
        // Blocks split at the range's ends so only its characters carry the flag.
        paragraph->findBlock(from);
        QdBlock *block = paragraph->findBlock(from);
        if (block->getIndex() < from) block = block->splitAt(from);
        // The list is taken after the split above, so the block that now begins at from is in it.
        for (QdBlock *b : paragraph->listBlocks()) {
          if (b->getIndex() < from || b->getIndex() >= to) continue;
          // The part beyond the range is split off before the flag is set, so it keeps its
          // unflagged state.
          if (b->getEnd() > to) b->splitAt(to);
          b->setFlagged(true);
        }
      }
      offset += length + 1;
      // The next paragraph starts after the end of the range, so the remaining ones cannot overlap
      // it.
      if (offset > end) break;
    }
  }
  // Splitting and clearing leave more blocks than the flags call for, so neighbours are merged
  // again. This waits until the last range is applied, as a later range may need to split the same
  // blocks.
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(ring)) paragraph->mergeBlocks();
  if (isOpen()) layerRedrawAll();
}

void QdField::computePages(std::vector<uint32_t> *r_heights, std::vector<QdFieldRange> *r_ranges) {
  // The two lists are left as the caller passed them, so a caller has to start with empty ones to
  // read this as no pages.
  if (!isOpen() || paragraphs == nullptr) return;
  QdTextComputePages(paragraphs, getAvailableHeight(), fixedLineSpacing, r_heights, r_ranges);
}

// --- Inherited setters that change the layout ---

void QdField::setLeftMargin(int16_t margin) {
  // The inherited setter stores the margin first, because the refresh lays the text out from the
  // stored value. The margin setters that follow keep the same order.
  QdControl::setLeftMargin(margin);
  refreshKeepingScroll();
}
void QdField::setRightMargin(int16_t margin) {
  QdControl::setRightMargin(margin);
  refreshKeepingScroll();
}
void QdField::setTopMargin(int16_t margin) {
  QdControl::setTopMargin(margin);
  refreshKeepingScroll();
}
void QdField::setBottomMargin(int16_t margin) {
  QdControl::setBottomMargin(margin);
  refreshKeepingScroll();
}
void QdField::setMargins(const QdControlMargins &margins) {
  QdControl::setMargins(margins);
  refreshKeepingScroll();
}
