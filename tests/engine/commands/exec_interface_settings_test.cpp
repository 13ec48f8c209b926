// The interface settings read and set by a card's script: bounds of the numeric settings, the
// idle rate in ticks, patterns, cursors and dashes, the settings kept only for old scripts, the
// menu bar that goes with its stack, and the default stack.
#include "engine/app/app.h"
#include "engine/app/globals.h"
#include "engine/commands/command_settings.h"
#include "engine/commands/commands.h"
#include "engine/commands/exec_interface_settings.h"
#include "tests/engine/syntax/card_script_fixture.h"

namespace {

// Run gives back what the script left in gOut, and FirstError gives the code of the first error as
// text, so both results are compared with strings.
class InterfaceSettingsTest : public CardScriptTest {};

TEST_F(InterfaceSettingsTest, NumbersAreClampedToTheirBounds) {
  // Out-of-range numbers are adjusted without an error. Quality 150 is cut to 100, slices go no
  // lower than 2 and polySides no lower than 3, while dragSpeed may be 0. Angles wrap instead: a
  // startAngle of 370 reads 10. An arcAngle of 360 is kept as a full circle, and 361 reads 0.
  struct Case {
    const char *property, *written, *read;
  } const cases[] = {
      {"jpegQuality", "150", "100"}, {"jpegQuality", "40", "40"},
      {"startAngle", "370", "10"},   {"arcAngle", "361", "0"},
      {"arcAngle", "360", "360"},    {"slices", "1", "2"},
      {"idleRate", "0", "1"},        {"blinkRate", "0", "1"},
      {"repeatRate", "0", "1"},      {"syncRate", "0", "1"},
      {"gridSize", "0", "1"},        {"polySides", "1", "3"},
      {"dragSpeed", "0", "0"},       {"selectionMode", "intersect", "intersect"},
  };
  for (const Case &c : cases) {
    // The value is always quoted, so numbers and words such as intersect go through the same
    // script text.
    const std::string body = std::string("set the ") + c.property + " to \"" + c.written +
                             "\"\nput the " + c.property + " into gOut";
    EXPECT_EQ(Run(body), c.read) << c.property << " " << c.written;
  }
}

TEST_F(InterfaceSettingsTest, IdleTicksAreTheIdleRateInSixtieths) {
  // A tick is a sixtieth of a second and the rate is in milliseconds: 6 ticks are 6 * 1000 / 60 =
  // 100, and a rate of 200 is 200 * 60 / 1000 = 12 ticks. Zero ticks would give a rate of 0, which
  // is raised to 1.
  EXPECT_EQ(Run("set the idleTicks to 6\nput the idleRate into gOut"), "100");
  EXPECT_EQ(Run("set the idleRate to 200\nput the idleTicks into gOut"), "12");
  EXPECT_EQ(Run("set the idleTicks to 0\nput the idleRate into gOut"), "1");
}

TEST_F(InterfaceSettingsTest, PatternsShowBuiltInOnesByTheirNumber) {
  EXPECT_EQ(Run("set the brushPattern to 5\nput the brushPattern into gOut"), "5");
  // The global holds a built-in pattern as 136 plus its number, so 5 is stored as 141, while the
  // script reads the 5 it wrote.
  EXPECT_EQ(gBrushPattern, 141u);
  // An image id needs an image; with none the pattern stays.
  EXPECT_EQ(FirstError("set the brushPattern to 1000"), "447");
  EXPECT_EQ(FirstError("set the penPattern to 900"), "459");
  EXPECT_EQ(gBrushPattern, 141u);
  EXPECT_EQ(Run("set the brushPattern to empty\nput the brushPattern into gOut"), "");
  EXPECT_EQ(gBrushPattern, 136u);
  // Brush and eraser are separate settings: the eraser still reads 2 after the brush becomes 3.
  EXPECT_EQ(Run("set the brush to 3\nput the brush & comma & the eraser into gOut"), "3,2");
  EXPECT_EQ(FirstError("set the spray to 500"), "445");
}

TEST_F(InterfaceSettingsTest, CursorsCycleWhileBusyAndRefuseUnknownIds) {
  QdExecInterfaceRulesInstall();
  EXPECT_EQ(Run("put the cursor into gOut"), "");
  // Each set to busy moves on by one cursor, so three rounds read 16, 17 and 18. Appending with
  // "after" keeps every step visible, including the last comma.
  EXPECT_EQ(Run("repeat 3\nset the cursor to busy\nput the cursor & comma after gOut\nend repeat"),
            "16,17,18,");
  // The arrow is standard cursor 1 while no image 29 exists.
  EXPECT_EQ(Run("set the cursor to arrow\nput the cursor into gOut"), "1");
  EXPECT_EQ(FirstError("set the cursor to 9999"), "451");
  // The refused id left the arrow in place.
  EXPECT_EQ(Run("put the cursor into gOut"), "1");
  EXPECT_EQ(Run("set the defaultCursor to 4\nput the defaultCursor into gOut"), "4");
}

TEST_F(InterfaceSettingsTest, DashesOfZeroLengthAreNoDashes) {
  EXPECT_EQ(Run("set the dashes to \"3,4\"\nput the dashes into gOut"), "3,4");
  // One bad entry refuses the whole list: the 5 before the 300 is not taken either, and the
  // earlier 3,4 survives.
  EXPECT_EQ(FirstError("set the dashes to \"5,300\""), "233");
  EXPECT_EQ(Run("put the dashes into gOut"), "3,4");
  EXPECT_EQ(Run("set the dashes to \"0,0\"\nput the dashes into gOut"), "");
}

TEST_F(InterfaceSettingsTest, OldSettingsKeepTheirValueWhateverIsSet) {
  // Puts the settings back to their starting values, so the reads below do not depend on which
  // tests ran earlier.
  QdExecInterfaceSettingsReset();
  EXPECT_EQ(Run("put the userLevel && the multiSpace && the imageCacheLimit && the blindTyping "
                "&& the powerKeys && the textArrows && the userModify into gOut"),
            "8 1 268435456 true true true true");
  EXPECT_EQ(Run("put the hcImportStat & the vcPlayer into gOut"), "");
  // These writes raise no error and change nothing that can be read: userModify was set to false
  // and still reads true. The font and size both read empty, which leaves the expected text ending
  // in the space that && adds.
  EXPECT_EQ(Run("set the userModify to false\nset the bufferMode to \"x\"\n"
                "set the colorMap to \"x\"\nset the editMenus to false\n"
                "set the multiEffect to true\nset the textFont to \"Courier\"\n"
                "set the printTextSize to 9\n"
                "put the userModify && the bufferMode && the colorMap && the editMenus && "
                "the multiEffect && (the textFont & the printTextSize) into gOut"),
            "true millions fixed true false ");
  // Not every old setting swallows a write: textAlign refuses with an error, and scriptTextFont
  // really keeps the new name.
  EXPECT_EQ(FirstError("set the textAlign to \"left\""), "448");
  EXPECT_EQ(Run("set the scriptTextFont to \"Mono\"\nput the scriptTextFont into gOut"), "Mono");
}

TEST_F(InterfaceSettingsTest, TheMenuBarReadsEmptyOnceItsStackIsGone) {
  QdStack *other = new QdStack;
  other->setNameFromCString("Menus");
  QdCard *card = new QdCard;
  card->id = other->allocateObjectId();
  other->appendCard(card);
  other->currentCard = card;
  QdGroup *bar = new QdGroup;
  bar->id = other->allocateObjectId();
  bar->setNameFromCString("Bar");
  other->appendControl(bar);
  // The group belongs to the stack, and this entry places it on the card, so the script can name
  // it as group "Bar" there.
  card->appendEntry(bar->id);
  // The script runs in the stack of the group, whose stack is then the default one.
  QdStack *main = stack_;
  stack_ = other;
  EXPECT_EQ(Run("set the defaultMenubar to \"Bar\"\n"
                "put the menubar is the long name of group \"Bar\" into gOut"),
            "true");
  EXPECT_EQ(FirstError("set the defaultMenubar to \"Missing\""), "455");
  stack_ = main;
  // The default stack still points at the second stack here. It has to move back before the
  // delete, or the next script would start from a destroyed stack.
  gDefaultStack = main;
  delete other;
  EXPECT_EQ(Run("put the menubar & the defaultMenubar into gOut"), "");
}

TEST_F(InterfaceSettingsTest, TheDefaultStackIsFoundByName) {
  EXPECT_EQ(FirstError("set the defaultStack to \"Missing\""), "454");
  // The setting is written by bare name but reads back as a reference to the stack.
  EXPECT_EQ(Run("set the defaultStack to \"Main\"\nput the defaultStack into gOut"),
            "stack \"Main\"");
  EXPECT_EQ(Run("set the lockScreen to true\nput the lockScreen into gOut\n"
                "set the lockScreen to false\nput the lockScreen after gOut"),
            "truefalse");
}

}  // namespace

// The fixture's unnamed namespace is closed by now, but its names stay visible to the end of this
// source file, so the test can still use it.
TEST_F(InterfaceSettingsTest, TheLookIsNativeWhileAThemeIsLoaded) {
  QdUiThemeInstall(false);
  ASSERT_NE(gTheme, nullptr);
  EXPECT_EQ(gLookAndFeel, 5u);
  EXPECT_EQ(Run("put the lookAndFeel into gOut"), "Appearance Manager");
  // Another look drops the theme; the native look loads one and takes its family.
  EXPECT_EQ(Run("set the lookAndFeel to \"Motif\"\nput the lookAndFeel into gOut"), "Motif");
  EXPECT_EQ(gTheme, nullptr);
  EXPECT_EQ(Run("set the lookAndFeel to \"Appearance Manager\"\nput the lookAndFeel into gOut"),
            "Appearance Manager");
  ASSERT_NE(gTheme, nullptr);
  EXPECT_EQ(gLookAndFeel, 5u);
  // Removing the theme does not bring back the Motif look set earlier: the look then reads
  // "Windows 95".
  QdUiThemeRemove();
  EXPECT_EQ(gTheme, nullptr);
  EXPECT_EQ(Run("put the lookAndFeel into gOut"), "Windows 95");
}
