// The display and state statements: show and hide (objects, cards, groups, the message box,
// the menu bar and the taskbar), save of a stack and revert of a stack to its file. Showing or
// hiding an object with a visual effect plays the effect over the object's rectangle, unless
// the screen is locked.
#pragma once

#include <functional>

#include "engine/script/script.h"
#include "engine/syntax/visual_statement.h"

class QdShowStatement : public QdStatement {
 public:
  explicit QdShowStatement(bool show) : show_(show) {}
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdParseStatus parseObject(QdScriptPoint &point);
  QdParseStatus parseEffect(QdScriptPoint &point);
  // Queues the effect, takes the look of the object's area, makes the change under a screen
  // lock and plays the effect there.
  void changeWithEffect(QdExecContext &ctx, QdObject *object, const std::function<void()> &change);

  bool show_;
  uint32_t target_ = 2;
  bool cardPicture_ = false;
  QdOwnedNode<QdChunk> object_;
  QdOwnedNode<QdExpression> at_;
  // The effect of "with visual ..."; owned, null without one.
  QdOwnedNode<QdVisualStatement> effect_;
};

class QdSaveStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdChunk> stack_;
  QdOwnedNode<QdExpression> file_;
  QdOwnedNode<QdExpression> format_;
  bool newest_ = false;
};

class QdRevertStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdChunk> stack_;
};

void QdSyntaxRegisterDisplayStatements();
