// The editing statements on object states and pictures: hilite, unhilite (dehilite), enable,
// disable, grab, select, define and undefine, crop, flip and rotate.
#pragma once

#include "engine/script/script.h"

// hilite, unhilite, dehilite, enable and disable: one class, told by the command word which
// property it sets and to what.
class QdHiliteStatement : public QdStatement {
 public:
  QdHiliteStatement(uint32_t property, bool value) : property_(property), value_(value) {}
  ~QdHiliteStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdChunk *chunks_ = nullptr;
  uint32_t property_;
  bool value_;
};

class QdGrabStatement : public QdStatement {
 public:
  ~QdGrabStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdChunk *chunks_ = nullptr;
};

class QdSelectStatement : public QdStatement {
 public:
  ~QdSelectStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdChunk *chunks_ = nullptr;
  uint32_t preposition_ = 3;
  bool text_ = false;
};

// define and undefine read a name and an object and do nothing.
class QdDefineStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdChunk> object_;
};

// crop, flip and rotate: the image given, or the image being edited.
class QdImageEditStatement : public QdStatement {
 public:
  explicit QdImageEditStatement(QdCommandId command) : command_(command) {}
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdCommandId command_;
  QdOwnedNode<QdChunk> image_;
  QdOwnedNode<QdExpression> amount_;  // crop's rectangle, rotate's angle
  uint32_t direction_ = 0;           // flip: 1 horizontal, 2 vertical
};

void QdSyntaxRegisterEditingStatements();
