// The start using and stop using statements: "start using stack \"Lib\"", "start using
// \"Lib\"", "stop using it", "start using font file tPath [globally]", "stop using font file
// tPath"; and "start editing group \"G\"", "stop editing [group \"G\"]", which edit a
// background in place; "start player "P"" and "stop player "P"" (also "stop playing" an
// object), which play and stop a player. The other targets of start and stop (recording, drag,
// moving) come with the subsystems they drive; until then such a line parses and fails when it
// runs.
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
  QdChunk *parseOptionalChunk(QdScriptPoint &point);
  void execEditing(QdExecContext &ctx);
  void execPlaying(QdExecContext &ctx);

  bool using_ = false;
  bool editing_ = false;
  bool playing_ = false;
  bool globally_ = false;
  QdChunk *target_ = nullptr;
  QdExpression *fontPath_ = nullptr;
};

void QdSyntaxRegisterLibraryStatements();
