// Sorting: text with and without case, numeric keys of partly numeric text, dates, binary and
// international keys, stability in both directions, the sort-item engine, and orders of mixed
// case, numbers, empty and non-ASCII texts held to a plain stable sort of folded copies.
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/value_text.h"

namespace {

// String values of the texts, held by `held`.
std::vector<QdValueRef> MakeValues(const std::vector<const char *> &texts,
                                   std::vector<QdAutoRef<QdStringRef>> *held) {
  // The returned references are borrowed: `held` owns the strings and has to outlive every use of
  // the result.
  std::vector<QdValueRef> values;
  for (const char *t : texts) {
    held->push_back(QdTestString(t));
    values.push_back(held->back().get());
  }
  return values;
}

// Runs the engine that sorts whole values and gives back their texts in sorted order.
std::vector<std::string> SortTexts(const std::vector<const char *> &texts, uint32_t type,
                                   uint32_t direction, QdStringOptions options) {
  std::vector<QdAutoRef<QdStringRef>> held;
  std::vector<QdValueRef> values = MakeValues(texts, &held);
  std::vector<QdValueRef> sorted;
  QdExecStringsSortValues(options, QdDateTimeSettings{}, direction, type, values.data(),
                          uint32_t(values.size()), &sorted);
  std::vector<std::string> out;
  for (QdValueRef v : sorted) out.push_back(QdTestText(static_cast<QdStringRef>(v)));
  return out;
}

// Runs the sort-item engine: one key is added per element, then the items are sorted in place. The
// signature equals that of SortTexts, so the tests can loop over both functions with the same
// expectations.
std::vector<std::string> SortItems(const std::vector<const char *> &texts, uint32_t type,
                                   uint32_t direction, QdStringOptions options) {
  std::vector<QdSortItem> items(texts.size());
  uint32_t count = 0;
  for (const char *t : texts) {
    QdAutoRef<QdStringRef> element = QdTestString(t);
    // Adding a key advances `count`, so the index is saved first. It serves both as the item's
    // place and as the payload that leads back to the original text after sorting.
    uint32_t at = count;
    QdExecStringsAddSortKey(options, QdDateTimeSettings{}, items.data(), &count, type, element);
    items[at].payload = at;
  }
  QdExecStringsSortItems(items.data(), count, direction, type, options);
  std::vector<std::string> out;
  for (const QdSortItem &item : items) {
    out.push_back(texts[item.payload]);
    // Each item owns its key, which outlives the `element` reference of the loop above and has to
    // be released here.
    QdValueRelease(item.key);
  }
  return out;
}

using Texts = std::vector<std::string>;

TEST(SortTest, TextKeepsEqualKeysInOrder) {
  for (auto sort : {SortTexts, SortItems}) {
    // Options 3 ignores case and 0 respects it. With 3, "b" and "B" are equal and keep their input
    // order, also when descending: the result is b, B, a and not the ascending result reversed.
    EXPECT_EQ(sort({"b", "a", "B"}, kQdSortText, kQdSortAscending, 3), (Texts{"a", "b", "B"}));
    EXPECT_EQ(sort({"b", "a", "B"}, kQdSortText, kQdSortAscending, 0), (Texts{"B", "a", "b"}));
    EXPECT_EQ(sort({"b", "a", "B"}, kQdSortText, kQdSortDescending, 3), (Texts{"b", "B", "a"}));
  }
}

TEST(SortTest, NumericKeysOfPartlyNumericText) {
  for (auto sort : {SortTexts, SortItems}) {
    // "2abc" is keyed by its leading 2. "x" and "" share a key below 2, so they stay in input
    // order at the front when ascending and at the back when descending.
    EXPECT_EQ(sort({"10", "9", "x", "", "2abc"}, kQdSortNumeric, kQdSortAscending, 3),
              (Texts{"x", "", "2abc", "9", "10"}));
    EXPECT_EQ(sort({"10", "9", "x", "", "2abc"}, kQdSortNumeric, kQdSortDescending, 3),
              (Texts{"10", "9", "2abc", "x", ""}));
    // Leading blanks are skipped, so "  12abc" counts as 12. "1,5" sorts below 3, so the comma is
    // not dropped to make 15.
    EXPECT_EQ(sort({"  12abc", "3", "1,5"}, kQdSortNumeric, kQdSortAscending, 3),
              (Texts{"1,5", "3", "  12abc"}));
  }
}

TEST(SortTest, DatesBinaryAndInternational) {
  // A fixed time zone keeps the date keys independent of the machine. The English locale has to be
  // set up before any date is parsed and is torn down at the end.
  setenv("TZ", "UTC0", 1);
  tzset();
  ASSERT_TRUE(QdDateTimeInitEnglishLocale());
  for (auto sort : {SortTexts, SortItems}) {
    // Text that is no date sorts before all the dates. "3:05 PM 1/1/26" comes ahead of "1/2/26"
    // because its day is earlier, although as text it would come last.
    EXPECT_EQ(sort({"12/20/26", "1/2/26", "nonsense", "3:05 PM 1/1/26"}, kQdSortDateTime,
                   kQdSortAscending, 3),
              (Texts{"nonsense", "3:05 PM 1/1/26", "1/2/26", "12/20/26"}));
    // Binary keys ignore the caseless option: "B" comes first even with options 3.
    EXPECT_EQ(sort({"b", "B", "a"}, kQdSortBinary, kQdSortAscending, 3), (Texts{"B", "a", "b"}));
    // International order places the accented word next to its plain form and before "zoo", where
    // comparing character codes would put it last.
    EXPECT_EQ(sort({"\xe9t\xe9", "ete", "zoo", "Ete"}, kQdSortInternational, kQdSortAscending, 2),
              (Texts{"ete", "Ete", "\xe9t\xe9", "zoo"}));
  }
  QdDateTimeFinalizeEnglishLocale();
}

TEST(SortTest, NothingToSort) {
  EXPECT_EQ(SortTexts({}, kQdSortText, kQdSortAscending, 3), Texts{});
  // A type the value engine does not know leaves the output empty instead of returning the input
  // unsorted.
  EXPECT_EQ(SortTexts({"a", "b"}, 99, kQdSortAscending, 3), Texts{});
  EXPECT_EQ(SortItems({"z"}, kQdSortText, kQdSortAscending, 3), Texts{"z"});
}

}  // namespace

namespace {

// A key expression standing in for the script core's: the element's last character, failing
// for elements that start with "!".
bool LastCharacter(void *context, QdValueRef element, QdValueRef *r_key) {
  // Key expressions run with errors locked, so a failing one raises nothing to the user.
  EXPECT_GT(gErrorLock, 0);
  QdStringRef text = static_cast<QdStringRef>(element);
  uint32_t length = QdStringGetLength(text);
  // The length test comes first: it guards the read of character 0, and further down `length - 1`
  // would wrap around for an empty text.
  if (length == 0 || QdStringGetCharAtIndex(text, 0) == '!') return false;
  QdStringRef key = nullptr;
  if (!QdStringCopySubstring(text, QdRangeMake(length - 1, 1), &key)) return false;
  *r_key = key;
  return true;
}

TEST(SortTest, KeyExpressions) {
  const QdSortKeyExpression key = {LastCharacter, nullptr};
  // The keys are "c", a failure, "b" and "a", so ascending order is the failed element, then ca,
  // bb, ac.
  std::vector<const char *> texts = {"ac", "!b", "bb", "ca"};
  std::vector<QdAutoRef<QdStringRef>> held;
  std::vector<QdValueRef> values = MakeValues(texts, &held);
  // Values: "!b" fails and is keyed by itself, which sorts before the letters.
  std::vector<QdValueRef> sorted;
  QdExecStringsSortValues(3, QdDateTimeSettings{}, kQdSortAscending, kQdSortText, values.data(), 4,
                          &sorted, &key);
  std::vector<std::string> out;
  for (QdValueRef v : sorted) out.push_back(QdTestText(static_cast<QdStringRef>(v)));
  EXPECT_EQ(out, (Texts{"!b", "ca", "bb", "ac"}));
  // Items: "!b" gets the failure key of text, the empty string.
  std::vector<QdSortItem> items(4);
  uint32_t count = 0;
  for (QdValueRef v : values) {
    uint32_t at = count;
    QdExecStringsAddSortKey(3, QdDateTimeSettings{}, items.data(), &count, kQdSortText, v, &key);
    items[at].payload = at;
  }
  QdExecStringsSortItems(items.data(), count, kQdSortDescending, kQdSortText, 3);
  EXPECT_EQ(texts[items[3].payload], std::string("!b"));  // the failure key sorts last
  for (const QdSortItem &item : items) QdValueRelease(item.key);
  // The lock must be back at zero, including after the expression that failed.
  EXPECT_EQ(gErrorLock, 0);
}

}  // namespace

namespace {

// Texts as native (cp1252) characters, or as UTF-16 when given as char16_t.
struct SortText {
  // `unicode` decides which of the two texts is used; the other one stays empty.
  std::string native;
  std::u16string units;
  bool unicode;
};
SortText N(const char *text) {
  return {text, {}, false};
}
SortText U(const char16_t *units) {
  return {{}, units, true};
}

// `strings` owns the values and `values` holds the same references in the same order. An index
// into `values` is the original position that all the order vectors below are made of.
struct Held {
  std::vector<QdAutoRef<QdStringRef>> strings;
  std::vector<QdValueRef> values;
  explicit Held(const std::vector<SortText> &texts) {
    for (const SortText &t : texts) {
      strings.push_back(t.unicode ? QdTestString(std::u16string_view(t.units))
                                  : QdTestNativeString(t.native));
      values.push_back(strings.back().get());
    }
  }
};

// The order a plain stable sort gives the texts by their folded copies, as the language orders
// text: the reference the sorting engines are held to.
std::vector<uint32_t> ReferenceTextOrder(const Held &held, uint32_t direction,
                                         QdStringOptions options) {
  std::vector<QdAutoRef<QdStringRef>> keys;
  for (QdValueRef v : held.values) {
    QdAutoRef<QdStringRef> key;
    // Folding changes a string in place, so it works on a copy and leaves the held text as the
    // engines will see it.
    EXPECT_TRUE(QdStringMutableCopy(static_cast<QdStringRef>(v), &key));
    EXPECT_TRUE(QdStringFold(key, options));
    keys.push_back(std::move(key));
  }
  std::vector<uint32_t> order(held.values.size());
  for (uint32_t i = 0; i < order.size(); i++) order[i] = i;
  // Positions are sorted, not strings. Descending uses `c > 0` instead of reversing an ascending
  // result, since a reversal would also turn round the equal keys. The keys are already folded, so
  // the comparison itself is exact.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    int32_t c = QdStringCompareTo(keys[a], keys[b], kQdStringOptionCompareExact);
    return direction == kQdSortAscending ? c < 0 : c > 0;
  });
  return order;
}

std::vector<uint32_t> ValuesOrder(const Held &held, uint32_t type, uint32_t direction,
                                  QdStringOptions options) {
  std::vector<QdValueRef> sorted;
  QdExecStringsSortValues(options, QdDateTimeSettings{}, direction, type, held.values.data(),
                          uint32_t(held.values.size()), &sorted);
  // Equal texts may be one shared string: each takes the first position not taken yet.
  std::vector<uint32_t> order;
  std::vector<bool> taken(held.values.size());
  for (QdValueRef v : sorted) {
    // The value engine returns references, so positions are found again by pointer. If the two
    // empty lines at 1 and 6 are one shared string, the first hit takes 1 and the second 6. The
    // search has no end check and relies on every sorted value coming from `held`.
    uint32_t i = 0;
    while (held.values[i] != v || taken[i]) i++;
    taken[i] = true;
    order.push_back(i);
  }
  return order;
}

std::vector<uint32_t> ItemsOrder(const Held &held, uint32_t type, uint32_t direction,
                                 QdStringOptions options) {
  std::vector<QdSortItem> items(held.values.size());
  uint32_t count = 0;
  for (QdValueRef v : held.values) {
    uint32_t at = count;
    QdExecStringsAddSortKey(options, QdDateTimeSettings{}, items.data(), &count, type, v);
    items[at].payload = at;
  }
  QdExecStringsSortItems(items.data(), count, direction, type, options);
  std::vector<uint32_t> order;
  for (const QdSortItem &item : items) {
    // Here the payload already is the original position, so no search by pointer is needed.
    order.push_back(uint32_t(item.payload));
    QdValueRelease(item.key);
  }
  return order;
}

// Texts mixing case, numbers, empty lines, native letters beyond ASCII (among them the micro
// sign, whose fold leaves the code page) and UTF-16 text.
const std::vector<std::vector<SortText>> &SortTables() {
  static const std::vector<std::vector<SortText>> tables = {
      {N("b"), N(""), N("B"), N("a"), N("\xc9t\xe9"), N("e"), N(""), N("A"), N("\xe9t\xe9")},
      {N("10"), N("9"), N("2abc"), N(""), N("-3"), N("1e2"), N("x"), N(" 7"), N("9")},
      {N("Zoo"), N("\xb5m"), N("\xdf"), N("zoo"), N("MU"), N("mu"), N("ss"), N("\xb5M"),
       U(u"\u03bcm"), U(u"\u039cm")},
      {N("\x8c"
         "uvre"),
       N("\x9c"
         "uvre"),
       N("\x9f"), N("\xff"), N("oeuvre"), N("\x80"), N("\xe9"), N("E")},
      {U(u"\u0394\u03ad\u03bb\u03c4\u03b1"), N("delta"), U(u"\u03b4\u03ad\u03bb\u03c4\u03b1"),
       N("Delta"), U(u"\u0416"), U(u"\u0436"), N(""), N("zeta"), U(u"\u4e2d")},
  };
  return tables;
}

TEST(SortTest, TextOrderMatchesAStableSortOfFoldedCopies) {
  // SortTables returns a reference to a shared constant, so a copy is taken before another table
  // is added.
  std::vector<std::vector<SortText>> tables = SortTables();
  // Enough keys to fill several blocks of the key buffer, many equal but for case.
  std::vector<SortText> many;
  static const char *const kWords[] = {"Alpha ", "beta ", "GAMMA ", "d\xe9lta ", "D\xc9LTA "};
  // The fixed seed gives the same lines on every run, and the unsigned arithmetic wraps by
  // definition. The word is chosen from the upper bits because the low bits of such a generator
  // repeat after short cycles.
  uint32_t n = 1;
  for (int i = 0; i < 3000; i++) {
    std::string line;
    // Four words out of five give at most 625 different lines, and only 256 once the two spellings
    // of "délta" fold together. Among 3000 lines many keys must therefore be equal, which puts
    // stability to the test.
    for (int w = 0; w < 4; w++) {
      n = n * 1103515245u + 12345u;
      line += kWords[(n >> 16) % 5];
    }
    many.push_back(N(""));
    many.back().native = line;
  }
  tables.push_back(many);
  for (size_t t = 0; t < tables.size(); t++) {
    Held held(tables[t]);
    for (uint32_t direction : {uint32_t(kQdSortAscending), uint32_t(kQdSortDescending)}) {
      for (QdStringOptions options : {0u, 1u, 2u, 3u}) {
        EXPECT_EQ(ValuesOrder(held, kQdSortText, direction, options),
                  ReferenceTextOrder(held, direction, options))
            << "table " << t << " direction " << direction << " options " << options;
      }
    }
  }
}

TEST(SortTest, ItemOrderAgreesWithSortItemsForEveryType) {
  setenv("TZ", "UTC0", 1);
  tzset();
  ASSERT_TRUE(QdDateTimeInitEnglishLocale());
  std::vector<std::vector<SortText>> tables = SortTables();
  // The repeated date gives two equal keys, so ties are compared for dates as well.
  tables.push_back(
      {N("12/20/26"), N("1/2/26"), N("nonsense"), N("3:05 PM 1/1/26"), N(""), N("1/2/26")});
  for (size_t t = 0; t < tables.size(); t++) {
    Held held(tables[t]);
    for (uint32_t type : {uint32_t(kQdSortText), uint32_t(kQdSortBinary), uint32_t(kQdSortNumeric),
                          uint32_t(kQdSortInternational), uint32_t(kQdSortDateTime), 99u}) {
      for (uint32_t direction : {uint32_t(kQdSortAscending), uint32_t(kQdSortDescending)}) {
        for (QdStringOptions options : {0u, 2u, 3u}) {
          std::vector<uint32_t> order;
          // This call returns the order as positions, without building items for the caller. It
          // must match the payloads that the sort-item engine leaves behind, for an unknown type
          // too.
          QdExecStringsSortItemOrder(options, QdDateTimeSettings{}, direction, type,
                                     held.values.data(), uint32_t(held.values.size()), &order);
          EXPECT_EQ(order, ItemsOrder(held, type, direction, options))
              << "table " << t << " type " << type << " direction " << direction << " options "
              << options;
        }
      }
    }
  }
  QdDateTimeFinalizeEnglishLocale();
}

TEST(SortTest, CaselessTextKeepsEqualKeysInOrderPastAscii) {
  Held held({N("b"), N(""), N("\xc9t\xe9"), N("B"), N("e"), N("\xe9t\xe9"), N("")});
  // Folded, "\xc9t\xe9" and "\xe9t\xe9" are one key, which sorts after every ASCII letter.
  EXPECT_EQ(ValuesOrder(held, kQdSortText, kQdSortAscending, 3),
            (std::vector<uint32_t>{1, 6, 0, 3, 4, 2, 5}));
  // The groups of equal keys come in reverse, but each pair keeps its input order: 2 before 5, 0
  // before 3, 1 before 6.
  EXPECT_EQ(ValuesOrder(held, kQdSortText, kQdSortDescending, 3),
            (std::vector<uint32_t>{2, 5, 4, 0, 3, 1, 6}));
  // Case-sensitive, capitals sort first.
  EXPECT_EQ(ValuesOrder(held, kQdSortText, kQdSortAscending, 0),
            (std::vector<uint32_t>{1, 6, 3, 0, 4, 2, 5}));
  std::vector<uint32_t> order;
  QdExecStringsSortItemOrder(3, QdDateTimeSettings{}, kQdSortAscending, kQdSortText,
                             held.values.data(), uint32_t(held.values.size()), &order);
  EXPECT_EQ(order, (std::vector<uint32_t>{1, 6, 0, 3, 4, 2, 5}));
}

TEST(SortTest, ItemOrderEvaluatesKeyExpressions) {
  const QdSortKeyExpression key = {LastCharacter, nullptr};
  // The last characters are c, a failure, B and a. Without folding, "B" would sort ahead of "a"
  // and the order would be 1, 2, 3, 0.
  Held held({N("ac"), N("!b"), N("bB"), N("ca")});
  std::vector<uint32_t> order;
  QdExecStringsSortItemOrder(3, QdDateTimeSettings{}, kQdSortAscending, kQdSortText,
                             held.values.data(), 4, &order, &key);
  // "!b" gets the failure key of text, the empty string; "B" lowers to "b".
  EXPECT_EQ(order, (std::vector<uint32_t>{1, 3, 2, 0}));
  EXPECT_EQ(gErrorLock, 0);
}

}  // namespace
