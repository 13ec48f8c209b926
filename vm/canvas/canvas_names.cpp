// The nine enumeration name tables and the conversions between names and numbers.
#include "vm/canvas/canvas_names.h"

namespace {

// Turns setting phrases into table indexes and back. The phrases are compiled in as C strings;
// QdCanvasNamesInitialize makes a name object from each and stores it in the matching writable
// table, and QdCanvasNamesFinalize releases them, so lookups find names only between those two
// calls. Both conversions work through kSources and kTables, which must list the tables in the
// order of QdCanvasNameTable. An entry's position is its number, so moving a phrase changes the
// value it stands for.
constexpr uint32_t kBlendModeSlots = 54;

// These 28 phrases fill slots 0 to 27; slots 28 to 53 of the blend mode table stay null and so
// have no name.
const char *const kBlendModes[] = {"clear",
                                   "copy",
                                   "source over",
                                   "source in",
                                   "source out",
                                   "source atop",
                                   "destination over",
                                   "destination in",
                                   "destination out",
                                   "destination atop",
                                   "xor",
                                   "plus darker",
                                   "plus lighter",
                                   "multiply",
                                   "screen",
                                   "overlay",
                                   "darken",
                                   "lighten",
                                   "color dodge",
                                   "color burn",
                                   "soft light",
                                   "hard light",
                                   "difference",
                                   "exclusion",
                                   "hue",
                                   "saturation",
                                   "color",
                                   "luminosity"};
const char *const kEffectTypes[] = {"color overlay", "inner shadow", "outer shadow", "inner glow",
                                    "outer glow"};
const char *const kEffectProperties[] = {"color",    "blend mode", "size",     "spread",
                                         "distance", "angle",      "knockout", "source"};
const char *const kEffectSources[] = {"edge", "center"};
const char *const kGradientTypes[] = {"linear", "radial", "conical", "diamond",
                                      "spiral", "xy",     "sqrtxy"};
const char *const kFillRules[] = {"non zero", "even odd"};
const char *const kImageFilters[] = {"none", "low", "medium", "high"};
const char *const kJoinStyles[] = {"bevel", "round", "miter"};
const char *const kCapStyles[] = {"butt", "round", "square"};

// Here named counts the phrases supplied and slots the room in the table. They differ only for
// blend modes, 28 against 54; QD_TABLE makes them equal for the rest.
struct TableSource {
  const char *const *names;
  uint32_t named;
  uint32_t slots;
};

#define QD_TABLE(names) \
  { names, sizeof names / sizeof names[0], sizeof names / sizeof names[0] }
const TableSource kSources[kQdCanvasNameTableCount] = {
    {kBlendModes, sizeof kBlendModes / sizeof kBlendModes[0], kBlendModeSlots},
    QD_TABLE(kEffectTypes),
    QD_TABLE(kEffectProperties),
    QD_TABLE(kEffectSources),
    QD_TABLE(kGradientTypes),
    QD_TABLE(kFillRules),
    QD_TABLE(kImageFilters),
    QD_TABLE(kJoinStyles),
    QD_TABLE(kCapStyles)};
#undef QD_TABLE

// The sizes are written by hand and must not be smaller than the slots in kSources, because the
// loops below run to that count without looking at the arrays.
QdNameRef gBlendModes[kBlendModeSlots];
QdNameRef gEffectTypes[5];
QdNameRef gEffectProperties[8];
QdNameRef gEffectSources[2];
QdNameRef gGradientTypes[7];
QdNameRef gFillRules[2];
QdNameRef gImageFilters[4];
QdNameRef gJoinStyles[3];
QdNameRef gCapStyles[3];

QdNameRef *const kTables[kQdCanvasNameTableCount] = {
    gBlendModes, gEffectTypes,  gEffectProperties, gEffectSources, gGradientTypes,
    gFillRules,  gImageFilters, gJoinStyles,       gCapStyles};

}  // namespace

bool QdCanvasNamesInitialize() {
  // Emptying every slot before the first name is created means a failure halfway leaves only valid
  // names and nulls for QdCanvasNamesFinalize to walk.
  for (uint32_t t = 0; t < kQdCanvasNameTableCount; t++)
    for (uint32_t i = 0; i < kSources[t].slots; i++) kTables[t][i] = nullptr;
  for (uint32_t t = 0; t < kQdCanvasNameTableCount; t++)
    for (uint32_t i = 0; i < kSources[t].named; i++) {
      QdAutoRef<QdStringRef> text;
      if (!QdStringCreateWithCString(kSources[t].names[i], &text) ||
          !QdNameCreate(text, &kTables[t][i]))
        return false;
    }
  return true;
}

void QdCanvasNamesFinalize() {
  for (uint32_t t = 0; t < kQdCanvasNameTableCount; t++)
    for (uint32_t i = 0; i < kSources[t].slots; i++) {
      QdValueRelease(kTables[t][i]);
      kTables[t][i] = nullptr;
    }
}

bool QdCanvasNameToNumber(QdCanvasNameTable table, QdStringRef name, int32_t *x_number) {
  QdAutoRef<QdNameRef> key;
  if (!QdNameCreate(name, &key)) {
    // The false result is the whole report of this failure, so the pending error is cleared and
    // does not surface later in the caller.
    QdErrorReset();
    return false;
  }
  // The scan goes by slot and skips nulls, since a table may have empty slots. With the fill rule
  // table, "Even Odd" matches slot 1 and stores 1.
  for (uint32_t i = 0; i < kSources[table].slots; i++)
    if (kTables[table][i] != nullptr && QdNameIsEqualToCaseless(kTables[table][i], key)) {
      *x_number = static_cast<int32_t>(i);
      return true;
    }
  return false;
}

bool QdCanvasNumberToName(QdCanvasNameTable table, int32_t number, QdStringRef *r_name) {
  if (number < 0 || static_cast<uint32_t>(number) >= kSources[table].slots) return false;
  QdNameRef name = kTables[table][number];
  // Being in range is not enough: blend mode 27 gives "luminosity", 40 passes the range check but
  // finds an empty slot, and 54 is already refused above.
  if (name == nullptr) return false;
  *r_name = static_cast<QdStringRef>(QdValueRetain(QdNameGetString(name)));
  return true;
}
