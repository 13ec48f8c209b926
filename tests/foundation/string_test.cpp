// String values: forms, copies and copy on write, the number cache, element access, growth
// and the native pointers of shared and interned strings.
#include <gtest/gtest.h>

#include <string>

#include "foundation/foundation.h"
#include "foundation/string.h"
#include "tests/support/value_text.h"

namespace {

// Returns a mutable string whose source is released on return, so the copy has to keep the text
// alive by itself. The caller owns the reference and must hand it to a holder or to a call that
// consumes it.
QdStringRef MutableOf(const char *text) {
  auto source = QdTestString(text);
  QdStringRef copy = nullptr;
  EXPECT_TRUE(QdStringMutableCopySubstring(source, kQdRangeAll, &copy));
  return copy;
}

TEST(String, Constants) {
  EXPECT_TRUE(QdStringIsEmpty(kQdEmptyString));
  // A null string counts as empty and needs no check by the caller.
  EXPECT_TRUE(QdStringIsEmpty(nullptr));
  EXPECT_EQ(QdTestNativeText(kQdTrueString), "true");
  EXPECT_EQ(QdTestNativeText(kQdFalseString), "false");
  EXPECT_EQ(QdTestNativeText(kQdMixedString), "mixed");
  EXPECT_EQ(QdTestNativeText(kQdCommaString), ",");
  EXPECT_EQ(QdTestNativeText(kQdLineEndString), "\n");
  EXPECT_EQ(QdTestNativeText(kQdTabString), "\t");
  // The expected text is built with a count because this constant has length one; a literal "\0"
  // would convert to an empty std::string.
  EXPECT_EQ(QdTestNativeText(kQdNulString), std::string(1, '\0'));
  for (QdStringRef constant : {kQdEmptyString, kQdTrueString, kQdNulString}) {
    EXPECT_TRUE(QdStringIsNative(constant));
    EXPECT_FALSE(QdStringIsMutable(constant));
  }
}

// Two uses of the same literal must give one interned record, so the second is compared by pointer
// and not by text.
TEST(String, InternedConstantsAreShared) {
  QdStringRef first = QdSTR("shared constant");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(QdSTR("shared constant"), first);
  EXPECT_TRUE(QdValueIsUnique(first));
  EXPECT_EQ(QdTestNativeText(first), "shared constant");
}

TEST(String, CreationPrefersNativeText) {
  // U+00E9 and U+20AC both have a native byte, E9 and 80, so the string is stored natively
  // although neither character is ASCII.
  auto native = QdTestString(u"A\u00E9\u20AC");
  EXPECT_TRUE(QdStringIsNative(native));
  EXPECT_STREQ(QdStringGetNativeCharPtr(native), "A\xE9\x80");

  // One character without a native byte puts the whole text into UTF-16. The plain native pointer
  // is then null; it gives no lossy rendering, unlike QdStringGetCString.
  auto wide = QdTestString(u"A\u00E9\u4E2D");
  EXPECT_FALSE(QdStringIsNative(wide));
  EXPECT_EQ(QdStringGetLength(wide), 3u);
  EXPECT_EQ(QdStringGetNativeCharPtr(wide), nullptr);
  EXPECT_FALSE(QdStringCanBeNative(wide));
}

TEST(String, CopyingAMutableStringSharesItsText) {
  QdAutoRef<QdStringRef> mutable_string(MutableOf("abc"));
  QdAutoRef<QdStringRef> first, second;
  ASSERT_TRUE(QdStringCopy(mutable_string, &first));
  ASSERT_TRUE(QdStringCopy(mutable_string, &second));
  // Both copies are the same record: the first copy moves the text into an immutable record that
  // the mutable string goes on sharing, and the second copy returns that record again.
  EXPECT_EQ(first.get(), second.get());
  EXPECT_FALSE(QdStringIsMutable(first));
  EXPECT_TRUE(QdStringIsMutable(mutable_string));

  // A change copies the text back; the copies keep the old text.
  ASSERT_TRUE(QdStringAppendFormat(mutable_string, "%s", "def"));
  EXPECT_EQ(QdTestNativeText(mutable_string), "abcdef");
  EXPECT_EQ(QdTestNativeText(first), "abc");
  QdAutoRef<QdStringRef> third;
  ASSERT_TRUE(QdStringCopy(mutable_string, &third));
  // After the edit the mutable string no longer shares the record behind the first copy, so
  // another copy must produce a new one instead of the outdated "abc".
  EXPECT_NE(third.get(), first.get());
  EXPECT_EQ(QdTestNativeText(third), "abcdef");
}

// The other direction of sharing: the mutable copy may read the original's text but must leave it
// alone when it is edited.
TEST(String, MutableCopyOfAnImmutableStringLeavesItAlone) {
  auto original = QdTestString("base");
  QdAutoRef<QdStringRef> copy;
  ASSERT_TRUE(QdStringMutableCopy(original, &copy));
  EXPECT_TRUE(QdStringIsMutable(copy));
  EXPECT_EQ(QdTestNativeText(copy), "base");
  ASSERT_TRUE(QdStringAppendFormat(copy, "%d", 42));
  EXPECT_EQ(QdTestNativeText(copy), "base42");
  EXPECT_EQ(QdTestNativeText(original), "base");
}

// Checks both ways of freezing. The call consumes the caller's reference; if that was the sole
// one, the same record becomes immutable with a capacity of 0, otherwise the text goes into
// another record.
TEST(String, CopyAndReleaseFreezesAStringHeldAlone) {
  QdStringRef string = MutableOf("frozen");
  QdStringRef frozen = nullptr;
  ASSERT_TRUE(QdStringCopyAndRelease(string, &frozen));
  // The holder is created after the call because the reference in the old variable has been spent.
  // Holding both would release the record twice.
  QdAutoRef<QdStringRef> owner(frozen);
  EXPECT_EQ(frozen, string);
  EXPECT_FALSE(QdStringIsMutable(frozen));
  EXPECT_EQ(frozen->capacity, 0u);
  EXPECT_EQ(QdTestNativeText(frozen), "frozen");

  // A shared mutable string is frozen into a new record instead.
  QdAutoRef<QdStringRef> shared(MutableOf("shared"));
  // Raises the count to 2. The call below consumes one reference, so the count must be back at 1,
  // the one that the holder releases.
  QdValueRetain(shared);
  QdStringRef copy = nullptr;
  ASSERT_TRUE(QdStringCopyAndRelease(shared, &copy));
  QdAutoRef<QdStringRef> copy_owner(copy);
  EXPECT_NE(copy, shared.get());
  EXPECT_TRUE(QdStringIsMutable(shared));
  EXPECT_EQ(QdValueGetRetainCount(shared), 1u);
  EXPECT_EQ(QdTestNativeText(copy), "shared");
}

TEST(String, MutableCopyAndReleaseWorksInPlaceOnlyForAPrivateString) {
  // Taking the reference out of its holder leaves the string held once and the raw pointer as its
  // owner, which is what permits the change in place.
  QdStringRef string = QdTestString("own").take();
  QdStringRef mutable_string = nullptr;
  ASSERT_TRUE(QdStringMutableCopyAndRelease(string, &mutable_string));
  QdAutoRef<QdStringRef> owner(mutable_string);
  EXPECT_EQ(mutable_string, string);
  EXPECT_TRUE(QdStringIsMutable(mutable_string));

  // An interned string held alone stays immutable and in the table.
  QdValueRef unique = nullptr;
  ASSERT_TRUE(QdValueInterAndRelease(QdTestString("interned alone").take(), &unique));
  // Makes sure the count really is 1. Being held alone is not enough here, because the intern
  // table still finds the record by its text.
  ASSERT_EQ(QdValueGetRetainCount(unique), 1u);
  QdStringRef edited = nullptr;
  ASSERT_TRUE(QdStringMutableCopyAndRelease(static_cast<QdStringRef>(unique), &edited));
  QdAutoRef<QdStringRef> edited_owner(edited);
  // A different record is required: editing the interned one would change the text under which the
  // table filed it.
  EXPECT_NE(static_cast<QdValueRef>(edited), unique);
  ASSERT_TRUE(QdStringAppendFormat(edited, "!"));
  // Interning equal text once more must give the unedited text, which would fail if the "!" had
  // reached the table's record.
  QdAutoRef<QdStringRef> again;
  ASSERT_TRUE(QdValueInterAndRelease(QdTestString("interned alone").take(),
                                     reinterpret_cast<QdValueRef *>(&again)));
  EXPECT_EQ(QdTestNativeText(again), "interned alone");
}

// Short immutable text is held in the string record itself; every way a string can change its
// form or become mutable again keeps that text and frees nothing it does not own.
TEST(String, TextHeldInTheRecordSurvivesEveryChangeOfState) {
  // Covers short native text, short text that needs UTF-16, a long run of 100 characters as
  // contrast, and a single character.
  const std::u16string kTexts[] = {u"short", u"caf\u00E9 \u4E2D", std::u16string(100, u'x'), u"x"};
  for (const std::u16string &text : kTexts) {
    SCOPED_TRACE(text.size());
    std::u16string longer = text + std::u16string(200, u'y');
    // Made mutable in place, then grown far past the record.
    QdStringRef alone = QdTestString(text).take();
    // The string is held alone, so it becomes mutable in place. Adding 200 characters then forces
    // the text into a larger buffer, and the old text must move along with it.
    QdStringRef edited = nullptr;
    ASSERT_TRUE(QdStringMutableCopyAndRelease(alone, &edited));
    QdAutoRef<QdStringRef> edited_owner(edited);
    ASSERT_TRUE(QdStringAppendFormat(edited, "%s", std::string(200, 'y').c_str()));
    EXPECT_EQ(QdTestUnits(edited), longer);
    // A mutable copy whose source is gone reads, then edits, the text it shared.
    QdStringRef source = QdTestString(text).take();
    QdStringRef copy = nullptr;
    ASSERT_TRUE(QdStringMutableCopy(source, &copy));
    QdAutoRef<QdStringRef> copy_owner(copy);
    // Dropping the source before the edit leaves the copy responsible for the shared text. Text
    // freed too early, or freed twice, would show in the append and the comparison below.
    QdValueRelease(source);
    ASSERT_TRUE(QdStringAppendFormat(copy, "%s", std::string(200, 'y').c_str()));
    EXPECT_EQ(QdTestUnits(copy), longer);
    // Conversions of form in place, and a data value made from the text.
    auto immutable = QdTestString(text);
    // Asking for UTF-16 units may widen the string in place, and the C string request that follows
    // asks for bytes again, so the text passes through both conversions on one record.
    ASSERT_NE(QdStringGetCharPtr(immutable), nullptr);
    EXPECT_EQ(QdTestUnits(immutable), text);
    ASSERT_NE(QdStringGetCString(immutable), nullptr);
    QdDataRef data = nullptr;
    // The temporary holder is gone after this statement, so the data value must keep its bytes
    // without it. One byte per character is expected, also for the character that has no native
    // form, so the lengths match.
    ASSERT_TRUE(QdDataConvertStringToData(QdTestString(text), &data));
    QdAutoRef<QdDataRef> data_owner(data);
    EXPECT_EQ(QdDataGetLength(data), QdStringGetLength(immutable));
  }
}

TEST(String, EditingACopyOfAnInternedStringLeavesTheTableSound) {
  QdValueRef unique = nullptr;
  ASSERT_TRUE(QdValueInterAndRelease(QdTestString("table key").take(), &unique));
  QdAutoRef<QdStringRef> mutable_string;
  ASSERT_TRUE(QdStringMutableCopy(static_cast<QdStringRef>(unique), &mutable_string));
  QdValueRelease(unique);  // the mutable string now holds the interned record alone
  // The append has to leave the interned record and write elsewhere, although nobody else holds
  // that record. Interning "table key" afterwards shows whether the entry still carries its own
  // text.
  ASSERT_TRUE(QdStringAppendFormat(mutable_string, " changed"));
  EXPECT_EQ(QdTestNativeText(mutable_string), "table key changed");
  QdAutoRef<QdStringRef> fresh;
  ASSERT_TRUE(QdValueInterAndRelease(QdTestString("table key").take(),
                                     reinterpret_cast<QdValueRef *>(&fresh)));
  EXPECT_EQ(QdTestNativeText(fresh), "table key");
}

TEST(String, NumericCache) {
  auto immutable = QdTestString("12.5");
  double value = 0;
  // Reading does not parse the text: although "12.5" is a number, there is no value until one has
  // been set.
  EXPECT_FALSE(QdStringGetNumericValue(immutable, &value));
  EXPECT_TRUE(QdStringSetNumericValue(immutable, 12.5));
  EXPECT_TRUE(QdStringGetNumericValue(immutable, &value));
  EXPECT_EQ(value, 12.5);

  QdAutoRef<QdStringRef> mutable_string(MutableOf("7"));
  // A mutable string refuses the number, since an edit could make it disagree with the text.
  EXPECT_FALSE(QdStringSetNumericValue(mutable_string, 7));
  EXPECT_FALSE(QdStringGetNumericValue(mutable_string, &value));

  // A change of a mutable string's text drops a number it took over.
  QdAutoRef<QdStringRef> from_cached;
  ASSERT_TRUE(QdStringMutableCopy(immutable, &from_cached));
  EXPECT_TRUE(QdStringGetNumericValue(from_cached, &value));
  // Turns "12.5" into "12.50". The value would be the same, but the cached number is dropped for
  // the change itself, without comparing values.
  ASSERT_TRUE(QdStringAppendFormat(from_cached, "0"));
  EXPECT_FALSE(QdStringGetNumericValue(from_cached, &value));
}

// Accepts an optional minus followed by digits without a leading zero, except for zero itself, so
// "-0" passes and "-01" does not. A plus sign, a space, a trailing letter and empty text are
// refused.
TEST(String, IsInteger) {
  struct Case {
    const char *text;
    bool integer;
  } cases[] = {{"0", true},    {"-0", true}, {"10", true}, {"-123", true}, {"01", false},
               {"007", false}, {"-", false}, {"", false},  {"+1", false},  {"1a", false},
               {"-01", false}, {"9", true},  {" 1", false}};
  for (const Case &c : cases) {
    auto string = QdTestString(c.text);
    EXPECT_EQ(QdStringIsInteger(string), c.integer) << c.text;
  }
  auto wide = QdTestString(u"12\u4E2D");
  EXPECT_FALSE(QdStringIsInteger(wide));
}

TEST(String, ElementAccess) {
  auto native = QdTestString("a\x80z");
  // The byte 80 is the euro sign in native text. The character and code point calls return its
  // Unicode value, while the native call returns the stored byte.
  EXPECT_EQ(QdStringGetCharAtIndex(native, 1), u'\u20AC');
  EXPECT_EQ(QdStringGetCodepointAtIndex(native, 1), 0x20ACu);
  EXPECT_EQ(QdStringGetNativeCharAtIndex(native, 1), char(0x80));

  // The units are x at 0, the surrogate pair at 1 and 2, the lone D800 at 3, y at 4 and U+4E2D at
  // 5. Indexes count units and not characters, so index 2 falls inside the pair.
  auto wide = QdTestString(u"x\U0001F600\xD800y\u4E2D");
  EXPECT_EQ(QdStringGetCodepointAtIndex(wide, 1), 0x1F600u);
  EXPECT_EQ(QdStringGetCodepointAtIndex(wide, 2), 0xDE00u);  // a low surrogate stands alone
  EXPECT_EQ(QdStringGetCodepointAtIndex(wide, 3), 0xD800u);  // a lone high surrogate too
  EXPECT_EQ(QdStringGetNativeCharAtIndex(wide, 5), '?');
  EXPECT_EQ(QdStringGetCharAtIndex(wide, 5), u'\u4E2D');

  char16_t units[8];
  // The range asks for 100 units, but two remain from offset 4, and the return value says how many
  // were written. The buffer of eight is enough because of that clamping.
  EXPECT_EQ(QdStringGetChars(wide, QdRangeMake(4, 100), units), 2u);
  EXPECT_EQ(std::u16string(units, 2), u"y\u4E2D");
  char chars[8];
  // Each of the three units gives one byte: the lone surrogate and U+4E2D become "?", and y stays
  // as it is.
  EXPECT_EQ(QdStringGetNativeChars(wide, QdRangeMake(3, 3), chars), 3u);
  EXPECT_EQ(std::string(chars, 3), "?y?");
  // A start past the end copies nothing and returns 0.
  EXPECT_EQ(QdStringGetNativeChars(native, QdRangeMake(9, 2), chars), 0u);
}

TEST(String, RangeClamping) {
  // The offset is limited to the length first, then the count to what remains: {9, 2} on eight
  // units becomes {8, 0}. The last row guards against overflow: 7 + UINT32_MAX wraps round to 6 in
  // 32 bits, so adding the two to find the end would give a wrong range.
  struct Case {
    QdRange range;
    uint32_t offset, length;
  } cases[] = {{{5, 10}, 5, 3}, {{9, 2}, 8, 0},          {{0, UINT32_MAX}, 0, 8},
               {{3, 0}, 3, 0},  {{UINT32_MAX, 5}, 8, 0}, {{7, UINT32_MAX}, 7, 1}};
  for (const Case &c : cases) {
    QdRange clamped = QdStringClampRange(c.range, 8);
    EXPECT_EQ(clamped.offset, c.offset);
    EXPECT_EQ(clamped.length, c.length);
  }
  auto text = QdTestString("abcdefgh");
  QdAutoRef<QdStringRef> tail, past, whole;
  ASSERT_TRUE(QdStringCopySubstring(text, QdRangeMake(5, 10), &tail));
  EXPECT_EQ(QdTestNativeText(tail), "fgh");
  ASSERT_TRUE(QdStringCopySubstring(text, QdRangeMake(9, 2), &past));
  // A range wholly past the end gives the shared empty string, and one that covers the text gives
  // the source itself, so neither needs a new record.
  EXPECT_EQ(past.get(), kQdEmptyString);
  ASSERT_TRUE(QdStringCopySubstring(text, QdRangeMake(0, 100), &whole));
  EXPECT_EQ(whole.get(), text.get());
}

// The form comes from the source, not from the content: "ab" would fit native text but stays
// UTF-16 when cut from a UTF-16 string.
TEST(String, SubstringsKeepTheSourceForm) {
  auto wide = QdTestString(u"ab\u4E2D");
  QdAutoRef<QdStringRef> head;
  ASSERT_TRUE(QdStringCopySubstring(wide, QdRangeMake(0, 2), &head));
  EXPECT_FALSE(QdStringIsNative(head));
  EXPECT_EQ(QdTestUnits(head), u"ab");

  QdAutoRef<QdStringRef> editable;
  ASSERT_TRUE(QdStringMutableCopySubstring(wide, QdRangeMake(1, 2), &editable));
  EXPECT_TRUE(QdStringIsMutable(editable));
  EXPECT_FALSE(QdStringIsNative(editable));
  EXPECT_EQ(QdTestUnits(editable), u"b\u4E2D");
  // The copied text has two units, so the capacity must leave space for at least one more.
  EXPECT_GE(editable->capacity, 3u);
}

// Copies into the other form give a new string and leave the source in the form it had.
TEST(String, FormCopies) {
  auto native = QdTestString("caf\xE9");
  QdAutoRef<QdStringRef> wide, back;
  ASSERT_TRUE(QdStringUnicodeCopy(native, &wide));
  EXPECT_FALSE(QdStringIsNative(wide));
  EXPECT_TRUE(QdStringCanBeNative(wide));
  EXPECT_EQ(QdTestUnits(wide), u"caf\u00E9");
  ASSERT_TRUE(QdStringNativeCopy(wide, &back));
  EXPECT_TRUE(QdStringIsNative(back));
  EXPECT_EQ(QdTestNativeText(back), "caf\xE9");
  EXPECT_FALSE(QdStringIsNative(wide));  // the source keeps its form

  // The letter and its combining accent join into the single byte E9, while U+4E2D has no
  // equivalent and becomes "?". Four units thus end as three bytes.
  auto lossy = QdTestString(u"e\u0301x\u4E2D");
  QdAutoRef<QdStringRef> narrowed;
  ASSERT_TRUE(QdStringNativeCopy(lossy, &narrowed));
  EXPECT_EQ(QdTestNativeText(narrowed), "\xE9x?");
  EXPECT_EQ(QdTestUnits(lossy), u"e\u0301x\u4E2D");
}

TEST(String, MakingNativeInPlace) {
  // Replacement works on whole clusters: the surrogate pair gives one "?", and so does the letter
  // with two accents. A carriage return and line feed stay two separate bytes instead of being
  // treated as one unit.
  struct Case {
    std::u16string units;
    std::string native;
  } cases[] = {{u"e\u0301x", "\xE9x"},
               {u"\u4E2D", "?"},
               {u"\U0001F600!", "?!"},
               {u"a\r\n\u4E2D", "a\r\n?"},
               {u"a\u0301\u0308b", "?b"}};  // a cluster with no single native character
  for (const Case &c : cases) {
    // Takes the reference out of the holder so that the string is held once and can be converted
    // in place; it has to be released by hand at the end of the loop body.
    QdStringRef string = QdTestString(c.units).take();
    ASSERT_TRUE(QdStringNativize(string));
    EXPECT_TRUE(QdStringIsNative(string));
    EXPECT_EQ(QdTestNativeText(string), c.native);
    QdValueRelease(string);
  }
}

TEST(String, MakingUnicodeInPlace) {
  auto string = QdTestString("\x80x");
  // Asking for UTF-16 units converts this privately held native string itself. The units end with
  // a zero, which the std::u16string built from the pointer relies on.
  const char16_t *units = QdStringGetCharPtr(string);
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(std::u16string(units), u"\u20ACx");
  EXPECT_FALSE(QdStringIsNative(string));
  // Being able to become native is a matter of content, so it remains true after the string has
  // been widened.
  EXPECT_TRUE(QdStringCanBeNative(string));
  EXPECT_TRUE(QdStringIsTrivial(string));
}

// A surrogate pair makes text neither basic nor trivial, and a combining mark alone is enough to
// make it not trivial. Native text passes both checks, even with a carriage return and line feed.
TEST(String, CharacterCheck) {
  auto pair = QdTestString(u"a\U0001F600");
  EXPECT_FALSE(QdStringIsBasic(pair));
  EXPECT_FALSE(QdStringIsTrivial(pair));
  auto combining = QdTestString(u"e\u0301");
  EXPECT_FALSE(QdStringIsTrivial(combining));
  auto native = QdTestString("\r\n");
  EXPECT_TRUE(QdStringIsTrivial(native));
  EXPECT_TRUE(QdStringIsBasic(native));
}

// Equal text answers alike whatever its history: copies and edits of UTF-16 text keep what
// the character check found, and a conversion runs the check when it has not run.
TEST(String, CopiesKeepTheCharacterCheck) {
  QdAutoRef<QdStringRef> wide;
  ASSERT_TRUE(QdStringUnicodeCopy(QdTestString("ab"), &wide));
  ASSERT_FALSE(QdStringIsNative(wide));
  QdAutoRef<QdStringRef> edited;
  ASSERT_TRUE(QdStringMutableCopy(wide, &edited));
  ASSERT_TRUE(QdStringAppendChar(edited, u'c'));
  QdAutoRef<QdStringRef> frozen;
  ASSERT_TRUE(QdStringCopy(edited, &frozen));
  // The source, its edited copy and the frozen copy must answer alike: adding "c" to trivial text
  // gives no reason for a different answer.
  for (QdStringRef string : {wide.get(), edited.get(), frozen.get()}) {
    EXPECT_TRUE(QdStringIsTrivial(string));
    EXPECT_TRUE(QdStringIsBasic(string));
  }

  // Builds "7" by a detour: the second character needs UTF-16 and is then removed. Whatever was
  // noted about the text before the removal must not keep the remaining digit from converting to a
  // number.
  QdAutoRef<QdStringRef> seven;
  ASSERT_TRUE(QdStringCreateMutable(0, &seven));
  ASSERT_TRUE(QdStringAppendChar(seven, u'7'));
  ASSERT_TRUE(QdStringAppendChar(seven, u'\u4E2D'));
  ASSERT_TRUE(QdStringRemove(seven, QdRangeMake(1, 1)));
  QdAutoRef<QdStringRef> copy;
  ASSERT_TRUE(QdStringCopy(seven, &copy));
  ASSERT_EQ(QdTestUnits(copy), u"7");
  int32_t integer = 0;
  double real = 0;
  EXPECT_TRUE(QdTypeConvertStringToLongInteger(copy, &integer));
  EXPECT_EQ(integer, 7);
  EXPECT_TRUE(QdTypeConvertStringToReal(copy, &real, false));
  EXPECT_EQ(real, 7.0);
  // Removing the unit at index 3 leaves " 42" with a line end. The conversion must still accept
  // the white space on both sides and give 42.
  QdAutoRef<QdStringRef> crlf = QdTestString(u" 42\u4E2D\r\n");
  QdAutoRef<QdStringRef> crlf_edited;
  ASSERT_TRUE(QdStringMutableCopy(crlf, &crlf_edited));
  ASSERT_TRUE(QdStringRemove(crlf_edited, QdRangeMake(3, 1)));
  EXPECT_TRUE(QdTypeConvertStringToLongInteger(crlf_edited, &integer));
  EXPECT_EQ(integer, 42);
}

// A new empty string's room is what its own record holds; text past it moves to a buffer of 64
// units, which then doubles.
TEST(String, MutableBuffersGrowGeometrically) {
  QdAutoRef<QdStringRef> string;
  ASSERT_TRUE(QdStringCreateMutable(0, &string));
  // The room is read from the string, not written as a number, because it depends on the record.
  // The bounds keep the steps below meaningful: one unit fits, and the first buffer is larger than
  // the record.
  const uint32_t room = string->capacity;
  EXPECT_GE(room, 1u);
  EXPECT_LT(room, 63u);
  ASSERT_TRUE(QdStringExpandAt(string, 0, 1));
  EXPECT_EQ(string->capacity, room);
  // The length becomes 1 + room, one more than the record holds, so the text moves out. A buffer
  // of 64 units has a capacity of 63, as one unit is kept for the terminator.
  ASSERT_TRUE(QdStringExpandAt(string, 1, room));
  EXPECT_EQ(string->capacity, 63u);
  // Brings the length from 1 + room to 64, one past the capacity, which doubles the buffer to 128
  // units.
  ASSERT_TRUE(QdStringExpandAt(string, 1, 63 - room));
  EXPECT_EQ(string->length, 64u);
  EXPECT_EQ(string->capacity, 127u);
  // The length becomes 1064. Doubling from 128 passes 256, 512 and 1024, which are too small, and
  // stops at 2048 units with a capacity of 2047.
  ASSERT_TRUE(QdStringExpandAt(string, 0, 1000));
  EXPECT_EQ(string->capacity, 2047u);
  EXPECT_EQ(string->native[string->length], '\0');

  // 1064 more units on top of this count would pass the largest signed 32-bit value. The call must
  // refuse with a pending error, which is reset so that the next check sees its own.
  EXPECT_FALSE(QdStringExpandAt(string, 0, 0x7FFFFFFF));
  EXPECT_TRUE(QdErrorIsPending());
  QdErrorReset();
  EXPECT_FALSE(QdStringExpandAt(string, 0, 0x7FFFFFFE));
  EXPECT_TRUE(QdErrorIsPending());
  QdErrorReset();
  // The refused calls must leave the string at its earlier length.
  EXPECT_EQ(string->length, 1064u);
}

TEST(String, ExpandAndShrinkMoveTheTail) {
  QdAutoRef<QdStringRef> string(MutableOf("abcd"));
  // Comes before the direct writes to the native pointer below: a mutable copy can share its
  // source's text, and writing there would change text that is not its own.
  ASSERT_TRUE(QdStringResolveIndirect(string));
  // Opens a gap of two units at index 2, moving "cd" to index 4. The test fills the gap itself and
  // does not rely on what it holds at first.
  ASSERT_TRUE(QdStringExpandAt(string, 2, 2));
  string->native[2] = 'X';
  string->native[3] = 'Y';
  EXPECT_STREQ(string->native, "abXYcd");
  // Removes the three units from index 1, "bXY", and closes the gap so that "acd" remains with its
  // terminator.
  QdStringShrinkAt(string, 1, 3);
  EXPECT_STREQ(string->native, "acd");
  EXPECT_EQ(string->length, 3u);
}

// The native pointers must not change text that others see.
TEST(String, CStringOfSharedLossyTextLeavesTheStringAlone) {
  auto string = QdTestString(u"a\u4E2Db");
  QdValueRetain(string);  // a second holder
  const char *chars = QdStringGetCString(string);
  ASSERT_NE(chars, nullptr);
  EXPECT_STREQ(chars, "a?b");
  EXPECT_FALSE(QdStringIsNative(string));
  EXPECT_EQ(QdTestUnits(string), u"a\u4E2Db");
  uint32_t length = 0;
  // A second request returns the same pointer, so the rendering is kept with the string. The
  // length belongs to the rendering: three bytes for "a?b".
  EXPECT_EQ(QdStringGetNativeCharPtrAndLength(string, &length), chars);
  EXPECT_EQ(length, 3u);
  QdValueRelease(string);
}

// Being held alone permits a change in place, but this text would lose its character, so the
// string keeps it and gives a separate rendering with one "?" for the pair.
TEST(String, CStringOfAPrivateLossyStringKeepsItsText) {
  auto string = QdTestString(u"x\U0001F600");
  EXPECT_STREQ(QdStringGetCString(string), "x?");
  EXPECT_EQ(QdTestUnits(string), u"x\U0001F600");
}

TEST(String, CStringOfAnInternedStringKeepsItsFormAndEntry) {
  QdAutoRef<QdStringRef> wide;
  auto source = QdTestString("interned text");
  ASSERT_TRUE(QdStringUnicodeCopy(source, &wide));
  QdValueRef unique = nullptr;
  ASSERT_TRUE(QdValueInter(wide, &unique));
  QdAutoRef<QdStringRef> unique_owner(static_cast<QdStringRef>(unique));
  // The text would convert without loss and has one known holder, yet the record belongs to the
  // intern table, so the C string must come from a rendering and leave the form alone.
  EXPECT_STREQ(QdStringGetCString(static_cast<QdStringRef>(unique)), "interned text");
  EXPECT_FALSE(QdStringIsNative(static_cast<QdStringRef>(unique)));
  QdValueRef again = nullptr;
  // Interning the native form of the same text must find the UTF-16 entry. That works if hash and
  // equality ignore the form, and it adds a reference that is released below.
  ASSERT_TRUE(QdValueInter(source, &again));
  EXPECT_EQ(again, unique);
  QdValueRelease(again);
}

TEST(String, CStringOfAPrivateLosslessStringConvertsInPlace) {
  auto source = QdTestString("plain");
  QdAutoRef<QdStringRef> wide;
  ASSERT_TRUE(QdStringUnicodeCopy(source, &wide));
  ASSERT_FALSE(QdStringIsNative(wide));
  EXPECT_STREQ(QdStringGetCString(wide), "plain");
  // Held alone, not interned and convertible without loss: here the string itself turns native and
  // needs no extra rendering.
  EXPECT_TRUE(QdStringIsNative(wide));
  EXPECT_EQ(QdStringGetCString(nullptr), nullptr);
}

TEST(String, CStringOfAMutableStringFollowsItsText) {
  QdAutoRef<QdStringRef> string;
  ASSERT_TRUE(QdStringCreateMutable(0, &string));
  ASSERT_TRUE(QdStringAppendFormat(string, "%@", QdSTR("k")));
  auto wide = QdTestString(u"\u4E2D");
  ASSERT_TRUE(QdStringAppendFormat(string, "%@", wide.get()));
  // With a second holder the string is not converted in place, so the text stays UTF-16 and the
  // calls below work on a separate rendering.
  QdValueRetain(string);
  EXPECT_STREQ(QdStringGetCString(string), "k?");
  const char *before = QdStringGetCString(string);
  EXPECT_EQ(QdStringGetCString(string), before);  // unchanged text keeps its buffer
  ASSERT_TRUE(QdStringAppendFormat(string, "z"));
  // The append makes the earlier "k?" outdated, and the next request must render the new text.
  // Pointers obtained before a change are therefore not to be used after it.
  EXPECT_STREQ(QdStringGetCString(string), "k?z");
  QdValueRelease(string);
}

// A rendering made while the string was mutable must not outlive a change once the string is
// frozen in place.
TEST(String, CStringAfterFreezingInPlaceFollowsTheLastText) {
  QdStringRef string = nullptr;
  ASSERT_TRUE(QdStringCreateMutable(0, &string));
  auto wide = QdTestString(u"\u4E2D");
  ASSERT_TRUE(QdStringAppendFormat(string, "%@", wide.get()));
  // Creates the first rendering while the string can still change. The append that follows makes
  // it outdated before the freeze.
  EXPECT_STREQ(QdStringGetCString(string), "?");
  ASSERT_TRUE(QdStringAppendFormat(string, "z"));
  QdAutoRef<QdStringRef> frozen;
  ASSERT_TRUE(QdStringCopyAndRelease(string, &frozen));
  // Confirms that the freeze kept the same record. In a new record there would be no old rendering
  // to go wrong, and the checks below would show nothing.
  ASSERT_EQ(frozen.get(), string);
  EXPECT_FALSE(QdStringIsMutable(frozen));
  EXPECT_STREQ(QdStringGetCString(frozen), "?z");
  uint32_t length = 0;
  EXPECT_STREQ(QdStringGetNativeCharPtrAndLength(frozen, &length), "?z");
  EXPECT_EQ(length, 2u);
}

// The same when the text became native in place before the freeze and is widened after it.
TEST(String, CStringOfAFrozenStringWidenedAgainFollowsItsText) {
  QdStringRef string = nullptr;
  ASSERT_TRUE(QdStringCreateMutable(0, &string));
  auto wide = QdTestString(u"\u4E2D");
  ASSERT_TRUE(QdStringAppendFormat(string, "%@", wide.get()));
  QdValueRetain(string);  // shared, so the lossy text gets a rendering of its own
  EXPECT_STREQ(QdStringGetCString(string), "?");
  QdValueRelease(string);
  // Removes the one character without a native byte, so the "k" appended next leaves text that
  // converts without loss.
  QdStringShrinkAt(string, 0, 1);
  ASSERT_TRUE(QdStringAppendFormat(string, "k"));
  EXPECT_STREQ(QdStringGetCString(string), "k");  // lossless and private: native in place
  QdAutoRef<QdStringRef> frozen;
  ASSERT_TRUE(QdStringCopyAndRelease(string, &frozen));
  // Asking for UTF-16 units widens the frozen string again. From here on a C string request could
  // meet the "?" rendered at the start, and the last check requires "k" instead.
  ASSERT_NE(QdStringGetCharPtr(frozen), nullptr);
  EXPECT_FALSE(QdStringIsNative(frozen));
  EXPECT_STREQ(QdStringGetCString(frozen), "k");
}

TEST(String, NativizeLeavesSharedStringsAlone) {
  auto string = QdTestString(u"\u4E2D");
  QdValueRetain(string);
  // The call reports success although it changes nothing: another holder still expects the UTF-16
  // text, so a true result does not mean that the string is native.
  ASSERT_TRUE(QdStringNativize(string));
  EXPECT_FALSE(QdStringIsNative(string));
  EXPECT_EQ(QdTestUnits(string), u"\u4E2D");
  QdValueRelease(string);
}

TEST(String, ValueCoreOperations) {
  auto native = QdTestString("same");
  QdAutoRef<QdStringRef> wide;
  ASSERT_TRUE(QdStringUnicodeCopy(native, &wide));
  EXPECT_TRUE(QdValueIsEqualTo(native, wide));
  // Equal text must hash alike in both forms, otherwise a lookup by one form would miss an entry
  // stored in the other.
  EXPECT_EQ(QdValueHash(native), QdValueHash(wide));
  auto other = QdTestString("Same");
  EXPECT_FALSE(QdValueIsEqualTo(native, other));

  QdAutoRef<QdStringRef> description;
  ASSERT_TRUE(QdValueCopyDescription(native, &description));
  // The description puts quotes around the text, so it differs from the string's own content.
  EXPECT_EQ(QdTestNativeText(description), "\"same\"");

  QdAutoRef<QdStringRef> mutable_string(MutableOf("m"));
  QdAutoRef<QdStringRef> copy;
  // The general value copy follows the rule of the string copy: a mutable source gives an
  // immutable result.
  ASSERT_TRUE(QdValueCopy(mutable_string, reinterpret_cast<QdValueRef *>(&copy)));
  EXPECT_FALSE(QdStringIsMutable(copy));
  EXPECT_EQ(QdTestNativeText(copy), "m");
}

}  // namespace
