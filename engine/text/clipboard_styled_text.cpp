// The clipboard's styled-text conversions: the styled-text blob (a tag-25 record) to and from
// plain text, RTF, HTML and styled-text arrays, through the paragraph converters. The text
// library installs them into the clipboard model at start-up.
#include "engine/text/clipboard_styled_text.h"

#include <string>

#include "engine/text/card_data.h"
#include "engine/text/html.h"
#include "engine/text/rtf.h"
#include "engine/text/styled_text_array.h"
#include "engine/text/text_export.h"
#include "platform/linux-ui/linux_ui.h"

namespace {

QdParagraphOwner *Owner() { return QdParagraphOwnerGetDefault(); }

// The paragraphs of a blob, deleted when the holder goes.
struct Paragraphs {
  QdParagraph *ring = nullptr;
  ~Paragraphs() { QdParagraphDeleteRing(ring); }
};

bool FromBlob(QdDataRef styled, Paragraphs *r_paragraphs) {
  return styled != nullptr && QdStyledTextParagraphsFromData(styled, Owner(), &r_paragraphs->ring) &&
         r_paragraphs->ring != nullptr;
}

// Takes the ring over and makes the blob of it.
bool ToBlob(QdParagraph *ring, QdDataRef *r_styled) {
  Paragraphs paragraphs;
  paragraphs.ring = ring;
  return ring != nullptr && QdStyledTextDataFromParagraphs(ring, r_styled);
}

bool ToText(QdDataRef styled, QdStringRef *r_text) {
  Paragraphs paragraphs;
  return FromBlob(styled, &paragraphs) &&
         QdTextExportString(kQdExportPlainText, paragraphs.ring, 0, INT32_MAX, r_text);
}

bool ToRtf(QdDataRef styled, QdDataRef *r_rtf) {
  Paragraphs paragraphs;
  std::string rtf;
  return FromBlob(styled, &paragraphs) && QdTextExportRtf(paragraphs.ring, 0, INT32_MAX, &rtf) &&
         QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>(rtf.data()), uint32_t(rtf.size()),
                               r_rtf);
}

bool ToHtml(QdDataRef styled, QdStringRef *r_html) {
  Paragraphs paragraphs;
  return FromBlob(styled, &paragraphs) &&
         QdTextExportHtml(paragraphs.ring, 0, INT32_MAX, false, r_html);
}

bool ToArray(QdDataRef styled, QdArrayRef *r_array) {
  Paragraphs paragraphs;
  return FromBlob(styled, &paragraphs) &&
         QdTextExportStyledText(paragraphs.ring, 0, INT32_MAX, false, false, r_array);
}

bool FromRtf(QdDataRef rtf, QdDataRef *r_styled) {
  if (rtf == nullptr) return false;
  return ToBlob(QdFieldParagraphsFromRtf(Owner(), reinterpret_cast<const char *>(QdDataGetBytePtr(rtf)),
                                         QdDataGetLength(rtf)),
                r_styled);
}

// HTML from the clipboard is read as UTF-8, whatever a "meta" element says.
bool FromHtml(QdStringRef html, QdDataRef *r_styled) {
  if (html == nullptr) return false;
  char *utf8 = nullptr;
  uint32_t count = 0;
  if (!QdStringConvertToUTF8(html, &utf8, &count)) return false;
  QdParagraph *ring = QdFieldParagraphsFromHtml(Owner(), utf8, count, true, true);
  QdMemoryDeallocate(utf8);
  return ToBlob(ring, r_styled);
}

bool FromArray(QdArrayRef array, QdDataRef *r_styled) {
  QdParagraph *ring = QdFieldParagraphsFromStyledText(Owner(), array);
  if (ring == nullptr) ring = QdFieldAppendParagraph(Owner(), &ring, nullptr);
  return ToBlob(ring, r_styled);
}

bool FromText(QdStringRef text, QdDataRef *r_styled) {
  return text != nullptr && ToBlob(QdFieldParagraphsFromPlainText(Owner(), text), r_styled);
}

}  // namespace

void QdTextInstallClipboardConverters() {
  static const QdClipboardStyledTextConverters kConverters = {
      ToText, ToRtf, ToHtml, ToArray, FromRtf, FromHtml, FromArray, FromText,
  };
  QdClipboardSetStyledTextConverters(&kConverters);
}
