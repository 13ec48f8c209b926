// The answer and ask commands: their dialog-type words, prompts, buttons, default answers and
// paths, file filters and types, title and sheet clauses, and the dialog routine each form
// calls.
#pragma once

#include <stdint.h>

#include <vector>

#include "engine/script/script.h"

// Dialog types, by the dialog-type word's value.
enum : uint32_t {
  kQdDialogPlain = 0,
  kQdDialogClear = 1,
  kQdDialogColor = 2,
  kQdDialogEffect = 3,
  kQdDialogFile = 5,
  kQdDialogFolder = 6,
  kQdDialogPassword = 8,
  kQdDialogPrinter = 9,
  kQdDialogQuestion = 11,
  kQdDialogRecord = 12,
  kQdDialogFiles = 16,
  kQdDialogPage = 19,
  kQdDialogSetup = 20,
  kQdDialogPageSetup = 21,
};

// Fields shared by answer and ask.
class QdDialogStatement : public QdStatement {
 public:
  ~QdDialogStatement() override;

 protected:
  // "titled" expression, then "as sheet".
  QdParseStatus parseTitleAndSheet(QdScriptPoint &point);
  // "with filter" expression, or "with type" factor {"or" {"type" | "types"} factor}, after
  // the prompt and default path of a file dialog; `code` is raised when one fails.
  QdParseStatus parseFileFilter(QdScriptPoint &point, uint16_t code);
  // The default path: "with" expression, unless "with" is followed by "filter" or "type".
  QdParseStatus parseDefaultPath(QdScriptPoint &point, uint16_t code);
  // The file types, each as a string (an absent one is empty); false after raising `code`.
  bool evalChoices(QdExecContext &ctx, uint16_t code, std::vector<QdAutoRef<QdStringRef>> &r_texts);

  uint32_t type_ = kQdDialogPlain;
  QdExpression *title_ = nullptr;
  bool asSheet_ = false;
  QdExpression *prompt_ = nullptr;
  QdExpression *second_ = nullptr;  // default answer, default path or folder
  QdExpression *filter_ = nullptr;
  std::vector<QdExpression *> choices_;  // button labels or file types
};

class QdAnswerStatement : public QdDialogStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;
};

class QdAskStatement : public QdDialogStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  bool hint_ = false;
};

void QdSyntaxRegisterAnswerAsk();
