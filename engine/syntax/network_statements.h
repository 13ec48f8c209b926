// The network commands besides the stream ones: accept (listening for connections or
// datagrams), secure (switching a socket to TLS), and the URL verbs post, load and unload.
#pragma once

#include <stdint.h>

#include "engine/script/script.h"

class QdAcceptStatement : public QdStatement {
 public:
  ~QdAcceptStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdExpression *port_ = nullptr;
  QdExpression *message_ = nullptr;
  bool datagram_ = false;
  bool secure_ = false;
  bool verify_ = false;
};

class QdSecureStatement : public QdStatement {
 public:
  ~QdSecureStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdExpression *socket_ = nullptr;
  bool verify_ = true;
  QdExpression *host_ = nullptr;
};

class QdPostStatement : public QdStatement {
 public:
  ~QdPostStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdExpression *data_ = nullptr;
  QdExpression *url_ = nullptr;
};

// load and unload: "load url u with message m", "unload url u", and the extension forms
// "load extension from file|data x [with resource path p]", "unload extension name".
class QdLoadStatement : public QdStatement {
 public:
  explicit QdLoadStatement(bool load) : load_(load) {}
  ~QdLoadStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  void execExtension(QdExecContext &ctx);

  bool load_;
  bool extension_ = false;
  bool fromData_ = false;
  QdExpression *url_ = nullptr;
  QdExpression *message_ = nullptr;
};

void QdSyntaxRegisterNetworkStatements();
