// The clipboard's styled formats once the text library installed its converters: HTML, RTF,
// arrays and plain text into the styled-text blob and out of it again, paragraphs and text
// kept, and the font, size and style of runs kept through the blob.
#include "platform/linux-ui/linux_ui.h"
#include "tests/engine/text/text_fixture.h"

namespace {

class ClipboardStyledText : public TextFixture {};

TEST_F(ClipboardStyledText, ConvertsEveryFormatThroughTheBlob) {
  QdAutoRef<QdDataRef> styled;
  ASSERT_TRUE(QdClipboardStyledTextFromHtml(QdSTR("<p>a <b>b</b></p><p>c</p>"), &styled));
  QdAutoRef<QdStringRef> html, text;
  ASSERT_TRUE(QdClipboardStyledTextToHtml(styled, &html));
  EXPECT_EQ(Utf8(html).rfind("<p>a ", 0), 0u) << Utf8(html);
  ASSERT_TRUE(QdClipboardStyledTextToText(styled, &text));
  EXPECT_EQ(Utf8(text), "a b\nc");

  QdAutoRef<QdDataRef> rtf, fromRtf;
  ASSERT_TRUE(QdClipboardStyledTextToRtf(styled, &rtf));
  const std::string bytes(reinterpret_cast<const char *>(QdDataGetBytePtr(rtf)),
                          QdDataGetLength(rtf));
  EXPECT_EQ(bytes.rfind("{\\rtf1\\ansi ", 0), 0u) << bytes;
  ASSERT_TRUE(QdClipboardStyledTextFromRtf(rtf, &fromRtf));
  QdAutoRef<QdStringRef> back;
  ASSERT_TRUE(QdClipboardStyledTextToText(fromRtf, &back));
  EXPECT_EQ(Utf8(back), "a b\nc");

  QdAutoRef<QdArrayRef> array;
  QdAutoRef<QdDataRef> fromArray, fromText;
  ASSERT_TRUE(QdClipboardStyledTextToArray(styled, &array));
  ASSERT_TRUE(QdClipboardStyledTextFromArray(array, &fromArray));
  QdAutoRef<QdStringRef> again;
  ASSERT_TRUE(QdClipboardStyledTextToHtml(fromArray, &again));
  EXPECT_EQ(Utf8(again), Utf8(html));

  ASSERT_TRUE(QdClipboardStyledTextFromText(QdSTR("x\ny"), &fromText));
  QdAutoRef<QdStringRef> plain;
  ASSERT_TRUE(QdClipboardStyledTextToText(fromText, &plain));
  EXPECT_EQ(Utf8(plain), "x\ny");
}

// Clipboard HTML is UTF-8 text, whatever its "meta" element says.
TEST_F(ClipboardStyledText, ReadsHtmlAsUnicode) {
  QdAutoRef<QdDataRef> styled;
  ASSERT_TRUE(QdClipboardStyledTextFromHtml(
      Text(u"<meta charset=\"windows-1252\"><p>caf\u00E9 \u03B1</p>"), &styled));
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(QdClipboardStyledTextToText(styled, &text));
  EXPECT_EQ(Utf8(text), "caf\u00E9 \u03B1");
}

// A run's own font, size and style go into the blob's font table and come back from it,
// whether the paragraphs belong to no field or the blob is read for a field.
TEST_F(ClipboardStyledText, KeepsTheFontSizeAndStyleOfRuns) {
  QdParagraph *ring = QdFieldSplitText(QdParagraphOwnerGetDefault(), QdSTR("plain styled"), false);
  ASSERT_NE(ring, nullptr);
  QdBlock *styledRun = ring->findBlock(0)->splitAt(6);
  const QdAutoRef<QdNameRef> family = Name("Quaverline Test Serif");
  styledRun->setTextFont(family);
  styledRun->setTextSize(uint16_t(17));
  uint16_t boldItalic = kQdTextStylePlain;
  QdTextStyleSetFlag(&boldItalic, kQdTextStyleBold, true);
  QdTextStyleSetFlag(&boldItalic, kQdTextStyleItalic, true);
  styledRun->setTextStyle(boldItalic);
  QdBlock *sizeOnly = ring->findBlock(0);
  sizeOnly->setTextSize(uint16_t(9));
  QdAutoRef<QdDataRef> styled;
  ASSERT_TRUE(QdStyledTextDataFromParagraphs(ring, &styled));
  QdParagraphDeleteRing(ring);

  for (QdParagraphOwner *owner : {QdParagraphOwnerGetDefault(), static_cast<QdParagraphOwner *>(
                                                                    QdFieldGetTemplate())}) {
    QdParagraph *back = nullptr;
    ASSERT_TRUE(QdStyledTextParagraphsFromData(styled, owner, &back));
    const std::vector<QdBlock *> blocks = back->listBlocks();
    ASSERT_EQ(blocks.size(), 2u);
    QdNameRef name = nullptr;
    uint16_t size = 0, style = 0;
    // The first run sets only its size.
    EXPECT_FALSE(blocks[0]->getTextFont(&name));
    EXPECT_FALSE(blocks[0]->getTextStyle(&style));
    ASSERT_TRUE(blocks[0]->getTextSize(&size));
    EXPECT_EQ(size, 9);
    ASSERT_TRUE(blocks[1]->getTextFont(&name));
    EXPECT_TRUE(QdNameIsEqualToCaseless(name, family));
    ASSERT_TRUE(blocks[1]->getTextSize(&size));
    EXPECT_EQ(size, 17);
    ASSERT_TRUE(blocks[1]->getTextStyle(&style));
    EXPECT_EQ(style, boldItalic);
    QdParagraphDeleteRing(back);
  }

  // The styled-text array the clipboard gives keeps them too.
  QdAutoRef<QdArrayRef> array;
  ASSERT_TRUE(QdClipboardStyledTextToArray(styled, &array));
  QdAutoRef<QdDataRef> again;
  ASSERT_TRUE(QdClipboardStyledTextFromArray(array, &again));
  QdAutoRef<QdStringRef> html;
  ASSERT_TRUE(QdClipboardStyledTextToHtml(again, &html));
  EXPECT_EQ(Utf8(html),
            "<p><font size=\"9\">plain </font><i><b><font face=\"Quaverline Test Serif\" "
            "size=\"17\">styled</font></b></i></p>");
}

}  // namespace
