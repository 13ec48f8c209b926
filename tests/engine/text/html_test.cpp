// HTML: the writer's paragraphs, inline nesting, links, lists and escapes; the reader's
// references, lists, sizes, headings and unknown elements; its caps on outside input; image
// sources that open nothing; and writer-then-reader round trips.
#include "tests/engine/text/interchange_fixture.h"

namespace {

// Adds nothing to the fixture. Rings given to Keep, like those from ReadHtml, are used afterwards
// without being freed in the tests.
class HtmlFormat : public InterchangeFixture {};

TEST_F(HtmlFormat, WritesParagraphsAndNestsInlineElements) {
  EXPECT_EQ(Html(Plain({u"a", u"b"})), "<p>a</p>\n<p>b</p>");
  QdParagraph *ring = nullptr;
  // The three styles come out as bold, bold italic and italic. Bold spans x and y, so italic opens
  // inside it. At z the outer element ends, which forces italic to close and open again to keep
  // the nesting proper.
  Add(&ring, {{u"x", Style(0x57)}, {u"y", Style(0x157)}, {u"z", Style(0x155)}});
  EXPECT_EQ(Html(Keep(ring)), "<p><b>x<i>y</i></b><i>z</i></p>");
}

TEST_F(HtmlFormat, WritesLinksShiftsAndFonts) {
  QdParagraph *ring = nullptr;
  // The flag given to Link chooses the attribute: true writes a href, false a name. A negative
  // shift becomes a sup that carries the exact amount.
  Add(&ring, {{u"h", Link("x", true)},
              {u"n", Link("y", false)},
              {u"s", [](QdBlock *b) { b->setTextShift(-4); }},
              {u"f", [](QdBlock *b) { b->setTextSize(20); }}});
  EXPECT_EQ(Html(Keep(ring)),
            "<p><a href=\"x\">h</a><a name=\"y\">n</a><sup shift=\"-4\">s</sup>"
            "<font size=\"20\">f</font></p>");
}

TEST_F(HtmlFormat, AttributeValuesAreEscaped) {
  QdParagraph *ring = nullptr;
  // Both values hold a quote and angle brackets, which would end the attribute and start new
  // elements if written as they are.
  Add(&ring, {{u"l", [](QdBlock *b) {
                 b->setLinkText(QdSTR("a?b=1&c=\"<x>\""));
                 b->setTextStyle(kQdTextStylePlain | kQdTextStyleLinkBit);
                 b->setTextFont(Name("F\"><script>"));
               }}});
  const std::string html = Html(Keep(ring));
  EXPECT_EQ(html,
            "<p><a href=\"a?b=1&amp;c=&quot;&lt;x&gt;&quot;\">"
            "<font face=\"F&quot;&gt;&lt;script&gt;\">l</font></a></p>");
  // Reading back shows that the escapes are undone exactly once in both attributes.
  QdBlock *back = BlockAt(ReadHtml(html), 0);
  EXPECT_EQ(Ascii(back->getLinkText()), "a?b=1&c=\"<x>\"");
  QdNameRef font = nullptr;
  ASSERT_TRUE(back->getTextFont(&font));
  EXPECT_EQ(Ascii(QdNameGetString(font)), "F\"><script>");
}

TEST_F(HtmlFormat, WritesListStructure) {
  QdParagraph *ring = nullptr;
  auto decimal = [](QdParagraph *p) { p->setListStyle(kQdListStyleDecimal); };
  // Two neighbours of one style share a single ol. The plain paragraph after them closes it and
  // follows the end tag without a line feed.
  Add(&ring, {{u"a", nullptr}}, decimal);
  Add(&ring, {{u"b", nullptr}}, decimal);
  Add(&ring, {{u"c", nullptr}});
  EXPECT_EQ(Html(Keep(ring)),
            "<ol type=\"1\">\n<li>\n<p>a</p>\n</li>\n<li>\n<p>b</p>\n</li>\n</ol><p>c</p>");
  QdParagraph *nested = nullptr;
  Add(&nested, {{u"a", nullptr}}, [](QdParagraph *p) { p->setListStyle(kQdListStyleDisc); });
  // Depth 2 opens a second list after the first item's end tag, still inside the ul. The index set
  // on the paragraph is written as the item's value.
  Add(&nested, {{u"b", nullptr}}, [](QdParagraph *p) {
    p->setListStyle(kQdListStyleUpperRoman);
    p->setListDepth(2);
    p->setListIndex(4);
  });
  EXPECT_EQ(Html(Keep(nested)),
            "<ul type=\"disc\">\n<li>\n<p>a</p>\n</li>\n<ol type=\"I\">\n<li value=\"4\"><p>b</p>\n"
            "</li>\n</ol></ul>");
}

TEST_F(HtmlFormat, EscapesText) {
  // Characters with a well-known entity name use it, others a decimal reference. U+1F600 is two
  // units in the string but one number, 128512. A quote needs no escape in running text, unlike in
  // an attribute.
  struct Case {
    std::u16string text;
    const char *html;
  } cases[] = {{u"\u00E9", "&eacute;"}, {u"\u20AC", "&euro;"}, {u"\U0001F600", "&#128512;"},
               {u"\t", "&#9;"},         {u"<&>\"", "&lt;&amp;&gt;\""}, {u"\u0152", "&OElig;"},
               {u"\u4E00", "&#19968;"}};
  for (const Case &c : cases)
    EXPECT_EQ(Html(Plain({c.text})), std::string("<p>") + c.html + "</p>");
}

TEST_F(HtmlFormat, ReadsCharacterReferences) {
  // What is not a proper reference stays as typed: names are case-sensitive, so "&AMP;" is text,
  // and 99999999 lies beyond the last Unicode character, U+10FFFF. 150 is read as in Windows-1252,
  // where it is the en dash.
  struct Case {
    const char *html;
    const char *text;
  } cases[] = {{"&amp;", "&"},          {"&AMP;", "&AMP;"},   {"&#150;", "\u2013"},
               {"&#x41;", "A"},         {"&nbspx", "&nbspx"}, {"&apos;", "'"},
               {"a & b", "a & b"},      {"&#99999999;", "&#99999999;"},
               {"&eacute;t&eacute;", "\u00E9t\u00E9"}};
  for (const Case &c : cases) EXPECT_EQ(Texts(ReadHtml(c.html)), c.text) << c.html;
}

TEST_F(HtmlFormat, ControlCharactersAndLoneSurrogatesReadBackAsWritten) {
  // Built unit by unit so that the zero does not end the string. The letter d keeps the two
  // surrogates apart, so they cannot form a pair.
  const std::u16string text = {u'a', 0, u'b', 1, u'c', 0xD83D, u'd', 0xDE00, 0x7F};
  const std::string html = Html(Plain({text}));
  EXPECT_EQ(html, "<p>a&#0;b&#1;c&#55357;d&#56832;&#127;</p>");
  QdParagraph *back = ReadHtml(html);
  QdStringRef read = back->getText();
  ASSERT_EQ(QdStringGetLength(read), text.size());
  // Compared by unit, since a lone surrogate has no valid UTF-8 form to compare as text.
  for (size_t i = 0; i < text.size(); i++)
    EXPECT_EQ(QdStringGetCharAtIndex(read, uint32_t(i)), text[i]) << i;
  // Here the halves stand side by side: two references give the two units of one character.
  EXPECT_EQ(QdStringGetLength(ReadHtml("&#xD83D;&#xDE00;")->getText()), 2u);
}

TEST_F(HtmlFormat, ReadsParagraphsAndLineBreaks) {
  EXPECT_EQ(Texts(ReadHtml("<p>a</p><p>b</p>")), "a\nb");
  EXPECT_EQ(Texts(ReadHtml("x<p>a</p>")), "x\na");
  // Outside pre a line feed is only white space and becomes a space. Inside pre each one starts a
  // paragraph, so the blank line there survives.
  EXPECT_EQ(Texts(ReadHtml("one\ntwo")), "one two");
  EXPECT_EQ(Texts(ReadHtml("<pre>one\ntwo\n\nthree</pre>")), "one\ntwo\n\nthree");
  EXPECT_EQ(Texts(ReadHtml("a<br>b")), "a\nb");
  EXPECT_EQ(Texts(ReadHtml("a<blink x=1>b</blink>c")), "abc");
  // Even empty input gives a ring with one paragraph, so callers always have a first one to work
  // with.
  EXPECT_EQ(Count(ReadHtml("")), 1);
}

TEST_F(HtmlFormat, ReadsLists) {
  // For ol the case of the type matters, as "A" and "a" are different styles. For ul it does not,
  // and values may come without quotes.
  QdParagraph *upper = ReadHtml("<ol type=\"A\"><li>x</li></ol><ol type=a><li>y</li></ol>"
                                "<ul type=SQUARE><li>z</li></ul>");
  ASSERT_EQ(Count(upper), 3);
  EXPECT_EQ(At(upper, 0)->getListStyle(), kQdListStyleUpperLatin);
  EXPECT_EQ(At(upper, 1)->getListStyle(), kQdListStyleLowerLatin);
  EXPECT_EQ(At(upper, 2)->getListStyle(), kQdListStyleSquare);

  // Text directly in the list, outside an item, is lost. The item's second paragraph gets the skip
  // style, so it belongs to the item without taking a number.
  QdParagraph *items = ReadHtml("<ol>dropped<li value=3><p>a</p><p>b</p></li></ol>");
  ASSERT_EQ(Texts(items), "a\nb");
  EXPECT_EQ(items->getListIndex(), 3);
  EXPECT_EQ(At(items, 1)->getListStyle(), kQdListStyleSkip);

  // Levels past sixteen are not opened.
  std::string deep;
  for (int i = 0; i < 40; i++) deep += "<ul>";
  QdParagraph *capped = ReadHtml(deep + "<li>x");
  // The depth index counts from zero, so the deepest level is one below the limit. The text is
  // still read, at that level.
  EXPECT_EQ(capped->getListDepthIndex(), kQdHtmlMaxListDepth - 1);
}

TEST_F(HtmlFormat, ReadsFontSizesHeadingsAndShifts) {
  // A sign makes the size a step from the normal one, and no sign makes it absolute. Results stay
  // in range: -9 stops at 8, and 999999 stops at 65535 where plain 16-bit wrapping would give
  // 16959.
  struct Case {
    const char *html;
    uint16_t size;
  } cases[] = {{"<font size=+1>x</font>", 17}, {"<font size=-1>x</font>", 12},
               {"<font size=-2>x</font>", 10}, {"<font size=20>x</font>", 20},
               {"<font size=-9>x</font>", 8},  {"<font size=999999>x</font>", 65535},
               {"<h5>x</h5>", 12}};
  for (const Case &c : cases) {
    uint16_t size = 0;
    ASSERT_TRUE(BlockAt(ReadHtml(c.html), 0)->getTextSize(&size)) << c.html;
    EXPECT_EQ(size, c.size) << c.html;
  }
  uint16_t style = 0;
  ASSERT_TRUE(BlockAt(ReadHtml("<h5>x</h5>"), 0)->getTextStyle(&style));
  // The same value that the writer test above puts out as bold and italic together.
  EXPECT_EQ(style, 0x157);
  int16_t shift = 0;
  ASSERT_TRUE(BlockAt(ReadHtml("<sup shift=-99999>x</sup>"), 0)->getTextShift(&shift));
  // Held at the lowest 16-bit value; wrapping would have turned -99999 into 31073.
  EXPECT_EQ(shift, -32768);
}

TEST_F(HtmlFormat, DeepInlineNestingIsCapped) {
  std::string html;
  // 200,000 elements are opened and none is closed. A reader that recursed or kept a level for
  // each would be at the mercy of its input.
  for (int i = 0; i < 100000; i++) html += "<b><i>";
  QdParagraph *back = ReadHtml(html + "x");
  EXPECT_EQ(Texts(back), "x");
}

TEST_F(HtmlFormat, ImageSourcesAreRecordedAndNothingIsOpened) {
  QdParagraph *back =
      ReadHtml("<img src=\"/etc/passwd\"><img src=\"http://example.invalid/a.png\" char=\"*\">");
  // The field counts the requests for images, and reading must make none, whether the source is a
  // path or a URL.
  EXPECT_EQ(field_.imageRequests, 0);
  // An image without a "char" still takes up one character, a space. The bar in the expected text
  // separates runs.
  ASSERT_EQ(Texts(back), " |*");
  EXPECT_EQ(Ascii(BlockAt(back, 0)->getImageSource()), "/etc/passwd");
  EXPECT_EQ(Ascii(BlockAt(back, 1)->getImageSource()), "http://example.invalid/a.png");
}

// Each character of an image's "char" gives one image run; a character outside the Basic
// Multilingual Plane is one character, so its surrogate pair stays in one run.
TEST_F(HtmlFormat, AnImageCharacterOutsideTheBasicPlaneIsOneImage) {
  // The second row writes the halves as two references, which must join before the text is cut
  // into images. The third shows that the letters around the pair become images of their own.
  struct Case {
    const char *html;
    const char *runs;
  } cases[] = {{"<img src=\"i\" char=\"&#128512;\">", "\xF0\x9F\x98\x80"},
               {"<img src=\"i\" char=\"&#xD83D;&#xDE00;\">", "\xF0\x9F\x98\x80"},
               {"<img src=\"i\" char=\"a&#128512;b\">", "a|\xF0\x9F\x98\x80|b"}};
  for (const Case &c : cases) {
    QdParagraph *back = ReadHtml(c.html);
    EXPECT_EQ(Texts(back), c.runs) << c.html;
    EXPECT_EQ(Ascii(BlockAt(back, 0)->getImageSource()), "i") << c.html;
  }
  QdParagraph *ring = nullptr;
  Add(&ring, {{u"a", nullptr},
              {u"\U0001F600", [](QdBlock *b) { b->setImageSource(QdSTR("i")); }},
              {u"b", nullptr}});
  const std::string html = Html(Keep(ring));
  EXPECT_EQ(html, "<p>a<img src=\"i\" char=\"&#128512;\">b</p>");
  // The check runs the other way too: what the writer makes of such an image reads back as the
  // same runs.
  EXPECT_EQ(StyledDump(ReadHtml(html), false), StyledDump(ring, false));
}

TEST_F(HtmlFormat, StyledParagraphsSurviveARoundTrip) {
  QdParagraph *ring = nullptr;
  Add(&ring,
      {{u"plain ", nullptr},
       {u"red", [](QdBlock *b) {
          const QdColor c = {0xFFFF, 0, 0};
          b->setForeColor(&c);
        }},
       {u" \u03B1\u00E9 & <", Style(0x157)}},
      [](QdParagraph *p) {
        p->setTextAlign(2);
        p->setSpaceAbove(4);
        p->setMetadata(QdSTR("p\"m"));
      });
  Add(&ring, {{u"one", Link("http://x/?a=1&b=2", true)}},
      [](QdParagraph *p) { p->setListStyle(kQdListStyleDecimal); });
  // A deeper list of another kind right after a numbered item makes the writer open a nested list
  // and close both levels before the next paragraph.
  Add(&ring, {{u"two", nullptr}, {u"2", [](QdBlock *b) { b->setTextShift(-4); }}},
      [](QdParagraph *p) {
        p->setListStyle(kQdListStyleSquare);
        p->setListDepth(2);
      });
  Add(&ring, {{u"anchor", Link("a", false)},
              {u"meta", [](QdBlock *b) { b->setMetadata(QdSTR("m&")); }}});
  Keep(ring);
  // Each mode is compared with a dump of the same mode, as the effective form also counts
  // attributes that a run does not set itself.
  for (bool effective : {false, true}) {
    QdParagraph *back = ReadHtml(Html(ring, effective));
    EXPECT_EQ(StyledDump(back, effective), StyledDump(ring, effective)) << Html(ring, effective);
  }
}

}  // namespace
