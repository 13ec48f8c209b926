// String editing and transformation: adding, removing and replacing text in both forms with
// the flag upkeep, find and replace, case changes, reversal, normalization, line endings and
// copy on write of edited strings.
#include <gtest/gtest.h>

#include <string>

#include "foundation/foundation.h"
#include "foundation/string.h"

namespace {

// Owns one string reference for the length of a test.
struct Str {
  // The reference that the destructor gives up. It is null until a constructor or a call through
  // out() fills it.
  QdStringRef ref = nullptr;
  Str() = default;
  // Takes over the reference it is given without retaining it, so the caller must not release it
  // as well.
  explicit Str(QdStringRef r) : ref(r) {}
  // A copy would hold the same pointer without a reference of its own, and both destructors would
  // release it.
  Str(const Str &) = delete;
  ~Str() { QdValueRelease(ref); }
  // Lets a creating call write straight into ref. Whatever ref held before is not released here,
  // so use it on a Str that is still empty, as the tests below do.
  QdStringRef *out() { return &ref; }
  operator QdStringRef() const { return ref; }
  QdStringRef operator->() const { return ref; }
};

// Returns a new reference that the caller must release, usually by wrapping it in a Str. The
// length comes from the std::string, so text with a NUL inside is kept whole.
QdStringRef Native(const std::string &text) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &string));
  return string;
}

// Kept in UTF-16 even when every unit has a native form.
QdStringRef Wide(const std::u16string &units) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithChars(units.data(), uint32_t(units.size()), &string));
  // Creation picks the native form whenever it can, so text such as "abc" would arrive as native.
  // It is then replaced by a UTF-16 copy, and the first string is released so that one reference
  // remains to return.
  if (QdStringIsNative(string)) {
    QdStringRef copy = nullptr;
    EXPECT_TRUE(QdStringUnicodeCopy(string, &copy));
    QdValueRelease(string);
    string = copy;
  }
  return string;
}

// Native text when asked for and every unit has a native form, else UTF-16.
QdStringRef Either(const std::u16string &units, bool native) {
  std::string bytes;
  for (char16_t unit : units) {
    char byte;
    // The first unit without a native byte ends the attempt and gives UTF-16, even if native was
    // asked for. "x" followed by U+4E2D is thus wide in every combination of the tests that use
    // this.
    if (!QdUnicodeCharMapToNative(unit, &byte)) return Wide(units);
    bytes += byte;
  }
  return native ? Native(bytes) : Wide(units);
}

// Returns a mutable copy with a reference of its own and leaves the source with the caller. Until
// its first change the copy can go on using the text of the source.
QdStringRef MutableOf(QdStringRef source) {
  QdStringRef copy = nullptr;
  EXPECT_TRUE(QdStringMutableCopy(source, &copy));
  return copy;
}

QdStringRef MutableNative(const std::string &text) {
  // The source is released on return, which leaves the mutable copy as the one holder of the text.
  Str source(Native(text));
  return MutableOf(source);
}

QdStringRef MutableWide(const std::u16string &units) {
  Str source(Wide(units));
  return MutableOf(source);
}

std::u16string Units(QdStringRef string) {
  // The buffer gets its size from the length before the characters are written into it. This works
  // for native text too, as each character reads out as one unit, so tests can compare both forms
  // through this function.
  std::u16string units(QdStringGetLength(string), u'\0');
  QdStringGetChars(string, kQdRangeAll, units.data());
  return units;
}

std::string Bytes(QdStringRef string) {
  // One byte per unit is enough because a native rendering never needs more: a unit without a
  // native form becomes a single question mark.
  std::string chars(QdStringGetLength(string), '\0');
  QdStringGetNativeChars(string, kQdRangeAll, chars.data());
  return chars;
}

uint32_t Flags(QdStringRef string) {
  // A mutable copy may only point to the record that holds its text. The flags are read from that
  // record, which GetDirect finds.
  return QdStringGetDirect(string)->flags;
}

TEST(StringEdit, AppendingANonNativeCharacterWidensNativeText) {
  Str string(MutableNative("abc"));
  ASSERT_TRUE(QdStringAppendCodepoint(string, 0x4E2D));
  EXPECT_FALSE(QdStringIsNative(string));
  EXPECT_FALSE(QdStringCanBeNative(string));
  EXPECT_EQ(Units(string), u"abc\u4E2D");
  // The text is already UTF-16, so the native byte 0xE9 is widened to U+00E9 as it is added. The
  // string does not change back to native for it.
  ASSERT_TRUE(QdStringAppendNativeChar(string, '\xE9'));
  EXPECT_FALSE(QdStringIsNative(string));
  EXPECT_EQ(Units(string), u"abc\u4E2D\u00E9");
  // The terminator follows the text in both forms.
  EXPECT_EQ(QdStringGetDirect(string)->units[5], u'\0');
}

TEST(StringEdit, UnitsWithNativeFormsKeepNativeTextNative) {
  Str string(MutableNative("a"));
  // All three units have native bytes, so the text stays native. "a" grows to "a", euro, U+00E9
  // and "z"; then "<" goes in front, and the two dashes go in at index 1, right behind it.
  const char16_t units[] = {u'\u20AC', u'\u00E9', u'z'};  // euro sign is native byte 0x80
  ASSERT_TRUE(QdStringAppendChars(string, units, 3));
  ASSERT_TRUE(QdStringPrependChar(string, u'<'));
  ASSERT_TRUE(QdStringInsertNativeChars(string, 1, "--", 2));
  EXPECT_TRUE(QdStringIsNative(string));
  EXPECT_EQ(Bytes(string), "<--a\x80\xE9z");
}

TEST(StringEdit, UnicodeTextKeepsOrLosesItsNativeMark) {
  struct Case {
    const char16_t *added;
    bool can_be_native;
  };
  // The two additions differ in whether every unit has a native form. The mark must survive the
  // first one and be lost with the second.
  for (Case c : {Case{u"xy\u00E9", true}, Case{u"x\u4E2D", false}}) {
    Str string(MutableNative("ab"));
    // A pointer to UTF-16 units converts the text in place and marks it can-be-native.
    ASSERT_NE(QdStringGetCharPtr(string), nullptr);
    ASSERT_TRUE(QdStringCanBeNative(string));
    std::u16string added(c.added);
    ASSERT_TRUE(QdStringAppendChars(string, added.data(), uint32_t(added.size())));
    EXPECT_FALSE(QdStringIsNative(string));
    EXPECT_EQ(QdStringCanBeNative(string), c.can_be_native)
        << std::string(added.begin(), added.end());
    EXPECT_EQ(Units(string), u"ab" + added);
    // Changed text must not keep conclusions drawn from the old text, so both the checked flag and
    // the cached number have to be gone.
    EXPECT_EQ(Flags(string) & (kQdStringFlagIsChecked | kQdStringFlagHasNumber), 0u);
  }
  // Once the mark is gone, nothing added brings it back.
  Str string(MutableWide(u"\u4E2D"));
  // The mark is not worked out again from later additions. The text also still contains U+4E2D, so
  // it would be wrong to set it.
  ASSERT_TRUE(QdStringAppendChars(string, u"ab", 2));
  ASSERT_TRUE(QdStringAppendNativeChars(string, "cd", 2));
  EXPECT_FALSE(QdStringCanBeNative(string));
  EXPECT_EQ(Units(string), u"\u4E2Dabcd");
}

TEST(StringEdit, AddingAStringToItself) {
  Str direct(MutableNative("ab"));
  ASSERT_TRUE(QdStringAppendChar(direct, u'c'));  // now direct
  // The string is source and target at once. The length to add must be fixed before the text
  // grows, which gives "abc" twice.
  ASSERT_TRUE(QdStringAppend(direct, direct));
  EXPECT_EQ(Bytes(direct), "abcabc");

  Str wide(MutableWide(u"\u4E2Dx"));
  // The insertion opens its gap in the middle of the text it reads. U+4E2D stays in front, both
  // units go in behind it, and the old "x" ends up last.
  ASSERT_TRUE(QdStringInsert(wide, 1, wide));
  EXPECT_EQ(Units(wide), u"\u4E2D\u4E2Dxx");

  // An indirect string given its own target.
  Str source(Native("pq"));
  Str indirect(MutableOf(source));
  // The copy still uses the record of source when source is passed as the text to add. The edit
  // must give the copy its own text and leave the record as it is, so source still reads "pq".
  ASSERT_TRUE(QdStringPrepend(indirect, source));
  EXPECT_EQ(Bytes(indirect), "pqpq");
  EXPECT_EQ(Bytes(source), "pq");
}

// Adds count characters at chars with one of the three families: 0 appends, 1 prepends, 2
// inserts at index 1.
bool AddNative(int family, QdStringRef string, const char *chars, uint32_t count) {
  if (family == 0) return QdStringAppendNativeChars(string, chars, count);
  if (family == 1) return QdStringPrependNativeChars(string, chars, count);
  return QdStringInsertNativeChars(string, 1, chars, count);
}

// The same three families for UTF-16 units, with the numbering of AddNative.
bool AddUnits(int family, QdStringRef string, const char16_t *units, uint32_t count) {
  if (family == 0) return QdStringAppendChars(string, units, count);
  if (family == 1) return QdStringPrependChars(string, units, count);
  return QdStringInsertChars(string, 1, units, count);
}

// Builds the expected text with std::u16string alone, without the code under test. For family 2,
// "abcd" added to itself gives "a", then "abcd", then "bcd". The text must not be empty for that
// family.
std::u16string Added(int family, const std::u16string &text, const std::u16string &added) {
  if (family == 0) return text + added;
  if (family == 1) return added + text;
  return text.substr(0, 1) + added + text.substr(1);
}

// Turns native bytes into units one by one, so that an expected value for a native addition can be
// compared with the result of Units.
std::u16string Widened(const char *chars, uint32_t count) {
  std::u16string units;
  for (uint32_t i = 0; i < count; ++i) units += QdUnicodeMapFromNative(chars[i]);
  return units;
}

// Characters read from the string's own buffer: the buffer is exactly full, so the first
// addition reallocates it, and an insertion moves the characters it reads.
TEST(StringEdit, AddingCharsFromTheStringsOwnBuffer) {
  for (int family : {0, 1, 2}) {
    SCOPED_TRACE(family);
    Str native(MutableNative("abcd"));
    const char *bytes = QdStringGetNativeCharPtr(native);
    ASSERT_NE(bytes, nullptr);
    // Passes the last three characters of the string's own buffer. If the buffer moves before they
    // are copied, the pointer refers to freed memory.
    ASSERT_TRUE(AddNative(family, native, bytes + 1, 3));
    EXPECT_EQ(Units(native), Added(family, u"abcd", u"bcd"));
    EXPECT_TRUE(QdStringIsNative(native));

    Str wide(MutableWide(u"\u4E2Dbcd"));
    const char16_t *units = QdStringGetCharPtr(wide);
    ASSERT_NE(units, nullptr);
    ASSERT_TRUE(AddUnits(family, wide, units, 4));
    EXPECT_EQ(Units(wide), Added(family, u"\u4E2Dbcd", u"\u4E2Dbcd"));

    // Room to spare: nothing is reallocated, but the gap moves the text being read.
    Str roomy(MutableNative("abcd"));
    // Fourteen characters make the buffer grow, and removing ten of them leaves "abcd" with the
    // room still there. The capacity check makes sure that four more characters fit, because
    // otherwise this would repeat the reallocating case.
    ASSERT_TRUE(QdStringAppendNativeChars(roomy, "0123456789", 10));
    ASSERT_TRUE(QdStringRemove(roomy, QdRangeMake(4, 10)));
    ASSERT_GE(QdStringBufferCapacity(QdStringGetDirect(roomy)), 8u);
    ASSERT_TRUE(AddNative(family, roomy, QdStringGetNativeCharPtr(roomy), 4));
    EXPECT_EQ(Units(roomy), Added(family, u"abcd", u"abcd"));

    // Doubling again and again reads the text the string holds at each step.
    Str doubled(MutableNative("xy"));
    std::u16string expected = u"xy";
    for (int i = 0; i < 6; ++i) {
      // The pointer and the length are fetched again in each round, since the addition before may
      // have moved the buffer. Six doublings take the two characters to 128.
      ASSERT_TRUE(AddNative(family, doubled, QdStringGetNativeCharPtr(doubled),
                            QdStringGetLength(doubled)));
      expected = Added(family, expected, expected);
    }
    EXPECT_EQ(Units(doubled), expected);
  }
}

// Characters read from the record that a mutable copy still shares: the first change makes
// the copy direct and drops the shared record, which may free it and its buffers.
TEST(StringEdit, AddingCharsFromTheSharedRecordOfAMutableCopy) {
  // One kind of shared record: whether it comes from the table of unique values, its text, and the
  // form it must be held in.
  struct Source {
    const char *name;
    bool interned;
    std::u16string text;
    bool wide;
  };
  const Source sources[] = {
      {"interned native", true, u"table key", false},
      {"interned UTF-16", true, u"\u4E2D key", true},
      {"shared native", false, u"plain", false},
      {"shared UTF-16", false, u"\u4E2D plain", true},
  };
  for (int family : {0, 1, 2}) {
    for (const Source &source : sources) {
      SCOPED_TRACE(testing::Message() << source.name << ", family " << family);
      QdStringRef original = source.wide ? Wide(source.text) : Either(source.text, true);
      if (source.interned) {
        QdValueRef unique = nullptr;
        // Interning takes over the reference in original and returns the unique value in its
        // place. The variable must be set to that value, because the old pointer may no longer be
        // valid.
        ASSERT_TRUE(QdValueInterAndRelease(original, &unique));
        original = static_cast<QdStringRef>(unique);
      }
      Str copy(MutableOf(original));
      // Read before the release below, after which original must no longer be used.
      uint32_t length = QdStringGetLength(original);
      if (source.wide) {
        const char16_t *units = QdStringGetCharPtr(original);
        ASSERT_NE(units, nullptr);
        QdValueRelease(original);  // the copy now holds the record alone
        ASSERT_TRUE(AddUnits(family, copy, units, length));
      } else {
        const char *bytes = QdStringGetNativeCharPtr(original);
        ASSERT_NE(bytes, nullptr);
        // From here on the copy alone keeps the record and the bytes alive. The addition must
        // therefore read the bytes before it gives the record up.
        QdValueRelease(original);
        ASSERT_TRUE(AddNative(family, copy, bytes, length));
      }
      EXPECT_EQ(Units(copy), Added(family, source.text, source.text));
    }
  }
}

// The native rendering of UTF-16 text belongs to the record too, and goes with it.
TEST(StringEdit, AddingTheNativeViewOfTheSharedRecord) {
  for (int family : {0, 1, 2}) {
    SCOPED_TRACE(family);
    QdStringRef original = Wide(u"\u4E2Dxy");
    uint32_t count = 0;
    const char *view = QdStringGetNativeCharPtrAndLength(original, &count);
    ASSERT_NE(view, nullptr);
    // The expected text is taken from the view now, while the record exists. After the addition
    // the view may point to freed memory. U+4E2D has no native byte and shows as a question mark.
    std::u16string added = Widened(view, count);
    ASSERT_EQ(added, u"?xy");
    Str copy(MutableOf(original));
    QdValueRelease(original);
    ASSERT_TRUE(AddNative(family, copy, view, count));
    EXPECT_EQ(Units(copy), Added(family, u"\u4E2Dxy", added));
  }
}

TEST(StringEdit, SubstringsAndIndices) {
  Str wxyz(Native("wxyz"));
  Str string(MutableNative("ab"));
  ASSERT_TRUE(QdStringPrependSubstring(string, wxyz, QdRangeMake(1, 2)));
  EXPECT_EQ(Bytes(string), "xyab");
  // A range that runs past the end is cut to the text: from index 3 of "wxyz" only "z" is left of
  // the 100 asked for.
  ASSERT_TRUE(QdStringAppendSubstring(string, wxyz, QdRangeMake(3, 100)));
  EXPECT_EQ(Bytes(string), "xyabz");
  ASSERT_TRUE(QdStringInsertSubstring(string, 2, wxyz, QdRangeMake(9, 1)));  // empty range
  EXPECT_EQ(Bytes(string), "xyabz");
  ASSERT_TRUE(QdStringInsertNativeChar(string, 1000, '!'));  // past the end: appends
  EXPECT_EQ(Bytes(string), "xyabz!");
  // The code point lies above U+FFFF and goes in as a surrogate pair, which takes the length from
  // 6 to 8 and makes the text UTF-16.
  ASSERT_TRUE(QdStringInsertCodepoint(string, 2, 0x1F600));
  EXPECT_EQ(Units(string), u"xy\U0001F600abz!");
  EXPECT_EQ(QdStringGetLength(string), 8u);
}

TEST(StringEdit, RemoveAndSubstring) {
  Str string(MutableNative("abcdef"));
  ASSERT_TRUE(QdStringRemove(string, QdRangeMake(2, 100)));
  EXPECT_EQ(Bytes(string), "ab");
  // A range that starts past the end covers nothing. The call succeeds and the text is unchanged.
  ASSERT_TRUE(QdStringRemove(string, QdRangeMake(5, 1)));
  EXPECT_EQ(Bytes(string), "ab");

  Str kept(MutableNative("abcdef"));
  ASSERT_TRUE(QdStringSubstring(kept, QdRangeMake(1, 3)));
  EXPECT_EQ(Bytes(kept), "bcd");
  // Cutting the text down also has to write a new terminator behind the third character, where "e"
  // stood before.
  EXPECT_EQ(QdStringGetDirect(kept)->native[3], '\0');

  // Removal from UTF-16 text drops the native mark.
  Str wide(MutableNative("xyz"));
  ASSERT_NE(QdStringGetCharPtr(wide), nullptr);
  // The mark goes even though "yz" has a native form throughout, so a missing mark does not prove
  // that a text cannot be native.
  ASSERT_TRUE(QdStringRemove(wide, QdRangeMake(0, 1)));
  EXPECT_EQ(Units(wide), u"yz");
  EXPECT_FALSE(QdStringCanBeNative(wide));
}

TEST(StringEdit, Replace) {
  // The rows cover a longer, an empty and a shorter replacement, a range cut at the end of the
  // text, and an empty range at the end, which acts as an append.
  struct Case {
    QdRange range;
    std::u16string replacement;
    std::u16string expected;
    bool native;
  };
  const Case cases[] = {
      {QdRangeMake(1, 1), u"XYZ", u"aXYZc", true},
      {QdRangeMake(1, 1), u"", u"ac", true},
      {QdRangeMake(0, 2), u"\u00E9", u"\u00E9c", true},
      {QdRangeMake(1, 5), u"\u4E2D", u"a\u4E2D", false},
      {QdRangeMake(3, 0), u"!", u"abc!", true},
  };
  for (const Case &c : cases) {
    Str string(MutableNative("abc"));
    // Replacements other than the empty one are held in UTF-16. The results are still expected to
    // be native when each unit allows it, so the content counts and not the form of the operand.
    Str replacement(c.replacement.empty() ? Native("") : Wide(c.replacement));
    ASSERT_TRUE(QdStringReplace(string, c.range, replacement));
    EXPECT_EQ(Units(string), c.expected);
    EXPECT_EQ(QdStringIsNative(string), c.native);
  }
  Str string(MutableNative("abc"));
  // The middle character gives way to the whole old text: "a", "abc", "c". The replacement must be
  // read as it was before the range was cut out.
  ASSERT_TRUE(QdStringReplace(string, QdRangeMake(1, 1), string));
  EXPECT_EQ(Bytes(string), "aabcc");
}

TEST(StringEdit, Pad) {
  Str string(MutableNative("ab"));
  Str dots(Native(".-"));
  // Inserts three repeats of the two-character pad at index 1, six characters in all. A count of 0
  // below changes nothing, and the index 100 further down is treated as the end of the text.
  ASSERT_TRUE(QdStringPad(string, 1, 3, dots));
  EXPECT_EQ(Bytes(string), "a.-.-.-b");
  ASSERT_TRUE(QdStringPad(string, 0, 0, dots));
  EXPECT_EQ(Bytes(string), "a.-.-.-b");
  Str wide(Wide(u"\u4E2D"));
  ASSERT_TRUE(QdStringPad(string, 100, 2, wide));
  EXPECT_EQ(Units(string), u"a.-.-.-b\u4E2D\u4E2D");
}

TEST(StringEdit, GrowthPastTheLimitFailsAndLeavesTheText) {
  Str string(MutableNative("ab"));
  Str pad(Native("xy"));
  // A pad of two characters repeated 0x40000000 times would be 0x80000000 characters. The call
  // must detect this before it touches the text, so the string still reads "ab" afterwards.
  EXPECT_FALSE(QdStringPad(string, 1, 0x40000000, pad));
  EXPECT_TRUE(QdErrorIsPending());
  QdErrorReset();
  EXPECT_EQ(Bytes(string), "ab");
  // The string still works after the failure, even as its own pad: "a", then "ab", then "b".
  ASSERT_TRUE(QdStringPad(string, 1, 1, string));
  EXPECT_EQ(Bytes(string), "aabb");
}

// Edits that keep the length still drop the cached number of the text.
TEST(StringEdit, EditsDropTheNumberCache) {
  using Edit = bool (*)(QdStringRef);
  const Edit edits[] = {
      [](QdStringRef s) { return QdStringFindAndReplaceChar(s, '1', '7', 0); },
      [](QdStringRef s) { return QdStringFindAndReplace(s, QdSTR("1"), QdSTR("7"), 0); },
      [](QdStringRef s) { return QdStringReplace(s, QdRangeMake(0, 1), QdSTR("7")); },
      [](QdStringRef s) { return QdStringSubstring(s, QdRangeMake(1, 1)); },
      [](QdStringRef s) { return QdStringAppendNativeChar(s, '0'); },
  };
  for (Edit edit : edits) {
    QdStringRef number = Native("12");
    ASSERT_TRUE(QdStringSetNumericValue(number, 12));
    Str string;
    ASSERT_TRUE(QdStringMutableCopyAndRelease(number, string.out()));
    double value;
    // Makes sure that the number came along with the mutable copy. Without this the check after
    // the edit could pass with no cache to drop.
    ASSERT_TRUE(QdStringGetNumericValue(string, &value));
    // Replacing "1" by "7" turns "12" into "72" with the length unchanged, so a cache tied to the
    // length alone would go on answering 12.
    ASSERT_TRUE(edit(string));
    EXPECT_FALSE(QdStringGetNumericValue(string, &value)) << Bytes(string);
  }
}

// Native text appended into room the buffer already has is copied straight in: the text, the
// flags and the dropped number are those of the general edit, and wide text still widens.
TEST(StringEdit, AppendingIntoRoomMatchesTheGeneralEdit) {
  // Two strings go through the same steps: fast is given whole strings and general is given raw
  // characters. They must agree at each step.
  Str fast(MutableNative("ab")), general(MutableNative("ab"));
  // The first additions grow both buffers past their text.
  ASSERT_TRUE(QdStringAppendNativeChars(fast, "cd", 2));
  ASSERT_TRUE(QdStringAppendNativeChars(general, "cd", 2));
  Str shared(Native("pq"));
  // The pieces cover plain native text, the empty string, a mutable string, and a mutable copy
  // that still points to the record of another string.
  Str pieces[] = {Str(Native("xy")), Str(Native("")), Str(MutableNative("1")),
                  Str(MutableOf(shared))};
  for (const Str &piece : pieces) {
    SCOPED_TRACE(Bytes(piece));
    // The number is set again in every round because the previous append may have dropped it. Both
    // strings get the same one, so the comparison below shows whether they treat it alike, for the
    // empty piece too.
    QdStringSetNumericValue(fast, 7);
    QdStringSetNumericValue(general, 7);
    std::string bytes = Bytes(piece);
    ASSERT_TRUE(QdStringAppend(fast, piece));
    ASSERT_TRUE(QdStringAppendNativeChars(general, bytes.data(), uint32_t(bytes.size())));
    EXPECT_EQ(Bytes(fast), Bytes(general));
    EXPECT_EQ(Flags(fast), Flags(general));
    double a = 0, b = 0;
    EXPECT_EQ(QdStringGetNumericValue(fast, &a), QdStringGetNumericValue(general, &b));
  }
  EXPECT_EQ(Bytes(fast), "abcdxy1pq");
  Str wide(Wide(u"\u4E2D"));
  // Room in the buffer is of no use here: U+4E2D forces both strings to UTF-16, and the text, the
  // flags and the form must still agree.
  ASSERT_TRUE(QdStringAppend(fast, wide));
  ASSERT_TRUE(QdStringAppendChars(general, u"\u4E2D", 1));
  EXPECT_EQ(Units(fast), u"abcdxy1pq\u4E2D");
  EXPECT_EQ(Flags(fast), Flags(general));
}

TEST(StringEdit, FindAndReplace) {
  // Matches are taken from the left and do not overlap: "aaaa" with "aa" replaced by "b" gives
  // "bb". An empty pattern matches nothing, so the text stays. In the normalized row two units
  // match a pattern of one, so the length to cut comes from the match and not from the pattern.
  struct Case {
    std::u16string text, pattern, replacement;
    QdStringOptions options;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"aaaa", u"aa", u"b", 0, u"bb"},
      {u"aaa", u"a", u"aa", 0, u"aaaaaa"},  // replaced text is not searched again
      {u"abc", u"", u"x", 0, u"abc"},
      {u"aAa", u"A", u"x", kQdStringOptionCompareCaseless, u"xxx"},
      {u"aAa", u"A", u"x", 0, u"axa"},
      {u"Hello HELLO", u"hello", u"bye", kQdStringOptionCompareCaseless, u"bye bye"},
      {u"one,two", u",", u", ", 0, u"one, two"},
      {u"x\u4E2Dy\u4E2D", u"\u4E2D", u"-", 0, u"x-y-"},
      {u"x\u4E2Dy", u"y", u"\u00E9", 0, u"x\u4E2D\u00E9"},
      {u"ab", u"b", u"\u4E2D", 0, u"a\u4E2D"},
      // A canonically equivalent match may differ in length from the pattern.
      {u"caf\u0065\u0301!", u"\u00E9", u"e", kQdStringOptionCompareNormalized, u"cafe!"},
      {u"\u00C9t\u00E9", u"\u00E9", u"e", kQdStringOptionCompareCaseless, u"ete"},
  };
  // Each case runs with every operand native where its text allows it, and in UTF-16.
  for (const Case &c : cases) {
    // The three low bits of forms choose the form of the text, the pattern and the replacement,
    // which gives the 8 combinations. A bit that asks for native has no effect on an operand that
    // needs UTF-16.
    for (int forms = 0; forms < 8; ++forms) {
      Str string(MutableOf(Str(Either(c.text, forms & 1))));
      Str pattern(Either(c.pattern, forms & 2)), replacement(Either(c.replacement, forms & 4));
      ASSERT_TRUE(QdStringFindAndReplace(string, pattern, replacement, c.options));
      EXPECT_EQ(Units(string), c.expected)
          << std::string(c.text.begin(), c.text.end()) << " forms " << forms;
    }
  }
}

TEST(StringEdit, FindAndReplaceKeepsFormsWherePossible) {
  // A pattern no native text can hold leaves native text as it is.
  Str string(MutableNative("abc"));
  Str han(Wide(u"\u4E2D")), x(Native("x"));
  // U+4E2D cannot occur in native text, so the search can end at once, and there is no reason to
  // widen the text for it.
  ASSERT_TRUE(QdStringFindAndReplace(string, han, x, 0));
  EXPECT_TRUE(QdStringIsNative(string));
  EXPECT_EQ(Bytes(string), "abc");

  // Native pattern and replacement keep native text native.
  Str bb(Native("bb")), b(Native("b"));
  ASSERT_TRUE(QdStringFindAndReplace(string, b, bb, 0));
  EXPECT_TRUE(QdStringIsNative(string));
  EXPECT_EQ(Bytes(string), "abbc");

  // UTF-16 text with a native replacement keeps its native mark; a non-native one drops it.
  Str wide(MutableNative("a-b"));
  ASSERT_NE(QdStringGetCharPtr(wide), nullptr);
  Str dash(Native("-")), plus(Native("+"));
  ASSERT_TRUE(QdStringFindAndReplace(wide, dash, plus, 0));
  EXPECT_TRUE(QdStringCanBeNative(wide));
  // The mark follows the replacement: "+" left it in place above, and U+4E2D takes it away.
  ASSERT_TRUE(QdStringFindAndReplace(wide, plus, han, 0));
  EXPECT_FALSE(QdStringCanBeNative(wide));
  EXPECT_EQ(Units(wide), u"a\u4E2Db");
}

TEST(StringEdit, FindAndReplaceRebuildsLongText) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "ab";
  Str string(MutableNative(text));
  Str pattern(Native("b")), replacement(Native("[bb]"));
  // Each pair grows from 2 to 5 characters, so 6000 become 15000. The text has to move to larger
  // room, with the terminator written behind the last of them.
  ASSERT_TRUE(QdStringFindAndReplace(string, pattern, replacement, 0));
  std::string expected;
  for (int i = 0; i < 3000; ++i) expected += "a[bb]";
  EXPECT_EQ(Bytes(string), expected);
  EXPECT_EQ(QdStringGetDirect(string)->native[expected.size()], '\0');
  // The string is still a working mutable string.
  ASSERT_TRUE(QdStringAppendNativeChar(string, '.'));
  EXPECT_EQ(Bytes(string), expected + ".");
}

TEST(StringEdit, FindAndReplaceChar) {
  Str string(MutableNative("a.b.c"));
  ASSERT_TRUE(QdStringFindAndReplaceChar(string, '.', '/', 0));
  EXPECT_EQ(Bytes(string), "a/b/c");
  EXPECT_TRUE(QdStringIsNative(string));
  ASSERT_TRUE(QdStringFindAndReplaceChar(string, 0x4E2D, 'x', 0));  // cannot occur
  EXPECT_EQ(Bytes(string), "a/b/c");
  ASSERT_TRUE(QdStringFindAndReplaceChar(string, '/', 0x4E2D, 0));
  EXPECT_EQ(Units(string), u"a\u4E2Db\u4E2Dc");
  // The arguments are code points, so a single unit may be replaced by a surrogate pair. Each of
  // the two replacements makes the text one unit longer.
  ASSERT_TRUE(QdStringFindAndReplaceChar(string, 0x4E2D, 0x1F600, 0));
  EXPECT_EQ(Units(string), u"a\U0001F600b\U0001F600c");
  ASSERT_TRUE(QdStringFindAndReplaceChar(string, 'B', 'x', kQdStringOptionCompareCaseless));
  EXPECT_EQ(Units(string), u"a\U0001F600x\U0001F600c");
}

TEST(StringEdit, Fold) {
  Str string(MutableNative("ABC\xC9"));
  // Exact comparison ignores no differences, so folding for it leaves the text alone. Only the
  // caseless option below lowers the letters, the accented one included.
  ASSERT_TRUE(QdStringFold(string, kQdStringOptionCompareExact));
  EXPECT_EQ(Bytes(string), "ABC\xC9");
  ASSERT_TRUE(QdStringFold(string, kQdStringOptionCompareCaseless));
  EXPECT_EQ(Bytes(string), "abc\xE9");

  // Native text folds as its UTF-16 form does: the micro sign folds to Greek mu, which makes
  // the text UTF-16; the other native letters fold within the code page.
  Str micro(MutableNative("\xB5\x8A\x9F"));
  ASSERT_TRUE(QdStringFold(micro, kQdStringOptionCompareCaseless));
  EXPECT_FALSE(QdStringIsNative(micro));
  EXPECT_EQ(Units(micro), u"\u03BC\u0161\u00FF");
  Str latin(MutableNative("\x8A\x9F\xDF"));
  ASSERT_TRUE(QdStringFold(latin, kQdStringOptionCompareCaseless));
  EXPECT_TRUE(QdStringIsNative(latin));
  EXPECT_EQ(Bytes(latin), "\x9A\xFF\xDF");

  Str wide(MutableWide(u"\u0391BC\U00010400"));
  // Folding works on code points: the surrogate pair of U+10400 becomes that of U+10428, which a
  // mapping of single units would miss.
  ASSERT_TRUE(QdStringFold(wide, kQdStringOptionCompareCaselessNormalized));
  EXPECT_EQ(Units(wide), u"\u03B1bc\U00010428");
}

TEST(StringEdit, NativeCaseTables) {
  struct Case {
    const char *text;
    const char *lower;
    const char *upper;
  };
  const Case cases[] = {
      {"\xFF", "\xFF", "\x9F"},  // ÿ and Ÿ
      {"\xDF", "\xDF", "\xDF"},  // ß has no native partner
      {"\xB5\xD7\xF7", "\xB5\xD7\xF7", "\xB5\xD7\xF7"},
      {"\x8A\x9A\xC0\xE0", "\x9A\x9A\xE0\xE0", "\x8A\x8A\xC0\xC0"},
      {"Mixed 1", "mixed 1", "MIXED 1"},
  };
  for (const Case &c : cases) {
    // Case changes work in place, so each direction needs a string of its own made from the same
    // text.
    Str lower(MutableNative(c.text)), upper(MutableNative(c.text));
    ASSERT_TRUE(QdStringLowercase(lower, nullptr));
    // The lowercase call above passes a null locale and this one the default locale; both are
    // accepted.
    ASSERT_TRUE(QdStringUppercase(upper, kQdDefaultLocale));
    EXPECT_EQ(Bytes(lower), c.lower);
    EXPECT_EQ(Bytes(upper), c.upper);
    EXPECT_TRUE(QdStringIsNative(upper));
  }
}

TEST(StringEdit, UnicodeCaseMapping) {
  Str string(MutableWide(u"stra\u00DFe \u4E2D"));
  // The sharp s becomes two letters, so the text grows from 8 units to 9. Lowering it again gives
  // "strasse", because the mapping cannot tell that "SS" was once a single letter.
  ASSERT_TRUE(QdStringUppercase(string, nullptr));
  EXPECT_EQ(Units(string), u"STRASSE \u4E2D");
  ASSERT_TRUE(QdStringLowercase(string, nullptr));
  EXPECT_EQ(Units(string), u"strasse \u4E2D");

  // UTF-16 text marked can-be-native is checked again: the uppercase of U+00B5 is U+039C.
  Str micro(MutableNative("\xB5m"));
  ASSERT_NE(QdStringGetCharPtr(micro), nullptr);
  ASSERT_TRUE(QdStringCanBeNative(micro));
  ASSERT_TRUE(QdStringUppercase(micro, nullptr));
  EXPECT_EQ(Units(micro), u"\u039CM");
  EXPECT_FALSE(QdStringCanBeNative(micro));

  Str plain(MutableNative("ab"));
  ASSERT_NE(QdStringGetCharPtr(plain), nullptr);
  ASSERT_TRUE(QdStringUppercase(plain, nullptr));
  EXPECT_EQ(Units(plain), u"AB");
  // Here the uppercase letters are native as well, so the mark has to survive the new check.
  EXPECT_TRUE(QdStringCanBeNative(plain));
}

TEST(StringEdit, CopyReversed) {
  // Reversal moves clusters and not units. "e" and its combining accent keep their order, and so
  // do the two halves of a surrogate pair; reversing by unit would tear them apart.
  struct Case {
    std::u16string text, expected;
  };
  const Case cases[] = {
      {u"e\u0301x", u"xe\u0301"},
      {u"a\U0001F600b", u"b\U0001F600a"},
      {u"\u4E2Dab", u"ba\u4E2D"},
      // A carriage return and a line feed are two clusters.
      {u"\r\n\u4E2D", u"\u4E2D\n\r"},
      {u"\r\nx", u"x\n\r"},
  };
  for (const Case &c : cases) {
    Str source(Wide(c.text));
    Str reversed;
    ASSERT_TRUE(QdStringCopyReversed(source, reversed.out()));
    EXPECT_EQ(Units(reversed), c.expected);
    EXPECT_FALSE(QdStringIsMutable(reversed));
    EXPECT_EQ(Units(source), c.text);
  }
  Str native(MutableNative("abc"));
  Str reversed;
  ASSERT_TRUE(QdStringCopyReversed(native, reversed.out()));
  EXPECT_EQ(Bytes(reversed), "cba");
  EXPECT_TRUE(QdStringIsNative(reversed));
  EXPECT_FALSE(QdStringIsMutable(reversed));
  EXPECT_EQ(Bytes(native), "abc");

  Str one(Native("z")), same;
  ASSERT_TRUE(QdStringCopyReversed(one, same.out()));
  // Reversing one character changes nothing, so the same string comes back. The result counts as a
  // reference of its own, which is why both holders can release it.
  EXPECT_EQ(same.ref, one.ref);
}

TEST(StringEdit, NormalizedCopies) {
  Str e_acute(Native("\xE9"));
  Str nfd;
  // The result has to be UTF-16, because the combining accent U+0301 has no native form. Composing
  // it again below gives one character that has such a form, and the string is native once more.
  ASSERT_TRUE(QdStringNormalizedCopyNFD(e_acute, nfd.out()));
  EXPECT_EQ(Units(nfd), u"e\u0301");
  EXPECT_FALSE(QdStringIsNative(nfd));
  Str nfc;
  ASSERT_TRUE(QdStringNormalizedCopyNFC(nfd, nfc.out()));
  EXPECT_TRUE(QdStringIsNative(nfc));
  EXPECT_EQ(Bytes(nfc), "\xE9");

  Str ellipsis(Native("\x85")), nfkc, nfkd;
  // Compatibility normalization replaces a character by the plainer text it stands for. Native
  // byte 0x85 is the ellipsis and becomes three full stops; the ligature below becomes "fi".
  ASSERT_TRUE(QdStringNormalizedCopyNFKC(ellipsis, nfkc.out()));
  EXPECT_EQ(Bytes(nfkc), "...");
  Str ligature(Wide(u"\uFB01\u00C5")), decomposed;
  ASSERT_TRUE(QdStringNormalizedCopyNFKD(ligature, decomposed.out()));
  EXPECT_EQ(Units(decomposed), u"fiA\u030A");

  // Native NFC is the string itself.
  Str same;
  ASSERT_TRUE(QdStringNormalizedCopyNFC(e_acute, same.out()));
  EXPECT_EQ(same.ref, e_acute.ref);
}

TEST(StringEdit, DecomposingNativeTextLeavesItsNativePointerValid) {
  Str string(Native("caf\xE9"));
  // Taken before the normalization and read again after it. The pointer leads into the string's
  // own buffer, so the test fails if decomposing widens the source itself instead of working on
  // separate text.
  const char *chars = QdStringGetNativeCharPtr(string);
  ASSERT_NE(chars, nullptr);
  Str nfd;
  ASSERT_TRUE(QdStringNormalizedCopyNFD(string, nfd.out()));
  EXPECT_EQ(Units(nfd), u"cafe\u0301");
  EXPECT_TRUE(QdStringIsNative(string));
  EXPECT_EQ(std::string(chars), "caf\xE9");
}

TEST(StringEdit, NormalizeLineEndings) {
  // The source column is the style of the first line ending in the text: CR for a text with "\r"
  // before "\r\n". Text without one reports LF, and the separators U+2028 and U+2029 do not count
  // as endings. They are converted only if their option is set, the line separator to U+000B and
  // the paragraph separator to the target style.
  struct Case {
    std::u16string text;
    QdStringLineEndingStyle target;
    uint32_t options;
    std::u16string expected;
    QdStringLineEndingStyle source;
  };
  const Case cases[] = {
      {u"a\r\nb\rc", kQdStringLineEndingStyleLF, 0, u"a\nb\nc", kQdStringLineEndingStyleCRLF},
      {u"a\nb\r", kQdStringLineEndingStyleCRLF, 0, u"a\r\nb\r\n", kQdStringLineEndingStyleLF},
      {u"a\rb\r\n", kQdStringLineEndingStyleLF, 0, u"a\nb\n", kQdStringLineEndingStyleCR},
      {u"a\rb", kQdStringLineEndingStyleLF, 0, u"a\nb", kQdStringLineEndingStyleCR},
      {u"ab", kQdStringLineEndingStyleCR, 0, u"ab", kQdStringLineEndingStyleLF},
      {u"a\nb", kQdStringLineEndingStyleCR, 0, u"a\rb", kQdStringLineEndingStyleLF},
      {u"a\u2028b\u2029c", kQdStringLineEndingStyleLF, 0, u"a\u2028b\u2029c",
       kQdStringLineEndingStyleLF},
      {u"a\u2028b\u2029c", kQdStringLineEndingStyleLF, kQdStringLineEndingOptionLineSeparators,
       u"a\u000Bb\u2029c", kQdStringLineEndingStyleLF},
      {u"a\u2028b\u2029c", kQdStringLineEndingStyleCRLF,
       kQdStringLineEndingOptionLineSeparators | kQdStringLineEndingOptionParagraphSeparators,
       u"a\u000Bb\r\nc", kQdStringLineEndingStyleLF},
  };
  for (const Case &c : cases) {
    Str source;
    ASSERT_TRUE(QdStringCreateWithChars(c.text.data(), uint32_t(c.text.size()), source.out()));
    Str result;
    // A start value that matches none of the expected styles, so a call that forgets to write the
    // output is noticed.
    QdStringLineEndingStyle style = 99;
    ASSERT_TRUE(QdStringNormalizeLineEndings(source, c.target, c.options, result.out(), &style));
    EXPECT_EQ(Units(result), c.expected);
    EXPECT_EQ(style, c.source);
    EXPECT_FALSE(QdStringIsMutable(result));
    EXPECT_EQ(Units(source), c.text);
  }
}

// Each edit of a mutable string that an immutable copy shares leaves the copy as it was.
TEST(StringEdit, EditsCopyOnWrite) {
  using Edit = bool (*)(QdStringRef);
  const Edit edits[] = {
      [](QdStringRef s) { return QdStringAppendNativeChars(s, "xy", 2); },
      [](QdStringRef s) { return QdStringPrependCodepoint(s, 0x4E2D); },
      [](QdStringRef s) { return QdStringRemove(s, QdRangeMake(0, 2)); },
      [](QdStringRef s) { return QdStringSubstring(s, QdRangeMake(1, 1)); },
      [](QdStringRef s) { return QdStringReplace(s, QdRangeMake(0, 1), kQdCommaString); },
      [](QdStringRef s) { return QdStringPad(s, 1, 2, kQdTabString); },
      [](QdStringRef s) { return QdStringFindAndReplace(s, QdSTR("B"), QdSTR("bb"), 0); },
      [](QdStringRef s) { return QdStringFindAndReplace(s, QdSTR("a"), QdSTR("Z"), 0); },
      [](QdStringRef s) { return QdStringFindAndReplaceChar(s, 'c', 'C', 0); },
      [](QdStringRef s) { return QdStringFold(s, kQdStringOptionCompareCaseless); },
      [](QdStringRef s) { return QdStringUppercase(s, nullptr); },
  };
  for (bool wide : {false, true}) {
    for (Edit edit : edits) {
      Str string(wide ? MutableWide(u"aBc\u00E9") : MutableNative("aBc\xE9"));
      // The first append gives the string text of its own. The copy below then shares that text,
      // which the edit has to detach from before it writes.
      ASSERT_TRUE(QdStringAppendNativeChar(string, 'd'));  // make it direct
      Str copy;
      ASSERT_TRUE(QdStringCopy(string, copy.out()));
      ASSERT_TRUE(edit(string));
      EXPECT_EQ(Units(copy), u"aBc\u00E9d");
      // Each edit must really change the text, for otherwise an unchanged copy would prove
      // nothing.
      EXPECT_NE(Units(string), u"aBc\u00E9d");
      EXPECT_FALSE(QdStringIsMutable(copy));
    }
  }
}

}  // namespace

namespace {

// A long text read (copied) between appends takes its buffer back each time, room included, so
// the loop neither copies nor regrows it; a copy still held sees none of the later appends.
TEST(StringEdit, ALongTextReadBetweenAppendsKeepsItsBuffer) {
  for (bool wide : {false, true}) {
    const std::u16string start(5000, u'a');
    Str string(MutableOf(Str(wide ? Wide(start) : Native(std::string(5000, 'a')))));
    ASSERT_TRUE(QdStringAppendNativeChar(string, 'b'));  // direct, with room
    // Taken after the first append, because that one may move the text. From here on the address
    // has to stay the same.
    const char *buffer = string->native;
    for (int i = 0; i < 50; ++i) {
      Str copy;
      ASSERT_TRUE(QdStringCopy(string, copy.out()));
      EXPECT_EQ(QdStringGetLength(copy), 5001u + i);
      EXPECT_FALSE(QdStringIsMutable(copy));
      // The copy is released by hand before the append, so the string is the only holder again and
      // can take its buffer back. The pointer is then set to null, as the destructor of copy would
      // otherwise release the same reference again.
      QdValueRelease(copy.ref);
      copy.ref = nullptr;
      ASSERT_TRUE(QdStringAppendNativeChar(string, 'c'));
    }
    EXPECT_EQ(string->native, buffer);
    // This copy is still alive when the next append comes, so the string may not write into the
    // shared text. The copy stays at 5000 + 1 + 50 = 5051 characters, and the string goes on to
    // 5053.
    Str held;
    ASSERT_TRUE(QdStringCopy(string, held.out()));
    ASSERT_TRUE(QdStringAppendNativeChars(string, "zz", 2));
    EXPECT_EQ(QdStringGetLength(held), 5051u);
    EXPECT_EQ(QdStringGetLength(string), 5053u);
    EXPECT_EQ(Units(held), start + u"b" + std::u16string(50, u'c'));
    EXPECT_EQ(Units(string), start + u"b" + std::u16string(50, u'c') + u"zz");
  }
}

}  // namespace
