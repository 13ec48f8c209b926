// Each file function parses by its rule, evaluates its parameters with its codes and calls one
// routine of the execution library.
#include "engine/syntax/file_functions.h"

#include "engine/commands/commands.h"
#include "engine/script/script.h"
#include "engine/syntax/clock_functions.h"

namespace {

// Hands over the caller's reference without retaining it, so the caller must not release the
// string afterwards. The overloads let the function templates below store any of their result
// types with the same call.
void Store(QdStringRef value, QdExecValue &r_value) {
  r_value.payload.valueRef = value;
  r_value.type = kQdExecValueTypeStringRef;
}

void Store(int32_t value, QdExecValue &r_value) {
  // The integer may be narrower than the payload, so the whole payload is cleared first and no old
  // bits remain beside the value.
  r_value.payload.bits = 0;
  r_value.payload.intValue = value;
  r_value.type = kQdExecValueTypeInt;
}

void Store(double value, QdExecValue &r_value) {
  r_value.payload.bits = 0;
  r_value.payload.doubleValue = value;
  r_value.type = kQdExecValueTypeDouble;
}

void Store(bool value, QdExecValue &r_value) {
  // A bool fills one small part of the payload, and the rest is cleared for the same reason as
  // with an integer.
  r_value.payload.bits = 0;
  r_value.payload.boolValue = value;
  r_value.type = kQdExecValueTypeBool;
}

// A routine can fail before it has set its result, which is then still null, so null must be
// accepted.
void Release(QdStringRef value) {
  if (value != nullptr) QdValueRelease(value);
}
// Numbers own nothing. These empty overloads exist so that the error branch of the templates
// compiles for each result type.
void Release(int32_t) {}
void Release(double) {}

// Reports at the position stored in the node, not at the point where the parameter list stopped,
// and returns the error status so that callers can do both in one statement.
QdParseStatus FailAt(QdExpression &node, uint16_t code) {
  gParseErrors->addAt(code, node.line, node.column);
  return kQdParseStatusError;
}

// openFiles, openProcesses, openProcessIds, processId, tempName, diskSpace and the sound and
// movie functions.
template <typename Out, void (*kRoutine)(QdExecContext &, Out &)>
class QdNoParameterFileFunction : public QdExpression {
 public:
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    return QdFunctionParseNoParameters(*this, point, the_form);
  }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    // Value initialisation makes a string result null and a number 0, which the release after an
    // early failure depends on.
    Out result{};
    kRoutine(ctx, result);
    // On an error the result is dropped and r_value is left unwritten, so callers have to look at
    // the context before using it.
    if (ctx.hasError()) {
      Release(result);
      return;
    }
    Store(result, r_value);
  }
};

// driverNames and volumes: no parameter after "the", at most one (never evaluated) in a call.
template <void (*kRoutine)(QdExecContext &, QdStringRef &), uint16_t kCode>
class QdListingFunction : public QdExpression {
 public:
  ~QdListingFunction() override {
    // Unused slots are null, and deleting null does nothing, so the loop needs no count. It also
    // frees parameters left by a parse that failed.
    for (QdExpression *param : params_) delete param;
  }
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    initPoint(point);
    // After "the" nothing more is read, so a following parenthesis is not taken as a parameter
    // list.
    if (the_form) return kQdParseStatusNormal;
    uint16_t count = 0;
    // The whole list is parsed first and counted afterwards, so a call with two parameters is
    // refused as a whole. Both are already in the array then and go with the node.
    if (parseParameterList(point, params_, count) != kQdParseStatusNormal || count > 1)
      return FailAt(*this, kCode);
    return kQdParseStatusNormal;
  }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    QdStringRef result = nullptr;
    kRoutine(ctx, result);
    if (ctx.hasError()) {
      Release(result);
      return;
    }
    Store(result, r_value);
  }

 private:
  QdExpression *params_[7] = {};
};

// files and folders: a folder (none: the current one) and "detailed" or empty.
class QdFilesFunction : public QdExpression {
 public:
  // The flag chooses between files and folders for the error codes as well as for the routine.
  explicit QdFilesFunction(bool files) : files_(files) {}
  ~QdFilesFunction() override {
    for (QdExpression *param : params_) delete param;
  }
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    initPoint(point);
    // This form leaves both slots null, which eval treats as the current folder and the plain
    // list.
    if (the_form) return kQdParseStatusNormal;
    uint16_t count = 0;
    if (parseParameterList(point, params_, count) != kQdParseStatusNormal || count > 2)
      return FailAt(*this, files_ ? 575 : 576);
    return kQdParseStatusNormal;
  }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    // The first code reports a bad folder and the second a bad form, with a separate pair for each
    // of the two functions.
    const uint16_t folder_code = files_ ? 892 : 893, form_code = files_ ? 905 : 906;
    QdAutoRef<QdStringRef> folder, form;
    if (!ctx.evalOptionalExprAsStringOrNull(params_[0], folder_code, &folder)) return;
    if (!ctx.evalOptionalExprAsStringOrNull(params_[1], form_code, &form)) return;
    // A missing and an empty second parameter both mean the plain list. "Detailed" passes because
    // case is ignored, while a word such as "long" raises the form error before the folder is
    // listed.
    const bool detailed = form.get() != nullptr && !QdStringIsEmpty(form);
    if (detailed && !QdStringIsEqualToCString(form, "detailed", kQdStringOptionCompareCaseless)) {
      ctx.throwError(form_code);
      return;
    }
    QdStringRef result = nullptr;
    QdExecFilesEvalFileList(ctx, folder, files_, detailed, result);
    if (ctx.hasError()) {
      Release(result);
      return;
    }
    // Ownership of the list moves into r_value here, while folder and form are released by their
    // holders at the end of the scope.
    Store(result, r_value);
  }

 private:
  bool files_;
  QdExpression *params_[7] = {};
};

// One text in, one value out: shell, specialFolderPath, longFilePath, shortFilePath,
// aliasReference and mciSendString.
template <typename Out, void (*kRoutine)(QdExecContext &, QdStringRef, Out &), uint16_t kParseCode,
          uint16_t kEvalCode>
class QdOneTextFileFunction : public QdExpression {
 public:
  ~QdOneTextFileFunction() override { delete param_; }
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    initPoint(point);
    // The helper is told which form is being read and handles both, so the parameter ends up in
    // param_ either way.
    if (parseOneParameter(point, the_form, param_) != kQdParseStatusNormal)
      return FailAt(*this, kParseCode);
    return kQdParseStatusNormal;
  }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    QdAutoRef<QdStringRef> text;
    // The parameter is compulsory: if it does not evaluate to text the routine is never called,
    // which matters for those that act on the system.
    if (!ctx.evalExprAsString(param_, kEvalCode, &text)) return;
    Out result{};
    kRoutine(ctx, text, result);
    if (ctx.hasError()) {
      Release(result);
      return;
    }
    Store(result, r_value);
  }

 private:
  QdExpression *param_ = nullptr;
};

class QdHasmemoryFunction : public QdExpression {
 public:
  ~QdHasmemoryFunction() override { delete param_; }
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    initPoint(point);
    // The helper's status is returned as it is. Unlike its neighbours this function adds no parse
    // error of its own.
    return parseOneParameter(point, the_form, param_);
  }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    double bytes = 0;
    if (!ctx.evalExprAsDouble(param_, 0, &bytes)) return;
    bool result = false;
    QdExecEngineEvalHasmemory(ctx, bytes, result);
    // A bool needs no release, so after an error there is nothing to do but leave r_value
    // unwritten.
    if (!ctx.hasError()) Store(result, r_value);
  }

 private:
  QdExpression *param_ = nullptr;
};

// The registry and resource functions: their operands evaluated and checked as the commands
// that have them do, then "not supported".
class QdUnsupportedStoreFunction : public QdExpression {
 public:
  // The resource functions other than the setting one share a kind because they are treated alike.
  // The setting one is separate for its extra check on two parameters.
  enum Kind { kQueryRegistry, kSetRegistry, kDeleteRegistry, kListRegistry, kResource, kSetResource };
  QdUnsupportedStoreFunction(Kind kind, uint16_t min, uint16_t max, uint16_t parse_code,
                             uint16_t eval_code)
      : kind_(kind), min_(min), max_(max), parseCode_(parse_code), evalCode_(eval_code) {}
  ~QdUnsupportedStoreFunction() override {
    for (QdExpression *param : params_) delete param;
  }
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    initPoint(point);
    // A function with a single parameter can be written in the "the" form or as a call. With a
    // larger maximum the "the" form is an error, even if the minimum is 1.
    const QdParseStatus status =
        max_ == 1 ? parseOneParameter(point, the_form, params_[0])
        : the_form ? kQdParseStatusError
                   : parseCountedParameters(point, min_, max_, params_);
    if (status != kQdParseStatusNormal) return FailAt(*this, parseCode_);
    return kQdParseStatusNormal;
  }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    constexpr uint16_t kErrorNotAContainer = 677;
    // The registry query has just its first parameter evaluated as text, as the second names a
    // container to write to. For the other kinds every slot up to the maximum is text, and an
    // omitted one gives null: a setRegistry call with two parameters leaves values[2] null.
    const uint16_t texts = kind_ == kQueryRegistry ? 1 : max_;
    std::vector<QdAutoRef<QdStringRef>> values(texts);
    for (uint16_t i = 0; i < texts; ++i)
      if (!ctx.evalOptionalExprAsStringOrNull(params_[i], evalCode_, &values[i])) return;
    QdContainer type;
    // The container is resolved before the final call, so a second parameter that is not a
    // container gets its own error first.
    if (kind_ == kQueryRegistry && params_[1] != nullptr &&
        !params_[1]->evalContainer(ctx, type)) {
      ctx.throwError(kErrorNotAContainer);
      return;
    }
    // The third and fourth parameters may not be empty. Indexing them is in range because this
    // kind is registered with exactly six parameters.
    if (kind_ == kSetResource && (QdStringIsEmpty(values[2]) || QdStringIsEmpty(values[3]))) {
      ctx.throwError(evalCode_);
      return;
    }
    // The flag passed to the registry routine is true for the two kinds whose result is a bool,
    // the same split as in the stores below.
    if (kind_ == kResource || kind_ == kSetResource)
      QdExecFilesEvalResourceNotSupported(ctx);
    else
      QdExecSystemEvalRegistryNotSupported(ctx, kind_ == kSetRegistry || kind_ == kDeleteRegistry);
    // What follows matters when the call above raised no error: the script then gets a neutral
    // result instead of an unset value.
    if (ctx.hasError()) return;
    if (kind_ == kQueryRegistry && params_[1] != nullptr) type.give(kQdEmptyString);
    // Setting and deleting answer false, the others an empty string, retained because the store
    // takes over a reference. The cast there makes sure the string overload is chosen, since a
    // pointer of another type would convert to bool.
    if (kind_ == kSetRegistry || kind_ == kDeleteRegistry)
      Store(false, r_value);
    else
      Store(static_cast<QdStringRef>(QdValueRetain(kQdEmptyString)), r_value);
  }

 private:
  Kind kind_;
  uint16_t min_, max_, parseCode_, evalCode_;
  // Seven slots bound the maximum a table row may give, because eval indexes this array up to
  // max_. The largest row uses six.
  QdExpression *params_[7] = {};
};

template <typename Make>
void Register(QdFunctionId id) {
  // The lambda captures nothing, as the class to create comes in through the Make type. That lets
  // one generic factory body serve every class registered this way.
  QdSyntaxRegisterFunction(id, [](QdFunctionId) -> QdExpression * { return Make::make(); });
}

// Adapts a class with a default constructor to the make() that Register expects. Classes whose
// constructor takes arguments are registered directly instead.
template <typename Class>
struct Plain {
  static QdExpression *make() { return new Class; }
};

}  // namespace

void QdSyntaxRegisterFileFunctions() {
  // The result type has to match the routine's output parameter exactly, otherwise the
  // instantiation does not compile. The number in parentheses is the function id.
  Register<Plain<QdNoParameterFileFunction<QdStringRef, QdExecFilesEvalOpenfiles>>>(153);
  Register<Plain<QdNoParameterFileFunction<QdStringRef, QdExecFilesEvalOpenprocesses>>>(154);
  Register<Plain<QdNoParameterFileFunction<QdStringRef, QdExecFilesEvalOpenprocessids>>>(155);
  Register<Plain<QdNoParameterFileFunction<int32_t, QdExecFilesEvalProcessid>>>(169);
  Register<Plain<QdNoParameterFileFunction<QdStringRef, QdExecFilesEvalTempname>>>(221);
  Register<Plain<QdNoParameterFileFunction<double, QdExecFilesEvalDiskspace>>>(55);
  Register<Plain<QdListingFunction<QdExecFilesEvalDrivernames, 91>>>(59);
  Register<Plain<QdListingFunction<QdExecFilesEvalVolumes, 92>>>(60);
  QdSyntaxRegisterFunction(
      kQdFunctionIdFiles, [](QdFunctionId) -> QdExpression * { return new QdFilesFunction(true); });
  QdSyntaxRegisterFunction(kQdFunctionIdDirectories, [](QdFunctionId) -> QdExpression * {
    return new QdFilesFunction(false);
  });
  // The two numbers in the template arguments are the parse code and the evaluation code, in that
  // order.
  Register<Plain<QdOneTextFileFunction<QdStringRef, QdExecFilesEvalShell, 0, 0>>>(204);
  Register<Plain<QdOneTextFileFunction<QdStringRef, QdExecFilesEvalSpecialfolderpath, 0, 0>>>(
      211);
  Register<Plain<QdOneTextFileFunction<QdStringRef, QdExecFilesEvalLongfilepath, 0, 0>>>(114);
  Register<Plain<QdOneTextFileFunction<QdStringRef, QdExecFilesEvalShortfilepath, 0, 0>>>(206);
  Register<Plain<QdOneTextFileFunction<QdStringRef, QdExecFilesEvalAliasreference, 536, 0>>>(3);
  Register<Plain<QdOneTextFileFunction<QdStringRef, QdExecMultimediaEvalMcisendstring, 240, 307>>>(
      122);
  Register<Plain<QdHasmemoryFunction>>(92);
  // The sound and movie functions.
  Register<Plain<QdNoParameterFileFunction<QdStringRef, QdExecMultimediaEvalSound>>>(
      kQdFunctionIdSound);
  Register<Plain<QdNoParameterFileFunction<QdStringRef, QdExecMultimediaEvalMovies>>>(
      kQdFunctionIdMovies);
  Register<Plain<QdNoParameterFileFunction<QdStringRef, QdExecMultimediaEvalQtversion>>>(
      kQdFunctionIdQtversion);
  Register<Plain<QdNoParameterFileFunction<QdStringRef, QdExecMultimediaEvalQteffects>>>(
      kQdFunctionIdQteffects);
  Register<Plain<
      QdNoParameterFileFunction<QdStringRef, QdExecMultimediaEvalRecordcompressiontypes>>>(
      kQdFunctionIdRecordcompressiontypes);
  Register<Plain<QdNoParameterFileFunction<QdStringRef, QdExecMultimediaEvalRecordformats>>>(
      kQdFunctionIdRecordformats);
  Register<Plain<QdNoParameterFileFunction<int32_t, QdExecMultimediaEvalRecordloudness>>>(
      kQdFunctionIdRecordloudness);
  using Store = QdUnsupportedStoreFunction;
  struct Row {
    QdFunctionId id;
    Store::Kind kind;
    uint16_t min, max, parse_code, eval_code;
  };
  // The table is static so that the factory below can read it without a capture, and so that it
  // outlives this function: factories run long after registration.
  static const Row kRows[] = {
      {kQdFunctionIdQueryregistry, Store::kQueryRegistry, 1, 2, 303, 468},
      {kQdFunctionIdSetregistry, Store::kSetRegistry, 2, 3, 376, 537},
      {kQdFunctionIdDeleteregistry, Store::kDeleteRegistry, 1, 1, 376, 468},
      {kQdFunctionIdListregistry, Store::kListRegistry, 1, 1, 376, 468},
      {kQdFunctionIdCopyresource, Store::kResource, 4, 5, 350, 509},
      {kQdFunctionIdDeleteresource, Store::kResource, 3, 3, 350, 509},
      {kQdFunctionIdGetresource, Store::kResource, 3, 3, 350, 509},
      {kQdFunctionIdGetresources, Store::kResource, 1, 2, 350, 509},
      {kQdFunctionIdSetresource, Store::kSetResource, 6, 6, 350, 509},
  };
  for (const Row &row : kRows) {
    // The factory takes no context, so each row's maker finds its row again by id.
    QdSyntaxRegisterFunction(row.id, [](QdFunctionId id) -> QdExpression * {
      // The first match wins, so an id may appear in just one row. The null after the loop is not
      // reached for ids registered here, as they come from this same table.
      for (const Row &each : kRows)
        if (each.id == id)
          return new Store(each.kind, each.min, each.max, each.parse_code, each.eval_code);
      return nullptr;
    });
  }
}
