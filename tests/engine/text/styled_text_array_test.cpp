// Styled-text arrays: the reader's shapes (sequences, bare runs, line feeds, stand-in keys,
// skipped entries, nesting and its cap, style keys) and the writer's plain, formatted and
// effective forms, with a round trip.
#include "tests/engine/text/interchange_fixture.h"

namespace {

// Builds script arrays by hand, reads them into paragraphs, and compares paragraphs written back
// as arrays with expected strings. Obj and Seq make the input, with named keys and with indices
// from 1, and Read hands it to the styled-text reader for the fixture's field_. In the other
// direction QdTextExportStyledText fills an array, which Get and At pick apart and Dump turns into
// one string. Rings that a test reads or builds with Add go through Keep. A test that needs soft
// line breaks has to open and lay out its paragraph before exporting.
class StyledText : public InterchangeFixture {
 protected:
  using Pair = std::pair<const char *, QdValueRef>;
  // Nested Obj and Seq results are temporaries of the caller's expression, so the array built here
  // has to hold its values by itself once that expression ends.
  static QdAutoRef<QdArrayRef> Obj(std::initializer_list<Pair> pairs) {
    QdAutoRef<QdArrayRef> array;
    EXPECT_TRUE(QdArrayCreateMutable(&array));
    for (const Pair &pair : pairs)
      EXPECT_TRUE(QdArrayStoreValue(array, false, Name(pair.first), pair.second));
    return array;
  }
  static QdAutoRef<QdArrayRef> Seq(std::initializer_list<QdValueRef> values) {
    QdAutoRef<QdArrayRef> array;
    EXPECT_TRUE(QdArrayCreateMutable(&array));
    int32_t index = 1;
    for (QdValueRef value : values) EXPECT_TRUE(QdArrayStoreValueAtIndex(array, index++, value));
    return array;
  }
  // Null is passed on without Keep, which lets a test tell an array with no paragraphs in it from
  // one with empty paragraphs.
  QdParagraph *Read(QdArrayRef array) {
    QdParagraph *paragraphs = QdFieldParagraphsFromStyledText(&field_, array);
    return paragraphs != nullptr ? Keep(paragraphs) : nullptr;
  }
  // The fetch result isn't checked, so value starts at null. The reference comes back without a
  // QdAutoRef: keep the outer array alive while using it.
  static QdValueRef Get(QdValueRef array, const char *key) {
    QdValueRef value = nullptr;
    QdArrayFetchValue(static_cast<QdArrayRef>(array), false, Name(key), &value);
    return value;
  }
  static QdValueRef At(QdValueRef array, int32_t index) {
    QdValueRef value = nullptr;
    QdArrayFetchValueAtIndex(static_cast<QdArrayRef>(array), index, &value);
    return value;
  }
};

TEST_F(StyledText, ReadsTheShapesOfArrays) {
  // Two named keys, but neither text, runs nor a sequence: there is nothing to read, and the
  // result is null rather than an empty paragraph.
  EXPECT_EQ(Read(Obj({{"a", QdSTR("x")}, {"b", QdSTR("y")}})), nullptr);

  // Entries with text but no runs are bare runs. Neighbours share one paragraph, here as two
  // blocks because only the second is bold.
  QdParagraph *bare = Read(Seq({Obj({{"text", QdSTR("x")}}),
                                Obj({{"text", QdSTR("y")},
                                     {"style", Obj({{"textStyle", QdSTR("bold")}})}})}));
  EXPECT_EQ(Texts(bare), "x|y");

  // A string under runs drops the entry, while an empty runs array still makes an empty paragraph.
  // In the third entry the empty text gives way to unicodeText. Three entries thus leave two
  // paragraphs.
  QdParagraph *skipped = Read(Seq({Obj({{"runs", QdSTR("abc")}}), Obj({{"runs", kQdEmptyArray}}),
                                   Obj({{"text", kQdEmptyString},
                                        {"unicodeText", QdSTR("u")}})}));
  EXPECT_EQ(Count(skipped), 2);
  EXPECT_EQ(Texts(skipped), "\nu");

  // Nested sequences of paragraphs are flattened.
  QdParagraph *nested = Read(Seq(
      {Seq({Obj({{"runs", Seq({Obj({{"text", QdSTR("a")}})})}})}),
       Obj({{"runs", Seq({Obj({{"text", QdSTR("b")}}), Seq({Obj({{"text", QdSTR("c")}})})})}})}));
  EXPECT_EQ(Texts(nested), "a\nbc");
}

TEST_F(StyledText, ALineFeedStartsAParagraphLikeThePreviousOne) {
  QdParagraph *read = Read(Seq({Obj({{"style", Obj({{"listStyle", QdSTR("decimal")},
                                                    {"listIndex", QdSTR("3")}})},
                                     {"metadata", QdSTR("pm")},
                                     {"runs", Seq({Obj({{"text", QdSTR("x\ny")}})})}})}));
  ASSERT_EQ(Texts(read), "x\ny");
  EXPECT_EQ(read->getListIndex(), 3);
  EXPECT_EQ(Ascii(read->getMetadata()), "pm");
  QdParagraph *second = read->next();
  EXPECT_EQ(second->getListStyle(), kQdListStyleDecimal);
  // The list style carries over to the new paragraph but the explicit index 3 does not; a copied
  // index would restart the numbering at 3 again.
  EXPECT_FALSE(second->hasAttribute(kQdParagraphHasListIndex));
}

TEST_F(StyledText, AppliesRunStyleKeys) {
  QdParagraph *read = Read(Seq({Obj({{"text", QdSTR("x")},
                                     {"metadata", QdSTR("rm")},
                                     {"style", Obj({{"textColor", QdSTR("255,0,0")},
                                                    {"backgroundColor", QdSTR("0,0,255")},
                                                    {"textFont", QdSTR("Serif,bold")},
                                                    {"textSize", QdSTR("14")},
                                                    {"textShift", QdSTR("-3.7")},
                                                    {"textStyle", QdSTR("bold,italic")},
                                                    {"linkText", QdSTR("l")},
                                                    {"imageSource", QdSTR("img")}})}}),
                                Obj({{"text", QdSTR("y")},
                                     {"style", Obj({{"textStyle", QdSTR("nonsense")},
                                                    {"textSize", kQdEmptyString}})}})}));
  QdBlock *x = BlockAt(read, 0);
  ASSERT_NE(x, nullptr);
  QdColor color;
  ASSERT_TRUE(x->getForeColor(&color));
  // Colour parts are given from 0 to 255 and kept in 16 bits, so 255 becomes 0xFFFF.
  EXPECT_EQ(color.red, 0xFFFF);
  ASSERT_TRUE(x->getBackColor(&color));
  EXPECT_EQ(color.blue, 0xFFFF);
  QdNameRef font = nullptr;
  ASSERT_TRUE(x->getTextFont(&font));
  EXPECT_EQ(Ascii(QdNameGetString(font)), "Serif");
  uint16_t size = 0, style = 0;
  int16_t shift = 0;
  EXPECT_TRUE(x->getTextSize(&size) && size == 14);
  // The fraction is cut towards zero: -3.7 gives -3, not -4.
  EXPECT_TRUE(x->getTextShift(&shift) && shift == -3);
  // Plain is 0x55; bold turns the lowest nibble into 7 and italic adds 0x100, which makes 0x157.
  EXPECT_TRUE(x->getTextStyle(&style) && style == 0x157);
  EXPECT_EQ(Ascii(x->getLinkText()), "l");
  EXPECT_EQ(Ascii(x->getImageSource()), "img");
  EXPECT_EQ(Ascii(x->getMetadata()), "rm");
  QdBlock *y = BlockAt(read, 1);
  ASSERT_NE(y, nullptr);
  // An unknown style name and an empty size leave their attributes unset instead of storing a
  // default.
  EXPECT_FALSE(y->getTextStyle(&style));
  EXPECT_FALSE(y->getTextSize(&size));
}

TEST_F(StyledText, NestingDeeperThanTheCapIsSkipped) {
  QdAutoRef<QdArrayRef> deep = Seq({Obj({{"text", QdSTR("deep")}})});
  // Each pass wraps the previous array in one more sequence, 2000 levels in all. The new array is
  // complete before the assignment lets go of the old reference.
  for (int i = 0; i < 2000; i++) deep = Seq({deep.get()});
  QdParagraph *read = Read(Seq({Seq({Seq({Obj({{"text", QdSTR("shallow")}})})}), deep.get()}));
  EXPECT_EQ(Texts(read), "shallow");
}

TEST_F(StyledText, WritesPlainFormattedAndEffectiveForms) {
  QdParagraph *ring = nullptr;
  // The metadata on b keeps it apart from a, so the export has two runs although neither has a
  // style.
  Add(&ring, {{u"a", nullptr}, {u"b", [](QdBlock *b) { b->setMetadata(QdSTR("m")); }}},
      [](QdParagraph *p) {
        p->setListStyle(kQdListStyleCircle);
        p->setMetadata(QdSTR("pm"));
      });
  Add(&ring, {{u"plain", nullptr}});
  Keep(ring);
  EXPECT_EQ(StyledDump(ring, false),
            "{1:{metadata:pm;runs:{1:{text:a;};2:{metadata:m;text:b;};};"
            "style:{listDepth:1;listStyle:circle;};};"
            "2:{runs:{1:{text:plain;};};};}");

  QdAutoRef<QdArrayRef> effective;
  // Positions 0 to 5 span the five letters of "plain". The last flag asks for effective values, so
  // attributes nobody set are written too, with the values in force.
  ASSERT_TRUE(QdTextExportStyledText(ring->next(), 0, 5, false, true, &effective));
  EXPECT_EQ(Dump(Get(At(effective, 1), "style")),
            "{borderColor:0,0,0;borderWidth:0;dontWrap:false;firstIndent:0;hGrid:false;"
            "hidden:false;leftIndent:0;padding:0;rightIndent:0;spaceAbove:0;spaceBelow:0;"
            "tabAlign:;tabStops:;textAlign:left;vGrid:false;}");
  EXPECT_EQ(Dump(Get(At(Get(At(effective, 1), "runs"), 1), "style")),
            "{textColor:0,0,0;textFont:DejaVu Sans;textSize:12;textStyle:plain;}");

  // Formatted: each soft line break ends its run in a vertical tab.
  field_.contentWidth = 60;
  QdParagraph *wrapped = Plain({u"aaaa bbbb cccc"});
  // Lines exist only after layout, which needs the opened paragraph and the narrow contentWidth
  // set above. Without them there would be no soft breaks to export.
  wrapped->open(field_.font);
  wrapped->layout(true, false);
  ASSERT_EQ(wrapped->countLines(), 3);
  QdAutoRef<QdArrayRef> formatted;
  ASSERT_TRUE(QdTextExportStyledText(wrapped, 0, 14, true, false, &formatted));
  EXPECT_EQ(Dump(Get(At(formatted, 1), "runs")),
            "{1:{text:aaaa \v;};2:{text:bbbb \v;};3:{text:cccc;};}");
  wrapped->close();
}

TEST_F(StyledText, ParagraphsSurviveARoundTrip) {
  QdParagraph *ring = nullptr;
  Add(&ring, {{u"x", Style(0x157)}, {u"\u03B1", Link("l", true)}}, [](QdParagraph *p) {
    p->setTextAlign(3);
    p->setTabStops(std::vector<uint16_t>{10, 30});
    p->setHGrid(true);
  });
  Add(&ring, {{u"y", [](QdBlock *b) { b->setTextShift(2); }}},
      [](QdParagraph *p) { p->setListStyle(kQdListStyleLowerRoman); });
  Keep(ring);
  QdAutoRef<QdArrayRef> array;
  ASSERT_TRUE(QdTextExportStyledText(ring, 0, INT32_MAX, false, false,
                                     &array));
  // The array read back is written again and the two written forms are compared, which covers both
  // directions without listing the expected text.
  EXPECT_EQ(StyledDump(Read(array), false), Dump(array));
}

}  // namespace
