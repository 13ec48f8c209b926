// The start, library, stop and release statements. Their target word picks the form:
// "start using stack \"Lib\"", "start using \"Lib\"", "library stack \"Lib\"", "stop using
// it", "start using font file tPath [globally]" and "stop using font file tPath" manage
// libraries and fonts; "start editing group \"G\"" and "stop editing [group \"G\"]" edit a
// background in place; "start player \"P\"", "stop player \"P\"" and "stop playing <object>"
// play and stop players; "stop moving <object>" ends a scripted move where the object stands;
// "stop recording" ends a recording; "stop drag <object>" only resolves its object; "start
// session" and "stop session" fail, as there are no server sessions. Any other start target
// resolves its object and starts it as a player or edits it as a group.
#pragma once

#include "engine/script/script.h"

class QdLibraryStatement : public QdStatement {
 public:
  // "library" is start with the target "using" already read.
  QdLibraryStatement(bool start, bool preset_using) : start_(start), presetUsing_(preset_using) {}
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  bool start_;
  bool presetUsing_;
  QdChunk *parseOptionalChunk(QdScriptPoint &point);
  QdParseStatus parseUsing(QdScriptPoint &point);
  void execUsing(QdExecContext &ctx);
  void execStart(QdExecContext &ctx);
  void execStop(QdExecContext &ctx);

  // The start-target word's value: drag 1, editing 2, moving 3, me and player 4, playing 5,
  // recording 6, session 7, using and library 8.
  uint32_t target_ = 0;
  bool globally_ = false;
  QdOwnedNode<QdChunk> chunk_;
  QdOwnedNode<QdExpression> fontPath_;
};

void QdSyntaxRegisterLibraryStatements();
