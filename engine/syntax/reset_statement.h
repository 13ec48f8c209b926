// The reset statement: the cursors, the printer's settings, or a template object back to its
// kind's defaults. Paint settings have no service in this build, so resetting them fails naming
// the word.
#pragma once

#include "engine/script/script.h"

class QdResetStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  uint32_t target_ = 0;  // a ResetTargets word's value
};

void QdSyntaxRegisterResetStatement();
