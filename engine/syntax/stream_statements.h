// The stream commands: open, close, read and write on sockets, files, processes, drivers
// and the standard streams ("open socket to \"h:80\" with message \"m\"", "read from socket s
// until return", "write x to socket s"). The syntax of every target parses; the socket forms
// run through the network routines, files, drivers and the standard streams through the open
// file routines; targets whose routines this build has not got answer "not supported".
#pragma once

#include <stdint.h>

#include "engine/script/script.h"

// The stream-target words' values.
enum QdStreamTarget : uint32_t {
  kQdStreamTargetNone = 0,
  kQdStreamTargetDirectory = 1,
  kQdStreamTargetDriver = 2,
  kQdStreamTargetFile = 3,
  kQdStreamTargetDefault = 4,
  kQdStreamTargetPrinting = 5,
  kQdStreamTargetProcess = 6,
  kQdStreamTargetSocket = 7,
  kQdStreamTargetStderr = 8,
  kQdStreamTargetStdin = 9,
  kQdStreamTargetStdout = 10,
};

// The name a read or a write statement makes from its file's path. A path that is the same
// unchanging string as on the statement's last run gives the name made then, so a loop that
// reads or writes a file a line at a time does not make the name again at every line.
class QdPathNameCache {
 public:
  // Evaluates the expression as a name, raising `code` when it has none.
  bool eval(QdExecContext &ctx, QdExpression *expression, uint16_t code, QdNameRef *r_name);

 private:
  QdAutoRef<QdStringRef> path_;
  QdAutoRef<QdNameRef> name_;
};

class QdOpenStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  void execPrinting(QdExecContext &ctx);
  QdOwnedNode<QdExpression> name_;
  QdOwnedNode<QdExpression> message_;
  QdOwnedNode<QdExpression> encoding_;
  QdOwnedNode<QdExpression> options_;
  QdOwnedNode<QdStatement> go_;
  QdAutoRef<QdNameRef> format_;
  QdOwnedNode<QdExpression> host_;
  QdOwnedNode<QdExpression> localAddress_;
  // Low nibble the target, high nibble the open mode.
  uint8_t mode_ = 0x50;
  uint8_t flags_ = 0x30;
};

class QdCloseStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  void closeStack(QdExecContext &ctx);

  uint32_t target_ = kQdStreamTargetDefault;
  QdOwnedNode<QdExpression> name_;
  QdOwnedNode<QdChunk> stack_;
};

class QdReadStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  // Files, drivers, processes and the standard input.
  void execStream(QdExecContext &ctx, double timeout);

  uint32_t target_ = kQdStreamTargetNone;
  QdOwnedNode<QdExpression> name_;
  uint32_t form_ = 0;
  QdOwnedNode<QdExpression> countOrUntil_;
  uint32_t unit_ = 2;
  QdOwnedNode<QdExpression> timeout_;
  uint16_t timeUnit_ = 0;
  QdOwnedNode<QdExpression> positionOrMessage_;
  QdOwnedNode<QdExpression> at_;
  QdPathNameCache path_;
  // The count when it is written as a whole number of plain digits, which reads the same in
  // every setting; -1 when it is evaluated on every run.
  int64_t constantCount_ = -1;
};

class QdWriteStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdExpression> data_;
  uint32_t target_ = kQdStreamTargetNone;
  QdOwnedNode<QdExpression> name_;
  uint32_t unit_ = 2;
  QdOwnedNode<QdExpression> positionOrMessage_;
  bool isMessage_ = false;
  QdPathNameCache path_;
};

void QdSyntaxRegisterStreamStatements();
