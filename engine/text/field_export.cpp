// The field's side of the export walk: the defaults an effective walk starts from (the field's
// own settings and colours) and the walks over a card's text.
#include "engine/text/field.h"
#include "engine/text/text_export.h"

// --- The field's walks ---

QdFieldExportDefaults QdField::getExportDefaults() const {
  QdFieldExportDefaults defaults = QdFieldExportDefaultsOf(*this);
  // The effective text colour (slot 0) and border colour (slot 4).
  defaults.textColor = getEffectivePixel(0);
  defaults.borderColor = getEffectivePixel(4);
  return defaults;
}

bool QdField::exportParagraphs(uint32_t flags, QdParagraph *first, int32_t start, int32_t end,
                               QdFieldExportCallback callback, void *context) {
  const QdFieldExportDefaults defaults = getExportDefaults();
  return QdTextExportParagraphs(&defaults, flags, first, start, end, callback, context);
}

bool QdField::exportParagraphsOfPart(uint32_t cardId, uint32_t flags, int32_t start, int32_t end,
                                     QdFieldExportCallback callback, void *context) {
  return exportParagraphs(flags, getParagraphsForCard(cardId), start, end, callback, context);
}

bool QdField::setPlainText(uint32_t cardId, QdStringRef text) {
  state |= kQdFieldStateImporting;
  setParagraphs(QdFieldParagraphsFromPlainText(this, text), cardId, INT32_MIN, INT32_MIN, false);
  state &= ~kQdFieldStateImporting;
  return true;
}
