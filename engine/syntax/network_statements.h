// The network commands besides the stream ones: accept (listening for connections or
// datagrams), secure (switching a socket to TLS), and the URL verbs post, load and unload.
#pragma once

#include <stdint.h>

#include "engine/script/script.h"

class QdAcceptStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdExpression> port_;
  QdOwnedNode<QdExpression> message_;
  bool datagram_ = false;
  bool secure_ = false;
  bool verify_ = false;
};

class QdSecureStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdExpression> socket_;
  bool verify_ = true;
  QdOwnedNode<QdExpression> host_;
};

class QdPostStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdExpression> data_;
  QdOwnedNode<QdExpression> url_;
};

// load and unload: "load url u with message m", "unload url u", and the extension forms
// "load extension from file|data x [with resource path p]", "unload extension name".
class QdLoadStatement : public QdStatement {
 public:
  explicit QdLoadStatement(bool load) : load_(load) {}
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  void execExtension(QdExecContext &ctx);

  bool load_;
  bool extension_ = false;
  bool fromData_ = false;
  QdOwnedNode<QdExpression> url_;
  QdOwnedNode<QdExpression> message_;
};

void QdSyntaxRegisterNetworkStatements();
