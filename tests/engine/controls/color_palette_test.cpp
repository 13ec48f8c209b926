// The colour palette control: its grid by screen depth, picking a cell under the browse tool,
// moving under the pointer tool, copies, drawing and its stack-file record.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/controls/controls.h"
#include "tests/engine/stack/event_fixture.h"
#include "tests/engine/stack/stack_io_support.h"
#include "tests/support/value_text.h"

namespace {

// Overrides only the depth, so the palette's grid in these tests follows a plain field. At the
// starting depth of 1 it is one row of two cells.
class DepthScreen : public QdScreen {
 public:
  uint32_t getDepth() override { return depth; }
  uint32_t depth = 1;
};

// Keeps the high byte of each channel, so 0x1234 becomes 0x12. The top byte is set to 0xFF, so
// even black packs to a nonzero value and can't be confused with a selectedColor of 0, which means
// nothing was picked.
uint32_t Packed(uint32_t index) {
  const QdColor c = QdColorGetPaletteEntry(index);
  return 0xFF000000u | uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 |
         uint32_t(c.blue >> 8);
}

class ColorPaletteTest : public EventFixture {
 protected:
  void SetUp() override {
    EventFixture::SetUp();
    QdControlsLibraryInitialize();
    // The old screen has to be put back in TearDown, because screen_ dies with the fixture and
    // gScreen would be left pointing at it.
    saved_ = gScreen;
    gScreen = &screen_;
    palette_ = new QdColorPalette;
    // The id must be set before appendEntry, which places the control on the card by that id.
    palette_->id = stack_->allocateObjectId();
    palette_->rect = {100, 100, 40, 20};
    palette_->changeFlag(false, kQdObjectFlagShowBorder);
    palette_->borderWidth = 0;
    stack_->appendControl(palette_);
    card_->appendEntry(palette_->id);
    palette_->open();
    Logs(palette_, "p", {"mouseDown", "mouseUp"});
  }
  void TearDown() override {
    gScreen = saved_;
    EventFixture::TearDown();
  }
  DepthScreen screen_;
  QdScreen *saved_ = nullptr;
  QdColorPalette *palette_ = nullptr;
};

TEST(ColorPaletteGridTest, TheGridFollowsTheDepth) {
  // Up to depth 8, rows times columns is two to the power of the depth: depth 6 gives 8 x 8 = 64
  // cells. Depths 32 and 0 get the 256-cell grid.
  struct Case {
    uint32_t depth, rows, columns;
  } cases[] = {{1, 1, 2}, {2, 2, 2}, {4, 4, 4}, {6, 8, 8}, {8, 16, 16}, {32, 16, 16}, {0, 16, 16}};
  for (const Case &c : cases) {
    const QdColorPaletteGrid grid = QdColorPaletteGridForDepth(c.depth);
    EXPECT_EQ(grid.rows, c.rows) << c.depth;
    EXPECT_EQ(grid.columns, c.columns) << c.depth;
  }
}

TEST_F(ColorPaletteTest, AClickOnATwoCellPalettePicksTheCellUnderTheMouse) {
  // The cells are 20 wide, so x = 130 lies 30 in from the left edge, in cell 1.
  Click(130, 110);
  EXPECT_EQ(palette_->selectedColor, Packed(1));
  EXPECT_EQ(Log(), "mouseDown p;mouseUp p;");
  Click(101, 119);
  EXPECT_EQ(palette_->selectedColor, Packed(0));
  Log();
  // Buttons 2 and 3 send their number and pick nothing.
  Move(130, 110);
  // The pointer is over cell 1 while cell 0 is selected, so a pick by this button would show as a
  // changed colour.
  Press(3);
  Release(3);
  EXPECT_EQ(palette_->selectedColor, Packed(0));
}

TEST_F(ColorPaletteTest, ThePointerToolMovesThePaletteInsteadOfPicking) {
  // A "mouseDown" handler would take the press from the editing.
  palette_->setScriptRef(Utf8(""));
  palette_->parseScript(true, true);
  // gGrid is global, so its value is kept and restored at the end. The EXPECT checks don't stop
  // the test, so a failed one still reaches that line.
  const bool grid = gGrid;
  gGrid = false;
  UsePointerTool();
  Move(110, 110);
  Press();
  // A drag of 20 across and 10 down takes the corner from 100,100 to 120,110.
  Move(130, 120);
  Release();
  EXPECT_EQ(palette_->selectedColor, 0u);
  EXPECT_EQ(palette_->rect.x, 120);
  EXPECT_EQ(palette_->rect.y, 110);
  gGrid = grid;
}

TEST_F(ColorPaletteTest, ACopyStartsWithNoColourAndTheRecordKeepsTheObject) {
  Click(130, 110);
  // Without a picked colour first, the zero in the copy would prove nothing.
  ASSERT_NE(palette_->selectedColor, 0u);
  QdColorPalette copy(*palette_);
  EXPECT_EQ(copy.selectedColor, 0u);
  palette_->setNameFromCString("Colours");
  const Bytes bytes = WrittenRecord(palette_);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes[0], kQdObjectTagColorPalette);
  QdColorPalette *back = ReadRecord<QdColorPalette>(bytes);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getChunkType(), kQdChunkTypeColorPalette);
  EXPECT_STREQ(back->getTypeName(), "colorPalette");
  EXPECT_EQ(back->rect.width, 40);
  // Comparing whole records also covers fields not checked one by one.
  EXPECT_EQ(WrittenRecord(back), bytes);
  delete back;
  Bytes cut = bytes;
  cut.resize(bytes.size() / 2);
  EXPECT_EQ(ReadRecord<QdColorPalette>(cut), nullptr);
}

// The palette's "properties" list: its name, id and rectangle (selectedColor has no property to
// read, so its key is left out).
TEST_F(ColorPaletteTest, ThePropertiesArrayHoldsThePalettesList) {
  palette_->setNameFromCString("Colours");
  QdExecContext ctx(nullptr, nullptr, nullptr);
  QdExecValue read;
  ASSERT_TRUE(palette_->getProperty(&ctx, 0, kQdPropertyIdProperties, nullptr, false, &read));
  QdAutoRef<QdValueRef> value;
  ASSERT_TRUE(QdExecValueCopyAsValueRef(ctx, read, &value));
  QdExecValueRelease(read);
  QdAutoRef<QdArrayRef> array;
  ASSERT_TRUE(ctx.convertToArray(value, true, &array));
  // The exact count shows that no further key is present.
  EXPECT_EQ(QdArrayGetCount(array), 3u);
  const char *kKeys[] = {"name", "id", "rect"};
  std::vector<std::string> texts;
  for (const char *key : kKeys) {
    QdValueRef element = nullptr;
    ASSERT_TRUE(QdArrayFetchValueWithNativeKey(array, false, key, uint32_t(strlen(key)), &element))
        << key;
    QdAutoRef<QdStringRef> text;
    ASSERT_TRUE(ctx.convertToString(element, &text)) << key;
    texts.push_back(QdTestText(text));
  }
  // The rectangle reads as left, top, right, bottom: 100 + 40 = 140 and 100 + 20 = 120.
  EXPECT_EQ(texts,
            (std::vector<std::string>{"Colours", std::to_string(palette_->id), "100,100,140,120"}));
}

TEST_F(ColorPaletteTest, EachCellIsFilledWithItsPaletteColour) {
  screen_.depth = 2;
  std::vector<uint32_t> pixels(40 * 20, 0);
  // At the origin, control coordinates equal buffer coordinates.
  palette_->rect = {0, 0, 40, 20};
  {
    // The inner block destroys the context before the pixels are read.
    QdGraphicsContext context(40, 20, 40 * 4, pixels.data(), true);
    palette_->draw(&context, palette_->rect, false, false);
  }
  // 2 x 2 cells of 20 x 10: sample the middle of each.
  const int32_t centres[4][2] = {{10, 5}, {30, 5}, {10, 15}, {30, 15}};
  for (uint32_t index = 0; index < 4; ++index) {
    // Pixels are stored row by row, so the centre of cell 3 is at 15 * 40 + 30 = 630.
    const uint32_t pixel = pixels[size_t(centres[index][1] * 40 + centres[index][0])];
    EXPECT_EQ(pixel & 0xFFFFFFu, Packed(index) & 0xFFFFFFu) << index;
  }
}

}  // namespace
