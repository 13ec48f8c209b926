// The button's properties as scripts read and set them: the accelerator key and modifiers, the
// icons, menuLines, formattedWidth, the text and menuHistory, the style, and the hilite with
// "mixed".
#include <gtest/gtest.h>

#include <string>

#include "engine/controls/controls.h"
#include "tests/engine/syntax/card_script_fixture.h"

namespace {

// Runs short scripts against one button and compares the text they leave in gOut with what is
// expected. With wraps a test's statements between the creation and the deletion of button "B", so
// they can name it at once and leave none behind for the next call. The controls library is
// initialized after the base fixture and before a script can create a button. One test goes round
// the scripts and asks a QdButton directly, because it needs one that was never opened.
class ButtonPropertiesTest : public CardScriptTest {
 protected:
  void SetUp() override {
    CardScriptTest::SetUp();
    QdControlsLibraryInitialize();
  }
  // Runs the statements after making button "B", then reads gOut.
  std::string With(const std::string &body) {
    return Run("create button \"B\"\n" + body + "\ndelete button \"B\"");
  }
};

// What reads back may differ from what was set. The modifiers "command,option" come back as
// "control,alt", menuLines set to 9 and then to empty returns to 5, an icon name that matches
// nothing gives 0, and disabling menu item 2 of "a", "b" puts a "(" before the b in the text.
TEST_F(ButtonPropertiesTest, EachSettingReadsBackAsStored) {
  struct Case {
    const char *body;
    const char *out;
  } cases[] = {
      {"set the acceleratorKey of button \"B\" to \"a\"\n"
       "put the acceleratorKey of button \"B\" into gOut",
       "a"},
      {"set the acceleratorKey of button \"B\" to \"f5\"\n"
       "put the acceleratorKey of button \"B\" into gOut",
       "f5"},
      {"set the acceleratorKey of button \"B\" to empty\n"
       "put the acceleratorKey of button \"B\" into gOut",
       ""},
      {"set the acceleratorModifiers of button \"B\" to \"command,option\"\n"
       "put the acceleratorModifiers of button \"B\" into gOut",
       "control,alt"},
      {"set the menuLines of button \"B\" to 9\nset the menuLines of button \"B\" to empty\n"
       "put the menuLines of button \"B\" into gOut",
       "5"},
      {"set the icon of button \"B\" to 0\n"
       "put the showIcon of button \"B\" && the icon of button \"B\" into gOut",
       "false 0"},
      {"set the icon of button \"B\" to \"No Such Image\"\n"
       "put the icon of button \"B\" into gOut",
       "0"},
      {"set the hilite of button \"B\" to \"mixed\"\nput the hilite of button \"B\" into gOut",
       "true"},
      {"set the style of button \"B\" to \"checkbox\"\nput the style of button \"B\" into gOut",
       "checkbox"},
      {"set the text of button \"B\" to \"a\" & return & \"b\"\n"
       "disable menuItem 2 of button \"B\"\nhilite menuItem 1 of button \"B\"\n"
       "put the text of button \"B\" into gOut",
       "a\n(b"},
      {"hilite button \"B\"\nput the hilite of button \"B\" into gOut", "true"},
      {"set the unicodeLabel of button \"B\" to textEncode(\"Weiter\", \"UTF-16\")\n"
       "put the label of button \"B\" into gOut",
       "Weiter"},
      {"disable button \"B\"\nput the enabled of button \"B\" into gOut", "false"},
      {"set the label of button \"B\" to \"Go\"\n"
       "put the label of button \"B\" & \",\" & the effective label of button \"B\" into gOut",
       "Go,Go"},
  };
  // With makes a new button for each case, so no setting carries over to the next one. The script
  // is printed on failure to tell the cases apart.
  for (const Case &c : cases) EXPECT_EQ(With(c.body), c.out) << c.body;
}

TEST_F(ButtonPropertiesTest, TheSameTextKeepsMenuHistoryAndANewOneResetsIt) {
  // The lines are put after gOut, so one run shows both readings: setting the same three lines
  // again keeps 3, and the two new lines bring it back to 1, giving "3,1".
  EXPECT_EQ(With("set the style of button \"B\" to \"menu\"\n"
                 "set the menuMode of button \"B\" to \"option\"\n"
                 "set the text of button \"B\" to \"a\" & return & \"b\" & return & \"c\"\n"
                 "set the menuHistory of button \"B\" to 3\n"
                 "set the text of button \"B\" to \"a\" & return & \"b\" & return & \"c\"\n"
                 "put the menuHistory of button \"B\" & \",\" after gOut\n"
                 "set the text of button \"B\" to \"x\" & return & \"y\"\n"
                 "put the menuHistory of button \"B\" after gOut"),
            "3,1");
}

TEST_F(ButtonPropertiesTest, FormattedWidthOfAClosedButtonIsZero) {
  QdButton closed;
  // The button has a name to show, so a width of zero is not simply that of an empty label.
  closed.setNameFromCString("Wide name");
  EXPECT_EQ(closed.getFormattedSize(false), 0);
  EXPECT_EQ(closed.getFormattedSize(true), 0);
}

TEST_F(ButtonPropertiesTest, AnUnreadableHiliteIsAnError) {
  // When the script fails, Run's result carries the error. Only its number is looked for, so the
  // wording around it may change.
  const std::string out = With("set the hilite of button \"B\" to \"maybe\"");
  EXPECT_NE(out.find("352"), std::string::npos) << out;
}

}  // namespace
