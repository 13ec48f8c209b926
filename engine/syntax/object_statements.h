// The statements that make, copy, move and arrange objects: clone, create (new), copy and cut,
// paste, group, ungroup, place, remove, relayer, undo and redo. Each parses its line and hands
// the resolved objects to one routine of the execution library.
#pragma once

#include <vector>

#include "engine/script/script.h"

class QdCloneStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdChunk> object_;
  QdOwnedNode<QdExpression> name_;
  bool visible_ = true;
};

class QdCreateStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  void execObject(QdExecContext &ctx);

  uint32_t kind_ = 0;  // the chunk type of the object made; 0 when no kind was named
  QdOwnedNode<QdExpression> name_;
  QdOwnedNode<QdExpression> target_;      // an alias's target
  QdOwnedNode<QdExpression> widgetKind_;  // a widget's kind
  QdOwnedNode<QdChunk> container_;
  bool folder_ = false;
  bool visible_ = true;
  bool alias_ = false;
  bool scriptOnly_ = false;
};

// copy and cut share their parse and execution; the command word decides which.
class QdCopyStatement : public QdStatement {
 public:
  ~QdCopyStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;
  virtual bool isCut() const { return false; }

 private:
  QdChunk *chunks_ = nullptr;
  QdChunk *destination_ = nullptr;
};

class QdCutStatement : public QdCopyStatement {
 public:
  bool isCut() const override { return true; }
};

class QdPasteStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;
};

class QdGroupStatement : public QdStatement {
 public:
  ~QdGroupStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdChunk *chunks_ = nullptr;
};

class QdUngroupStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdExpression> group_;
};

class QdPlaceStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdChunk> group_;
  QdOwnedNode<QdChunk> card_;
};

class QdRemoveStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdParseStatus parseFrontOrBack(QdScriptPoint &point);

  QdOwnedNode<QdChunk> object_;
  QdOwnedNode<QdChunk> card_;
  bool script_ = false;
  bool all_ = false;
  bool front_ = false;
};

class QdRelayerStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdParseStatus parseTarget(QdScriptPoint &point);

  QdOwnedNode<QdChunk> object_;
  QdOwnedNode<QdExpression> layer_;
  QdOwnedNode<QdChunk> target_;
  uint32_t relation_ = 0;
  uint32_t form_ = 0;  // 1 a layer number, 2 another object, 3 the owner
};

// resolve image [id] expression relative [to] chunk
class QdResolveStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdChunk> object_;
  QdOwnedNode<QdExpression> image_;
  bool byId_ = false;
};

class QdUndoStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;
};

class QdRedoStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;
};

void QdSyntaxRegisterObjectStatements();
