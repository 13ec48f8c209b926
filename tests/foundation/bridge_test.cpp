// The Objective-C and Java bridge values on a platform without either runtime: the value types,
// the fixed answers of the runtime operations, and the Java binding signature check.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "tests/support/value_text.h"

namespace {

// Expected descriptions are built with the platform's own %p, so the tests do not depend on how it
// spells a null pointer.
std::string Pointer(const void *pointer) {
  char text[32];
  snprintf(text, sizeof(text), "%p", pointer);
  return text;
}

// The description, or "<none>" when the value has none (no error may be left behind).
std::string Description(QdValueRef value) {
  QdStringRef description = nullptr;
  if (!QdValueCopyDescription(value, &description)) {
    EXPECT_FALSE(QdErrorIsPending());
    return "<none>";
  }
  std::string text = QdTestText(description);
  // The text is a std::string copy by now, so the description can go before the return.
  QdValueRelease(description);
  return text;
}

std::string TypeName(QdTypeInfoRef type) {
  return QdTestText(QdNameGetString(QdNamedTypeInfoGetName(type)));
}

// The message and domain of the pending error, which is then cleared.
std::string CaughtMessage(std::string *r_domain = nullptr) {
  QdErrorRef error = nullptr;
  if (!QdErrorCatch(&error)) return "<nothing pending>";
  // Message and domain are copied into std::string while the error is still held. When nothing is
  // pending, the function returns early and leaves *r_domain as it was.
  std::string message = QdTestText(QdErrorGetMessage(error));
  if (r_domain != nullptr) *r_domain = QdTestText(QdNameGetString(QdErrorGetDomain(error)));
  QdValueRelease(error);
  return message;
}

class BridgeTest : public testing::Test {
 protected:
  // A test in this fixture must consume each error it provokes. The streamed CaughtMessage() runs
  // only when the expectation fails. It then names the leftover error and also clears it, so the
  // next test starts without it.
  void TearDown() override { EXPECT_FALSE(QdErrorIsPending()) << CaughtMessage(); }
};

TEST_F(BridgeTest, ObjcTypesAreNamed) {
  // Each accessor function must give the same type info as the matching constant, since the rest
  // of the tests use the two forms interchangeably.
  EXPECT_EQ(QdObjcObjectTypeInfo(), kQdObjcObjectTypeInfo);
  EXPECT_EQ(QdObjcIdTypeInfo(), kQdObjcIdTypeInfo);
  EXPECT_EQ(QdObjcRetainedIdTypeInfo(), kQdObjcRetainedIdTypeInfo);
  EXPECT_EQ(QdObjcAutoreleasedIdTypeInfo(), kQdObjcAutoreleasedIdTypeInfo);
  EXPECT_EQ(TypeName(kQdObjcObjectTypeInfo), "com.zortavel.objc.ObjcObject");
  EXPECT_EQ(TypeName(kQdObjcIdTypeInfo), "com.zortavel.objc.Id");
  EXPECT_EQ(TypeName(kQdObjcRetainedIdTypeInfo), "com.zortavel.objc.RetainedId");
  EXPECT_EQ(TypeName(kQdObjcAutoreleasedIdTypeInfo), "com.zortavel.objc.AutoreleasedId");
  EXPECT_TRUE(QdTypeInfoIsCustom(QdNamedTypeInfoGetBoundTypeInfo(kQdObjcObjectTypeInfo)));
  const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(kQdObjcIdTypeInfo);
  // The foreign form of an id is one pointer, 8 bytes on the 64-bit targets this expectation
  // assumes.
  EXPECT_EQ(descriptor->size, 8u);
  EXPECT_EQ(descriptor->bridgeType, kQdObjcObjectTypeInfo);
  EXPECT_EQ(descriptor->promotedType, kQdNullTypeInfo);
}

TEST_F(BridgeTest, ObjcObjectsKeepNoId) {
  // Only the address matters: it is a non-null pointer that the created objects must not hand
  // back.
  int dummy = 0;
  QdValueRef first = nullptr, second = nullptr, third = nullptr;
  ASSERT_TRUE(QdObjcObjectCreateWithId(&dummy, &first));
  ASSERT_TRUE(QdObjcObjectCreateWithRetainedId(&dummy, &second));
  ASSERT_TRUE(QdObjcObjectCreateWithAutoreleasedId(&dummy, &third));
  EXPECT_EQ(QdValueGetTypeInfo(first), kQdObjcObjectTypeInfo);
  EXPECT_EQ(QdObjcObjectGetId(first), nullptr);
  EXPECT_EQ(QdObjcObjectGetRetainedId(first), nullptr);
  EXPECT_EQ(QdObjcObjectGetAutoreleasedId(first), nullptr);
  // All three were created from &dummy by different routes, but each holds null, so they compare
  // equal and hash as the null pointer.
  EXPECT_TRUE(QdValueIsEqualTo(first, second));
  EXPECT_TRUE(QdValueIsEqualTo(second, third));
  EXPECT_EQ(QdValueHash(first), QdHashPointer(nullptr));
  EXPECT_EQ(Description(first), "<objc object " + Pointer(nullptr) + ">");
  QdValueRef copy = nullptr;
  ASSERT_TRUE(QdValueCopy(first, &copy));
  // Copying gives back the same object with one more reference, which is why the copy is released
  // separately from first.
  EXPECT_EQ(copy, first);
  QdValueRelease(copy);

  QdValueRef delegate = nullptr;
  // The delegate calls fail by returning false alone. They must leave no pending error, which
  // TearDown checks, and must not write the out-parameter, which the last check of this group
  // covers.
  EXPECT_FALSE(QdObjcCreateDelegate(QdSTR("NSObject"), kQdEmptyArray, &delegate));
  EXPECT_FALSE(
      QdObjcCreateDelegateWithContext(QdSTR("NSObject"), kQdEmptyArray, kQdNull, &delegate));
  EXPECT_FALSE(QdObjcCreateInformalDelegate(kQdEmptyProperList, kQdEmptyArray, &delegate));
  EXPECT_FALSE(QdObjcCreateInformalDelegateWithContext(kQdEmptyProperList, kQdEmptyArray, kQdNull,
                                                       &delegate));
  EXPECT_EQ(delegate, nullptr);

  // Unlike the delegate calls, this one does produce a value. It is an ordinary bridge object with
  // a null id, and the test owns it.
  QdValueRef proxy = QdObjcObjectCreateActionProxy(nullptr, kQdNull);
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(QdValueGetTypeInfo(proxy), kQdObjcObjectTypeInfo);
  EXPECT_EQ(QdObjcObjectGetId(proxy), nullptr);
  EXPECT_EQ(QdObjcObjectGetActionProxySelector(), nullptr);

  for (QdValueRef value : {first, second, third, proxy}) QdValueRelease(value);
}

TEST_F(BridgeTest, ObjcIdTypesConvertAndDescribe) {
  QdValueRef object = nullptr;
  ASSERT_TRUE(QdObjcObjectCreateWithId(nullptr, &object));
  for (QdTypeInfoRef type :
       {kQdObjcIdTypeInfo, kQdObjcRetainedIdTypeInfo, kQdObjcAutoreleasedIdTypeInfo}) {
    SCOPED_TRACE(TypeName(type));
    const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(type);
    void *slot = &object;  // anything but null, so that the write is seen
    // Export takes the address of the slot and must overwrite it with null, for each of the three
    // id types.
    ASSERT_TRUE(descriptor->exportValue(descriptor, object, false, &slot));
    EXPECT_EQ(slot, nullptr);

    QdValueRef imported = nullptr;
    // The imported pointer is not null, yet the resulting object must still report a null id:
    // import ignores what it reads.
    void *stored = &slot;
    ASSERT_TRUE(descriptor->importValue(descriptor, &stored, false, &imported));
    EXPECT_EQ(QdValueGetTypeInfo(imported), kQdObjcObjectTypeInfo);
    EXPECT_EQ(QdObjcObjectGetId(imported), nullptr);
    QdValueRelease(imported);
  }

  // Foreign values of the id types: always equal to each other, described with the pointer.
  int a = 0, b = 0;
  // A foreign value is created from the address of its contents. The contents here are themselves
  // pointers, so the calls below pass the address of a pointer variable.
  void *pointer_a = &a, *pointer_b = &b;
  QdForeignValueRef left = nullptr, right = nullptr;
  ASSERT_TRUE(QdForeignValueCreate(kQdObjcIdTypeInfo, &pointer_a, &left));
  ASSERT_TRUE(QdForeignValueCreate(kQdObjcIdTypeInfo, &pointer_b, &right));
  // Equality holds although the two pointers differ. The description is the place where the stored
  // pointer shows.
  EXPECT_TRUE(QdValueIsEqualTo(left, right));
  EXPECT_EQ(Description(left), "<objc id " + Pointer(&a) + ">");
  QdValueRelease(left);
  QdValueRelease(right);

  struct Case {
    QdTypeInfoRef type;
    const char *prefix;
  } cases[] = {{kQdObjcRetainedIdTypeInfo, "<objc retained id "},
               {kQdObjcAutoreleasedIdTypeInfo, "<objc autoreleased id "}};
  // The retained and autoreleased variants must keep the stored pointer as well, and differ from
  // the plain id in the wording of the description.
  for (const Case &c : cases) {
    QdForeignValueRef value = nullptr;
    ASSERT_TRUE(QdForeignValueCreate(c.type, &pointer_b, &value));
    EXPECT_EQ(Description(value), c.prefix + Pointer(&b) + ">");
    QdValueRelease(value);
  }
  QdValueRelease(object);
}

// The machine flag, once raised, stays raised: this test sees both states in order.
TEST_F(BridgeTest, JavaOperationsBeforeAndAfterTheMachine) {
  ASSERT_TRUE(QdJavaCreateJavaObjectTypeInfo());
  QdTypeInfoRef object_type = QdJavaGetObjectTypeInfo();
  ASSERT_NE(object_type, nullptr);
  EXPECT_EQ(TypeName(object_type), "com.zortavel.java.JavaObject");
  // A second creation must succeed and keep the first type. Were it replaced, values made with the
  // earlier type would no longer match the accessor.
  ASSERT_TRUE(QdJavaCreateJavaObjectTypeInfo());
  EXPECT_EQ(QdJavaGetObjectTypeInfo(), object_type);

  // Any address serves as a Java reference here, since nothing dereferences it.
  int referent = 0;
  QdValueRef object = nullptr, same = nullptr, other = nullptr;
  ASSERT_TRUE(QdJavaObjectCreate(&referent, &object));
  ASSERT_TRUE(QdJavaObjectCreate(&referent, &same));
  ASSERT_TRUE(QdJavaObjectCreate(nullptr, &other));
  EXPECT_EQ(QdJavaObjectGetObject(object), &referent);
  EXPECT_EQ(QdJavaObjectGetObject(other), nullptr);
  // Equality follows the reference held: two separate values around &referent are equal, and one
  // around null differs from them.
  EXPECT_TRUE(QdValueIsEqualTo(object, same));
  EXPECT_FALSE(QdValueIsEqualTo(object, other));
  // The hash covers the eight bytes of the pointer itself, not the int it points to, so the
  // address needs a variable of its own to be hashed from.
  void *reference = &referent;
  EXPECT_EQ(QdValueHash(object), QdHashBytes(&reference, 8));

  const std::string not_supported =
      "Java Runtime Environment no supported with current configuration";
  std::string domain;
  // Describing the object fails without an error at this stage, unlike the operations below, which
  // all raise one.
  EXPECT_EQ(Description(object), "<none>");
  // Before the machine is initialised, each operation fails and raises the same error.
  // CaughtMessage() clears it after each call, so every check sees the error of its own call and
  // not one left from the call before.
  EXPECT_FALSE(QdJavaCallJNIMethod(QdSTR("java/lang/Object"), nullptr, kQdJavaCallKindStatic,
                                   nullptr, nullptr, 0));
  EXPECT_EQ(CaughtMessage(&domain), not_supported);
  EXPECT_EQ(domain, "java");
  QdStringRef string = nullptr;
  QdDataRef data = nullptr;
  QdValueRef java_value = nullptr;
  EXPECT_FALSE(QdJavaGetJObjectClassName(object, &string));
  EXPECT_EQ(CaughtMessage(), not_supported);
  EXPECT_FALSE(QdJavaConvertJStringToStringRef(object, &string));
  EXPECT_EQ(CaughtMessage(), not_supported);
  EXPECT_FALSE(QdJavaConvertStringRefToJString(QdSTR("x"), &java_value));
  EXPECT_EQ(CaughtMessage(), not_supported);
  EXPECT_FALSE(QdJavaConvertJByteArrayToDataRef(object, &data));
  EXPECT_EQ(CaughtMessage(), not_supported);
  EXPECT_FALSE(QdJavaConvertDataRefToJByteArray(kQdEmptyData, &java_value));
  EXPECT_EQ(CaughtMessage(), not_supported);
  // This operation returns an id and not a bool, so null is its sign of failure.
  EXPECT_EQ(
      QdJavaGetMethodId(QdSTR("C"), QdSTR("m"), QdSTR("()"), QdSTR("V"), kQdJavaCallKindStatic),
      nullptr);
  EXPECT_EQ(CaughtMessage(), not_supported);

  ASSERT_TRUE(QdJavaVMInitialize());
  // Initialising twice must succeed both times.
  ASSERT_TRUE(QdJavaVMInitialize());
  // Finalising does not lower the flag. The checks that follow run after this call and still see
  // the initialised behaviour.
  QdJavaVMFinalize();
  EXPECT_EQ(Description(object), "<java: not supported>");
  // With the flag raised, the same operations still fail but raise nothing. No error is cleared
  // between them, so the single QdErrorIsPending() check at the end covers the whole group.
  EXPECT_FALSE(QdJavaCallJNIMethod(QdSTR("java/lang/Object"), nullptr, kQdJavaCallKindStatic,
                                   nullptr, nullptr, 0));
  EXPECT_FALSE(QdJavaGetJObjectClassName(object, &string));
  EXPECT_FALSE(QdJavaConvertJStringToStringRef(object, &string));
  EXPECT_FALSE(QdJavaConvertStringRefToJString(QdSTR("x"), &java_value));
  EXPECT_FALSE(QdJavaConvertJByteArrayToDataRef(object, &data));
  EXPECT_FALSE(QdJavaConvertDataRefToJByteArray(kQdEmptyData, &java_value));
  EXPECT_EQ(
      QdJavaGetMethodId(QdSTR("C"), QdSTR("m"), QdSTR("()"), QdSTR("V"), kQdJavaCallKindStatic),
      nullptr);
  EXPECT_FALSE(QdErrorIsPending());

  for (QdValueRef value : {object, same, other}) QdValueRelease(value);
}

class JavaSignatureTest : public BridgeTest {
 protected:
  // The tests use kQdJavaObjectTypeInfo to build handlers, so the type has to exist before a test
  // body runs. A fatal failure here makes gtest skip the body.
  void SetUp() override { ASSERT_TRUE(QdJavaCreateJavaObjectTypeInfo()); }

  void TearDown() override {
    // The held types are released before the base check, so an error raised by a release would be
    // noticed too.
    for (QdValueRef value : held_) QdValueRelease(value);
    BridgeTest::TearDown();
  }

  // Builds a handler type whose parameters are all of mode "in", with a variadic field last when
  // asked for. The fixture keeps the reference in held_, so a test uses the result freely and must
  // not release it.
  QdTypeInfoRef Handler(std::vector<QdTypeInfoRef> parameters, QdTypeInfoRef result,
                        bool variadic = false) {
    std::vector<QdHandlerTypeFieldInfo> fields;
    for (QdTypeInfoRef type : parameters) fields.push_back({type, kQdHandlerTypeFieldModeIn});
    if (variadic) fields.push_back({kQdAnyTypeInfo, kQdHandlerTypeFieldModeVariadic});
    QdTypeInfoRef type = nullptr;
    EXPECT_TRUE(
        QdHandlerTypeInfoCreate(fields.data(), static_cast<int32_t>(fields.size()), result, &type));
    held_.push_back(type);
    return type;
  }

  // True when the check passes; a failure must leave exactly the binding signature error.
  bool Check(QdTypeInfoRef handler, const char *arguments, const char *result,
             QdJavaCallKind kind) {
    if (QdJavaCheckSignature(handler, QdSTR(arguments), QdSTR(result), kind)) return true;
    // Catching the error here also clears it. A test can therefore make several failing checks in
    // a row and still pass TearDown.
    EXPECT_EQ(CaughtMessage(),
              "Java binding string does not match foreign handler signature or signature not "
              "supported");
    return false;
  }

  // References owned by the fixture and released in TearDown. A test may add a type it creates
  // itself, as the derived type in ObjectsAndArrays shows.
  std::vector<QdValueRef> held_;
};

TEST_F(JavaSignatureTest, ParametersAgainstTheArgumentSignature) {
  QdTypeInfoRef int_double = Handler({kQdSInt32TypeInfo, kQdDoubleTypeInfo}, kQdNullTypeInfo);
  EXPECT_TRUE(Check(int_double, "(ID)", "V", kQdJavaCallKindStatic));
  EXPECT_FALSE(Check(int_double, "(IJ)", "V", kQdJavaCallKindStatic));
  // Instance calls skip the receiver, the first parameter.
  EXPECT_TRUE(Check(int_double, "(D)", "V", kQdJavaCallKindInstance));
  EXPECT_FALSE(Check(int_double, "(I)", "V", kQdJavaCallKindInstance));
  // Missing tokens fail; tokens beyond the last parameter are not examined.
  EXPECT_FALSE(Check(int_double, "(I)", "V", kQdJavaCallKindStatic));
  EXPECT_TRUE(Check(int_double, "(IDQ)", "V", kQdJavaCallKindStatic));
  // A variadic handler never matches; call kind 4 always does otherwise.
  EXPECT_FALSE(Check(Handler({kQdSInt32TypeInfo}, kQdNullTypeInfo, true), "(I)", "V",
                     kQdJavaCallKindInterface));
  EXPECT_TRUE(Check(int_double, "garbage", "?", kQdJavaCallKindInterface));

  // One parameter for each remaining scalar token: Z for bool, B for 8 bits, S for 16, J for 64
  // and F for float.
  QdTypeInfoRef scalars = Handler(
      {kQdBoolTypeInfo, kQdSInt8TypeInfo, kQdSInt16TypeInfo, kQdSInt64TypeInfo, kQdFloatTypeInfo},
      kQdNullTypeInfo);
  EXPECT_TRUE(Check(scalars, "(ZBSJF)", "V", kQdJavaCallKindStatic));
  // The first four tokens match and only the last differs, which shows that the check goes on to
  // the end of the parameters.
  EXPECT_FALSE(Check(scalars, "(ZBSJD)", "V", kQdJavaCallKindStatic));
  // No handler type has the code of 'C', and unknown types match nothing.
  EXPECT_FALSE(
      Check(Handler({kQdUInt16TypeInfo}, kQdNullTypeInfo), "(C)", "V", kQdJavaCallKindStatic));
  EXPECT_FALSE(Check(Handler({kQdStringTypeInfo}, kQdNullTypeInfo), "(Ljava/lang/String;)", "V",
                     kQdJavaCallKindStatic));
}

TEST_F(JavaSignatureTest, ObjectsAndArrays) {
  QdTypeInfoRef object = kQdJavaObjectTypeInfo;
  QdTypeInfoRef takes_object = Handler({object}, kQdNullTypeInfo);
  // The class named in the token is not compared: any well-formed class or array token fits a
  // parameter of the object type.
  EXPECT_TRUE(Check(takes_object, "(Ljava/lang/String;)", "V", kQdJavaCallKindStatic));
  EXPECT_TRUE(Check(takes_object, "([B)", "V", kQdJavaCallKindStatic));
  // Both brackets and the class name up to the semicolon form a single token, so it uses up one
  // parameter.
  EXPECT_TRUE(Check(takes_object, "([[Ljava/lang/Object;)", "V", kQdJavaCallKindStatic));
  // Without the closing semicolon the class token is incomplete, and the check fails instead of
  // reading up to the parenthesis.
  EXPECT_FALSE(Check(takes_object, "(Ljava/lang/String)", "V", kQdJavaCallKindStatic));
  EXPECT_FALSE(Check(takes_object, "(I)", "V", kQdJavaCallKindStatic));
  // An array token has code 10 whatever its elements: an int array does not match an int.
  EXPECT_FALSE(
      Check(Handler({kQdSInt32TypeInfo}, kQdNullTypeInfo), "([I)", "V", kQdJavaCallKindStatic));
  // Two object tokens in a row are read one after the other.
  QdTypeInfoRef two_objects = Handler({object, object}, kQdNullTypeInfo);
  EXPECT_TRUE(Check(two_objects, "(Ljava/lang/String;[B)", "V", kQdJavaCallKindStatic));

  // A type that conforms to the object type counts as an object.
  QdValueCustomCallbacks callbacks = {};
  QdTypeInfoRef derived = nullptr;
  // The callbacks stay empty because no value of this type is made. Only its descent from the
  // object type matters to the check.
  ASSERT_TRUE(
      QdNamedCustomTypeInfoCreate(QdNAME("test.java.Derived"), object, &callbacks, &derived));
  held_.push_back(derived);
  EXPECT_TRUE(
      Check(Handler({derived}, kQdNullTypeInfo), "(Ljava/util/List;)", "V", kQdJavaCallKindStatic));
  // Conformance counts for the result as well: "[B" is accepted for a handler that returns the
  // derived type.
  EXPECT_TRUE(Check(Handler({kQdSInt32TypeInfo}, derived), "(I)", "[B", kQdJavaCallKindStatic));
}

TEST_F(JavaSignatureTest, ReturnTypeByCallKind) {
  QdTypeInfoRef object = kQdJavaObjectTypeInfo;
  QdTypeInfoRef returns_int = Handler({}, kQdSInt32TypeInfo);
  QdTypeInfoRef returns_object = Handler({}, object);
  QdTypeInfoRef returns_nothing = Handler({}, kQdNullTypeInfo);
  EXPECT_TRUE(Check(returns_int, "()", "I", kQdJavaCallKindStatic));
  EXPECT_FALSE(Check(returns_int, "()", "J", kQdJavaCallKindStatic));
  // An empty result string has no token to match, so it fails for a handler that returns
  // something.
  EXPECT_FALSE(Check(returns_int, "()", "", kQdJavaCallKindStatic));
  EXPECT_TRUE(Check(returns_object, "()", "Ljava/lang/String;", kQdJavaCallKindStatic));
  // Constructors return an object and setters nothing, whatever the return signature says.
  EXPECT_TRUE(Check(returns_object, "()", "V", kQdJavaCallKindConstructor));
  // The signature "I" agrees with the handler, yet the check fails, because a constructor must
  // return an object.
  EXPECT_FALSE(Check(returns_int, "()", "I", kQdJavaCallKindConstructor));
  // The object is the receiver, which an instance field setter skips, so "(I)" is matched against
  // the int. The "I" given as result is ignored.
  QdTypeInfoRef setter = Handler({object, kQdSInt32TypeInfo}, kQdNullTypeInfo);
  EXPECT_TRUE(Check(setter, "(I)", "I", kQdJavaCallKindSetField));
  EXPECT_TRUE(Check(returns_nothing, "()", "I", kQdJavaCallKindStaticSetField));
  // The reverse of the line above: the signatures agree, but a setter's handler must return
  // nothing.
  EXPECT_FALSE(Check(returns_int, "()", "I", kQdJavaCallKindStaticSetField));
  // A one-character argument signature is empty.
  EXPECT_TRUE(Check(returns_int, "(", "I", kQdJavaCallKindStaticGetField));
}

}  // namespace
