// Sorting: text with and without case, numeric keys of partly numeric text, dates, binary and
// international keys, stability in both directions, and the sort-item engine.
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/value_text.h"

namespace {

// String values of the texts, held by `held`.
std::vector<QdValueRef> MakeValues(const std::vector<const char *> &texts,
                                   std::vector<QdAutoRef<QdStringRef>> *held) {
  std::vector<QdValueRef> values;
  for (const char *t : texts) {
    held->push_back(QdTestString(t));
    values.push_back(held->back().get());
  }
  return values;
}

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

std::vector<std::string> SortItems(const std::vector<const char *> &texts, uint32_t type,
                                   uint32_t direction, QdStringOptions options) {
  std::vector<QdSortItem> items(texts.size());
  uint32_t count = 0;
  for (const char *t : texts) {
    QdAutoRef<QdStringRef> element = QdTestString(t);
    uint32_t at = count;
    QdExecStringsAddSortKey(options, QdDateTimeSettings{}, items.data(), &count, type, element);
    items[at].payload = at;
  }
  QdExecStringsSortItems(items.data(), count, direction, type, options);
  std::vector<std::string> out;
  for (const QdSortItem &item : items) {
    out.push_back(texts[item.payload]);
    QdValueRelease(item.key);
  }
  return out;
}

using Texts = std::vector<std::string>;

TEST(SortTest, TextKeepsEqualKeysInOrder) {
  for (auto sort : {SortTexts, SortItems}) {
    EXPECT_EQ(sort({"b", "a", "B"}, kQdSortText, kQdSortAscending, 3), (Texts{"a", "b", "B"}));
    EXPECT_EQ(sort({"b", "a", "B"}, kQdSortText, kQdSortAscending, 0), (Texts{"B", "a", "b"}));
    EXPECT_EQ(sort({"b", "a", "B"}, kQdSortText, kQdSortDescending, 3), (Texts{"b", "B", "a"}));
  }
}

TEST(SortTest, NumericKeysOfPartlyNumericText) {
  for (auto sort : {SortTexts, SortItems}) {
    EXPECT_EQ(sort({"10", "9", "x", "", "2abc"}, kQdSortNumeric, kQdSortAscending, 3),
              (Texts{"x", "", "2abc", "9", "10"}));
    EXPECT_EQ(sort({"10", "9", "x", "", "2abc"}, kQdSortNumeric, kQdSortDescending, 3),
              (Texts{"10", "9", "2abc", "x", ""}));
    EXPECT_EQ(sort({"  12abc", "3", "1,5"}, kQdSortNumeric, kQdSortAscending, 3),
              (Texts{"1,5", "3", "  12abc"}));
  }
}

TEST(SortTest, DatesBinaryAndInternational) {
  setenv("TZ", "UTC0", 1);
  tzset();
  ASSERT_TRUE(QdDateTimeInitEnglishLocale());
  for (auto sort : {SortTexts, SortItems}) {
    EXPECT_EQ(sort({"12/20/26", "1/2/26", "nonsense", "3:05 PM 1/1/26"}, kQdSortDateTime,
                   kQdSortAscending, 3),
              (Texts{"nonsense", "3:05 PM 1/1/26", "1/2/26", "12/20/26"}));
    EXPECT_EQ(sort({"b", "B", "a"}, kQdSortBinary, kQdSortAscending, 3), (Texts{"B", "a", "b"}));
    EXPECT_EQ(sort({"\xe9t\xe9", "ete", "zoo", "Ete"}, kQdSortInternational, kQdSortAscending, 2),
              (Texts{"ete", "Ete", "\xe9t\xe9", "zoo"}));
  }
  QdDateTimeFinalizeEnglishLocale();
}

TEST(SortTest, NothingToSort) {
  EXPECT_EQ(SortTexts({}, kQdSortText, kQdSortAscending, 3), Texts{});
  EXPECT_EQ(SortTexts({"a", "b"}, 99, kQdSortAscending, 3), Texts{});
  EXPECT_EQ(SortItems({"z"}, kQdSortText, kQdSortAscending, 3), Texts{"z"});
}

}  // namespace

namespace {

// A key expression standing in for the script core's: the element's last character, failing
// for elements that start with "!".
bool LastCharacter(void *context, QdValueRef element, QdValueRef *r_key) {
  EXPECT_GT(gErrorLock, 0);
  QdStringRef text = static_cast<QdStringRef>(element);
  uint32_t length = QdStringGetLength(text);
  if (length == 0 || QdStringGetCharAtIndex(text, 0) == '!') return false;
  QdStringRef key = nullptr;
  if (!QdStringCopySubstring(text, QdRangeMake(length - 1, 1), &key)) return false;
  *r_key = key;
  return true;
}

TEST(SortTest, KeyExpressions) {
  const QdSortKeyExpression key = {LastCharacter, nullptr};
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
  EXPECT_EQ(gErrorLock, 0);
}

}  // namespace
