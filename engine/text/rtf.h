// Rich Text Format: the writer of a range of paragraphs and the reader that builds paragraphs
// from RTF bytes.
#pragma once

#include <stdint.h>

#include <string>

#include "engine/text/paragraph.h"
#include "engine/text/text_export.h"

// The RTF document of [start, end) of a ring of paragraphs: ASCII, with characters the native
// code page lacks as \u words. The field's values come from the defaults, else from the
// paragraphs' owner.
bool QdTextExportRtf(QdParagraph *first, int32_t start, int32_t end, std::string *r_rtf,
                     const QdFieldExportDefaults *defaults = nullptr);
bool QdTextExportRtf(QdParagraph *first, int32_t start, int32_t end, QdStringRef *r_rtf,
                     const QdFieldExportDefaults *defaults = nullptr);

// The reader's errors: 0 none, 2 an unbalanced "}", 3 groups nested deeper than the reader
// follows, 4 a bad hexadecimal escape, 5 input ending inside a control word, 6 a control word
// over 31 letters, 8 a parameter over 19 characters.
enum QdRtfError : uint8_t {
  kQdRtfErrorNone = 0,
  kQdRtfErrorUnbalanced = 2,
  kQdRtfErrorTooDeep = 3,
  kQdRtfErrorBadHex = 4,
  kQdRtfErrorEndInControlWord = 5,
  kQdRtfErrorControlWordTooLong = 6,
  kQdRtfErrorParameterTooLong = 8,
};
// How deep groups may nest.
constexpr int kQdRtfMaxGroupDepth = 256;

// The paragraphs of an RTF document, owned by owner; never null. What was read before an error
// stays; the error, when asked for.
QdParagraph *QdFieldParagraphsFromRtf(QdParagraphOwner *owner, const char *bytes, size_t length,
                                      QdRtfError *r_error = nullptr);
QdParagraph *QdFieldParagraphsFromRtf(QdParagraphOwner *owner, QdStringRef text,
                                      QdRtfError *r_error = nullptr);

// Code-page bytes to UTF-16 for the reader: the Windows code page numbers, 10000 Mac Roman, 1361
// Johab, 2 the symbol character set. False when the code page is not known.
bool QdRtfConvertCodePage(uint32_t codePage, const char *bytes, size_t count, std::u16string *r_units);
