// The send and call statements: "send \"greet 1,2\" to card 1", "call \"setup\" of me",
// "send \"tick\" to me in 10 ticks". Send runs the message along the target's own path; call
// runs it as if the target's handlers were the caller's. "send \"x\" to program \"P\"" parses
// and is checked, then answers "not supported": this platform has no inter-program events. The
// script form of send is not built yet and fails to compile.
#pragma once

#include <stdint.h>

#include "engine/script/script.h"

class QdSendStatement : public QdStatement {
 public:
  explicit QdSendStatement(bool send) : send_(send) {}
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  // The name a constant message text of one word is, made once; null for any other message.
  QdNameRef constantName();

  bool send_;
  bool script_ = false;
  uint8_t constantState_ = 0;  // 0 not yet looked at, 1 a name alone, 2 anything else
  QdOwnedNode<QdExpression> message_;
  QdOwnedNode<QdChunk> target_;
  QdOwnedNode<QdExpression> delay_;
  uint32_t unit_ = 237;  // 129 milliseconds, 192 seconds, 237 ticks
  // The program form: the program and the optional event class, and whether a reply is awaited.
  QdOwnedNode<QdExpression> program_;
  QdOwnedNode<QdExpression> event_;
  bool reply_ = true;
};

void QdSyntaxRegisterSendStatements();
