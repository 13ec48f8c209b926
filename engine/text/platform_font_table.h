// The platform font table: one entry for each (font name, size, text style, printer flag) the
// engine's fonts ask for, resolving its face through fontconfig (with the name substitutions
// and the generic families as fall-backs) and measuring it through FreeType; and the lists of
// font names, sizes and styles scripts ask for.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"
#include "foundation/api/base.h"

// A face's integer metrics in pixels, as the cell-height match of a font at a pixel size gives
// them: the ascent and descent of the cell, the leading inside the cell (the cell less the
// em) and the gap advised between lines, and the average character width.
struct QdPlatformFontMetrics {
  int32_t ascent, descent, internalLeading, externalLeading, averageWidth;
};
// The measurer of a resolved face; false when the face cannot be measured.
using QdPlatformFontMetricsSource = bool (*)(const QdGFontDescriptor &face,
                                             QdPlatformFontMetrics *r_metrics);

// What the table resolves a family against: whether fontconfig has a face of that family.
using QdPlatformFontFamilyProbe = bool (*)(const char *family);

class QdPlatformFontTableEntry;

class QdPlatformFontTable {
 public:
  QdPlatformFontTable() = default;
  QdPlatformFontTable(const QdPlatformFontTable &) = delete;
  QdPlatformFontTable &operator=(const QdPlatformFontTable &) = delete;
  ~QdPlatformFontTable() { clear(); }

  // The platform font of the first entry that matches, else of a new entry at the tail. A
  // size of 0 takes the first entry of that name and printer flag whatever its size and style.
  QdPlatformFont *lookup(QdNameRef name, uint16_t size, uint16_t style, bool printer);
  void clear();
  void clearPrinterFonts();
  // The key of the entry holding the record; false when none does.
  bool describe(const QdPlatformFont *font, QdNameRef *r_name, uint16_t *r_size, uint16_t *r_style,
                bool *r_printer) const;
  uint32_t count() const;

  // The measurer and family probe; null restores the FreeType and fontconfig ones.
  void setMetricsSource(QdPlatformFontMetricsSource source) { metrics_ = source; }
  void setFamilyProbe(QdPlatformFontFamilyProbe probe) { probe_ = probe; }

 private:
  QdPlatformFontTableEntry *head_ = nullptr;
  QdPlatformFontMetricsSource metrics_ = nullptr;
  QdPlatformFontFamilyProbe probe_ = nullptr;
};

// The table the program's fonts use.
QdPlatformFontTable &QdPlatformFontTableGet();
// Binds the engine's fonts to the program's table.
void QdPlatformFontTableInstall();

// The pixel size of a point size: size x 7/8 x 96/72, each step rounded to nearest.
int32_t QdPlatformFontPixelSize(int32_t size);
// The face a name stands for when no face has that name: the substitution table's, else
// "Arial" for a printer font, else the name itself (false).
bool QdPlatformFontMapName(const char *face, bool printer, const char **r_face);
// The installed families sorted by exact comparison, one a line; empty without a display.
bool QdPlatformFontListNames(QdStringRef *r_list);
// "0" (every size can be made), or empty without a display.
bool QdPlatformFontListSizes(QdStringRef name, QdStringRef *r_list);
// "plain", "bold", "italic", "bold-italic" one a line, or empty without a display.
bool QdPlatformFontListStyles(QdStringRef name, uint16_t size, QdStringRef *r_list);
