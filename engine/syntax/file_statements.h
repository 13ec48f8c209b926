// The file and process commands besides the stream ones: seek (moving an open file's
// position), rename (a file or a folder), kill (signalling a process the engine started) and
// launch (a program, a document or a URL).
#pragma once

#include <stdint.h>

#include "engine/script/script.h"

class QdSeekStatement : public QdStatement {
 public:
  ~QdSeekStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  // "to", or a relative move ("rel", "relative", "from").
  bool relative_ = false;
  QdExpression *position_ = nullptr;
  QdExpression *file_ = nullptr;
};

class QdRenameStatement : public QdStatement {
 public:
  ~QdRenameStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdExpression *from_ = nullptr;
  QdExpression *to_ = nullptr;
};

class QdKillStatement : public QdStatement {
 public:
  ~QdKillStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdExpression *signal_ = nullptr;
  QdExpression *process_ = nullptr;
};

class QdLaunchStatement : public QdStatement {
 public:
  ~QdLaunchStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdExpression *target_ = nullptr;   // the document or the URL
  QdExpression *program_ = nullptr;  // the program to start
  QdChunk *widget_ = nullptr;
  bool url_ = false;
};

void QdSyntaxRegisterFileStatements();
