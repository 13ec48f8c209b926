// The display, window and event statements run from a card of a stack built in memory: parse
// errors of their forms, show and hide of a group, save with a bad format or of a card, the
// window-mode commands by name, log through the logMessage setting, and the object functions.
#include "engine/app/stack_input.h"
#include "tests/engine/stack/sample_stack_script_fixture.h"

namespace {

// Runs statements as the body of a handler of the sample stack's first card and reads back either
// gOut or the error lists. Run gives the raw text, Codes reduces it to bare error codes, and
// Raises looks for one code among them. The tests of forms go through Raises, while those of
// behavior compare the whole text that Run answers, including the trail of error lines. The click
// test also opens the stack's window and installs the input dispatcher, and has to undo both.
class DisplayStatementsTest : public SampleStackScriptTest {
 protected:
  // Runs the body as handler "t" of the first card, which also handles "log".
  std::string Run(const std::string &body) {
    return SampleStackScriptTest::Run(body,
                                      "on log p\n  put \"logged:\" & p after gOut\nend log\n");
  }

  // The codes of the parse or execution errors the body leaves, one a line, or "ok". A
  // reader the statement uses (a chunk, an expression) adds its own codes first.
  std::string Codes(const std::string &body) {
    std::string out = Run(body);
    if (out.rfind("parse ", 0) != 0 && out.rfind("error ", 0) != 0) return "ok";
    std::string codes;
    // Both prefixes are six characters long, so the first line starts at 6. Each line is cut at
    // its first comma: "error 582,4,1" followed by "241,4,1,t" becomes 582 and 241, each ending in
    // a newline.
    for (size_t at = 6; at < out.size();) {
      size_t end = out.find('\n', at);
      if (end == std::string::npos) end = out.size();
      codes += out.substr(at, out.find(',', at) - at) + "\n";
      at = end + 1;
    }
    return codes;
  }
  bool Raises(const std::string &body, const std::string &code) {
    std::string codes = Codes(body);
    if (code == "ok") return codes == "ok";
    // The line breaks on both sides make the match cover a whole code, so that 47 is not found
    // inside 147 or 479.
    return ("\n" + codes).find("\n" + code + "\n") != std::string::npos;
  }
};

TEST_F(DisplayStatementsTest, FormsParseOrRaiseTheirCodes) {
  struct Case {
    const char *body;
    const char *code;
  } const cases[] = {
      {"show cards", "381"},
      {"show", "381"},
      {"hide", "179"},
      {"show 3 cards", "ok"},
      {"show card picture", "ok"},
      {"hide background picture", "ok"},
      {"show titlebar", "ok"},
      {"show message box at 10,10", "ok"},
      {"show groups\nhide groups", "ok"},
      {"show menubar\nhide taskbar", "ok"},
      {"hide group 1 with visual effect dissolve", "ok"},
      {"show group 1 with", "ok"},
      {"show group 1 then", "379"},
      {"lock screen for effect", "223"},
      {"lock screen for visual effect in", "518"},
      {"lock screen for visual effect in rect", "517"},
      {"unlock screen then", "434"},
      {"unlock the screen while visual dissolve", "ok"},
      {"unlock screen with visual barn door open very fast\nvisual dissolve", "ok"},
      {"save this card", "520"},
      {"save this stack with format 2.3", "632"},
      {"save this stack with format \"9\"", "632"},
      {"save this stack with", "569"},
      {"save", "355"},
      {"revert this card", "888"},
      {"modal", "407"},
      {"beep 0", "ok"},
      {"move group 1 relative 10,0 without sound", "250"},
      {"click", "47"},
      {"drag from 1,1", "90"},
      {"type", "429"},
      {"focus on this card", "213"},
      {"cancel", "30"},
      {"cancel 99999\ncancel printing", "ok"},
      {"get exists()", "142"},
      {"get the exists of", "142"},
      {"get within(group 1, 10,10)", "125"},
  };
  for (const Case &c : cases)
    EXPECT_TRUE(Raises(c.body, c.code)) << c.body << ": " << Codes(c.body);
}

TEST_F(DisplayStatementsTest, ShowAndHideSetTheVisibleAndTheLocation) {
  // The group is hidden first so that show has something to change. The location reads back as the
  // 50,60 given to "at".
  EXPECT_EQ(Run("hide group 1\nput the visible of group 1 into gOut\n"
                "show group 1 at 50,60\nput comma & the visible of group 1 & comma & "
                "the loc of group 1 after gOut"),
            "false,true,50,60");
}

TEST_F(DisplayStatementsTest, WindowModesFindStacksByNameWithoutAnError) {
  // A name that matches no stack raises no error: the script runs on and finds the message in the
  // result. Giving pulldown a stack, by contrast, does raise an error.
  EXPECT_EQ(Run("modal stack \"Missing\"\nput the result into gOut"), "can't find stack");
  EXPECT_EQ(Run("palette \"Missing\"\nput the result into gOut"), "can't find stack");
  EXPECT_EQ(Run("modeless stack \"Main\"\nput the mode of this stack into gOut"), "3");
  EXPECT_EQ(Run("pulldown this stack"),
            "error 582,4,1\n241,4,1,t\n353,0,0,card id 1002 of the templateStack");
}

TEST_F(DisplayStatementsTest, ClickReachesTheTopmostControlWithTheModifiers) {
  // The group is used only when the first card has a next card; otherwise the pointer is null and
  // the assertion ends the test before it is used.
  QdObject *group = stack_->cards->getNext() != nullptr ? stack_->controls : nullptr;
  ASSERT_NE(group, nullptr);
  group->setScriptRef(
      Utf8("global gOut\non mouseDown b\nput \"down\" & b & the shiftKey after gOut\n"
           "end mouseDown\non mouseUp b\nput \"up\" & b & the shiftKey after gOut\n"
           "end mouseUp"));
  // These flags go on before the hit test below, which requires that the point 10,10 finds the
  // group itself.
  group->setFlag(true, kQdObjectFlagHasScript | kQdObjectFlagVisible | kQdObjectFlagOpaque);
  ASSERT_EQ(stack_->cards->findControlAtPoint(10, 10), group);
  // The click needs an open window: the same statement raises 102 at the end of the test, once the
  // stack is closed.
  stack_->openWindow(stack_->rect, kQdStackModeTopLevel, nullptr, 0, 0);
  // The click goes in through the dispatcher, whose stacks read the loop's pointer state.
  QdEngineInstallStackInput();
  // Each handler adds its name, the button number and the state of shift: "down1down", then
  // "up1down". The "up" after the bar is read when click has returned, so the modifier is held
  // only for the length of the click.
  EXPECT_EQ(Run("click at 10,10 with shiftKey\nput \"|\" & the shiftKey after gOut"),
            "down1downup1down|up");
  QdEngineRemoveStackInput();
  stack_->close();
  EXPECT_EQ(Run("click at 10,10"),
            "error 102,4,1\n241,4,1,t\n353,0,0,card id 1002 of the templateStack");
}

TEST_F(DisplayStatementsTest, LogSendsTheLogMessageWhileItIsSet) {
  EXPECT_EQ(Run("log \"a\""), "logged:a");
  // With the setting empty no message is sent, so gOut stays empty. The same script sets it back
  // to "log", the value the next check reads.
  EXPECT_EQ(Run("set the logMessage to empty\nlog \"a\"\nset the logMessage to \"log\""), "");
  EXPECT_EQ(Run("put the logMessage into gOut"), "log");
}

TEST_F(DisplayStatementsTest, ObjectFunctionsAnswerWithoutADisplay) {
  struct Case {
    const char *body;
    const char *out;
  } const cases[] = {
      {"put the exists of group 9 & exists(group 1) into gOut", "falsetrue"},
      {"put 1 into a[\"x\"]\nput keys(a) & \"|\" & the keys of 42 into gOut", "x|"},
      {"put stackSpace() && the stackSpace into gOut", "1000000 1000000"},
      {"put isNumber(\"1e3\") && isNumber(\"x\") into gOut", "true false"},
      {"put the screenType && menus() & \"|\" & the menuButton into gOut", "DirectColor |"},
      {"put the shiftKey && the optionKey && the eventCapsLockKey into gOut", "up up up"},
      {"put within(group 1, \"0,0\") && within(group 1, \"400,40\") into gOut", "true false"},
      {"put the owner of group 1 into gOut", "stack \"Main\""},
  };
  for (const Case &c : cases) EXPECT_EQ(Run(c.body), c.out) << c.body;
}

}  // namespace
