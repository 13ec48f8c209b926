// Secure mode: the reporting and silent checks, denials that are never lifted, and the
// context's refusals.
#include "engine/script/secure_mode.h"

#include "script_fixture.h"

namespace {

// Exercises the secure-mode checks against gSecurityDenied, the global mask of denied categories.
// QdSecureDeny adds bits to it, the QdSecureAllows functions only answer, and the QdSecureCheck
// functions and the context's ensure methods also report a refusal in gExecErrors. The mask
// outlives a test, so teardown writes 0 to it directly: QdSecureDeny cannot take a bit away.
class SecureModeTest : public ScriptTest {
 protected:
  void TearDown() override { gSecurityDenied = 0; }
};

TEST_F(SecureModeTest, ChecksReportOnlyDeniedCategories) {
  EXPECT_TRUE(QdSecureCheckDisk(3, 5));
  EXPECT_TRUE(QdSecureAllowsDisk());
  EXPECT_EQ(ListText(gExecErrors), "");

  QdSecureDeny(kQdSecureDisk);
  EXPECT_FALSE(QdSecureAllowsDisk());
  EXPECT_EQ(ListText(gExecErrors), "");
  EXPECT_FALSE(QdSecureCheckDisk(3, 5));
  EXPECT_EQ(ListText(gExecErrors), "679,3,5");
  EXPECT_TRUE(QdSecureCheckNetwork(1, 1));

  // While the error lock is set the check still refuses but adds no report, so the list keeps only
  // the earlier 679,3,5.
  gErrorLock = 1;
  EXPECT_FALSE(QdSecureCheckDisk(4, 4));
  gErrorLock = 0;
  EXPECT_EQ(ListText(gExecErrors), "679,3,5");
}

TEST_F(SecureModeTest, DenialsOnlyGrow) {
  QdSecureDeny(kQdSecureAll);
  // Denying 0 adds no bit and must not clear the mask either.
  QdSecureDeny(0);
  EXPECT_EQ(gSecurityDenied, kQdSecureAll);
  EXPECT_FALSE(QdSecureAllowsExtension());
  EXPECT_FALSE(QdSecureCheckDoAlternate(0, 0));
}

TEST_F(SecureModeTest, EveryCategoryHasItsOwnSilentCheck) {
  struct Case {
    uint32_t bit;
    bool (*allows)();
  };
  const Case kCases[] = {
      {kQdSecureDisk, QdSecureAllowsDisk},
      {kQdSecureNetwork, QdSecureAllowsNetwork},
      {kQdSecureProcess, QdSecureAllowsProcess},
      {kQdSecureRegistryRead, QdSecureAllowsRegistryRead},
      {kQdSecureRegistryWrite, QdSecureAllowsRegistryWrite},
      {kQdSecurePrinting, QdSecureAllowsPrinting},
      {kQdSecurePrivacy, QdSecureAllowsPrivacy},
      {kQdSecureAppleScript, QdSecureAllowsAppleScript},
      {kQdSecureDoAlternate, QdSecureAllowsDoAlternate},
      {kQdSecureExternal, QdSecureAllowsExternal},
      {kQdSecureExtension, QdSecureAllowsExtension},
  };
  for (const Case &denied : kCases) {
    // Assigned rather than passed to QdSecureDeny, which would pile up the bits of earlier passes.
    // With exactly one bit set, just the matching function may return false.
    gSecurityDenied = denied.bit;
    for (const Case &c : kCases) EXPECT_EQ(c.allows(), c.bit != denied.bit) << denied.bit;
  }
}

TEST_F(SecureModeTest, ContextRefusalsFailAtTheStatementsLine) {
  QdExecContext ctx(nullptr, nullptr, nullptr);
  ctx.setLineAndColumn(7, 7);
  EXPECT_TRUE(ctx.ensureNetworkAllowed());
  QdSecureDeny(kQdSecureNetwork | kQdSecurePrinting);
  EXPECT_FALSE(ctx.ensureNetworkAllowed());
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusError);
  // The refusal left the context in error, so the status goes back to normal before the next one.
  ctx.setStatus(kQdExecStatusNormal);
  EXPECT_FALSE(ctx.ensurePrintingAllowed());
  EXPECT_TRUE(ctx.ensureProcessAllowed());
  EXPECT_EQ(ListText(gExecErrors), "680,7,7\n684,7,7");
}

}  // namespace
