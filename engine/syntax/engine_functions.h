// The parameterless function classes of the running handler and the engine: paramCount and
// params (what the handler was called with), the result, alternateLanguages and the
// environment; and commandArguments, the arguments the engine was started with.
#pragma once

class QdExpression;

// Registers the classes with the function factory.
void QdSyntaxRegisterEngineFunctions();

// Whether the node is "the result", whose value a comparison may look at in place.
bool QdSyntaxIsResultFunction(const QdExpression *expression);
