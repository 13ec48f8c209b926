// The filter statement: keeps (or drops) the lines or items of text, or the keys or elements
// of an array, that match a wildcard pattern, a regular expression or a "where" condition
// evaluated with "each" holding the piece.
#pragma once

#include "engine/script/script.h"

class QdFilterStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

  // The units and pattern kinds, as the statement numbers them.
  enum : uint32_t { kLines = 61, kItems = 64, kKeys = 74, kElements = 72 };
  enum : uint32_t { kWildcard = 1, kRegex = 2, kWhere = 3 };

 private:
  // Reads the value filtered; false when the command has failed.
  bool evalSource(QdExecContext &ctx, QdAutoRef<QdValueRef> &r_source);
  // Puts the result where it belongs: the into-container, the source container or "it".
  bool store(QdExecContext &ctx, QdValueRef result);

  uint32_t unit_ = kLines;
  QdOwnedNode<QdChunk> container_;
  QdOwnedNode<QdExpression> source_;
  QdOwnedNode<QdExpression> pattern_;
  QdOwnedNode<QdChunk> output_;
  uint32_t kind_ = kWildcard;
  bool without_ = false;
};

void QdSyntaxRegisterFilterStatement();
