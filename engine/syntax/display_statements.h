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
  ~QdShowStatement() override;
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
  QdChunk *object_ = nullptr;
  QdExpression *at_ = nullptr;
  // The effect of "with visual ..."; owned, null without one.
  QdVisualStatement *effect_ = nullptr;
};

class QdSaveStatement : public QdStatement {
 public:
  ~QdSaveStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdChunk *stack_ = nullptr;
  QdExpression *file_ = nullptr;
  QdExpression *format_ = nullptr;
  bool newest_ = false;
};

class QdRevertStatement : public QdStatement {
 public:
  ~QdRevertStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdChunk *stack_ = nullptr;
};

void QdSyntaxRegisterDisplayStatements();
