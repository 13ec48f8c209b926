// The media commands play, prepare and record, and the inter-program event commands reply
// and request: "play videoClip \"intro\" looping", "prepare image \"logo\"", "record sound
// file \"take.wav\"", "reply \"done\" with keyword \"----\"", "request \"x\" from program \"P\"".
#pragma once

#include <stdint.h>

#include "engine/commands/commands.h"
#include "engine/script/script.h"

// play and prepare: one class; prepare opens a video clip without playing it.
class QdPlayStatement : public QdStatement {
 public:
  explicit QdPlayStatement(bool prepare) : prepare_(prepare) {}
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdParseStatus parseOptions(QdScriptPoint &point);
  QdParseStatus parseClip(QdScriptPoint &point);
  void execImage(QdExecContext &ctx);
  void execClip(QdExecContext &ctx);
  // The operation the option words name, or play when none.
  QdPlayerOperation operation() const;

  bool prepare_;
  QdOwnedNode<QdExpression> clip_;
  QdOwnedNode<QdExpression> tempo_;
  QdOwnedNode<QdExpression> location_;  // the location of a video, the notes of audio
  QdOwnedNode<QdExpression> options_;
  QdOwnedNode<QdChunk> object_;  // the stack, or the image of prepare image
  bool audio_ = false;
  bool video_ = false;
  bool player_ = false;
  bool pause_ = false;
  bool resume_ = false;
  bool stepForward_ = false;
  bool stepBack_ = false;
  bool looping_ = false;
  bool stop_ = false;
  bool imageChunk_ = false;
  bool imageFile_ = false;
  uint32_t cardOrBackground_ = 46;
  uint32_t reference_ = kQdClipReferenceByName;
};

class QdRecordStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdExpression> file_;  // null for pause and resume
  bool pause_ = false;
};

class QdReplyStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdExpression> data_;
  QdOwnedNode<QdExpression> keyword_;
  bool error_ = false;
};

class QdRequestStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdExpression> what_;
  QdOwnedNode<QdExpression> programOrKeyword_;
  uint32_t eventField_ = 0;  // 0 for a request from a program
};

void QdSyntaxRegisterMediaStatements();
