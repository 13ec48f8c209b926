// The encrypt and decrypt commands: "encrypt tData using "aes-128-cbc" with password tPass
// [and salt s] [and iv v] [at 256 bit]", the key form "with key k", and the RSA form
// "using rsa with public key k [and passphrase p]". The output goes into "it".
#pragma once

#include <stdint.h>

#include "engine/script/script.h"

class QdCipherStatement : public QdStatement {
 public:
  explicit QdCipherStatement(bool decrypt) : decrypt_(decrypt) {}
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdParseStatus parseRsa(QdScriptPoint &point);
  QdParseStatus parseCipher(QdScriptPoint &point);
  void execCipher(QdExecContext &ctx);

  QdOwnedNode<QdExpression> cipher_;
  QdOwnedNode<QdExpression> source_;
  QdOwnedNode<QdExpression> key_;
  QdOwnedNode<QdExpression> keyLength_;
  QdOwnedNode<QdExpression> salt_;
  QdOwnedNode<QdExpression> iv_;
  bool password_ = true;
  bool rsa_ = false;
  uint8_t rsaKeyKind_ = 0;  // 0 public, 2 private
  QdOwnedNode<QdExpression> passphrase_;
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
