// The variable-name functions and their registration (see variable_name_functions.h).
#include "engine/syntax/variable_name_functions.h"

#include "engine/commands/commands.h"
#include "engine/script/script.h"
#include "engine/syntax/clock_functions.h"

namespace {

typedef void (*TextRoutine)(QdExecContext &, QdStringRef *r_text);

// The routine as the parameterless text functions call it; these texts have no forms.
template <TextRoutine kRoutine>
void WithoutForm(QdExecContext &ctx, uint32_t, QdStringRef *r_text) {
  kRoutine(ctx, r_text);
}

template <TextRoutine kRoutine>
QdExpression *Make(QdFunctionId) {
  return QdNewDateTextFunction(WithoutForm<kRoutine>);
}

}  // namespace

void QdSyntaxRegisterVariableNameFunctions() {
  QdSyntaxRegisterFunction(kQdFunctionIdGlobalnames, Make<QdExecEngineEvalGlobalnames>);
  QdSyntaxRegisterFunction(kQdFunctionIdLocalnames, Make<QdExecEngineEvalLocalnames>);
  QdSyntaxRegisterFunction(kQdFunctionIdVariablenames, Make<QdExecEngineEvalVariablenames>);
}
