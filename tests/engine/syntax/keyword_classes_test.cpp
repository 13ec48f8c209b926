// Every command and function word of the keyword tables has its class in the syntax factories.
#include <set>
#include <string>

#include "engine/script/keyword_table.h"
#include "engine/script/syntax_factory.h"
#include "engine/syntax/unbuilt_words.h"
#include "tests/engine/script/script_run_fixture.h"

namespace {

class KeywordClassesTest : public ScriptRunFixture {};

TEST_F(KeywordClassesTest, EveryCommandWordHasAClass) {
  const QdKeywordEntry *rows = kQdKeywordTables[kQdKeywordTableCommands];
  std::string missing;
  for (uint16_t i = 0; i < kQdKeywordTableSizes[kQdKeywordTableCommands]; ++i)
    if (rows[i].type == kQdSymbolTypeCommand && !QdSyntaxHasStatementClass(rows[i].which))
      missing += std::string(rows[i].token) + " " + std::to_string(rows[i].which) + "\n";
  EXPECT_EQ(missing, "");
}

TEST_F(KeywordClassesTest, EveryFunctionWordHasAClass) {
  const QdKeywordEntry *rows = kQdKeywordTables[kQdKeywordTableFactors];
  std::string missing;
  std::set<uint16_t> seen;
  for (uint16_t i = 0; i < kQdKeywordTableSizes[kQdKeywordTableFactors]; ++i) {
    const QdKeywordEntry &row = rows[i];
    // The template words name objects for the chunk parser and have no class.
    if (row.type != kQdSymbolTypeFunction || (row.which >= 222 && row.which <= 233)) continue;
    if (!QdSyntaxHasFunctionClass(row.which) && seen.insert(row.which).second)
      missing += std::string(row.token) + " " + std::to_string(row.which) + "\n";
  }
  EXPECT_EQ(missing, "");
}

// A word that has its real class leaves the placeholder table, so the table lists only what is
// not built.
TEST_F(KeywordClassesTest, PlaceholderRowsAreOnlyForUnbuiltWords) {
  for (uint32_t i = 0; i < kQdUnbuiltCommandCount; ++i)
    EXPECT_TRUE(QdSyntaxIsPlaceholderStatement(kQdUnbuiltCommands[i].id))
        << kQdUnbuiltCommands[i].word;
}

}  // namespace
