// The navigation statements: go (to a card, a stack, back and forth through the recent cards,
// in a window mode), push card and pop card.
#pragma once

#include "engine/script/script.h"

class QdCard;
class QdStack;

// One stack, background or card reference of a go statement.
struct QdGoPart {
  // 1-7 a go destination (start, back, forth, finish, home, help), 8-25 an ordinal or position
  // word, 27 by id, 28 by name or expression.
  int32_t kind = 0;
  uint16_t type = 0;  // 41 stack, 45 background, 46 card
  QdExpression *start = nullptr;
  QdGoPart *next = nullptr;
};

class QdGoStatement : public QdStatement {
 public:
  ~QdGoStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdParseStatus parseIn(QdScriptPoint &point);
  QdParseStatus parseAs(QdScriptPoint &point);
  QdParseStatus parseDestination(QdScriptPoint &point, uint16_t kind);
  QdParseStatus addObjectPart(QdScriptPoint &point, uint16_t type, uint16_t ordinal);
  // The stack the parts name, or null (the status says whether that failed).
  QdStack *resolveStack(QdExecContext &ctx, QdCard *&x_card, bool &r_home);
  QdStack *resolveStackString(QdExecContext &ctx, QdStringRef text, QdCard *&x_card);
  bool resolveCard(QdExecContext &ctx, QdStack *stack, QdCard *&x_card, bool &r_history);

  QdGoPart *background_ = nullptr;
  QdGoPart *stacks_ = nullptr;  // the part parsed last first
  QdGoPart *card_ = nullptr;
  QdExpression *window_ = nullptr;
  QdExpression *count_ = nullptr;
  QdChunk *widget_ = nullptr;
  uint32_t mode_ = 16;
  uint8_t marked_ = 0;
  uint8_t visibility_ = 0;
  uint8_t inThisWindow_ = 0;
};

class QdPushStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdChunk> card_;
  bool recent_ = false;
};

class QdPopStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  uint16_t preposition_ = 0;
  QdOwnedNode<QdChunk> destination_;
};

void QdSyntaxRegisterNavigationStatements();
