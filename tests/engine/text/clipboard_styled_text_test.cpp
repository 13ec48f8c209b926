// The clipboard's styled formats once the text library installed its converters: HTML, RTF,
// arrays and plain text into the styled-text blob and out of it again, paragraphs and text
// kept.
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

}  // namespace
