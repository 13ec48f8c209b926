// The property expression: "the [effective] [adjectives] property [of target]", custom
// properties and properties named by a variable, "the number of" objects or text chunks, and
// the adjective forms of the date, time and file functions. It reads and writes global
// properties through the global table, and the properties of the object a chunk after "of"
// names through that object.
#pragma once

#include "engine/script/script.h"
#include "foundation/api/auto_ref.h"

class QdVarRef;

// Property ids with a fixed role in the expression.
enum : uint32_t {
  kQdPropertyNumber = 226,
  kQdPropertyOwner = 357,
  kQdPropertyCustom = 361,           // a custom property the node names
  kQdPropertyNamedByVariable = 362,  // a property whose name a variable's value holds
  kQdPropertyMark = 403,
  kQdPropertyUrl = 662,
};

// Reads a function named with adjectives ("the long date", "the english time"): the form is
// the node's adjective code. The syntax library, which holds the function routines, installs it
// at start-up; false when it has no such function (the node then cannot be read).
using QdPropertyFunctionEvaluator = bool (*)(QdExecContext &ctx, uint32_t function, uint32_t form,
                                             QdExecValue &r_value);
extern QdPropertyFunctionEvaluator gPropertyFunctionEvaluator;

// The property id of a word that is one property keyword of the script language (any case);
// false for other words.
bool QdPropertyLookupKeyword(QdNameRef word, uint32_t *r_property);

class QdProperty : public QdExpression {
 public:
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
  // Writes a global property, or the property of the target object.
  void set(QdExecContext &ctx, const QdExecValue &value);

  uint32_t getProperty() const { return property_; }
  uint32_t getCountedType() const { return countedType_; }
  uint32_t getQualifier() const { return qualifier_; }
  QdNameRef getCustomName() const { return customName_.get(); }
  bool hasTarget() const { return target_ != nullptr; }
  // True when the words turned out to be a variable, not a property.
  bool standsForVariable() const {
    return variable_ != nullptr && property_ != kQdPropertyNamedByVariable;
  }
  uint32_t getFunction() const { return function_; }
  uint32_t getAdjectiveCode() const { return code_; }
  bool isEffective() const { return effective_; }

  ~QdProperty() override;

 private:
  QdParseStatus parseNamed(QdScriptPoint &point, bool the_form);
  QdParseStatus parseObjectForm(QdScriptPoint &point, bool the_form, QdNameRef word);
  QdParseStatus parseTarget(QdScriptPoint &point, bool paren);
  bool parseCount(QdScriptPoint &point, QdParseStatus &r_status);
  // The property id, the custom property's set and name, and the index name to use.
  bool resolveTarget(QdExecContext &ctx, uint32_t &r_property, QdAutoRef<QdNameRef> &r_set,
                     QdAutoRef<QdNameRef> &r_name, QdAutoRef<QdNameRef> &r_index);
  bool resolveVariableName(QdExecContext &ctx, uint32_t &r_property, QdAutoRef<QdNameRef> &r_set,
                           QdAutoRef<QdNameRef> &r_name, QdAutoRef<QdNameRef> &r_index);
  void evalObject(QdExecContext &ctx, QdExecValue &r_value);
  void setObject(QdExecContext &ctx, const QdExecValue &value);

  uint32_t countedType_ = 0;
  uint32_t qualifier_ = 0;
  uint32_t property_ = 0;
  uint32_t function_ = 0;
  uint32_t code_ = 0;
  bool effective_ = false;
  QdExpression *index_ = nullptr;
  QdChunk *target_ = nullptr;  // the object form's target
  QdVarRef *variable_ = nullptr;
  QdAutoRef<QdNameRef> customName_;
};

// The adjective code of up to two adjectives (property keywords 1-8 but 5).
uint32_t QdPropertyCombineAdjectives(uint32_t first, uint32_t second);

// Installs the property expression as the parser's maker of property nodes.
void QdPropertyExpressionInitialize();
