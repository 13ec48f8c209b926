// Imported HyperCard stacks built into stacks of the engine, on small files the writer makes: the
// card order of the pages, backgrounds and their shared fields, buttons by style with icons and
// hilites, fields by style with their per-card texts and style runs, pictures, icon and cursor
// groups, sounds, the ids above the highest HyperCard id, and "hcimportstat" as scripts read it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/controls.h"
#include "engine/controls/standard_icons.h"
#include "engine/image/image.h"
#include "engine/stack/stack.h"
#include "engine/text/text.h"
#include "tests/engine/stack/hypercard_writer.h"
#include "tests/engine/syntax/card_script_fixture.h"

namespace {

using hc::Bytes;

// A null string or one that cannot be converted comes back empty, so a failed lookup shows up as a
// text mismatch in the test. The converted characters belong to the caller, so they are copied
// into the result before they are freed.
std::string Out(QdStringRef text) {
  char *chars = nullptr;
  if (text == nullptr || !QdStringConvertToUTF8String(text, &chars)) return std::string();
  std::string result(chars);
  QdMemoryDeallocate(chars);
  return result;
}
// The EXPECT only records a failed creation, since gtest's ASSERT cannot be used in a function
// that returns a value. Passed straight to a call, the returned holder lives until that whole
// statement has ended.
QdAutoRef<QdStringRef> In(const char *text) {
  QdAutoRef<QdStringRef> string;
  EXPECT_TRUE(QdStringCreateWithCString(text, &string));
  return string;
}

// Owns the stack of the latest import. Import replaces it, and Cards and Control read it, so every
// pointer they return dies with the next Import or with TearDown.
class HyperCardBuildTest : public CardScriptTest {
 protected:
  // The imported stack goes first, while what the base fixture set up is still there.
  void TearDown() override {
    delete imported_;
    imported_ = nullptr;
    CardScriptTest::TearDown();
  }
  // Imports the data fork's blocks (a STAK block first, the tail last) as "/hc/Home".
  QdStack *Import(const std::vector<Bytes> &blocks, const Bytes &resources = {}) {
    // The last two numbers are the card size; they come back as the width and height of the
    // stack's rect.
    std::vector<Bytes> all = {hc::Stak(2, 512, 342)};
    all.insert(all.end(), blocks.begin(), blocks.end());
    all.push_back(hc::Tail());
    Bytes file = hc::Join(all);
    // Only a file with resources is wrapped as MacBinary. Otherwise the importer is handed the
    // bare data fork, so the tests cover both forms.
    if (!resources.empty()) file = hc::MacBinary("Home", file, resources);
    delete imported_;
    imported_ = nullptr;
    // A failed import is recorded but does not stop the test here, so a caller has to check the
    // returned pointer before using it.
    EXPECT_EQ(QdHyperCardImportStackFromBytes(In("/hc/Home"), file.data(), file.size(), &imported_),
              kQdIoStatusNormal);
    return imported_;
  }
  static std::string Name(QdObject *object) { return Out(QdNameGetString(object->getName())); }
  // Follows the stack's own card list, so the order of the result is the order of the cards. An
  // import must have succeeded first.
  std::vector<QdCard *> Cards() {
    std::vector<QdCard *> cards;
    for (QdCard *card : QdListRange<QdCard>(imported_->cards)) cards.push_back(card);
    return cards;
  }
  // Looks through the stack's own control list and does not go down into groups; a background's
  // field is reached through its group's children. The first exact match wins, and null means
  // there is none.
  QdObject *Control(const char *name) {
    for (QdObject *control : QdListRange<QdObject>(imported_->controls))
      if (Name(control) == name) return control;
    return nullptr;
  }

  QdStack *imported_ = nullptr;
};

// Without a name the card is called after its id, so CardOf(3) is "c3" and the expected lists can
// be read as ids.
hc::Card CardOf(uint32_t id, uint32_t background = 0, std::string name = "") {
  hc::Card card;
  card.id = id;
  card.backgroundId = background;
  card.name = name.empty() ? "c" + std::to_string(id) : name;
  return card;
}

TEST_F(HyperCardBuildTest, TheStackTakesItsNameSizeFlagsAndCardOrderFromTheFile) {
  // The pages say 2, 5, 3, 5 while the blocks lie in the file as 3, 5, 2, 9, so an importer that
  // ignored the pages would give another order.
  QdStack *stack = Import({hc::List(5), hc::Page({{2, false}, {5, true}, {3, false}, {5, false}}),
                           hc::CardBlock(CardOf(3)), hc::CardBlock(CardOf(5)),
                           hc::CardBlock(CardOf(2)), hc::CardBlock(CardOf(9))});
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(Name(stack), "Home");
  EXPECT_TRUE(stack->getHcAddressing());
  EXPECT_TRUE(stack->isHcStack());
  EXPECT_EQ(stack->rect.width, 512);
  EXPECT_EQ(stack->rect.height, 342);
  std::vector<std::string> names;
  // A star stands for a marked card. Card 5 is marked in its first listing and not in its second,
  // so "c5*" shows that the first listing counts.
  for (QdCard *card : Cards()) names.push_back(Name(card) + (card->isMarked() ? "*" : ""));
  // Card 5 is listed twice and built once; card 9 is in no page.
  EXPECT_EQ(names, (std::vector<std::string>{"c2", "c5*", "c3"}));
  // Without pages every card is built in file order.
  Import({hc::CardBlock(CardOf(3)), hc::CardBlock(CardOf(5))});
  // The second import has deleted the first stack, so the earlier stack pointer must not be used
  // from here on; Cards reads the new one.
  names.clear();
  for (QdCard *card : Cards()) names.push_back(Name(card));
  EXPECT_EQ(names, (std::vector<std::string>{"c3", "c5"}));
}

// The highest id in the file is the background's 4000. The group keeps it, and the two fields,
// whose own ids 3 and 1 are only unique within their owner, get 4001 and 4002.
TEST_F(HyperCardBuildTest, BackgroundFieldsKeepOneTextPerCardAndIdsClimbAboveTheFile) {
  hc::Card background;
  background.id = 4000;
  background.name = "bg";
  hc::Part field;
  field.type = 2;
  field.id = 3;
  field.name = "notes";
  background.parts = {field};
  std::vector<Bytes> blocks = {hc::CardBlock(background, true)};
  for (uint32_t id : {101, 102, 103}) {
    hc::Card card = CardOf(id, 4000);
    // A positive id in the contents names a part of the background, here the shared field 3.
    card.contents = {{3, "text " + std::to_string(id), {}}};
    blocks.push_back(hc::CardBlock(card));
  }
  hc::Card own = CardOf(104, 4000);
  // A copy of the background's field, so both are named "notes". Control still finds the card's
  // one, because the shared field lies inside the group.
  hc::Part cardField = field;
  cardField.id = 1;
  own.parts = {cardField};
  // A negative id names a part of the card itself: -1 is the text of cardField, whose id is 1.
  own.contents = {{-1, "mine", {}}};
  blocks.push_back(hc::CardBlock(own));
  QdStack *stack = Import(blocks);
  ASSERT_NE(stack, nullptr);
  QdGroup *group = static_cast<QdGroup *>(Control("bg"));
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->isBackground());
  EXPECT_EQ(group->id, 4000u);
  // The background has a single part, so the head of the child list is the shared field.
  QdField *shared = static_cast<QdField *>(group->children);
  ASSERT_NE(shared, nullptr);
  std::vector<uint32_t> ids;
  for (QdCardData *data : QdListRange<QdCardData>(shared->cardTexts)) ids.push_back(data->getId());
  // Card 104 gives no text for the shared field, so it has no record here.
  EXPECT_EQ(ids, (std::vector<uint32_t>{101, 102, 103}));
  // The id the field had in the file survives as altId, while its engine id is a new one.
  EXPECT_EQ(shared->altId, 3);
  // Cards are built before backgrounds, so the card's field takes the first new id.
  EXPECT_EQ(shared->id, 4002u);
  QdField *mine = static_cast<QdField *>(Control("notes"));
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->id, 4001u);
  EXPECT_EQ(Out(mine->getParagraphsForCard(104)->getText()), "mine");
  // The stack's id is the last one handed out: 4000 from the file, then 4001 and 4002.
  EXPECT_EQ(stack->id, 4002u);
  // The first entry of a card is its background.
  EXPECT_EQ(Cards()[0]->objects->controlId, 4000u);
}

// The first two rows have the same flag bytes and differ only in style, so their differences in
// scrollbar, lines, opacity and border come from the style alone. The last two rows reach the same
// result from different styles and flags.
TEST_F(HyperCardBuildTest, FieldStylesSetTheirFlagsAndStyleSevenGetsAScrollbar) {
  struct Case {
    uint8_t style, flagsLow, flagsHigh;
    bool scrollbar, showLines, opaque, border, lock;
  } cases[] = {
      {7, 0x40, 0, true, false, true, true, false},
      {0, 0x40, 0, false, true, false, false, false},
      {2, 0, 0x01, false, false, true, true, true},
      {4, 0, 0x08, false, false, true, true, true},
  };
  for (const Case &c : cases) {
    hc::Card card = CardOf(10);
    hc::Part field;
    field.type = 2;
    field.name = "f";
    field.style = c.style;
    field.flagsLow = c.flagsLow;
    field.flagsHigh = c.flagsHigh;
    card.parts = {field};
    // Each import drops the stack of the case before, so Control("f") cannot find an older field.
    Import({hc::CardBlock(card)});
    QdField *made = static_cast<QdField *>(Control("f"));
    ASSERT_NE(made, nullptr);
    // The scrollbar object and its flag are checked apart, since one could be set without the
    // other. The style is printed as an int because a uint8_t would print as a character.
    EXPECT_EQ(made->vScrollbar != nullptr, c.scrollbar) << int(c.style);
    EXPECT_EQ(made->getFlag(kQdFieldFlagVScrollbar), c.scrollbar) << int(c.style);
    EXPECT_EQ(made->getFlag(kQdFieldFlagShowLines), c.showLines) << int(c.style);
    EXPECT_EQ(made->getFlag(kQdObjectFlagOpaque), c.opaque) << int(c.style);
    EXPECT_EQ(made->getFlag(kQdObjectFlagShowBorder), c.border) << int(c.style);
    EXPECT_EQ(made->getFlag(kQdFieldFlagLockText), c.lock) << int(c.style);
    EXPECT_EQ(made->getLeftMargin(), 8);
  }
}

TEST_F(HyperCardBuildTest, StyleRunsGiveTheirCharactersTheStylesAttributes) {
  hc::Card card = CardOf(10);
  hc::Part field;
  field.type = 2;
  field.name = "f";
  card.parts = {field};
  // Run offsets count over the whole text, the return included: a is 0, b 1, the return 2, c 3 and
  // d 4. Style 1 therefore covers "ab" and "c", and style 2 only "d".
  card.contents = {{-1, "ab\rcd", {{0, 1}, {4, 2}}}};
  // Style 1 names font 20, which the font table calls Geneva, and size 14. Style 2 has 0xFFFF for
  // font and size, which leaves both unset.
  QdStack *stack =
      Import({hc::Ftbl({{20, "Geneva"}}), hc::Stbl({{1, 20, 0x100, 14}, {2, 0xFFFF, 0, 0xFFFF}}),
              hc::CardBlock(card)});
  ASSERT_NE(stack, nullptr);
  QdField *made = static_cast<QdField *>(Control("f"));
  ASSERT_NE(made, nullptr);
  QdParagraph *first = made->getParagraphsForCard(10);
  ASSERT_NE(first, nullptr);
  QdParagraph *second = first->next();
  // Getting the first paragraph back would mean that the return had not split the text.
  ASSERT_NE(second, first);
  EXPECT_EQ(Out(first->getText()), "ab");
  EXPECT_EQ(Out(second->getText()), "cd");
  // (start, style, size, font) of each block.
  auto blocks = [](QdParagraph *p) {
    std::string out;
    // A dash marks an attribute that the block does not set itself, which differs from one set to
    // zero.
    for (QdBlock *block : p->listBlocks()) {
      uint16_t style = 0, size = 0;
      QdNameRef font = nullptr;
      out += "[" + std::to_string(block->getIndex()) + "," + std::to_string(block->getLength());
      out += block->getTextStyle(&style) ? "," + std::to_string(style) : ",-";
      out += block->getTextSize(&size) ? "," + std::to_string(size) : ",-";
      out += block->getTextFont(&font) ? "," + Out(QdNameGetString(font)) : ",-";
      out += "]";
    }
    return out;
  };
  EXPECT_EQ(blocks(first), "[0,2,87,14,Geneva]");
  // Indexes start again in each paragraph: c, at offset 3 of the file's text, is index 0 here, and
  // d is index 1.
  EXPECT_EQ(blocks(second), "[0,1,87,14,Geneva][1,1,-,-,-]");
}

TEST_F(HyperCardBuildTest, ButtonStylesIconsAndHilites) {
  hc::Card card = CardOf(10);
  hc::Part iconButton;
  iconButton.name = "iconic";
  iconButton.iconId = 1002;
  iconButton.style = 0;
  hc::Part checkbox;
  checkbox.id = 2;
  checkbox.name = "check";
  checkbox.style = 5;
  // The check box gets the same icon and an alignment so that the test can show both being dropped
  // for this style.
  checkbox.iconId = 1002;
  checkbox.alignment = 1;
  checkbox.flagsLow = 0x10;  // its own hilite per card
  hc::Part menu;
  menu.id = 3;
  menu.name = "menu";
  menu.style = 11;
  menu.iconId = 2;  // the menu history
  menu.titleWidth = 40;
  hc::Part unknownIcon;
  unknownIcon.id = 4;
  unknownIcon.name = "other";
  unknownIcon.iconId = 31999;
  unknownIcon.textSize = 18;
  card.parts = {iconButton, checkbox, menu, unknownIcon};
  // The text for part 2, the check box, is its hilite on this card; the text for part 3 is the
  // menu's items, whose returns become line feeds.
  card.contents = {{-2, "1", {}}, {-3, "one\rtwo\rthree", {}}};
  // Card 11 has no text for the check box, which gives the per-card hilite a card where it is off.
  ASSERT_NE(Import({hc::CardBlock(card), hc::CardBlock(CardOf(11))}), nullptr);
  QdButton *iconic = static_cast<QdButton *>(Control("iconic"));
  ASSERT_NE(iconic, nullptr);
  // The file's icon 1002 is translated to the engine's own icon 379.
  EXPECT_EQ(iconic->getIconId(kQdButtonIconNormal), 379u);
  EXPECT_TRUE(iconic->getFlag(kQdButtonFlagShowIcon));
  EXPECT_EQ(iconic->getStyleBits(), kQdButtonBitsRectangle);
  uint16_t size = 0, style = 0;
  QdAutoRef<QdNameRef> font(iconic->getFontAttributes(&size, &style));
  EXPECT_EQ(Out(QdNameGetString(font)), "textfont");
  EXPECT_EQ(size, 9);
  EXPECT_EQ(iconic->textHeight, 12);
  EXPECT_TRUE(iconic->getFlag(kQdButtonFlagSharedHilite));
  // The engine's icon 379 comes with the stack, in a group kept off the cards.
  QdGroup *standard = static_cast<QdGroup *>(Control("Standard Icons"));
  ASSERT_NE(standard, nullptr);
  ASSERT_NE(standard->children, nullptr);
  EXPECT_EQ(standard->children->id, 379u);
  uint32_t width = 0, height = 0;
  static_cast<QdImage *>(static_cast<QdObject *>(standard->children))
      ->getNaturalSize(&width, &height);
  EXPECT_EQ(width, 32u);
  EXPECT_EQ(height, 32u);
  // Only the icons in use come with the stack: 330 is there for the button "other", while 344 is
  // shown by no button here.
  EXPECT_EQ(imported_->findControlById(330) != nullptr, true);
  EXPECT_EQ(imported_->findControlById(344), nullptr);

  QdButton *check = static_cast<QdButton *>(Control("check"));
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->getStyleBits(), kQdButtonBitsCheckBox);
  EXPECT_EQ(check->getIconId(kQdButtonIconNormal), 0u);
  EXPECT_EQ(check->flags & kQdButtonFlagAlignMask, 0u);
  EXPECT_FALSE(check->getFlag(kQdButtonFlagSharedHilite));
  // With the shared hilite off, each card holds its own: set on card 10 and clear on card 11.
  EXPECT_TRUE(check->getCardDataFor(10).hilite);
  EXPECT_FALSE(check->getCardDataFor(11).hilite);

  QdButton *popup = static_cast<QdButton *>(Control("menu"));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->getStyleBits(), kQdButtonBitsMenu);
  EXPECT_EQ(popup->menuMode, kQdButtonMenuOption);
  // For this style the part's icon id is the chosen item, and its title width becomes the label's
  // width.
  EXPECT_EQ(popup->menuHistory, 2);
  EXPECT_EQ(popup->labelWidth, 40);
  EXPECT_EQ(Out(popup->text), "one\ntwo\nthree");

  QdButton *other = static_cast<QdButton *>(Control("other"));
  ASSERT_NE(other, nullptr);
  // The file has no icon 31999, and the button falls back to 330.
  EXPECT_EQ(other->getIconId(kQdButtonIconNormal), 330u);
}

// A plain TEST, since the lookup needs neither a stack nor the script fixture. All 16-bit ids are
// tried, and those that resolve to 0 are passed over.
TEST(StandardIconTest, EveryEngineIdOfTheIconTableHasAPicture) {
  QdHyperCardImporter importer;
  for (uint32_t hcId = 0; hcId < 65536; hcId++) {
    const uint32_t id = importer.resolveIconId(hcId);
    if (id != 0) {
      ASSERT_NE(QdStandardIconFind(id), nullptr) << hcId;
    }
  }
  // Pins the number of pictures, so adding or removing one means changing this line too.
  EXPECT_EQ(kQdStandardIconCount, 76u);
}

TEST_F(HyperCardBuildTest, PicturesIconsCursorsAndSoundsBecomeImagesAndClips) {
  // The patterns are state outside the importer, so they are reset to keep the picture independent
  // of tests that ran before.
  QdHcResetPatterns();
  // Top, left, bottom and right: two rows of 32 pixels. The first comes out black and the second
  // clear.
  const int16_t rect[4] = {0, 0, 2, 32};
  hc::Card card = CardOf(10);
  // Ties the card to the bitmap block 700; the picture keeps that id as a control.
  card.bitmapId = 700;
  card.flags = 0x20;  // the picture is hidden
  // A cursor resource is a 16 by 16 image and its mask, 32 bytes each, followed by the hot spot at
  // bytes 64 and 66.
  Bytes cursor(68, 0xFF);
  hc::PutAt(cursor, 64, 3, 2);
  hc::PutAt(cursor, 66, 4, 2);
  Bytes sound(42, 0);
  hc::PutAt(sound, 0, 1, 2);
  // The sound header's offset in the resource. With the header at 20, its sample count lies at 24
  // and its rate at 28.
  hc::PutAt(sound, 16, 20, 4);
  hc::PutAt(sound, 24, 2, 4);
  // The rate is 16.16 fixed point, so 8000 in its upper two bytes reads as 8000 samples a second.
  hc::PutAt(sound, 28, 8000, 2);
  sound[41] = 60;
  // The two samples counted above must follow the 42 header bytes directly.
  sound.insert(sound.end(), {0x80, 0xFF});
  QdStack *stack = Import({hc::Bmap(700, rect, {0x82, 0x81}), hc::CardBlock(card)},
                          hc::ResourceFork({{"ICON", 5000, "smile", Bytes(128, 0xFF)},
                                            {"CURS", 6000, "hand", cursor},
                                            {"snd ", 7000, "boing", sound}}));
  ASSERT_NE(stack, nullptr);
  QdObject *picture = stack->findControlById(700);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->getChunkType(), kQdChunkTypeImage);
  EXPECT_FALSE(picture->getFlag(kQdObjectFlagVisible));
  QdImage *image = static_cast<QdImage *>(picture);
  QdImageBitmap *bitmap = nullptr;
  // The pixels may be read only until unlockBitmap, so each successful lock needs its unlock.
  ASSERT_TRUE(image->lockBitmap(&bitmap, false, false));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->pixels[0], 0xFF000000u);
  // The stride is in bytes, so a quarter of it is the index of the second row's first pixel.
  EXPECT_EQ(bitmap->pixels[bitmap->stride / 4] >> 24, 0u);  // white without a mask: clear
  image->unlockBitmap(bitmap);
  QdGroup *icons = static_cast<QdGroup *>(Control("HC Icons"));
  ASSERT_NE(icons, nullptr);
  EXPECT_TRUE(icons->isBackground());
  ASSERT_NE(icons->children, nullptr);
  EXPECT_EQ(icons->children->id, 5000u);
  EXPECT_EQ(Name(icons->children), "smile");
  QdGroup *cursors = static_cast<QdGroup *>(Control("HC cursors"));
  ASSERT_NE(cursors, nullptr);
  QdImage *hand = static_cast<QdImage *>(cursors->children);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->rect.width, 16);
  QdAudioClip *clip = static_cast<QdAudioClip *>(stack->audioClips);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(Name(clip), "boing");
  EXPECT_EQ(clip->sampleRate, 8000u);
  // The samples change from unsigned to signed: 0x80 less 0x80 is 0x00, and 0xFF less 0x80 is
  // 0x7F.
  EXPECT_EQ(clip->samples, (std::vector<uint8_t>{0x00, 0x7F}));
  // The groups and clips take ids above every id of the file.
  EXPECT_GT(icons->id, 7000u);
  EXPECT_GE(stack->id, icons->id);
}

TEST_F(HyperCardBuildTest, IdsWithoutRoomAboveThemFailAndTheLogReadsAsHcimportstat) {
  // This is 4294967040, which leaves just 255 ids above it in 32 bits.
  hc::Card card = CardOf(0xFFFFFF00u);
  // The file is joined by hand because Import expects the status to be normal.
  Bytes file = hc::Join({hc::Stak(2, 512, 342), hc::CardBlock(card), hc::Tail()});
  QdStack *stack = nullptr;
  EXPECT_EQ(QdHyperCardImportStackFromBytes(In("x"), file.data(), file.size(), &stack),
            kQdIoStatusError);
  EXPECT_EQ(stack, nullptr);
  // The log outlives the failed import, so a script can still read why there is no stack.
  const std::string out = Run("put the hcimportstat into gOut");
  EXPECT_EQ(out, "Loading stack x...\nError: ids up to 4294967040 leave no room for new ones");
  // Setting the property replaces the whole log instead of adding to it.
  EXPECT_EQ(Run("set the hcimportstat to \"abc\"\nput the hcimportstat into gOut"), "abc");
}

}  // namespace
