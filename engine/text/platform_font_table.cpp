// The platform font table: a ring of entries, each a font key and the platform font record it
// resolved. A face name nobody has falls back to its substitute, then to a generic family; the
// metrics share the cell's internal leading between ascent (the larger half) and descent.
#include "engine/text/platform_font_table.h"

#include <string.h>

#include <string>

#include "engine/app/app.h"
#include "engine/stack/stack.h"
#include "engine/text/text_strings.h"
#include "foundation/foundation.h"
#include "platform/linux-ui/linux_ui.h"

namespace {

struct Substitution {
  const char *requested;
  const char *used;
};

// Consulted only after the probe has refused the requested face, so an installed Helvetica is used
// as it is. One row is followed, not a chain: with neither Chicago nor MS Sans Serif present, the
// face goes straight to the generic family.
const Substitution kSubstitutions[] = {
    {"Charter", "Courier New"},
    {"Chicago", "MS Sans Serif"},
    {"Charcoal", "MS Sans Serif"},
    {"Clean", "Courier New"},
    {"Courier", "Courier New"},
    {"fixed", "MS Sans Serif"},
    {"Geneva", "MS Sans Serif"},
    {"Helvetica", "Arial"},
    {"Lucida", "Lucida Console"},
    {"LucidaBright", "Lucida Console"},
    {"LucidaTypewriter", "Lucida Console"},
    {"New Century Schoolbook", "Times New Roman"},
    {"terminal", "Courier New"},
    {"Times", "Times New Roman"},
};

// The generic family that stands in for a substitute nobody has installed.
const char *GenericFamilyOf(const char *face) {
  // A name outside these two lists, including a requested face that had no substitute, ends up as
  // sans-serif.
  if (strcasecmp(face, "Courier New") == 0 || strcasecmp(face, "Lucida Console") == 0 ||
      strcasecmp(face, "monospace") == 0)
    return "monospace";
  if (strcasecmp(face, "Times New Roman") == 0 || strcasecmp(face, "serif") == 0) return "serif";
  return "sans-serif";
}

struct SystemName {
  const char *name;
  QdSystemFont font;
};

const SystemName kSystemNames[] = {
    {"(Styled Text)", kQdSystemFontMessage}, {"(Text)", kQdSystemFontMessage},
    {"(Message)", kQdSystemFontMessage},     {"(System)", kQdSystemFontMessage},
    {"(Menu)", kQdSystemFontMenu},           {"(Tooltip)", kQdSystemFontStatus},
};

// The desktop's face for a system font, read once; sans-serif when the style knows none.
const std::string &SystemFace(QdSystemFont which) {
  // Indexed directly by the enum, so every font named in kSystemNames must have a value below 3.
  // The strings are never freed, which keeps the returned references good for the whole process.
  static std::string *faces = new std::string[3];
  std::string &face = faces[which];
  if (face.empty()) {
    int32_t size = 0;
    // The sans-serif fallback is stored like a real answer, so the style is not asked again for
    // that font.
    if (gThemeStyle == nullptr || !gThemeStyle->getSystemFont(which, &face, &size) || face.empty())
      face = "sans-serif";
  }
  return face;
}

// The face a font name asks for: a system face, else the text before its first comma.
std::string RequestedFace(QdNameRef name) {
  QdStringRef text = QdNameGetString(name);
  // The whole name is compared before any comma is cut, so "(Text)" is a system name but
  // "(Text),Arial" is not.
  for (const SystemName &row : kSystemNames)
    if (QdStringIsEqualToCString(text, row.name, kQdStringOptionCompareCaseless))
      return SystemFace(row.font);
  std::string face = QdTextCopyUtf8(text);
  // "Helvetica,Arial" becomes "Helvetica"; what follows the comma is never tried.
  const size_t comma = face.find(',');
  if (comma != std::string::npos) face.resize(comma);
  return face;
}

bool FontconfigMetrics(const QdGFontDescriptor &face, QdPlatformFontMetrics *r_metrics) {
  QdGFontPlatformMetrics design;
  if (!QdGFontGetPlatformMetrics(face, &design)) return false;
  r_metrics->ascent = design.ascender;
  r_metrics->descent = design.descender;
  const int32_t cell = design.ascender + design.descender;
  // Ascender 15 and descender 4 make a cell of 19, which on an em of 16 leaves 3. A cell smaller
  // than the em gives 0 rather than a negative leading.
  r_metrics->internalLeading = cell > design.emSize ? cell - design.emSize : 0;
  r_metrics->externalLeading = design.lineGap;
  r_metrics->averageWidth = design.averageWidth;
  return true;
}

int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator) {
  // Widened to 64 bits so the product cannot overflow before the division.
  const int64_t product = int64_t(number) * numerator;
  const int64_t half = denominator / 2;
  // Division truncates toward zero, so half the denominator is added with the product's sign;
  // halves round away from zero.
  return int32_t(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

class QdPlatformFontTableEntry : public QdListNode {
 public:
  QdPlatformFontTableEntry(QdNameRef name_, uint16_t size_, uint16_t style_, bool printer_)
      : name(QdAutoRef<QdNameRef>::Retained(name_)),
        size(size_),
        style(style_),
        printer(printer_) {}

  QdPlatformFont *matches(QdNameRef other, uint16_t otherSize, uint16_t otherStyle,
                          bool otherPrinter) {
    if (!QdNameIsEqualTo(name, other, kQdStringOptionCompareCaseless) || printer != otherPrinter)
      return nullptr;
    // A size of 0 skips the style test as well as the size test. An entry that was itself created
    // with size 0 does not answer a request for a real size.
    if (otherSize != 0 && (style != otherStyle || size != otherSize)) return nullptr;
    return &font;
  }

  QdPlatformFontTableEntry *next() const {
    return static_cast<QdPlatformFontTableEntry *>(getNext());
  }

  // Holds its own reference, so the key stays valid after the caller lets go of the name.
  QdAutoRef<QdNameRef> name;
  uint16_t size;
  uint16_t style;
  bool printer;
  // Callers keep this record's address and describe() finds the entry by it, so an entry must stay
  // where it was allocated.
  QdPlatformFont font;
};

namespace {

// Builds the entry's face and metrics.
void ResolveEntry(QdPlatformFontTableEntry *entry, QdPlatformFontFamilyProbe probe,
                  QdPlatformFontMetricsSource metrics) {
  QdPlatformFont &font = entry->font;
  std::string face = RequestedFace(entry->name);
  if (!probe(face.c_str())) {
    const char *mapped = face.c_str();
    QdPlatformFontMapName(face.c_str(), entry->printer, &mapped);
    // The mapped name may point into face's own characters, so it is copied before face is
    // assigned.
    const std::string substitute = mapped;
    // The generic family is taken without being probed; it is the last resort.
    face = probe(substitute.c_str()) ? substitute : GenericFamilyOf(substitute.c_str());
  }
  // Set before the descriptor, which is built from this string's characters.
  font.family = face;
  font.size = entry->size;
  font.printer = entry->printer ? 1 : 0;
  font.descriptor = {font.family.c_str(), QdTextStyleGetGraphicsWeight(entry->style),
                     (entry->style & 0x100) != 0, (entry->style & 0x200) != 0,
                     float(QdPlatformFontPixelSize(entry->size))};
  QdPlatformFontMetrics measured = {};
  if (!metrics(font.descriptor, &measured)) {
    // A face nobody can read keeps the proportions of its pixel size.
    const int32_t pixels = QdPlatformFontPixelSize(entry->size);
    // Size 12 gives 15 pixels, hence ascent 12, descent 3 and average width 7. Subtracting the
    // quarter, rather than taking three quarters, makes ascent and descent add up to the pixel
    // size exactly.
    measured = {pixels - pixels / 4, pixels / 4, 0, 0, pixels / 2};
  }
  // With internal leading 3, ascent 15 and descent 4, the record gets 17 and 5: the odd pixel goes
  // to the ascent.
  font.ascent = float((measured.internalLeading + 1) / 2 + measured.ascent);
  font.descent = float(measured.internalLeading / 2 + measured.descent);
  font.leading = float(measured.externalLeading);
  font.averageWidth = float(measured.averageWidth);
}

}  // namespace

// The result belongs to the table and lasts until clear(), or clearPrinterFonts() for a printer
// font. Resolving happens only on a miss, so changing the probe or the measurer leaves existing
// entries as they were.
QdPlatformFont *QdPlatformFontTable::lookup(QdNameRef name, uint16_t size, uint16_t style,
                                            bool printer) {
  // Null and the empty name therefore share one key.
  if (name == nullptr) name = kQdEmptyName;
  if (head_ != nullptr) {
    QdPlatformFontTableEntry *entry = head_;
    do {
      if (QdPlatformFont *font = entry->matches(name, size, style, printer)) return font;
      entry = entry->next();
    } while (entry != head_);
  }
  auto *entry = new QdPlatformFontTableEntry(name, size, style, printer);
  ResolveEntry(entry, probe_ != nullptr ? probe_ : QdGFontHasPlatformFamily,
               metrics_ != nullptr ? metrics_ : FontconfigMetrics);
  // The list calls update a QdListNode pointer, so the head travels through a local and is cast
  // back afterwards.
  QdListNode *ring = head_;
  entry->appendTo(&ring);
  head_ = static_cast<QdPlatformFontTableEntry *>(ring);
  return &entry->font;
}

// Every record handed out by lookup() dangles after this. The table itself can be filled again.
void QdPlatformFontTable::clear() {
  while (head_ != nullptr) {
    QdListNode *ring = head_;
    QdListNode *entry = head_->removeFrom(&ring);
    // The head moves on before the entry is deleted, and becomes null once the last one is
    // unlinked, which ends the loop.
    head_ = static_cast<QdPlatformFontTableEntry *>(ring);
    delete entry;
  }
}

void QdPlatformFontTable::clearPrinterFonts() {
  if (head_ == nullptr) return;
  QdListNode *ring = head_;
  QdPlatformFontTableEntry *entry = head_;
  // Counted up front because the head itself may be deleted, leaving no fixed entry to recognise
  // the end of the lap by.
  const uint32_t total = count();
  for (uint32_t i = 0; i < total; i++) {
    // Read before the entry can be deleted. If the sole remaining entry goes, this points at freed
    // memory, but the count ends the loop before it is used.
    QdPlatformFontTableEntry *following = entry->next();
    if (entry->printer) delete entry->removeFrom(&ring);
    entry = following;
  }
  head_ = static_cast<QdPlatformFontTableEntry *>(ring);
}

// The pointer is only compared, never followed, so a stale one or one from elsewhere is
// acceptable. The outputs are left untouched when nothing matches.
bool QdPlatformFontTable::describe(const QdPlatformFont *font, QdNameRef *r_name, uint16_t *r_size,
                                   uint16_t *r_style, bool *r_printer) const {
  if (head_ == nullptr) return false;
  const QdPlatformFontTableEntry *entry = head_;
  do {
    if (&entry->font == font) {
      *r_name = entry->name.get();
      *r_size = entry->size;
      *r_style = entry->style;
      *r_printer = entry->printer;
      return true;
    }
    entry = entry->next();
  } while (entry != head_);
  return false;
}

uint32_t QdPlatformFontTable::count() const {
  if (head_ == nullptr) return 0;
  uint32_t total = 0;
  const QdListNode *entry = head_;
  do {
    total++;
    entry = entry->getNext();
  } while (entry != head_);
  return total;
}

QdPlatformFontTable &QdPlatformFontTableGet() {
  // Made once and kept for the process, so no name is released after the foundation stops.
  static QdPlatformFontTable *table = new QdPlatformFontTable;
  return *table;
}

void QdPlatformFontTableInstall() {
  // Static because the engine is given its address. The functions look the table up at each call,
  // so installing does not create it.
  static const QdPlatformFontServices kServices = {
      [](QdNameRef name, uint16_t size, uint16_t style, bool printer) {
        return QdPlatformFontTableGet().lookup(name, size, style, printer);
      },
      [] { QdPlatformFontTableGet().clear(); },
      [] { QdPlatformFontTableGet().clearPrinterFonts(); },
      [](const QdPlatformFont *font, QdNameRef *r_name, uint16_t *r_size, uint16_t *r_style,
         bool *r_printer) {
        return QdPlatformFontTableGet().describe(font, r_name, r_size, r_style, r_printer);
      },
      []() -> QdPlatformFont * {
        // The default font comes from the dispatcher, not from the table, and is null while there
        // is no dispatcher.
        return gDispatch != nullptr ? gDispatch->getDefaultPlatformFont() : nullptr;
      },
  };
  QdFontSetPlatformFontServices(&kServices);
}

int32_t QdPlatformFontPixelSize(int32_t size) {
  // The two roundings are not interchangeable with one: 12 becomes 10.5, rounded to 11, then
  // 14.67, rounded to 15, whereas a single step would give 14.
  return MulDiv(MulDiv(size, 7, 8), 96, 72);
}

bool QdPlatformFontMapName(const char *face, bool printer, const char **r_face) {
  // The table comes before the printer rule: a printer's "Times" maps to Times New Roman, and only
  // an unlisted name becomes Arial. An unlisted screen name returns the caller's own pointer,
  // which lives no longer than the argument.
  for (const Substitution &row : kSubstitutions) {
    if (strcasecmp(face, row.requested) == 0) {
      *r_face = row.used;
      return true;
    }
  }
  if (printer) {
    *r_face = "Arial";
    return true;
  }
  *r_face = face;
  return false;
}

namespace {

bool CreateLines(const char *text, QdStringRef *r_list) {
  return QdStringCreateWithCString(gNoUserInterface ? "" : text, r_list);
}

// Serves both the sort and the duplicate test, which must agree on what equal means.
int32_t CompareNames(void *, QdValueRef left, QdValueRef right) {
  return QdStringCompareTo(static_cast<QdStringRef>(left), static_cast<QdStringRef>(right),
                           kQdStringOptionCompareExact);
}

}  // namespace

bool QdPlatformFontListNames(QdStringRef *r_list) {
  QdAutoRef<QdStringRef> names;
  if (!QdStringCreateMutable(0, &names)) return false;
  QdAutoRef<QdProperListRef> families;
  // A failure to get the families yields an empty list and success, not an error.
  if (!gNoUserInterface && QdGFontGetPlatformFontList(&families)) {
    // Sorting also brings equal names together, which the comparison with only the previous name
    // depends on.
    if (!QdProperListStableSort(families, false, CompareNames, nullptr)) return false;
    uintptr_t at = 0;
    QdValueRef family = nullptr, previous = nullptr;
    // A family both installed and registered by this process is listed once.
    while (QdProperListIterate(families, &at, &family)) {
      // The comparison is exact, so names differing only in case are both listed.
      if (previous != nullptr && CompareNames(nullptr, previous, family) == 0) continue;
      // The newline goes in front of every name but the first, so the list has no trailing one.
      if ((previous != nullptr && !QdStringAppendNativeChar(names, '\n')) ||
          !QdStringAppend(names, static_cast<QdStringRef>(family)))
        return false;
      previous = family;
    }
  }
  // take() gives up the reference for the call to release; on the earlier returns the holder
  // releases it.
  return QdStringCopyAndRelease(names.take(), r_list);
}

bool QdPlatformFontListSizes(QdStringRef name, QdStringRef *r_list) {
  if (gNoUserInterface) return CreateLines("", r_list);
  std::string face = QdTextCopyUtf8(name);
  const size_t comma = face.find(',');
  if (comma != std::string::npos) face.resize(comma);
  return QdGFontCopyPlatformFontSizes(face.c_str(), r_list);
}

// The name and size are ignored: every font reports the same four styles.
bool QdPlatformFontListStyles(QdStringRef, uint16_t, QdStringRef *r_list) {
  return CreateLines("plain\nbold\nitalic\nbold-italic", r_list);
}
