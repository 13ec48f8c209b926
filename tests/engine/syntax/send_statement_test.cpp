// The send and call statements run from a handler of a stack built in memory: a message with
// parameters reaches the target's handlers, or the sender's own path without a target; call
// runs the target's handler for the caller; a target that does not exist is an error.
#include "tests/engine/stack/sample_stack_script_fixture.h"

namespace {

class SendStatementTest : public SampleStackScriptTest {
 protected:
  void SetUp() override {
    SampleStackScriptTest::SetUp();
    QdCard *two = static_cast<QdCard *>(one_->getNext());
    two->setScriptRef(Utf8("global gOut\non greet pWho, pHow\n"
                           "  put \"two:\" & pWho & pHow & \":\" & the short name of me after gOut\n"
                           "end greet\n"));
  }

  // Runs the body as handler "t" of the first card, which also handles "greet".
  std::string Run(const std::string &body) {
    return SampleStackScriptTest::Run(body,
                                      "on greet pWho\n  put \"one:\" & pWho after gOut\nend greet\n");
  }
};

TEST_F(SendStatementTest, SendAndCallReachTheirTargets) {
  struct Case {
    const char *body;
    const char *out;
  } const cases[] = {
      {"send \"greet 1 + 2\"", "one:3"},
      {"send \"greet\" && quote & \"x\" & quote & \",y\" to card 2", "two:xy:Two"},
      {"call \"greet 5\" of card \"Two\"", "two:5:Two"},
      {"send \"greet\" to card 1\nput \",after\" after gOut", "one:,after"},
      // A statement run again names its message and finds its target again.
      {"repeat 2 times\n  send \"greet\" to card \"Two\"\n  set the name of card 1 to \"Two\"\n"
       "end repeat",
       "two::Twoone:"},
      {"put \"greet\" into tMessage\nrepeat 2 times\n  send tMessage to card 2\n"
       "  put \" 7\" after tMessage\nend repeat",
       "two::Twotwo:7:Two"},
      // A script changed between two sends runs its new handler on the second.
      {"repeat 2 times\n  send \"greet\" to card 2\n"
       "  set the script of card 2 to \"global gOut\" & return & \"on greet\" & return & "
       "\"put 9 after gOut\" & return & \"end greet\"\nend repeat",
       "two::Two9"},
      // Only "window" as written names this card; another case is a card's name.
      {"send \"greet\" to card \"window\"", "one:"},
  };
  for (const Case &c : cases) EXPECT_EQ(Run(c.body), c.out) << c.body;
}

TEST_F(SendStatementTest, SendScriptDispatchAndLockedMessages) {
  struct Case {
    const char *body;
    const char *out;
  } const cases[] = {
      // The text runs as statements with the target as "me"; no time clause is read.
      {"send script \"global gOut; put the short name of me after gOut\" to card 2 in 5 ticks",
       "Two"},
      {"dispatch \"greet\" to card 2 with \"a\", \"b\"\nput \"|\" & it after gOut",
       "two:ab:Two|handled"},
      {"dispatch \"nobody\" to card 2\nput it into gOut", "unhandled"},
      {"repeat with i = 1 to 3\n  dispatch item i of \"greet,nobody,greet\" to card 2\n"
       "  put \"|\" & it after gOut\nend repeat",
       "two::Two|handled|unhandledtwo::Two|handled"},
      // Each dispatch leaves its word in "it", whatever the script put there since.
      {"repeat 2 times\n  dispatch \"greet\" to card 2\n  put \"|\" & it after gOut\n"
       "  put \"x\" into it\nend repeat",
       "two::Two|handledtwo::Two|handled"},
      {"dispatch function \"greet\"\nput it into gOut", "unhandled"},
      {"lock messages\nput the lockMessages into gOut\nunlock the messages\n"
       "put the lockMessages after gOut",
       "truefalse"},
  };
  for (const Case &c : cases) EXPECT_EQ(Run(c.body), c.out) << c.body;
  EXPECT_NE(Run("dispatch \"greet\" with").find("479,"), std::string::npos);
  EXPECT_NE(Run("lock nothing").find("223,"), std::string::npos);
}

// A disabled button hears what a script sends it; only a handler declared private stays out
// of the message's reach, with error 529 for send and call alike.
TEST_F(SendStatementTest, ADisabledTargetHearsTheMessageAPrivateHandlerDoesNot) {
  const std::string make =
      "create button \"D\"\n"
      "set the script of button \"D\" to \"global gOut\" & return & \"%s hi\" & return & "
      "\"put the short name of me after gOut\" & return & \"end hi\"\n"
      "disable button \"D\"\n";
  struct Case {
    const char *declaration;
    const char *statement;
    const char *out;
  } const cases[] = {
      {"on", "send \"hi\" to button \"D\"", "D"},
      {"on", "call \"hi\" of button \"D\"", "D"},
      {"private command", "send \"hi\" to button \"D\"", "error 529,"},
      {"private command", "call \"hi\" of button \"D\"", "error 529,"},
  };
  for (const Case &c : cases) {
    std::string body = make;
    body.replace(body.find("%s"), 2, c.declaration);
    std::string out = Run(body + c.statement);
    EXPECT_EQ(out.rfind(c.out, 0), 0u) << c.declaration << " / " << c.statement << ": " << out;
  }
}

TEST_F(SendStatementTest, FaultsAreReportedWhereTheyHappen) {
  EXPECT_EQ(Run("send \"greet\" to card \"None\"").rfind("error ", 0), 0u);
  struct Fault {
    const char *body;
    const char *code;
  } const faults[] = {
      {"send", "369,"},
      {"send \"greet\" to program", "371,"},
      {"send \"greet\" to program \"Finder\" with", "370,"},
      {"send \"greet\" to card 2 in", "392,"},
  };
  for (const Fault &f : faults) {
    std::string errors = Run(f.body);
    EXPECT_EQ(errors.rfind("parse ", 0), 0u) << f.body;
    EXPECT_NE(errors.find(f.code), std::string::npos) << f.body << ": " << errors;
  }
}

// Other programs get no events on this platform: the statement parses and checks its event
// class and the process permission, then says so in the result.
TEST_F(SendStatementTest, SendingToAProgramAnswersNotSupported) {
  struct Case {
    const char *body;
    const char *out;
  } const cases[] = {
      {"send \"greet\" to program \"Finder\"", "not supported"},
      {"send \"greet\" to application \"Finder\" with \"aevtodoc\" without reply",
       "not supported"},
      {"send \"greet\" to process \"Finder\" with reply", "not supported"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Run(std::string(c.body) + "\nput the result into gOut"), c.out) << c.body;
  EXPECT_NE(Run("send \"greet\" to program \"Finder\" with \"short\"").find("529,"),
            std::string::npos);
  const uint32_t denied = gSecurityDenied;
  gSecurityDenied |= kQdSecureProcess;
  std::string refused = Run("send \"greet\" to program \"Finder\"");
  gSecurityDenied = denied;
  EXPECT_NE(refused.find("681,"), std::string::npos) << refused;
}

}  // namespace
