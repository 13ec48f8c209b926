// The print statement: cards and stacks (all, marked, a number of them, an area of them, into a
// page rectangle), page breaks, and the anchors, links and bookmarks of the open print job.
#pragma once

#include "engine/script/script.h"

class QdPrintStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

  // The forms the parse chooses.
  enum Form : uint32_t {
    kFormAllCards = 1,
    kFormBreak = 2,
    kFormCardOrStack = 3,
    kFormMarkedCards = 4,
    kFormSomeCards = 5,
    kFormAnchor = 6,
    kFormLink = 7,
    kFormBookmark = 8,
    kFormUnicodeBookmark = 9,
    kFormLinkToAnchor = 10,
    kFormLinkToUrl = 11,
  };
  uint32_t getForm() const { return form_; }

 private:
  QdParseStatus parseAnchor(QdScriptPoint &point);
  QdParseStatus parseLink(QdScriptPoint &point);
  QdParseStatus parseBookmark(QdScriptPoint &point, bool unicode);
  QdParseStatus parseCards(QdScriptPoint &point);
  void execCards(QdExecContext &ctx);
  void execCardOrStack(QdExecContext &ctx);
  void execBookmark(QdExecContext &ctx);
  // The from and to points when the statement has them; false after an error.
  bool evalArea(QdExecContext &ctx, bool *r_has, QdPoint *r_from, QdPoint *r_to);

  uint32_t form_ = kFormCardOrStack;
  QdOwnedNode<QdChunk> object_;
  QdOwnedNode<QdExpression> first_;   // anchor name, link target, bookmark title, or from point
  QdOwnedNode<QdExpression> second_;  // bookmark level, or to point
  QdOwnedNode<QdExpression> third_;   // anchor point, link rectangle, bookmark point, page rectangle
  QdOwnedNode<QdExpression> initially_;
  bool initiallyClosed_ = false;
};

void QdSyntaxRegisterPrintStatement();
