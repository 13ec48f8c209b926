// Button menus in a real installer run with "-u": a pulldown clicked open routes the input to
// its button (menuButton() and the menuObject name it, Escape closes it), popup button shows a
// menu, a stack a plain button's handler shows with pulldown takes the click on its item, and
// the hilite, disabled and enabled of a button's lines edit its menu items (and are not read).
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class ButtonMenuProgramTest : public StackScriptProgramTest {};

const char kMakePulldown[] =
    "  create button \"Pick\"\n"
    "  set the style of button \"Pick\" to \"menu\"\n"
    "  set the menuMode of button \"Pick\" to \"pulldown\"\n"
    "  set the rect of button \"Pick\" to 10,10,90,30\n"
    "  set the text of button \"Pick\" to \"One\" & return & \"!nTwo\" & return & \"Three\"\n";

TEST_F(ButtonMenuProgramTest, TheLinesOfAButtonAreItsMenuItemsForHiliteDisabledAndEnabled) {
  const std::string body =
      std::string(kMakePulldown) +
      "  set the disabled of line 3 of button \"Pick\" to true\n"
      "  put \"disabled:\" && line 3 of the text of button \"Pick\" into msg\n"
      "  set the hilite of line 2 of button \"Pick\" to true\n"
      "  put \"hilite:\" && line 2 of the text of button \"Pick\" into msg\n"
      "  set the enabled of menuItem 3 of button \"Pick\" to true\n"
      "  put \"enabled:\" && line 3 of the text of button \"Pick\" into msg\n"
      "  set the disabled of line 1 to 2 of button \"Pick\" to true\n"
      "  put \"range:\" && line 1 to 2 of the text of button \"Pick\" into msg\n"
      "  set the hilite of line 2 of button \"Pick\" to false\n"
      "  put \"unhilite:\" && line 2 of the text of button \"Pick\" into msg\n"
      "  enable line 1 of button \"Pick\"\n"
      "  disable menuItem 3 of button \"Pick\"\n"
      "  put \"commands:\" && the text of button \"Pick\" into msg\n"
      "  tryIt \"get the disabled of line 1 of button 1\"\n";
  const RunResult run = Run(body);
  ExpectLines(run,
              "disabled: (Three\n"
              "hilite: !cTwo\n"
              "enabled: Three\n"
              "range: (One\n(!cTwo\n"
              "unhilite: (!nTwo\n"
              "commands: One\n(!nTwo\n(Three\n"
              "348\n");
}

TEST_F(ButtonMenuProgramTest, AClickedPulldownTakesTheInputUntilEscapeClosesIt) {
  const std::string body = std::string(kMakePulldown) +
                           "  click at 20,20\n"
                           "  put \"open:\" && menuButton() into msg\n"
                           "  put \"object:\" && the short name of the menuObject into msg\n"
                           "  type numToChar(27)\n"
                           "  put \"closed:\" && menuButton() & \"|\" into msg\n"
                           "  create button \"Go\"\n"
                           "  set the rect of button \"Go\" to 100,10,160,30\n"
                           "  set the script of button \"Go\" to \"on mouseUp\" & return & "
                           "\"popupPick\" & return & \"end mouseUp\"\n"
                           "  click at 120,20\n"
                           "  put \"again:\" && menuButton() & \"|\" into msg\n";
  // The popup opens while the click that ran the handler still holds the pointer's stack.
  const RunResult run = Run(body,
                            "on popupPick\n"
                            "  popup button \"Pick\" at 40,40\n"
                            "  put \"popup:\" && menuButton() into msg\n"
                            "  type numToChar(27)\n"
                            "end popupPick\n");
  ExpectLines(run,
              "open: button \"Pick\"\n"
              "object: Pick\n"
              "closed: |\n"
              "popup: button \"Pick\"\n"
              "again: |\n");
}

// A plain button's mouseUp shows a stack as its menu; the next click, on the menu's item, goes
// to that item, and the menu closes.
TEST_F(ButtonMenuProgramTest, AStackShownAsAButtonsMenuTakesTheClickOnItsItem) {
  const std::string body =
      "  create stack \"Chooser\"\n"
      "  go stack \"Chooser\"\n"
      "  set the width of this stack to 120\n"
      "  set the height of this stack to 60\n"
      "  create button \"Apple\"\n"
      "  set the rect of button \"Apple\" to 10,10,110,30\n"
      "  set the script of button \"Apple\" to \"on mouseUp\" & return & "
      "\"put \" & quote & \"chose\" & quote & \" && the short name of me into msg\" & return & "
      "\"end mouseUp\"\n"
      "  set the defaultStack to \"Main\"\n"
      "  create button \"Opener\"\n"
      "  set the rect of button \"Opener\" to 10,10,90,30\n"
      "  set the script of button \"Opener\" to \"on mouseUp\" & return & "
      "\"pulldown stack \" & quote & \"Chooser\" & quote & return & \"end mouseUp\"\n"
      "  click at 20,20\n"
      "  put \"shown:\" && the mode of stack \"Chooser\" into msg\n"
      "  try\n"
      "    delete button \"Opener\"\n"
      "  catch tError\n"
      "    put \"busy:\" && item 1 of line 1 of tError into msg\n"
      "  end try\n"
      "  put the rect of stack \"Chooser\" into tMenu\n"
      "  put the rect of this stack into tMain\n"
      "  click at (item 1 of tMenu - item 1 of tMain + 20), (item 2 of tMenu - item 2 of tMain "
      "+ 20)\n"
      "  put \"after:\" && the mode of stack \"Chooser\" into msg\n";
  const RunResult run = Run(body);
  ExpectLines(run,
              "shown: 7\n"
              "busy: 347\n"
              "chose Apple\n"
              "after: 0\n");
}

// A stack that is some button's menu takes the button's menuName with it when it is deleted, so a
// later stack of that name is not its menu.
TEST_F(ButtonMenuProgramTest, ADeletedMenuStackEmptiesTheMenuName) {
  const std::string body =
      std::string(kMakePulldown) +
      "  create stack \"Choices\"\n"
      "  set the menuName of button \"Pick\" of stack \"Main\" to \"Choices\"\n"
      "  put \"named:\" && the menuName of button \"Pick\" of stack \"Main\" into msg\n"
      "  delete stack \"Choices\"\n"
      "  put \"deleted:\" && \"[\" & the menuName of button \"Pick\" of stack \"Main\" & \"]\" "
      "into msg\n";
  ExpectLines(Run(body), "named: Choices\ndeleted: []\n");
}

// What is typed into a combo box is its label, which the pick of a line replaces.
TEST_F(ButtonMenuProgramTest, AComboBoxsLabelIsWhatItsFieldHolds) {
  const std::string body =
      "  create button \"Size\"\n"
      "  set the style of button \"Size\" to \"menu\"\n"
      "  set the menuMode of button \"Size\" to \"comboBox\"\n"
      "  set the rect of button \"Size\" to 10,10,110,30\n"
      "  set the text of button \"Size\" to \"Small\" & return & \"Large\"\n"
      "  put \"set:\" && the label of button \"Size\" into msg\n"
      // Past the end of the text.
      "  click at 80,20\n"
      "  type \"er\"\n"
      "  put \"typed:\" && the label of button \"Size\" & \",\" & the effective label of "
      "button \"Size\" into msg\n"
      "  set the menuHistory of button \"Size\" to 2\n"
      "  put \"picked:\" && the label of button \"Size\" into msg\n";
  ExpectLines(Run(body), "set: Small\ntyped: Smaller,Smaller\npicked: Large\n");
}

// The fields of option and combo box buttons change their text for the script's settings and
// for building a list: only typing into a combo box's field is a change of its text.
TEST_F(ButtonMenuProgramTest, OnlyTypingIntoAComboBoxSendsTextChanged) {
  const std::string body =
      "  global gLog\n"
      "  put empty into gLog\n"
      "  create button \"Size\"\n"
      "  set the style of button \"Size\" to \"menu\"\n"
      "  set the menuMode of button \"Size\" to \"comboBox\"\n"
      "  set the rect of button \"Size\" to 10,10,110,30\n"
      "  set the text of button \"Size\" to \"Small\" & return & \"Large\"\n"
      "  set the menuHistory of button \"Size\" to 2\n"
      "  set the label of button \"Size\" to \"Huge\"\n"
      "  create button \"Kind\"\n"
      "  set the style of button \"Kind\" to \"menu\"\n"
      "  set the menuMode of button \"Kind\" to \"option\"\n"
      "  set the rect of button \"Kind\" to 120,10,220,30\n"
      "  set the text of button \"Kind\" to \"One\" & return & \"Two\"\n"
      "  set the menuHistory of button \"Kind\" to 2\n"
      // The option list is built and shown, then closed.
      "  click at 170,20\n"
      "  type numToChar(27)\n"
      "  put \"set:\" && gLog & \"|\" into msg\n"
      "  click at 80,20\n"
      "  type \"er\"\n"
      "  put \"typed:\" && gLog & \"|\" into msg\n";
  const std::string handlers =
      "on textChanged\n"
      "  global gLog\n"
      "  put the short name of the target & \";\" after gLog\n"
      "end textChanged\n";
  ExpectLines(Run(body, handlers), "set: |\ntyped: Size;Size;|\n");
}

}  // namespace
