// The walk every textual export of paragraphs runs (plain text, styled-text arrays, RTF, HTML):
// one callback for each paragraph start and end, each run of uniformly styled text and each
// soft line break, over a character range of a ring of paragraphs. And the two builders the
// importers make paragraph lists with.
#pragma once

#include <stdint.h>

#include "engine/text/block.h"
#include "engine/text/paragraph.h"

// The style of one run as the writers and readers exchange it.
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

// Callback events.
enum QdExportEvent : uint8_t {
  kQdExportParagraphStart,
  kQdExportParagraphEnd,
  kQdExportLineBreak,
  kQdExportNativeRun,
  kQdExportUnicodeRun,
};

// What a callback is told; valid only during the call.
struct QdFieldExportRecord {
  bool hasParagraphStyle = false;
  QdParagraphStyle paragraphStyle;
  bool hasCharacterStyle = false;
  QdCharacterStyle characterStyle;
  // The paragraph's whole text and the run's range in it.
  QdStringRef text = nullptr;
  int32_t start = 0, length = 0;
  bool first = false, last = false;
  int32_t listNumber = 0;
  const QdParagraph *paragraph = nullptr;
};

// False stops the walk.
using QdFieldExportCallback = bool (*)(void *context, QdExportEvent event,
                                       const QdFieldExportRecord &record);

// Walks [start, end) counted over the whole ring from first, each break counting 1; false when
// a callback stopped it.
bool QdTextExportParagraphs(uint32_t flags, QdParagraph *first, int32_t start, int32_t end,
                            QdFieldExportCallback callback, void *context);
// The length of the ring's text with its breaks, the range of a whole export.
int32_t QdTextGetParagraphsLength(QdParagraph *first);

// Appends a paragraph (one default block) with the style, or none; the new paragraph.
QdParagraph *QdFieldAppendParagraph(QdParagraphOwner *owner, QdParagraph **io_list,
                                    const QdParagraphStyle *style);
// Appends a run of count characters (UTF-16 units when unicode, else native bytes) with the
// style to the paragraph; nothing for no characters.
void QdFieldAppendRun(QdParagraph *paragraph, const QdCharacterStyle &style, const void *chars,
                      uint32_t count, bool unicode);
// Deletes every paragraph of a list.
void QdTextDeleteParagraphs(QdParagraph **io_list);
