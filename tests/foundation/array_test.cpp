// Arrays: keyed, caseless, integer and path access, copy on write, table growth
// and shrinking, traversal, conversion and the value-core steps.
#include <gtest/gtest.h>

#include <ctype.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/api/hash_table_capacity.h"
#include "foundation/array.h"
#include "foundation/foundation.h"
#include "foundation/name.h"

namespace {

// Owns one reference; releases it at the end of the scope.
template <typename T>
struct Held {
  T ref = nullptr;
  ~Held() { QdValueRelease(ref); }
  T *operator&() { return &ref; }
  operator T() const { return ref; }
};

QdNameRef Name(const char *text) {
  return QdNAME(text);
}

std::string Text(QdValueRef value) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdValueCopyDescription(value, &string));
  std::string text = QdStringGetCString(string);
  QdValueRelease(string);
  return text;
}

QdStringRef Str(const char *text) {
  return QdSTR(text);
}

uint32_t CapacityIndexOf(QdArrayRef array) {
  return array->flags & kQdArrayFlagCapacityMask;
}

std::string KeyText(QdNameRef key) {
  return QdStringGetCString(QdNameGetString(key));
}

// The two arrays visit the same keys with the same values in the same order.
void ExpectSameTraversal(QdArrayRef expected, QdArrayRef actual) {
  uintptr_t left = 0, right = 0;
  QdNameRef key = nullptr, expected_key = nullptr;
  QdValueRef value = nullptr, expected_value = nullptr;
  while (QdArrayIterate(expected, &left, &expected_key, &expected_value)) {
    ASSERT_TRUE(QdArrayIterate(actual, &right, &key, &value));
    EXPECT_EQ(key, expected_key) << KeyText(expected_key);
    EXPECT_EQ(value, expected_value);
  }
  EXPECT_FALSE(QdArrayIterate(actual, &right, &key, &value));
}

TEST(ArrayTest, StoreFetchAndRemove) {
  Held<QdArrayRef> array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  EXPECT_TRUE(QdArrayIsMutable(array));
  EXPECT_TRUE(QdArrayIsEmpty(array));
  ASSERT_TRUE(QdArrayStoreValue(array, false, Name("alpha"), Str("one")));
  ASSERT_TRUE(QdArrayStoreValue(array, false, Name("beta"), Str("two")));
  ASSERT_TRUE(QdArrayStoreValue(array, false, Name("alpha"), Str("uno")));
  EXPECT_EQ(QdArrayGetCount(array), 2u);

  QdValueRef value = nullptr;
  ASSERT_TRUE(QdArrayFetchValue(array, false, Name("alpha"), &value));
  EXPECT_EQ(value, Str("uno"));
  EXPECT_FALSE(QdArrayFetchValue(array, false, Name("gamma"), &value));
  EXPECT_FALSE(QdErrorIsPending());

  EXPECT_TRUE(QdArrayRemoveValue(array, false, Name("gamma")));
  EXPECT_TRUE(QdArrayRemoveValue(array, false, Name("alpha")));
  EXPECT_FALSE(QdArrayFetchValue(array, false, Name("alpha"), &value));
  EXPECT_EQ(QdArrayGetCount(array), 1u);
}

TEST(ArrayTest, CaselessStoreKeepsTheFirstSpelling) {
  Held<QdArrayRef> array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  ASSERT_TRUE(QdArrayStoreValue(array, false, Name("Colour"), Str("red")));
  ASSERT_TRUE(QdArrayStoreValue(array, false, Name("COLOUR"), Str("blue")));
  EXPECT_EQ(QdArrayGetCount(array), 1u);
  uintptr_t iterator = 0;
  QdNameRef key = nullptr;
  QdValueRef value = nullptr;
  ASSERT_TRUE(QdArrayIterate(array, &iterator, &key, &value));
  EXPECT_EQ(KeyText(key), "Colour");
  EXPECT_EQ(value, Str("blue"));

  ASSERT_TRUE(QdArrayFetchValue(array, false, Name("colour"), &value));
  EXPECT_EQ(value, Str("blue"));
  EXPECT_FALSE(QdArrayFetchValue(array, true, Name("colour"), &value));

  // The case-sensitive choice tells the spellings apart.
  ASSERT_TRUE(QdArrayStoreValue(array, true, Name("COLOUR"), Str("green")));
  EXPECT_EQ(QdArrayGetCount(array), 2u);
  ASSERT_TRUE(QdArrayFetchValue(array, true, Name("Colour"), &value));
  EXPECT_EQ(value, Str("blue"));
  ASSERT_TRUE(QdArrayRemoveValue(array, true, Name("colour")));
  EXPECT_EQ(QdArrayGetCount(array), 2u);
}

TEST(ArrayTest, IntegerKeys) {
  Held<QdArrayRef> array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  for (int32_t i : {1, -7, 0, 2147483647}) {
    ASSERT_TRUE(QdArrayStoreValueAtIndex(array, i, Str("v")));
  }
  QdValueRef value = nullptr;
  ASSERT_TRUE(QdArrayFetchValueAtIndex(array, -7, &value));
  ASSERT_TRUE(QdArrayFetchValue(array, true, Name("-7"), &value));
  ASSERT_TRUE(QdArrayFetchValueAtIndex(array, 2147483647, &value));

  // An index whose name was never made is missing without the name being made.
  constexpr int32_t kFresh = 918273645;
  ASSERT_EQ(QdNameLookupIndex(kFresh), nullptr);
  EXPECT_FALSE(QdArrayFetchValueAtIndex(array, kFresh, &value));
  EXPECT_TRUE(QdArrayRemoveValueAtIndex(array, kFresh));
  EXPECT_EQ(QdNameLookupIndex(kFresh), nullptr);

  EXPECT_TRUE(QdArrayRemoveValueAtIndex(array, 0));
  EXPECT_FALSE(QdArrayFetchValueAtIndex(array, 0, &value));
  EXPECT_EQ(QdArrayGetCount(array), 3u);
}

TEST(ArrayTest, ConvertToProperListTakesKeysOneToCount) {
  Held<QdArrayRef> ordered;
  ASSERT_TRUE(QdArrayCreateMutable(&ordered));
  // Stored out of order: the list follows the keys, not the slots or the stores.
  const char *texts[] = {"one", "two", "three"};
  for (int32_t key : {3, 1, 2}) {
    ASSERT_TRUE(QdArrayStoreValueAtIndex(ordered, key, Str(texts[key - 1])));
  }
  Held<QdProperListRef> list;
  ASSERT_TRUE(QdArrayConvertToProperList(ordered, &list));
  ASSERT_NE(list.ref, nullptr);
  EXPECT_FALSE(QdProperListIsMutable(list));
  ASSERT_EQ(QdProperListGetLength(list), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(QdValueIsEqualTo(QdProperListFetchElementAtIndex(list, i), Str(texts[i]))) << i;
  }

  Held<QdProperListRef> empty;
  ASSERT_TRUE(QdArrayConvertToProperList(kQdEmptyArray, &empty));
  ASSERT_NE(empty.ref, nullptr);
  EXPECT_TRUE(QdProperListIsEmpty(empty));

  // A gap in the keys, or a key that is not an integer, gives no list but no failure.
  const std::vector<std::vector<const char *>> gapped = {{"1", "2", "4"}, {"1", "2", "x"}};
  for (const auto &keys : gapped) {
    Held<QdArrayRef> array;
    ASSERT_TRUE(QdArrayCreateMutable(&array));
    for (const char *key : keys) {
      ASSERT_TRUE(QdArrayStoreValue(array, true, Name(key), Str("v")));
    }
    QdProperListRef none = reinterpret_cast<QdProperListRef>(&array);
    EXPECT_TRUE(QdArrayConvertToProperList(array, &none)) << keys.back();
    EXPECT_EQ(none, nullptr) << keys.back();
  }
  EXPECT_FALSE(QdErrorIsPending());
}

TEST(ArrayTest, CreateStoresPairsInOrder) {
  QdNameRef keys[] = {Name("a"), Name("B"), Name("b")};
  QdValueRef values[] = {Str("1"), Str("2"), Str("3")};
  Held<QdArrayRef> caseless;
  ASSERT_TRUE(QdArrayCreate(false, keys, values, 3, &caseless));
  EXPECT_FALSE(QdArrayIsMutable(caseless));
  EXPECT_EQ(QdArrayGetCount(caseless), 2u);
  QdValueRef value = nullptr;
  ASSERT_TRUE(QdArrayFetchValue(caseless, true, Name("B"), &value));
  EXPECT_EQ(value, Str("3"));

  Held<QdArrayRef> exact;
  ASSERT_TRUE(QdArrayCreate(true, keys, values, 3, &exact));
  EXPECT_EQ(QdArrayGetCount(exact), 3u);

  Held<QdArrayRef> empty;
  ASSERT_TRUE(QdArrayCreate(true, nullptr, nullptr, 0, &empty));
  EXPECT_EQ(empty.ref, kQdEmptyArray);
}

// An array made from a model's keys holds them with the values given in the order the model's
// entries were stored, laid out as the model is: what storing them one by one makes of a model
// made that way, and a table of its own, for a model with removed entries or with keys stored
// by their text as well.
TEST(ArrayTest, CreateWithKeysOfAModelHoldsItsKeysInItsLayout) {
  std::vector<QdNameRef> keys;
  std::vector<QdValueRef> olds;
  for (int i = 0; i < 40; ++i) {
    keys.push_back(Name(("key" + std::to_string(i)).c_str()));
    olds.push_back(Str("old"));
  }
  keys.push_back(Name("Key0"));  // exact keys: another entry
  olds.push_back(Str("old"));
  Held<QdArrayRef> full;
  ASSERT_TRUE(QdArrayCreate(true, keys.data(), olds.data(), uint32_t(keys.size()), &full));
  // The same keys after a removal, through a copy that shares the table with its removed slot.
  Held<QdArrayRef> edited, removed;
  ASSERT_TRUE(QdArrayMutableCopy(full, &edited));
  ASSERT_TRUE(QdArrayRemoveValue(edited, true, Name("key3")));
  ASSERT_TRUE(QdArrayCopy(edited, &removed));
  std::vector<QdNameRef> kept = keys;
  kept.erase(kept.begin() + 3);
  // Keys stored by their text, which no other table may share, before anything links them.
  Held<QdArrayRef> by_text, texts;
  ASSERT_TRUE(QdArrayCreateMutable(&by_text));
  for (int i = 0; i < 40; ++i) {
    std::string key = "key" + std::to_string(i);
    ASSERT_TRUE(QdArrayStoreValueWithNativeKey(by_text, true, key.c_str(), uint32_t(key.size()),
                                               Str("old")));
  }
  ASSERT_TRUE(QdArrayCopy(by_text, &texts));
  const std::vector<QdNameRef> texts_keys(keys.begin(), keys.begin() + 40);
  struct Case {
    QdArrayRef model;
    const std::vector<QdNameRef> &stored;  // the model's keys in the order they were stored
  };
  for (const Case &c : {Case{full, keys}, Case{removed, kept}, Case{texts, texts_keys}}) {
    uint32_t count = uint32_t(c.stored.size());
    std::vector<Held<QdStringRef>> held(count);
    std::vector<QdValueRef> fresh;
    for (uint32_t i = 0; i < count; ++i) {
      ASSERT_TRUE(QdStringFormat(&held[i].ref, "value %d", int(i)));
      fresh.push_back(held[i].ref);
    }
    Held<QdArrayRef> made;
    ASSERT_TRUE(QdArrayCreateWithKeysOf(c.model, fresh.data(), count, &made));
    EXPECT_FALSE(QdArrayIsMutable(made));
    ASSERT_EQ(QdArrayGetCount(made), count);
    QdValueRef found = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
      ASSERT_TRUE(QdArrayFetchValue(made, true, c.stored[i], &found)) << i;
      EXPECT_EQ(found, fresh[i]) << i;
    }
    // The model's order of traversal, unless removed entries had it stored again.
    uintptr_t left = 0, right = 0;
    QdNameRef made_key, model_key;
    QdValueRef made_value, model_value;
    while (c.model != removed.ref && QdArrayIterate(c.model, &right, &model_key, &model_value)) {
      ASSERT_TRUE(QdArrayIterate(made, &left, &made_key, &made_value));
      EXPECT_EQ(KeyText(made_key), KeyText(model_key));
    }
    if (c.model != removed.ref) {
      EXPECT_FALSE(QdArrayIterate(made, &left, &made_key, &made_value));
    }
    if (c.model == full.ref) {
      Held<QdArrayRef> stored;
      ASSERT_TRUE(QdArrayCreate(true, c.stored.data(), fresh.data(), count, &stored));
      EXPECT_TRUE(QdValueIsEqualTo(made, stored));
      EXPECT_EQ(Text(made), Text(stored));
    }
    ASSERT_TRUE(QdArrayFetchValue(made, false, Name("KEY39"), &found));
    EXPECT_EQ(found,
              fresh[std::find(c.stored.begin(), c.stored.end(), Name("key39")) - c.stored.begin()]);
    // Changing a copy leaves the model as it was.
    Held<QdArrayRef> changed;
    ASSERT_TRUE(QdArrayMutableCopy(made, &changed));
    ASSERT_TRUE(QdArrayStoreValue(changed, true, Name("key1"), Str("new")));
    ASSERT_TRUE(QdArrayStoreValue(changed, true, Name("extra"), Str("new")));
    ASSERT_TRUE(QdArrayFetchValue(c.model, true, Name("key1"), &found));
    EXPECT_EQ(found, Str("old"));
    EXPECT_FALSE(QdArrayFetchValue(c.model, true, Name("extra"), &found));
  }
  Held<QdArrayRef> wrong;
  EXPECT_FALSE(QdArrayCreateWithKeysOf(full, olds.data(), 2, &wrong));
  EXPECT_TRUE(QdErrorIsPending());
  QdErrorReset();
}

// Made with the values' own references, an array from a model's keys holds each value once;
// refused, it leaves them to the caller.
TEST(ArrayTest, CreateWithKeysOfAndReleaseTakesTheValues) {
  std::vector<QdNameRef> keys = {Name("a"), Name("b"), Name("c")};
  std::vector<QdValueRef> olds = {Str("1"), Str("2"), Str("3")};
  Held<QdArrayRef> full, edited, removed;
  ASSERT_TRUE(QdArrayCreate(true, keys.data(), olds.data(), 3, &full));
  ASSERT_TRUE(QdArrayMutableCopy(full, &edited));
  ASSERT_TRUE(QdArrayRemoveValue(edited, true, Name("b")));
  ASSERT_TRUE(QdArrayCopy(edited, &removed));
  const std::vector<QdNameRef> kept = {keys[0], keys[2]};
  for (const auto &[model, stored] : {std::pair{full.ref, keys}, std::pair{removed.ref, kept}}) {
    uint32_t count = uint32_t(stored.size());
    std::vector<QdValueRef> values;
    for (uint32_t i = 0; i < count; ++i) {
      QdStringRef value = nullptr;
      ASSERT_TRUE(QdStringFormat(&value, "taken %d", int(i)));
      values.push_back(value);
    }
    Held<QdArrayRef> wrong;
    EXPECT_FALSE(QdArrayCreateWithKeysOfAndRelease(model, values.data(), count + 1, &wrong));
    QdErrorReset();
    for (QdValueRef value : values) EXPECT_EQ(QdValueGetRetainCount(value), 1u);
    Held<QdArrayRef> made;
    ASSERT_TRUE(QdArrayCreateWithKeysOfAndRelease(model, values.data(), count, &made));
    ASSERT_EQ(QdArrayGetCount(made), count);
    for (uint32_t i = 0; i < count; ++i) {
      QdValueRef value = nullptr;
      ASSERT_TRUE(QdArrayFetchValue(made, true, stored[i], &value));
      EXPECT_EQ(value, values[i]);
      EXPECT_EQ(QdValueGetRetainCount(value), 1u) << i;
    }
  }
}

TEST(ArrayTest, TableGrowsThroughTheCapacityIndexes) {
  Held<QdArrayRef> array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  EXPECT_EQ(CapacityIndexOf(array), 0u);
  std::vector<std::string> keys;
  for (int i = 0; i < 400; ++i) keys.push_back("key" + std::to_string(i));
  for (size_t i = 0; i < keys.size(); ++i) {
    ASSERT_TRUE(QdArrayStoreValue(array, false, Name(keys[i].c_str()), Str(keys[i].c_str())));
    uint32_t count = static_cast<uint32_t>(i + 1);
    uint32_t index = CapacityIndexOf(array);
    // The smallest capacity whose maximum count holds every entry.
    EXPECT_GE(kQdHashTableMaxCounts[index], count);
    EXPECT_LT(kQdHashTableMaxCounts[index - 1], count);
    if (count == 1) {
      EXPECT_EQ(kQdHashTableCapacities[index], 3u);
    }
    if (count == 4) {
      EXPECT_EQ(kQdHashTableCapacities[index], 7u);
    }
  }
  for (const std::string &key : keys) {
    QdValueRef value = nullptr;
    ASSERT_TRUE(QdArrayFetchValue(array, false, Name(key.c_str()), &value)) << key;
    EXPECT_EQ(value, Str(key.c_str()));
  }
}

// A table grown ahead for n entries has the capacity that storing them one by one reaches,
// and never shrinks; splitting n lines grows the table that way.
// A table copied from a shared one keeps finding its entries as it grows past it.
TEST(ArrayTest, ACopiedTableGrowsWithEveryEntry) {
  Held<QdArrayRef> source;
  ASSERT_TRUE(QdArrayCreateMutable(&source));
  for (int32_t i = 0; i < 100; ++i) ASSERT_TRUE(QdArrayStoreValueAtIndex(source, i, kQdTrue));
  Held<QdArrayRef> frozen;
  ASSERT_TRUE(QdArrayCopy(source, &frozen));
  Held<QdArrayRef> copy;
  ASSERT_TRUE(QdArrayMutableCopy(frozen, &copy));
  for (int32_t i = 100; i < 400; ++i) ASSERT_TRUE(QdArrayStoreValueAtIndex(copy, i, kQdFalse));
  for (int32_t i = 0; i < 400; ++i) {
    QdValueRef value = nullptr;
    ASSERT_TRUE(QdArrayFetchValueAtIndex(copy, i, &value)) << i;
    EXPECT_EQ(value, i < 100 ? kQdTrue : kQdFalse) << i;
  }
  EXPECT_EQ(QdArrayGetCount(frozen), 100u);
}

// A large table releases each of its keys and values exactly once, deleted slots and all.
TEST(ArrayTest, ReleasingALargeTableReleasesEveryEntryOnce) {
  constexpr int32_t kCount = 90000;  // a table large enough to be mapped on its own
  Held<QdStringRef> shared;
  ASSERT_TRUE(QdStringCreateWithCString("shared value", &shared));
  QdArrayRef array = nullptr;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  for (int32_t i = 0; i < kCount; ++i) {
    std::string key = "large key " + std::to_string(i);
    QdNameRef name = nullptr;
    ASSERT_TRUE(QdNameCreateWithNativeChars(key.data(), uint32_t(key.size()), &name));
    ASSERT_TRUE(QdArrayStoreValue(array, true, name, shared));
    QdValueRelease(name);
  }
  for (int32_t i = 0; i < kCount; i += 7) {
    std::string key = "large key " + std::to_string(i);
    QdNameRef name = nullptr;
    ASSERT_TRUE(QdNameCreateWithNativeChars(key.data(), uint32_t(key.size()), &name));
    ASSERT_TRUE(QdArrayRemoveValue(array, true, name));
    QdValueRelease(name);
  }
  EXPECT_EQ(QdValueGetRetainCount(shared), uint32_t(QdArrayGetCount(array)) + 1);
  QdValueRelease(array);
  EXPECT_EQ(QdValueGetRetainCount(shared), 1u);
  Held<QdStringRef> probe;
  ASSERT_TRUE(QdStringCreateWithCString("large key 1", &probe));
  EXPECT_EQ(QdNameLookupCaseless(probe), nullptr);
}

// Releasing a table frees the keys and numbers only it holds and leaves alone those held
// elsewhere too: numbers kept by the caller, keys a walk handed out, and a key and value of a
// copy that shares them.
TEST(ArrayTest, ReleasingATableFreesOnlyWhatItAloneHolds) {
  constexpr int kCount = 1000;
  QdArrayRef array = nullptr;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  std::vector<QdNumberRef> kept;
  for (int i = 0; i < kCount; ++i) {
    std::string text = "text key " + std::to_string(i);
    QdNumberRef number = nullptr;
    ASSERT_TRUE(QdNumberCreateWithReal(i + 0.5, &number));
    ASSERT_TRUE(
        QdArrayStoreValueWithNativeKey(array, false, text.data(), uint32_t(text.size()), number));
    if (i % 3 == 0)
      kept.push_back(number);
    else
      QdValueRelease(number);
  }
  std::vector<QdNameRef> handed_out;
  uintptr_t iterator = 0;
  QdNameRef key = nullptr;
  QdValueRef value = nullptr;
  for (int i = 0; i < 10 && QdArrayIterate(array, &iterator, &key, &value); ++i)
    handed_out.push_back(static_cast<QdNameRef>(QdValueRetain(key)));
  QdArrayRef copy = nullptr;
  ASSERT_TRUE(QdArrayMutableCopy(array, &copy));
  // The copy takes a table of its own, holding the entries along with the original's.
  ASSERT_TRUE(QdArrayStoreValueWithNativeKey(copy, false, "extra", 5, kQdNull));
  QdValueRelease(array);
  ASSERT_EQ(QdArrayGetCount(copy), uint32_t(kCount + 1));
  QdValueRef found = nullptr;
  ASSERT_TRUE(QdArrayFetchValueWithNativeKey(copy, false, "text key 7", 10, &found));
  EXPECT_EQ(QdNumberFetchAsReal(static_cast<QdNumberRef>(found)), 7.5);
  QdValueRelease(copy);
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(QdValueGetRetainCount(kept[i]), 1u);
    EXPECT_EQ(QdNumberFetchAsReal(kept[i]), double(i * 3) + 0.5);
    QdValueRelease(kept[i]);
  }
  for (QdNameRef name : handed_out) {
    EXPECT_EQ(KeyText(name).rfind("text key ", 0), 0u);
    QdValueRelease(name);
  }
}

TEST(ArrayTest, ReservingGivesTheCapacityOfStepByStepGrowth) {
  for (uint32_t count : {1u, 3u, 4u, 118u, 119u, 1000u}) {
    SCOPED_TRACE(count);
    Held<QdArrayRef> stepped;
    ASSERT_TRUE(QdArrayCreateMutable(&stepped));
    std::string lines;
    for (uint32_t i = 1; i <= count; ++i) {
      ASSERT_TRUE(QdArrayStoreValueAtIndex(stepped, int32_t(i), kQdTrue));
      lines += std::to_string(i) + "\n";
    }
    Held<QdArrayRef> reserved;
    ASSERT_TRUE(QdArrayCreateMutable(&reserved));
    ASSERT_TRUE(QdArrayReserve(reserved, count));
    EXPECT_EQ(CapacityIndexOf(reserved), CapacityIndexOf(stepped));
    ASSERT_TRUE(QdArrayReserve(reserved, 1));
    EXPECT_EQ(CapacityIndexOf(reserved), CapacityIndexOf(stepped));
    Held<QdStringRef> text;
    ASSERT_TRUE(QdStringCreateWithNativeChars(lines.data(), uint32_t(lines.size()), &text));
    Held<QdArrayRef> split;
    ASSERT_TRUE(QdStringSplit(text, kQdLineEndString, nullptr, 0, &split));
    EXPECT_EQ(QdArrayGetCount(split), count);
    EXPECT_EQ(CapacityIndexOf(split), CapacityIndexOf(stepped));
  }
}

TEST(ArrayTest, TableShrinksTwoStepsBelowItsMaximum) {
  Held<QdArrayRef> array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  for (int32_t i = 0; i < 200; ++i) ASSERT_TRUE(QdArrayStoreValueAtIndex(array, i, Str("x")));
  ASSERT_EQ(CapacityIndexOf(array), 10u);  // 383 slots for up to 237 entries
  // Index 10 holds on until the count falls below the maximum of index 8 (118).
  int32_t next = 0;
  while (QdArrayGetCount(array) > 118) {
    ASSERT_TRUE(QdArrayRemoveValueAtIndex(array, next++));
    EXPECT_EQ(CapacityIndexOf(array), 10u);
  }
  ASSERT_TRUE(QdArrayRemoveValueAtIndex(array, next++));
  EXPECT_EQ(QdArrayGetCount(array), 117u);
  EXPECT_EQ(CapacityIndexOf(array), 8u);
  for (int32_t i = 0; i < 200; ++i) {
    QdValueRef value = nullptr;
    EXPECT_EQ(QdArrayFetchValueAtIndex(array, i, &value), i >= next) << i;
  }
  while (next < 200) ASSERT_TRUE(QdArrayRemoveValueAtIndex(array, next++));
  EXPECT_TRUE(QdArrayIsEmpty(array));
  EXPECT_LE(CapacityIndexOf(array), 2u);
}

TEST(ArrayTest, AFullTableReusesADeletedSlot) {
  Held<QdArrayRef> array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  for (const char *key : {"p", "q", "r"})
    ASSERT_TRUE(QdArrayStoreValue(array, true, Name(key), Str(key)));
  ASSERT_EQ(CapacityIndexOf(array), 1u);  // three slots, all live
  ASSERT_TRUE(QdArrayRemoveValue(array, true, Name("q")));
  ASSERT_TRUE(QdArrayStoreValue(array, true, Name("s"), Str("s")));
  EXPECT_EQ(CapacityIndexOf(array),
            1u);  // no empty slot: the deleted one took the new key
  EXPECT_EQ(QdArrayGetCount(array), 3u);
  for (const char *key : {"p", "r", "s"}) {
    QdValueRef value = nullptr;
    ASSERT_TRUE(QdArrayFetchValue(array, true, Name(key), &value)) << key;
    EXPECT_EQ(value, Str(key));
  }
}

TEST(ArrayTest, SteadyInsertAndRemoveKeepEmptySlotsToEndAMiss) {
  Held<QdArrayRef> array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  constexpr int32_t kLive = 100;
  for (int32_t i = 0; i < kLive; ++i) ASSERT_TRUE(QdArrayStoreValueAtIndex(array, i, Str("x")));
  uint32_t capacity_index = CapacityIndexOf(array);
  // Every removal leaves a deleted slot; at a constant count no resize clears them.
  for (int32_t i = 0; i < 20000; ++i) {
    ASSERT_TRUE(QdArrayRemoveValueAtIndex(array, i));
    ASSERT_TRUE(QdArrayStoreValueAtIndex(array, i + kLive, Str("x")));
  }
  EXPECT_EQ(QdArrayGetCount(array), uint32_t(kLive));
  EXPECT_EQ(CapacityIndexOf(array), capacity_index);
  // The probe words follow a slot and a placement for each entry the table may hold; a free
  // one (zero) ends a miss.
  uint32_t capacity = kQdHashTableCapacities[capacity_index];
  uint32_t room = kQdHashTableMaxCounts[capacity_index];
  const uint32_t *probes = reinterpret_cast<const uint32_t *>(array.ref->slots + room) + room;
  uint32_t free_probes = 0;
  for (uint32_t i = 0; i < capacity; ++i) free_probes += probes[i] == 0;
  EXPECT_GE(free_probes, capacity - room);
  for (int32_t i = 19990; i < 20000 + kLive; ++i) {
    QdValueRef value = nullptr;
    EXPECT_EQ(QdArrayFetchValueAtIndex(array, i, &value), i >= 20000) << i;
  }
}

TEST(ArrayTest, IterationAndApplyVisitEachEntryOnce) {
  Held<QdArrayRef> array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  for (int32_t i = 0; i < 30; ++i) ASSERT_TRUE(QdArrayStoreValueAtIndex(array, i, Str("x")));
  for (int32_t i = 0; i < 30; i += 3) ASSERT_TRUE(QdArrayRemoveValueAtIndex(array, i));

  std::multiset<std::string> seen;
  uintptr_t iterator = 0;
  QdNameRef key = nullptr;
  QdValueRef value = nullptr;
  while (QdArrayIterate(array, &iterator, &key, &value)) seen.insert(KeyText(key));
  EXPECT_FALSE(QdArrayIterate(array, &iterator, &key, &value));
  EXPECT_EQ(seen.size(), 20u);
  for (int32_t i = 0; i < 30; ++i) EXPECT_EQ(seen.count(std::to_string(i)), i % 3 == 0 ? 0u : 1u);

  struct Visit {
    int calls = 0;
    int stop_after = 1000;
  } visit;
  auto callback = [](void *context, QdArrayRef, QdNameRef, QdValueRef) {
    Visit *v = static_cast<Visit *>(context);
    return ++v->calls < v->stop_after;
  };
  EXPECT_TRUE(QdArrayApply(array, callback, &visit));
  EXPECT_EQ(visit.calls, 20);
  visit = {0, 5};
  EXPECT_FALSE(QdArrayApply(array, callback, &visit));
  EXPECT_EQ(visit.calls, 5);
}

TEST(ArrayTest, PathStoreCreatesAndReusesNestedArrays) {
  Held<QdArrayRef> array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  QdNameRef abc[] = {Name("a"), Name("b"), Name("c")};
  QdNameRef abd[] = {Name("A"), Name("b"), Name("d")};
  ASSERT_TRUE(QdArrayStoreValueOnPath(array, false, abc, 3, Str("C")));
  QdValueRef a = nullptr;
  QdValueRef b = nullptr;
  ASSERT_TRUE(QdArrayFetchValueOnPath(array, false, abc, 1, &a));
  ASSERT_TRUE(QdArrayFetchValueOnPath(array, false, abc, 2, &b));
  ASSERT_EQ(QdValueGetTypeCode(a), kQdValueTypeCodeArray);
  EXPECT_TRUE(QdArrayIsMutable(static_cast<QdArrayRef>(a)));
  EXPECT_TRUE(QdArrayIsMutable(static_cast<QdArrayRef>(b)));

  ASSERT_TRUE(QdArrayStoreValueOnPath(array, false, QdSpan<QdNameRef>{abd, 3}, Str("D")));
  QdValueRef again = nullptr;
  ASSERT_TRUE(QdArrayFetchValueOnPath(array, false, abd, 2, &again));
  EXPECT_EQ(again, b);
  EXPECT_EQ(QdArrayGetCount(static_cast<QdArrayRef>(b)), 2u);
  QdValueRef value = nullptr;
  ASSERT_TRUE(QdArrayFetchValueOnPath(array, false, abd, 3, &value));
  EXPECT_EQ(value, Str("D"));
  EXPECT_FALSE(QdArrayFetchValueOnPath(array, true, abd, 3, &value));

  // Through a value that is not an array: a fetch fails, a store replaces it by
  // an array.
  QdNameRef cx[] = {Name("a"), Name("b"), Name("c"), Name("x")};
  EXPECT_FALSE(QdArrayFetchValueOnPath(array, false, cx, 4, &value));
  EXPECT_TRUE(QdArrayRemoveValueOnPath(array, false, cx, 4));
  ASSERT_TRUE(QdArrayStoreValueOnPath(array, false, cx, 4, Str("X")));
  ASSERT_TRUE(QdArrayFetchValueOnPath(array, false, cx, 4, &value));
  EXPECT_EQ(value, Str("X"));

  ASSERT_TRUE(QdArrayRemoveValueOnPath(array, false, abd, 3));
  EXPECT_FALSE(QdArrayFetchValueOnPath(array, false, abd, 3, &value));
  EXPECT_EQ(QdArrayGetCount(static_cast<QdArrayRef>(b)), 1u);
}

TEST(ArrayTest, AMutableCopyLeavesItsSourceAlone) {
  QdNameRef ab[] = {Name("a"), Name("b")};
  QdNameRef ac[] = {Name("a"), Name("c")};
  Held<QdArrayRef> source;
  {
    QdArrayRef building = nullptr;
    ASSERT_TRUE(QdArrayCreateMutable(&building));
    ASSERT_TRUE(QdArrayStoreValueOnPath(building, false, ab, 2, Str("old")));
    ASSERT_TRUE(QdArrayCopyAndRelease(building, &source));
  }
  ASSERT_FALSE(QdArrayIsMutable(source));
  Held<QdArrayRef> copy;
  ASSERT_TRUE(QdArrayMutableCopy(source, &copy));
  ASSERT_TRUE(QdArrayStoreValueOnPath(copy, false, ab, 2, Str("new")));
  ASSERT_TRUE(QdArrayStoreValueOnPath(copy, false, ac, 2, Str("added")));
  ASSERT_TRUE(QdArrayStoreValue(copy, false, Name("top"), Str("t")));

  QdValueRef value = nullptr;
  ASSERT_TRUE(QdArrayFetchValueOnPath(source, false, ab, 2, &value));
  EXPECT_EQ(value, Str("old"));
  EXPECT_FALSE(QdArrayFetchValueOnPath(source, false, ac, 2, &value));
  EXPECT_EQ(QdArrayGetCount(source), 1u);
  ASSERT_TRUE(QdArrayFetchValueOnPath(copy, false, ab, 2, &value));
  EXPECT_EQ(value, Str("new"));

  // Removing through the copy leaves the source's nested array alone too.
  ASSERT_TRUE(QdArrayRemoveValueOnPath(copy, false, ab, 2));
  ASSERT_TRUE(QdArrayFetchValueOnPath(source, false, ab, 2, &value));
  EXPECT_EQ(value, Str("old"));
}

TEST(ArrayTest, CopiesFreezeNestedValues) {
  Held<QdArrayRef> array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  QdNameRef path[] = {Name("outer"), Name("inner")};
  ASSERT_TRUE(QdArrayStoreValueOnPath(array, false, path, 2, Str("v")));
  Held<QdDataRef> bytes;
  ASSERT_TRUE(QdDataCreateMutable(2, &bytes));
  ASSERT_TRUE(QdArrayStoreValue(array, false, Name("bytes"), bytes));

  Held<QdArrayRef> copy;
  ASSERT_TRUE(QdArrayCopy(array, &copy));
  EXPECT_FALSE(QdArrayIsMutable(copy));
  QdValueRef nested = nullptr;
  ASSERT_TRUE(QdArrayFetchValue(copy, false, Name("outer"), &nested));
  EXPECT_FALSE(QdArrayIsMutable(static_cast<QdArrayRef>(nested)));
  QdValueRef data = nullptr;
  ASSERT_TRUE(QdArrayFetchValue(copy, false, Name("bytes"), &data));
  EXPECT_FALSE(QdDataIsMutable(static_cast<QdDataRef>(data)));

  // Without changes in between, copies are the same record; after one, the old
  // copy stays.
  Held<QdArrayRef> second;
  ASSERT_TRUE(QdArrayCopy(array, &second));
  EXPECT_EQ(second.ref, copy.ref);
  ASSERT_TRUE(QdArrayStoreValueOnPath(array, false, path, 2, Str("w")));
  QdValueRef value = nullptr;
  ASSERT_TRUE(QdArrayFetchValueOnPath(copy, false, path, 2, &value));
  EXPECT_EQ(value, Str("v"));
  ASSERT_TRUE(QdArrayFetchValueOnPath(array, false, path, 2, &value));
  EXPECT_EQ(value, Str("w"));
}

// Every way a mutable value gets into a table that held only immutable ones (a new key, a
// replaced value, a nested array made mutable for a path) is frozen again by the next copy.
TEST(ArrayTest, CopiesFreezeMutableValuesStoredAfterAnEarlierCopy) {
  Held<QdArrayRef> array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  QdNameRef path[] = {Name("outer"), Name("inner")};
  ASSERT_TRUE(QdArrayStoreValueOnPath(array, false, path, 2, Str("v")));
  ASSERT_TRUE(QdArrayStoreValue(array, false, Name("kept"), Str("v")));
  Held<QdArrayRef> first;
  ASSERT_TRUE(QdArrayCopy(array, &first));
  Held<QdStringRef> replacing;
  ASSERT_TRUE(QdStringCreateMutable(0, &replacing));
  Held<QdStringRef> added;
  ASSERT_TRUE(QdStringCreateMutable(0, &added));
  ASSERT_TRUE(QdArrayStoreValue(array, false, Name("kept"), replacing));
  ASSERT_TRUE(QdArrayStoreValue(array, false, Name("added"), added));
  ASSERT_TRUE(QdArrayStoreValueOnPath(array, false, path, 2, Str("w")));

  Held<QdArrayRef> second;
  ASSERT_TRUE(QdArrayCopy(array, &second));
  QdValueRef value = nullptr;
  for (const char *key : {"kept", "added"}) {
    ASSERT_TRUE(QdArrayFetchValue(second, false, Name(key), &value));
    EXPECT_FALSE(QdStringIsMutable(static_cast<QdStringRef>(value))) << key;
  }
  ASSERT_TRUE(QdArrayFetchValue(second, false, Name("outer"), &value));
  EXPECT_FALSE(QdArrayIsMutable(static_cast<QdArrayRef>(value)));
  ASSERT_TRUE(QdArrayFetchValueOnPath(first, false, path, 2, &value));
  EXPECT_EQ(value, Str("v"));
}

TEST(ArrayTest, SoleOwnerCopiesWorkInPlace) {
  QdArrayRef array = nullptr;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  ASSERT_TRUE(QdArrayStoreValue(array, false, Name("k"), Str("v")));
  QdArrayRef frozen = nullptr;
  ASSERT_TRUE(QdArrayCopyAndRelease(array, &frozen));
  EXPECT_EQ(frozen, array);
  EXPECT_FALSE(QdArrayIsMutable(frozen));
  QdArrayRef thawed = nullptr;
  ASSERT_TRUE(QdArrayMutableCopyAndRelease(frozen, &thawed));
  EXPECT_EQ(thawed, frozen);
  EXPECT_TRUE(QdArrayIsMutable(thawed));
  QdValueRelease(thawed);
}

TEST(ArrayTest, AnInternedRecordIsNeverChangedInPlace) {
  QdNameRef key = Name("k");
  QdValueRef unique = nullptr;
  {
    QdArrayRef array = nullptr;
    QdValueRef value = kQdEmptyString;
    ASSERT_TRUE(QdArrayCreate(false, &key, &value, 1, &array));
    ASSERT_TRUE(QdValueInterAndRelease(array, &unique));
  }
  ASSERT_EQ(QdValueGetRetainCount(unique), 1u);
  const QdArraySlot *interned_slots = static_cast<QdArrayRef>(unique)->slots;

  // Held once, yet interned: it gets a mutable copy, and that copy's first
  // change copies the table instead of taking it from the interned record.
  QdArrayRef copy = nullptr;
  ASSERT_TRUE(QdArrayMutableCopyAndRelease(static_cast<QdArrayRef>(unique), &copy));
  EXPECT_NE(copy, unique);
  EXPECT_FALSE(QdArrayIsMutable(static_cast<QdArrayRef>(unique)));
  ASSERT_TRUE(QdArrayStoreValue(copy, false, Name("more"), kQdEmptyString));
  EXPECT_EQ(QdArrayGetCount(copy), 2u);
  EXPECT_EQ(CapacityIndexOf(copy), 1u);  // not resized: the table is the thawed one
  EXPECT_NE(copy->slots, interned_slots);

  // An interned array held only by its slot is copied before a path goes
  // through it.
  QdArrayRef nested = nullptr;
  QdValueRef true_text = kQdTrueString;
  ASSERT_TRUE(QdArrayCreate(false, &key, &true_text, 1, &nested));
  QdValueRef interned = nullptr;
  ASSERT_TRUE(QdValueInterAndRelease(nested, &interned));
  ASSERT_TRUE(QdArrayStoreValue(copy, false, Name("nested"), interned));
  QdValueRelease(interned);
  ASSERT_EQ(QdValueGetRetainCount(interned), 1u);
  QdNameRef path[] = {Name("nested"), Name("extra")};
  ASSERT_TRUE(QdArrayStoreValueOnPath(copy, false, path, 2, kQdEmptyString));
  QdValueRef through = nullptr;
  ASSERT_TRUE(QdArrayFetchValue(copy, false, Name("nested"), &through));
  EXPECT_NE(through, interned);
  QdValueRelease(copy);

  // The table dropped both records at their destruction: equal arrays intern
  // afresh.
  for (QdValueRef text : {QdValueRef(kQdEmptyString), QdValueRef(kQdTrueString)}) {
    QdArrayRef fresh = nullptr;
    ASSERT_TRUE(QdArrayCreate(false, &key, &text, 1, &fresh));
    QdValueRef first = nullptr;
    QdValueRef second = nullptr;
    ASSERT_TRUE(QdValueInterAndRelease(fresh, &first));
    ASSERT_TRUE(QdValueInter(first, &second));
    EXPECT_EQ(first, second);
    QdValueRelease(second);
    QdValueRelease(first);
  }
}

TEST(ArrayTest, EqualityHashAndDescription) {
  QdNameRef keys[] = {Name("x"), Name("y")};
  QdValueRef values[] = {Str("1"), Str("2")};
  QdNameRef reversed_keys[] = {Name("y"), Name("x")};
  QdValueRef reversed_values[] = {Str("2"), Str("1")};
  Held<QdArrayRef> a;
  Held<QdArrayRef> b;
  Held<QdArrayRef> mutable_b;
  ASSERT_TRUE(QdArrayCreate(true, keys, values, 2, &a));
  ASSERT_TRUE(QdArrayCreate(true, reversed_keys, reversed_values, 2, &b));
  ASSERT_TRUE(QdArrayMutableCopy(b, &mutable_b));
  EXPECT_TRUE(QdValueIsEqualTo(a, b));
  EXPECT_TRUE(QdValueIsEqualTo(a, mutable_b));
  EXPECT_EQ(QdValueHash(a), 2u);
  EXPECT_EQ(QdValueHash(mutable_b), 2u);
  ASSERT_TRUE(QdArrayStoreValue(mutable_b, true, Name("x"), Str("other")));
  EXPECT_FALSE(QdValueIsEqualTo(a, mutable_b));
  ASSERT_TRUE(QdArrayStoreValue(mutable_b, true, Name("x"), Str("1")));
  ASSERT_TRUE(QdArrayStoreValue(mutable_b, true, Name("X"), Str("1")));
  EXPECT_FALSE(QdValueIsEqualTo(a, mutable_b));

  EXPECT_EQ(Text(kQdEmptyArray), "{}");
  Held<QdArrayRef> one;
  ASSERT_TRUE(QdArrayCreate(true, keys, values, 1, &one));
  EXPECT_EQ(Text(one), "{x: 1}");
  std::string two = Text(a);
  EXPECT_TRUE(two == "{x: 1, y: 2}" || two == "{y: 2, x: 1}") << two;
}

// Mutable arrays nested `depth` deep under the key "k", the innermost holding "v" -> `leaf`.
QdArrayRef CreateNested(uint32_t depth, const char *leaf) {
  QdArrayRef array;
  EXPECT_TRUE(QdArrayCreateMutable(&array));
  EXPECT_TRUE(QdArrayStoreValue(array, true, Name("v"), Str(leaf)));
  for (uint32_t i = 1; i < depth; i++) {
    QdArrayRef outer;
    EXPECT_TRUE(QdArrayCreateMutable(&outer));
    EXPECT_TRUE(QdArrayStoreValue(outer, true, Name("k"), array));
    QdValueRelease(array);
    array = outer;
  }
  return array;
}

// Nestings far deeper than any machine stack holds are released, copied, compared and
// described without recursing once per level.
TEST(ArrayTest, DeepNestingIsHandledInBoundedStack) {
  constexpr uint32_t kDepth = 300000;
  Held<QdArrayRef> a, b, c;
  a.ref = CreateNested(kDepth, "x");
  b.ref = CreateNested(kDepth, "x");
  c.ref = CreateNested(kDepth, "y");
  EXPECT_TRUE(QdValueIsEqualTo(a, b));
  EXPECT_FALSE(QdValueIsEqualTo(a, c));

  // The copy freezes every level; the mutable original still compares equal to it.
  Held<QdArrayRef> copy;
  ASSERT_TRUE(QdArrayCopy(a, &copy));
  EXPECT_FALSE(QdArrayIsMutable(copy));
  EXPECT_TRUE(QdValueIsEqualTo(copy, b));
  QdValueRef inner = copy.ref;
  for (int i = 0; i < 3; i++)
    ASSERT_TRUE(QdArrayFetchValue(QdArrayRef(inner), true, Name("k"), &inner));
  EXPECT_FALSE(QdArrayIsMutable(QdArrayRef(inner)));

  std::string text = Text(a);
  EXPECT_EQ(text.rfind("{k: {k: ", 0), 0u);
  EXPECT_NE(text.find("{...}"), std::string::npos);
  EXPECT_LT(text.size(), 1000u);
}

// Integer keys take the slots of their numbers: stored in any order into a table larger than
// the largest of them, they are visited in ascending order.
TEST(ArrayTest, IntegerKeysTakeTheSlotsOfTheirNumbers) {
  Held<QdArrayRef> array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  for (int32_t key : {5, 3, 1, 4, 2}) ASSERT_TRUE(QdArrayStoreValueAtIndex(array, key, kQdTrue));
  ASSERT_EQ(kQdHashTableCapacities[CapacityIndexOf(array)], 7u);
  std::vector<std::string> order;
  uintptr_t iterator = 0;
  QdNameRef key = nullptr;
  QdValueRef value = nullptr;
  while (QdArrayIterate(array, &iterator, &key, &value)) order.push_back(KeyText(key));
  EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

// A name made for an index, whichever way it is made.
QdNameRef IndexNameMadeBy(int way, int32_t index) {
  std::string text = std::to_string(index);
  QdNameRef name = nullptr;
  switch (way) {
    case 0:
      EXPECT_TRUE(QdNameCreateWithIndex(index, &name));
      break;
    case 1:
      EXPECT_TRUE(QdNameCreateWithNativeChars(text.data(), uint32_t(text.size()), &name));
      break;
    default: {
      std::u16string units(text.begin(), text.end());
      EXPECT_TRUE(QdNameCreateWithChars(units.data(), uint32_t(units.size()), &name));
      break;
    }
  }
  return name;
}

// Integer keys, inside and beyond the block of index names, mixed with text keys in one table:
// every key is found whichever way its name is made, before and after its text is asked for,
// through resizes, copies, a thaw and removals, and under both comparisons.
TEST(ArrayTest, IntegerAndTextKeysMixed) {
  std::vector<int32_t> integers;
  for (int32_t i = 0; i < 1500; ++i) integers.push_back(i);
  for (int32_t i : {(1 << 20) - 1, 1 << 20, -1, -5, 2147483647, -2147483647 - 1, 2000000})
    integers.push_back(i);
  std::vector<std::string> texts;
  for (int i = 0; i < 700; ++i) texts.push_back("Key" + std::to_string(i));
  auto text_name = [](const std::string &text) {
    QdNameRef name = nullptr;
    EXPECT_TRUE(QdNameCreateWithNativeChars(text.data(), uint32_t(text.size()), &name));
    return name;
  };
  // The keys that the thinning below removes: two in three of each kind.
  auto thinned = [](int64_t n) { return n % 3 != 0; };
  // Every key present (or, for the thinned ones when thinned, absent) with its own value.
  auto check = [&](QdArrayRef array, bool is_thinned) {
    for (int32_t i : integers) {
      bool present = !(is_thinned && thinned(i));
      for (int way = 0; way < 3; ++way) {
        Held<QdNameRef> name;
        name.ref = IndexNameMadeBy(way, i);
        if (way == 0) {
          // A name's value hash is its text's caseless hash, however it is made.
          std::string text = std::to_string(i);
          Held<QdStringRef> string;
          ASSERT_TRUE(QdStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &string));
          EXPECT_EQ(QdValueHash(name),
                    QdStringHash(string, kQdStringOptionCompareCaselessNormalized))
              << i;
        }
        for (bool case_sensitive : {true, false}) {
          QdValueRef value = nullptr;
          ASSERT_EQ(QdArrayFetchValue(array, case_sensitive, name, &value), present)
              << i << " way " << way;
          if (present) {
            EXPECT_EQ(KeyText(static_cast<QdNameRef>(value)), std::to_string(i));
          }
        }
      }
    }
    for (size_t t = 0; t < texts.size(); ++t) {
      bool present = !(is_thinned && thinned(int64_t(t)));
      std::string upper = texts[t];
      for (char &c : upper) c = char(toupper(c));
      Held<QdNameRef> exact;
      exact.ref = text_name(texts[t]);
      Held<QdNameRef> caseless;
      caseless.ref = text_name(upper);
      QdValueRef value = nullptr;
      ASSERT_EQ(QdArrayFetchValue(array, true, exact, &value), present) << texts[t];
      ASSERT_EQ(QdArrayFetchValue(array, false, caseless, &value), present) << texts[t];
      if (present) {
        EXPECT_EQ(KeyText(static_cast<QdNameRef>(value)), texts[t]);
      }
      EXPECT_FALSE(QdArrayFetchValue(array, true, caseless, &value)) << upper;
    }
  };

  // The texts and integers interleaved, each mapped to its own key name.
  Held<QdArrayRef> array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  size_t next_text = 0;
  for (size_t n = 0; n < integers.size(); ++n) {
    Held<QdNameRef> name;
    name.ref = IndexNameMadeBy(int(n % 3), integers[n]);
    // The text of some index names is made before they are stored, of others after.
    if (n % 5 == 0) {
      ASSERT_NE(QdNameGetString(name), nullptr);
    }
    ASSERT_TRUE(QdArrayStoreValue(array, true, name, name));
    if (n % 7 == 0) {
      ASSERT_NE(QdNameGetString(name), nullptr);
    }
    if (n % 2 == 0 && next_text < texts.size()) {
      Held<QdNameRef> text;
      text.ref = text_name(texts[next_text++]);
      ASSERT_TRUE(QdArrayStoreValue(array, false, text, text));
    }
  }
  ASSERT_EQ(next_text, texts.size());
  ASSERT_EQ(QdArrayGetCount(array), integers.size() + texts.size());
  check(array, false);

  // A copy, and a table built in the other order, are equal to it.
  Held<QdArrayRef> frozen;
  ASSERT_TRUE(QdArrayCopy(array, &frozen));
  Held<QdArrayRef> reversed;
  ASSERT_TRUE(QdArrayCreateMutable(&reversed));
  for (size_t t = texts.size(); t-- > 0;) {
    Held<QdNameRef> text;
    text.ref = text_name(texts[t]);
    ASSERT_TRUE(QdArrayStoreValue(reversed, true, text, text));
  }
  for (size_t n = integers.size(); n-- > 0;) {
    Held<QdNameRef> name;
    name.ref = IndexNameMadeBy(0, integers[n]);
    ASSERT_TRUE(QdArrayStoreValue(reversed, true, name, name));
  }
  EXPECT_TRUE(QdValueIsEqualTo(frozen, reversed));
  EXPECT_TRUE(QdValueIsEqualTo(reversed, array));

  // A mutable copy thaws on its first change, and the frozen table keeps every entry; thinning
  // the keys shrinks the copy's table.
  Held<QdArrayRef> thawed;
  ASSERT_TRUE(QdArrayMutableCopy(frozen, &thawed));
  uint32_t full_index = CapacityIndexOf(frozen);
  for (int32_t i : integers)
    if (thinned(i)) {
      ASSERT_TRUE(QdArrayRemoveValueAtIndex(thawed, i));
    }
  for (size_t t = 0; t < texts.size(); ++t) {
    if (!thinned(int64_t(t))) continue;
    Held<QdNameRef> text;
    text.ref = text_name(texts[t]);
    ASSERT_TRUE(QdArrayRemoveValue(thawed, true, text));
  }
  EXPECT_LT(CapacityIndexOf(thawed), full_index);
  check(thawed, true);
  check(frozen, false);
  EXPECT_FALSE(QdValueIsEqualTo(thawed, frozen));

  // Storing the removed keys again, caselessly for the texts, gives back an equal table.
  for (int32_t i : integers) {
    if (!thinned(i)) continue;
    Held<QdNameRef> name;
    name.ref = IndexNameMadeBy(1, i);
    ASSERT_TRUE(QdArrayStoreValue(thawed, false, name, name));
  }
  for (size_t t = 0; t < texts.size(); ++t) {
    if (!thinned(int64_t(t))) continue;
    Held<QdNameRef> text;
    text.ref = text_name(texts[t]);
    ASSERT_TRUE(QdArrayStoreValue(thawed, false, text, text));
  }
  check(thawed, false);
  EXPECT_TRUE(QdValueIsEqualTo(thawed, frozen));
}

// Fetching by native text finds what fetching by the name of that text finds, under both case
// rules: texts, texts differing in case or only as their names group, index texts and texts
// that only look like indices, the empty text, keys that are absent or were removed, and a
// table large enough that keys share slots' probe paths.
TEST(ArrayTest, FetchingByNativeTextFindsWhatTheTextsNameFinds) {
  Held<QdArrayRef> array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  const char *const kStored[] = {"alpha", "Beta", "0", "7",         "1048575", "1048576",
                                 "-3",    "007",  "",  "\xe9t\xe9", "k1",      "removed"};
  for (const char *key : kStored) ASSERT_TRUE(QdArrayStoreValue(array, false, Name(key), Str(key)));
  for (int32_t i = 0; i < 3000; ++i) {
    std::string key = "bulk" + std::to_string(i);
    ASSERT_TRUE(QdArrayStoreValue(array, false, Name(key.c_str()), Str("bulk")));
  }
  ASSERT_TRUE(QdArrayRemoveValue(array, false, Name("removed")));
  const char *const kProbes[] = {
      "alpha",     "ALPHA",   "beta", "Beta",    "0",      "00",       "7",      "07",
      "1048575",   "1048576", "-3",   "3",       "007",    "7 ",       "",       "\xe9t\xe9",
      "\xc9T\xc9", "k1",      "K1",   "removed", "absent", "bulk2999", "BULK17", "bulk3000"};
  for (bool case_sensitive : {false, true}) {
    for (const char *probe : kProbes) {
      SCOPED_TRACE(testing::Message() << '"' << probe << "\" case sensitive " << case_sensitive);
      Held<QdNameRef> name;
      ASSERT_TRUE(QdNameCreateWithNativeChars(probe, uint32_t(strlen(probe)), &name));
      QdValueRef by_name = nullptr, by_text = nullptr;
      bool found = QdArrayFetchValue(array, case_sensitive, name, &by_name);
      EXPECT_EQ(QdArrayFetchValueWithNativeKey(array, case_sensitive, probe,
                                               uint32_t(strlen(probe)), &by_text),
                found);
      EXPECT_EQ(by_text, by_name);
    }
  }
  // A text whose name was never made finds nothing, and makes no name.
  uint32_t groups = QdNameTableGetGroupCount();
  QdValueRef value = nullptr;
  EXPECT_FALSE(QdArrayFetchValueWithNativeKey(array, false, "never made", 10, &value));
  EXPECT_EQ(QdNameTableGetGroupCount(), groups);
  Held<QdArrayRef> empty;
  ASSERT_TRUE(QdArrayCreateMutable(&empty));
  EXPECT_FALSE(QdArrayFetchValueWithNativeKey(empty, false, "alpha", 5, &value));
}

// Reading keys in the order they were stored, the order a look-up by text tries first, finds
// what the look-up by name finds: in a table whose keys are distinct caselessly, in one that
// holds keys differing only in case (stored exactly), in a copy of that table, after removals
// and when the keys are read in another order.
TEST(ArrayTest, ReadingKeysInTheirOrderFindsWhatTheirNamesFind) {
  std::vector<std::string> caseless, pairs;
  for (int i = 0; i < 200; ++i) {
    caseless.push_back("k" + std::to_string(i));
    pairs.push_back("p" + std::to_string(i));
    pairs.push_back("P" + std::to_string(i));
  }
  for (bool stored_exactly : {false, true}) {
    const std::vector<std::string> &keys = stored_exactly ? pairs : caseless;
    Held<QdArrayRef> array;
    ASSERT_TRUE(QdArrayCreateMutable(&array));
    for (size_t i = 0; i < keys.size(); ++i)
      ASSERT_TRUE(QdArrayStoreValue(array, stored_exactly, Name(keys[i].c_str()),
                                    Str(i % 2 ? "odd" : "even")));
    for (size_t i = 0; i < keys.size(); i += 7)
      ASSERT_TRUE(QdArrayRemoveValue(array, true, Name(keys[i].c_str())));
    Held<QdArrayRef> frozen, copy;
    ASSERT_TRUE(QdArrayCopy(array, &frozen));
    ASSERT_TRUE(QdArrayMutableCopy(frozen, &copy));
    ASSERT_TRUE(QdArrayStoreValue(copy, true, Name("extra"), kQdTrue));  // thaws the copy
    std::vector<std::string> orders[2] = {keys,
                                          std::vector<std::string>(keys.rbegin(), keys.rend())};
    for (QdArrayRef table : {array.ref, copy.ref}) {
      for (const std::vector<std::string> &order : orders) {
        for (bool case_sensitive : {false, true}) {
          for (const std::string &key : order) {
            for (const std::string &probe :
                 {key, std::string(1, char(key[0] ^ 0x20)) + key.substr(1)}) {
              SCOPED_TRACE(testing::Message() << probe << " stored exactly " << stored_exactly
                                              << " case sensitive " << case_sensitive);
              QdValueRef by_name = nullptr, by_text = nullptr;
              bool found = QdArrayFetchValue(table, case_sensitive, Name(probe.c_str()), &by_name);
              EXPECT_EQ(QdArrayFetchValueWithNativeKey(table, case_sensitive, probe.data(),
                                                       uint32_t(probe.size()), &by_text),
                        found);
              EXPECT_EQ(by_text, by_name);
            }
          }
        }
      }
    }
  }
}

// A model of the array rules: a store of a key equal to one held (exactly, or caselessly as
// names group) replaces its value and keeps its key, a removal takes the entry out. Random
// stores and removes over caseless pairs, index texts and their zero-padded forms, through
// growth, rebuilds after removals, shrinking and copies, must leave the array holding what the
// model holds, each entry visited once, found by name and by text alike; a frozen copy keeps
// the entries and the order of traversal it was taken with.
TEST(ArrayTest, StoresAndRemovesAgreeWithAModelOfTheRules) {
  struct Entry {
    QdNameRef key;
    QdValueRef value;
  };
  auto traversal = [](QdArrayRef array) {
    std::vector<Entry> entries;
    uintptr_t iterator = 0;
    Entry entry = {};
    while (QdArrayIterate(array, &iterator, &entry.key, &entry.value)) entries.push_back(entry);
    return entries;
  };
  std::vector<std::string> pool = {"alpha", "ALPHA",   "Alpha",     "5",         "05", "0",
                                   "00",    "1048576", "\xe9t\xe9", "\xc9T\xc9", "",   "k"};
  for (int i = 0; i < 600; ++i) pool.push_back((i % 2 ? "k" : "K") + std::to_string(i));
  for (int i = 0; i < 400; ++i) pool.push_back(std::to_string(i));
  for (bool case_sensitive : {false, true}) {
    SCOPED_TRACE(case_sensitive ? "case sensitive" : "caseless");
    auto same = [&](QdNameRef a, QdNameRef b) {
      return a == b ||
             (!case_sensitive && QdNameGetCaselessSearchKey(a) == QdNameGetCaselessSearchKey(b));
    };
    std::vector<Entry> model;
    Held<QdArrayRef> array;
    ASSERT_TRUE(QdArrayCreateMutable(&array));
    std::vector<Held<QdArrayRef>> copies(8);
    std::vector<std::vector<Entry>> snapshots(8);
    uint32_t peak_index = 0;
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (int step = 0; step < 12000; ++step) {
      // Stores outnumber removes at first, so the table grows; then removes win, so it shrinks.
      uint32_t stores_in_four = step < 8000 ? 3 : 1;
      QdNameRef key = Name(pool[next() % pool.size()].c_str());
      auto held = std::find_if(model.begin(), model.end(),
                               [&](const Entry &e) { return same(e.key, key); });
      if (next() % 4 < stores_in_four) {
        QdValueRef value = Str(step % 2 ? "odd" : "even");
        ASSERT_TRUE(QdArrayStoreValue(array, case_sensitive, key, value));
        if (held != model.end())
          held->value = value;
        else
          model.push_back({key, value});
      } else {
        ASSERT_TRUE(QdArrayRemoveValue(array, case_sensitive, key));
        if (held != model.end()) model.erase(held);
      }
      peak_index = std::max(peak_index, CapacityIndexOf(array));
      if (step % 1500 == 0) {
        ASSERT_TRUE(QdArrayCopy(array, &copies[step / 1500]));
        snapshots[step / 1500] = traversal(array);
      }
      if (step % 500 != 0 && step != 11999) continue;
      SCOPED_TRACE(step);
      ASSERT_EQ(QdArrayGetCount(array), model.size());
      std::vector<Entry> visited = traversal(array);
      ASSERT_EQ(visited.size(), model.size());
      std::set<QdNameRef> seen;
      for (const Entry &entry : visited) {
        EXPECT_TRUE(seen.insert(entry.key).second) << KeyText(entry.key);
        auto expected = std::find_if(model.begin(), model.end(),
                                     [&](const Entry &e) { return e.key == entry.key; });
        ASSERT_NE(expected, model.end()) << KeyText(entry.key);
        EXPECT_EQ(entry.value, expected->value);
      }
      for (const Entry &entry : model) {
        QdValueRef by_name = nullptr, by_text = nullptr;
        EXPECT_TRUE(QdArrayFetchValue(array, case_sensitive, entry.key, &by_name));
        EXPECT_EQ(by_name, entry.value);
        std::string text = KeyText(entry.key);
        EXPECT_TRUE(QdArrayFetchValueWithNativeKey(array, case_sensitive, text.data(),
                                                   uint32_t(text.size()), &by_text));
        EXPECT_EQ(by_text, entry.value);
      }
    }
    EXPECT_LT(CapacityIndexOf(array), peak_index);
    for (size_t i = 0; i < copies.size(); ++i) {
      SCOPED_TRACE(i);
      std::vector<Entry> visited = traversal(copies[i]);
      ASSERT_EQ(visited.size(), snapshots[i].size());
      for (size_t k = 0; k < visited.size(); ++k) {
        EXPECT_EQ(visited[k].key, snapshots[i][k].key);
        EXPECT_EQ(visited[k].value, snapshots[i][k].value);
      }
    }
  }
}

// A key's name made for an array is the name of its text: a new one is found again by its
// characters, joins the caseless group of its other spellings, and an index text stays an index.
TEST(ArrayTest, KeysMadeForAnArrayAreTheNamesOfTheirTexts) {
  Held<QdArrayRef> array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  ASSERT_TRUE(QdArrayStoreValue(array, false, Name("stored"), Str("one")));
  const std::string kTexts[] = {
      "fresh key 1", "FRESH KEY 1",        "stored", "STORED", "5", "05", "", "\xe9t\xc9",
      "\xc9T\xe9",   std::string(70, 'q'), "1048577"};
  for (QdArrayRef target : {static_cast<QdArrayRef>(array), static_cast<QdArrayRef>(nullptr)}) {
    for (const std::string &text : kTexts) {
      SCOPED_TRACE(text);
      Held<QdNameRef> made, plain, lower;
      ASSERT_TRUE(
          QdArrayCreateKeyWithNativeChars(target, text.data(), uint32_t(text.size()), &made));
      ASSERT_TRUE(QdNameCreateWithNativeChars(text.data(), uint32_t(text.size()), &plain));
      EXPECT_EQ(made.ref, plain.ref);
      std::string folded = text;
      for (char &c : folded) c = char(tolower(static_cast<unsigned char>(c)));
      ASSERT_TRUE(QdNameCreateWithNativeChars(folded.data(), uint32_t(folded.size()), &lower));
      EXPECT_EQ(QdNameGetCaselessSearchKey(made), QdNameGetCaselessSearchKey(lower));
    }
  }
  Held<QdNameRef> five;
  ASSERT_TRUE(QdArrayCreateKeyWithNativeChars(array, "5", 1, &five));
  ASSERT_TRUE(QdArrayStoreValue(array, true, five, Str("five")));
  QdValueRef value = nullptr;
  EXPECT_TRUE(QdArrayFetchValueAtIndex(array, 5, &value));
  EXPECT_FALSE(QdArrayFetchValueWithNativeKey(array, true, "05", 2, &value));
}

}  // namespace

// Storing by a key's text gives the array the same entries, in the same order, as storing by
// the name of that text, whichever rule compares the keys; and every key it hands out is that
// name.
TEST(ArrayTest, StoringByTextMatchesStoringByName) {
  enum Op { kStoreText, kStoreName, kRemove };
  struct Step {
    Op op;
    const char *text;
  };
  const Step kSteps[] = {
      {kStoreText, "k1"},
      {kStoreText, "K1"},
      {kStoreName, "k2"},
      {kStoreText, "k2"},
      {kStoreText, "5"},
      {kStoreText, "05"},
      {kStoreText, "-3"},
      {kStoreText, ""},
      {kStoreText, "1048577"},
      {kStoreText, "\xe9t"},
      {kStoreText, "\xc9T"},
      {kRemove, "K1"},
      {kStoreText, "k1"},
      {kRemove, "k2"},
      {kStoreName, "K2"},
      {kStoreText, "k2"},
      {kStoreText, "a long key of seventy characters ......................................."},
      {kStoreText, "A LONG KEY OF SEVENTY CHARACTERS ......................................."},
  };
  for (bool case_sensitive : {false, true}) {
    SCOPED_TRACE(case_sensitive);
    Held<QdArrayRef> by_name, by_text;
    ASSERT_TRUE(QdArrayCreateMutable(&by_name));
    ASSERT_TRUE(QdArrayCreateMutable(&by_text));
    int serial = 0;
    for (const Step &step : kSteps) {
      SCOPED_TRACE(step.text);
      uint32_t length = uint32_t(strlen(step.text));
      Held<QdNameRef> name;
      ASSERT_TRUE(QdNameCreateWithNativeChars(step.text, length, &name));
      Held<QdNumberRef> value;
      ASSERT_TRUE(QdNumberCreateWithInteger(++serial, &value));
      ASSERT_TRUE(step.op == kRemove ? QdArrayRemoveValue(by_name, case_sensitive, name)
                                     : QdArrayStoreValue(by_name, case_sensitive, name, value));
      switch (step.op) {
        case kStoreText:
          ASSERT_TRUE(
              QdArrayStoreValueWithNativeKey(by_text, case_sensitive, step.text, length, value));
          break;
        case kStoreName:
          ASSERT_TRUE(QdArrayStoreValue(by_text, case_sensitive, name, value));
          break;
        case kRemove:
          ASSERT_TRUE(QdArrayRemoveValue(by_text, case_sensitive, name));
          break;
      }
      ASSERT_EQ(QdArrayGetCount(by_text), QdArrayGetCount(by_name));
      QdValueRef expected = nullptr, found = nullptr;
      bool held = QdArrayFetchValue(by_name, case_sensitive, name, &expected);
      EXPECT_EQ(QdArrayFetchValue(by_text, case_sensitive, name, &found), held);
      EXPECT_EQ(found, expected);
      found = nullptr;
      EXPECT_EQ(QdArrayFetchValueWithNativeKey(by_text, case_sensitive, step.text, length, &found),
                held);
      EXPECT_EQ(found, expected);
    }
    EXPECT_TRUE(QdValueIsEqualTo(by_text, by_name));
    ExpectSameTraversal(by_name, by_text);
  }
}

// Fetching a key by its text and storing it back by the same text, as adding to an element
// does, in runs of keys in their stored order and in no order, between removals and rebuilds,
// leaves what the same steps by name leave: the same entries, values and traversal.
TEST(ArrayTest, ReadThenWriteByTextMatchesTheSameStepsByName) {
  std::vector<std::string> pool = {"w", "W", "5", "05", "\xe9t", "\xc9T", ""};
  for (int i = 0; i < 300; ++i) pool.push_back((i % 3 ? "w" : "W") + std::to_string(i));
  for (bool case_sensitive : {false, true}) {
    SCOPED_TRACE(case_sensitive ? "case sensitive" : "caseless");
    Held<QdArrayRef> by_name, by_text;
    ASSERT_TRUE(QdArrayCreateMutable(&by_name));
    ASSERT_TRUE(QdArrayCreateMutable(&by_text));
    uint32_t seed = 777;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    size_t cursor = 0;
    for (int step = 0; step < 20000; ++step) {
      // Runs of keys in order (which the fetch's guess follows) alternate with runs in no order.
      bool in_order = (step / 700) % 2 == 0;
      const std::string &text = pool[in_order ? cursor++ % pool.size() : next() % pool.size()];
      uint32_t length = uint32_t(text.size());
      Held<QdNameRef> name;
      ASSERT_TRUE(QdNameCreateWithNativeChars(text.data(), length, &name));
      if (next() % 10 == 0) {
        ASSERT_TRUE(QdArrayRemoveValue(by_name, case_sensitive, name));
        ASSERT_TRUE(QdArrayRemoveValue(by_text, case_sensitive, name));
        continue;
      }
      QdValueRef expected = nullptr, found = nullptr;
      bool held = QdArrayFetchValue(by_name, case_sensitive, name, &expected);
      ASSERT_EQ(
          QdArrayFetchValueWithNativeKey(by_text, case_sensitive, text.data(), length, &found),
          held)
          << step << " " << text;
      ASSERT_EQ(found, expected) << step << " " << text;
      Held<QdNumberRef> value;
      ASSERT_TRUE(QdNumberCreateWithInteger(step, &value));
      ASSERT_TRUE(QdArrayStoreValue(by_name, case_sensitive, name, value));
      ASSERT_TRUE(
          QdArrayStoreValueWithNativeKey(by_text, case_sensitive, text.data(), length, value));
      ASSERT_EQ(QdArrayGetCount(by_text), QdArrayGetCount(by_name)) << step;
    }
    ExpectSameTraversal(by_name, by_text);
  }
}

// A key stored by its text stays out of the name table while only the array holds it, and
// enters it when the array hands it out: as a new group, into the group of its other
// spellings, or as the name of its text made meanwhile.
TEST(ArrayTest, KeysStoredByTextEnterTheNameTableWhenHandedOut) {
  Held<QdArrayRef> array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  Held<QdNameRef> other_spelling;
  ASSERT_TRUE(QdNameCreateWithNativeChars("MIXED case", 10, &other_spelling));
  uint32_t groups = QdNameTableGetGroupCount();
  const char *const kTexts[] = {"unseen key 1", "mixed CASE", "made meanwhile"};
  for (const char *text : kTexts)
    ASSERT_TRUE(
        QdArrayStoreValueWithNativeKey(array, true, text, uint32_t(strlen(text)), Str("v")));
  EXPECT_EQ(QdNameTableGetGroupCount(), groups);
  EXPECT_NE(Text(array).find("mixed CASE: v"), std::string::npos);
  Held<QdNameRef> meanwhile;
  ASSERT_TRUE(QdNameCreateWithNativeChars("made meanwhile", 14, &meanwhile));
  // A frozen copy shares the keys; each table hands out the same names.
  Held<QdArrayRef> frozen;
  ASSERT_TRUE(QdArrayCopy(array, &frozen));
  std::vector<QdNameRef> keys;
  for (QdArrayRef table : {static_cast<QdArrayRef>(frozen), static_cast<QdArrayRef>(array)}) {
    uintptr_t iterator = 0;
    QdNameRef key = nullptr;
    QdValueRef value = nullptr;
    for (size_t i = 0; QdArrayIterate(table, &iterator, &key, &value); ++i) {
      if (table == frozen.ref)
        keys.push_back(key);
      else
        EXPECT_EQ(key, keys[i]);
    }
  }
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(QdNameTableGetGroupCount(), groups + 2);
  for (QdNameRef key : keys) {
    std::string text = KeyText(key);
    Held<QdNameRef> named;
    ASSERT_TRUE(QdNameCreateWithNativeChars(text.data(), uint32_t(text.size()), &named));
    EXPECT_EQ(key, named.ref) << text;
    if (text == "mixed CASE") {
      EXPECT_EQ(QdNameGetCaselessSearchKey(key), QdNameGetCaselessSearchKey(other_spelling));
    }
  }
  EXPECT_NE(std::find(keys.begin(), keys.end(), meanwhile.ref), keys.end());
}

// Many keys stored by text, half removed by name and stored again: every one is found by its
// text and handed out once with its value.
TEST(ArrayTest, LargeArrayStoredByTextKeepsItsKeysAndOrder) {
  constexpr int kCount = 200000;
  Held<QdArrayRef> array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  auto key_text = [](int i) { return "key " + std::to_string(i); };
  auto store = [&](int i, int value) {
    std::string text = key_text(i);
    Held<QdNumberRef> number;
    ASSERT_TRUE(QdNumberCreateWithInteger(value, &number));
    ASSERT_TRUE(
        QdArrayStoreValueWithNativeKey(array, false, text.data(), uint32_t(text.size()), number));
  };
  for (int i = 0; i < kCount; ++i) store(i, i);
  for (int i = 0; i < kCount; i += 2) {
    std::string text = key_text(i);
    for (char &c : text) c = char(toupper(static_cast<unsigned char>(c)));
    Held<QdNameRef> name;
    ASSERT_TRUE(QdNameCreateWithNativeChars(text.data(), uint32_t(text.size()), &name));
    ASSERT_TRUE(QdArrayRemoveValue(array, false, name));
  }
  ASSERT_EQ(QdArrayGetCount(array), uint32_t(kCount / 2));
  for (int i = 0; i < kCount; i += 2) store(i, -i);
  ASSERT_EQ(QdArrayGetCount(array), uint32_t(kCount));
  for (int i = 0; i < kCount; i += 997) {
    std::string text = key_text(i);
    QdValueRef value = nullptr;
    ASSERT_TRUE(
        QdArrayFetchValueWithNativeKey(array, true, text.data(), uint32_t(text.size()), &value));
    EXPECT_EQ(QdNumberFetchAsInteger(static_cast<QdNumberRef>(value)), i % 2 == 0 ? -i : i);
  }
  uintptr_t iterator = 0;
  QdNameRef key = nullptr;
  QdValueRef value = nullptr;
  std::set<QdNameRef> seen;
  while (QdArrayIterate(array, &iterator, &key, &value)) {
    ASSERT_TRUE(seen.insert(key).second);
    int stored = QdNumberFetchAsInteger(static_cast<QdNumberRef>(value));
    ASSERT_EQ(KeyText(key), key_text(stored < 0 ? -stored : stored));
  }
  EXPECT_EQ(seen.size(), size_t(kCount));
}
