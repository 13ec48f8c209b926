// JavaScript object values: the named custom type, equality and hashing by handle, the
// description and the release operation that runs once, at destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/object.h"
#include "foundation/foundation.h"
#include "tests/support/value_text.h"

namespace {

// Wraps integer handles in reference-counted values and checks their type, equality, hash,
// description and lifetime. The release operation receives only the handle, so RecordRelease
// reports through this shared list. SetUp empties the list before each test, which lets a test
// compare its whole content.
std::vector<uintptr_t> gReleased;

void RecordRelease(uintptr_t handle) {
  gReleased.push_back(handle);
}

class JavaScriptValueTest : public testing::Test {
 protected:
  void SetUp() override {
    // Runs before each test although the type is made only once: later calls keep the existing
    // one.
    ASSERT_TRUE(QdJSObjectInitialize());
    gReleased.clear();
  }
};

TEST_F(JavaScriptValueTest, TypeIsNamedAndMadeOnce) {
  QdTypeInfoRef first = kQdJSObjectTypeInfo;
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(QdTypeInfoIsNamed(first));
  EXPECT_EQ(std::string(QdStringGetCString(QdNameGetString(QdNamedTypeInfoGetName(first)))),
            "com.zortavel.emscripten.JSObject");
  EXPECT_TRUE(QdTypeInfoIsCustom(QdNamedTypeInfoGetBoundTypeInfo(first)));
  ASSERT_TRUE(QdJSObjectInitialize());
  EXPECT_EQ(kQdJSObjectTypeInfo, first);
}

TEST_F(JavaScriptValueTest, EqualityHashAndDescriptionFollowTheHandle) {
  QdValueRef a = nullptr, b = nullptr, c = nullptr;
  ASSERT_TRUE(QdJSObjectCreate(17, nullptr, &a));
  // Has the same handle as the first value but its own release operation, which plays no part in
  // equality, hash or description.
  ASSERT_TRUE(QdJSObjectCreate(17, RecordRelease, &b));
  ASSERT_TRUE(QdJSObjectCreate(18, nullptr, &c));
  EXPECT_EQ(QdValueGetTypeCode(a), kQdValueTypeCodeCustom);
  EXPECT_EQ(QdValueGetTypeInfo(a), kQdJSObjectTypeInfo);
  EXPECT_EQ(QdJSObjectGetID(b), 17u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(QdValueIsEqualTo(a, b));
  EXPECT_FALSE(QdValueIsEqualTo(a, c));
  EXPECT_EQ(QdValueHash(a), QdValueHash(b));
  EXPECT_EQ(QdValueHash(a), QdHashUInteger(17));
  EXPECT_EQ(QdTestDescription(a), "<javascript object 17>");
  EXPECT_EQ(QdTestDescription(b), QdTestDescription(a));
  EXPECT_FALSE(QdValueIsUnique(a));

  // Copies are the same record.
  QdValueRef copy = nullptr;
  ASSERT_TRUE(QdValueCopy(b, &copy));
  EXPECT_EQ(copy, b);
  EXPECT_EQ(QdValueGetRetainCount(b), 2u);
  QdValueRef passed = nullptr;
  // Takes over the reference held by copy and hands it on as passed, so the count stays at 2 and
  // copy must not be released again.
  ASSERT_TRUE(QdValueCopyAndRelease(copy, &passed));
  EXPECT_EQ(passed, b);
  EXPECT_EQ(QdValueGetRetainCount(b), 2u);
  QdValueRelease(passed);

  QdValueRelease(a);
  QdValueRelease(c);
  // The first value also held handle 17 but had no release operation, so its end reports nothing.
  EXPECT_TRUE(gReleased.empty());
  QdValueRelease(b);
  EXPECT_EQ(gReleased, std::vector<uintptr_t>{17});
}

TEST_F(JavaScriptValueTest, ReleaseRunsOnceAtLastReference) {
  QdValueRef value = nullptr;
  ASSERT_TRUE(QdJSObjectCreate(5, RecordRelease, &value));
  // Creation gives one reference and these two make three, so the first two releases report
  // nothing and the third runs the operation.
  QdValueRetain(value);
  QdValueRetain(value);
  QdValueRelease(value);
  QdValueRelease(value);
  EXPECT_TRUE(gReleased.empty());
  QdValueRelease(value);
  EXPECT_EQ(gReleased, std::vector<uintptr_t>{5});
}

}  // namespace
