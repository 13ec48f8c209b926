// RTF: the writer's bytes for documents, escapes, field groups and lists; the reader's
// paragraphs, code pages, \u skipping, fields and errors; its caps on outside input; and
// writer-then-reader round trips.
#include "tests/engine/text/interchange_fixture.h"

namespace {

// The strings expected from Texts put a bar between the runs of a paragraph and a line feed
// between paragraphs.
class RtfFormat : public InterchangeFixture {};

// This is the start of a document that uses one font and black alone. The colour table opens with
// an empty entry, so black has index 1 and text is written with \cf1.
const char kHeader[] =
    "{\\rtf1\\ansi {\\fonttbl{\\f0\\fnil \\fcharset0 DejaVu Sans;}}\n"
    "{\\colortbl;\\red0\\green0\\blue0;}\n";

TEST_F(RtfFormat, WritesAPlainParagraph) {
  // \fs counts half points, so 18 means 9 points.
  EXPECT_EQ(Rtf(Plain({u"Hello"})), std::string(kHeader) + "\\pard \\f0 \\fs18 \\cf1 Hello\n}");
  // The second paragraph repeats \pard but not the font, size and colour: character settings stay
  // in force across \par, and the writer puts out only what changes.
  EXPECT_EQ(Rtf(Plain({u"a", u"b"})),
            std::string(kHeader) + "\\pard \\f0 \\fs18 \\cf1 a\n\\par \\pard b\n}");
}

TEST_F(RtfFormat, EscapesTextAndWritesOtherCharactersAsUnicodeWords) {
  struct Case {
    std::u16string text;
    const char *written;
  } cases[] = {{u"{", "\\'7B"},       {u"}", "\\'7D"},           {u"\\", "\\'5C"},
               {u"\u00E9", "\\'E9"},  {u"\u20AC", "\\'80"},      {u"\u03B1", "\\u945?"},
               {u"e\u0301", "\\'E9"}, {u"a\u000Bb", "a\\line b"}};
  for (const Case &c : cases) {
    const std::string rtf = Rtf(Plain({c.text}));
    EXPECT_NE(rtf.find(std::string("\\cf1 ") + c.written + "\n}"), std::string::npos) << rtf;
  }
}

TEST_F(RtfFormat, WritesLinkAndMetadataFieldsThatCloseBeforeThePlainRun) {
  // Link with true is written as HYPERLINK, with false as ZTANCHOR, and metadata as ZTMETADATA.
  QdParagraph *ring = nullptr;
  Add(&ring, {{u"a", Link("x", true)},
              {u"b", Link("y", false)},
              {u"c", [](QdBlock *b) { b->setMetadata(QdSTR("m")); }},
              {u"d", nullptr}});
  const std::string rtf = Rtf(Keep(ring));
  EXPECT_NE(rtf.find("{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt "), std::string::npos);
  // The two braces after the a close the result group and the field before the next field opens,
  // so fields follow each other and never nest here.
  EXPECT_NE(rtf.find("a}}{\\field{\\*\\fldinst ZTANCHOR \"y\"}{\\fldrslt "), std::string::npos);
  const size_t metadata = rtf.find("b}}{\\field{\\*\\fldinst ZTMETADATA \"m\"}{\\fldrslt ");
  // The position is the start of the next search, so the test must stop here if it was not found.
  ASSERT_NE(metadata, std::string::npos) << rtf;
  EXPECT_NE(rtf.find("c}}", metadata), std::string::npos) << rtf;
  // No brace stands between d and the document's own closing one, so the metadata field was closed
  // before the plain run.
  EXPECT_EQ(rtf.substr(rtf.size() - 3), "d\n}");
}

TEST_F(RtfFormat, QuotesAndBracesInLinksMetadataAndFontNamesKeepTheDocumentsGroups) {
  QdParagraph *ring = nullptr;
  // The link holds a quote, which would end the field's argument, and a backslash and braces,
  // which RTF reads as syntax. The font name adds a semicolon, which would end its font table
  // entry.
  const char *link = "a\"b\\c{d}e;f";
  Add(&ring, {{u"x",
               [&](QdBlock *b) {
                 b->setLinkText(QdSTR(link));
                 b->setMetadata(QdSTR("q\"}"));
                 b->setTextFont(Name("Odd;Font}"));
               }},
              {u"y", nullptr}});
  QdParagraph *back = ReadRtf(Rtf(Keep(ring)));
  ASSERT_EQ(Count(back), 1);
  // A brace written raw would end a group early and change the text or the runs seen here.
  EXPECT_EQ(Texts(back), "x|y");
  QdBlock *x = BlockAt(back, 0);
  EXPECT_EQ(Ascii(x->getLinkText()), link);
  EXPECT_EQ(Ascii(x->getMetadata()), "q\"}");
  QdNameRef font = nullptr;
  ASSERT_TRUE(x->getTextFont(&font));
  EXPECT_EQ(Ascii(QdNameGetString(font)), "Odd;Font}");
  // The run behind the field has no link, so the field ended where it should.
  EXPECT_EQ(BlockAt(back, 1)->getLinkText(), nullptr);
}

TEST_F(RtfFormat, SuperscriptThenPlain) {
  QdParagraph *ring = nullptr;
  // A negative shift raises the text and a positive one lowers it, so -4 is written as \super.
  Add(&ring, {{u"2", [](QdBlock *b) { b->setTextShift(-4); }}, {u"x", nullptr}});
  const std::string rtf = Rtf(Keep(ring));
  EXPECT_NE(rtf.find("\\super \\f0 \\fs18 \\cf1 2\\nosupersub x"), std::string::npos) << rtf;
}

// Switching straight from superscript to subscript, or back, gives the later one.
TEST_F(RtfFormat, SuperscriptAndSubscriptExcludeEachOther) {
  QdParagraph *ring = nullptr;
  Add(&ring, {{u"a", [](QdBlock *b) { b->setTextShift(-4); }},
              {u"b", [](QdBlock *b) { b->setTextShift(4); }},
              {u"c", [](QdBlock *b) { b->setTextShift(-4); }},
              {u"d", nullptr}});
  const std::string rtf = Rtf(Keep(ring));
  // \sub directly replaces \super; \nosupersub appears only when the text returns to the normal
  // line.
  EXPECT_NE(rtf.find("a\\sub b\\super c\\nosupersub d"), std::string::npos) << rtf;
  struct Case {
    const char *rtf;
    int16_t shifts[3];  // 0 for a run without a shift
  } cases[] = {{rtf.c_str(), {-4, 4, -4}},
               {"{\\rtf1 \\up a\\dn b\\up c}", {-4, 4, -4}},
               {"{\\rtf1 \\super a\\sub0 \\b b\\super0 c}", {-4, -4, 0}}};
  for (const Case &c : cases) {
    QdParagraph *back = ReadRtf(c.rtf);
    for (int i = 0; i < 3; i++) {
      QdBlock *block = BlockAt(back, i);
      ASSERT_NE(block, nullptr) << c.rtf << " run " << i;
      // The shift starts at 0 and the getter's result is ignored, so a run without a shift
      // compares as 0.
      int16_t shift = 0;
      block->getTextShift(&shift);
      EXPECT_EQ(shift, c.shifts[i]) << c.rtf << " run " << i;
    }
  }
}

TEST_F(RtfFormat, WritesAListParagraphAtDepthTwo) {
  QdParagraph *ring = nullptr;
  Add(&ring, {{u"item", nullptr}}, [](QdParagraph *p) {
    p->setListStyle(kQdListStyleDecimal);
    p->setListDepth(2);
    p->setListIndent(20);
  });
  const std::string rtf = Rtf(Keep(ring));
  EXPECT_NE(rtf.find("{\\*\\listtable{\\list\n"), std::string::npos) << rtf;
  // Indents are in twips, 20 to the unit: an indent of 20 gives 400, and depth 2 gives 2 x 400 =
  // 800. \ilvl counts from 0, so depth 2 is \ilvl1.
  EXPECT_NE(rtf.find("\\pard \\fi-400 \\li800 \\tx400\\ls1\\ilvl1{\\listtext\\tab"),
            std::string::npos)
      << rtf;
  EXPECT_NE(rtf.find(" 1.\\tab}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("{\\listoverride\\listid1\\listoverridecount0\\ls1}"), std::string::npos);
  // A numbered level's switches are written whole.
  EXPECT_NE(rtf.find("\\levelnfc0\\leveljc0\\levelstartat1\\levelfollow0{\\leveltext\\'02\\'01.;}"),
            std::string::npos)
      << rtf;

  // Read back: the same list style at depth 2, and the label adds no text.
  QdParagraph *back = ReadRtf(rtf);
  ASSERT_EQ(Count(back), 1);
  // The label in the \listtext group is there for readers without list support; taken as text it
  // would show up before "item".
  EXPECT_EQ(Texts(back), "item");
  EXPECT_EQ(back->getListStyle(), kQdListStyleDecimal);
  // The depth index counts from 0, so the depth of 2 set above reads as 1.
  EXPECT_EQ(back->getListDepthIndex(), 1);
  EXPECT_EQ(back->getEffectiveListIndent(), 20);
}

TEST_F(RtfFormat, ListsOfEqualShapeShareOneTableEntry) {
  QdParagraph *ring = nullptr;
  auto bullet = [](QdParagraph *p) { p->setListStyle(kQdListStyleDisc); };
  Add(&ring, {{u"a", nullptr}}, bullet);
  Add(&ring, {{u"gap", nullptr}});
  Add(&ring, {{u"b", nullptr}}, bullet);
  Add(&ring, {{u"c", nullptr}}, [](QdParagraph *p) { p->setListStyle(kQdListStyleDecimal); });
  const std::string rtf = Rtf(Keep(ring));
  // Four paragraphs hold two list shapes, disc and decimal. The second disc list reuses the first
  // one's entry even across the gap, so no third id is written.
  EXPECT_EQ(rtf.find("\\listid3}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\listid2}"), std::string::npos) << rtf;
  QdParagraph *back = ReadRtf(rtf);
  ASSERT_EQ(Count(back), 4);
  EXPECT_EQ(At(back, 2)->getListStyle(), kQdListStyleDisc);
  EXPECT_EQ(At(back, 3)->getListStyle(), kQdListStyleDecimal);
}

TEST_F(RtfFormat, ReadsParagraphsWithoutATrailingEmptyOne) {
  EXPECT_EQ(Texts(ReadRtf("{\\rtf1\\ansi Hello\\par World}")), "Hello\nWorld");
  // A final \par ends the last paragraph and does not open another, so this reads the same as the
  // line above. Between texts, two in a row do leave an empty paragraph.
  EXPECT_EQ(Texts(ReadRtf("{\\rtf1\\ansi Hello\\par World\\par }")), "Hello\nWorld");
  EXPECT_EQ(Texts(ReadRtf("{\\rtf1 a\\par\\par b}")), "a\n\nb");
  EXPECT_EQ(Texts(ReadRtf("{\\rtf1 a\\line b}")), "a\nb");
  // Empty input still yields one paragraph, so callers get a ring to work with.
  EXPECT_EQ(Count(ReadRtf("")), 1);
}

// A range that ends at the start of a paragraph, or a last paragraph without text, ends with a
// break the reader keeps.
TEST_F(RtfFormat, ARangeEndingAtAParagraphStartKeepsItsLastBreak) {
  // Offsets run through the ring with one position for each break: "one" is 0 to 3, its break is
  // at 3, "two" starts at 4 and "three" at 8. So 3 to 4 is a break alone, and 0 to 8 ends with
  // one.
  QdParagraph *ring = Plain({u"one", u"two", u"three"});
  struct Case {
    int32_t start, end;
    const char *texts;
  } cases[] = {{0, 8, "one\ntwo\n"},
               {3, 4, "\n"},
               {4, 8, "two\n"},
               {0, 5, "one\nt"},
               {0, INT32_MAX, "one\ntwo\nthree"}};
  for (const Case &c : cases) {
    std::string rtf;
    ASSERT_TRUE(QdTextExportRtf(ring, c.start, c.end, &rtf));
    EXPECT_EQ(Texts(ReadRtf(rtf)), c.texts) << rtf;
  }
  EXPECT_EQ(Texts(ReadRtf(Rtf(Plain({u"a", u""})))), "a\n");
}

// The font's charset decides what a byte means: E9 is é in the ANSI page but a Cyrillic letter
// under charset 204. Text in a font of unknown charset 99 is dropped, plain x included. Under
// charsets 128 and 130 two bytes form one character, so the reader must hold the first until the
// second arrives.
TEST_F(RtfFormat, ReadsCodePageBytes) {
  struct Case {
    const char *rtf;
    std::u16string text;
  } cases[] = {
      {"{\\rtf1\\ansi \\'e9}", u"\u00E9"},
      {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 Cyr;}}\\f0 \\'e9}", u"\u0439"},
      {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset99 Odd;}}\\f0 \\'e9x}", u""},
      {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset2 Symbol;}}\\f0 a}", u"\u03B1"},
      {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 J;}}\\f0 \\'82\\'a0}", u"\u3042"},
      {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset130 K;}}\\f0 \\'88\\'61}", u"\uAC00"},
      {"{\\rtf1\\mac \\'8e}", u"\u00E9"},
  };
  for (const Case &c : cases) {
    QdParagraph *back = ReadRtf(c.rtf);
    // The buffer takes its size from the paragraph before the characters are copied into it, and
    // the comparison is made on UTF-16 units.
    std::u16string text(size_t(back->getTextLength()), u'\0');
    QdStringGetChars(back->getText(), QdRangeMake(0, uint32_t(text.size())), text.data());
    EXPECT_EQ(text, c.text) << c.rtf;
  }
}

TEST_F(RtfFormat, UnicodeWordsSkipTheirReplacement) {
  EXPECT_EQ(Texts(ReadRtf("{\\rtf1 \\u8364?x}")),
            "\u20AC"
            "x");
  EXPECT_EQ(Texts(ReadRtf("{\\rtf1\\uc2 \\u8364??x}")),
            "\u20AC"
            "x");
  EXPECT_EQ(Texts(ReadRtf("{\\rtf1\\uc2 {\\u8364?}x}")),
            "\u20AC"
            "x");
  // The parameter is a signed 16-bit number: 65536 - 3913 = 61623, which is F0B7.
  EXPECT_EQ(Texts(ReadRtf("{\\rtf1 \\u-3913?}")), "\uF0B7");

  // In a font name, as the writer puts a name the code page cannot hold.
  QdAutoRef<QdNameRef> name;
  ASSERT_TRUE(QdNameCreate(Text(u"MS \u660E\u671D"), &name));
  QdParagraph *ring = nullptr;
  Add(&ring, {{u"x", [&](QdBlock *b) { b->setTextFont(name); }}});
  const std::string rtf = Rtf(Keep(ring));
  // 26126 and 26397 are the code points 660E and 671D in decimal, each with its own ? to skip. The
  // semicolon then ends the font's entry.
  EXPECT_NE(rtf.find("MS \\u26126?\\u26397?;"), std::string::npos) << rtf;
  QdNameRef font = nullptr;
  ASSERT_TRUE(BlockAt(ReadRtf(rtf), 0)->getTextFont(&font));
  EXPECT_EQ(Utf8(QdNameGetString(font)), "MS \u660E\u671D");
  // In the bullet text of old-style numbering, where the replacement would choose another bullet.
  EXPECT_EQ(ReadRtf("{\\rtf1{\\*\\pn\\pnlvlblt{\\pntxtb\\u9642 ?}}x}")->getListStyle(),
            kQdListStyleSquare);
}

TEST_F(RtfFormat, ReadsFieldsAndCharacterSwitches) {
  // A single space after a control word is its delimiter and no text. Of the two after \b0 one
  // remains, at the start of " plain ", while the space after the field group is text and makes a
  // run of its own.
  QdParagraph *back = ReadRtf(
      "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}} \\b bold\\b0  plain "
      "\\super up\\nosupersub  down}");
  EXPECT_EQ(Texts(back), "link| |bold| plain |up| down");
  QdBlock *link = BlockAt(back, 0);
  EXPECT_EQ(Ascii(link->getLinkText()), "x");
  uint16_t style = 0;
  ASSERT_TRUE(link->getTextStyle(&style));
  // The reader sets the link bit in the style besides storing the target.
  EXPECT_TRUE(style & kQdTextStyleLinkBit);
  ASSERT_TRUE(BlockAt(back, 2)->getTextStyle(&style));
  EXPECT_EQ(QdTextStyleGetWeight(style), 7);
  int16_t shift = 0;
  ASSERT_TRUE(BlockAt(back, 4)->getTextShift(&shift));
  EXPECT_EQ(shift, -4);
  // After \nosupersub the run has no shift at all, which is not the same as a stored shift of 0.
  EXPECT_FALSE(BlockAt(back, 5)->getTextShift(&shift));
}

TEST_F(RtfFormat, ErrorsStopTheReaderAndKeepWhatWasRead) {
  // The a stands before the fault in each input, so it shows that text read before the error is
  // kept. The long control word has 32 letters and the long parameter 20 digits.
  struct Case {
    const char *rtf;
    QdRtfError error;
  } cases[] = {
      {"{\\rtf1 a}}", kQdRtfErrorUnbalanced},
      {"{\\rtf1 a\\'g0}", kQdRtfErrorBadHex},
      {"{\\rtf1 a\\", kQdRtfErrorEndInControlWord},
      {"{\\rtf1 a\\abcdefghijklmnopqrstuvwxyzabcdef}", kQdRtfErrorControlWordTooLong},
      {"{\\rtf1 a\\fs12345678901234567890}", kQdRtfErrorParameterTooLong},
  };
  for (const Case &c : cases) {
    QdRtfError error = kQdRtfErrorNone;
    QdParagraph *back = ReadRtf(c.rtf, &error);
    EXPECT_EQ(error, c.error) << c.rtf;
    EXPECT_EQ(Texts(back), "a") << c.rtf;
  }
  std::string deep = "{\\rtf1 a";
  // The groups are never closed, so the input would also end unbalanced; the depth limit has to
  // report first, and long before 100000 levels.
  for (int i = 0; i < 100000; i++) deep += '{';
  QdRtfError error = kQdRtfErrorNone;
  EXPECT_EQ(Texts(ReadRtf(deep, &error)), "a");
  EXPECT_EQ(error, kQdRtfErrorTooDeep);
}

TEST_F(RtfFormat, OutsideInputIsCapped) {
  // \bin never reads past the end; colour indices outside the table give no colour; huge
  // parameters are clamped before they are used.
  EXPECT_EQ(Texts(ReadRtf("{\\rtf1 a\\bin99999999999 bc")), "abc");
  QdParagraph *back = ReadRtf(
      "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf7 a\\cb-3 b\\chcbpat9999999 c"
      "\\highlight2 d\\cf1\\fs-99999999999 e\\fi-9999999999999 \\li99999999999 \\par}");
  // Indices 7, -3, 9999999 and 2 are all outside a table that ends at 1, so a to d get no colour
  // and form one run. \cf1 is valid and starts the second run at e.
  ASSERT_EQ(Texts(back), "abcd|e");
  QdColor color;
  EXPECT_FALSE(BlockAt(back, 0)->getForeColor(&color));
  EXPECT_FALSE(BlockAt(back, 0)->getBackColor(&color));
  ASSERT_TRUE(BlockAt(back, 1)->getForeColor(&color));
  // The table's 8-bit 255 becomes the full 16-bit value FFFF.
  EXPECT_EQ(color.red, 0xFFFF);
  uint16_t size = 0;
  // A negative font size sets no size on the run.
  EXPECT_FALSE(BlockAt(back, 1)->getTextSize(&size));
}

TEST_F(RtfFormat, StyledParagraphsSurviveARoundTrip) {
  QdParagraph *ring = nullptr;
  auto red = [](QdBlock *b) {
    const QdColor c = {0xFFFF, 0, 0};
    b->setForeColor(&c);
    const QdColor y = {0xFFFF, 0xFFFF, 0};
    b->setBackColor(&y);
  };
  Add(&ring, {{u"plain ", nullptr}, {u"red", red}, {u" \u03B1\u00E9", Style(0x157)}},
      [](QdParagraph *p) { p->setTextAlign(1); });
  // The address contains quotes, which have to be escaped inside the field's quoted argument and
  // restored by the reader.
  Add(&ring, {{u"one", Link("http://x/?a=1&b=\"2\"", true)}},
      [](QdParagraph *p) { p->setListStyle(kQdListStyleDecimal); });
  Add(&ring, {{u"two", nullptr}, {u"2", [](QdBlock *b) { b->setTextShift(-4); }}},
      [](QdParagraph *p) {
        p->setListStyle(kQdListStyleSquare);
        p->setListDepth(2);
      });
  // An anchor and metadata stand side by side here, so one field has to close before the next
  // begins.
  Add(&ring,
      {{u"anchor", Link("a", false)}, {u"meta", [](QdBlock *b) { b->setMetadata(QdSTR("m")); }}});
  Keep(ring);
  QdParagraph *back = ReadRtf(Rtf(ring));
  // The source's own dump is the expected value, so the test can only notice the loss of
  // attributes that StyledDump prints.
  EXPECT_EQ(StyledDump(back, true), StyledDump(ring, true));
}

}  // namespace
