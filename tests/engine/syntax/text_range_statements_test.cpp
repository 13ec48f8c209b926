// The statements that name a text range of a field or a button: with no field or button class
// in this build such a range never resolves, so each statement fails at the reference (89, no
// such control) and then with its own code, and none reports success. Ranges of objects that
// hold no text fail with the statement's own code, except delete, which passes over them.
#include "tests/engine/syntax/card_script_fixture.h"

namespace {

class TextRangeStatementsTest : public CardScriptTest {
 protected:
  // The codes the statement raised, in order, up to the one of the handler that ran it; "ok"
  // when it raised none.
  std::string Codes(const std::string &statement) {
    const std::string out = Run(statement);
    if (out.rfind("error ", 0) != 0) return "ok";
    std::string codes;
    size_t at = 6;
    while (at < out.size()) {
      const std::string code = out.substr(at, out.find(',', at) - at);
      if (code == "241") break;
      codes += (codes.empty() ? "" : " ") + code;
      at = out.find('\n', at);
      if (at == std::string::npos) break;
      ++at;
    }
    return codes;
  }
};

TEST_F(TextRangeStatementsTest, EachStatementFailsWithTheCodesOfWhatItCannotReach) {
  struct Case {
    const char *statement;
    const char *errors;
  } const cases[] = {
      {"copy char 2 of field 1", "89"},
      {"cut char 2 to 3 of field 1", "89"},
      {"copy char 1 of button 1 to card 2", "89"},
      {"delete char 2 of field 1", "89"},
      {"delete word 1 of button \"b\"", "89"},
      {"clear char 1 of field 1", "89"},
      {"select char 2 of field 1", "89 524"},
      {"select text of field 1", "89 524"},
      {"select before text of button 1", "89 524"},
      {"select after char 3 of field 1", "89 524"},
      {"replace \"a\" with \"b\" in field 1", "89 500"},
      {"replace \"a\" with \"b\" in field 1 preserving styles", "884"},
      {"replace \"a\" with \"b\" in char 1 to 5 of field 1", "89 500"},
      {"hilite menuItem 1 of button 1", "89 145"},
      {"disable menuItem 2 of button 1", "89 145"},
      {"enable line 2 of button 1", "89 145"},
      {"unhilite menuItem 1 of button 1", "89 145"},
      {"copy char 2 of group \"Background\"", "641"},
      {"cut char 2 of group \"Background\"", "641"},
      {"delete char 2 of group \"Background\"", "ok"},
      {"select char 2 of group \"Background\"", "65"},
      {"hilite menuItem 1 of group \"Background\"", "145"},
      {"replace \"a\" with \"b\" in group \"Background\" preserving styles", "884"},
      {"replace \"a\" with \"b\" in group \"Background\"", "94 500"},
  };
  for (const Case &c : cases) EXPECT_EQ(Codes(c.statement), c.errors) << c.statement;
}

}  // namespace
