// The paragraph adapters of a field chunk's properties: for each paragraph attribute the
// explicit reader (absent without its presence bit), the effective reader and the writer the
// paragraph setters of the chunk machinery call.
#include <algorithm>

#include "engine/script/script.h"
#include "engine/text/field_chunk_properties.h"

namespace {

// Translates between the stored form of a paragraph's attributes and the form in which properties
// present them. A reader returns an optional, and the getters compare those optionals across
// paragraphs; a plain reader leaves it empty when the presence bit is clear. A writer takes an
// untyped pointer whose real type depends on the attribute, and for most attributes null removes
// the paragraph's own value. Writers return false to report that a value was refused, having
// raised an error or set the error status if there is a context. Unit changes, limits and the
// choice between stops and widths are settled here, before the paragraph's setters are called.
enum : uint16_t { kErrorOutOfRange = 453 };

// Size of one alignment step in the property value: code 3 is read as 1536, and a written 1536
// divides back to 3.
constexpr int32_t kAlignUnit = 512;

// Wraps a value that has already been computed: the argument is evaluated before the bit is
// tested, so it suits getters that can be called on a paragraph without the attribute. Readers
// that go through getAttributes() test the bit themselves first and do not use this.
template <typename T>
std::optional<T> When(const QdParagraph &paragraph, uint32_t bit, T value) {
  if (!paragraph.hasAttribute(bit)) return std::nullopt;
  return value;
}

// Widens the 8-bit channels of a packed red-green-blue word to 16 bits. Multiplying by 257 repeats
// the byte in both halves, so 0xFF becomes 65535 and 0x80 becomes 0x8080; a shift by 8 would leave
// full intensity short of the maximum.
QdColor Unpack(uint32_t packed) {
  return {uint16_t(((packed >> 16) & 0xFF) * 257), uint16_t(((packed >> 8) & 0xFF) * 257),
          uint16_t((packed & 0xFF) * 257)};
}

// Turns absolute stops into distances from the previous stop, the first one measured from 0: 50,
// 120, 200 gives 50, 70, 80. An empty list gives an empty list. The stops are expected in
// ascending order, since the differences are unsigned.
std::vector<uint16_t> Widths(const std::vector<uint16_t> &stops) {
  std::vector<uint16_t> widths;
  uint16_t previous = 0;
  for (uint16_t stop : stops) {
    widths.push_back(uint16_t(stop - previous));
    previous = stop;
  }
  return widths;
}

// The cast is unchecked, so the caller must pass a non-null pointer to a 32-bit integer.
const int32_t *Signed(const void *value) {
  return static_cast<const int32_t *>(value);
}
const uint32_t *Unsigned(const void *value) {
  return static_cast<const uint32_t *>(value);
}
// The optional helpers map a null pointer to an empty optional, which the writers pass on to the
// paragraph's setters to remove the attribute. A pointer to 0 is different: it stores an explicit
// zero.
std::optional<int32_t> OptionalSigned(const void *value) {
  return value != nullptr ? std::optional<int32_t>(*Signed(value)) : std::nullopt;
}
std::optional<uint32_t> OptionalUnsigned(const void *value) {
  return value != nullptr ? std::optional<uint32_t>(*Unsigned(value)) : std::nullopt;
}
// Reads a real bool, so the value must come from a bool-sized slot and not from a 32-bit word.
std::optional<bool> OptionalBool(const void *value) {
  return value != nullptr ? std::optional<bool>(*static_cast<const bool *>(value)) : std::nullopt;
}

// Shared by the writers of stops and of widths; the flag tells the conversion how to understand
// the numbers.
bool WriteStops(QdExecContext *ctx, QdParagraph &paragraph, const void *value, bool widths) {
  const auto *numbers = static_cast<const std::vector<uint32_t> *>(value);
  // Stays empty when the list is null, so a null list and an empty result both end up removing the
  // paragraph's tab stops.
  std::vector<uint16_t> stops;
  if (numbers != nullptr && !QdFieldChunkConvertTabList(ctx, *numbers, widths, &stops))
    return false;
  // Reached only after a successful conversion, so a refused list leaves the paragraph's existing
  // stops as they were.
  paragraph.setTabStops(stops.empty() ? std::nullopt
                                      : std::optional<std::vector<uint16_t>>(std::move(stops)));
  return true;
}

}  // namespace

// --- Readers ---

std::optional<int32_t> QdFieldParagraphReadTextAlign(const QdParagraph &p) {
  return When<int32_t>(p, kQdParagraphHasTextAlign, p.getEffectiveTextAlign() * kAlignUnit);
}
// The effective readers skip the presence test and therefore give a value for any paragraph, so
// comparing paragraphs by them never involves an absent value.
std::optional<int32_t> QdFieldParagraphReadEffectiveTextAlign(const QdParagraph &p) {
  return p.getEffectiveTextAlign() * kAlignUnit;
}
std::optional<int32_t> QdFieldParagraphReadListStyle(const QdParagraph &p) {
  return p.getListStyle();
}
// Depth has no presence bit of its own and is reported only with an explicit list style. The
// stored index starts at 0, so the first level reads as 1, matching the range that the writer
// accepts.
std::optional<int32_t> QdFieldParagraphReadListDepth(const QdParagraph &p) {
  return When<int32_t>(p, kQdParagraphHasListStyle, p.getListDepthIndex() + 1);
}
std::optional<int32_t> QdFieldParagraphReadListIndent(const QdParagraph &p) {
  return When<int32_t>(p, kQdParagraphHasListIndent, p.getEffectiveListIndent());
}
// Absent unless the paragraph sets its own index; the effective reader below returns the same
// number without that condition.
std::optional<int32_t> QdFieldParagraphReadListIndex(const QdParagraph &p) {
  return When<int32_t>(p, kQdParagraphHasListIndex, p.getListIndex());
}
std::optional<int32_t> QdFieldParagraphReadEffectiveListIndex(const QdParagraph &p) {
  return p.getListIndex();
}
std::optional<int32_t> QdFieldParagraphReadFirstIndent(const QdParagraph &p) {
  return When<int32_t>(p, kQdParagraphHasFirstIndent, p.getEffectiveFirstIndent());
}
std::optional<int32_t> QdFieldParagraphReadEffectiveFirstIndent(const QdParagraph &p) {
  return p.getEffectiveFirstIndent();
}
std::optional<int32_t> QdFieldParagraphReadLeftIndent(const QdParagraph &p) {
  return When<int32_t>(p, kQdParagraphHasLeftIndent, p.getLeftIndent());
}
std::optional<int32_t> QdFieldParagraphReadEffectiveLeftIndent(const QdParagraph &p) {
  return p.getLeftIndent();
}
std::optional<int32_t> QdFieldParagraphReadRightIndent(const QdParagraph &p) {
  return When<int32_t>(p, kQdParagraphHasRightIndent, p.getRightIndent());
}
std::optional<int32_t> QdFieldParagraphReadEffectiveRightIndent(const QdParagraph &p) {
  return p.getRightIndent();
}
std::optional<int32_t> QdFieldParagraphReadSpaceAbove(const QdParagraph &p) {
  return When<int32_t>(p, kQdParagraphHasSpaceAbove, p.getSpaceAbove());
}
std::optional<int32_t> QdFieldParagraphReadEffectiveSpaceAbove(const QdParagraph &p) {
  return p.getSpaceAbove();
}
std::optional<int32_t> QdFieldParagraphReadSpaceBelow(const QdParagraph &p) {
  return When<int32_t>(p, kQdParagraphHasSpaceBelow, p.getSpaceBelow());
}
std::optional<int32_t> QdFieldParagraphReadEffectiveSpaceBelow(const QdParagraph &p) {
  return p.getSpaceBelow();
}
std::optional<int32_t> QdFieldParagraphReadBorderWidth(const QdParagraph &p) {
  return When<int32_t>(p, kQdParagraphHasBorderWidth, p.getBorderWidth());
}
std::optional<int32_t> QdFieldParagraphReadEffectiveBorderWidth(const QdParagraph &p) {
  return p.getBorderWidth();
}
std::optional<int32_t> QdFieldParagraphReadPadding(const QdParagraph &p) {
  return When<int32_t>(p, kQdParagraphHasPadding, p.getPadding());
}
std::optional<int32_t> QdFieldParagraphReadEffectivePadding(const QdParagraph &p) {
  return p.getPadding();
}
// The bit is tested before getAttributes() is dereferenced, since a paragraph without the
// attribute may have no record to read.
std::optional<QdColor> QdFieldParagraphReadBackColor(const QdParagraph &p) {
  if (!p.hasAttribute(kQdParagraphHasBackColor)) return std::nullopt;
  return Unpack(p.getAttributes()->backColor);
}
std::optional<QdColor> QdFieldParagraphReadBorderColor(const QdParagraph &p) {
  if (!p.hasAttribute(kQdParagraphHasBorderColor)) return std::nullopt;
  return Unpack(p.getAttributes()->borderColor);
}
std::optional<bool> QdFieldParagraphReadHGrid(const QdParagraph &p) {
  return When<bool>(p, kQdParagraphHasHGrid, p.getEffectiveHGrid());
}
std::optional<bool> QdFieldParagraphReadEffectiveHGrid(const QdParagraph &p) {
  return p.getEffectiveHGrid();
}
std::optional<bool> QdFieldParagraphReadVGrid(const QdParagraph &p) {
  return When<bool>(p, kQdParagraphHasVGrid, p.getEffectiveVGrid());
}
std::optional<bool> QdFieldParagraphReadEffectiveVGrid(const QdParagraph &p) {
  return p.getEffectiveVGrid();
}
std::optional<bool> QdFieldParagraphReadDontWrap(const QdParagraph &p) {
  return When<bool>(p, kQdParagraphHasDontWrap, p.getEffectiveDontWrap());
}
std::optional<bool> QdFieldParagraphReadEffectiveDontWrap(const QdParagraph &p) {
  return p.getEffectiveDontWrap();
}
// Returns a present value even when the paragraph is not hidden, so false is a real answer here
// and not a missing one.
std::optional<bool> QdFieldParagraphReadHidden(const QdParagraph &p) {
  return p.isHidden();
}
// Copies the stored list out, so the caller's vector does not depend on the paragraph's record.
std::optional<std::vector<uint16_t>> QdFieldParagraphReadTabStops(const QdParagraph &p) {
  if (!p.hasAttribute(kQdParagraphHasTabStops)) return std::nullopt;
  return p.getAttributes()->tabStops;
}
std::optional<std::vector<uint16_t>> QdFieldParagraphReadEffectiveTabStops(const QdParagraph &p) {
  return p.getEffectiveTabStops();
}
// Depends on the presence bit of the tab stops, because widths are computed from them on reading
// and are not stored.
std::optional<std::vector<uint16_t>> QdFieldParagraphReadTabWidths(const QdParagraph &p) {
  if (!p.hasAttribute(kQdParagraphHasTabStops)) return std::nullopt;
  return Widths(p.getAttributes()->tabStops);
}
std::optional<std::vector<uint16_t>> QdFieldParagraphReadEffectiveTabWidths(
    const QdParagraph &p) {
  return Widths(p.getEffectiveTabStops());
}
// Alignments have their own presence bit, separate from the stops, so a paragraph can have one
// without the other.
std::optional<std::vector<uint32_t>> QdFieldParagraphReadTabAlign(const QdParagraph &p) {
  if (!p.hasAttribute(kQdParagraphHasTabAlign)) return std::nullopt;
  return p.getAttributes()->tabAlignments;
}
std::optional<std::vector<uint32_t>> QdFieldParagraphReadEffectiveTabAlign(const QdParagraph &p) {
  return p.getEffectiveTabAlignments();
}
// Returns a bare reference, not an optional; the getter that calls it wraps the result, so null
// takes part in the comparison as a value.
QdValueRef QdFieldParagraphReadMetadata(const QdParagraph &p) {
  return p.getMetadata();
}

// --- Writers ---

bool QdFieldParagraphWriteTextAlign(QdExecContext *, QdParagraph &p, const void *value) {
  const std::optional<uint32_t> align = OptionalUnsigned(value);
  // Division drops any remainder and the mask keeps the code within 0 to 3: 1024 gives 2, 1100
  // also gives 2, and 2048 gives 4, which the mask turns into 0.
  p.setTextAlign(align ? std::optional<uint8_t>(uint8_t((*align / kAlignUnit) & 3)) : std::nullopt);
  return true;
}
bool QdFieldParagraphWriteListStyle(QdExecContext *, QdParagraph &p, const void *value) {
  const std::optional<uint32_t> style = OptionalUnsigned(value);
  // Capped before narrowing to a byte; without the cap 256 would wrap to 0.
  p.setListStyle(style ? std::optional<uint8_t>(uint8_t(std::min<uint32_t>(*style, 255)))
                       : std::nullopt);
  return true;
}
bool QdFieldParagraphWriteListDepth(QdExecContext *ctx, QdParagraph &p, const void *value) {
  // Null leaves the depth alone and counts as success. There is no separate depth to remove, as
  // its presence follows the list style.
  if (value == nullptr) return true;
  const uint32_t depth = *Unsigned(value);
  // Out-of-range depths are refused, not clamped: 0 and 17 both fail and the paragraph keeps its
  // depth. The error needs a context, but false is returned with or without one.
  if (depth < 1 || depth > 16) {
    if (ctx != nullptr) ctx->throwError(kErrorOutOfRange);
    return false;
  }
  // The setter receives the depth counted from 1, while the reader adds 1 to an index counted from
  // 0.
  p.setListDepth(depth);
  return true;
}
bool QdFieldParagraphWriteListIndent(QdExecContext *, QdParagraph &p, const void *value) {
  p.setListIndent(OptionalSigned(value));
  return true;
}
bool QdFieldParagraphWriteListIndex(QdExecContext *, QdParagraph &p, const void *value) {
  // The index is read as unsigned, unlike the indents, which may be negative.
  p.setListIndex(OptionalUnsigned(value));
  return true;
}
bool QdFieldParagraphWriteFirstIndent(QdExecContext *, QdParagraph &p, const void *value) {
  p.setFirstIndent(OptionalSigned(value));
  return true;
}
bool QdFieldParagraphWriteLeftIndent(QdExecContext *, QdParagraph &p, const void *value) {
  const std::optional<int32_t> indent = OptionalSigned(value);
  // Limits the indent to the signed 16-bit range, so 40000 becomes 32767. An empty optional passes
  // through unchanged and removes the indent.
  p.setLeftIndent(indent ? std::optional<int32_t>(std::clamp(*indent, -32768, 32767)) : indent);
  return true;
}
bool QdFieldParagraphWriteRightIndent(QdExecContext *, QdParagraph &p, const void *value) {
  const std::optional<int32_t> indent = OptionalSigned(value);
  p.setRightIndent(indent ? std::optional<int32_t>(std::clamp(*indent, -32768, 32767)) : indent);
  return true;
}
bool QdFieldParagraphWriteSpaceAbove(QdExecContext *, QdParagraph &p, const void *value) {
  // Passed on without a limit here, so any range rule for spacing is left to the paragraph's
  // setter.
  p.setSpaceAbove(OptionalSigned(value));
  return true;
}
bool QdFieldParagraphWriteSpaceBelow(QdExecContext *, QdParagraph &p, const void *value) {
  p.setSpaceBelow(OptionalSigned(value));
  return true;
}
bool QdFieldParagraphWriteBorderWidth(QdExecContext *, QdParagraph &p, const void *value) {
  const std::optional<uint32_t> width = OptionalUnsigned(value);
  // Values above 255 are held at 255, so 300 becomes 255; an empty optional still removes the
  // width.
  p.setBorderWidth(width ? std::optional<uint32_t>(std::min<uint32_t>(*width, 255)) : width);
  return true;
}
bool QdFieldParagraphWritePadding(QdExecContext *, QdParagraph &p, const void *value) {
  const std::optional<uint32_t> padding = OptionalUnsigned(value);
  p.setPadding(padding ? std::optional<uint32_t>(std::min<uint32_t>(*padding, 255)) : padding);
  return true;
}
bool QdFieldParagraphWriteBackColor(QdExecContext *ctx, QdParagraph &p, const void *value) {
  // The pointer is the string reference itself, not the address of one, so the caller must not
  // pass a pointer to a reference. The cast removes const because the reference type is not const.
  // Null is handed on to the setter as well.
  if (p.setBackColor(QdStringRef(const_cast<void *>(value)))) return true;
  // An unusable colour marks the context as failed without raising a numbered error, unlike a bad
  // list depth. The false result tells the caller that the write was refused.
  if (ctx != nullptr) ctx->setStatus(kQdExecStatusError);
  return false;
}
bool QdFieldParagraphWriteBorderColor(QdExecContext *ctx, QdParagraph &p, const void *value) {
  if (p.setBorderColor(QdStringRef(const_cast<void *>(value)))) return true;
  if (ctx != nullptr) ctx->setStatus(kQdExecStatusError);
  return false;
}
bool QdFieldParagraphWriteHGrid(QdExecContext *, QdParagraph &p, const void *value) {
  // Null removes the paragraph's own setting, while a pointer to false stores an explicit false.
  p.setHGrid(OptionalBool(value));
  return true;
}
bool QdFieldParagraphWriteVGrid(QdExecContext *, QdParagraph &p, const void *value) {
  p.setVGrid(OptionalBool(value));
  return true;
}
bool QdFieldParagraphWriteDontWrap(QdExecContext *, QdParagraph &p, const void *value) {
  p.setDontWrap(OptionalBool(value));
  return true;
}
bool QdFieldParagraphWriteHidden(QdExecContext *, QdParagraph &p, const void *value) {
  // Null means not hidden here, since this attribute has no absent state to go back to.
  p.setHidden(value != nullptr && *static_cast<const bool *>(value));
  return true;
}
bool QdFieldParagraphWriteTabStops(QdExecContext *ctx, QdParagraph &p, const void *value) {
  return WriteStops(ctx, p, value, false);
}
bool QdFieldParagraphWriteTabWidths(QdExecContext *ctx, QdParagraph &p, const void *value) {
  return WriteStops(ctx, p, value, true);
}
bool QdFieldParagraphWriteTabAlign(QdExecContext *, QdParagraph &p, const void *value) {
  const auto *codes = static_cast<const std::vector<uint32_t> *>(value);
  // The setter gets a vector in either case; a null list is passed as an empty one.
  p.setTabAlignments(codes != nullptr ? *codes : std::vector<uint32_t>());
  return true;
}
bool QdFieldParagraphWriteMetadata(QdExecContext *, QdParagraph &p, const void *value) {
  // As with colours, the pointer is the reference itself and null is passed through to the setter.
  p.setMetadata(QdStringRef(const_cast<void *>(value)));
  return true;
}
