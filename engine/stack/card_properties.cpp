// The card's property table, consulted before the objects' table: the card's number (which
// moves it), its flags, the rectangle its visible controls cover, the lists of its groups and
// controls, its default button, the object properties a card refuses, and its geometry, which
// scripts may read but not set.
#include <vector>

#include "engine/stack/property_rows.h"
#include "engine/stack/stack_object.h"

namespace {

// The card's order changed: the window title is recomputed from it.
constexpr uint32_t kQdStackStateCardOrderChanged = 0x4000000;

QdCard *Self(void *reference) {
  return QdPropertySelf<QdCard>(reference);
}

// Serves both the layer and the number rows, so a card's layer reads the same as its number in the
// stack. A card without a stack reads as 0.
void GetNumber(QdExecContext *, void *reference, void *r_value) {
  QdCard *card = Self(reference);
  QdStack *stack = card->getStackObject();
  *static_cast<uint32_t *>(r_value) = stack != nullptr ? stack->getCardNumber(card) : 0;
}

void SetNumber(QdExecContext *, void *reference, const void *value) {
  QdCard *card = Self(reference);
  QdStack *stack = card->getStackObject();
  if (stack == nullptr) return;
  // The value is read as signed, so that anything up to 1 can be clamped before the cast: -3
  // becomes 1 instead of 4294967293. A number past the last card goes to moveCardToNumber as it
  // is.
  const int32_t wanted = *static_cast<const int32_t *>(value);
  stack->moveCardToNumber(card, wanted <= 1 ? 1 : uint32_t(wanted));
  stack->setStateFlag(true, kQdStackStateCardOrderChanged);
}

// The union of the visible controls' rectangles, from the empty rectangle at the card's
// centre, which a first control replaces.
QdRectangle ContentBounds(QdCard *card) {
  // For a card of 400 by 300 this is the empty rectangle at 200, 150, and it is also the answer
  // when no control is visible. Halving keeps the largest 16-bit size, 65535, within int16_t, at
  // 32767.
  QdRectangle bounds = {int16_t(card->rect.width / 2), int16_t(card->rect.height / 2), 0, 0};
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects)) {
    QdObject *control = card->resolveEntry(entry);
    // Only the card's own entries are looked at: a group counts with its own rectangle and flag,
    // and its children are not visited.
    if (control != nullptr && control->getFlag(kQdObjectFlagVisible))
      bounds = QdRectangleUnion(bounds, control->rect);
  }
  return bounds;
}

// The order must match the values array in GetFormatted, which these constants index.
enum Part { kLeft, kTop, kWidth, kHeight };

// A template, so that each side gets a plain function of its own to put in its row. Each read
// walks the controls again; nothing is cached.
template <Part kPart>
void GetFormatted(QdExecContext *, void *reference, void *r_value) {
  const QdRectangle r = ContentBounds(Self(reference));
  const int32_t values[] = {r.x, r.y, r.width, r.height};
  *static_cast<int32_t *>(r_value) = values[kPart];
}

void GetFormattedRect(QdExecContext *, void *reference, void *r_value) {
  *static_cast<QdRectangle *>(r_value) = ContentBounds(Self(reference));
}

enum Which { kBackgrounds, kSharedGroups, kGroups, kControls };

template <Which kWhich>
bool Selected(QdObject *control) {
  // Taken before the type test, so kControls accepts controls that are not groups as well.
  if (kWhich == kControls) return true;
  // The casts below rely on this test; what gets past them is a group of either sort, the answer
  // for kGroups.
  if (control->getChunkType() != kQdChunkTypeGroup) return false;
  if (kWhich == kBackgrounds) return static_cast<QdGroup *>(control)->isBackground();
  if (kWhich == kSharedGroups) return static_cast<QdGroup *>(control)->isShared();
  return true;
}

// One body for all the list rows: kWhich picks the controls, kIds chooses ids or names, and
// kExpand goes through to QdControlsCopyList. The controls are gathered from the card's own
// entries, in list order from the bottom layer up.
template <Which kWhich, bool kIds, bool kExpand>
void GetList(QdExecContext *ctx, void *reference, void *r_value) {
  QdCard *card = Self(reference);
  std::vector<QdObject *> controls;
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects)) {
    QdObject *control = card->resolveEntry(entry);
    // An entry whose control is gone shows nothing.
    if (control != nullptr && Selected<kWhich>(control)) controls.push_back(control);
  }
  QdControlsCopyList(ctx, controls, kIds, kExpand, static_cast<QdStringRef *>(r_value));
}

// The long id of the button acting as the default now, else of the card's own default button;
// empty when there is neither.
void GetDefaultButton(QdExecContext *, void *reference, void *r_value) {
  QdStringRef *r_id = static_cast<QdStringRef *>(r_value);
  *r_id = nullptr;
  QdObject *button = Self(reference)->getDefaultButton();
  // When getLongId fails, whatever it left in the result is dropped, so the caller sees no text
  // rather than part of an id.
  if (button != nullptr && !button->getLongId(0, r_id)) *r_id = nullptr;
}

// Needs the objects' table to exist, since it looks a row up in it; getPropertyTable checks that
// before the first call.
std::vector<QdPropertyInfo> MakeRows() {
  const QdPropertyInfo *layer = QdPropertyTableLookup(gObjectPropertyAccess->getObjectTable(), 459,
                                                      false, false, kQdPropertyModeObject);
  // The layer and number rows share the type information of the objects' row; without such a row
  // both get null.
  const void *layer_type = layer != nullptr ? layer->typeInfo : nullptr;
  std::vector<QdPropertyInfo> rows = {
      QdPropertyRow(kQdPropertyIdLayer, kQdPropertyTypeCustom, GetNumber, SetNumber, layer_type),
      QdPropertyRow(kQdPropertyIdNumber, kQdPropertyTypeCustom, GetNumber, SetNumber, layer_type),
      QdPropertyRow(kQdPropertyIdCantdelete, kQdPropertyTypeBool,
                    QdPropertyGetFlag<kQdCardFlagCantDelete>,
                    QdPropertySetFlag<kQdCardFlagCantDelete>),
      QdPropertyRow(kQdPropertyIdDontsearch, kQdPropertyTypeBool,
                    QdPropertyGetFlag<kQdCardFlagDontSearch>,
                    QdPropertySetFlag<kQdCardFlagDontSearch>),
      QdPropertyRow(kQdPropertyIdMark, kQdPropertyTypeBool, QdPropertyGetFlag<kQdCardFlagMarked>,
                    QdPropertySetFlag<kQdCardFlagMarked>),
      QdPropertyRow(kQdPropertyIdShowpict, kQdPropertyTypeBool, QdPropertyGetTrue,
                    QdPropertyIgnore),
      QdPropertyRow(kQdPropertyIdFormattedleft, kQdPropertyTypeInt16, GetFormatted<kLeft>, nullptr),
      QdPropertyRow(kQdPropertyIdFormattedtop, kQdPropertyTypeInt16, GetFormatted<kTop>, nullptr),
      QdPropertyRow(kQdPropertyIdFormattedheight, kQdPropertyTypeInt16, GetFormatted<kHeight>,
                    nullptr),
      QdPropertyRow(kQdPropertyIdFormattedwidth, kQdPropertyTypeInt16, GetFormatted<kWidth>,
                    nullptr),
      QdPropertyRow(kQdPropertyIdFormattedrect, kQdPropertyTypeRectangle, GetFormattedRect,
                    nullptr),
      QdPropertyRow(kQdPropertyIdBackgroundnames, kQdPropertyTypeString,
                    GetList<kBackgrounds, false, false>, nullptr),
      QdPropertyRow(kQdPropertyIdBackgroundids, kQdPropertyTypeString,
                    GetList<kBackgrounds, true, false>, nullptr),
      QdPropertyRow(kQdPropertyIdSharedgroupnames, kQdPropertyTypeString,
                    GetList<kSharedGroups, false, false>, nullptr),
      QdPropertyRow(kQdPropertyIdSharedgroupids, kQdPropertyTypeString,
                    GetList<kSharedGroups, true, false>, nullptr),
      QdPropertyRow(kQdPropertyIdGroupids, kQdPropertyTypeString, GetList<kGroups, true, false>,
                    nullptr),
      QdPropertyRow(kQdPropertyIdGroupnames, kQdPropertyTypeString, GetList<kGroups, false, false>,
                    nullptr),
      QdPropertyRow(kQdPropertyIdControlids, kQdPropertyTypeString, GetList<kControls, true, true>,
                    nullptr),
      QdPropertyRow(kQdPropertyIdControlnames, kQdPropertyTypeString,
                    GetList<kControls, false, true>, nullptr),
      QdPropertyRow(kQdPropertyIdChildcontrolids, kQdPropertyTypeString,
                    GetList<kControls, true, false>, nullptr),
      QdPropertyRow(kQdPropertyIdChildcontrolnames, kQdPropertyTypeString,
                    GetList<kControls, false, false>, nullptr),
      QdPropertyRow(kQdPropertyIdDefaultbutton, kQdPropertyTypeOptionalString, GetDefaultButton,
                    nullptr),
  };
  // These need rows here because the card's table is consulted first: without them the lookup
  // would go on to the objects' table and find the rows meant for controls.
  for (uint32_t refused :
       {kQdPropertyIdVisible, kQdPropertyIdInvisible, kQdPropertyIdEnabled, kQdPropertyIdDisabled,
        kQdPropertyIdTraversalon, kQdPropertyIdShadow, kQdPropertyIdLocklocation,
        kQdPropertyIdTooltip, kQdPropertyIdUnicodetooltip})
    rows.push_back(QdPropertyRefusedRow(refused));
  QdPropertyAppendReadOnlyGeometryRows(rows);
  return rows;
}

}  // namespace

const QdObjectPropertyList *QdCard::getPropertiesList() const {
  return &kQdCardPropertiesList;
}

const QdPropertyTable *QdCard::getPropertyTable() const {
  // Before the property library starts, objects answer as having no properties.
  const QdPropertyTable *parent = gObjectPropertyAccess->getObjectTable();
  // Must come before the statics below. They are initialized once, so building them too early
  // would keep a null parent for the rest of the run.
  if (parent == nullptr) return nullptr;
  // Shared by all cards. The table points into this vector's storage, so the vector has to be
  // built first and must not change afterwards.
  static const std::vector<QdPropertyInfo> rows = MakeRows();
  static const QdPropertyTable table = {parent, uint32_t(rows.size()), rows.data()};
  return &table;
}
