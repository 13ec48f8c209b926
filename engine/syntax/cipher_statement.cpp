// Parse and execution of encrypt and decrypt (see cipher_statement.h).
#include "engine/syntax/cipher_statement.h"

#include "engine/commands/commands.h"
#include "engine/script/script.h"

namespace {

// Encrypt and decrypt share one grammar and one class, with a direction flag set by the
// constructor. Parse reads the source and "using", then splits: the word rsa leads to the public
// or private key form, anything else to a named cipher with a password or key. Exec follows the
// same split, evaluates the operands and calls the security routine for that form and direction.
// The operands are kept as expressions, so their values are worked out anew on each run.
enum : uint16_t {
  kParseErrorBit = 462,
  kParseErrorSource = 463,
  kParseErrorCipher = 464,
  kParseErrorKey = 465,
  kParseErrorSalt = 466,
  kParseErrorIv = 467,
  kParseErrorKeyLength = 468,
  kParseErrorOption = 469,
  kParseErrorUsing = 460,
  kParseErrorWith = 461,
  kExecErrorOperand = 368,
  kExecErrorSource = 471,
};

constexpr uint32_t kMaxKeyLength = 65535;

// Reads the key, passphrase, salt and iv. A key or salt may be followed by a literal "and" that
// the caller still has to find, so these operands use other parse flags than the source, the
// cipher and the key length.
bool ParseFactor(QdScriptPoint &point, QdExpression *&r_expression) {
  return point.parseExpression(true, false, r_expression) == kQdParseStatusNormal;
}

// Any word of the cipher-option table stands in the place of "bit".
bool SkipCipherOption(QdScriptPoint &point) {
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal) return false;
  // Only the match counts and the row itself is not used, so the word after the length does not
  // change how the number is taken.
  const QdKeywordEntry *row = nullptr;
  if (point.lookup(kQdKeywordTableCipherOptions, row) == kQdParseStatusNormal) return true;
  point.backup();
  return false;
}

}  // namespace

// The source is written first in every form, so it is read before the forms part.
QdParseStatus QdCipherStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (point.parseExpression(false, true, source_) != kQdParseStatusNormal)
    return QdParseFail(point, kParseErrorSource);
  if (!QdParseSkipWord(point, "using")) return QdParseFail(point, kParseErrorUsing);
  // The bare word rsa is tested before the cipher expression is tried, as it would otherwise be
  // read as the start of that expression.
  if (QdParseSkipWord(point, "rsa")) return parseRsa(point);
  return parseCipher(point);
}

QdParseStatus QdCipherStatement::parseRsa(QdScriptPoint &point) {
  rsa_ = true;
  if (!QdParseSkipWord(point, "with")) return QdParseFail(point, kParseErrorWith);
  // One of the two words is required. "public" stores nothing because rsaKeyKind_ already starts
  // at 0.
  if (QdParseSkipWord(point, "private"))
    rsaKeyKind_ = 2;
  else if (!QdParseSkipWord(point, "public"))
    return QdParseFail(point, kParseErrorOption);
  if (!QdParseSkipWord(point, "key")) return QdParseFail(point, kParseErrorOption);
  if (!ParseFactor(point, key_)) return QdParseFail(point, kParseErrorKey);
  if (QdParseSkipWord(point, "and")) {
    if (!QdParseSkipWord(point, "passphrase")) return QdParseFail(point, kParseErrorOption);
    if (!ParseFactor(point, passphrase_)) return QdParseFail(point, kParseErrorKey);
  }
  return kQdParseStatusNormal;
}

// The fixed order is cipher, password or key, salt, iv, key length, and only the last three may be
// left out. Options written in another order are refused.
QdParseStatus QdCipherStatement::parseCipher(QdScriptPoint &point) {
  if (point.parseExpression(false, true, cipher_) != kQdParseStatusNormal)
    return QdParseFail(point, kParseErrorCipher);
  if (!QdParseSkipWord(point, "with")) return QdParseFail(point, kParseErrorWith);
  // The word "password" may be dropped: "with tPass" and "with password tPass" parse alike. Only
  // "key" switches the form.
  if (QdParseSkipWord(point, "key"))
    password_ = false;
  else
    QdParseSkipWord(point, "password");
  if (!ParseFactor(point, key_)) return QdParseFail(point, kParseErrorKey);
  // The first "and" may open either a salt or an iv. In "and salt s and iv v" the second "and"
  // sets this flag; in "and iv v" the missing "salt" does. Once it is set, the word "iv" must
  // follow.
  bool iv_expected = false;
  if (QdParseSkipWord(point, "and")) {
    if (QdParseSkipWord(point, "salt")) {
      // A salt goes only with a password, and the calls of the key form have no argument for one.
      if (!password_) return QdParseFail(point, kParseErrorOption);
      if (!ParseFactor(point, salt_)) return QdParseFail(point, kParseErrorSalt);
      iv_expected = QdParseSkipWord(point, "and");
    } else {
      iv_expected = true;
    }
  }
  if (iv_expected) {
    if (!QdParseSkipWord(point, "iv")) return QdParseFail(point, kParseErrorOption);
    if (!ParseFactor(point, iv_)) return QdParseFail(point, kParseErrorIv);
  }
  if (QdParseSkipWord(point, "at")) {
    if (point.parseExpression(false, true, keyLength_) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorKeyLength);
    if (!SkipCipherOption(point)) return QdParseFail(point, kParseErrorBit);
  }
  return kQdParseStatusNormal;
}

// The result is cleared before any operand is evaluated, so a value left by an earlier command
// does not remain if this one stops early.
void QdCipherStatement::exec(QdExecContext &ctx) {
  QdResultClear();
  if (rsa_) {
    QdAutoRef<QdStringRef> key, passphrase, source;
    if (!ctx.evalExprAsString(key_, kExecErrorOperand, &key) ||
        !ctx.evalOptionalExprAsString(passphrase_, kQdEmptyString, kExecErrorOperand,
                                      &passphrase) ||
        !ctx.evalExprAsString(source_, kExecErrorOperand, &source))
      return;
    // This relies on the parser storing only 0 or 2 as the key kind.
    const bool is_public = rsaKeyKind_ != 2;
    if (decrypt_)
      QdExecSecurityRsaDecrypt(ctx, source, is_public, key, passphrase);
    else
      QdExecSecurityRsaEncrypt(ctx, source, is_public, key, passphrase);
    return;
  }
  execCipher(ctx);
}

// Operands are evaluated in two groups, with the source last, and the first failure ends the
// command before a cipher routine is called. An omitted salt or iv is passed as null and an
// omitted key length as 0. The source has its own error code here, while the other operands share
// one.
void QdCipherStatement::execCipher(QdExecContext &ctx) {
  QdAutoRef<QdStringRef> cipher, key, salt, iv, source;
  uint32_t key_length = 0;
  if (!ctx.evalExprAsString(cipher_, kExecErrorOperand, &cipher) ||
      !ctx.evalExprAsString(key_, kExecErrorOperand, &key) ||
      !ctx.evalOptionalExprAsUInt(keyLength_, 0, kExecErrorOperand, &key_length))
    return;
  if (key_length > kMaxKeyLength) return;
  if (!ctx.evalOptionalExprAsStringOrNull(salt_, kExecErrorOperand, &salt) ||
      !ctx.evalOptionalExprAsStringOrNull(iv_, kExecErrorOperand, &iv) ||
      !ctx.evalExprAsString(source_, kExecErrorSource, &source))
    return;
  if (password_) {
    if (decrypt_)
      QdExecSecurityDecryptWithPassword(ctx, source, cipher, key, salt, iv, key_length);
    else
      QdExecSecurityEncryptWithPassword(ctx, source, cipher, key, salt, iv, key_length);
  } else if (decrypt_) {
    QdExecSecurityDecryptWithKey(ctx, source, cipher, key, iv, key_length);
  } else {
    QdExecSecurityEncryptWithKey(ctx, source, cipher, key, iv, key_length);
  }
}

// The two subclasses exist to fix the direction, so the factories need no argument.
void QdSyntaxRegisterCipherStatements() {
  QdSyntaxRegisterStatement(kQdCommandIdEncrypt,
                            [](QdCommandId) -> QdStatement * { return new QdEncryptStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdDecrypt,
                            [](QdCommandId) -> QdStatement * { return new QdDecryptStatement; });
}
