// The text, encoding and conversion function classes: the offset family, format, matchText
// and matchChunk, replaceText, textDecode and textEncode, normalizeText, codepointProperty,
// uniDecode and uniEncode, binaryEncode and binaryDecode. Each parses its parameters by its
// rule, evaluates them with its error codes and calls one routine of the text engine.
#pragma once

#include "engine/script/script.h"

class QdParameter;

// Shared by the classes: the parse error raised at the function word when a rule fails.
class QdTextFunction : public QdExpression {
 protected:
  QdParseStatus failAtWord(uint16_t code);
};

class QdOffsetFunction : public QdTextFunction {
 public:
  // The text unit the function counts in: a chunk type of the language (61 lines ... 71 bytes).
  explicit QdOffsetFunction(uint32_t chunk_type) : chunkType_(chunk_type) {}
  ~QdOffsetFunction() override;
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;

 private:
  QdExpression *params_[3] = {};
  uint32_t chunkType_;
};

// The classes whose parameters form a chain: format, matchText, matchChunk, binaryEncode and
// binaryDecode.
class QdChainFunction : public QdTextFunction {
 public:
  ~QdChainFunction() override;

 protected:
  // The chain with at least `minimum` parameters; `escapes` keeps backslashes together with
  // the character after them inside quoted literals while the chain is read.
  QdParseStatus parseChain(QdScriptPoint &point, uint32_t minimum, uint16_t code, bool escapes);
  uint32_t count() const;

  QdParameter *first_ = nullptr;
};

class QdFormatFunction : public QdChainFunction {
 public:
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};

class QdMatchtextFunction : public QdChainFunction {
 public:
  explicit QdMatchtextFunction(bool chunk) : chunk_(chunk) {}
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;

 private:
  bool chunk_;  // matchChunk: positions instead of texts
};

class QdBinaryencodeFunction : public QdChainFunction {
 public:
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};

class QdBinarydecodeFunction : public QdChainFunction {
 public:
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};

// The classes of two or three parameters, which differ in their rule, codes and routine.
class QdParameterFunction : public QdTextFunction {
 public:
  ~QdParameterFunction() override;

 protected:
  QdExpression *params_[3] = {};
};

class QdReplacetextFunction : public QdParameterFunction {
 public:
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};

// textDecode, textEncode, uniDecode and uniEncode: one or two parameters.
class QdEncodingFunction : public QdParameterFunction {
 public:
  explicit QdEncodingFunction(uint16_t id) : id_(id) {}
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;

 private:
  uint16_t id_;
};

// normalizeText and codepointProperty: two parameters.
class QdTwoTextFunction : public QdParameterFunction {
 public:
  explicit QdTwoTextFunction(uint16_t id) : id_(id) {}
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;

 private:
  uint16_t id_;
};

// Registers the classes with the function factory.
void QdSyntaxRegisterTextFunctions();
