// The paragraph rows of a chunk of a field's text (alignment, lists, indents, spacing, tabs,
// borders, colours, grids, wrapping, visibility and metadata of the paragraphs a chunk
// touches): each row puts a paragraph adapter of the chunk machinery to its paragraph getter
// or setter, and carries values between the row type's native shape and the adapter's.
#include "engine/text/field_chunk_paragraph_rows.h"

#include <optional>
#include <vector>

#include "engine/properties/properties.h"
#include "engine/script/script.h"
#include "engine/text/field.h"
#include "engine/text/field_chunk_properties.h"

namespace {

// The tab alignments' custom value (see the field's property table).
struct Alignments {
  // Length of codes. GetTabAlign leaves it at 0, with codes null, when there are no alignments or
  // their allocation fails, so the array is read only up to this count.
  uint32_t count;
  // Heap array that GetTabAlign allocates with QdMemoryAllocate and hands over with the value; on
  // the way in, QdFieldChunkSetTabAlign only copies from it and leaves it with its owner.
  uint32_t *codes;
};

// --- Answers ---

// The answer of a mixed row: the flag, and the value in the row's native shape; an optional
// row's pointer is cleared when the value is absent.
template <typename T, typename Put>
void Answer(bool optional, const QdFieldChunkValue<T> &result, void *r_value, Put put) {
  // r_value has to be a QdPropertyMixedOut, since the flag is written through it before anything
  // else is looked at.
  auto *out = static_cast<QdPropertyMixedOut *>(r_value);
  out->mixed = result.mixed;
  // A mixed range leaves out->value untouched, and put is not run: no list is zeroed or allocated,
  // so a reader must test the flag before using or freeing the value.
  if (result.mixed) return;
  void *target = out->value;
  // An optional row has one more level of indirection: out->value holds the address of a pointer
  // that the caller has already aimed at storage. With a value of 5, the 5 goes into that storage
  // and the pointer stays; with no value, the pointer itself becomes null and the storage is not
  // written.
  if (optional) {
    void **pointer = static_cast<void **>(target);
    if (!result.value) {
      *pointer = nullptr;
      return;
    }
    target = *pointer;
  }
  // Rows that are not optional get here even when the value is absent, so each put has to cope
  // with an empty optional: the number and flag rows write nothing, while colours and tabs write
  // an empty value.
  put(result.value, target);
}

// Integer rows: every integer type travels as 32 bits, as the adapters take them.
void GetInteger(void *reference, void *r_value, bool optional,
                QdFieldParagraphIntegerReader reader) {
  // Filled in by QdFieldChunkOf along with start and finish; together they are the range that the
  // adapter then examines paragraph by paragraph through reader.
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkOf(reference, &part, &start, &finish);
  QdFieldChunkValue<int32_t> result;
  QdFieldChunkGetParagraphOptionalInteger(field, part, start, finish, reader, &result);
  Answer(optional, result, r_value, [](const std::optional<int32_t> &value, void *out) {
    // The test matters for rows that are not optional: with no value, out keeps whatever the
    // caller had placed there.
    if (value) *static_cast<int32_t *>(out) = *value;
  });
}

// Same path as GetInteger, kept separate because the row's storage here is a bool: a 32-bit write
// would run over whatever lies next to it.
void GetBool(void *reference, void *r_value, bool optional, QdFieldParagraphBoolReader reader) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkOf(reference, &part, &start, &finish);
  QdFieldChunkValue<bool> result;
  QdFieldChunkGetParagraphOptionalBool(field, part, start, finish, reader, &result);
  Answer(optional, result, r_value, [](const std::optional<bool> &value, void *out) {
    if (value) *static_cast<bool *>(out) = *value;
  });
}

// Builds a list of 32-bit items in out, whose previous content is overwritten without being freed.
// Returns false only when the allocation fails, and then the list still has a count of 0. The
// receiver takes over the allocated items.
bool PutItems(const std::vector<uint32_t> &values, void *out) {
  auto *list = static_cast<QdPropertyList *>(out);
  *list = {0, nullptr};
  // An empty vector counts as success and keeps items null, so no zero-byte allocation is
  // requested.
  if (values.empty()) return true;
  if (!QdMemoryAllocate(values.size() * sizeof(uint32_t), &list->items)) return false;
  std::copy(values.begin(), values.end(), static_cast<uint32_t *>(list->items));
  // Set last, so that a failed allocation never leaves a count describing items that are not
  // there.
  list->count = uint32_t(values.size());
  return true;
}

// Every paragraph the range touches, one ending just after a break reaching the next, through
// the paragraph setter and its relayout pass; value is in the adapter's shape.
void Set(QdExecContext *ctx, void *reference, bool layoutChanging, QdFieldParagraphWriter writer,
         const void *value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkForWriting(ctx, reference, &part, &start, &finish);
  // With no field to write to, the setter ends here without touching a paragraph; it sets no
  // status of its own.
  if (field == nullptr) return;
  QdFieldChunkSetParagraphsValue(ctx, field, layoutChanging, part, start, finish, writer, value);
}

}  // namespace

// textAlign: alignment codes times 512.
void QdFieldChunkGetTextAlign(QdExecContext *, void *reference, void *r_value) {
  // The true marks the row as optional: when the paragraphs agree on having no alignment of their
  // own, the caller's pointer is set to null. The effective getter passes false and writes
  // straight into the value.
  GetInteger(reference, r_value, true, QdFieldParagraphReadTextAlign);
}
void QdFieldChunkGetEffectiveTextAlign(QdExecContext *, void *reference, void *r_value) {
  GetInteger(reference, r_value, false, QdFieldParagraphReadEffectiveTextAlign);
}
void QdFieldChunkSetTextAlign(QdExecContext *ctx, void *reference, const void *value) {
  // The value goes on as it came, null included, so the writer has to understand both the row's
  // native shape and a null.
  Set(ctx, reference, true, QdFieldParagraphWriteTextAlign, value);
}

// listStyle reads every paragraph's style, no list as the empty name.
void QdFieldChunkGetListStyle(QdExecContext *, void *reference, void *r_value) {
  GetInteger(reference, r_value, false, QdFieldParagraphReadListStyle);
}
void QdFieldChunkSetListStyle(QdExecContext *ctx, void *reference, const void *value) {
  Set(ctx, reference, true, QdFieldParagraphWriteListStyle, value);
}

// listDepth is 1..16 (another value fails the setter at the first paragraph); a paragraph
// outside a list becomes a disc list.
void QdFieldChunkGetListDepth(QdExecContext *, void *reference, void *r_value) {
  GetInteger(reference, r_value, true, QdFieldParagraphReadListDepth);
}
void QdFieldChunkSetListDepth(QdExecContext *ctx, void *reference, const void *value) {
  Set(ctx, reference, true, QdFieldParagraphWriteListDepth, value);
}

// listIndent shares the first indent's slot: setting it removes an explicit first indent.
void QdFieldChunkGetListIndent(QdExecContext *, void *reference, void *r_value) {
  GetInteger(reference, r_value, true, QdFieldParagraphReadListIndent);
}
void QdFieldChunkSetListIndent(QdExecContext *ctx, void *reference, const void *value) {
  Set(ctx, reference, true, QdFieldParagraphWriteListIndent, value);
}

// Defines three row functions for one name by pasting it into the adapters' names: an optional
// getter for the paragraph's own value, a plain getter for the effective one, and a setter that
// asks for relayout. A name fits only if its Read, ReadEffective and Write adapters all exist.
#define QD_PARAGRAPH_INTEGER_ROW(Name)                                                   \
  void QdFieldChunkGet##Name(QdExecContext *, void *reference, void *r_value) {          \
    GetInteger(reference, r_value, true, QdFieldParagraphRead##Name);                    \
  }                                                                                      \
  void QdFieldChunkGetEffective##Name(QdExecContext *, void *reference, void *r_value) { \
    GetInteger(reference, r_value, false, QdFieldParagraphReadEffective##Name);          \
  }                                                                                      \
  void QdFieldChunkSet##Name(QdExecContext *ctx, void *reference, const void *value) {   \
    Set(ctx, reference, true, QdFieldParagraphWrite##Name, value);                       \
  }

// For example, this line defines QdFieldChunkGetListIndex, QdFieldChunkGetEffectiveListIndex and
// QdFieldChunkSetListIndex.
QD_PARAGRAPH_INTEGER_ROW(ListIndex)
QD_PARAGRAPH_INTEGER_ROW(FirstIndent)
QD_PARAGRAPH_INTEGER_ROW(LeftIndent)
QD_PARAGRAPH_INTEGER_ROW(RightIndent)
QD_PARAGRAPH_INTEGER_ROW(SpaceAbove)
QD_PARAGRAPH_INTEGER_ROW(SpaceBelow)
QD_PARAGRAPH_INTEGER_ROW(BorderWidth)
QD_PARAGRAPH_INTEGER_ROW(Padding)

#undef QD_PARAGRAPH_INTEGER_ROW

#define QD_PARAGRAPH_FLAG_ROW(Name)                                                      \
  void QdFieldChunkGet##Name(QdExecContext *, void *reference, void *r_value) {          \
    GetBool(reference, r_value, true, QdFieldParagraphRead##Name);                       \
  }                                                                                      \
  void QdFieldChunkGetEffective##Name(QdExecContext *, void *reference, void *r_value) { \
    GetBool(reference, r_value, false, QdFieldParagraphReadEffective##Name);             \
  }                                                                                      \
  void QdFieldChunkSet##Name(QdExecContext *ctx, void *reference, const void *value) {   \
    Set(ctx, reference, true, QdFieldParagraphWrite##Name, value);                       \
  }

QD_PARAGRAPH_FLAG_ROW(HGrid)
QD_PARAGRAPH_FLAG_ROW(VGrid)
QD_PARAGRAPH_FLAG_ROW(DontWrap)

#undef QD_PARAGRAPH_FLAG_ROW

// hidden, and visible its inverse.
namespace {

// Has the signature of a paragraph bool reader, so GetBool can take it like the others. Only a
// present value is inverted; an absent one stays absent rather than turning into true or false.
std::optional<bool> ReadVisible(const QdParagraph &p) {
  const std::optional<bool> hidden = QdFieldParagraphReadHidden(p);
  return hidden ? std::optional<bool>(!*hidden) : std::nullopt;
}

}  // namespace

void QdFieldChunkGetHidden(QdExecContext *, void *reference, void *r_value) {
  GetBool(reference, r_value, false, QdFieldParagraphReadHidden);
}
void QdFieldChunkSetHidden(QdExecContext *ctx, void *reference, const void *value) {
  Set(ctx, reference, true, QdFieldParagraphWriteHidden, value);
}
void QdFieldChunkGetVisible(QdExecContext *, void *reference, void *r_value) {
  GetBool(reference, r_value, false, ReadVisible);
}
void QdFieldChunkSetVisible(QdExecContext *ctx, void *reference, const void *value) {
  // Visible is stored as hidden, so the value is inverted first: false gives hidden true, true
  // gives hidden false. A null value also gives hidden false, which shows the paragraphs.
  const bool hidden = value != nullptr && !*static_cast<const bool *>(value);
  // The address of a local is enough here because it stays alive until Set returns.
  Set(ctx, reference, true, QdFieldParagraphWriteHidden, &hidden);
}

// Colours: the paragraph's own colour as a record, else empty; the adapters take colour text,
// the empty text clearing. The background changes no metrics.
namespace {

// Colour rows are never optional: the absent case is expressed inside the QdNamedColor record, not
// by a null pointer.
void GetColor(void *reference, void *r_value, QdFieldParagraphColorReader reader) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkOf(reference, &part, &start, &finish);
  QdFieldChunkValue<QdColor> result;
  QdFieldChunkGetParagraphColor(field, part, start, finish, reader, &result);
  Answer(false, result, r_value, [](const std::optional<QdColor> &color, void *out) {
    // A present colour is stored with a null name; an absent one gets a zeroed colour with the
    // empty string as its name, so the record is initialised either way.
    QdNamedColorInit(*static_cast<QdNamedColor *>(out), color.value_or(QdColor{}),
                     color ? nullptr : kQdEmptyString);
  });
}

void SetColor(QdExecContext *ctx, void *reference, bool layoutChanging,
              QdFieldParagraphWriter writer, const void *value) {
  const auto *named = static_cast<const QdNamedColor *>(value);
  // Begins as the empty text, which is what a null value or an empty record passes on. The holder
  // owns its reference and drops it on every way out, including the early return.
  QdAutoRef<QdStringRef> text = QdAutoRef<QdStringRef>::Retained(kQdEmptyString);
  if (named != nullptr && !QdNamedColorIsEmpty(*named)) {
    char buffer[32];
    const int length =
        snprintf(buffer, sizeof buffer, "%u,%u,%u", unsigned(named->color.red >> 8),
                 unsigned(named->color.green >> 8), unsigned(named->color.blue >> 8));
    if (!QdStringCreateWithNativeChars(buffer, uint32_t(length), &text)) {
      // Returning before Set leaves the paragraphs' colour as it was; going on with the empty text
      // would clear it instead.
      ctx->setStatus(kQdExecStatusError);
      return;
    }
  }
  Set(ctx, reference, layoutChanging, writer, text.get());
}

}  // namespace

void QdFieldChunkGetBackgroundColor(QdExecContext *, void *reference, void *r_value) {
  GetColor(reference, r_value, QdFieldParagraphReadBackColor);
}
void QdFieldChunkSetBackgroundColor(QdExecContext *ctx, void *reference, const void *value) {
  SetColor(ctx, reference, false, QdFieldParagraphWriteBackColor, value);
}
void QdFieldChunkGetBorderColor(QdExecContext *, void *reference, void *r_value) {
  GetColor(reference, r_value, QdFieldParagraphReadBorderColor);
}
void QdFieldChunkSetBorderColor(QdExecContext *ctx, void *reference, const void *value) {
  SetColor(ctx, reference, true, QdFieldParagraphWriteBorderColor, value);
}

// Tabs: the stops and widths as lists of items, the alignments as their custom value.
namespace {

// Tab numbers come from the adapter as 16 bits and leave as a list of 32-bit items, so a stop of
// 72 is widened, not reinterpreted.
void GetTabs(QdExecContext *ctx, void *reference, void *r_value,
             QdFieldParagraphIntegerArrayReader reader) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkOf(reference, &part, &start, &finish);
  QdFieldChunkValue<std::vector<uint16_t>> result;
  QdFieldChunkGetParagraphIntegerArray(field, part, start, finish, reader, &result);
  Answer(false, result, r_value, [&](const std::optional<std::vector<uint16_t>> &stops, void *out) {
    // Stands in for an absent array and must outlive items, which only refers to it; both branches
    // name existing vectors, so the stops are not copied here.
    const std::vector<uint16_t> none;
    const std::vector<uint16_t> &items = stops ? *stops : none;
    if (!PutItems(std::vector<uint32_t>(items.begin(), items.end()), out))
      ctx->setStatus(kQdExecStatusError);
  });
}

// Copies the caller's list, which stays the caller's. A null list or null items gives an empty
// vector whatever the count says, so the pointer is never read in that case.
std::vector<uint32_t> InItems(const void *value) {
  const auto *list = static_cast<const QdPropertyList *>(value);
  if (list == nullptr || list->items == nullptr) return {};
  const auto *items = static_cast<const uint32_t *>(list->items);
  return std::vector<uint32_t>(items, items + list->count);
}

}  // namespace

void QdFieldChunkGetTabStops(QdExecContext *ctx, void *reference, void *r_value) {
  GetTabs(ctx, reference, r_value, QdFieldParagraphReadTabStops);
}
void QdFieldChunkGetEffectiveTabStops(QdExecContext *ctx, void *reference, void *r_value) {
  GetTabs(ctx, reference, r_value, QdFieldParagraphReadEffectiveTabStops);
}
void QdFieldChunkSetTabStops(QdExecContext *ctx, void *reference, const void *value) {
  const std::vector<uint32_t> numbers = InItems(value);
  // The writer gets the address of a vector, not of the row's list. A null value therefore arrives
  // as an empty vector and never as a null pointer.
  Set(ctx, reference, true, QdFieldParagraphWriteTabStops, &numbers);
}
void QdFieldChunkGetTabWidths(QdExecContext *ctx, void *reference, void *r_value) {
  GetTabs(ctx, reference, r_value, QdFieldParagraphReadTabWidths);
}
void QdFieldChunkGetEffectiveTabWidths(QdExecContext *ctx, void *reference, void *r_value) {
  GetTabs(ctx, reference, r_value, QdFieldParagraphReadEffectiveTabWidths);
}
void QdFieldChunkSetTabWidths(QdExecContext *ctx, void *reference, const void *value) {
  const std::vector<uint32_t> numbers = InItems(value);
  Set(ctx, reference, true, QdFieldParagraphWriteTabWidths, &numbers);
}

namespace {

// Like GetTabs, but the codes are already 32 bits wide and go into an Alignments, whose array the
// receiver then owns.
void GetTabAlign(QdExecContext *ctx, void *reference, void *r_value,
                 QdFieldParagraphWordArrayReader reader) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkOf(reference, &part, &start, &finish);
  QdFieldChunkValue<std::vector<uint32_t>> result;
  QdFieldChunkGetParagraphWordArray(field, part, start, finish, reader, &result);
  Answer(false, result, r_value, [&](const std::optional<std::vector<uint32_t>> &codes, void *out) {
    auto *alignments = static_cast<Alignments *>(out);
    *alignments = {0, nullptr};
    if (!codes || codes->empty()) return;
    if (!QdMemoryAllocate(codes->size() * sizeof(uint32_t),
                          reinterpret_cast<void **>(&alignments->codes))) {
      ctx->setStatus(kQdExecStatusError);
      return;
    }
    std::copy(codes->begin(), codes->end(), alignments->codes);
    // Stored after the copy; on the failure path above it is still 0, matching the null codes.
    alignments->count = uint32_t(codes->size());
  });
}

}  // namespace

void QdFieldChunkGetTabAlign(QdExecContext *ctx, void *reference, void *r_value) {
  GetTabAlign(ctx, reference, r_value, QdFieldParagraphReadTabAlign);
}
void QdFieldChunkGetEffectiveTabAlign(QdExecContext *ctx, void *reference, void *r_value) {
  GetTabAlign(ctx, reference, r_value, QdFieldParagraphReadEffectiveTabAlign);
}
void QdFieldChunkSetTabAlign(QdExecContext *ctx, void *reference, const void *value) {
  const auto *in = static_cast<const Alignments *>(value);
  // Both the value and its array may be null, and either one leads to an empty vector, so count is
  // used only when there is an array to go with it.
  const std::vector<uint32_t> codes = in != nullptr && in->codes != nullptr
                                          ? std::vector<uint32_t>(in->codes, in->codes + in->count)
                                          : std::vector<uint32_t>();
  Set(ctx, reference, true, QdFieldParagraphWriteTabAlign, &codes);
}

// Paragraph metadata: the one the paragraphs share (interned, so compared by identity), else
// empty. It changes no metrics.
void QdFieldChunkGetParagraphMetadata(QdExecContext *, void *reference, void *r_value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkOf(reference, &part, &start, &finish);
  QdFieldChunkValue<QdValueRef> result;
  QdFieldChunkGetParagraphValue(field, part, start, finish, QdFieldParagraphReadMetadata, &result);
  // This row has no mixed flag to fill, so it bypasses Answer: paragraphs that differ and
  // paragraphs without metadata both read as empty. The string is retained before being stored,
  // which gives the receiver a reference of its own.
  const QdValueRef shared = !result.mixed && result.value ? *result.value : kQdEmptyString;
  *static_cast<QdStringRef *>(r_value) = QdStringRef(QdValueRetain(shared));
}
void QdFieldChunkSetParagraphMetadata(QdExecContext *ctx, void *reference, const void *value) {
  const QdStringRef *text = static_cast<const QdStringRef *>(value);
  // The value is the address of a string reference, and the writer takes the reference itself,
  // hence the extra dereference; a null value is passed on as a null reference.
  Set(ctx, reference, false, QdFieldParagraphWriteMetadata, text != nullptr ? *text : nullptr);
}
