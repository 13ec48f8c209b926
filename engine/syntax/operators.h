// The operator classes of the script language. Each stores its precedence rank when it is
// made; all but "there", "is", "begins" and "ends" parse with the base parse, the operator's
// keyword being all there is to read. Each evaluates its operands with its own error codes and
// calls one routine of the execution library; "and" and "or" skip the right operand when the
// left one decides.
#pragma once

#include "engine/script/script.h"

// An operator node of a fixed rank.
template <int32_t kRank>
class QdRankedOperator : public QdExpression {
 public:
  QdRankedOperator() { rank = kRank; }
};

class QdGroupingOperator : public QdRankedOperator<1> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
  bool evalNumber(QdExecContext &ctx, double &r_number, QdExecValue &r_value) override;
};
class QdNotOperator : public QdRankedOperator<13> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};
class QdBitNotOperator : public QdRankedOperator<13> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};
class QdPowerOperator : public QdRankedOperator<12> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};
class QdTimesOperator : public QdRankedOperator<11> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
  bool evalNumber(QdExecContext &ctx, double &r_number, QdExecValue &r_value) override;
};
class QdOverOperator : public QdRankedOperator<11> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
  bool evalNumber(QdExecContext &ctx, double &r_number, QdExecValue &r_value) override;
};
class QdDivOperator : public QdRankedOperator<11> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
  bool evalNumber(QdExecContext &ctx, double &r_number, QdExecValue &r_value) override;
};
class QdModOperator : public QdRankedOperator<11> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
  bool evalNumber(QdExecContext &ctx, double &r_number, QdExecValue &r_value) override;
};
class QdPlusOperator : public QdRankedOperator<10> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
  bool evalNumber(QdExecContext &ctx, double &r_number, QdExecValue &r_value) override;
};
class QdMinusOperator : public QdRankedOperator<10> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
  bool evalNumber(QdExecContext &ctx, double &r_number, QdExecValue &r_value) override;
};
class QdConcatOperator : public QdRankedOperator<9> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
  // Native text that fits is joined straight into the key's buffer.
  bool evalKey(QdExecContext &ctx, uint16_t code, QdKeyText &r_text, QdValueRef *r_value) override;
  bool joinsTextIntoKey() const override { return true; }

  // The running result of a chain "a & b & c", which parses as "(a & b) & c": a value until
  // the first text is needed, then the texts of the operands so far, joined once at the end.
  struct ChainResult {
    static constexpr uint32_t kRoom = 16;
    ChainResult() = default;
    ChainResult(const ChainResult &) = delete;
    ChainResult &operator=(const ChainResult &) = delete;
    ~ChainResult() {
      for (uint32_t k = 0; k < count; ++k)
        if (owned[k]) QdValueRelease(texts[k]);
    }
    QdAutoRef<QdValueRef> value;
    // The first `count` pieces: a text (a reference of its own where `owned` is set, else
    // borrowed from a literal of the tree) or, where the text is null, an integer whose
    // digits the join writes straight into the result. Only those are ever read, and each is
    // written as it is added, so the rest are left unset.
    QdStringRef texts[kRoom];
    int32_t integers[kRoom];
    bool owned[kRoom];
    uint32_t count = 0;  // 0 while the result is still the value
  };

 private:
  // Folds this node into the result with the same order of evaluation, results and errors as
  // evaluating each node of the chain on its own; false when it failed.
  bool evalChain(QdExecContext &ctx, ChainResult &x_result);
  // The left operand when it is a concatenation too, else null; found on the first evaluation
  // (the tree no longer changes then), so a chain's walk asks no type question per node.
  QdConcatOperator *leftChain();

  QdConcatOperator *leftChain_ = nullptr;
  bool leftChainKnown_ = false;
};
class QdConcatWithSpaceOperator : public QdRankedOperator<9> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};
class QdLessThanOperator : public QdRankedOperator<8> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};
class QdLessThanOrEqualOperator : public QdRankedOperator<8> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};
class QdGreaterThanOrEqualOperator : public QdRankedOperator<8> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};
class QdGreaterThanOperator : public QdRankedOperator<8> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};
class QdContainsOperator : public QdRankedOperator<8> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};
class QdNotEqualOperator : public QdRankedOperator<7> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};
class QdEqualOperator : public QdRankedOperator<7> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};
class QdBitAndOperator : public QdRankedOperator<6> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};
class QdBitXorOperator : public QdRankedOperator<5> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};
class QdBitOrOperator : public QdRankedOperator<4> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};
class QdAndOperator : public QdRankedOperator<3> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};
class QdOrOperator : public QdRankedOperator<2> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};
class QdWrapOperator : public QdRankedOperator<11> {
 public:
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
  bool evalNumber(QdExecContext &ctx, double &r_number, QdExecValue &r_value) override;
};

// "is" with its forms: equality, type tests ("is a number"), "is in", "is among the lines
// of" and the other chunk words, "is among the keys of", "is within" and "is strictly".
class QdIsOperator : public QdRankedOperator<7> {
 public:
  // Forms by number: 1 among and 2 not among, 3 equal and 5 not equal, 4 in and 6 not in,
  // 7 within and 8 not within, 21 strictly and 22 not strictly.
  enum : uint32_t {
    kFormAmong = 1,
    kFormNotAmong = 2,
    kFormEqual = 3,
    kFormIn = 4,
    kFormNotEqual = 5,
    kFormNotIn = 6,
    kFormWithin = 7,
    kFormNotWithin = 8,
    kFormStrictly = 21,
    kFormNotStrictly = 22,
  };
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;

  uint32_t form = kFormEqual;
  uint32_t valueType = 0;  // the value-type word's number; 0 none
  uint32_t chunkType = 0;  // among: the plural chunk word's type, 74 for keys

 private:
  QdParseStatus parseStrictly(QdScriptPoint &point, bool negated);
  QdParseStatus parseAmong(QdScriptPoint &point, bool negated);
  void evalTypeTest(QdExecContext &ctx, bool &r_result);
  bool evalStrictly(QdExecContext &ctx, bool &r_result);
  void evalAmong(QdExecContext &ctx, bool &r_result);
  QdStringRef plainTextOperand(QdExecContext &ctx);
  bool evalTextEquality(QdExecContext &ctx, QdStringRef text, bool &r_result);

  // What the first equality found of the operands (see plainTextOperand).
  uint8_t operandForm_ = 0;
};

class QdBeginsWithOperator : public QdRankedOperator<8> {
 public:
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};

class QdEndsWithOperator : public QdRankedOperator<8> {
 public:
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};

class QdChunk;

// "there is" and "there is no": a file, folder, process or url path read as a factor after its
// word into the right operand, or an object reference (the right operand then an empty
// literal). It reads its own operand, so an operator follows it.
class QdThereOperator : public QdRankedOperator<13> {
 public:
  // Targets by number; 0 an object.
  enum : uint32_t {
    kTargetObject = 0,
    kTargetFolder = 1,
    kTargetFile = 2,
    kTargetProcess = 3,
    kTargetUrl = 4,
  };
  ~QdThereOperator() override;
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;

  uint32_t form = 3;  // 3 there is, 5 there is no
  uint32_t target = kTargetObject;
  QdChunk *object = nullptr;
};

// Registers the operator classes with the factories.
void QdSyntaxRegisterOperators();
