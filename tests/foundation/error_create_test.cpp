// Error types and the creation of errors: the core error types, message templates, the
// information built from key and value pairs, and the throwers.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "foundation/foundation.h"
#include "tests/support/value_text.h"

namespace {

// The caller owns the returned name and gives it back with QdValueRelease. The length passed
// excludes the terminating zero. If creation fails, the failure is recorded but the test goes on.
QdNameRef MakeName(const char *text) {
  QdNameRef name = nullptr;
  EXPECT_TRUE(QdNameCreateWithNativeChars(text, static_cast<uint32_t>(strlen(text)), &name));
  return name;
}

// Like MakeName, hands the caller a reference to release.
QdStringRef MakeString(const char *text) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithCString(text, &string));
  return string;
}

// Gives null both when the error has no information and when the key is absent, so a check against
// null does not tell the two apart. The callers only compare the result and do not release it, so
// it should be used while the error is alive.
QdValueRef InfoValue(QdErrorRef error, const char *key) {
  QdArrayRef info = QdErrorGetInfo(error);
  if (info == nullptr) return nullptr;
  QdNameRef name = MakeName(key);
  QdValueRef value = nullptr;
  bool found = QdArrayFetchValue(info, true, name, &value);
  // The name serves this lookup only, so it is released before the return, whether or not the key
  // was found.
  QdValueRelease(name);
  return found ? value : nullptr;
}

class ErrorCreateTest : public testing::Test {
 protected:
  // An error left pending by earlier code would distort the checks on the pending slot, so the
  // test stops here and its body does not run.
  void SetUp() override { ASSERT_FALSE(QdErrorIsPending()); }
  // Some tests end with an error still pending, such as the out-of-memory one in CoreErrorTypes.
  // Clearing it lets the next SetUp pass.
  void TearDown() override { QdErrorReset(); }
};

TEST_F(ErrorCreateTest, CoreErrorTypes) {
  struct Case {
    QdTypeInfoRef type;
    const char *name;
    const char *message_template;
  };
  const Case cases[] = {
      {kQdOutOfMemoryErrorTypeInfo, "zortavel.lang.OutOfMemoryError", "out of memory"},
      {kQdGenericErrorTypeInfo, "zortavel.lang.GenericError", "%{reason}"},
      {kQdUnboundTypeErrorTypeInfo, "zortavel.lang.UnboundTypeError",
       "attempt to use unbound named type %{type}"},
      {kQdUnimplementedErrorTypeInfo, "zortavel.lang.UnimplementedError", "%{reason}"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.type, nullptr);
    ASSERT_TRUE(QdTypeInfoIsNamed(c.type));
    EXPECT_EQ(QdTestText(QdNameGetString(QdNamedTypeInfoGetName(c.type))), c.name);
    // The error check goes to the type bound to the name, while the domain and the message
    // template below are read through the named type itself.
    EXPECT_TRUE(QdTypeInfoIsError(QdNamedTypeInfoGetBoundTypeInfo(c.type)));
    EXPECT_EQ(QdTestText(QdNameGetString(QdErrorTypeInfoGetDomain(c.type))), "runtime");
    EXPECT_EQ(QdTestText(QdErrorTypeInfoGetMessage(c.type)), c.message_template);
  }
  // The pre-made out-of-memory error carries its type.
  QdErrorThrowOutOfMemory();
  // Peek leaves the error pending and the test does not release the result; TearDown clears the
  // slot.
  QdErrorRef error = QdErrorPeek();
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(QdValueGetTypeInfo(error), kQdOutOfMemoryErrorTypeInfo);
  EXPECT_EQ(QdTestText(QdErrorGetMessage(error)), "out of memory");
  EXPECT_EQ(QdTestText(QdNameGetString(QdErrorGetDomain(error))), "runtime");
  EXPECT_EQ(QdErrorGetInfo(error), nullptr);
}

TEST_F(ErrorCreateTest, MessageTemplates) {
  struct Case {
    const char *message_template;
    const char *path;  // the value of the "path" pair, or null for none
    const char *message;
  };
  // The rows fix the template rules. "%%" gives one percent sign, and a percent sign before any
  // other character but "{" stays as it is. Keys ignore case, so "%{PATH}%{path}" with "b" gives
  // "bb", and unknown or empty keys give nothing. A "%{" at the very end stays, but an unclosed
  // "%{abc" loses its opening and keeps "abc". Scanning runs left to right, so "%%{path}" uses up
  // "%%" first and leaves "{path}" as plain text.
  const Case cases[] = {
      {"100%% sure", nullptr, "100% sure"},
      {"50%", nullptr, "50%"},
      {"ends in %{", nullptr, "ends in %{"},
      {"%x and %", nullptr, "%x and %"},
      {"%{path}", "a.txt", "a.txt"},
      {"%{path}", nullptr, ""},
      {"open '%{Path}' failed", "a.txt", "open 'a.txt' failed"},
      {"%{PATH}%{path}", "b", "bb"},
      {"%{other} here", "a.txt", " here"},
      {"size %{abc", nullptr, "size abc"},
      {"%{}", "a.txt", ""},
      {"%%{path}", "a.txt", "%{path}"},
      {"", "a.txt", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message_template);
    QdStringRef message_template = MakeString(c.message_template);
    QdStringRef path = c.path == nullptr ? nullptr : MakeString(c.path);
    QdErrorRef error = nullptr;
    // A null key ends the list of pairs. A null value does not: it only drops its own pair, which
    // is how the rows without a path get an empty placeholder.
    ASSERT_TRUE(QdErrorCreateWithMessageS(&error, kQdGenericErrorTypeInfo, message_template, "path",
                                          path, static_cast<const char *>(nullptr)));
    EXPECT_EQ(QdTestText(QdErrorGetMessage(error)), c.message);
    EXPECT_EQ(QdErrorGetDepth(error), 0u);
    QdValueRelease(error);
    // For rows without a path this passes null, so QdValueRelease has to accept it.
    QdValueRelease(path);
    QdValueRelease(message_template);
  }
}

TEST_F(ErrorCreateTest, WithoutInformationPlaceholdersAreEmpty) {
  QdStringRef message_template = MakeString("[%{path}] 100%%");
  QdErrorRef error = nullptr;
  // No information is given here, yet the template is still processed: the placeholder vanishes
  // and "%%" becomes a single percent sign.
  ASSERT_TRUE(QdErrorCreateWithMessage(kQdGenericErrorTypeInfo, message_template, nullptr, &error));
  EXPECT_EQ(QdTestText(QdErrorGetMessage(error)), "[] 100%");
  EXPECT_EQ(QdErrorGetInfo(error), nullptr);
  QdValueRelease(error);
  QdValueRelease(message_template);
}

TEST_F(ErrorCreateTest, PairsBuildTheInformation) {
  QdStringRef first = MakeString("first");
  QdStringRef second = MakeString("second");
  QdErrorRef error = nullptr;
  // Four pairs leave two entries: "skipped" has a null value and is left out, and the second
  // "reason" takes the place of the first. The pair after the null value still counts.
  ASSERT_TRUE(QdErrorCreateS(&error, kQdGenericErrorTypeInfo, "reason", first, "skipped",
                             static_cast<QdValueRef>(nullptr), "reason", second, "kind",
                             kQdNumberTypeInfo, static_cast<const char *>(nullptr)));
  QdArrayRef info = QdErrorGetInfo(error);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(QdArrayGetCount(info), 2u);
  EXPECT_EQ(InfoValue(error, "reason"), second);  // the later pair replaces the earlier
  EXPECT_EQ(InfoValue(error, "skipped"), nullptr);
  // A type is itself a value, so it can be stored in the information like a string.
  EXPECT_EQ(InfoValue(error, "kind"), kQdNumberTypeInfo);
  EXPECT_EQ(QdTestText(QdErrorGetMessage(error)), "second");
  QdValueRelease(error);

  // A value that is not a string appears by its description.
  QdStringRef message_template = MakeString("expected %{kind}");
  ASSERT_TRUE(QdErrorCreateWithMessageS(&error, kQdGenericErrorTypeInfo, message_template, "kind",
                                        kQdNumberTypeInfo, static_cast<const char *>(nullptr)));
  EXPECT_EQ(QdTestText(QdErrorGetMessage(error)), "expected <type: zortavel.lang.number>");
  QdStringRef description = nullptr;
  // The description of an error is its message. The copy belongs to the test, which releases it
  // below.
  ASSERT_TRUE(QdValueCopyDescription(error, &description));
  EXPECT_EQ(QdTestText(description), "expected <type: zortavel.lang.number>");
  QdValueRelease(description);
  QdValueRelease(error);
  QdValueRelease(message_template);
  QdValueRelease(first);
  QdValueRelease(second);
}

TEST_F(ErrorCreateTest, ErrorsOfOneTypeAreEqual) {
  QdStringRef one = MakeString("one");
  QdStringRef two = MakeString("two");
  QdErrorRef first = nullptr, second = nullptr, other = nullptr;
  ASSERT_TRUE(QdErrorCreateS(&first, kQdGenericErrorTypeInfo, "reason", one,
                             static_cast<const char *>(nullptr)));
  ASSERT_TRUE(QdErrorCreateS(&second, kQdGenericErrorTypeInfo, "reason", two,
                             static_cast<const char *>(nullptr)));
  ASSERT_TRUE(QdErrorCreateS(&other, kQdUnimplementedErrorTypeInfo, "reason", one,
                             static_cast<const char *>(nullptr)));
  // Equality looks at the type alone: these two carry different reasons and messages and are still
  // equal, while the next pair shares a reason and differs by type.
  EXPECT_TRUE(QdValueIsEqualTo(first, second));
  EXPECT_FALSE(QdValueIsEqualTo(first, other));
  // Equal values need equal hashes, so the hash must not depend on the reason or message; a
  // constant 0 satisfies that.
  EXPECT_EQ(QdValueHash(first), 0u);
  QdValueRelease(first);
  QdValueRelease(second);
  QdValueRelease(other);
  QdValueRelease(one);
  QdValueRelease(two);
}

TEST_F(ErrorCreateTest, NamedErrorTypes) {
  QdNameRef name = MakeName("test.errors.FileError");
  QdNameRef domain = MakeName("file");
  QdStringRef message_template = MakeString("cannot open '%{path}'");
  QdTypeInfoRef type = nullptr;
  ASSERT_TRUE(QdNamedErrorTypeInfoCreate(name, domain, message_template, &type));
  EXPECT_TRUE(QdTypeInfoIsNamed(type));
  EXPECT_EQ(QdErrorTypeInfoGetDomain(type), domain);

  // Error types are interned: the same domain and template give the same record.
  QdTypeInfoRef plain = nullptr;
  ASSERT_TRUE(QdErrorTypeInfoCreate(domain, message_template, &plain));
  EXPECT_EQ(plain, QdNamedTypeInfoGetBoundTypeInfo(type));
  // Although it is the same record as the bound type, the create call handed out a reference of
  // its own, which has to be released separately.
  QdValueRelease(plain);

  QdStringRef path = MakeString("/tmp/x");
  QdErrorRef error = nullptr;
  ASSERT_TRUE(QdErrorCreateS(&error, type, "path", path, static_cast<const char *>(nullptr)));
  EXPECT_EQ(QdTestText(QdErrorGetMessage(error)), "cannot open '/tmp/x'");
  EXPECT_EQ(QdErrorGetDomain(error), domain);
  EXPECT_EQ(QdValueGetTypeInfo(error), type);
  QdValueRelease(error);

  QdTypeInfoRef again = nullptr;
  // A name can be taken only once, even with the same domain and template. The failed call leaves
  // the output null and an error pending, which is cleared before the test goes on.
  EXPECT_FALSE(QdNamedErrorTypeInfoCreate(name, domain, message_template, &again));
  EXPECT_EQ(again, nullptr);
  EXPECT_TRUE(QdErrorIsPending());
  QdErrorReset();

  QdValueRelease(path);
  QdValueRelease(type);
  QdValueRelease(message_template);
  QdValueRelease(domain);
  QdValueRelease(name);
}

TEST_F(ErrorCreateTest, Throwers) {
  QdStringRef reason = MakeString("no disk");
  EXPECT_FALSE(QdErrorThrowGeneric(reason));
  QdErrorRef first = QdErrorPeek();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(QdValueGetTypeInfo(first), kQdGenericErrorTypeInfo);
  EXPECT_EQ(QdTestText(QdErrorGetMessage(first)), "no disk");
  EXPECT_EQ(InfoValue(first, "reason"), reason);
  // Keeps the error alive past the next throw. The slot and the test now hold one reference each;
  // the throw drops the slot's, which leaves the count of 1 checked below.
  QdValueRetain(first);

  // A new throw replaces the pending error and drops the slot's reference to the old one.
  EXPECT_FALSE(QdErrorThrowGeneric(nullptr));
  EXPECT_EQ(QdValueGetRetainCount(first), 1u);
  QdValueRelease(first);
  EXPECT_EQ(QdTestText(QdErrorGetMessage(QdErrorPeek())), "");
  EXPECT_EQ(InfoValue(QdErrorPeek(), "reason"), nullptr);

  EXPECT_FALSE(QdErrorThrowUnimplemented(reason));
  EXPECT_EQ(QdValueGetTypeInfo(QdErrorPeek()), kQdUnimplementedErrorTypeInfo);
  EXPECT_EQ(QdTestText(QdErrorGetMessage(QdErrorPeek())), "no disk");

  QdNameRef type_name = MakeName("test.errors.Missing");
  QdTypeInfoRef unbound = nullptr;
  // The name is created without a bound type, which is the state this error reports. Its "type"
  // entry holds the name and not the type record, as the check below shows.
  ASSERT_TRUE(QdNamedTypeInfoCreate(type_name, &unbound));
  EXPECT_FALSE(QdErrorThrowUnboundType(unbound));
  EXPECT_EQ(QdValueGetTypeInfo(QdErrorPeek()), kQdUnboundTypeErrorTypeInfo);
  EXPECT_EQ(QdTestText(QdErrorGetMessage(QdErrorPeek())),
            "attempt to use unbound named type test.errors.Missing");
  EXPECT_EQ(InfoValue(QdErrorPeek(), "type"), type_name);

  QdStringRef message_template = MakeString("%{count} files left");
  QdStringRef count = MakeString("3");
  // The template given here replaces the type's own "%{reason}", while the error type stays the
  // generic one.
  EXPECT_FALSE(QdErrorThrowGenericWithMessage(message_template, "count", count,
                                              static_cast<const char *>(nullptr)));
  EXPECT_EQ(QdValueGetTypeInfo(QdErrorPeek()), kQdGenericErrorTypeInfo);
  EXPECT_EQ(QdTestText(QdErrorGetMessage(QdErrorPeek())), "3 files left");

  EXPECT_FALSE(QdErrorCreateAndThrow(kQdUnimplementedErrorTypeInfo, "reason", count,
                                     static_cast<const char *>(nullptr)));
  EXPECT_EQ(QdTestText(QdErrorGetMessage(QdErrorPeek())), "3");
  // With no pairs, "%{count}" becomes empty and only the text after it remains, including its
  // leading space.
  EXPECT_FALSE(QdErrorCreateAndThrowWithMessage(kQdUnimplementedErrorTypeInfo, message_template,
                                                static_cast<const char *>(nullptr)));
  EXPECT_EQ(QdTestText(QdErrorGetMessage(QdErrorPeek())), " files left");

  QdErrorRef caught = nullptr;
  // Catching moves the error out of the slot: nothing is pending afterwards, and the caller owns
  // the reference and must release it.
  ASSERT_TRUE(QdErrorCatch(&caught));
  EXPECT_FALSE(QdErrorIsPending());
  QdValueRelease(caught);

  QdValueRelease(count);
  QdValueRelease(message_template);
  QdValueRelease(unbound);
  QdValueRelease(type_name);
  QdValueRelease(reason);
}

}  // namespace
