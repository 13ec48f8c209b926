// The start using and stop using statements: "start using stack \"Lib\"", "start using
// \"Lib\"", "stop using it", "start using font file tPath [globally]", "stop using font file
// tPath". The other targets of start and stop (editing, players, recording) come with the
// subsystems they drive; until then such a line parses and fails when it runs.
#pragma once

#include "engine/script/script.h"

class QdLibraryStatement : public QdStatement {
 public:
  // "library" is start with the target "using" already read.
  QdLibraryStatement(bool start, bool preset_using) : start_(start), presetUsing_(preset_using) {}
  ~QdLibraryStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  bool start_;
  bool presetUsing_;
  bool using_ = false;
  bool globally_ = false;
  QdChunk *target_ = nullptr;
  QdExpression *fontPath_ = nullptr;
};

void QdSyntaxRegisterLibraryStatements();
