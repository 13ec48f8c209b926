// The core command statements: put, get, return, do and debugDo, assert, breakpoint, include
// and require, and the literal text of tagged scripts. Each parses a fixed syntax into a few
// fields and hands the evaluated values to a routine of the execution library.
#pragma once

#include <stdint.h>

#include "engine/script/owned_node.h"
#include "engine/script/syntax_node.h"

class QdPutStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdParseStatus parseCookie(QdScriptPoint &point);
  // The puts exec leaves: other destinations and prepositions, cookies, literal and joined
  // text, and a variable put into another when it holds no number.
  [[gnu::noinline]] void execGeneral(QdExecContext &ctx);
  // The put of the evaluated source, its error raised when its evaluation failed.
  [[gnu::noinline]] void putEvaluated(QdExecContext &ctx, QdExecValue &value);
  void execCookie(QdExecContext &ctx);
  void execJoined(QdExecContext &ctx, QdVariable &whole);

  QdOwnedNode<QdExpression> source_;
  // A variable, or an element of one; null for the message box.
  QdOwnedNode<QdExpression> destination_;
  // The destination's variable when the destination is all of it (borrowed from the chunk).
  QdVarRef *wholeVariable_ = nullptr;
  // The text of a literal source put after or before a whole variable (borrowed from it).
  QdStringRef constantText_ = nullptr;
  // The source's variable when a variable without keys is put into one (borrowed).
  QdVarRef *sourceVariable_ = nullptr;
  // A joined source put after or before a whole variable, added from its joined characters.
  bool joinedText_ = false;
  // Any other source put into a whole variable: evaluated, then stored.
  bool evaluatesIntoWhole_ = false;
  // 0 none, 1 after, 4 before, 7 into, 15 header, 16 new header, 17 content, 18 markup,
  // 19 binary, 20 cookie
  uint8_t preposition_ = 0;
  bool unicode_ = false;
  QdOwnedNode<QdExpression> cookieName_;
  QdOwnedNode<QdExpression> cookiePath_;
  QdOwnedNode<QdExpression> cookieDomain_;
  QdOwnedNode<QdExpression> cookieExpiry_;
  bool secure_ = false;
  bool httpOnly_ = false;
};

class QdGetStatement : public QdStatement {
 public:
  ~QdGetStatement() override { delete value_; }
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  // Every return but that of a number a whole variable holds.
  [[gnu::noinline]] void execGeneral(QdExecContext &ctx);

  QdExpression *value_ = nullptr;
};

class QdReturnStatement : public QdStatement {
 public:
  ~QdReturnStatement() override {
    delete value_;
    delete urlResult_;
  }
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  // Every return but that of a number a whole variable holds.
  [[gnu::noinline]] void execGeneral(QdExecContext &ctx);

  QdExpression *value_ = nullptr;
  QdExpression *urlResult_ = nullptr;
  // The value when it is a whole variable (borrowed from it).
  QdVarRef *wholeValue_ = nullptr;
  uint8_t kind_ = 0;  // 0 plain, 1 for value, 2 for error, 3 with urlResult
};

class QdDoStatement : public QdStatement {
 public:
  explicit QdDoStatement(bool debug = false) : debug_(debug) {}
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdExpression> script_;
  QdOwnedNode<QdExpression> language_;
  QdOwnedNode<QdExpression> target_;  // a chunk naming the widget that runs the script
  bool inCaller_ = false;
  bool inBrowser_ = false;
  bool debug_ = false;  // debugDo: runs in the context the debugger selected
};

// "edit the script of <object> [at <where>]": the object is sent "editScript".
class QdEditStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdExpression> object_;
  QdOwnedNode<QdExpression> at_;
};

class QdAssertStatement : public QdStatement {
 public:
  ~QdAssertStatement() override { delete condition_; }
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  uint32_t kind_ = 0;  // 0 plain, 1 true, 2 false, 3 success, 4 failure
  QdExpression *condition_ = nullptr;
};

class QdBreakpointStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;
};

class QdIncludeStatement : public QdStatement {
 public:
  explicit QdIncludeStatement(bool require) : require_(require) {}
  ~QdIncludeStatement() override { delete file_; }
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  bool require_;
  QdExpression *file_ = nullptr;
};

// The text between the script blocks of a tagged script, written out as it stands.
class QdLiteralTextStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdAutoRef<QdStringRef> text_;
};
