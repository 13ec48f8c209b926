// The predefined names: made at start-up, equal to names made from the same text, released at
// shutdown.
#include "engine/object/predefined_names.h"

#include <gtest/gtest.h>

#include <string.h>

#include "foundation/foundation.h"

namespace {

// The names are globals, so they are created before each test and released after it.
class PredefinedNamesTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(QdPredefinedNamesCreate()); }
  void TearDown() override { QdPredefinedNamesRelease(); }

  // The result owns its name. Used as a temporary in a check, it keeps the name alive until that
  // statement ends.
  static QdAutoRef<QdNameRef> Make(const char *text) {
    QdAutoRef<QdNameRef> name;
    EXPECT_TRUE(QdNameCreateWithNativeChars(text, static_cast<uint32_t>(strlen(text)), &name));
    return name;
  }
};

// The comparisons through get() check identity and not just equal text: creating a name from the
// same text yields the very same name object.
TEST_F(PredefinedNamesTest, EqualToNamesFromSameText) {
  EXPECT_TRUE(QdNameIsEqualToCaseless(gNameMouseUp, Make("MOUSEUP")));
  EXPECT_EQ(QdNameGetCaselessSearchKey(gNameMouseUp), QdNameGetCaselessSearchKey(Make("mouseup")));
  EXPECT_EQ(gNameOpenCard, Make("openCard").get());
  EXPECT_FALSE(QdNameIsEqualToCaseless(gNameMouseUp, gNameMouseDown));
  EXPECT_EQ(gNameWindowsBitmap, Make("windows bitmap").get());
  EXPECT_EQ(gNameParenDefault, Make("(Default)").get());
  EXPECT_EQ(gNameEngineVersion, Make("9.5.1").get());
}

// The two variables are distinct, yet they hold the same name, since both are made from equal
// text.
TEST_F(PredefinedNamesTest, TwoWin32GlobalsHoldEqualNames) {
  EXPECT_NE(&gNameWin32, &gNameEnginePlatform);
  EXPECT_EQ(gNameWin32, gNameEnginePlatform);
}

TEST_F(PredefinedNamesTest, EveryRowFilledWithItsText) {
  for (uint32_t i = 0; i < kQdPredefinedNameCount; i++) {
    const QdPredefinedName &row = kQdPredefinedNames[i];
    // A row points to the global it fills, so the name itself is reached through one more
    // dereference.
    ASSERT_NE(*row.global, nullptr) << row.text;
    EXPECT_TRUE(QdStringIsEqualToCString(QdNameGetString(*row.global), row.text, 0)) << row.text;
  }
  // The count and the two end entries pin the table's size and order.
  EXPECT_EQ(kQdPredefinedNameCount, 315u);
  EXPECT_STREQ(kQdPredefinedNames[0].text, "msg");
  EXPECT_STREQ(kQdPredefinedNames[kQdPredefinedNameCount - 1].text, "(System)");
}

TEST_F(PredefinedNamesTest, ReleaseEmptiesGlobals) {
  QdPredefinedNamesRelease();
  EXPECT_EQ(gNameMouseUp, nullptr);
  // Creates the names again so that TearDown has a full set to release.
  ASSERT_TRUE(QdPredefinedNamesCreate());
}

}  // namespace
