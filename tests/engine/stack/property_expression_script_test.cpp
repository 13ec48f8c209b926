// The property expression in running scripts, on a stack built in memory and seen from a
// handler of its first card: custom properties and keyed custom property sets, properties
// named by a variable's value, "the number of" objects and text chunks, and property words
// that are variables.
#include <time.h>

#include <string>

#include "tests/engine/stack/sample_stack_script_fixture.h"

namespace {

using PropertyExpressionScriptTest = SampleStackScriptTest;

TEST_F(PropertyExpressionScriptTest, CustomPropertiesAndKeyedSets) {
  EXPECT_EQ(Run("set the uColor of this card to \"red\"\n"
                "set the uSettings[\"size\"] of this card to 12\n"
                "put the uColor of this card & \",\" & the uSettings[\"size\"] of this card & \",\""
                " & the uSettings[\"none\"] of this card into gOut"),
            "red,12,");
  QdObjectPropertySet *set = one_->findPropertySet(QdNAME("uSettings"), false);
  ASSERT_NE(set, nullptr);
  QdValueRef value = nullptr;
  QdExecContext ctx(nullptr, nullptr, nullptr);
  ASSERT_TRUE(set->fetch(&ctx, QdNAME("size"), &value));
}

TEST_F(PropertyExpressionScriptTest, AdjectivesReachTheDateAndClockForms) {
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  const std::string year = std::to_string(local.tm_year + 1900);
  // The long English date names the year in full; the short one does not.
  EXPECT_EQ(Run("put the long english date into gOut"), Run("put the long english date into gOut"));
  EXPECT_NE(Run("put the long english date into gOut").find(year), std::string::npos);
  EXPECT_EQ(Run("put the english date is the date into gOut"), "true");
  EXPECT_EQ(Run("put the long english date is the english date into gOut"), "false");
  EXPECT_EQ(Run("put the long english time is not empty into gOut"), "true");
  EXPECT_EQ(Run("put the long seconds >= the seconds into gOut"), "true");
  // File listings have no adjective form yet.
  EXPECT_EQ(Run("put the long files into gOut").rfind("error", 0), 0u);
}

TEST_F(PropertyExpressionScriptTest, PropertiesNamedByAVariable) {
  EXPECT_EQ(Run("put \"name\" into v\n"
                "put \"uSet[\" & quote & \"k\" & quote & \"]\" into w\n"
                "set the w of this card to 5\n"
                "put \"uPlain\" into p\n"
                "set the p of this card to \"x\"\n"
                "put the v of card 2 & \",\" & the uSet[\"k\"] of this card & \",\" & "
                "the uPlain of this card into gOut"),
            "card \"Two\",5,x");
}

TEST_F(PropertyExpressionScriptTest, NumberOfCountsObjectsAndTextChunks) {
  struct Case {
    const char *expression, *result;
  } cases[] = {
      {"the number of cards of this stack", "3"},
      {"the number of cards", "3"},
      {"the number of groups", "2"},
      {"the number of card buttons", "0"},
      {"the number of lines of (\"a\" & return & \"b\")", "2"},
      {"the number of items in \"a,b,c\"", "3"},
      {"the number of marked cards", "0"},
      // A background counts the cards it is placed on.
      {"the number of cards of background \"Background\"", "2"},
      {"the number of cards of group \"Background\"", "2"},
      // Text chunks need a container.
      {"the number of lines", "parse"},
  };
  for (const Case &c : cases) {
    std::string result = Run(std::string("put ") + c.expression + " into gOut");
    EXPECT_EQ(result.substr(0, std::string(c.result).size()), c.result)
        << c.expression << " " << result;
  }
}

TEST_F(PropertyExpressionScriptTest, PropertyWordsAloneAreVariables) {
  // Without "the" a property word that no "of" follows is a variable; with "the" it needs
  // its object.
  EXPECT_EQ(Run("put hilite into gOut"), "hilite");
  EXPECT_EQ(Run("put the hilite into gOut").substr(0, 5), "parse");
  EXPECT_EQ(Run("put the short name of card 3 into gOut"), "Three");
  // The global property of that word, kept for old scripts, reads empty.
  EXPECT_EQ(Run("put the textfont & \"|\" into gOut"), "|");
}

}  // namespace
