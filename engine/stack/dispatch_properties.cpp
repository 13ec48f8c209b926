// The dispatcher's property table: read-only rows giving the text and colour values that hold
// at the end of every owner chain, where no object sets them.
#include "engine/properties/properties.h"
#include "engine/stack/dispatch.h"

namespace {

enum : uint32_t {
  kPropertyFirstPixel = 231,
  kPropertyFirstColor = 239,
  kPropertyFirstPattern = 248,
};

// The colour slots in property order: fore, back, hilite, border, top, bottom, shadow, focus.
constexpr int kSlotBack = 1;
constexpr int kSlotHilite = 2;
constexpr int kSlotTop = 4;

// The screen's black, white and light grey as 0xRRGGBB. Every screen this engine drives has
// these three; a display with other system colours passes its own once one exists.
constexpr uint32_t kScreenBlack = 0x000000;
constexpr uint32_t kScreenWhite = 0xFFFFFF;
constexpr uint32_t kScreenLightGrey = 0xC0C0C0;

template <uint32_t kValue>
void GetNumber(QdExecContext *ctx, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = kValue;
}

void GetText(const char *text, QdExecContext *ctx, void *r_value) {
  QdStringRef string = nullptr;
  if (!QdStringCreateWithCString(text, &string)) ctx->setStatus(kQdExecStatusError);
  *static_cast<QdValueRef *>(r_value) = string;
}

void GetTextFont(QdExecContext *ctx, void *reference, void *r_value) {
  GetText("Helvetica", ctx, r_value);
}

template <int kSlot>
void GetColorName(QdExecContext *ctx, void *reference, void *r_value) {
  GetText(kSlot == kSlotBack || kSlot == kSlotHilite ? "white" : "black", ctx, r_value);
}

template <int kSlot>
constexpr uint32_t kPixel = kSlot == kSlotTop    ? kScreenWhite
                            : kSlot == kSlotBack ? kScreenLightGrey
                                                 : kScreenBlack;

#define QD_ROW(id, type, get) \
  { id, 0, type, nullptr, get, nullptr, 0, 0, kQdPropertyModeObject }
#define QD_SLOT_ROWS(n)                                                         \
  QD_ROW(kPropertyFirstPixel + n, kQdPropertyTypeUInt32, GetNumber<kPixel<n>>), \
      QD_ROW(kPropertyFirstColor + n, kQdPropertyTypeString, GetColorName<n>),  \
      QD_ROW(kPropertyFirstPattern + n, kQdPropertyTypeUInt32, GetNumber<0>)

const QdPropertyInfo kDispatchRows[] = {
    QD_ROW(kQdPropertyIdTextfont, kQdPropertyTypeString, GetTextFont),
    QD_ROW(kQdPropertyIdTextsize, kQdPropertyTypeUInt32, GetNumber<14>),
    QD_ROW(kQdPropertyIdTextalign, kQdPropertyTypeUInt32, GetNumber<0>),
    QD_ROW(kQdPropertyIdTextstyle, kQdPropertyTypeUInt32, GetNumber<85>),
    QD_ROW(kQdPropertyIdTextheight, kQdPropertyTypeUInt32, GetNumber<18>),
    QD_SLOT_ROWS(0),
    QD_SLOT_ROWS(1),
    QD_SLOT_ROWS(2),
    QD_SLOT_ROWS(3),
    QD_SLOT_ROWS(4),
    QD_SLOT_ROWS(5),
    QD_SLOT_ROWS(6),
    QD_SLOT_ROWS(7),
};
#undef QD_SLOT_ROWS
#undef QD_ROW

}  // namespace

const QdPropertyTable *QdDispatch::getPropertyTable() const {
  // The object table comes from the property library once it starts, so the parent is taken
  // at each call rather than fixed at the first.
  static QdPropertyTable table = {nullptr, sizeof(kDispatchRows) / sizeof(kDispatchRows[0]),
                                  kDispatchRows};
  table.parent = QdObject::getPropertyTable();
  return &table;
}
