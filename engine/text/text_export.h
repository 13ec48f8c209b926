// The walk every textual export of paragraphs runs (styled-text arrays, RTF, HTML): one
// callback for each paragraph start and end, each run of uniformly styled text and each soft
// line break, over a character range of a ring of paragraphs; and the builders importers make
// paragraph lists with.
#pragma once

#include <stdint.h>

#include <vector>

#include "engine/text/block.h"
#include "engine/text/paragraph.h"

// The style of one exported run: the block style record (it owns nothing).
using QdCharacterStyle = QdBlockStyle;

// Walk flags.
enum : uint32_t {
  kQdExportParagraphs = 0x1,
  kQdExportLineBreaks = 0x2,
  kQdExportRuns = 0x4,
  kQdExportListNumbers = 0x8,
  kQdExportParagraphStyles = 0x10,
  kQdExportCharacterStyles = 0x20,
  kQdExportEffective = 0x40,
};

// Walk events.
enum : uint32_t {
  kQdExportEventParagraphStart = 0,
  kQdExportEventParagraphEnd = 1,
  kQdExportEventLineBreak = 2,
  kQdExportEventNativeRun = 3,
  kQdExportEventUnicodeRun = 4,
};

// What every callback receives; valid only during the call.
struct QdFieldExportRecord {
  bool hasParagraphStyle = false;
  QdParagraphStyle paragraphStyle;
  bool hasCharacterStyle = false;
  QdCharacterStyle characterStyle;
  // The paragraph's whole text, and the run's range inside it.
  QdStringRef text = nullptr;
  int32_t start = 0, length = 0;
  bool first = false, last = false;
  int32_t listNumber = 0;
};

// False stops the walk.
typedef bool (*QdFieldExportCallback)(void *context, uint32_t event,
                                      const QdFieldExportRecord &record);

// The field's own values an effective walk starts every style from.
struct QdFieldExportDefaults {
  uint8_t textAlign = 0;
  bool vGrid = false, hGrid = false, dontWrap = false;
  int16_t firstIndent = 0;
  std::vector<uint16_t> tabStops;
  std::vector<uint32_t> tabAlignments;
  uint32_t borderColor = 0, textColor = 0;
  // Borrowed from the owner.
  QdNameRef fontName = nullptr;
  uint16_t textSize = 0, textStyle = 0;
};

// The defaults the paragraphs' owner gives (colours black).
QdFieldExportDefaults QdFieldExportDefaultsOf(const QdParagraphOwner &owner);

// The walk over [start, end) of the ring, indices counting one unit for every paragraph break.
// Defaults may be null when the flags ask for nothing effective. False when a callback stopped
// it.
bool QdTextExportParagraphs(const QdFieldExportDefaults *defaults, uint32_t flags,
                            QdParagraph *first, int32_t start, int32_t end,
                            QdFieldExportCallback callback, void *context);

// A new paragraph of the owner at the end of the list, with the style when given.
QdParagraph *QdFieldAppendParagraph(QdParagraphOwner *owner, QdParagraph **io_list,
                                    const QdParagraphStyle *style);
// A block of the characters (UTF-16 when unicode, else native bytes) at the end of the
// paragraph, with the style; nothing for a zero length.
void QdFieldAppendRun(QdParagraphOwner *owner, QdParagraph *paragraph,
                      const QdCharacterStyle *style, const void *bytes, uint32_t length,
                      bool unicode);
