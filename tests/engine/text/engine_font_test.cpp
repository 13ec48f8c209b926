// Engine fonts over the platform font table: nodes shared by key, the fixed advance of
// monospaced faces, the cutting of text into pieces in both directions, measuring as the sum
// of the pieces, the style word's conversions, the default font and the printer records'
// release.
#include "engine/stack/stack.h"
#include "tests/engine/text/text_fixture.h"

#include <vector>

namespace {

// The tests turn font keys into shared nodes and check what hangs off a node: its platform record,
// its fixed advance and the way text is cut and measured with it. Pieces gathers the cutter's
// output as a list of lengths, so a test can compare whole cut patterns. Tests that call a create
// function themselves add the node to fonts_. The platform font table and gDispatch are global, so
// what one test leaves in them would be visible to the next.
class EngineFont : public TextFixture {
 protected:
  // The pieces' lengths, in the order the callback hears them.
  static std::vector<uint32_t> Pieces(QdFont *font, const std::u16string &text, bool reverse) {
    std::vector<uint32_t> pieces;
    // The lambda captures nothing and gets the vector through the context pointer. Each piece
    // arrives as a string of its own, which is why start is 0 and length is the piece's full
    // length, even for pieces from the middle of the text.
    QdFontForEachTextPiece(
        font, Text(text), 0, uint32_t(text.size()),
        [](QdFont *, QdStringRef piece, uint32_t start, uint32_t length, void *context) {
          EXPECT_EQ(start, 0u);
          EXPECT_EQ(QdStringGetLength(piece), length);
          static_cast<std::vector<uint32_t> *>(context)->push_back(length);
        },
        &pieces, reverse);
    return pieces;
  }
};

TEST_F(EngineFont, TheSameKeyInAnotherCaseSharesOneNode) {
  QdFont *first = Font("DejaVu Sans", 12);
  QdFont *second = Font("DEJAVU SANS", 12);
  EXPECT_EQ(first, second);
  // Both calls gave the same node, and each holds one reference to it.
  EXPECT_EQ(first->references, 2u);
  // Size and flags belong to the key too: 13 instead of 12, or an added bold flag, makes another
  // node.
  EXPECT_NE(Font("DejaVu Sans", 13), first);
  EXPECT_NE(Font("DejaVu Sans", 12, kQdFontFlagsBold), first);
}

TEST_F(EngineFont, ALookupThatGivesAnExistingRecordGivesItsNode) {
  QdFont *plain = Font("DejaVu Sans", 12);
  QdFont *other = nullptr;
  // Name, flags and size all differ from the existing node's key, but the platform record is the
  // same. The record decides, so no second node is made for it.
  ASSERT_TRUE(QdFontCreateWithPlatformFont(Name("Other"), kQdFontFlagsItalic, 30,
                                           plain->platformFont, &other));
  fonts_.push_back(other);
  EXPECT_EQ(other, plain);
}

TEST_F(EngineFont, OnlyAMonospacedFaceHasAFixedAdvance) {
  QdFont *mono = Font("DejaVu Sans Mono", 12);
  QdFont *proportional = Font("DejaVu Sans", 12);
  const float space = QdFontMeasureTextFloat(mono, Text(u" "), QdGAffineTransformMakeIdentity());
  // Zero stands for "no fixed advance", so the check below means something only if the space has a
  // width.
  ASSERT_GT(space, 0);
  // The advance is rounded to the nearest whole unit: 7.2 would give 7 and 7.6 would give 8.
  EXPECT_EQ(mono->fixedAdvance, uint32_t(space + 0.5f));
  EXPECT_EQ(proportional->fixedAdvance, 0u);
}

TEST_F(EngineFont, FlagsAndStylesConvert) {
  // The middle nibble holds the width. With both width flags set it becomes 3, below the 5 that a
  // font without width flags gets.
  EXPECT_EQ((QdFontFlagsToTextStyle(kQdFontFlagsExpanded | kQdFontFlagsCondensed) >> 4) & 0xF, 3);
  // Read from the right: weight 7, width 5, and 1 in the third nibble for italic.
  EXPECT_EQ(QdFontFlagsToTextStyle(kQdFontFlagsBold | kQdFontFlagsItalic), 0x157);
  EXPECT_EQ(QdTextStyleToFontFlags(0x157), kQdFontFlagsBold | kQdFontFlagsItalic);
  // In 0x05 the width nibble is 0, which counts as condensed, while a weight of 5 is not bold.
  EXPECT_EQ(QdTextStyleToFontFlags(0x05), kQdFontFlagsCondensed);
}

TEST_F(EngineFont, ALongWordIsCutBeforeBaseCharactersWithinSixtyThreeUnits) {
  QdFont *font = Font("DejaVu Sans", 12);
  std::vector<uint32_t> pieces = Pieces(font, std::u16string(200, u'a'), false);
  uint32_t total = 0;
  for (uint32_t length : pieces) {
    EXPECT_LE(length, 63u);
    total += length;
  }
  // The lengths must add up to the whole text, so no unit is lost or handed out twice. With at
  // most 63 units a piece, 200 take four pieces or more.
  EXPECT_EQ(total, 200u);
  // Marks stay with their base.
  std::u16string marked = u"e" + std::u16string(80, u'\u0301');
  // One base and 80 marks make 81 units. There is no second base character to cut before, so the
  // limit of 63 gives way and the text stays whole.
  EXPECT_EQ(Pieces(font, marked, false), std::vector<uint32_t>{81});
  EXPECT_EQ(Pieces(font, marked, true), std::vector<uint32_t>{81});
  // Slashes are preferred as cut points.
  std::u16string path = std::u16string(10, u'a') + u"/" + std::u16string(70, u'b');
  // A cut could come as late as 63, but it falls at 10, right before the slash, which then opens
  // the second piece.
  EXPECT_EQ(Pieces(font, path, false)[0], 10u);
}

TEST_F(EngineFont, WordsArePiecesInBothDirections) {
  QdFont *font = Font("DejaVu Sans", 12);
  // The space goes with the word after it: "hello" has 5 units and " world" 6. Backwards the cut
  // is at the same place and only the order of the pieces changes.
  EXPECT_EQ(Pieces(font, u"hello world", false), (std::vector<uint32_t>{5, 6}));
  EXPECT_EQ(Pieces(font, u"hello world", true), (std::vector<uint32_t>{6, 5}));
}

TEST_F(EngineFont, ASurrogatePairIsNeverSplit) {
  QdFont *font = Font("DejaVu Sans", 12);
  // These places surround the limit of 63. A pair at 62 fills units 62 and 63, so a full first
  // piece would end between its halves.
  for (uint32_t at : {62u, 63u, 64u}) {
    std::u16string text(130, u'a');
    text[at] = 0xD83D;
    text[at + 1] = 0xDE00;
    for (bool reverse : {false, true}) {
      // Forwards the cuts are counted from the start, backwards from the end.
      uint32_t cut = reverse ? uint32_t(text.size()) : 0;
      for (uint32_t length : Pieces(font, text, reverse)) {
        // After a piece of 63 units the cut stands at 63 forwards and at 130 - 63 = 67 backwards.
        cut = reverse ? cut - length : cut + length;
        EXPECT_NE(cut, at + 1) << at << (reverse ? " backwards" : "");
      }
    }
  }
}

TEST_F(EngineFont, MeasuringSumsThePiecesAndRoundsDown) {
  QdFont *font = Font("DejaVu Sans", 12);
  const QdGAffineTransform identity = QdGAffineTransformMakeIdentity();
  QdAutoRef<QdStringRef> text = Text(u"hello world");
  const float hello = QdFontMeasureTextSubstringFloat(font, text, 0, 5, identity);
  // The arguments are start and length, so this is " world" from offset 5. The split matches a
  // piece boundary, which lets the two parts add up to the whole.
  const float rest = QdFontMeasureTextSubstringFloat(font, text, 5, 6, identity);
  EXPECT_FLOAT_EQ(QdFontMeasureTextFloat(font, text, identity), hello + rest);
  // The whole-number form drops the fraction: 71.9 would give 71.
  EXPECT_EQ(QdFontMeasureText(font, text, identity), int32_t(hello + rest));
  // An empty range and a null font both measure as zero.
  EXPECT_EQ(QdFontMeasureTextSubstringFloat(font, text, 3, 0, identity), 0);
  EXPECT_EQ(QdFontMeasureTextFloat(nullptr, text, identity), 0);
  QdGRectangle bounds;
  ASSERT_TRUE(QdFontMeasureTextImageBounds(font, text, identity, &bounds));
  EXPECT_GT(bounds.size.width, 0);
  // Bounds are relative to the baseline, and ink above it has a negative y.
  EXPECT_LT(bounds.origin.y, 0);
}

TEST_F(EngineFont, ReloadingKeepsTheNodeAndGivesItAFreshRecord) {
  QdFont *font = Font("DejaVu Sans", 12);
  const uint32_t references = font->references;
  QdFontReloadAll();
  EXPECT_NE(font->platformFont, nullptr);
  EXPECT_EQ(font->references, references);
  // A count of one shows that the old record left the table when the fresh one came in.
  EXPECT_EQ(QdPlatformFontTableGet().count(), 1u);
}

TEST_F(EngineFont, ClearingPrinterFontsRebindsTheNodesThatHeldThem) {
  QdFont *screen = Font("DejaVu Sans", 12);
  QdFont *printer = Font("DejaVu Sans", 12, kQdFontFlagsPrinter);
  QdPlatformFont *screenRecord = screen->platformFont;
  ASSERT_NE(printer->platformFont, screenRecord);
  QdDispatch dispatch;
  // The dispatcher is a local one, yet the clearing acts on the shared table that both nodes take
  // their records from.
  dispatch.clearPrinterFonts();
  EXPECT_EQ(screen->platformFont, screenRecord);
  // The printer node holds a record the table still has, not the freed one.
  QdNameRef name = nullptr;
  uint16_t size = 0, style = 0;
  bool isPrinter = false;
  ASSERT_TRUE(
      QdPlatformFontTableGet().describe(printer->platformFont, &name, &size, &style, &isPrinter));
  EXPECT_TRUE(isPrinter);
  EXPECT_EQ(size, 12);
  EXPECT_EQ(QdPlatformFontTableGet().count(), 2u);
  EXPECT_GT(QdFontMeasureTextFloat(printer, QdSTR("printer"), QdGAffineTransformMakeIdentity()), 0);
  // Looking up the node's key in another case gives the very record the node holds, so the node
  // was bound to the table's entry and not to a private copy.
  EXPECT_EQ(dispatch.lookupPlatformFont(Name("dejavu sans"), 12, 0x55, true),
            printer->platformFont);
}

TEST_F(EngineFont, TheDefaultFontIsTheDispatchersOwnTextFont) {
  QdFont *font = nullptr;
  ASSERT_EQ(gDispatch, nullptr);
  // Without a dispatcher there is no text font to take, and the call fails.
  EXPECT_FALSE(QdFontCreateDefault(&font));
  QdDispatch dispatch;
  ASSERT_TRUE(dispatch.setFontAttributes(Name("DejaVu Serif"), 20, 0x157));
  gDispatch = &dispatch;
  const bool made = QdFontCreateDefault(&font);
  // gDispatch points at a local object, so it is reset before the assertion on made, which could
  // leave the test early.
  gDispatch = nullptr;
  ASSERT_TRUE(made);
  fonts_.push_back(font);
  EXPECT_EQ(font->platformFont, dispatch.getDefaultPlatformFont());
  EXPECT_TRUE(QdNameIsEqualTo(font->name, Name("DejaVu Serif"), kQdStringOptionCompareCaseless));
  EXPECT_EQ(font->size, 20u);
  // Bold and italic come from the record alone: the node's flags stay 0 although the style word
  // was 0x157.
  EXPECT_EQ(font->flags, 0u);
  EXPECT_EQ(font->platformFont->descriptor.weight, 700);
  EXPECT_TRUE(font->platformFont->descriptor.italic);
}

}  // namespace
