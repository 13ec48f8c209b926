// The field's styled-text properties (see field_interchange.h).
#include "engine/text/field_interchange.h"

#include "engine/app/app.h"
#include "engine/properties/properties.h"
#include "engine/script/script.h"
#include "engine/text/field.h"
#include "engine/text/html.h"
#include "engine/text/rtf.h"
#include "engine/text/styled_text_array.h"

namespace {

// The property layer passes an untyped reference. Both casts are unchecked, so the getters and
// setters here may serve only rows whose object is a field.
QdField *Self(void *reference) {
  return static_cast<QdField *>(static_cast<QdObjectPropertyRef *>(reference)->object);
}

// The part goes on to getParagraphsForCard as the card whose text is meant, so one field can
// answer for the text of different cards.
uint32_t PartOf(void *reference) {
  return static_cast<QdObjectPropertyRef *>(reference)->part;
}

// The two choices are template arguments, so each wrapper below names its variant in the order
// formatted, effective. Start 0 with finish INT32_MAX stands for the whole text.
template <bool kFormatted, bool kEffective>
void GetStyled(QdExecContext *ctx, void *reference, void *r_value) {
  QdFieldGetStyledTextOfRange(ctx, Self(reference), PartOf(reference), 0, INT32_MAX, kFormatted,
                              kEffective, r_value);
}

template <bool kEffective>
void GetHtml(QdExecContext *ctx, void *reference, void *r_value) {
  QdFieldGetHtmlTextOfRange(ctx, Self(reference), PartOf(reference), 0, INT32_MAX, kEffective,
                            r_value);
}

// Replaces the part's text, or [start, finish) of it, with paragraphs an importer builds, the
// field marked as importing meanwhile.
template <typename Build>
void Import(QdField *field, uint32_t part, int32_t start, int32_t finish, Build &&build) {
  // The mark goes up before the paragraphs are built, because reading HTML can lead back into this
  // field, and QdFieldSetHtmlTextOfRange tests the mark to refuse a nested import.
  field->state |= kQdFieldStateImporting;
  // The new paragraphs are complete before the old text is touched.
  QdParagraph *paragraphs = build();
  if (start == 0 && finish == INT32_MAX) {
    // The whole text goes as setting the text does: undo, the found range and the selection.
    field->setText(part, kQdEmptyString, false);
    // The text is already empty here, so the new paragraphs take the place of an empty text and
    // not of the old one.
    field->replaceParagraphs(paragraphs, part, false);
  } else {
    // A partial range goes straight to setParagraphs, so the text outside the range is not cleared
    // first.
    field->setParagraphs(paragraphs, part, start, finish, false);
  }
  field->state &= ~kQdFieldStateImporting;
}

}  // namespace

// The exporter's array is handed on without a further retain, so the receiver of r_value gets the
// reference made here. On failure r_value is left unwritten and the error status alone tells the
// caller.
void QdFieldGetStyledTextOfRange(QdExecContext *ctx, QdField *field, uint32_t part, int32_t start,
                                 int32_t finish, bool formatted, bool effective, void *r_value) {
  // The defaults are a local copy that the exporter sees through a pointer, valid only during the
  // call.
  const QdFieldExportDefaults defaults = field->getExportDefaults();
  QdArrayRef array = nullptr;
  if (!QdTextExportStyledText(field->getParagraphsForCard(part), start, finish, formatted,
                              effective, &array, &defaults)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  *static_cast<QdArrayRef *>(r_value) = array;
}

// The result is stored through a QdValueRef, not a QdStringRef, because the htmlText rows are
// declared with the type that admits any value. The RTF getter stores a string reference for its
// string row.
void QdFieldGetHtmlTextOfRange(QdExecContext *ctx, QdField *field, uint32_t part, int32_t start,
                               int32_t finish, bool effective, void *r_value) {
  const QdFieldExportDefaults defaults = field->getExportDefaults();
  QdStringRef html = nullptr;
  if (!QdTextExportHtml(field->getParagraphsForCard(part), start, finish, effective, &html,
                        &defaults)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  *static_cast<QdValueRef *>(r_value) = html;
}

void QdFieldGetRtfTextOfRange(QdExecContext *ctx, QdField *field, uint32_t part, int32_t start,
                              int32_t finish, void *r_value) {
  const QdFieldExportDefaults defaults = field->getExportDefaults();
  QdStringRef rtf = nullptr;
  if (!QdTextExportRtf(field->getParagraphsForCard(part), start, finish, &rtf, &defaults)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  *static_cast<QdStringRef *>(r_value) = rtf;
}

void QdFieldSetStyledTextOfRange(QdField *field, uint32_t part, int32_t start, int32_t finish,
                                 const void *value) {
  // A null value pointer becomes a null array, which then takes the same path as any array the
  // converter gives no paragraphs for.
  const QdArrayRef array = value != nullptr ? *static_cast<const QdArrayRef *>(value) : nullptr;
  Import(field, part, start, finish, [&] {
    // When the converter returns null, paragraphs serves as the empty ring to which one paragraph
    // is appended, so the import does not receive a null ring from a failed conversion.
    QdParagraph *paragraphs = QdFieldParagraphsFromStyledText(field, array);
    // An array that is not a sequence gives one empty paragraph.
    return paragraphs != nullptr ? paragraphs : QdFieldAppendParagraph(field, &paragraphs, nullptr);
  });
}

// A refused call leaves the text as it was and reports through the result alone; it has no context
// whose status it could set.
void QdFieldSetHtmlTextOfRange(QdField *field, uint32_t part, int32_t start, int32_t finish,
                               const void *value) {
  // The reader can start image loads that come back into the field.
  if ((field->state & kQdFieldStateImporting) != 0) {
    QdEngineSetResult(QdSTR("can't set HTMLtext while images are loading"));
    return;
  }
  const QdValueRef html = value != nullptr ? *static_cast<const QdValueRef *>(value) : nullptr;
  Import(field, part, start, finish, [&] { return QdFieldParagraphsFromHtml(field, html); });
}

// Broken RTF sets what was read before the fault.
void QdFieldSetRtfTextOfRange(QdField *field, uint32_t part, int32_t start, int32_t finish,
                              const void *value) {
  const QdStringRef *text = static_cast<const QdStringRef *>(value);
  // Both a null pointer and a null string are replaced by the empty string, so the RTF reader is
  // given a string in either case.
  const QdStringRef rtf = text != nullptr && *text != nullptr ? *text : kQdEmptyString;
  Import(field, part, start, finish, [&] { return QdFieldParagraphsFromRtf(field, rtf); });
}

void QdFieldGetStyledText(QdExecContext *ctx, void *reference, void *r_value) {
  GetStyled<false, false>(ctx, reference, r_value);
}
void QdFieldGetEffectiveStyledText(QdExecContext *ctx, void *reference, void *r_value) {
  GetStyled<false, true>(ctx, reference, r_value);
}
void QdFieldGetFormattedStyledText(QdExecContext *ctx, void *reference, void *r_value) {
  GetStyled<true, false>(ctx, reference, r_value);
}
void QdFieldGetEffectiveFormattedStyledText(QdExecContext *ctx, void *reference, void *r_value) {
  GetStyled<true, true>(ctx, reference, r_value);
}

// The context is unused: a value that gives no paragraphs still sets one empty paragraph and
// raises no error.
void QdFieldSetStyledText(QdExecContext *, void *reference, const void *value) {
  QdFieldSetStyledTextOfRange(Self(reference), PartOf(reference), 0, INT32_MAX, value);
}

void QdFieldGetHtmlText(QdExecContext *ctx, void *reference, void *r_value) {
  GetHtml<false>(ctx, reference, r_value);
}
void QdFieldGetEffectiveHtmlText(QdExecContext *ctx, void *reference, void *r_value) {
  GetHtml<true>(ctx, reference, r_value);
}

void QdFieldSetHtmlText(QdExecContext *, void *reference, const void *value) {
  QdFieldSetHtmlTextOfRange(Self(reference), PartOf(reference), 0, INT32_MAX, value);
}

void QdFieldGetRtfText(QdExecContext *ctx, void *reference, void *r_value) {
  QdFieldGetRtfTextOfRange(ctx, Self(reference), PartOf(reference), 0, INT32_MAX, r_value);
}

void QdFieldSetRtfText(QdExecContext *, void *reference, const void *value) {
  QdFieldSetRtfTextOfRange(Self(reference), PartOf(reference), 0, INT32_MAX, value);
}
