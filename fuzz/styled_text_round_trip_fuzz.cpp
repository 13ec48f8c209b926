// Builds random styled paragraphs from fuzz bytes, writes them as a styled-text array, RTF and
// HTML, and reads each back: every reader must give the same text.
#include <string>

#include "fuzz/text_interchange_fuzz_support.h"

namespace {

// The text of a ring, paragraphs joined by line feeds.
std::u16string TextOf(QdParagraph *list) {
  std::u16string text;
  QdParagraph *paragraph = list;
  // The body runs before the ring test, so the list must hold at least one paragraph. A single
  // paragraph links to itself and is visited once.
  do {
    if (paragraph != list) text += u'\n';
    const uint32_t length = QdStringGetLength(paragraph->getText());
    std::u16string piece(length, u'\0');
    QdStringGetChars(paragraph->getText(), QdRangeMake(0, length), piece.data());
    text += piece;
    paragraph = paragraph->next();
  } while (paragraph != list);
  return text;
}

// Sixteen characters that strain the writers: RTF and HTML syntax, a tab and non-ASCII letters. No
// line feed is among them, since TextOf uses it to mark where paragraphs part.
const char16_t kCharacters[] = u"ab {}\\\"&<>;\u00E9\u20AC\u03B1\u4E00\t";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  QdFuzzTextInitialize();
  if (count > (1 << 12)) return 0;
  QdParagraphOwner *owner = QdParagraphOwnerGetDefault();
  QdParagraph *list = nullptr;
  QdParagraph *paragraph = QdFieldAppendParagraph(owner, &list, nullptr);
  // Three bytes make one step and a remainder of one or two is ignored, so a shorter input still
  // tests a single empty paragraph.
  for (size_t i = 0; i + 2 < count; i += 3) {
    const uint8_t op = bytes[i], a = bytes[i + 1], b = bytes[i + 2];
    if (op % 8 == 0) {
      paragraph = QdFieldAppendParagraph(owner, &list, nullptr);
      if (a & 1) paragraph->setListStyle(uint8_t(b % 10));
      if (a & 2) paragraph->setListDepth(uint32_t(1 + b % 16));
      if (a & 4) paragraph->setTextAlign(uint8_t(b % 4));
      continue;
    }
    std::u16string text;
    // One to four characters, stepping by b and wrapping before the terminator: op 2, a 14, b 1
    // picks indices 14, 15 and 0.
    for (int k = 0; k <= op % 4; k++)
      text += kCharacters[(a + k * b) % (sizeof kCharacters / sizeof *kCharacters - 1)];
    QdStringRef string = nullptr;
    if (!QdStringCreateWithChars(text.data(), uint32_t(text.size()), &string)) abort();
    QdBlock *block = paragraph->appendRun(string);
    QdValueRelease(string);
    if (b & 1) block->setTextStyle(uint16_t(0x55 | ((b & 2) ? 0x2 : 0) | ((b & 4) ? 0x100 : 0)));
    if (b & 8) block->setTextShift((b & 16) ? -4 : 4);
    if (b & 32) block->setLinkText(QdSTR("l\"i{n}k&"));
    if (b & 64) block->setMetadata(QdSTR("m;\\"));
  }
  // Only text is compared. Styles, links and metadata are there to show that they don't leak into
  // it or break it.
  const std::u16string expected = TextOf(list);
  const int32_t length = INT32_MAX;

  QdArrayRef array = nullptr;
  if (!QdTextExportStyledText(list, 0, length, false, false, &array)) abort();
  // The array is released before the paragraphs are read, so they must stand without it.
  QdParagraph *fromArray = QdFieldParagraphsFromStyledText(owner, array);
  QdValueRelease(array);
  if (TextOf(fromArray) != expected) abort();
  QdFuzzCheckAndDeleteParagraphs(fromArray);

  std::string rtf;
  if (!QdTextExportRtf(list, 0, length, &rtf)) abort();
  QdParagraph *fromRtf = QdFieldParagraphsFromRtf(owner, rtf.data(), rtf.size());
  if (TextOf(fromRtf) != expected) abort();
  QdFuzzCheckAndDeleteParagraphs(fromRtf);

  std::string html;
  if (!QdTextExportHtml(list, 0, length, false, &html)) abort();
  QdParagraph *fromHtml = QdFieldParagraphsFromHtml(owner, html.data(), html.size(), false);
  if (TextOf(fromHtml) != expected) abort();
  QdFuzzCheckAndDeleteParagraphs(fromHtml);

  // The source ring has to outlive all three exports.
  QdParagraphDeleteRing(list);
  QdErrorReset();
  return 0;
}
