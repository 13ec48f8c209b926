// The engine's HTML: the writer of a range of paragraphs (one "p" per paragraph with its
// attributes, lists as "ul", "ol" and "li", run styles as nested inline elements) and the reader
// that builds paragraphs from such HTML, or from any HTML as far as it understands it.
#pragma once

#include <stdint.h>

#include <string>

#include "engine/text/paragraph.h"
#include "engine/text/text_export.h"

// The HTML of [start, end) of a ring of paragraphs, ASCII after escaping. Effective: every
// attribute written with its effective value.
bool QdTextExportHtml(QdParagraph *first, int32_t start, int32_t end, bool effective,
                      std::string *r_html, const QdFieldExportDefaults *defaults = nullptr);
bool QdTextExportHtml(QdParagraph *first, int32_t start, int32_t end, bool effective,
                      QdStringRef *r_html, const QdFieldExportDefaults *defaults = nullptr);

// How deep the reader nests inline styles and lists.
constexpr int kQdHtmlMaxStyleDepth = 16;
constexpr int kQdHtmlMaxListDepth = 16;

// The paragraphs of HTML bytes, owned by owner; never null (at least one paragraph). utf8:
// bytes above 127 are UTF-8, else native; fromUnicode: the text was a Unicode string, so a
// "meta" charset cannot change that. Image sources are only recorded in the runs; nothing is
// opened or fetched for them here.
QdParagraph *QdFieldParagraphsFromHtml(QdParagraphOwner *owner, const char *bytes, size_t length,
                                       bool utf8, bool fromUnicode = false);
// From a value: a native string as its bytes, a Unicode string as UTF-8, a name as its string,
// data as raw bytes; anything else reads as empty.
QdParagraph *QdFieldParagraphsFromHtml(QdParagraphOwner *owner, QdValueRef value);
