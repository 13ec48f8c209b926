// The encrypt and decrypt commands: "encrypt tData using "aes-128-cbc" with password tPass
// [and salt s] [and iv v] [at 256 bit]", the key form "with key k", and the RSA form
// "using rsa with public key k [and passphrase p]". The output goes into "it".
#pragma once

#include <stdint.h>

#include "engine/script/script.h"

class QdCipherStatement : public QdStatement {
 public:
  explicit QdCipherStatement(bool decrypt) : decrypt_(decrypt) {}
  ~QdCipherStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdParseStatus parseRsa(QdScriptPoint &point);
  QdParseStatus parseCipher(QdScriptPoint &point);
  void execCipher(QdExecContext &ctx);

  QdExpression *cipher_ = nullptr;
  QdExpression *source_ = nullptr;
  QdExpression *key_ = nullptr;
  QdExpression *keyLength_ = nullptr;
  QdExpression *salt_ = nullptr;
  QdExpression *iv_ = nullptr;
  bool password_ = true;
  bool rsa_ = false;
  uint8_t rsaKeyKind_ = 0;  // 0 public, 2 private
  QdExpression *passphrase_ = nullptr;
  bool decrypt_;
};

class QdEncryptStatement : public QdCipherStatement {
 public:
  QdEncryptStatement() : QdCipherStatement(false) {}
};

class QdDecryptStatement : public QdCipherStatement {
 public:
  QdDecryptStatement() : QdCipherStatement(true) {}
};

void QdSyntaxRegisterCipherStatements();
