// The parameterless functions that name the running script's variables: globalNames,
// localNames and variableNames, text made by the execution library's engine routines.
#pragma once

// Registers the classes with the function factory.
void QdSyntaxRegisterVariableNameFunctions();
