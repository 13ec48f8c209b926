// The rows of the unbuilt commands and their class (see unbuilt_words.h).
#include "engine/syntax/unbuilt_words.h"

#include "engine/script/script.h"
#include "engine/syntax/syntax_template.h"

void QdSyntaxFailNotAvailable(QdExecContext &ctx, const char *operation) {
  QdAutoRef<QdStringRef> hint;
  if (!QdStringCreateWithCString(operation, &hint)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  ctx.throwError(kQdExecErrorNotAvailable, hint);
}

// The templates follow each command's syntax; "X" stands for the tail of the longer ones. Every
// command of this build has its class, so the table is empty.
const QdUnbuiltCommandRow *const kQdUnbuiltCommands = nullptr;
const uint32_t kQdUnbuiltCommandCount = 0;

namespace {

class QdUnbuiltStatement : public QdStatement {
 public:
  explicit QdUnbuiltStatement(const QdUnbuiltCommandRow &row) : row_(row) {}

  QdParseStatus parse(QdScriptPoint &point) override {
    return QdSyntaxTemplateParse(*this, point, row_.syntax, row_.parseCode, operands_);
  }

  void exec(QdExecContext &ctx) override {
    switch (row_.answer) {
      case kQdUnbuiltFails:
        ctx.setLineAndColumn(line, column);
        QdSyntaxFailNotAvailable(ctx, row_.word);
        return;
      case kQdUnbuiltNotSupported:
        QdResultSetCString("not supported");
        return;
      case kQdUnbuiltNothing:
        return;
    }
  }

 private:
  const QdUnbuiltCommandRow &row_;
  QdSyntaxOperands operands_;
};

template <typename Row>
const Row *FindRow(const Row *rows, uint32_t count, uint16_t id) {
  for (uint32_t i = 0; i < count; ++i)
    if (rows[i].id == id) return &rows[i];
  return nullptr;
}

QdStatement *MakeUnbuiltStatement(QdCommandId id) {
  const QdUnbuiltCommandRow *row = FindRow(kQdUnbuiltCommands, kQdUnbuiltCommandCount, id);
  return row != nullptr ? new QdUnbuiltStatement(*row) : new QdStatement;
}

}  // namespace

void QdSyntaxRegisterUnbuiltWords() {
  for (uint32_t i = 0; i < kQdUnbuiltCommandCount; ++i)
    QdSyntaxRegisterPlaceholderStatement(kQdUnbuiltCommands[i].id, MakeUnbuiltStatement);
}
