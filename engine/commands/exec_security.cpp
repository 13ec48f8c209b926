// The cipher routines, cipherNames and randomBytes (see exec_security.h).
#include "engine/commands/exec_security.h"

#include "engine/net/net.h"
#include "engine/script/script.h"
#include "foundation/api/auto_ref.h"
#include "foundation/api/data.h"
#include "foundation/api/system.h"

namespace {

constexpr uint16_t kErrorNoMemory = 1;
constexpr uint16_t kErrorNoSecurityLibrary = 720;

// The output into "it", or the failure's text into the result. A failed decryption empties
// "it", so that a script testing it cannot take the text of before for plain text.
void Report(QdExecContext &ctx, bool decrypt, bool done, QdStringRef output, QdStringRef error,
            bool no_memory) {
  // Success touches only "it"; the result stays empty because both callers cleared it before the
  // work began.
  if (done) {
    ctx.setIt(output);
    return;
  }
  // This comes before the memory check so that a decryption that ran out of memory empties "it"
  // too. A failed encryption leaves "it" as it was.
  if (decrypt) ctx.setIt(kQdEmptyString);
  if (no_memory) {
    ctx.throwError(kErrorNoMemory);
    return;
  }
  // A failure the library gave no reason for still must not pass for success.
  if (error != nullptr)
    QdResultSetValue(error);
  else
    QdResultSetCString("error: SSL operation failed");
}

// Shared by the key and password forms. With password_mode false, key_or_password is the key
// itself and the callers pass a null salt.
void Cipher(QdExecContext &ctx, bool decrypt, QdStringRef data, QdStringRef cipher,
            QdStringRef key_or_password, bool password_mode, QdStringRef salt, QdStringRef iv,
            uint32_t bits) {
  // Cleared first, so that text left in the result by an earlier command is not read as this one's
  // failure.
  QdResultClear();
  QdAutoRef<QdStringRef> output, error;
  bool no_memory = false;
  // The library takes the cipher before the data, the reverse of this function's order. Both are
  // QdStringRef, so the compiler would not notice a swap.
  bool done = QdSecurityEncryptWithCipher(decrypt, cipher, data, key_or_password, password_mode,
                                          salt, iv, bits, &output, &error, &no_memory);
  Report(ctx, decrypt, done, output, error, no_memory);
}

// The flag here means encrypt, where the one in Cipher means decrypt. It is passed on as it is to
// the library but negated for Report, which needs to know about decryption.
void Rsa(QdExecContext &ctx, bool encrypt, QdStringRef data, bool is_public, QdStringRef key,
         QdStringRef passphrase) {
  QdResultClear();
  QdAutoRef<QdStringRef> output, error;
  bool no_memory = false;
  // is_public moves ahead of data in this call, and the passphrase goes through whichever kind of
  // key is used.
  bool done = QdSecurityRsaEncryptDecrypt(encrypt, is_public, data, key, passphrase, &output,
                                          &error, &no_memory);
  Report(ctx, !encrypt, done, output, error, no_memory);
}

}  // namespace

void QdExecSecurityEncryptWithKey(QdExecContext &ctx, QdStringRef data, QdStringRef cipher,
                                  QdStringRef key, QdStringRef iv, uint32_t bits) {
  Cipher(ctx, false, data, cipher, key, false, nullptr, iv, bits);
}

void QdExecSecurityDecryptWithKey(QdExecContext &ctx, QdStringRef data, QdStringRef cipher,
                                  QdStringRef key, QdStringRef iv, uint32_t bits) {
  Cipher(ctx, true, data, cipher, key, false, nullptr, iv, bits);
}

void QdExecSecurityEncryptWithPassword(QdExecContext &ctx, QdStringRef data, QdStringRef cipher,
                                       QdStringRef password, QdStringRef salt, QdStringRef iv,
                                       uint32_t bits) {
  Cipher(ctx, false, data, cipher, password, true, salt, iv, bits);
}

void QdExecSecurityDecryptWithPassword(QdExecContext &ctx, QdStringRef data, QdStringRef cipher,
                                       QdStringRef password, QdStringRef salt, QdStringRef iv,
                                       uint32_t bits) {
  Cipher(ctx, true, data, cipher, password, true, salt, iv, bits);
}

void QdExecSecurityRsaEncrypt(QdExecContext &ctx, QdStringRef data, bool is_public, QdStringRef key,
                              QdStringRef passphrase) {
  Rsa(ctx, true, data, is_public, key, passphrase);
}

void QdExecSecurityRsaDecrypt(QdExecContext &ctx, QdStringRef data, bool is_public, QdStringRef key,
                              QdStringRef passphrase) {
  Rsa(ctx, false, data, is_public, key, passphrase);
}

// A failure has two outcomes. With a reason from the library, the reason goes into the result and
// the function answers an empty string, so the script runs on; without one, the status becomes an
// error and r_names is not set here.
void QdExecSecurityEvalCiphernames(QdExecContext &ctx, QdStringRef &r_names) {
  QdAutoRef<QdStringRef> error;
  if (QdSecurityListCiphers(&r_names, &error)) return;
  if (error.get() == nullptr) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  QdResultSetValue(error.get());
  // The caller receives a reference of its own, so the shared empty string has to be retained
  // before it is handed out. The empty data in the next function is retained for the same reason.
  r_names = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
}

void QdExecSecurityEvalRandombytes(QdExecContext &ctx, uint32_t count, QdDataRef &r_bytes) {
  // The library must initialize before bytes are asked for. If it cannot, this is a script error
  // and r_bytes is not set, unlike a failed draw below, which answers empty data with text in the
  // result.
  if (!QdSecurityInitialize()) {
    ctx.throwError(kErrorNoSecurityLibrary);
    return;
  }
  if (!QdSRandomData(count, &r_bytes)) {
    r_bytes = static_cast<QdDataRef>(QdValueRetain(kQdEmptyData));
    QdResultSetCString("error: could not get random bytes");
    return;
  }
  // Only success clears the result, so a script can tell an empty answer to a count of 0 from a
  // failed draw by looking at the result.
  QdResultClear();
}

void QdExecSecurityEvalQdencrypt(QdExecContext &ctx, QdStringRef, QdStringRef &r_value) {
  // The output is set to null, not to an empty string, so a caller has to check the status before
  // using it.
  r_value = nullptr;
  ctx.setStatus(kQdExecStatusError);
}
