// The file and process commands besides the stream ones: seek (moving an open file's
// position), rename (a file or a folder), kill (signalling a process the engine started) and
// launch (a program, a document or a URL).
#pragma once

#include <stdint.h>

#include "engine/script/script.h"

class QdSeekStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  // "to", or a relative move ("rel", "relative", "from").
  bool relative_ = false;
  QdOwnedNode<QdExpression> position_;
  QdOwnedNode<QdExpression> file_;
};

class QdRenameStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdExpression> from_;
  QdOwnedNode<QdExpression> to_;
};

class QdKillStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdExpression> signal_;
  QdOwnedNode<QdExpression> process_;
};

class QdLaunchStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdExpression> target_;   // the document or the URL
  QdOwnedNode<QdExpression> program_;  // the program to start
  QdOwnedNode<QdChunk> widget_;
  bool url_ = false;
};

void QdSyntaxRegisterFileStatements();
