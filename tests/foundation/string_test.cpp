// String values: forms, copies and copy on write, the number cache, element access, growth
// and the native pointers of shared and interned strings.
#include <gtest/gtest.h>

#include <string>

#include "foundation/foundation.h"
#include "foundation/string.h"

namespace {

// Owns one string reference for the length of a test.
struct Str {
  QdStringRef ref = nullptr;
  Str() = default;
  explicit Str(QdStringRef r) : ref(r) {}
  Str(const Str &) = delete;
  ~Str() { QdValueRelease(ref); }
  QdStringRef *out() { return &ref; }
  operator QdStringRef() const { return ref; }
  QdStringRef operator->() const { return ref; }
};

QdStringRef Native(const char *text) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithCString(text, &string));
  return string;
}

QdStringRef Wide(const std::u16string &units) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithChars(units.data(), uint32_t(units.size()), &string));
  return string;
}

// A string's text as UTF-16, read without changing its form.
std::u16string Units(QdStringRef string) {
  std::u16string units(QdStringGetLength(string), u'\0');
  QdStringGetChars(string, kQdRangeAll, units.data());
  return units;
}

std::string NativeText(QdStringRef string) {
  std::string chars(QdStringGetLength(string), '\0');
  QdStringGetNativeChars(string, kQdRangeAll, chars.data());
  return chars;
}

QdStringRef MutableOf(const char *text) {
  Str source(Native(text));
  QdStringRef copy = nullptr;
  EXPECT_TRUE(QdStringMutableCopySubstring(source, kQdRangeAll, &copy));
  return copy;
}

TEST(String, Constants) {
  EXPECT_TRUE(QdStringIsEmpty(kQdEmptyString));
  EXPECT_TRUE(QdStringIsEmpty(nullptr));
  EXPECT_EQ(NativeText(kQdTrueString), "true");
  EXPECT_EQ(NativeText(kQdFalseString), "false");
  EXPECT_EQ(NativeText(kQdMixedString), "mixed");
  EXPECT_EQ(NativeText(kQdCommaString), ",");
  EXPECT_EQ(NativeText(kQdLineEndString), "\n");
  EXPECT_EQ(NativeText(kQdTabString), "\t");
  EXPECT_EQ(NativeText(kQdNulString), std::string(1, '\0'));
  for (QdStringRef constant : {kQdEmptyString, kQdTrueString, kQdNulString}) {
    EXPECT_TRUE(QdStringIsNative(constant));
    EXPECT_FALSE(QdStringIsMutable(constant));
  }
}

TEST(String, InternedConstantsAreShared) {
  QdStringRef first = QdSTR("shared constant");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(QdSTR("shared constant"), first);
  EXPECT_TRUE(QdValueIsUnique(first));
  EXPECT_EQ(NativeText(first), "shared constant");
}

TEST(String, CreationPrefersNativeText) {
  Str native(Wide(u"A\u00E9\u20AC"));
  EXPECT_TRUE(QdStringIsNative(native));
  EXPECT_STREQ(QdStringGetNativeCharPtr(native), "A\xE9\x80");

  Str wide(Wide(u"A\u00E9\u4E2D"));
  EXPECT_FALSE(QdStringIsNative(wide));
  EXPECT_EQ(QdStringGetLength(wide), 3u);
  EXPECT_EQ(QdStringGetNativeCharPtr(wide), nullptr);
  EXPECT_FALSE(QdStringCanBeNative(wide));
}

TEST(String, CopyingAMutableStringSharesItsText) {
  Str mutable_string(MutableOf("abc"));
  Str first, second;
  ASSERT_TRUE(QdStringCopy(mutable_string, first.out()));
  ASSERT_TRUE(QdStringCopy(mutable_string, second.out()));
  EXPECT_EQ(first.ref, second.ref);
  EXPECT_FALSE(QdStringIsMutable(first));
  EXPECT_TRUE(QdStringIsMutable(mutable_string));

  // A change copies the text back; the copies keep the old text.
  ASSERT_TRUE(QdStringAppendFormat(mutable_string, "%s", "def"));
  EXPECT_EQ(NativeText(mutable_string), "abcdef");
  EXPECT_EQ(NativeText(first), "abc");
  Str third;
  ASSERT_TRUE(QdStringCopy(mutable_string, third.out()));
  EXPECT_NE(third.ref, first.ref);
  EXPECT_EQ(NativeText(third), "abcdef");
}

TEST(String, MutableCopyOfAnImmutableStringLeavesItAlone) {
  Str original(Native("base"));
  Str copy;
  ASSERT_TRUE(QdStringMutableCopy(original, copy.out()));
  EXPECT_TRUE(QdStringIsMutable(copy));
  EXPECT_EQ(NativeText(copy), "base");
  ASSERT_TRUE(QdStringAppendFormat(copy, "%d", 42));
  EXPECT_EQ(NativeText(copy), "base42");
  EXPECT_EQ(NativeText(original), "base");
}

TEST(String, CopyAndReleaseFreezesAStringHeldAlone) {
  QdStringRef string = MutableOf("frozen");
  QdStringRef frozen = nullptr;
  ASSERT_TRUE(QdStringCopyAndRelease(string, &frozen));
  Str owner(frozen);
  EXPECT_EQ(frozen, string);
  EXPECT_FALSE(QdStringIsMutable(frozen));
  EXPECT_EQ(frozen->capacity, 0u);
  EXPECT_EQ(NativeText(frozen), "frozen");

  // A shared mutable string is frozen into a new record instead.
  Str shared(MutableOf("shared"));
  QdValueRetain(shared);
  QdStringRef copy = nullptr;
  ASSERT_TRUE(QdStringCopyAndRelease(shared, &copy));
  Str copy_owner(copy);
  EXPECT_NE(copy, shared.ref);
  EXPECT_TRUE(QdStringIsMutable(shared));
  EXPECT_EQ(QdValueGetRetainCount(shared), 1u);
  EXPECT_EQ(NativeText(copy), "shared");
}

TEST(String, MutableCopyAndReleaseWorksInPlaceOnlyForAPrivateString) {
  QdStringRef string = Native("own");
  QdStringRef mutable_string = nullptr;
  ASSERT_TRUE(QdStringMutableCopyAndRelease(string, &mutable_string));
  Str owner(mutable_string);
  EXPECT_EQ(mutable_string, string);
  EXPECT_TRUE(QdStringIsMutable(mutable_string));

  // An interned string held alone stays immutable and in the table.
  QdValueRef unique = nullptr;
  ASSERT_TRUE(QdValueInterAndRelease(Native("interned alone"), &unique));
  ASSERT_EQ(QdValueGetRetainCount(unique), 1u);
  QdStringRef edited = nullptr;
  ASSERT_TRUE(QdStringMutableCopyAndRelease(static_cast<QdStringRef>(unique), &edited));
  Str edited_owner(edited);
  EXPECT_NE(static_cast<QdValueRef>(edited), unique);
  ASSERT_TRUE(QdStringAppendFormat(edited, "!"));
  Str again;
  ASSERT_TRUE(QdValueInterAndRelease(Native("interned alone"),
                                     reinterpret_cast<QdValueRef *>(again.out())));
  EXPECT_EQ(NativeText(again), "interned alone");
}

TEST(String, EditingACopyOfAnInternedStringLeavesTheTableSound) {
  QdValueRef unique = nullptr;
  ASSERT_TRUE(QdValueInterAndRelease(Native("table key"), &unique));
  Str mutable_string;
  ASSERT_TRUE(QdStringMutableCopy(static_cast<QdStringRef>(unique), mutable_string.out()));
  QdValueRelease(unique);  // the mutable string now holds the interned record alone
  ASSERT_TRUE(QdStringAppendFormat(mutable_string, " changed"));
  EXPECT_EQ(NativeText(mutable_string), "table key changed");
  Str fresh;
  ASSERT_TRUE(
      QdValueInterAndRelease(Native("table key"), reinterpret_cast<QdValueRef *>(fresh.out())));
  EXPECT_EQ(NativeText(fresh), "table key");
}

TEST(String, NumericCache) {
  Str immutable(Native("12.5"));
  double value = 0;
  EXPECT_FALSE(QdStringGetNumericValue(immutable, &value));
  EXPECT_TRUE(QdStringSetNumericValue(immutable, 12.5));
  EXPECT_TRUE(QdStringGetNumericValue(immutable, &value));
  EXPECT_EQ(value, 12.5);

  Str mutable_string(MutableOf("7"));
  EXPECT_FALSE(QdStringSetNumericValue(mutable_string, 7));
  EXPECT_FALSE(QdStringGetNumericValue(mutable_string, &value));

  // A change of a mutable string's text drops a number it took over.
  Str from_cached;
  ASSERT_TRUE(QdStringMutableCopy(immutable, from_cached.out()));
  EXPECT_TRUE(QdStringGetNumericValue(from_cached, &value));
  ASSERT_TRUE(QdStringAppendFormat(from_cached, "0"));
  EXPECT_FALSE(QdStringGetNumericValue(from_cached, &value));
}

TEST(String, IsInteger) {
  struct Case {
    const char *text;
    bool integer;
  } cases[] = {{"0", true},    {"-0", true}, {"10", true}, {"-123", true}, {"01", false},
               {"007", false}, {"-", false}, {"", false},  {"+1", false},  {"1a", false},
               {"-01", false}, {"9", true},  {" 1", false}};
  for (const Case &c : cases) {
    Str string(Native(c.text));
    EXPECT_EQ(QdStringIsInteger(string), c.integer) << c.text;
  }
  Str wide(Wide(u"12\u4E2D"));
  EXPECT_FALSE(QdStringIsInteger(wide));
}

TEST(String, ElementAccess) {
  Str native(Native("a\x80z"));
  EXPECT_EQ(QdStringGetCharAtIndex(native, 1), u'\u20AC');
  EXPECT_EQ(QdStringGetCodepointAtIndex(native, 1), 0x20ACu);
  EXPECT_EQ(QdStringGetNativeCharAtIndex(native, 1), char(0x80));

  Str wide(Wide(u"x\U0001F600\xD800y\u4E2D"));
  EXPECT_EQ(QdStringGetCodepointAtIndex(wide, 1), 0x1F600u);
  EXPECT_EQ(QdStringGetCodepointAtIndex(wide, 2), 0xDE00u);  // a low surrogate stands alone
  EXPECT_EQ(QdStringGetCodepointAtIndex(wide, 3), 0xD800u);  // a lone high surrogate too
  EXPECT_EQ(QdStringGetNativeCharAtIndex(wide, 5), '?');
  EXPECT_EQ(QdStringGetCharAtIndex(wide, 5), u'\u4E2D');

  char16_t units[8];
  EXPECT_EQ(QdStringGetChars(wide, QdRangeMake(4, 100), units), 2u);
  EXPECT_EQ(std::u16string(units, 2), u"y\u4E2D");
  char chars[8];
  EXPECT_EQ(QdStringGetNativeChars(wide, QdRangeMake(3, 3), chars), 3u);
  EXPECT_EQ(std::string(chars, 3), "?y?");
  EXPECT_EQ(QdStringGetNativeChars(native, QdRangeMake(9, 2), chars), 0u);
}

TEST(String, RangeClamping) {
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
  Str text(Native("abcdefgh"));
  Str tail, past, whole;
  ASSERT_TRUE(QdStringCopySubstring(text, QdRangeMake(5, 10), tail.out()));
  EXPECT_EQ(NativeText(tail), "fgh");
  ASSERT_TRUE(QdStringCopySubstring(text, QdRangeMake(9, 2), past.out()));
  EXPECT_EQ(past.ref, kQdEmptyString);
  ASSERT_TRUE(QdStringCopySubstring(text, QdRangeMake(0, 100), whole.out()));
  EXPECT_EQ(whole.ref, text.ref);
}

TEST(String, SubstringsKeepTheSourceForm) {
  Str wide(Wide(u"ab\u4E2D"));
  Str head;
  ASSERT_TRUE(QdStringCopySubstring(wide, QdRangeMake(0, 2), head.out()));
  EXPECT_FALSE(QdStringIsNative(head));
  EXPECT_EQ(Units(head), u"ab");

  Str editable;
  ASSERT_TRUE(QdStringMutableCopySubstring(wide, QdRangeMake(1, 2), editable.out()));
  EXPECT_TRUE(QdStringIsMutable(editable));
  EXPECT_FALSE(QdStringIsNative(editable));
  EXPECT_EQ(Units(editable), u"b\u4E2D");
  EXPECT_GE(editable->capacity, 3u);
}

TEST(String, FormCopies) {
  Str native(Native("caf\xE9"));
  Str wide, back;
  ASSERT_TRUE(QdStringUnicodeCopy(native, wide.out()));
  EXPECT_FALSE(QdStringIsNative(wide));
  EXPECT_TRUE(QdStringCanBeNative(wide));
  EXPECT_EQ(Units(wide), u"caf\u00E9");
  ASSERT_TRUE(QdStringNativeCopy(wide, back.out()));
  EXPECT_TRUE(QdStringIsNative(back));
  EXPECT_EQ(NativeText(back), "caf\xE9");
  EXPECT_FALSE(QdStringIsNative(wide));  // the source keeps its form

  Str lossy(Wide(u"e\u0301x\u4E2D"));
  Str narrowed;
  ASSERT_TRUE(QdStringNativeCopy(lossy, narrowed.out()));
  EXPECT_EQ(NativeText(narrowed), "\xE9x?");
  EXPECT_EQ(Units(lossy), u"e\u0301x\u4E2D");
}

TEST(String, MakingNativeInPlace) {
  struct Case {
    std::u16string units;
    std::string native;
  } cases[] = {{u"e\u0301x", "\xE9x"},
               {u"\u4E2D", "?"},
               {u"\U0001F600!", "?!"},
               {u"a\r\n\u4E2D", "a\r\n?"},
               {u"a\u0301\u0308b", "?b"}};  // a cluster with no single native character
  for (const Case &c : cases) {
    QdStringRef string = Wide(c.units);
    ASSERT_TRUE(QdStringNativize(string));
    EXPECT_TRUE(QdStringIsNative(string));
    EXPECT_EQ(NativeText(string), c.native);
    QdValueRelease(string);
  }
}

TEST(String, MakingUnicodeInPlace) {
  Str string(Native("\x80x"));
  const char16_t *units = QdStringGetCharPtr(string);
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(std::u16string(units), u"\u20ACx");
  EXPECT_FALSE(QdStringIsNative(string));
  EXPECT_TRUE(QdStringCanBeNative(string));
  EXPECT_TRUE(QdStringIsTrivial(string));
}

TEST(String, CharacterCheck) {
  Str pair(Wide(u"a\U0001F600"));
  EXPECT_FALSE(QdStringIsBasic(pair));
  EXPECT_FALSE(QdStringIsTrivial(pair));
  Str combining(Wide(u"e\u0301"));
  EXPECT_FALSE(QdStringIsTrivial(combining));
  Str native(Native("\r\n"));
  EXPECT_TRUE(QdStringIsTrivial(native));
  EXPECT_TRUE(QdStringIsBasic(native));
}

TEST(String, MutableBuffersGrowGeometrically) {
  Str string;
  ASSERT_TRUE(QdStringCreateMutable(0, string.out()));
  EXPECT_EQ(string->capacity, 63u);
  ASSERT_TRUE(QdStringExpandAt(string, 0, 1));
  EXPECT_EQ(string->capacity, 63u);
  ASSERT_TRUE(QdStringExpandAt(string, 1, 63));
  EXPECT_EQ(string->length, 64u);
  EXPECT_EQ(string->capacity, 127u);
  ASSERT_TRUE(QdStringExpandAt(string, 0, 1000));
  EXPECT_EQ(string->capacity, 2047u);
  EXPECT_EQ(string->native[string->length], '\0');

  EXPECT_FALSE(QdStringExpandAt(string, 0, 0x7FFFFFFF));
  EXPECT_TRUE(QdErrorIsPending());
  QdErrorReset();
  EXPECT_FALSE(QdStringExpandAt(string, 0, 0x7FFFFFFE));
  EXPECT_TRUE(QdErrorIsPending());
  QdErrorReset();
  EXPECT_EQ(string->length, 1064u);
}

TEST(String, ExpandAndShrinkMoveTheTail) {
  Str string(MutableOf("abcd"));
  ASSERT_TRUE(QdStringResolveIndirect(string));
  ASSERT_TRUE(QdStringExpandAt(string, 2, 2));
  string->native[2] = 'X';
  string->native[3] = 'Y';
  EXPECT_STREQ(string->native, "abXYcd");
  QdStringShrinkAt(string, 1, 3);
  EXPECT_STREQ(string->native, "acd");
  EXPECT_EQ(string->length, 3u);
}

// The native pointers must not change text that others see.
TEST(String, CStringOfSharedLossyTextLeavesTheStringAlone) {
  Str string(Wide(u"a\u4E2Db"));
  QdValueRetain(string);  // a second holder
  const char *chars = QdStringGetCString(string);
  ASSERT_NE(chars, nullptr);
  EXPECT_STREQ(chars, "a?b");
  EXPECT_FALSE(QdStringIsNative(string));
  EXPECT_EQ(Units(string), u"a\u4E2Db");
  uint32_t length = 0;
  EXPECT_EQ(QdStringGetNativeCharPtrAndLength(string, &length), chars);
  EXPECT_EQ(length, 3u);
  QdValueRelease(string);
}

TEST(String, CStringOfAPrivateLossyStringKeepsItsText) {
  Str string(Wide(u"x\U0001F600"));
  EXPECT_STREQ(QdStringGetCString(string), "x?");
  EXPECT_EQ(Units(string), u"x\U0001F600");
}

TEST(String, CStringOfAnInternedStringKeepsItsFormAndEntry) {
  Str wide;
  Str source(Native("interned text"));
  ASSERT_TRUE(QdStringUnicodeCopy(source, wide.out()));
  QdValueRef unique = nullptr;
  ASSERT_TRUE(QdValueInter(wide, &unique));
  Str unique_owner(static_cast<QdStringRef>(unique));
  EXPECT_STREQ(QdStringGetCString(static_cast<QdStringRef>(unique)), "interned text");
  EXPECT_FALSE(QdStringIsNative(static_cast<QdStringRef>(unique)));
  QdValueRef again = nullptr;
  ASSERT_TRUE(QdValueInter(source, &again));
  EXPECT_EQ(again, unique);
  QdValueRelease(again);
}

TEST(String, CStringOfAPrivateLosslessStringConvertsInPlace) {
  Str source(Native("plain"));
  Str wide;
  ASSERT_TRUE(QdStringUnicodeCopy(source, wide.out()));
  ASSERT_FALSE(QdStringIsNative(wide));
  EXPECT_STREQ(QdStringGetCString(wide), "plain");
  EXPECT_TRUE(QdStringIsNative(wide));
  EXPECT_EQ(QdStringGetCString(nullptr), nullptr);
}

TEST(String, CStringOfAMutableStringFollowsItsText) {
  Str string;
  ASSERT_TRUE(QdStringCreateMutable(0, string.out()));
  ASSERT_TRUE(QdStringAppendFormat(string, "%@", QdSTR("k")));
  Str wide(Wide(u"\u4E2D"));
  ASSERT_TRUE(QdStringAppendFormat(string, "%@", wide.ref));
  QdValueRetain(string);
  EXPECT_STREQ(QdStringGetCString(string), "k?");
  const char *before = QdStringGetCString(string);
  EXPECT_EQ(QdStringGetCString(string), before);  // unchanged text keeps its buffer
  ASSERT_TRUE(QdStringAppendFormat(string, "z"));
  EXPECT_STREQ(QdStringGetCString(string), "k?z");
  QdValueRelease(string);
}

// A rendering made while the string was mutable must not outlive a change once the string is
// frozen in place.
TEST(String, CStringAfterFreezingInPlaceFollowsTheLastText) {
  QdStringRef string = nullptr;
  ASSERT_TRUE(QdStringCreateMutable(0, &string));
  Str wide(Wide(u"\u4E2D"));
  ASSERT_TRUE(QdStringAppendFormat(string, "%@", wide.ref));
  EXPECT_STREQ(QdStringGetCString(string), "?");
  ASSERT_TRUE(QdStringAppendFormat(string, "z"));
  Str frozen;
  ASSERT_TRUE(QdStringCopyAndRelease(string, frozen.out()));
  ASSERT_EQ(frozen.ref, string);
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
  Str wide(Wide(u"\u4E2D"));
  ASSERT_TRUE(QdStringAppendFormat(string, "%@", wide.ref));
  QdValueRetain(string);  // shared, so the lossy text gets a rendering of its own
  EXPECT_STREQ(QdStringGetCString(string), "?");
  QdValueRelease(string);
  QdStringShrinkAt(string, 0, 1);
  ASSERT_TRUE(QdStringAppendFormat(string, "k"));
  EXPECT_STREQ(QdStringGetCString(string), "k");  // lossless and private: native in place
  Str frozen;
  ASSERT_TRUE(QdStringCopyAndRelease(string, frozen.out()));
  ASSERT_NE(QdStringGetCharPtr(frozen), nullptr);
  EXPECT_FALSE(QdStringIsNative(frozen));
  EXPECT_STREQ(QdStringGetCString(frozen), "k");
}

TEST(String, NativizeLeavesSharedStringsAlone) {
  Str string(Wide(u"\u4E2D"));
  QdValueRetain(string);
  ASSERT_TRUE(QdStringNativize(string));
  EXPECT_FALSE(QdStringIsNative(string));
  EXPECT_EQ(Units(string), u"\u4E2D");
  QdValueRelease(string);
}

TEST(String, ValueCoreOperations) {
  Str native(Native("same"));
  Str wide;
  ASSERT_TRUE(QdStringUnicodeCopy(native, wide.out()));
  EXPECT_TRUE(QdValueIsEqualTo(native, wide));
  EXPECT_EQ(QdValueHash(native), QdValueHash(wide));
  Str other(Native("Same"));
  EXPECT_FALSE(QdValueIsEqualTo(native, other));

  Str description;
  ASSERT_TRUE(QdValueCopyDescription(native, description.out()));
  EXPECT_EQ(NativeText(description), "\"same\"");

  Str mutable_string(MutableOf("m"));
  Str copy;
  ASSERT_TRUE(QdValueCopy(mutable_string, reinterpret_cast<QdValueRef *>(copy.out())));
  EXPECT_FALSE(QdStringIsMutable(copy));
  EXPECT_EQ(NativeText(copy), "m");
}

}  // namespace
