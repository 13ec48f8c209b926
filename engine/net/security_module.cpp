// Loading, binding, seeding and release of the security module (see security_module.h).
#include "engine/net/security_module.h"

#include <dlfcn.h>
#include <string.h>

#include "engine/net/security_client_context.h"
#include "engine/object/object.h"
#include "foundation/api/auto_ref.h"
#include "foundation/api/data.h"
#include "foundation/api/system.h"

QdSecurityCryptoTable gSecurityCrypto;
QdSecurityTlsTable gSecurityTls;
bool gSecurityInitialized = false;

namespace {

// Bare sonames: dlopen then searches only the system's library paths, never the current folder.
constexpr const char *kCryptoModule = "libcrypto.so.3";
constexpr const char *kTlsModule = "libssl.so.3";

#define QD_SECURITY_NAME(name) #name,
constexpr const char *kCryptoNames[] = {QD_SECURITY_CRYPTO_FUNCTIONS(QD_SECURITY_NAME)};
constexpr const char *kTlsNames[] = {QD_SECURITY_TLS_FUNCTIONS(QD_SECURITY_NAME)};
#undef QD_SECURITY_NAME

static_assert(sizeof(QdSecurityCryptoTable) ==
              sizeof(kCryptoNames) / sizeof(char *) * sizeof(void *));
static_assert(sizeof(QdSecurityTlsTable) == sizeof(kTlsNames) / sizeof(char *) * sizeof(void *));

void *gCryptoHandle = nullptr;
void *gTlsHandle = nullptr;
OSSL_PROVIDER *gLegacyProvider = nullptr;

template <typename Table, size_t kCount>
void *BindTable(const char *module, const char *const (&names)[kCount], Table &r_table) {
  void *slots[kCount];
  void *handle = QdSecurityBindModule(module, names, kCount, slots);
  memcpy(&r_table, slots, sizeof(Table));
  return handle;
}

void Release(void *&handle) {
  if (handle != nullptr) dlclose(handle);
  handle = nullptr;
}

void SeedGenerators() {
  QdAutoRef<QdDataRef> seed;
  constexpr uint32_t kSeedBytes = 16;
  if (!QdSRandomData(kSeedBytes, &seed) || QdDataGetLength(seed.get()) < kSeedBytes) return;
  const uint8_t *bytes = QdDataGetBytePtr(seed.get());
  gSecurityCrypto.RAND_seed(bytes, kSeedBytes);
  uint32_t first;
  memcpy(&first, bytes, sizeof first);
  gRandomSeed = first;
  QdRandomSeed();
}

// The library lists its older ciphers (DES, Blowfish, CAST, RC2, RC4, SEED) but runs them only
// through its legacy provider; without it they are refused and envelopes made with them no
// longer open. The default provider stays loaded beside it; a library without the legacy
// provider still offers the rest.
void LoadLegacyCiphers() {
  gLegacyProvider = gSecurityCrypto.OSSL_PROVIDER_try_load(nullptr, "legacy", 1);
  gSecurityCrypto.ERR_clear_error();
}

void UnloadLegacyCiphers() {
  if (gLegacyProvider != nullptr) gSecurityCrypto.OSSL_PROVIDER_unload(gLegacyProvider);
  gLegacyProvider = nullptr;
}

}  // namespace

void *QdSecurityBindModule(const char *module, const char *const *names, size_t count,
                           void **r_slots) {
  memset(r_slots, 0, count * sizeof(void *));
  void *handle = dlopen(module, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  for (size_t i = 0; i < count; i++) {
    r_slots[i] = dlsym(handle, names[i]);
    if (r_slots[i] == nullptr) {
      memset(r_slots, 0, count * sizeof(void *));
      dlclose(handle);
      return nullptr;
    }
  }
  return handle;
}

bool QdSecurityInitialize() {
  if (gSecurityInitialized) return true;
  QdSecurityReleaseClientContext();
  UnloadLegacyCiphers();
  Release(gCryptoHandle);
  Release(gTlsHandle);
  gCryptoHandle = BindTable(kCryptoModule, kCryptoNames, gSecurityCrypto);
  if (gCryptoHandle == nullptr) return false;
  gTlsHandle = BindTable(kTlsModule, kTlsNames, gSecurityTls);
  if (gTlsHandle == nullptr) {
    Release(gCryptoHandle);
    return false;
  }
  if (gSecurityTls.OPENSSL_init_ssl(0, nullptr) != 1) {
    QdSecurityFinalize();
    return false;
  }
  LoadLegacyCiphers();
  SeedGenerators();
  gSecurityInitialized = true;
  return true;
}

void QdSecurityFinalize() {
  QdSecurityReleaseClientContext();
  UnloadLegacyCiphers();
  Release(gTlsHandle);
  Release(gCryptoHandle);
  gSecurityInitialized = false;
}

void QdSecurityReset() {
  gSecurityInitialized = false;
}
