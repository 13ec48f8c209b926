// The property expression: "the [effective] [adjectives] property [of target]" and the
// adjective forms of the date, time and file functions. It reads and writes global properties
// through the global table, and the properties of the object a chunk after "of" names through
// that object's property tables.
#pragma once

#include "engine/script/chunk.h"
#include "engine/script/syntax_node.h"

class QdProperty : public QdExpression {
 public:
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
  // Writes a global property, or the property of the target object.
  void set(QdExecContext &ctx, const QdExecValue &value);

  uint32_t getProperty() const { return property_; }
  uint32_t getFunction() const { return function_; }
  uint32_t getAdjectiveCode() const { return code_; }
  bool isEffective() const { return effective_; }

  ~QdProperty() override;

 private:
  bool evalIndex(QdExecContext &ctx, QdNameRef *r_index);
  bool evalTarget(QdExecContext &ctx, QdObjectPtr &r_object);

  uint32_t property_ = 0;
  uint32_t function_ = 0;
  uint32_t code_ = 0;
  bool effective_ = false;
  QdExpression *index_ = nullptr;
  QdChunk *target_ = nullptr;  // the object form's target
};

// The adjective code of up to two adjectives (property keywords 1-8 but 5).
uint32_t QdPropertyCombineAdjectives(uint32_t first, uint32_t second);

// Installs the property expression as the parser's maker of property nodes.
void QdPropertyExpressionInitialize();
