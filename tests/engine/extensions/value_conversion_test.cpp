// Values across the border between scripts and extension code: script values converted to
// extension types (strings, numbers, arrays, proper lists, optional types), extension values
// turned back into what scripts hold, and pending errors raised as script errors.
#include "engine/extensions/extensions.h"
#include "tests/engine/script/script_fixture.h"
#include "tests/support/value_text.h"

namespace {

class ValueConversionTest : public ScriptTest {
 protected:
  void TearDown() override {
    // A test that leaves an error pending fails here, and the reset keeps that error from reaching
    // the next test. Tests that provoke an error must therefore consume it themselves.
    EXPECT_FALSE(QdErrorIsPending()) << QdTestCaughtMessage();
    QdErrorReset();
  }

  // "no conversion", "failed: <message>" or the description of the converted value.
  std::string Convert(QdTypeInfoRef type, QdValueRef value) {
    // The conversion may replace what the slot holds, so the slot gets its own reference and the
    // caller's value is left alone. The release at the end applies to whatever the slot holds by
    // then.
    QdValueRef slot = QdValueRetain(value);
    bool converted = false;
    std::string answer;
    // A false return means an error is pending. A value that merely does not fit returns true and
    // leaves converted false, so the two cases must be told apart in this order.
    if (!QdExtensionTryConvertValueToType(ctx_, type, &slot, &converted))
      answer = "failed: " + QdTestCaughtMessage();
    else if (!converted)
      answer = "no conversion";
    else
      answer = QdTestDescription(slot);
    QdValueRelease(slot);
    return answer;
  }

  // Each key stores ten times itself, so the keys 3, 1, 2 hold 30, 10, 20 and a converted list
  // shows which key an element came from.
  static QdAutoRef<QdArrayRef> ArrayWithKeys(std::initializer_list<int32_t> keys) {
    QdAutoRef<QdArrayRef> array;
    EXPECT_TRUE(QdArrayCreateMutable(&array));
    for (int32_t key : keys) {
      QdAutoRef<QdNumberRef> value;
      EXPECT_TRUE(QdNumberCreateWithInteger(key * 10, &value));
      EXPECT_TRUE(QdArrayStoreValueAtIndex(array, key, value));
    }
    return array;
  }

  QdExecContext ctx_{nullptr, nullptr, nullptr};
};

TEST_F(ValueConversionTest, ScriptValuesBecomeExtensionTypes) {
  QdAutoRef<QdTypeInfoRef> optional_number;
  ASSERT_TRUE(QdOptionalTypeInfoCreate(kQdNumberTypeInfo, &optional_number));
  QdAutoRef<QdNumberRef> five, five_and_a_half;
  ASSERT_TRUE(QdNumberCreateWithInteger(5, &five));
  ASSERT_TRUE(QdNumberCreateWithReal(5.5, &five_and_a_half));
  // Text that is no array becomes the empty array instead of being refused.
  EXPECT_EQ(Convert(kQdArrayTypeInfo, QdTestString("text")), QdTestDescription(kQdEmptyArray));
  // Empty text means no value where the type is optional, so it becomes null. The plain number
  // type has no such value and refuses the same text.
  EXPECT_EQ(Convert(optional_number, kQdEmptyString), QdTestDescription(kQdNull));
  EXPECT_EQ(Convert(kQdNumberTypeInfo, kQdEmptyString), "no conversion");
  QdAutoRef<QdNumberRef> twelve_and_a_half;
  ASSERT_TRUE(QdNumberCreateWithReal(12.5, &twelve_and_a_half));
  EXPECT_EQ(Convert(kQdNumberTypeInfo, QdTestString("12.5")), QdTestDescription(twelve_and_a_half));
  // Case does not matter for the boolean words, but "yes" is not one of them.
  EXPECT_EQ(Convert(kQdBooleanTypeInfo, QdTestString("TRUE")), QdTestDescription(kQdTrue));
  EXPECT_EQ(Convert(kQdBooleanTypeInfo, QdTestString("yes")), "no conversion");
  EXPECT_EQ(Convert(kQdStringTypeInfo, five_and_a_half), QdTestDescription(QdTestString("5.5")));
  EXPECT_EQ(Convert(kQdStringTypeInfo, kQdTrue), QdTestDescription(QdTestString("true")));
  // The integer's text keeps its number, so it reads back without parsing.
  QdValueRef slot = QdValueRetain(five);
  bool converted = false;
  // This goes round Convert because the test needs the converted string itself, not its
  // description. The assertion also guards the casts below, which rely on the slot holding a
  // string.
  ASSERT_TRUE(QdExtensionTryConvertValueToType(ctx_, kQdStringTypeInfo, &slot, &converted));
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(slot)), "5");
  // Starting from 0 makes the comparison with 5 fail if the call leaves the number unset.
  double number = 0;
  EXPECT_TRUE(QdStringGetNumericValue(static_cast<QdStringRef>(slot), &number));
  EXPECT_EQ(number, 5);
  QdValueRelease(slot);
}

// Keys 1 to n give the list in key order whatever order they were stored in; a gap gives none.
TEST_F(ValueConversionTest, SequenceArraysBecomeProperLists) {
  QdAutoRef<QdArrayRef> sequence = ArrayWithKeys({3, 1, 2});
  QdAutoRef<QdArrayRef> gap = ArrayWithKeys({1, 3});
  // The keys were stored as 3, 1, 2, yet the list follows the keys: 10, 20, 30. With keys 1 and 3
  // alone, key 2 is lacking and there is no list.
  EXPECT_EQ(Convert(kQdProperListTypeInfo, sequence), "[10, 20, 30]");
  EXPECT_EQ(Convert(kQdProperListTypeInfo, gap), "no conversion");
}

TEST_F(ValueConversionTest, ExtensionValuesComeBackAsArrays) {
  QdAutoRef<QdProperListRef> list;
  QdAutoRef<QdStringRef> a = QdTestString("a"), b = QdTestString("b");
  QdValueRef elements[] = {a, b};
  ASSERT_TRUE(QdProperListCreate(elements, 2, &list));
  QdAutoRef<QdTypeInfoRef> record_type;
  QdRecordTypeFieldInfo field = {QdNAME("items"), kQdAnyTypeInfo};
  ASSERT_TRUE(QdRecordTypeInfoCreate(&field, 1, &record_type));
  QdAutoRef<QdRecordRef> record;
  // The list sits inside a record, so the test also covers values nested in the one being
  // converted.
  QdValueRef fields[] = {list};
  ASSERT_TRUE(QdRecordCreate(record_type, fields, 1, &record));
  QdValueRef slot = QdValueRetain(record);
  // The slot is rewritten in place: the record becomes an array keyed by field name, and the list
  // inside it becomes an array with number keys.
  ASSERT_TRUE(QdExtensionConvertToScriptValue(ctx_, &slot)) << QdTestCaughtMessage();
  ASSERT_EQ(QdValueGetTypeCode(slot), kQdValueTypeCodeArray);
  QdValueRef items = nullptr, second = nullptr;
  // The field was declared as "items" and is fetched as "ITEMS", which works because the lookup is
  // told not to mind case.
  ASSERT_TRUE(QdArrayFetchValue(static_cast<QdArrayRef>(slot), false, QdNAME("ITEMS"), &items));
  ASSERT_EQ(QdValueGetTypeCode(items), kQdValueTypeCodeArray);
  // Numbering starts at 1, so index 2 holds "b", the second element of the list.
  ASSERT_TRUE(QdArrayFetchValueAtIndex(static_cast<QdArrayRef>(items), 2, &second));
  EXPECT_EQ(QdTestDescription(second), QdTestDescription(b));
  // items and second are not released, as they belong to the arrays under this slot. They must not
  // be used after this line.
  QdValueRelease(slot);

  QdAutoRef<QdSetRef> set;
  ASSERT_TRUE(QdSetCreateSingleton(1, &set));
  slot = QdValueRetain(set);
  // A set has no script counterpart, so the conversion fails and leaves an error pending. Reading
  // its message on the next line also clears it, which TearDown depends on. The slot still holds a
  // reference after the failure and has to be released.
  EXPECT_FALSE(QdExtensionConvertToScriptValue(ctx_, &slot));
  EXPECT_EQ(QdTestCaughtMessage(), "unrepresentable value");
  QdValueRelease(slot);
}

// An error with no backtrace still reports its domain and message.
TEST_F(ValueConversionTest, PendingErrorsBecomeScriptErrors) {
  QdScriptThrowGenericReason("no levels");
  EXPECT_EQ(QdExtensionRaisePendingError(ctx_), kQdExecStatusError);
  // Raising the error moves it out of the pending state, so it is not reported a second time.
  EXPECT_FALSE(QdErrorIsPending());
  // The entries are searched for one by one, so their order is not checked, and the whole list is
  // printed when one is absent.
  const std::string listed = ListText(gExecErrors);
  EXPECT_NE(listed.find("863"), std::string::npos) << listed;
  EXPECT_NE(listed.find("864"), std::string::npos) << listed;
  EXPECT_NE(listed.find("no levels"), std::string::npos) << listed;
}

}  // namespace
