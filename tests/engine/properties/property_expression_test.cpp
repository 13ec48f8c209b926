// The property expression's global forms and adjectives: parsing alone and inside
// expressions, evaluating and writing through the global table with its workers installed.
#include <gtest/gtest.h>

#include <string>

#include "engine/commands/global_property_workers.h"
#include "engine/properties/properties.h"
#include "engine/properties/property_expression.h"
#include "tests/engine/script/script_fixture.h"

namespace {

class PropertyExpressionTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    QdExecGlobalPropertiesInitialize();
    QdPropertyExpressionInitialize();
  }
  void TearDown() override {
    gPropertyMaker = nullptr;
  }

  // "ok" with the node's fields, or "error " and the parse errors.
  std::string ParseNode(const char *text, QdProperty &node) {
    QdScriptPoint point(nullptr, nullptr, Utf8(text));
    if (node.parse(point, true) == kQdParseStatusNormal) return "ok";
    std::string errors = "error " + ListText(gParseErrors);
    gParseErrors->clear();
    return errors;
  }
};

TEST_F(PropertyExpressionTest, AdjectivesCombineAndCheckTheirFunction) {
  struct Case {
    const char *text, *result;
    uint32_t function, code;
  } cases[] = {
      {"internet time", "error 122,1,10,\n", 0, 0},
      {"internet date", "ok", 50, 4},
      {"long system date", "ok", 50, 2003},
      {"system date", "ok", 50, 2007},
      {"english date", "ok", 50, 1006},
      {"long english time", "ok", 238, 1003},
      {"long internet date", "ok", 50, 4},
      {"working screenrect", "ok", 187, 1008},
      {"working screenrects", "ok", 187, 1003},
      {"long screenrect", "error 122,1,15,\n", 0, 0},
      {"long milliseconds", "ok", 129, 3},
      {"long", "error 146,1,5,\n", 0, 0},
      {"long itemdelimiter", "error 292,1,6,\n", 0, 0},
  };
  for (const Case &c : cases) {
    QdProperty node;
    std::string result = ParseNode(c.text, node);
    EXPECT_EQ(result.substr(0, 9), std::string(c.result).substr(0, 9)) << c.text << " " << result;
    if (result == "ok") {
      EXPECT_EQ(node.getFunction(), c.function) << c.text;
      EXPECT_EQ(node.getAdjectiveCode(), c.code) << c.text;
    }
  }
}

TEST_F(PropertyExpressionTest, SpecialFoldersNeedTheirWord) {
  QdProperty ok, other, none;
  EXPECT_EQ(ParseNode("engine folder", ok), "ok");
  EXPECT_EQ(ParseNode("engine card", other).substr(0, 9), "error 145");
  EXPECT_EQ(ParseNode("engine", none).substr(0, 9), "error 146");
}

TEST_F(PropertyExpressionTest, GlobalFormsReadAndWrite) {
  QdProperty encoding;
  ASSERT_EQ(ParseNode("outputtextencoding", encoding), "ok");
  QdExecContext ctx(nullptr, nullptr, nullptr);
  QdExecValue value = {};
  QdAutoRef<QdStringRef> utf8 = Utf8("utf8");
  QdExecValueSetValueRef(value, QdValueRetain(utf8.get()));
  encoding.set(ctx, value);
  QdExecValueRelease(value);
  ASSERT_EQ(ctx.getStatus(), kQdExecStatusNormal);
  encoding.eval(ctx, value);
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(QdExecValueCopyAsString(ctx, value, &text));
  // The desktop engine has no server output to encode: the setting keeps its fixed answer.
  EXPECT_EQ(Text(text), "windows-1252");
  QdExecValueRelease(value);

  // "the textfont" alone is the global property, kept for old scripts: it reads empty.
  QdProperty textFont;
  ASSERT_EQ(ParseNode("textfont", textFont), "ok");
  EXPECT_EQ(textFont.getProperty(), 298u);
  textFont.eval(ctx, value);
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusNormal);
  ASSERT_TRUE(QdExecValueCopyAsString(ctx, value, &text));
  EXPECT_EQ(Text(text), "");
  QdExecValueRelease(value);
  // Its object form takes a chunk naming the object.
  QdProperty ofField;
  EXPECT_EQ(ParseNode("textfont of field 1", ofField), "ok");
  // The retired words parse but have no row.
  QdProperty retired;
  EXPECT_EQ(ParseNode("lockcolormap", retired), "ok");
}

TEST_F(PropertyExpressionTest, ObjectFormsAndCounts) {
  struct Case {
    const char *text, *result;
    uint32_t property, counted, qualifier;
  } cases[] = {
      {"hilite", "error 294", 0, 0, 0},  // "the hilite" needs its object
      {"hilite to 1", "error 290", 0, 0, 0},
      {"hilite of button 1", "ok", 470, 0, 0},
      {"number of buttons", "ok", 226, 50, 0},
      {"number of card fields of card 2", "ok", 226, 60, 46},
      {"number of bg buttons", "ok", 226, 50, 45},
      {"number of card 2", "ok", 226, 0, 0},  // no plural: the number property of the card
      {"number of lines", "error 293", 0, 0, 0},
      {"number of lines soon", "error 298", 0, 0, 0},
      {"number of items in \"a,b\"", "ok", 226, 64, 0},
      {"uColor of this card", "ok", 361, 0, 0},
      {"uSettings[\"size\"] of this card", "ok", 361, 0, 0},
      {"uColor", "error ", 0, 0, 0},  // no "of": not a property, and no error of its own
      {"url of button 1", "ok", 662, 0, 0},
      {"short name of card 1", "ok", 218, 0, 0},
      {"tool()", "ok", 147, 0, 0},
      {"tool(", "error 125", 0, 0, 0},
  };
  for (const Case &c : cases) {
    QdProperty node;
    std::string result = ParseNode(c.text, node);
    EXPECT_EQ(result.substr(0, std::string(c.result).size()), c.result) << c.text << " " << result;
    if (result != "ok" || std::string(c.result) != "ok") continue;
    EXPECT_EQ(node.getProperty(), c.property) << c.text;
    EXPECT_EQ(node.getCountedType(), c.counted) << c.text;
    EXPECT_EQ(node.getQualifier(), c.qualifier) << c.text;
  }
}

TEST_F(PropertyExpressionTest, ParsedInsideExpressions) {
  QdScriptPoint point(nullptr, nullptr, Utf8("the outputtextencoding"));
  QdExpression *root = nullptr;
  ASSERT_EQ(point.parseExpression(false, false, root), kQdParseStatusNormal);
  ASSERT_NE(dynamic_cast<QdProperty *>(root), nullptr);
  QdExecContext ctx(nullptr, nullptr, nullptr);
  QdExecValue value = {};
  root->eval(ctx, value);
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(QdExecValueCopyAsString(ctx, value, &text));
  EXPECT_EQ(Text(text), "windows-1252");
  QdExecValueRelease(value);
  delete root;
}

// A property tried after "the" that fails to parse reports its own error, 297 only when it
// gave none.
TEST_F(PropertyExpressionTest, AFailedPropertyTrialReportsThePropertysError) {
  struct Case {
    const char *text, *code;
  } cases[] = {
      {"the internet time", "122,"},
      {"the long screenrect", "122,"},
      {"the long itemdelimiter", "292,"},
  };
  for (const Case &c : cases) {
    QdScriptPoint point(nullptr, nullptr, Utf8(c.text));
    QdExpression *root = nullptr;
    EXPECT_EQ(point.parseExpression(false, false, root), kQdParseStatusError) << c.text;
    delete root;
    std::string errors = ListText(gParseErrors);
    gParseErrors->clear();
    EXPECT_EQ(errors.rfind(c.code, 0), 0u) << c.text << ": " << errors;
  }
}

}  // namespace
