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

// load and unload: "load url u with message m", "unload url u"; the extension forms parse and
// answer "not supported" until extensions load.
class QdLoadStatement : public QdStatement {
 public:
  explicit QdLoadStatement(bool load) : load_(load) {}
  ~QdLoadStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  bool load_;
  bool extension_ = false;
  QdExpression *url_ = nullptr;
  QdExpression *message_ = nullptr;
};

void QdSyntaxRegisterNetworkStatements();
