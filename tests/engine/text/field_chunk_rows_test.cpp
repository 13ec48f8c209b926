// Properties of chunks of a field's text through scripts: the chunk as plain, labelled,
// UTF-16, RTF, HTML and styled text, read and replaced; where a chunk stands (character and
// line index, the formatted rows, zero while the field is closed); and the paragraph rows with
// their effective forms, the list rules and the lines a range reaches.
#include <gtest/gtest.h>

#include "tests/engine/text/card_field_fixture.h"

namespace {

class FieldChunkRows : public CardFieldTest {
 protected:
  void SetUp() override {
    CardFieldTest::SetUp();
    // Text is measured in a real font.
    ASSERT_TRUE(QdGPlatformInitialize());
    // The field is closed while its font and rectangle change and opened again afterwards, so that
    // it opens with the new values.
    field_->close();
    QdObjectSetOwnFont(field_, QdNAME("DejaVu Sans"), 0x55, 12);
    field_->rect = {10, 10, 300, 200};
    field_->open();
    Set("one two\nthree four\nfive six");
  }
  // A test may leave the field closed; it is opened again so that the base fixture gets it in the
  // state it set up.
  void TearDown() override {
    if (!field_->isOpen()) field_->open();
    CardFieldTest::TearDown();
  }
  // The text goes straight to the field and not through a script literal, so "\n" in the argument
  // is a real line break.
  void Set(const char *text) {
    QdAutoRef<QdStringRef> string;
    ASSERT_TRUE(QdStringCreateWithCString(text, &string));
    ASSERT_TRUE(field_->setText(0, string, false));
  }
  std::string Get(const std::string &expression) { return Run("put " + expression + " into gOut"); }
};

struct Case {
  const char *script;
  const char *expected;
};

TEST_F(FieldChunkRows, PositionRowsCountCharactersAndParagraphs) {
  const Case cases[] = {
      {"the charIndex of char 1 of field 1", "1"},
      {"the charIndex of word 2 of field 1", "5"},
      {"the charIndex of word 1 of line 2 of field 1", "9"},
      {"the lineIndex of char 1 of field 1", "1"},
      {"the lineIndex of word 2 of line 3 of field 1", "3"},
      {"the lineIndex of char 3 to 12 of field 1", "1"},
  };
  for (const Case &c : cases) EXPECT_EQ(Get(c.script), c.expected) << c.script;
}

TEST_F(FieldChunkRows, FormattedRowsFollowTheLinesAndAreZeroWhileClosed) {
  // Line 2 starts where line 1 ends, and the rectangle is the four rows.
  const int top1 = std::stoi(Get("the formattedTop of line 1 of field 1"));
  const int height1 = std::stoi(Get("the formattedHeight of line 1 of field 1"));
  EXPECT_GT(height1, 0);
  // Lines are stacked without a gap, so a line's top is the top above it plus that line's height,
  // and the heights of a range of lines add up.
  EXPECT_EQ(std::stoi(Get("the formattedTop of line 2 of field 1")), top1 + height1);
  EXPECT_EQ(std::stoi(Get("the formattedHeight of line 1 to 2 of field 1")),
            height1 + std::stoi(Get("the formattedHeight of line 2 of field 1")));
  const int left1 = std::stoi(Get("the formattedLeft of word 1 of field 1"));
  const int width1 = std::stoi(Get("the formattedWidth of word 1 of field 1"));
  EXPECT_GT(width1, 0);
  // Strictly greater, because the space between the words belongs to neither of them.
  EXPECT_GT(std::stoi(Get("the formattedLeft of word 2 of field 1")), left1 + width1);
  EXPECT_EQ(std::stoi(Get("the formattedLeft of line 1 of field 1")), left1);
  // The rectangle reads left, top, right, bottom, so the last two are sums and not the width and
  // height. A word is as high as its line.
  EXPECT_EQ(Get("the formattedRect of word 1 of field 1"),
            std::to_string(left1) + "," + std::to_string(top1) + "," +
                std::to_string(left1 + width1) + "," + std::to_string(top1 + height1));
  // The text starts inside the field.
  EXPECT_GE(left1, field_->rect.x);
  EXPECT_GE(top1, field_->rect.y);

  // From here on the field has no layout, and the formatted rows give zeros instead of an error or
  // old positions.
  field_->close();
  const Case closed[] = {
      {"the formattedRect of word 1 of field 1", "0,0,0,0"},
      {"the formattedTop of line 2 of field 1", "0"},
      {"the formattedLeft of word 2 of field 1", "0"},
      {"the formattedWidth of line 1 of field 1", "0"},
      {"the formattedHeight of line 1 of field 1", "0"},
      // The indexes need no layout.
      {"the charIndex of word 1 of line 3 of field 1", "20"},
  };
  for (const Case &c : closed) EXPECT_EQ(Get(c.script), c.expected) << c.script;
}

TEST_F(FieldChunkRows, TextRowsReadAndReplaceTheChunk) {
  const Case reads[] = {
      {"the text of word 2 of field 1", "two"},
      {"the text of char 5 to 11 of field 1", "two\nthr"},
      {"the plainText of line 3 of field 1", "five six"},
      {"the formattedText of word 1 of line 2 of field 1", "three"},
      {"the htmlText of word 2 of field 1", "<p>two</p>"},
      {"the number of lines of the keys of the styledText of line 2 to 3 of field 1", "2"},
      {"textDecode(the unicodeText of word 4 of field 1, \"UTF-16\")", "four"},
      {"char 1 to 6 of the rtfText of word 1 of field 1", "{\\rtf1"},
  };
  for (const Case &c : reads) EXPECT_EQ(Get(c.script), c.expected) << c.script;

  EXPECT_EQ(Run("put the styledText of line 2 to 3 of field 1 into tStyled\n"
                "put tStyled[2][\"runs\"][1][\"text\"] into gOut"),
            "five six");
  EXPECT_EQ(Run("set the text of word 2 of field 1 to \"2\"\nput field 1 into gOut"),
            "one 2\nthree four\nfive six");
  EXPECT_EQ(Run("set the unicodeText of word 1 of field 1 to textEncode(\"1\", \"UTF-16\")\n"
                "put line 1 of field 1 into gOut"),
            "1 2");
  // HTML without a paragraph tag goes into the line and adds no break, so the later scripts can
  // still count on three lines.
  EXPECT_EQ(Run("set the htmlText of word 2 of line 2 of field 1 to \"<b>IV</b>\"\n"
                "put line 2 of field 1 & \"/\" & the textStyle of word 2 of line 2 of field 1 "
                "into gOut"),
            "three IV/bold");
  // A styled range goes into another place with its style.
  EXPECT_EQ(Run("set the styledText of word 1 of line 3 of field 1 to "
                "the styledText of word 2 of line 2 of field 1\n"
                "put line 3 of field 1 & \"/\" & the textStyle of word 1 of line 3 of field 1 "
                "into gOut"),
            "IV six/bold");
  // Only "six" is replaced. Character -1 is the last one of the field, the new "6", and it carries
  // the italic from the RTF.
  EXPECT_EQ(Run("set the rtfText of word 2 of line 3 of field 1 to "
                "\"{\\rtf1\\ansi \\i 6\\i0}\"\n"
                "put line 3 of field 1 & \"/\" & the textStyle of char -1 of field 1 into gOut"),
            "IV 6/italic");
  // Paragraphs a reader makes split the chunk's paragraph.
  EXPECT_EQ(Run("set the htmlText of word 1 of field 1 to \"<p>a</p><p>b</p>\"\n"
                "put field 1 into gOut"),
            "a\nb 2\nthree IV\nIV 6");
}

TEST_F(FieldChunkRows, HtmlTextIsRefusedWhileImagesLoad) {
  field_->state |= kQdFieldStateImporting;
  EXPECT_EQ(Run("set the htmlText of word 1 of field 1 to \"<p>x</p>\"\n"
                "put the result & \"/\" & line 1 of field 1 into gOut"),
            "can't set HTMLtext while images are loading/one two");
  // Only this bit is taken out; the field's other state bits stay as they are.
  field_->state &= ~kQdFieldStateImporting;
}

// Line 2 is its characters without the break; a range reaching past the break takes in the next
// paragraph too when set, but not when read.
TEST_F(FieldChunkRows, AParagraphRangeEndingAfterABreakSetsTheNextParagraph) {
  EXPECT_EQ(Run("set the textAlign of line 2 of field 1 to \"center\"\n"
                "put the textAlign of line 1 of field 1 & \"/\" & the textAlign of line 2 of "
                "field 1 & \"/\" & the textAlign of line 3 of field 1 into gOut"),
            "/center/");
  EXPECT_EQ(Run("set the textAlign of char 9 to 19 of field 1 to \"right\"\n"
                "put the textAlign of line 2 of field 1 & \"/\" & the textAlign of line 3 of "
                "field 1 & \"/\" & the textAlign of char 9 to 19 of field 1 into gOut"),
            "right/right/right");
  const Case reads[] = {
      {"the textAlign of line 1 to 2 of field 1", "mixed"},
      {"the effective textAlign of line 1 of field 1", "left"},
      {"the effective textAlign of line 2 to 3 of field 1", "right"},
  };
  for (const Case &c : reads) EXPECT_EQ(Get(c.script), c.expected) << c.script;
  EXPECT_EQ(Run("set the textAlign of line 2 to 3 of field 1 to empty\n"
                "put the textAlign of line 2 to 3 of field 1 into gOut"),
            "");
  EXPECT_EQ(field_->paragraphs->next()->getAttributes(), nullptr);
}

TEST_F(FieldChunkRows, ListDepthsAndIndentsFollowTheListRules) {
  EXPECT_EQ(FirstError("set the listDepth of line 1 of field 1 to 0"), "453");
  EXPECT_EQ(FirstError("set the listDepth of line 1 of field 1 to 17"), "453");
  EXPECT_EQ(Get("the listStyle of line 1 of field 1"), "");
  // A depth on a plain paragraph makes it a disc list.
  EXPECT_EQ(Run("set the listDepth of line 3 of field 1 to 2\n"
                "put the listStyle of line 3 of field 1 && the listDepth of line 3 of field 1 "
                "into gOut"),
            "disc 2");
  EXPECT_EQ(Get("the listDepth of line 2 to 3 of field 1"), "mixed");
  // listIndent takes the first indent's place.
  EXPECT_EQ(Run("set the firstIndent of line 1 of field 1 to 20\n"
                "put the firstIndent of line 1 of field 1 into gOut"),
            "20");
  // The indent of 30 removes the first indent of 20 and also makes the plain paragraph a disc
  // list.
  EXPECT_EQ(Run("set the listIndent of line 1 of field 1 to 30\n"
                "put the firstIndent of line 1 of field 1 & \"/\" & the listIndent of line 1 "
                "of field 1 & \"/\" & the listStyle of line 1 of field 1 into gOut"),
            "/30/disc");
  EXPECT_EQ(Run("set the listStyle of line 2 of field 1 to \"decimal\"\n"
                "set the listIndex of line 2 of field 1 to 7\n"
                "put the plainText of line 2 of field 1 & \"/\" & the listIndex of line 2 of "
                "field 1 & \"/\" & the listIndex of line 3 of field 1 into gOut"),
            "7.\tthree four/7/");
}

TEST_F(FieldChunkRows, TabListsConvertStopsAndWidths) {
  const Case cases[] = {
      {"set the tabStops of line 1 of field 1 to \"10,20,5\"\n"
       "put the tabStops of line 1 of field 1 & \"/\" & the tabWidths of line 1 of field 1 "
       "into gOut",
       "10,20,25/10,10,5"},
      {"set the tabWidths of line 2 of field 1 to \"10,20,5\"\n"
       "put the tabStops of line 2 of field 1 into gOut",
       "10,30,35"},
      {"put the tabStops of line 1 to 2 of field 1 into gOut", "mixed"},
      {"set the tabStops of line 1 of field 1 to empty\n"
       "put the tabStops of line 1 of field 1 into gOut",
       ""},
      {"set the tabStops of field 1 to 40\nput the effective tabStops of line 1 of field 1 into "
       "gOut",
       "40"},
      {"set the tabAlign of line 3 of field 1 to \"center,right\"\n"
       "put the tabAlign of line 3 of field 1 & \"/\" & the tabAlign of line 1 of field 1 "
       "into gOut",
       "center,right/"},
  };
  for (const Case &c : cases) EXPECT_EQ(Run(c.script), c.expected) << c.script;
  // 70000 does not fit the 16 bits of a stop, and it is refused, not cut down.
  EXPECT_EQ(FirstError("set the tabStops of line 1 of field 1 to 70000"), "453");
}

// Each row set on line 2, then read on line 2 and (plain and effective) on line 1.
TEST_F(FieldChunkRows, ParagraphRowsStoreTheirValuesWithEffectiveForms) {
  struct Row {
    const char *property, *value, *read, *otherLine, *effectiveOtherLine;
  } rows[] = {
      {"firstIndent", "15", "15", "", "0"},      {"listIndex", "4", "4", "", "0"},
      {"spaceAbove", "4", "4", "", "0"},         {"spaceBelow", "40000", "32767", "", "0"},
      {"leftIndent", "-12", "-12", "", "0"},     {"rightIndent", "9", "9", "", "0"},
      {"borderWidth", "2", "2", "", "0"},        {"padding", "3", "3", "", "0"},
      {"hGrid", "true", "true", "", "false"},    {"vGrid", "true", "true", "", "false"},
      {"dontWrap", "true", "true", "", "false"},
  };
  for (const Row &row : rows) {
    const std::string p = row.property;
    // The value goes into the script without quotes, so the table can hold only numbers and true
    // or false.
    EXPECT_EQ(Run("set the " + p + " of line 2 of field 1 to " + row.value + "\n" + "put the " + p +
                  " of line 2 of field 1 & \"/\" & the " + p +
                  " of line 1 of field 1 & \"/\" & the effective " + p +
                  " of line 1 of field 1 into gOut"),
              std::string(row.read) + "/" + row.otherLine + "/" + row.effectiveOtherLine)
        << p;
  }
  // Rows without an effective form.
  const Case cases[] = {
      {"set the backgroundColor of line 2 of field 1 to \"255,0,0\"\n"
       "put the backgroundColor of line 2 of field 1 & \"/\" & the backgroundColor of line 1 "
       "of field 1 into gOut",
       "255,0,0/"},
      {"set the borderColor of line 2 to 3 of field 1 to \"0,0,255\"\n"
       "put the borderColor of line 2 to 3 of field 1 into gOut",
       "0,0,255"},
      {"put the backgroundColor of line 1 to 2 of field 1 into gOut", "mixed"},
      {"set the hidden of line 3 of field 1 to true\n"
       "put the hidden of line 3 of field 1 && the visible of line 3 of field 1 && "
       "the hidden of line 1 to 3 of field 1 into gOut",
       "true false mixed"},
      {"set the visible of line 3 of field 1 to true\nput the hidden of line 3 of field 1 into "
       "gOut",
       "false"},
      {"set the metadata of line 1 to 2 of field 1 to \"note\"\n"
       "put the metadata of line 1 to 2 of field 1 & \"/\" & the metadata of line 2 to 3 of "
       "field 1 into gOut",
       "note/"},
  };
  for (const Case &c : cases) EXPECT_EQ(Run(c.script), c.expected) << c.script;
  // The first paragraph's border colour was never set: only the background changed there.
  EXPECT_FALSE(field_->paragraphs->hasAttribute(kQdParagraphHasBorderColor));
}

}  // namespace
