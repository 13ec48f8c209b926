// Parsing and running of the installer's statements (see installer_statements.h).
#include "engine/installer/installer_statements.h"

#include "engine/installer/installer_commands.h"
#include "engine/installer/payload.h"
#include "engine/installer/process_list.h"
#include "engine/object/object.h"
#include "engine/script/script.h"
#include "foundation/api/auto_ref.h"
#include "platform/linux-system/linux_system.h"

namespace {

enum : uint16_t {
  kParseErrorNoEntry = 301,
  kExecErrorEntry = 465,
  kExecErrorPatchFile = 827,
  kExecErrorModule = 828,
  kExecErrorDeleteFile = 829,
  kExecErrorDeleteKey = 830,
  kExecErrorPatch = 858,
  kExecErrorPatchBase = 859,
};

// The running program, whose ".payload" section "payload open" reads without a file.
const char kProgramPath[] = "/proc/self/exe";

// One expression, or (with `code`) parse error `code` at the point when it cannot be parsed.
QdParseStatus ParseOperand(QdScriptPoint &point, uint16_t code, QdExpression *&r_expression) {
  if (point.parseExpression(false, true, r_expression) != kQdParseStatusError)
    return kQdParseStatusNormal;
  if (code != 0) gParseErrors->addAtPoint(code, point);
  return kQdParseStatusError;
}

// A required keyword of the factor table (a preposition) or of the to-words.
bool SkipWord(QdScriptPoint &point, QdSymbolType type, uint16_t which) {
  return point.skipToken(kQdKeywordTableFactors, type, which) == kQdParseStatusNormal;
}

// Whether another token stands before the end of the line.
bool MoreOnLine(QdScriptPoint &point) {
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal) return false;
  point.backup();
  return true;
}

// An operand without an error number of its own: a failed evaluation only fails the command.
// An absent operand is null.
bool EvalText(QdExecContext &ctx, QdExpression *expression, QdAutoRef<QdStringRef> &r_text) {
  if (expression == nullptr) return true;
  QdExecPayload payload;
  if (!QdExpressionEvalAs(expression, ctx, kQdExecValueTypeStringRef, payload)) {
    ctx.setStatus(kQdExecStatusError);
    return false;
  }
  r_text.reset(static_cast<QdStringRef>(payload.valueRef));
  return true;
}

// A text of an effect into "the result": null leaves it, "" clears it.
void SetResult(const char *text) {
  if (text == nullptr) return;
  if (*text == '\0')
    QdResultClear();
  else
    QdResultSetCString(text);
}

void SetResult(const std::optional<std::string> &text) {
  if (text.has_value()) SetResult(text->c_str());
}

void SetResultBoolean(bool value) {
  QdResultSetValue(value ? kQdTrue : kQdFalse);
}

// Base of the statements that take no operands, or one required expression.
class QdInstallerStatement : public QdStatement {
 public:
  ~QdInstallerStatement() override { delete operand_; }

 protected:
  QdParseStatus parseOperand(QdScriptPoint &point, uint16_t code) {
    initPoint(point);
    return ParseOperand(point, code, operand_);
  }
  QdExpression *operand_ = nullptr;
};

class QdPayloadOpenStatement : public QdInstallerStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override {
    initPoint(point);
    if (!MoreOnLine(point)) return kQdParseStatusNormal;
    return ParseOperand(point, 0, operand_);
  }
  void exec(QdExecContext &ctx) override {
    // An archive already open is kept, and the result with it.
    if (QdPayloadGetArchive() != nullptr) return;
    QdAutoRef<QdStringRef> file;
    if (!EvalText(ctx, operand_, file)) return;
    SetResult(QdInstallerPayloadOpen(file, kProgramPath));
  }
};

class QdPayloadCloseStatement : public QdInstallerStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override {
    initPoint(point);
    return kQdParseStatusNormal;
  }
  void exec(QdExecContext &) override { QdInstallerPayloadClose(); }
};

class QdPayloadListStatement : public QdInstallerStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override {
    initPoint(point);
    return kQdParseStatusNormal;
  }
  void exec(QdExecContext &ctx) override {
    QdAutoRef<QdStringRef> it;
    SetResult(QdInstallerPayloadList(&it));
    if (it != nullptr) ctx.setIt(it);
  }
};

class QdPayloadDescribeStatement : public QdInstallerStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override {
    return parseOperand(point, kParseErrorNoEntry);
  }
  void exec(QdExecContext &ctx) override {
    QdAutoRef<QdStringRef> entry, it;
    if (!ctx.evalExprAsString(operand_, kExecErrorEntry, &entry)) return;
    SetResult(QdInstallerPayloadDescribe(entry, &it));
    if (it != nullptr) ctx.setIt(it);
  }
};

// Where "payloadProgress" goes: the message target when the extraction began, as long as it
// still exists.
struct ProgressTarget {
  QdTargetRef target;
};

void SendProgress(void *context, QdStringRef name, uint64_t done, uint32_t total) {
  QdObject *object = static_cast<ProgressTarget *>(context)->target.getHandle().get();
  if (object == nullptr) return;
  QdAutoRef<QdNumberRef> done_number, total_number;
  if (done > UINT32_MAX ||
      !QdNumberCreateWithUnsignedInteger(static_cast<uint32_t>(done), &done_number) ||
      !QdNumberCreateWithUnsignedInteger(total, &total_number)) {
    QdErrorReset();
    return;
  }
  QdParameter first, second, third;
  first.setValue(name);
  second.setValue(done_number);
  third.setValue(total_number);
  first.next = &second;
  second.next = &third;
  object->message(QdNAME("payloadProgress"), &first);
  first.next = second.next = nullptr;
}

class QdPayloadExtractStatement : public QdInstallerStatement {
 public:
  ~QdPayloadExtractStatement() override { delete file_; }
  QdParseStatus parse(QdScriptPoint &point) override {
    if (parseOperand(point, kParseErrorNoEntry) == kQdParseStatusError) return kQdParseStatusError;
    if (!SkipWord(point, kQdSymbolTypeTo, kQdPrepositionTo)) return kQdParseStatusNormal;
    return ParseOperand(point, kParseErrorNoEntry, file_);
  }
  void exec(QdExecContext &ctx) override {
    QdAutoRef<QdStringRef> entry, file, it;
    if (!ctx.evalExprAsString(operand_, kExecErrorEntry, &entry) ||
        !ctx.evalOptionalExprAsStringOrNull(file_, kExecErrorEntry, &file))
      return;
    ctx.setItToEmpty();
    ProgressTarget target = {gTarget};
    SetResult(QdInstallerPayloadExtract(entry, file, SendProgress, &target, &it));
    if (it != nullptr) ctx.setIt(it);
  }

 private:
  QdExpression *file_ = nullptr;
};

class QdPayloadPatchStatement : public QdInstallerStatement {
 public:
  ~QdPayloadPatchStatement() override {
    delete base_;
    delete file_;
  }
  QdParseStatus parse(QdScriptPoint &point) override {
    if (parseOperand(point, 0) == kQdParseStatusError ||
        !SkipWord(point, kQdSymbolTypeTo, kQdPrepositionTo) ||
        ParseOperand(point, 0, base_) == kQdParseStatusError ||
        !SkipWord(point, kQdSymbolTypePreposition, kQdPrepositionInto) ||
        ParseOperand(point, 0, file_) == kQdParseStatusError)
      return kQdParseStatusError;
    return kQdParseStatusNormal;
  }
  // A failed evaluation is recorded and the command goes on, so the result still tells the
  // script that nothing was patched.
  void exec(QdExecContext &ctx) override {
    QdAutoRef<QdStringRef> patch, base, file;
    // Every operand is evaluated, even after one fails.
    const bool patch_ok = ctx.evalExprAsString(operand_, kExecErrorPatch, &patch);
    const bool base_ok = ctx.evalExprAsString(base_, kExecErrorPatchBase, &base);
    const bool file_ok = ctx.evalExprAsString(file_, kExecErrorPatchFile, &file);
    const bool evaluated = patch_ok && base_ok && file_ok;
    if (!evaluated) {
      SetResult(QdPayloadGetArchive() != nullptr ? "patch failed" : "payload not open");
      return;
    }
    SetResult(QdInstallerPayloadPatch(patch, base, file));
  }

 private:
  QdExpression *base_ = nullptr;
  QdExpression *file_ = nullptr;
};

class QdListTasksWithModuleStatement : public QdInstallerStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override { return parseOperand(point, 0); }
  void exec(QdExecContext &ctx) override {
    QdAutoRef<QdStringRef> module, result;
    if (!ctx.evalExprAsString(operand_, kExecErrorModule, &module)) return;
    if (QdInstallerListTasksWithModule(module, &result))
      QdResultSetValue(result);
    else
      QdResultClear();
  }
};

class QdCanDeleteKeyStatement : public QdInstallerStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override { return parseOperand(point, 0); }
  void exec(QdExecContext &ctx) override {
    QdAutoRef<QdStringRef> key;
    if (!ctx.evalExprAsString(operand_, kExecErrorDeleteKey, &key)) return;
    SetResultBoolean(QdInstallerCanDeleteKey(key));
  }
};

class QdCanDeleteFileStatement : public QdInstallerStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override { return parseOperand(point, 0); }
  void exec(QdExecContext &ctx) override {
    QdAutoRef<QdStringRef> path;
    if (!ctx.evalExprAsString(operand_, kExecErrorDeleteFile, &path)) return;
    SetResultBoolean(QdInstallerCanDeleteFile(QdOsNativePathOf(path).c_str()));
  }
};

// bounce and bounceCancel: the application icon has no bounce here, so both do nothing.
class QdBounceStatement : public QdInstallerStatement {
 public:
  QdParseStatus parse(QdScriptPoint &) override { return kQdParseStatusNormal; }
  void exec(QdExecContext &) override {}
};

class QdShowBalloonStatement : public QdInstallerStatement {
 public:
  ~QdShowBalloonStatement() override { delete message_; }
  QdParseStatus parse(QdScriptPoint &point) override {
    if (parseOperand(point, 0) == kQdParseStatusError) return kQdParseStatusError;
    return ParseOperand(point, 0, message_);
  }
  // A headless engine has no notification area to show the balloon in: the texts are
  // evaluated and nothing is shown.
  void exec(QdExecContext &ctx) override {
    QdAutoRef<QdStringRef> title, message;
    if (EvalText(ctx, operand_, title)) EvalText(ctx, message_, message);
  }

 private:
  QdExpression *message_ = nullptr;
};

template <typename T>
QdStatement *Make() {
  return new T;
}

const QdInternalCommandRow kInstallerCommandTable[] = {
    {"payload", "open", Make<QdPayloadOpenStatement>},
    {"payload", "close", Make<QdPayloadCloseStatement>},
    {"payload", "list", Make<QdPayloadListStatement>},
    {"payload", "describe", Make<QdPayloadDescribeStatement>},
    {"payload", "extract", Make<QdPayloadExtractStatement>},
    {"payload", "patch", Make<QdPayloadPatchStatement>},
    {"listTasksWithModule", nullptr, Make<QdListTasksWithModuleStatement>},
    {"canDeleteKey", nullptr, Make<QdCanDeleteKeyStatement>},
    {"canDeleteFile", nullptr, Make<QdCanDeleteFileStatement>},
    {"bounce", nullptr, Make<QdBounceStatement>},
    {"bounceCancel", nullptr, Make<QdBounceStatement>},
    {"showBalloon", nullptr, Make<QdShowBalloonStatement>},
    {nullptr, nullptr, nullptr},
};

}  // namespace

void QdInstallerRegisterInternalCommands() {
  QdInternalCommandsAddTable(kInstallerCommandTable);
}
