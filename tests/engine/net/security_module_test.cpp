// Binding of the security module: all names or none, start-up, seeding and starting again
// after shutdown.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "engine/net/net.h"
#include "engine/object/number_text.h"

namespace {

TEST(SecurityModuleTest, AModuleLackingOneNameIsRefusedWhole) {
  const char *names[] = {"EVP_CIPHER_CTX_new", "RAND_bytes", "QD_no_such_function"};
  // Left uninitialised on purpose of the check below: a refused bind must itself write null to the
  // slots, even for the two names that libcrypto does have.
  void *slots[3];
  EXPECT_EQ(QdSecurityBindModule("libcrypto.so.3", names, 3, slots), nullptr);
  for (void *slot : slots) EXPECT_EQ(slot, nullptr);

  // A count of 2 leaves the unknown name out, so the same array now binds.
  void *handle = QdSecurityBindModule("libcrypto.so.3", names, 2, slots);
  ASSERT_NE(handle, nullptr);
  EXPECT_NE(slots[0], nullptr);
  EXPECT_NE(slots[1], nullptr);
  dlclose(handle);
}

TEST(SecurityModuleTest, ModulesAreFoundOnlyByTheSystemLoader) {
  const char *names[] = {"RAND_bytes"};
  void *slots[1];
  EXPECT_EQ(QdSecurityBindModule("libqd-missing-security.so.3", names, 1, slots), nullptr);
}

TEST(SecurityModuleTest, InitialisesOnceAndAgainAfterShutdown) {
  QdSecurityReset();
  ASSERT_TRUE(QdSecurityInitialize());
  EXPECT_TRUE(gSecurityInitialized);
  uint8_t bytes[8] = {};
  EXPECT_EQ(gSecurityCrypto.RAND_bytes(bytes, sizeof bytes), 1);
  // A repeated call while already initialised succeeds too.
  EXPECT_TRUE(QdSecurityInitialize());

  QdSecurityFinalize();
  EXPECT_FALSE(gSecurityInitialized);
  // The old seed is copied before the restart, which overwrites the global.
  const uint32_t seed = gRandomSeed;
  ASSERT_TRUE(QdSecurityInitialize());
  // Starting again reseeds from the system's random source.
  EXPECT_NE(gRandomSeed, seed);
  // A lookup through the table shows that its pointers are usable again after the shutdown.
  EXPECT_NE(gSecurityCrypto.EVP_get_cipherbyname("aes-128-cbc"), nullptr);
}

}  // namespace
