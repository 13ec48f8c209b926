// Records: creation and its conformance checks, caseless field access, the copies that freeze
// and thaw, equality and hashing through the value core, array conversion and iteration.
#include <gtest/gtest.h>

#include <string>

#include "foundation/foundation.h"
#include "tests/support/value_text.h"

namespace {

// The caller owns the returned reference. If creation fails, the expectation is recorded and null
// comes back, so the test carries on from here.
QdNumberRef Number(int32_t value) {
  QdNumberRef number = nullptr;
  EXPECT_TRUE(QdNumberCreateWithInteger(value, &number));
  return number;
}

class RecordTest : public testing::Test {
 protected:
  // The optional string type is made first because the note field refers to it. A failed ASSERT
  // leaves SetUp early, and gtest then skips the test body, so no test runs with half of the
  // types.
  void SetUp() override {
    // {name: string, age: number, note: optional string}
    ASSERT_TRUE(QdOptionalTypeInfoCreate(kQdStringTypeInfo, &optional_string_));
    QdRecordTypeFieldInfo fields[] = {
        {QdNAME("name"), kQdStringTypeInfo},
        {QdNAME("age"), kQdNumberTypeInfo},
        {QdNAME("note"), optional_string_},
    };
    ASSERT_TRUE(QdRecordTypeInfoCreate(fields, 3, &type_));
    QdRecordTypeFieldInfo pair_fields[] = {
        {QdNAME("left"), kQdStringTypeInfo},
        {QdNAME("right"), kQdStringTypeInfo},
    };
    ASSERT_TRUE(QdRecordTypeInfoCreate(pair_fields, 2, &pair_type_));
    age_ = QdAutoRef<QdNumberRef>(Number(42));
  }

  // Tests have to consume the errors they provoke, through QdTestCaughtMessage or QdErrorReset.
  // One left pending fails here.
  void TearDown() override { EXPECT_FALSE(QdErrorIsPending()); }

  // Values are matched to fields by position, so their order has to follow type_: name, age, note.
  // Null conforms to note because that field is optional. The caller owns the result.
  QdRecordRef MakePerson(const char *name) {
    QdValueRef values[] = {QdSTR(name), age_, kQdNull};
    QdRecordRef record = nullptr;
    EXPECT_TRUE(QdRecordCreate(type_, values, 3, &record));
    return record;
  }

  // Members are destroyed in reverse order of declaration, after TearDown: the number first, then
  // the record types, and last the optional type that type_ was built from.
  QdAutoRef<QdTypeInfoRef> optional_string_;
  QdAutoRef<QdTypeInfoRef> type_;
  QdAutoRef<QdTypeInfoRef> pair_type_;
  QdAutoRef<QdNumberRef> age_;
};

TEST_F(RecordTest, CreateChecksCountAndConformance) {
  QdValueRef one[] = {QdSTR("a")};
  QdRecordRef record = nullptr;
  EXPECT_FALSE(QdRecordCreate(pair_type_, one, 1, &record));
  EXPECT_EQ(QdTestCaughtMessage(), "record does not conform to target type: not enough fields");

  // Extra values are ignored: only the first two are kept.
  QdValueRef three[] = {QdSTR("a"), QdSTR("b"), QdSTR("c")};
  QdAutoRef<QdRecordRef> pair;
  ASSERT_TRUE(QdRecordCreate(pair_type_, three, 3, &pair));
  EXPECT_FALSE(QdRecordIsMutable(pair));
  uint32_t before = QdValueGetRetainCount(QdSTR("c"));
  QdValueRef value = nullptr;
  ASSERT_TRUE(QdRecordFetchValue(pair, QdNAME("right"), &value));
  // The fetched value is borrowed, so nothing releases it. Comparing pointers is enough because
  // QdSTR yields the same string for the same text.
  EXPECT_EQ(value, QdSTR("b"));
  EXPECT_EQ(QdValueGetRetainCount(QdSTR("c")), before);

  // A number in a string field: the message shows the offending value.
  QdValueRef wrong[] = {QdSTR("a"), age_};
  EXPECT_FALSE(QdRecordCreate(pair_type_, wrong, 2, &record));
  std::string message = QdTestCaughtMessage();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // 42 is the text of age_; what follows the prefix is not compared.
  EXPECT_EQ(message.rfind("record field 42 does not conform to target type ", 0), 0u) << message;
}

TEST_F(RecordTest, FetchAndStoreByCaselessName) {
  QdAutoRef<QdRecordRef> record;
  ASSERT_TRUE(QdRecordCreateMutable(type_, &record));
  EXPECT_TRUE(QdRecordIsMutable(record));
  QdValueRef value = nullptr;
  ASSERT_TRUE(QdRecordFetchValue(record, QdNAME("NAME"), &value));
  // A new mutable record reads as null even in name, whose type is a plain string. Such a gap is
  // tolerated until the record is frozen.
  EXPECT_EQ(value, kQdNull);

  ASSERT_TRUE(QdRecordStoreValue(record, QdNAME("Name"), QdSTR("Ada")));
  ASSERT_TRUE(QdRecordStoreValue(record, QdNAME("age"), age_));
  ASSERT_TRUE(QdRecordFetchValue(record, QdNAME("name"), &value));
  EXPECT_EQ(value, QdSTR("Ada"));

  // Unknown fields fail quietly; a value of the wrong type fails with an empty message.
  EXPECT_FALSE(QdRecordFetchValue(record, QdNAME("height"), &value));
  EXPECT_FALSE(QdRecordStoreValue(record, QdNAME("height"), age_));
  EXPECT_FALSE(QdErrorIsPending());
  EXPECT_FALSE(QdRecordStoreValue(record, QdNAME("name"), age_));
  // An empty text still proves that an error was pending, since the helper answers "<nothing
  // pending>" otherwise. The fetch below confirms that the refused store left the old value in
  // place.
  EXPECT_EQ(QdTestCaughtMessage(), "");
  ASSERT_TRUE(QdRecordFetchValue(record, QdNAME("name"), &value));
  EXPECT_EQ(value, QdSTR("Ada"));
}

TEST_F(RecordTest, CopiesFreezeAndThaw) {
  QdAutoRef<QdRecordRef> person(MakePerson("Ada"));
  QdRecordRef copy = nullptr;
  ASSERT_TRUE(QdRecordCopy(person, &copy));
  // An immutable record is not duplicated: the copy is the same object with one more reference,
  // which the release below gives back.
  EXPECT_EQ(copy, person.get());
  QdValueRelease(copy);

  QdAutoRef<QdRecordRef> mutable_copy;
  ASSERT_TRUE(QdRecordMutableCopy(person, &mutable_copy));
  EXPECT_NE(mutable_copy.get(), person.get());
  EXPECT_TRUE(QdRecordIsMutable(mutable_copy));
  ASSERT_TRUE(QdRecordStoreValue(mutable_copy, QdNAME("note"), QdSTR("x")));

  // A copy of a mutable record is a new immutable one, equal to it.
  QdAutoRef<QdRecordRef> frozen;
  ASSERT_TRUE(QdValueCopy(mutable_copy, reinterpret_cast<QdValueRef *>(&frozen)));
  EXPECT_NE(frozen.get(), mutable_copy.get());
  EXPECT_FALSE(QdRecordIsMutable(frozen));
  EXPECT_TRUE(QdValueIsEqualTo(frozen, mutable_copy));

  // Held once, a mutable record is frozen in place.
  QdRecordRef thawed = nullptr;
  // thawed stays a raw reference because QdRecordCopyAndRelease consumes it; a QdAutoRef would
  // release it a second time.
  ASSERT_TRUE(QdRecordMutableCopy(person, &thawed));
  QdRecordRef same = nullptr;
  ASSERT_TRUE(QdRecordCopyAndRelease(thawed, &same));
  EXPECT_EQ(same, thawed);
  EXPECT_FALSE(QdRecordIsMutable(same));
  QdValueRelease(same);

  // Held twice, it is copied and the caller's reference released.
  ASSERT_TRUE(QdRecordMutableCopy(person, &thawed));
  // The extra retain raises the count to 2, so freezing in place would change the record under its
  // other holder. Afterwards the count is back to 1, and the two objects are released separately.
  QdValueRetain(thawed);
  ASSERT_TRUE(QdRecordCopyAndRelease(thawed, &same));
  EXPECT_NE(same, thawed);
  EXPECT_EQ(QdValueGetRetainCount(thawed), 1u);
  EXPECT_TRUE(QdRecordIsMutable(thawed));
  QdValueRelease(same);
  QdValueRelease(thawed);
}

TEST_F(RecordTest, CopyOfUnfilledMutableRecordRechecksFields) {
  QdAutoRef<QdRecordRef> record;
  ASSERT_TRUE(QdRecordCreateMutable(type_, &record));
  QdRecordRef copy = nullptr;
  // name and age are still null and their types are not optional, so freezing has to refuse the
  // record.
  EXPECT_FALSE(QdRecordCopy(record, &copy));
  EXPECT_NE(QdTestCaughtMessage(), "<nothing pending>");
}

TEST_F(RecordTest, EqualityAndHash) {
  QdAutoRef<QdRecordRef> ada(MakePerson("Ada"));
  QdAutoRef<QdRecordRef> ada_again(MakePerson("Ada"));
  QdAutoRef<QdRecordRef> bob(MakePerson("Bob"));
  EXPECT_TRUE(QdValueIsEqualTo(ada, ada_again));
  EXPECT_EQ(QdValueHash(ada), QdValueHash(ada_again));
  EXPECT_FALSE(QdValueIsEqualTo(ada, bob));
  EXPECT_NE(QdValueHash(ada), QdValueHash(bob));

  // The hash is the byte stream over the type's pointer hash, then each value's hash.
  uint32_t part = QdHashPointer(QdValueGetTypeInfo(ada));
  uint32_t expected = QdHashBytesStream(0, &part, 4);
  // The casts give the elements one common type, without which the braced list cannot be deduced.
  for (QdValueRef value :
       {static_cast<QdValueRef>(QdSTR("Ada")), static_cast<QdValueRef>(age_), kQdNull}) {
    part = QdValueHash(value);
    expected = QdHashBytesStream(expected, &part, 4);
  }
  EXPECT_EQ(QdValueHash(ada), expected);

  // Same values, different record type: unequal.
  QdValueRef strings[] = {QdSTR("Ada"), QdSTR("Ada")};
  QdRecordTypeFieldInfo fields[] = {{QdNAME("a"), kQdStringTypeInfo},
                                    {QdNAME("b"), kQdStringTypeInfo}};
  QdAutoRef<QdTypeInfoRef> other_type;
  ASSERT_TRUE(QdRecordTypeInfoCreate(fields, 2, &other_type));
  QdAutoRef<QdRecordRef> left, right;
  ASSERT_TRUE(QdRecordCreate(pair_type_, strings, 2, &left));
  ASSERT_TRUE(QdRecordCreate(other_type, strings, 2, &right));
  EXPECT_FALSE(QdValueIsEqualTo(left, right));

  QdStringRef description = nullptr;
  EXPECT_FALSE(QdValueCopyDescription(ada, &description));
  EXPECT_FALSE(QdErrorIsPending());
}

TEST_F(RecordTest, NamedRecordTypeIsKeptAsGiven) {
  QdAutoRef<QdTypeInfoRef> named;
  ASSERT_TRUE(QdNamedTypeInfoCreate(QdNAME("test.record.Pair"), &named));
  ASSERT_TRUE(QdNamedTypeInfoBind(named, pair_type_));
  QdValueRef strings[] = {QdSTR("l"), QdSTR("r")};
  QdAutoRef<QdRecordRef> record;
  ASSERT_TRUE(QdRecordCreate(named, strings, 2, &record));
  // The record reports the named type itself, not the pair_type_ bound to it, while the field
  // lookup below still reaches the bound type's fields.
  EXPECT_EQ(QdValueGetTypeInfo(record), named.get());
  QdValueRef value = nullptr;
  ASSERT_TRUE(QdRecordFetchValue(record, QdNAME("left"), &value));
  EXPECT_EQ(value, QdSTR("l"));

  // An unbound named type cannot make records.
  QdAutoRef<QdTypeInfoRef> unbound;
  ASSERT_TRUE(QdNamedTypeInfoCreate(QdNAME("test.record.Unbound"), &unbound));
  QdRecordRef none = nullptr;
  EXPECT_FALSE(QdRecordCreateMutable(unbound, &none));
  EXPECT_NE(QdTestCaughtMessage().find("test.record.Unbound"), std::string::npos);
  EXPECT_FALSE(QdRecordCreate(unbound, strings, 2, &none));
  QdErrorReset();
}

TEST_F(RecordTest, ArrayRoundTrip) {
  QdAutoRef<QdRecordRef> person(MakePerson("Ada"));
  QdAutoRef<QdArrayRef> array;
  ASSERT_TRUE(QdRecordEncodeAsArray(person, &array));
  EXPECT_FALSE(QdArrayIsMutable(array));
  EXPECT_EQ(QdArrayGetCount(array), 3u);
  QdValueRef value = nullptr;
  // Passing false asks for a caseless lookup, so AGE finds the key age.
  ASSERT_TRUE(QdArrayFetchValue(array, false, QdNAME("AGE"), &value));
  EXPECT_EQ(value, age_.get());

  QdAutoRef<QdRecordRef> decoded;
  ASSERT_TRUE(QdRecordDecodeFromArray(array, type_, &decoded));
  EXPECT_FALSE(QdRecordIsMutable(decoded));
  EXPECT_TRUE(QdValueIsEqualTo(decoded, person));

  // A missing field fails without an error; a wrong value fails with one.
  QdAutoRef<QdArrayRef> partial;
  ASSERT_TRUE(QdArrayMutableCopy(array, &partial));
  ASSERT_TRUE(QdArrayRemoveValue(partial, false, QdNAME("note")));
  QdRecordRef none = nullptr;
  // Optional means that the value may be null, not that the key may be absent: without note the
  // decoding fails, although a null there would conform.
  EXPECT_FALSE(QdRecordDecodeFromArray(partial, type_, &none));
  EXPECT_FALSE(QdErrorIsPending());
  ASSERT_TRUE(QdArrayStoreValue(partial, false, QdNAME("note"), age_));
  EXPECT_FALSE(QdRecordDecodeFromArray(partial, type_, &none));
  EXPECT_TRUE(QdErrorIsPending());
  QdErrorReset();
}

TEST_F(RecordTest, IterateYieldsFieldsInOrder) {
  QdAutoRef<QdRecordRef> person(MakePerson("Ada"));
  // position is the caller's cursor: it starts at 0, and the failing fourth call leaves it at 3.
  // Values are compared by pointer, so iteration has to yield the stored objects themselves.
  uint64_t position = 0;
  QdNameRef field = nullptr;
  QdValueRef value = nullptr;
  const char *names[] = {"name", "age", "note"};
  QdValueRef values[] = {QdSTR("Ada"), age_, kQdNull};
  for (int i = 0; i < 3; i++) {
    ASSERT_TRUE(QdRecordIterate(person, &position, &field, &value));
    EXPECT_EQ(QdTestText(QdNameGetString(field)), names[i]);
    EXPECT_EQ(value, values[i]);
  }
  EXPECT_FALSE(QdRecordIterate(person, &position, &field, &value));
  EXPECT_EQ(position, 3u);
}

}  // namespace
