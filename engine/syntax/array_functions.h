// The function classes of base conversion, array encoding, message digests, identifiers and
// matrices: baseConvert, arrayEncode, messageDigest, uuid, matrixMultiply and vectorDotProduct. Each reads its parameter list by its rule,
// evaluates the parameters with its error codes and calls one routine of the execution library.
#pragma once

#include "engine/script/script.h"

class QdListFunction : public QdExpression {
 public:
  ~QdListFunction() override;

 protected:
  // The parenthesised list with a count the rule allows (bit n of `counts` for n parameters);
  // the function's code at its word otherwise.
  QdParseStatus parseList(QdScriptPoint &point, uint32_t counts, uint16_t code);

  QdExpression *params_[7] = {};
  uint16_t count_ = 0;
};

class QdBaseconvertFunction : public QdListFunction {
 public:
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};

class QdArrayencodeFunction : public QdListFunction {
 public:
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};

class QdMessagedigestFunction : public QdListFunction {
 public:
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};

class QdUuidFunction : public QdListFunction {
 public:
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};

// Two arrays: their product as matrices, and their dot product as vectors.
class QdMatrixmultiplyFunction : public QdListFunction {
 public:
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};

class QdVectordotproductFunction : public QdListFunction {
 public:
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};

void QdSyntaxRegisterArrayFunctions();
