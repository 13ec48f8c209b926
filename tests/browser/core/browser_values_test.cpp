// Browser lists and dictionaries: caseless keys that keep their first spelling, containers set
// into their own slots, typed reads without conversion, and strings that may be null.
#include <gtest/gtest.h>

#include "browser/core/core.h"
#include "engine/object/object.h"

namespace {

// Builds lists and dictionaries through the C interface, sets or appends typed values and reads
// them back by index or key. Calls report success as a bool and hand results out through pointers,
// so the steps that later lines depend on are asserted. Key and text copies fetched singly go back
// through QdCStringFree. Containers made here are released by the test, while those fetched from a
// slot are not.
TEST(BrowserValues, AKeySetInOtherCaseReplacesTheValueAndKeepsTheFirstSpelling) {
  QdBrowserDictionaryRef dict;
  ASSERT_TRUE(QdBrowserDictionaryCreate(&dict, 0));
  ASSERT_TRUE(QdBrowserDictionarySetInteger(dict, "Key", 1));
  ASSERT_TRUE(QdBrowserDictionarySetUTF8String(dict, "KEY", "second"));
  uint32_t count = 0;
  ASSERT_TRUE(QdBrowserDictionaryGetKeyCount(dict, &count));
  EXPECT_EQ(count, 1u);
  char *key = nullptr;
  ASSERT_TRUE(QdBrowserDictionaryGetKey(dict, 0, &key));
  EXPECT_STREQ(key, "Key");
  QdCStringFree(key);
  char *value = nullptr;
  ASSERT_TRUE(QdBrowserDictionaryGetUTF8String(dict, "key", &value));
  EXPECT_STREQ(value, "second");
  QdCStringFree(value);
  EXPECT_FALSE(QdBrowserDictionaryGetKey(dict, 1, &key));
  int32_t number;
  // The string set under "KEY" replaced the integer, so an integer read now fails just as it does
  // for an absent key.
  EXPECT_FALSE(QdBrowserDictionaryGetInteger(dict, "Key", &number));
  EXPECT_FALSE(QdBrowserDictionaryGetInteger(dict, "absent", &number));
  QdBrowserDictionaryRelease(dict);
}

TEST(BrowserValues, ManyKeysKeepTheirOrderAndValues) {
  QdBrowserDictionaryRef dict;
  // The 2 given here is no limit: 100 distinct keys follow.
  ASSERT_TRUE(QdBrowserDictionaryCreate(&dict, 2));
  for (int i = 0; i < 100; ++i)
    ASSERT_TRUE(QdBrowserDictionarySetInteger(dict, ("k" + std::to_string(i)).c_str(), i));
  char **keys;
  uint32_t count;
  ASSERT_TRUE(QdBrowserDictionaryGetKeys(dict, &keys, &count));
  ASSERT_EQ(count, 100u);
  EXPECT_STREQ(keys[57], "k57");
  int32_t value = 0;
  // "K99" finds "k99", so caseless lookup also holds in a dictionary that has grown.
  EXPECT_TRUE(QdBrowserDictionaryGetInteger(dict, "K99", &value));
  EXPECT_EQ(value, 99);
  QdBrowserDictionaryRelease(dict);
}

TEST(BrowserValues, AListSetIntoItsOwnSlotStaysAlive) {
  QdBrowserListRef outer, inner;
  ASSERT_TRUE(QdBrowserListCreate(&outer, 1));
  ASSERT_TRUE(QdBrowserListCreate(&inner, 0));
  ASSERT_TRUE(QdBrowserListAppendInteger(inner, 7));
  ASSERT_TRUE(QdBrowserListSetList(outer, 0, inner));
  // Drops the creator's reference, which leaves the slot of outer as the only holder.
  QdBrowserListRelease(inner);
  QdBrowserListRef held = nullptr;
  ASSERT_TRUE(QdBrowserListGetList(outer, 0, &held));
  // The only reference to the inner list is the slot it is set into again.
  ASSERT_TRUE(QdBrowserListSetList(outer, 0, held));
  // Had the set released the old value before holding the new one, this read would reach a
  // destroyed list. The 7 shows that the contents survived too.
  ASSERT_TRUE(QdBrowserListGetList(outer, 0, &held));
  int32_t value = 0;
  EXPECT_TRUE(QdBrowserListGetInteger(held, 0, &value));
  EXPECT_EQ(value, 7);
  QdBrowserListRelease(outer);
}

TEST(BrowserValues, TypedReadsNeverConvert) {
  QdBrowserListRef list;
  ASSERT_TRUE(QdBrowserListCreate(&list, 3));
  for (uint32_t i = 0; i < 3; ++i) {
    // Starts at a value that is not None, so a call that wrote nothing could not pass.
    QdBrowserValueType type = -1;
    ASSERT_TRUE(QdBrowserListGetType(list, i, &type));
    EXPECT_EQ(type, kQdBrowserValueTypeNone);
    bool flag;
    EXPECT_FALSE(QdBrowserListGetBoolean(list, i, &flag));
  }
  ASSERT_TRUE(QdBrowserListSetDouble(list, 0, 2.0));
  int32_t integer;
  double real = 0;
  // 2.0 would fit an integer exactly, yet the read is refused because the slot holds a double.
  EXPECT_FALSE(QdBrowserListGetInteger(list, 0, &integer));
  EXPECT_TRUE(QdBrowserListGetDouble(list, 0, &real));
  EXPECT_EQ(real, 2.0);
  // Index 3 is one past the last of three slots. A set there fails instead of growing the list;
  // only appends do that.
  EXPECT_FALSE(QdBrowserListSetInteger(list, 3, 1));
  EXPECT_FALSE(QdBrowserListGetDouble(list, 3, &real));
  QdBrowserValueType type;
  EXPECT_FALSE(QdBrowserListGetType(list, 3, &type));
  EXPECT_FALSE(QdBrowserListGetSize(nullptr, nullptr));
  QdBrowserListRelease(list);
}

TEST(BrowserValues, ANullStringReadsBackNull) {
  QdBrowserListRef list;
  ASSERT_TRUE(QdBrowserListCreate(&list, 0));
  ASSERT_TRUE(QdBrowserListAppendUTF8String(list, nullptr));
  // A non-null start proves that the read itself stored the null.
  char *text = reinterpret_cast<char *>(1);
  ASSERT_TRUE(QdBrowserListGetUTF8String(list, 0, &text));
  EXPECT_EQ(text, nullptr);
  QdBrowserValueType type;
  ASSERT_TRUE(QdBrowserListGetType(list, 0, &type));
  // A null string keeps the string type, which tells it apart from an empty slot.
  EXPECT_EQ(type, kQdBrowserValueTypeUTF8String);
  QdBrowserListRelease(list);
}

TEST(BrowserValues, AppendsGrowTheListAndNestedContainersAreReleasedWithIt) {
  QdBrowserListRef list;
  ASSERT_TRUE(QdBrowserListCreate(&list, 0));
  for (int i = 0; i < 10000; ++i) ASSERT_TRUE(QdBrowserListAppendInteger(list, i));
  QdBrowserDictionaryRef dict;
  ASSERT_TRUE(QdBrowserDictionaryCreate(&dict, 1));
  ASSERT_TRUE(QdBrowserDictionarySetList(dict, "self-free", list));
  // Now the list holds the dictionary and the dictionary holds the list, so releasing both would
  // free neither.
  ASSERT_TRUE(QdBrowserListAppendDictionary(list, dict));
  uint32_t size = 0;
  ASSERT_TRUE(QdBrowserListGetSize(list, &size));
  EXPECT_EQ(size, 10001u);
  int32_t value = 0;
  EXPECT_TRUE(QdBrowserListGetInteger(list, 9999, &value));
  EXPECT_EQ(value, 9999);
  // Break the cycle before letting go, as a holder of such values must.
  ASSERT_TRUE(QdBrowserDictionarySetBoolean(dict, "self-free", true));
  // The list still holds the dictionary after this, and the last release below lets both go.
  QdBrowserDictionaryRelease(dict);
  QdBrowserListRelease(list);
}

}  // namespace
