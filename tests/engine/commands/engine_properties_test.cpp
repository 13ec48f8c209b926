// The engine global properties: context options read and written, the recursion limit kept
// within the stack, and secure mode and permissions that only ever shrink.
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

#include "engine/app/globals.h"
#include "tests/engine/script/script_fixture.h"

namespace {

// Tests here write process-wide globals, either directly or through the property setters, so SetUp
// copies them into saved_ and TearDown puts them back for whichever test runs next.
class EnginePropertiesTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    saved_ = {gSecurityDenied, gSecureMode, gStackSize, gEngineSettings.recursionLimit,
              gEngineSettings.stackBase};
    // Starts with nothing denied, so the permissions test can expect the full mask of 0x7FF on its
    // first read.
    gSecurityDenied = 0;
  }
  void TearDown() override {
    gSecurityDenied = saved_.denied;
    gSecureMode = saved_.secure;
    gStackSize = saved_.stack_size;
    gEngineSettings.recursionLimit = saved_.recursion;
    gEngineSettings.stackBase = saved_.base;
  }

  struct {
    uint32_t denied;
    bool secure;
    uint32_t stack_size, recursion;
    void *base;
  } saved_;
  QdExecContext ctx{nullptr, nullptr, nullptr};
};

TEST_F(EnginePropertiesTest, ContextOptionsStartAtTheirDefaults) {
  EXPECT_FALSE(QdExecEngineGetCasesensitive(ctx));
  EXPECT_FALSE(QdExecEngineGetFormsensitive(ctx));
  EXPECT_EQ(QdExecEngineGetCenturycutoff(ctx), 35);
  QdExecEngineSetCasesensitive(ctx, true);
  EXPECT_TRUE(QdExecEngineGetCasesensitive(ctx));
  // Setting one option must leave its neighbour alone, so form sensitivity is read again after
  // case sensitivity has changed.
  EXPECT_FALSE(QdExecEngineGetFormsensitive(ctx));
  QdExecEngineSetNumberformat(ctx, {2, 3, 1});
  EXPECT_EQ(QdExecEngineGetNumberformat(ctx).width, 2);
  QdStringRef errors = nullptr;
  QdExecEngineGetScriptexecutionerrors(ctx, errors);
  EXPECT_EQ(QdStringGetLength(errors), 0u);
  QdValueRelease(errors);
}

TEST_F(EnginePropertiesTest, RecursionLimitStaysWithinTheStack) {
  // With a stack of 1048576 bytes and no stack base, the limit lies between 65536 and 1048576 -
  // 65536 = 983040. The request for 1 is raised to the lower bound, 0xFFFFFFFF is cut to the upper
  // one, and 200000 passes unchanged.
  gStackSize = 1 << 20;
  gEngineSettings.stackBase = nullptr;
  QdExecEngineSetRecursionlimit(ctx, 1);
  EXPECT_EQ(QdExecEngineGetRecursionlimit(ctx), 65536u);
  QdExecEngineSetRecursionlimit(ctx, 0xFFFFFFFF);
  EXPECT_EQ(QdExecEngineGetRecursionlimit(ctx), (1u << 20) - 65536);
  QdExecEngineSetRecursionlimit(ctx, 200000);
  EXPECT_EQ(QdExecEngineGetRecursionlimit(ctx), 200000u);
  // With a deep stack in use the lower bound is three times that depth.
  char here;
  // Places the base 100000 bytes above a local, as if that much stack were already in use. Frames
  // of the called functions can add to the depth, so the check asks for at least 300000, not an
  // exact number.
  gEngineSettings.stackBase = reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(&here) + 100000);
  QdExecEngineSetRecursionlimit(ctx, 1);
  EXPECT_GE(QdExecEngineGetRecursionlimit(ctx), 300000u);
}

TEST_F(EnginePropertiesTest, SecureModeAndPermissionsOnlyShrink) {
  EXPECT_EQ(QdExecEngineGetSecuritypermissions(ctx), 0x7FFu);
  QdExecEngineSetSecuritypermissions(ctx, 0x7FF & ~1u);  // everything but disk
  EXPECT_EQ(QdExecEngineGetSecuritypermissions(ctx), 0x7FEu);
  // A write keeps just the bits already held: 0x7FE & 0x7FF is still 0x7FE, so disk stays lost.
  QdExecEngineSetSecuritypermissions(ctx, 0x7FF);
  EXPECT_EQ(QdExecEngineGetSecuritypermissions(ctx), 0x7FEu);
  EXPECT_FALSE(QdExecEngineGetSecuremode(ctx));
  // The argument false still switches secure mode on. That also takes away the remaining
  // permissions, which is why asking for 3 next yields 0.
  QdExecEngineSetSecuremode(ctx, false);
  EXPECT_TRUE(QdExecEngineGetSecuremode(ctx));
  QdExecEngineSetSecuritypermissions(ctx, 3);
  EXPECT_EQ(QdExecEngineGetSecuritypermissions(ctx), 0u);
  // The categories name what exists, not what is granted, so they stay at 0x7FF with no permission
  // left.
  EXPECT_EQ(QdExecEngineGetSecuritycategories(ctx), 0x7FFu);
  // The category set reads and writes through its words.
  uint32_t bits = 0;
  QdAutoRef<QdStringRef> words = Utf8("disk,privacy");
  ASSERT_TRUE(QdExecParseSet(ctx, kQdSecurityCategoriesType, words, &bits));
  EXPECT_EQ(bits, (1u << 0) | (1u << 6));
}

}  // namespace
