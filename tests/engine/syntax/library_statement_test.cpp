// start, library, stop and release: the syntax errors of every target word, and what each
// target does with an object, with none, and with an object of the wrong kind.
#include <gtest/gtest.h>

#include "tests/engine/syntax/card_script_fixture.h"
#include "tests/engine/syntax/command_fixture.h"

namespace {

class StartStopParseTest : public CommandParseTest {};

// The statement's own code is the last of its parse errors; "" when it parses.
TEST_F(StartStopParseTest, EachTargetTakesItsOperands) {
  struct Case {
    QdCommandId command;
    const char *script;
    const char *code;
  } const cases[] = {
      {kQdCommandIdStart, "start", "390"},
      {kQdCommandIdStart, "start card 1", "389"},
      {kQdCommandIdStart, "start the player", "389"},
      {kQdCommandIdStart, "start recording", "388"},
      {kQdCommandIdStart, "start moving", "388"},
      {kQdCommandIdStart, "start drag", "388"},
      {kQdCommandIdStart, "start player", "388"},
      {kQdCommandIdStart, "start editing", "388"},
      {kQdCommandIdStart, "start recording button 1", ""},
      {kQdCommandIdStart, "start drag group \"G\"", ""},
      {kQdCommandIdStart, "start me", ""},
      {kQdCommandIdStart, "start player \"P\" of card 2", ""},
      {kQdCommandIdStart, "start session", ""},
      {kQdCommandIdStart, "start using", "388"},
      {kQdCommandIdStart, "start using stack", "388"},
      {kQdCommandIdStart, "start using font \"a.ttf\"", "388"},
      {kQdCommandIdStart, "start using font file", "388"},
      {kQdCommandIdStart, "start using font file \"a.ttf\" globally", ""},
      {kQdCommandIdStart, "start using this stack", ""},
      {kQdCommandIdStart, "start using \"Lib\"", ""},
      {kQdCommandIdStart, "start library stack \"Lib\"", ""},
      {kQdCommandIdLibrary, "library stack \"Lib\"", ""},
      {kQdCommandIdLibrary, "library", "388"},
      {kQdCommandIdStop, "stop", "403"},
      {kQdCommandIdStop, "release", "403"},
      {kQdCommandIdStop, "stop card 1", "402"},
      {kQdCommandIdStop, "release 3", "402"},
      {kQdCommandIdStop, "stop moving", "401"},
      {kQdCommandIdStop, "stop drag", "401"},
      {kQdCommandIdStop, "stop playing", "401"},
      {kQdCommandIdStop, "stop player", "401"},
      {kQdCommandIdStop, "stop moving button 1", ""},
      {kQdCommandIdStop, "release drag button \"B\"", ""},
      {kQdCommandIdStop, "stop playing player 1", ""},
      {kQdCommandIdStop, "stop me", ""},
      {kQdCommandIdStop, "stop editing", ""},
      {kQdCommandIdStop, "stop editing group \"G\"", ""},
      {kQdCommandIdStop, "stop recording", ""},
      {kQdCommandIdStop, "stop session", ""},
      {kQdCommandIdStop, "stop using", "388"},
      {kQdCommandIdStop, "stop using font file", "388"},
      {kQdCommandIdStop, "stop using font file \"a.ttf\"", ""},
      {kQdCommandIdStop, "release using stack \"Lib\"", ""},
  };
  for (const Case &c : cases) {
    const std::string codes = ParseCodes(c.command, c.script);
    const std::string code = c.code;
    const bool last = codes.size() >= code.size() &&
                      codes.compare(codes.size() - code.size(), code.size(), code) == 0 &&
                      (codes.size() == code.size() || codes[codes.size() - code.size() - 1] == ',');
    EXPECT_TRUE(code.empty() ? codes.empty() : last) << c.script << ": " << codes;
  }
}

class StartStopRunTest : public CardScriptTest {};

// Each body runs on a card with group "G": an error code among those it raises (the object
// lookup's own come first), else what the body put into gOut, or "ok".
TEST_F(StartStopRunTest, TargetsActOnTheirObjects) {
  struct Case {
    const char *script;
    const char *expected;
  } const cases[] = {
      {"start session", "749"},
      {"stop session", "749"},
      // Whatever the target word, start plays a player or edits a group.
      {"start moving this card", "570"},
      {"start recording card 1", "570"},
      {"start moving group \"none\"", "568"},
      {"stop moving group \"G\"", "ok"},
      {"stop moving group \"none\"", "575"},
      {"stop drag group \"G\"", "ok"},
      {"release drag group \"none\"", "575"},
      {"stop recording\nput the recording into gOut", "false"},
      {"stop editing this card", "576"},
      {"stop editing group \"none\"", "575"},
      {"start using this card", "568"},
      {"stop using this card", "575"},
      {"stop using stack \"none\"", "575"},
      {"stop using \"none\"", "568"},
      {"start using \"none\"", "568"},
  };
  for (const Case &c : cases) {
    const std::string out = Run(std::string("create group \"G\"\n") + c.script);
    if (out.rfind("error ", 0) == 0)
      EXPECT_NE(("\n" + out.substr(6)).find(std::string("\n") + c.expected + ","),
                std::string::npos)
          << c.script << ": " << out;
    else
      EXPECT_EQ(out.empty() ? "ok" : out, c.expected) << c.script;
    Run("if there is a group \"G\" then delete group \"G\"");
  }
}

// A start or stop target word that does not exist is found when the script compiles, not
// when the line runs.
TEST_F(StartStopRunTest, AnUnknownTargetStopsTheScriptCompiling) {
  const std::string out = Run("put 1 into gOut\nstart card 1");
  EXPECT_EQ(out.rfind("parse ", 0), 0u) << out;
  EXPECT_NE(out.find("389"), std::string::npos) << out;
}

}  // namespace
