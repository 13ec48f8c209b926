// The foreign C types through the machine: strings exported into the three zero-terminated C
// string types and imported back, the refusal of U+0000, the values' identity, the aliases the
// module exports, and the Java module's conversions, which fail here for want of a Java machine.
#include <string.h>

#include <type_traits>

#include "tests/vm/stdlib/stdlib_fixture.h"
#include "vm/stdlib/foreign.h"

namespace {

// The handlers simply return their parameter, so the conversion under test happens where the
// argument is fitted to the parameter's type. asText does the reverse of the first three, taking a
// C string value into a string parameter. passSmall takes one type and returns the other, which
// works only if the two names stand for the same type.
const char kCText[] = R"(module ctext.test
dependency com.zortavel.foreign
import native from com.zortavel.foreign type ZStringNative
import wide from com.zortavel.foreign type ZStringUTF16
import utf8 from com.zortavel.foreign type ZStringUTF8
import int8 from com.zortavel.foreign type Int8
import sint8 from com.zortavel.foreign type SInt8
type any.t foreign "0"
type string.t foreign "4"
type native.t defined native
type wide.t defined wide
type utf8.t defined utf8
type int8.t defined int8
type sint8.t defined sint8
type native.type handler (in pText as native.t) returns native.t
type wide.type handler (in pText as wide.t) returns wide.t
type utf8.type handler (in pText as utf8.t) returns utf8.t
type text.type handler (in pText as string.t) returns string.t
type small.type handler (in pValue as int8.t) returns sint8.t
handler passNative native.type
  return pText
end
handler passWide wide.type
  return pText
end
handler passUTF8 utf8.type
  return pText
end
handler asText text.type
  return pText
end
handler passSmall small.type
  return pValue
end
export passNative
export passWide
export passUTF8
export asText
export passSmall
)";

// Tests call the script's handlers by their exported names and then look at the raw C value in
// result_, since the printed form would not show the encoding or the terminator.
class ForeignTest : public StdlibTest {
 protected:
  // The base class is set up first, because loading the module depends on the fixture being ready.
  void SetUp() override {
    StdlibTest::SetUp();
    Load(kCText);
  }
  // The bytes of the C string the result holds, with its terminator.
  template <typename Unit>
  std::vector<uint32_t> Units() {
    // The contents of the foreign value are the pointer itself, so what comes back is the address
    // of that pointer and one more step leads to the characters. The buffer belongs to the result
    // and is read while result_ still holds it.
    const Unit *units = *static_cast<Unit **>(QdForeignValueGetContentsPtr(result_.get()));
    std::vector<uint32_t> out;
    // A null pointer gives an empty list, which differs from an empty C string, whose list holds
    // one 0.
    if (units == nullptr) return out;
    size_t i = 0;
    // The unit is stored before it is tested, so the terminator is included. Going through the
    // unsigned type keeps 0xC3 as 195 where a signed char would widen to a huge number.
    do out.push_back(static_cast<std::make_unsigned_t<Unit>>(units[i]));
    while (units[i++] != 0);
    return out;
  }
};

// The same letter, U+00E9, shows the three encodings apart: two bytes C3 A9 in UTF-8, the single
// byte E9 in the native string, and one 16-bit unit E9 in the wide one.
TEST_F(ForeignTest, StringsBecomeZeroTerminatedBuffers) {
  ASSERT_TRUE(Call("passUTF8", {QdTestStr("\xC3\xA9")})) << QdTestCaughtMessage();
  // The value's type is compared as well, because the native and UTF-8 strings are both read as
  // char.
  EXPECT_EQ(QdValueGetTypeInfo(result_.get()), QdUTF8StringTypeInfo());
  EXPECT_EQ(Units<char>(), (std::vector<uint32_t>{0xC3, 0xA9, 0}));
  ASSERT_TRUE(Call("passNative", {QdTestStr("\xC3\xA9")})) << QdTestCaughtMessage();
  EXPECT_EQ(Units<char>(), (std::vector<uint32_t>{0xE9, 0}));
  ASSERT_TRUE(Call("passWide", {QdTestStr("a\xC3\xA9")})) << QdTestCaughtMessage();
  EXPECT_EQ(Units<char16_t>(), (std::vector<uint32_t>{'a', 0xE9, 0}));
}

TEST_F(ForeignTest, TextHoldingNulCannotBecomeACString) {
  for (const char *handler : {"passNative", "passWide", "passUTF8"}) {
    // A new string is made for each handler, since the call before was given the last one.
    QdStringRef text = nullptr;
    // The units are passed with their count, because a zero-terminated literal would end at the
    // zero and lose the b.
    const char16_t units[] = {'a', 0, 'b'};
    ASSERT_TRUE(QdStringCreateWithChars(units, 3, &text));
    EXPECT_FALSE(Call(handler, {text})) << handler;
    EXPECT_EQ(QdTestCaughtMessage(), "cannot export char U+0000 in nul-terminated string buffer")
        << handler;
  }
}

// A C string value given where text is wanted is imported; a null pointer is the empty text.
TEST_F(ForeignTest, CStringsImportAsText) {
  // Here the C string is the argument, and the two bytes of each accented letter must come back as
  // one character of text.
  ASSERT_TRUE(
      Call("asText", {QdTestForeign<const char *>(QdUTF8StringTypeInfo(), "\xC3\xA9t\xC3\xA9")}))
      << QdTestCaughtMessage();
  EXPECT_EQ(QdTestShow(result_.get()), "\"\xC3\xA9t\xC3\xA9\"");
  const char16_t wide[] = {'o', 'k', 0};
  ASSERT_TRUE(Call("asText", {QdTestForeign<const char16_t *>(QdWStringTypeInfo(), wide)}));
  EXPECT_EQ(QdTestShow(result_.get()), "\"ok\"");
  // The pointer type in the template does not matter for the wide string here, as a null pointer
  // is never followed.
  for (QdTypeInfoRef type :
       {QdNativeCStringTypeInfo(), QdWStringTypeInfo(), QdUTF8StringTypeInfo()}) {
    ASSERT_TRUE(Call("asText", {QdTestForeign<const char *>(type, nullptr)}))
        << QdTestCaughtMessage();
    EXPECT_EQ(QdTestShow(result_.get()), "\"\"");
  }
}

// Equal contents are equal and hash alike; a copy owns its own buffer.
TEST_F(ForeignTest, CStringValuesCompareByContents) {
  // The two values start from the same literal, so the pointer check at the end can succeed only
  // if they have separate buffers.
  QdAutoRef<QdValueRef> a(QdTestForeign<const char *>(QdUTF8StringTypeInfo(), "abc"));
  QdAutoRef<QdValueRef> b(QdTestForeign<const char *>(QdUTF8StringTypeInfo(), "abc"));
  QdAutoRef<QdValueRef> c(QdTestForeign<const char *>(QdUTF8StringTypeInfo(), "abd"));
  // This one is the beginning of the others, so a comparison that stopped at the shorter length
  // would wrongly find them equal.
  QdAutoRef<QdValueRef> shorter(QdTestForeign<const char *>(QdUTF8StringTypeInfo(), "ab"));
  EXPECT_TRUE(QdValueIsEqualTo(a, b));
  // Equal values must hash alike; nothing is asked of the hashes of unequal ones, which may
  // collide.
  EXPECT_EQ(QdValueHash(a), QdValueHash(b));
  EXPECT_FALSE(QdValueIsEqualTo(a, c));
  EXPECT_FALSE(QdValueIsEqualTo(a, shorter));
  EXPECT_NE(*static_cast<char **>(QdForeignValueGetContentsPtr(a)),
            *static_cast<char **>(QdForeignValueGetContentsPtr(b)));
}

// Int8 is another name of SInt8: a value of one passes as the other.
TEST_F(ForeignTest, AliasesShareTheirTypes) {
  ASSERT_TRUE(Call("passSmall", {QdTestInt(-5)})) << QdTestCaughtMessage();
  // The result is read as a plain signed byte, which shows that -5 kept its sign through both
  // types.
  EXPECT_EQ(*static_cast<int8_t *>(QdForeignValueGetContentsPtr(result_.get())), -5);
}

// Wrapping a pointer as an object and taking it out again needs no Java machine, so those two
// calls succeed while the string conversions in both directions fail.
TEST_F(ForeignTest, JavaConversionsFailAndPointersRoundTrip) {
  EXPECT_FALSE(QdTestCallExported("com.zortavel.java", "StringToJString", {QdTestStr("x")}));
  EXPECT_EQ(QdTestCaughtMessage(), "Could not convert String to Java string");
  QdScriptModule *module;
  ASSERT_TRUE(QdScriptLookupModule(QdNAME("com.zortavel.java"), &module));
  // The instance is kept in a local because several calls use it, and this test has to release it
  // itself.
  QdScriptInstance *instance;
  ASSERT_TRUE(QdScriptModuleCreateInstance(module, &instance));
  // Only the address matters: it is a valid pointer to recognise at the end, and its contents are
  // not read.
  int anchor = 0;
  QdValueRef pointer = QdTestForeign<void *>(QdForeignPointerTypeInfo(), &anchor);
  QdValueRef object = nullptr, back = nullptr;
  // This call leaves the argument with the caller, which is why pointer and object are released by
  // hand below.
  ASSERT_TRUE(
      QdScriptInstanceCallHandler(instance, QdNAME("PointerToJObject"), &pointer, 1, &object))
      << QdTestCaughtMessage();
  EXPECT_FALSE(
      QdScriptInstanceCallHandler(instance, QdNAME("StringFromJString"), &object, 1, &back));
  // The error is taken before the next call, so that call does not start with one pending.
  EXPECT_EQ(QdTestCaughtMessage(), "Could not convert Java string to String");
  ASSERT_TRUE(
      QdScriptInstanceCallHandler(instance, QdNAME("PointerFromJObject"), &object, 1, &back))
      << QdTestCaughtMessage();
  // The address must be the same one that went in, not a copy of what it points to.
  EXPECT_EQ(*static_cast<void **>(QdForeignValueGetContentsPtr(back)), &anchor);
  // Values go before the instance whose handlers made two of them.
  for (QdValueRef value : {pointer, object, back}) QdValueRelease(value);
  QdScriptReleaseInstance(instance);
}

}  // namespace
