// Names: uniqueness by exact text, caseless groups and their search keys, integer names, the
// table's growth and shrinking, and names as values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "foundation/name.h"

namespace {

// Hands the caller a reference to release. If creation fails the test is marked as failed and null
// comes back, since EXPECT does not stop the helper.
QdNameRef MakeName(const char *text) {
  QdNameRef name = nullptr;
  EXPECT_TRUE(QdNameCreateWithNativeChars(text, uint32_t(strlen(text)), &name));
  return name;
}

QdStringRef MakeString(const char *text) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithCString(text, &string));
  return string;
}

// Asking for the string has an effect on names that hold only an integer or raw characters: their
// string is made then. Tests of the state before that must do their lookups before calling this.
bool TextIs(QdNameRef name, const char *text) {
  return QdStringIsEqualToCString(QdNameGetString(name), text, kQdStringOptionCompareExact);
}

TEST(NameTest, CaseVariantsAreDistinctNamesWithOneSearchKey) {
  // Order matters here: the first name made of a caseless group becomes the search key of the
  // later ones, so "Foo" must come before its variants, and no other variant may be alive already.
  QdNameRef first = MakeName("Foo");
  QdNameRef lower = MakeName("foo");
  QdNameRef upper = MakeName("FOO");
  ASSERT_NE(first, lower);
  ASSERT_NE(first, upper);
  ASSERT_NE(lower, upper);
  for (QdNameRef name : {first, lower, upper}) {
    // The key answers with itself, so callers need no special case for it.
    EXPECT_EQ(QdNameGetCaselessSearchKey(name), first);
    EXPECT_EQ(QdValueGetTypeCode(name), kQdValueTypeCodeName);
  }
  QdNameRef names[] = {first, lower, upper};
  // All nine ordered pairs are tried, so each comparison is checked in both directions and of a
  // name with itself.
  for (QdNameRef a : names) {
    for (QdNameRef b : names) {
      EXPECT_TRUE(QdNameIsEqualToCaseless(a, b));
      EXPECT_TRUE(QdNameIsEqualTo(a, b, kQdStringOptionCompareCaselessNormalized));
      EXPECT_TRUE(QdNameIsEqualTo(a, b, kQdStringOptionCompareCaseless));
      EXPECT_EQ(QdNameIsEqualTo(a, b, kQdStringOptionCompareExact), a == b);
      EXPECT_EQ(QdNameIsEqualTo(a, b, kQdStringOptionCompareNormalized), a == b);
      // Names are unique, so the generic equality is identity; hashes are caseless.
      EXPECT_EQ(QdValueIsEqualTo(a, b), a == b);
      EXPECT_EQ(QdValueHash(a), QdValueHash(b));
    }
  }
  QdStringRef probe = MakeString("fOO");
  // No name "fOO" exists; the lookup gives the group's key and makes nothing. The result is not
  // released, as a lookup adds no reference.
  EXPECT_EQ(QdNameLookupCaseless(probe), first);
  QdValueRelease(probe);
  QdValueRelease(upper);
  QdValueRelease(lower);
  QdValueRelease(first);
}

TEST(NameTest, SameTextGivesSameRecord) {
  QdNameRef once = MakeName("twice made");
  // The count is compared with an earlier reading rather than a fixed number, so the check rests
  // only on what the second creation adds.
  uint32_t count = QdValueGetRetainCount(once);
  QdNameRef again = MakeName("twice made");
  EXPECT_EQ(once, again);
  EXPECT_EQ(QdValueGetRetainCount(once), count + 1);
  // Every creation path reaches the same record.
  const char16_t units[] = u"twice made";
  QdNameRef from_units = nullptr;
  ASSERT_TRUE(QdNameCreateWithChars(units, 10, &from_units));
  EXPECT_EQ(from_units, once);
  QdStringRef string = MakeString("twice made");
  QdNameRef from_string = nullptr;
  // This call takes over the caller's reference to the string, even though the name already
  // exists, so the string is not released here.
  ASSERT_TRUE(QdNameCreateAndRelease(string, &from_string));
  EXPECT_EQ(from_string, once);
  // All four variables point to one record, but each creation gave its own reference, so four
  // releases are due.
  for (QdNameRef name : {from_string, from_units, again, once}) QdValueRelease(name);
}

TEST(NameTest, NameKeepsItsOwnImmutableText) {
  QdStringRef mutable_text = nullptr;
  ASSERT_TRUE(QdStringCreateMutable(0, &mutable_text));
  ASSERT_TRUE(QdStringAppendFormat(mutable_text, "%s", "builder text"));
  QdNameRef name = nullptr;
  ASSERT_TRUE(QdNameCreate(mutable_text, &name));
  // Changing the source after the name is made would show up in the name if it shared the mutable
  // string instead of holding its own text.
  ASSERT_TRUE(QdStringAppendFormat(mutable_text, "%s", " changed"));
  EXPECT_TRUE(TextIs(name, "builder text"));
  EXPECT_FALSE(QdStringIsMutable(QdNameGetString(name)));
  QdStringRef description = nullptr;
  ASSERT_TRUE(QdValueCopyDescription(name, &description));
  EXPECT_TRUE(QdStringIsEqualToCString(description, "builder text", kQdStringOptionCompareExact));
  QdValueRelease(description);
  QdValueRelease(name);
  QdValueRelease(mutable_text);
}

TEST(NameTest, UnicodeTextGroupsCaselessly) {
  const char16_t upper[] = u"\u0394\u0395\u039b\u03a4\u0391";  // Greek capitals
  const char16_t lower[] = u"\u03b4\u03b5\u03bb\u03c4\u03b1";
  QdNameRef a = nullptr, b = nullptr;
  ASSERT_TRUE(QdNameCreateWithChars(upper, 5, &a));
  ASSERT_TRUE(QdNameCreateWithChars(lower, 5, &b));
  EXPECT_NE(a, b);
  // The capitals were made first, so they are the key of the small letters.
  EXPECT_EQ(QdNameGetCaselessSearchKey(b), a);
  // Native text and decomposed UTF-16 text of the same word fall in one group.
  QdNameRef native = MakeName("Caf\xe9");
  // A plain E followed by a combining acute accent: five units against the four native bytes of
  // the other spelling. Grouping therefore cannot compare lengths or single units; both forms have
  // to be normalised and case-folded first.
  const char16_t decomposed[] = u"CAFE\u0301";
  QdNameRef composed_later = nullptr;
  ASSERT_TRUE(QdNameCreateWithChars(decomposed, 5, &composed_later));
  EXPECT_NE(native, composed_later);
  EXPECT_EQ(QdNameGetCaselessSearchKey(composed_later), native);
  QdValueRelease(composed_later);
  QdValueRelease(native);
  QdValueRelease(b);
  QdValueRelease(a);
}

TEST(NameTest, ReleasingMembersKeepsTheGroupConsistent) {
  QdNameRef key = MakeName("Grouped");
  QdNameRef middle = MakeName("grouped");
  // With this one the key has three references: the caller's own and one for each of the two other
  // members.
  QdNameRef last = MakeName("GROUPED");
  // Each member holds its key.
  EXPECT_EQ(QdValueGetRetainCount(key), 3u);

  // Takes out a member made between two others. Its hold on the key goes with it, from 3 to 2, and
  // the member made after it must stay reachable.
  QdValueRelease(middle);
  EXPECT_EQ(QdValueGetRetainCount(key), 2u);
  QdNameRef remade = MakeName("grouped");
  EXPECT_EQ(QdNameGetCaselessSearchKey(remade), key);
  EXPECT_TRUE(TextIs(remade, "grouped"));
  // Finds the existing record and adds a reference to it, which the next line gives back. The
  // check fails if removing the middle member had cut this one off.
  EXPECT_EQ(MakeName("GROUPED"), last);
  QdValueRelease(last);

  // The key outlives the caller's reference while members live.
  QdValueRelease(key);
  // The two references left are those of "GROUPED" and the remade "grouped".
  EXPECT_EQ(QdValueGetRetainCount(key), 2u);
  // A key that only its members keep alive is still found by its exact text, and the caller gets a
  // fresh reference, given back just below.
  EXPECT_EQ(MakeName("Grouped"), key);
  QdValueRelease(key);
  QdStringRef probe = MakeString("gRoUpEd");
  EXPECT_EQ(QdNameLookupCaseless(probe), key);

  // From here the two members hold the last references to the key, so the second of these releases
  // also ends the key.
  QdValueRelease(last);
  QdValueRelease(remade);
  // The last member went and took the key with it: the group is gone.
  EXPECT_EQ(QdNameLookupCaseless(probe), nullptr);
  QdNameRef fresh = MakeName("GROUPED");
  // With the old group gone, the first name made starts a new group and is its own key, although
  // "GROUPED" was an ordinary member before.
  EXPECT_EQ(QdNameGetCaselessSearchKey(fresh), fresh);
  EXPECT_EQ(QdNameLookupCaseless(probe), fresh);
  QdValueRelease(fresh);
  QdValueRelease(probe);
}

TEST(NameTest, SharedNamesAndEmptyText) {
  EXPECT_TRUE(TextIs(kQdEmptyName, ""));
  EXPECT_TRUE(TextIs(kQdTrueName, "true"));
  EXPECT_TRUE(TextIs(kQdFalseName, "false"));
  EXPECT_TRUE(QdNameIsEmpty(kQdEmptyName));
  EXPECT_FALSE(QdNameIsEmpty(kQdTrueName));
  QdNameRef empty = nullptr;
  // Empty text leads to the shared empty name, and creation still gives a reference that must be
  // released.
  ASSERT_TRUE(QdNameCreate(kQdEmptyString, &empty));
  EXPECT_EQ(empty, kQdEmptyName);
  QdValueRelease(empty);
  QdNameRef upper_true = MakeName("TRUE");
  EXPECT_NE(upper_true, kQdTrueName);
  // The shared name exists before the test makes its variant, so "TRUE" joins its group as a
  // member.
  EXPECT_EQ(QdNameGetCaselessSearchKey(upper_true), kQdTrueName);
  QdValueRelease(upper_true);
}

TEST(NameTest, IndexNames) {
  // The values cover the steps where the number of digits changes and both ends of the range.
  // INT32_MIN is the special one: its magnitude, 2147483648, does not fit in an int32_t, so it
  // cannot simply be negated and written.
  struct Case {
    int32_t index;
    const char *text;
  } cases[] = {{-7, "-7"},
               {0, "0"},
               {9, "9"},
               {10, "10"},
               {99, "99"},
               {100, "100"},
               {12345, "12345"},
               {INT32_MAX, "2147483647"},
               {INT32_MIN, "-2147483648"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    QdNameRef name = nullptr;
    ASSERT_TRUE(QdNameCreateWithIndex(c.index, &name));
    EXPECT_TRUE(TextIs(name, c.text));
    // The index name and the name of the same text are one record.
    QdNameRef by_text = MakeName(c.text);
    EXPECT_EQ(by_text, name);
    EXPECT_EQ(QdNameLookupIndex(c.index), name);
    QdValueRelease(by_text);
    QdValueRelease(name);
  }
}

// A name made from an integer holds no text until asked; it is still found from its text,
// caselessly, and compared by text under the other options, before and after that.
TEST(NameTest, IndexNamesAreFoundByTextBeforeTheirTextIsMade) {
  // Takes 0, small values of both signs and the two neighbours 2^20 - 1 and 2^20.
  for (int32_t index : {0, 31, 1048575, 1048576, -31}) {
    std::string text = std::to_string(index);
    SCOPED_TRACE(text);
    QdNameRef name = nullptr;
    ASSERT_TRUE(QdNameCreateWithIndex(index, &name));
    QdStringRef probe = MakeString(text.c_str());
    // The order of the steps is the point: lookup and creation by text come before anything asks
    // the name for its string.
    EXPECT_EQ(QdNameLookupCaseless(probe), name);
    QdNameRef by_text = nullptr;
    ASSERT_TRUE(QdNameCreate(probe, &by_text));
    EXPECT_EQ(by_text, name);
    QdValueRelease(by_text);
    // A text such as "31x" begins with the digits of the index but is another name, so the
    // comparison has to look at the whole text.
    QdNameRef other = MakeName((text + "x").c_str());
    EXPECT_FALSE(QdNameIsEqualTo(name, other, kQdStringOptionCompareNormalized));
    QdValueRelease(other);
    QdStringRef description = nullptr;
    ASSERT_TRUE(QdValueCopyDescription(name, &description));
    EXPECT_TRUE(QdStringIsEqualTo(description, probe, kQdStringOptionCompareExact));
    QdValueRelease(description);
    EXPECT_TRUE(TextIs(name, text.c_str()));
    // Repeats the first lookup now that the string exists; the name must still be found under the
    // same text.
    EXPECT_EQ(QdNameLookupCaseless(probe), name);
    QdValueRelease(probe);
    QdValueRelease(name);
    // Once the last reference is gone, the index must lead to nothing rather than to the destroyed
    // record.
    EXPECT_EQ(QdNameLookupIndex(index), nullptr);
  }
}

// A name made from native characters keeps them in its record until its string is asked for;
// it is found by strings of its text exactly and caselessly, and groups with case variants,
// before and after that. The long text is held as a string from the start.
TEST(NameTest, NamesMadeFromCharactersAreFoundBeforeTheirStringIsMade) {
  // The spellings differ only in case. The second pair has letters outside ASCII, so folding only
  // A to Z would not group it, and the last two have 63 and 80 characters.
  struct Case {
    std::string text, upper;
  } cases[] = {{"mixedCase", "MIXEDCASE"},
               {"\xE9t\xE9", "\xC9T\xC9"},
               {std::string(63, 'q'), std::string(63, 'Q')},
               {std::string(80, 'q'), std::string(80, 'Q')}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.size());
    QdNameRef name = nullptr;
    ASSERT_TRUE(QdNameCreateWithNativeChars(c.text.data(), uint32_t(c.text.size()), &name));
    QdStringRef exact = nullptr;
    ASSERT_TRUE(QdStringCreateWithNativeChars(c.text.data(), uint32_t(c.text.size()), &exact));
    QdStringRef upper = nullptr;
    ASSERT_TRUE(QdStringCreateWithNativeChars(c.upper.data(), uint32_t(c.upper.size()), &upper));
    // Looks up the other spelling while the name has not been asked for its string, so the match
    // has to work from the characters in the record.
    EXPECT_EQ(QdNameLookupCaseless(upper), name);
    QdNameRef by_string = nullptr;
    ASSERT_TRUE(QdNameCreate(exact, &by_string));
    EXPECT_EQ(by_string, name);
    QdNameRef variant = nullptr;
    ASSERT_TRUE(QdNameCreateWithNativeChars(c.upper.data(), uint32_t(c.upper.size()), &variant));
    EXPECT_NE(variant, name);
    EXPECT_EQ(QdNameGetCaselessSearchKey(variant), name);
    EXPECT_TRUE(QdNameIsEqualTo(variant, name, kQdStringOptionCompareCaseless));
    QdStringRef description = nullptr;
    ASSERT_TRUE(QdValueCopyDescription(variant, &description));
    // Checks that the variant kept its own capitals and did not take over the text of its key.
    EXPECT_TRUE(QdStringIsEqualTo(description, upper, kQdStringOptionCompareExact));
    QdValueRelease(description);
    EXPECT_TRUE(QdStringIsEqualTo(QdNameGetString(name), exact, kQdStringOptionCompareExact));
    QdValueRelease(variant);
    QdValueRelease(by_string);
    QdValueRelease(name);
    // The variant held the name as its key and was released first, so the last release of the name
    // ends the group, and even its exact text finds nothing.
    EXPECT_EQ(QdNameLookupCaseless(exact), nullptr);
    QdValueRelease(upper);
    QdValueRelease(exact);
  }
}

TEST(NameTest, LookupIndexFindsOnlyExistingNames) {
  // Needs that no live name has this text. A lookup that finds nothing returns null and creates no
  // name.
  EXPECT_EQ(QdNameLookupIndex(424242), nullptr);
  QdNameRef name = MakeName("424242");
  EXPECT_EQ(QdNameLookupIndex(424242), name);
  QdNameRef again = nullptr;
  ASSERT_TRUE(QdNameCreateWithIndex(424242, &again));
  EXPECT_EQ(again, name);
  QdValueRelease(again);
  QdValueRelease(name);
  EXPECT_EQ(QdNameLookupIndex(424242), nullptr);
}

// Index names are found however the name of their text was made, texts that merely look like
// numbers are not index names, and a destroyed index name is never found again.
TEST(NameTest, IndexLookupFollowsNamesMadeFromText) {
  struct Case {
    const char *text;
    int32_t index;
    // True only for the text the integer itself would be written as. "042", "-0", "+5" and "00"
    // read as 42, 0, 5 and 0, but their names are not those of "42", "0" and "5".
    bool is_index_text;
  } cases[] = {
      {"7", 7, true},     {"0", 0, true},   {"1048575", 1048575, true}, {"1048576", 1048576, true},
      {"042", 42, false}, {"-0", 0, false}, {"+5", 5, false},           {"00", 0, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // Widens byte by byte, which is enough because the texts are plain ASCII.
    std::u16string wide(c.text, c.text + strlen(c.text));
    // Runs each text through both creation paths, native characters and UTF-16 units, since either
    // one may make the first name of an index.
    for (bool unicode : {false, true}) {
      QdNameRef name = nullptr;
      if (unicode) {
        ASSERT_TRUE(QdNameCreateWithChars(wide.data(), uint32_t(wide.size()), &name));
      } else {
        name = MakeName(c.text);
      }
      // For "042" the lookup of 42 gives null, which differs from the name, so one comparison
      // serves both kinds of case.
      EXPECT_EQ(QdNameLookupIndex(c.index) == name, c.is_index_text);
      QdNameRef by_index = nullptr;
      ASSERT_TRUE(QdNameCreateWithIndex(c.index, &by_index));
      // For a text like "042" this makes a second name, "42"; for "7" it returns the record that
      // already exists.
      EXPECT_EQ(by_index == name, c.is_index_text);
      QdValueRelease(by_index);
      QdValueRelease(name);
      EXPECT_EQ(QdNameLookupIndex(c.index), nullptr);
    }
    // Makes the index name again after its earlier record was destroyed; the lookup must give the
    // new record.
    QdNameRef again = nullptr;
    ASSERT_TRUE(QdNameCreateWithIndex(c.index, &again));
    EXPECT_EQ(QdNameLookupIndex(c.index), again);
    QdValueRelease(again);
  }
}

TEST(NameTest, ConstantNamesAreSharedAndNeverReleasedByCallers) {
  QdNameRef constant = QdNAME("constant name text");
  ASSERT_NE(constant, nullptr);
  uint32_t count = QdValueGetRetainCount(constant);
  // Using the constant again gives the same record and adds no reference, so there is nothing for
  // the caller to release.
  EXPECT_EQ(QdNAME("constant name text"), constant);
  EXPECT_EQ(QdValueGetRetainCount(constant), count);
  // A name made elsewhere and released there does not take the constant with it.
  QdNameRef made = MakeName("constant name text");
  EXPECT_EQ(made, constant);
  QdValueRelease(made);
  EXPECT_TRUE(TextIs(QdNAME("constant name text"), "constant name text"));
}

TEST(NameTest, TableDoublesWhenFullAndHalvesWhenSparse) {
  // Both numbers are read at run time, because the shared names and any constants still alive
  // already take up groups.
  uint32_t capacity = QdNameTableGetCapacity();
  uint32_t groups = QdNameTableGetGroupCount();
  ASSERT_GE(capacity, 1024u);
  ASSERT_LE(groups, capacity);
  std::vector<QdNameRef> names;
  // The table fills by caseless groups, not by names. With a capacity of 1024 and 10 groups
  // present, 1014 new texts, each a group of its own, fill it exactly.
  uint32_t to_fill = capacity - groups;
  for (uint32_t i = 0; i < to_fill; i++) {
    names.push_back(MakeName(("fill group " + std::to_string(i)).c_str()));
  }
  // An exactly full table has not grown yet; it is the next group that doubles it.
  EXPECT_EQ(QdNameTableGetCapacity(), capacity);
  names.push_back(MakeName("one group too many"));
  EXPECT_EQ(QdNameTableGetCapacity(), capacity * 2);
  // Every name is still found after the redistribution.
  for (uint32_t i = 0; i < to_fill; i++) {
    // Probes in capitals, so the names must be found by their caseless hash in the doubled table
    // and not just by exact text.
    QdStringRef probe = MakeString(("FILL GROUP " + std::to_string(i)).c_str());
    EXPECT_EQ(QdNameLookupCaseless(probe), names[i]);
    QdValueRelease(probe);
  }
  // A member linked before the shrink stays behind its key after it.
  QdNameRef member = MakeName("FILL GROUP 0");
  // Releases from the back and keeps names[0], whose group also has the extra member, so that one
  // group with two names lives through the shrink.
  while (names.size() > 1) {
    QdValueRelease(names.back());
    names.pop_back();
  }
  // Only one group more than at the start is left, and the table must be back at its first
  // capacity, no lower.
  EXPECT_EQ(QdNameTableGetCapacity(), capacity);
  EXPECT_GE(QdNameTableGetCapacity(), 1024u);
  QdStringRef probe = MakeString("fill group 0");
  EXPECT_EQ(QdNameLookupCaseless(probe), names[0]);
  EXPECT_EQ(QdNameGetCaselessSearchKey(member), names[0]);
  QdValueRelease(probe);
  QdValueRelease(member);
  QdValueRelease(names[0]);
}

}  // namespace
