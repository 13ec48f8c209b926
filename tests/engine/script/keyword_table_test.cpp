// The keyword tables: their sizes and order, every row found by its word in any case, the id
// families and synonyms scripts rely on, and the property names found by id.
#include "engine/script/keyword_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// Folds only the 26 ASCII capitals, so 'P' (80) becomes 'p' (112) in any locale, while symbols and
// bytes above 127, such as the one-byte operators, come back unchanged. The order check compares
// rows in this form.
std::string Folded(const char *token) {
  std::string folded(token);
  // The reference is needed: the loop rewrites the copy in place, and the token in the table stays
  // as it is.
  for (char &c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return folded;
}

// The inverse of Folded, used to query each row in a spelling that differs from the stored one
// wherever the token has lower case letters.
std::string Upper(const char *token) {
  std::string upper(token);
  for (char &c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return upper;
}

// Hands the search a pointer and an explicit length, so a word may hold a zero byte or be empty.
// The result points into the table itself, which lets callers compare row addresses, and is null
// when no row matches.
const QdKeywordEntry *Find(QdKeywordTableId table, const std::string &word) {
  return QdKeywordTableSearch(table, word.data(), static_cast<uint32_t>(word.size()));
}

// Looks a word up and checks its type on the way to its id. The type mismatch is reported without
// ending the test, so the id is still compared by the caller.
uint16_t WhichOf(QdKeywordTableId table, const char *word, QdSymbolType type) {
  const QdKeywordEntry *row = Find(table, word);
  if (row == nullptr) {
    // The failure has to be recorded here because 0 is also a real id: "back" in the front/back
    // table has it, so returning 0 alone would let a missing word pass there.
    ADD_FAILURE() << word << " not found";
    return 0;
  }
  EXPECT_EQ(row->type, type) << word;
  return row->which;
}

TEST(KeywordTableTest, EveryTableHasItsSizeAndStrictOrderAndFindsEachRowInAnyCase) {
  // Indexed by table id, so the order of the numbers matters. A table added to the enum without a
  // number here gets 0 and fails the size check, unless it is empty.
  const uint16_t kSizes[kQdKeywordTableCount] = {6,  7, 25, 148, 14, 13, 7,  30, 1231, 7, 6,  9,
                                                 13, 2, 11, 6,   11, 2,  13, 15, 7,    8, 15, 22,
                                                 15, 2, 10, 50,  5,  32, 48, 14, 45,   9};
  for (uint32_t t = 0; t < kQdKeywordTableCount; ++t) {
    QdKeywordTableId table = static_cast<QdKeywordTableId>(t);
    // An assertion rather than an expectation: a wrong size ends the test before any row of that
    // table is read.
    ASSERT_EQ(kQdKeywordTableSizes[t], kSizes[t]) << "table " << t;
    const QdKeywordEntry *rows = kQdKeywordTables[t];
    for (uint32_t i = 0; i < kQdKeywordTableSizes[t]; ++i) {
      std::string folded = Folded(rows[i].token);
      ASSERT_LT(folded.size(), kQdKeywordMaxLength);
      // Unsigned bytes, a prefix first: std::string's order over unsigned chars.
      if (i > 0) {
        std::string previous = Folded(rows[i - 1].token);
        // Strictly less, so two rows of one table that differ only in case fail as well, since
        // they fold to the same bytes.
        EXPECT_LT(std::basic_string<unsigned char>(previous.begin(), previous.end()),
                  std::basic_string<unsigned char>(folded.begin(), folded.end()))
            << "table " << t << ": " << rows[i - 1].token << " before " << rows[i].token;
      }
      // Compares addresses, not words: the search must land on this very row, not merely on one
      // with an equal token.
      EXPECT_EQ(Find(table, rows[i].token), &rows[i]) << "table " << t << ": " << rows[i].token;
      EXPECT_EQ(Find(table, Upper(rows[i].token)), &rows[i]) << rows[i].token;
    }
  }
}

// Counts the rows of each type and gathers the distinct ids of functions and properties. The
// expected counts add up to 1231, the size the table must have, so a row moved from one type to
// another shows up even though the total stays the same.
TEST(KeywordTableTest, FactorTableHoldsEachKindOfRowInItsNumber) {
  std::map<QdSymbolType, int> kinds;
  std::set<uint16_t> functions, properties;
  const QdKeywordEntry *rows = kQdKeywordTables[kQdKeywordTableFactors];
  for (uint32_t i = 0; i < kQdKeywordTableSizes[kQdKeywordTableFactors]; ++i) {
    ++kinds[rows[i].type];
    if (rows[i].type == kQdSymbolTypeFunction) functions.insert(rows[i].which);
    if (rows[i].type == kQdSymbolTypeProperty) properties.insert(rows[i].which);
  }
  // Compared as a whole map, so a type that is not listed here fails the test too, even with a
  // single row.
  const std::map<QdSymbolType, int> kExpected = {{kQdSymbolTypeThe, 1},
                                                 {kQdSymbolTypeUnaryOperator, 4},
                                                 {kQdSymbolTypeBinaryOperator, 26},
                                                 {kQdSymbolTypeSignOperator, 2},
                                                 {kQdSymbolTypeBeginGroup, 1},
                                                 {kQdSymbolTypeEndGroup, 1},
                                                 {kQdSymbolTypePreposition, 9},
                                                 {kQdSymbolTypeOf, 2},
                                                 {kQdSymbolTypeIn, 1},
                                                 {kQdSymbolTypeTo, 3},
                                                 {kQdSymbolTypeFrom, 1},
                                                 {kQdSymbolTypeChunk, 73},
                                                 {kQdSymbolTypePluralChunk, 43},
                                                 {kQdSymbolTypeFunction, 321},
                                                 {kQdSymbolTypeProperty, 743}};
  EXPECT_EQ(kinds, kExpected);
  // 321 function rows share 276 ids, so 45 rows are further words for an id already used. The ids
  // run from 1 to 280, which leaves four numbers in that range without a function.
  EXPECT_EQ(functions.size(), 276u);
  // 743 property rows share 646 ids, so 97 rows are further words for an id already used.
  EXPECT_EQ(properties.size(), 646u);
  EXPECT_EQ(*functions.begin(), 1);
  EXPECT_EQ(*functions.rbegin(), 280);
  EXPECT_EQ(*properties.rbegin(), 747);
  // The one-byte operator rows sort after every word.
  uint32_t last = kQdKeywordTableSizes[kQdKeywordTableFactors] - 1;
  // The byte is 179, above 'z' (122), so in unsigned order it follows every token that starts with
  // a letter.
  EXPECT_STREQ(rows[last].token, "\xb3");
}

TEST(KeywordTableTest, LookUpIsCaselessAndExact) {
  EXPECT_EQ(WhichOf(kQdKeywordTableCommands, "put", kQdSymbolTypeCommand), 85);
  EXPECT_EQ(WhichOf(kQdKeywordTableCommands, "PUT", kQdSymbolTypeCommand), 85);
  EXPECT_EQ(WhichOf(kQdKeywordTableCommands, "Put", kQdSymbolTypeCommand), 85);
  // One letter too many and, next, one too few: neither a longer word nor a prefix may match
  // "put".
  EXPECT_EQ(Find(kQdKeywordTableCommands, "puts"), nullptr);
  EXPECT_EQ(Find(kQdKeywordTableCommands, "pu"), nullptr);
  EXPECT_EQ(Find(kQdKeywordTableCommands, ""), nullptr);
  // The length of 4 keeps the zero byte in the string. A search that stopped at the zero would
  // wrongly find "put".
  EXPECT_EQ(Find(kQdKeywordTableCommands, std::string("put\0", 4)), nullptr);
  EXPECT_EQ(Find(kQdKeywordTableCommands, std::string(40, 'a')), nullptr);
  for (const char *word : {"cursorMovement", "cursormovement", "CURSORMOVEMENT"})
    EXPECT_EQ(WhichOf(kQdKeywordTableFactors, word, kQdSymbolTypeProperty), 644) << word;
}

// Checks that each listed word has the given type and id. It does not show that the lists are
// complete: a further synonym in a table goes unnoticed here.
TEST(KeywordTableTest, SynonymsShareTheirId) {
  struct Case {
    QdKeywordTableId table;
    QdSymbolType type;
    uint16_t which;
    std::set<std::string> words;
  };
  // Words are tied by id within a table and type, so the same number may recur elsewhere with
  // another meaning.
  const Case kCases[] = {
      {kQdKeywordTableFactors,
       kQdSymbolTypeFunction,
       6,
       {"avg", "average", "mean", "arithmeticmean"}},
      {kQdKeywordTableFactors, kQdSymbolTypeFunction, 192, {"sec", "secs", "seconds"}},
      {kQdKeywordTableFactors, kQdSymbolTypeProperty, 177, {"showgroups", "underlinelinks"}},
      {kQdKeywordTableFactors,
       kQdSymbolTypeProperty,
       470,
       {"highlight", "highlighted", "highlite", "highlited", "hilight", "hilighted", "hilite",
        "hilited"}},
      {kQdKeywordTableCommands, kQdSymbolTypeCommand, 26, {"clear", "delete"}},
      {kQdKeywordTableCommands, kQdSymbolTypeCommand, 20, {"new", "create"}},
      {kQdKeywordTableCommands, kQdSymbolTypeCommand, 117, {"release", "stop"}},
      {kQdKeywordTableCommands, kQdSymbolTypeCommand, 129, {"dehilite", "unhilite"}},
      {kQdKeywordTableCommands,
       kQdSymbolTypeCommand,
       106,
       {"on", "command", "function", "getprop", "setprop", "private"}},
      {kQdKeywordTableFactors,
       kQdSymbolTypeChunk,
       41,
       {"stack", "window", "wd", "proj", "project"}},
      {kQdKeywordTableFactors,
       kQdSymbolTypeBinaryOperator,
       kQdOperatorLessThanOrEqual,
       {"<=", "\xb2"}},
      {kQdKeywordTableFactors, kQdSymbolTypeBinaryOperator, kQdOperatorNotEqual, {"<>", "\xad"}},
  };
  for (const Case &c : kCases)
    for (const std::string &word : c.words)
      EXPECT_EQ(WhichOf(c.table, word.c_str(), c.type), c.which) << word;
}

// An id has meaning only together with its table and type. "back" gives 2 both as a go destination
// and as a play option, but the first is a chunk and the second is undefined, so a lookup in the
// wrong table can return a plausible number.
TEST(KeywordTableTest, OneWordMeansWhatItsTableSays) {
  EXPECT_EQ(WhichOf(kQdKeywordTableFrontBack, "back", kQdSymbolTypeUndefined), 0);
  EXPECT_EQ(WhichOf(kQdKeywordTableGoDestinations, "back", kQdSymbolTypeChunk), 2);
  EXPECT_EQ(WhichOf(kQdKeywordTablePlayOptions, "back", kQdSymbolTypeUndefined), 2);
  EXPECT_EQ(WhichOf(kQdKeywordTableFactors, "to", kQdSymbolTypeTo), kQdPrepositionTo);
  EXPECT_EQ(WhichOf(kQdKeywordTableExitTargets, "to", kQdSymbolTypeUndefined), 4);
  EXPECT_EQ(WhichOf(kQdKeywordTableVisualEffects, "to", kQdSymbolTypeVisualEffect), 35);
  // The same word is a command with id 106 in the commands table, where it opens a handler.
  EXPECT_EQ(WhichOf(kQdKeywordTableFactors, "on", kQdSymbolTypeOf), kQdPrepositionOn);
  EXPECT_EQ(WhichOf(kQdKeywordTableFactors, "(", kQdSymbolTypeBeginGroup), kQdOperatorGrouping);
  EXPECT_EQ(WhichOf(kQdKeywordTableFactors, ")", kQdSymbolTypeEndGroup), 0);
  EXPECT_EQ(WhichOf(kQdKeywordTableFactors, "-", kQdSymbolTypeSignOperator), kQdOperatorMinus);
  EXPECT_EQ(WhichOf(kQdKeywordTableFactors, "marked", kQdSymbolTypePluralChunk), 47);
  EXPECT_EQ(WhichOf(kQdKeywordTableHandlerTypes, "global", kQdSymbolTypeDeclaration), 46);
  EXPECT_EQ(WhichOf(kQdKeywordTableTools, "tool", kQdSymbolTypeEnd), 0);
  EXPECT_EQ(WhichOf(kQdKeywordTablePutOptions, "new", kQdSymbolTypePutModifier), 3);
  EXPECT_EQ(WhichOf(kQdKeywordTableFactors, "templatebutton", kQdSymbolTypeFunction), 222);
}

// Looks only at rows of the command type, so a block word may still stand in this table under
// another type.
TEST(KeywordTableTest, CommandWordsStartWithInternalAndHoldNoBlockWord) {
  std::string first;
  std::set<std::string> names;
  const QdKeywordEntry *rows = kQdKeywordTables[kQdKeywordTableCommands];
  for (uint32_t i = 0; i < kQdKeywordTableSizes[kQdKeywordTableCommands]; ++i) {
    if (rows[i].type != kQdSymbolTypeCommand) continue;
    // Keeps the first command row in table order. '_' (95) sorts before 'a' (97), which puts this
    // name ahead of those that start with a letter.
    if (first.empty()) first = rows[i].token;
    names.insert(rows[i].token);
  }
  EXPECT_EQ(first, "_internal");
  for (const char *block : {"case", "catch", "default", "else", "end", "finally", "then"})
    EXPECT_EQ(names.count(block), 0u) << block;
}

// Goes from id back to word, where several rows may share an id and one of them has to be chosen.
TEST(KeywordTableTest, PropertyNameIsTheFirstRowOfItsId) {
  EXPECT_STREQ(QdPropertyNameForId(13), "itemdel");
  EXPECT_STREQ(QdPropertyNameForId(2), "abbr");
  // The name comes back in the table's own spelling, capital included, although the lookup by word
  // accepts any case.
  EXPECT_STREQ(QdPropertyNameForId(644), "cursorMovement");
  // Property ids have gaps: 218 lies below the highest id, 747, yet has no name, so callers must
  // be ready for null.
  EXPECT_EQ(QdPropertyNameForId(218), nullptr);
  EXPECT_STREQ(QdPropertyNameForId(1), "short");
}

}  // namespace
