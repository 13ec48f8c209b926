// Lists: element texts and delimiters, emptiness, copies, and the value-core steps.
#include <gtest/gtest.h>

#include <string>

#include "foundation/foundation.h"
#include "foundation/list.h"

namespace {

// The result is borrowed; callers append it without releasing it.
QdStringRef Str(const char *text) {
  return QdSTR(text);
}

// Copies the characters into a std::string before releasing the list's text. A failed copy yields
// "<failed>", so the comparison in the test shows it.
std::string TextOf(QdListRef list) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdListCopyAsString(list, &string));
  std::string text = string != nullptr ? QdStringGetCString(string) : "<failed>";
  QdValueRelease(string);
  return text;
}

// Reads the flag straight from the list record.
bool IsMutable(QdListRef list) {
  return (list->flags & kQdListFlagIsMutable) != 0;
}

// Returns an owned reference. Tests hand it to an auto reference through reset, or pass it on to a
// call that consumes it.
QdListRef CommaList() {
  QdListRef list = nullptr;
  EXPECT_TRUE(QdListCreateWithDelimiterChar(',', &list));
  return list;
}

TEST(ListTest, DelimiterGoesBetweenElementsOnly) {
  QdAutoRef<QdListRef> list;
  list.reset(CommaList());
  EXPECT_TRUE(IsMutable(list));
  // The empty middle element still counts, so it leaves two delimiters side by side.
  for (const char *text : {"a", "", "b"}) ASSERT_TRUE(QdListAppend(list, Str(text)));
  EXPECT_EQ(TextOf(list), "a,,b");
}

TEST(ListTest, EmptyUntilTheFirstAppendEvenOfAnEmptyElement) {
  QdAutoRef<QdListRef> list;
  list.reset(CommaList());
  EXPECT_TRUE(QdListIsEmpty(list));
  EXPECT_EQ(TextOf(list), "");
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(QdListCopyAsString(list, &text));
  // Compares pointers: the text of an untouched list is the shared empty string constant, not null
  // and not a new string.
  EXPECT_EQ(text.get(), kQdEmptyString);
  // After this append the text is still empty but the list is not. That difference is what makes
  // the next append write a delimiter, so two empty elements give ",".
  ASSERT_TRUE(QdListAppend(list, kQdEmptyString));
  EXPECT_FALSE(QdListIsEmpty(list));
  EXPECT_EQ(TextOf(list), "");
  ASSERT_TRUE(QdListAppend(list, kQdEmptyString));
  EXPECT_EQ(TextOf(list), ",");
}

TEST(ListTest, ElementTextOfEachKind) {
  QdAutoRef<QdListRef> inner;
  inner.reset(CommaList());
  ASSERT_TRUE(QdListAppend(inner, Str("x")));
  ASSERT_TRUE(QdListAppend(inner, Str("y")));
  QdAutoRef<QdListRef> nothing;
  nothing.reset(CommaList());
  QdAutoRef<QdNumberRef> number;
  ASSERT_TRUE(QdNumberCreateWithInteger(42, &number));

  QdAutoRef<QdListRef> list;
  ASSERT_TRUE(QdListCreateWithDelimiter(Str(" | "), &list));
  ASSERT_TRUE(QdListAppend(list, kQdTrue));
  ASSERT_TRUE(QdListAppend(list, kQdFalse));
  ASSERT_TRUE(QdListAppend(list, number));
  ASSERT_TRUE(QdListAppend(list, QdNAME("Name")));
  ASSERT_TRUE(QdListAppend(list, inner));
  // An empty list contributes no characters but still takes its place as an element, which leaves
  // two spaces between the bars. The empty proper list shows up as "[]" instead.
  ASSERT_TRUE(QdListAppend(list, nothing));
  ASSERT_TRUE(QdListAppend(list, kQdEmptyProperList));
  EXPECT_EQ(TextOf(list), "true | false | 42 | Name | x,y |  | []");
}

TEST(ListTest, AppendFormatSubstringAndChars) {
  QdAutoRef<QdListRef> list;
  list.reset(CommaList());
  ASSERT_TRUE(QdListAppendFormat(list, "%d-%s", 7, "seven"));
  // The range is an offset and a length, so 2 and 3 select "cde". In the next call the length runs
  // past the end and is cut off, leaving "ef".
  ASSERT_TRUE(QdListAppendSubstring(list, Str("abcdef"), QdRangeMake(2, 3)));
  ASSERT_TRUE(QdListAppendSubstring(list, Str("abcdef"), QdRangeMake(4, UINT32_MAX)));
  ASSERT_TRUE(QdListAppendNativeChars(list, "xyz", 2));
  EXPECT_EQ(TextOf(list), "7-seven,cde,ef,xy");
}

TEST(ListTest, AppendingAListToItselfRepeatsItsText) {
  QdAutoRef<QdListRef> list;
  list.reset(CommaList());
  ASSERT_TRUE(QdListAppend(list, Str("a")));
  ASSERT_TRUE(QdListAppend(list, Str("b")));
  // The list is both source and target. Its text "a,b" must be taken as it was before the
  // delimiter is added, or the result would contain an extra comma.
  ASSERT_TRUE(QdListAppend(list, list));
  EXPECT_EQ(TextOf(list), "a,b,a,b");
}

TEST(ListTest, LaterChangesToAMutableDelimiterDoNotReachTheList) {
  QdAutoRef<QdStringRef> delimiter;
  ASSERT_TRUE(QdStringMutableCopy(Str(";"), &delimiter));
  QdAutoRef<QdListRef> list;
  ASSERT_TRUE(QdListCreateWithDelimiter(delimiter, &list));
  // The string is now ";;;", while the list must go on using the ";" it was created with.
  ASSERT_TRUE(QdStringAppend(delimiter, Str(";;")));
  ASSERT_TRUE(QdListAppend(list, Str("a")));
  ASSERT_TRUE(QdListAppend(list, Str("b")));
  EXPECT_EQ(TextOf(list), "a;b");
}

// Describe callback for a value that has no text: it reports failure and leaves the output
// untouched.
bool FailToDescribe(QdValueRef, QdStringRef *) {
  return false;
}

TEST(ListTest, AnElementWithoutTextLeavesAnEmptyListEmpty) {
  QdValueCustomCallbacks callbacks = {};
  callbacks.describe = FailToDescribe;
  QdAutoRef<QdTypeInfoRef> type;
  ASSERT_TRUE(QdCustomTypeInfoCreate(kQdNullTypeInfo, &callbacks, &type));
  QdAutoRef<QdCustomValueRef> value;
  ASSERT_TRUE(QdValueCreateCustom(type, 0, &value));
  QdAutoRef<QdListRef> list;
  list.reset(CommaList());
  // The failed append must not mark the list as started. Otherwise the next append would put a
  // delimiter first and give ",a" instead of "a".
  EXPECT_FALSE(QdListAppend(list, value));
  EXPECT_TRUE(QdListIsEmpty(list));
  ASSERT_TRUE(QdListAppend(list, Str("a")));
  EXPECT_EQ(TextOf(list), "a");
  // Clears any error left by the failed append so that it does not reach later tests.
  QdErrorReset();
}

TEST(ListTest, CopiesAreImmutableAndKeepTheirText) {
  QdAutoRef<QdListRef> list;
  list.reset(CommaList());
  ASSERT_TRUE(QdListAppend(list, Str("a")));
  QdAutoRef<QdListRef> copy;
  ASSERT_TRUE(QdListCopy(list, &copy));
  EXPECT_NE(copy.get(), list.get());
  EXPECT_FALSE(IsMutable(copy));
  ASSERT_TRUE(QdListAppend(list, Str("b")));
  EXPECT_EQ(TextOf(copy), "a");
  EXPECT_EQ(TextOf(list), "a,b");

  // A copy of an immutable list is the list itself.
  QdAutoRef<QdListRef> again;
  ASSERT_TRUE(QdListCopy(copy, &again));
  EXPECT_EQ(again.get(), copy.get());

  // With the only reference, the list itself becomes immutable.
  QdListRef sole = CommaList();
  ASSERT_TRUE(QdListAppend(sole, Str("s")));
  QdListRef frozen;
  // The call consumes the reference in sole, so from here on only frozen may be used, even though
  // both hold the same address.
  ASSERT_TRUE(QdListCopyAndRelease(sole, &frozen));
  EXPECT_EQ(frozen, sole);
  EXPECT_FALSE(IsMutable(frozen));
  QdStringRef text;
  // This consumes frozen in the same way. The text is a separate reference that the test releases
  // itself.
  ASSERT_TRUE(QdListCopyAsStringAndRelease(frozen, &text));
  EXPECT_STREQ(QdStringGetCString(text), "s");
  EXPECT_FALSE(QdStringIsMutable(text));
  QdValueRelease(text);

  // With another reference, a new immutable list is made and the argument released.
  QdAutoRef<QdListRef> shared;
  shared.reset(CommaList());
  ASSERT_TRUE(QdListAppend(shared, Str("t")));
  // Raises the count to two. The call below consumes one reference, and the one left belongs to
  // the auto reference.
  QdValueRetain(shared);
  QdAutoRef<QdListRef> made;
  ASSERT_TRUE(QdListCopyAndRelease(shared, &made));
  EXPECT_NE(made.get(), shared.get());
  EXPECT_EQ(QdValueGetRetainCount(shared), 1u);
  // The other holder must still be able to append, so the shared list is not frozen in place.
  EXPECT_TRUE(IsMutable(shared));
  EXPECT_EQ(TextOf(made), "t");
}

TEST(ListTest, EqualityAndHashFollowTheTextAlone) {
  QdAutoRef<QdListRef> commas, tabs, other;
  commas.reset(CommaList());
  ASSERT_TRUE(QdListCreateWithDelimiterChar('\t', &tabs));
  other.reset(CommaList());
  // One element that contains a tab gives the same text as two elements joined by a tab delimiter.
  // Neither the number of elements nor the delimiter takes part in equality or hashing.
  ASSERT_TRUE(QdListAppendFormat(commas, "a\tb"));
  ASSERT_TRUE(QdListAppend(tabs, Str("a")));
  ASSERT_TRUE(QdListAppend(tabs, Str("b")));
  ASSERT_TRUE(QdListAppend(other, Str("a")));
  EXPECT_TRUE(QdValueIsEqualTo(commas, tabs));
  EXPECT_EQ(QdValueHash(commas), QdValueHash(tabs));
  EXPECT_FALSE(QdValueIsEqualTo(commas, other));
  // No text counts as the empty text.
  QdAutoRef<QdListRef> fresh;
  fresh.reset(CommaList());
  EXPECT_TRUE(QdValueIsEqualTo(kQdEmptyList, fresh));
  // A list without any text must hash like the empty string, since the two states compare equal.
  EXPECT_EQ(QdValueHash(kQdEmptyList), QdStringHash(kQdEmptyString, kQdStringOptionCompareExact));

  QdStringRef description;
  ASSERT_TRUE(QdValueCopyDescription(tabs, &description));
  EXPECT_STREQ(QdStringGetCString(description), "a\tb");
  QdValueRelease(description);
}

TEST(ListTest, EmptyListConstant) {
  EXPECT_FALSE(IsMutable(kQdEmptyList));
  EXPECT_TRUE(QdListIsEmpty(kQdEmptyList));
  EXPECT_TRUE(QdStringIsEqualToCString(kQdEmptyList->delimiter, "\n", kQdStringOptionCompareExact));
  EXPECT_EQ(TextOf(kQdEmptyList), "");
}

// The constant is never released: shutting the module down leaves it usable, and starting it
// again keeps the same record.
TEST(ListTest, EmptyListOutlivesTheModuleShutdown) {
  QdListRef constant = kQdEmptyList;
  // Recorded before the shutdown, so a release of the constant would show up as a lower count.
  uint32_t references = QdValueGetRetainCount(constant);
  QdListFinalize();
  // This has to hold before the lines below read through the constant, so a failure ends the test
  // here.
  ASSERT_EQ(kQdEmptyList, constant);
  EXPECT_EQ(QdValueGetRetainCount(constant), references);
  EXPECT_EQ(TextOf(kQdEmptyList), "");
  // Starts the module again, which also leaves it running for tests that come later in the same
  // process.
  ASSERT_TRUE(QdListInitialize());
  EXPECT_EQ(kQdEmptyList, constant);
}

}  // namespace
