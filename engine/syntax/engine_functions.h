// The parameterless function classes of the running handler and the engine: paramCount and
// params (what the handler was called with), the result, and alternateLanguages.
#pragma once

// Registers the classes with the function factory.
void QdSyntaxRegisterEngineFunctions();
