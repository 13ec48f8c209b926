// The parameterless function classes of the running handler and the engine: paramCount and
// params (what the handler was called with), the result, alternateLanguages, and the names of
// the variables in reach: globalNames, localNames and variableNames.
#pragma once

// Registers the classes with the function factory.
void QdSyntaxRegisterEngineFunctions();
