// The parameterless engine function classes that describe the running script: globalNames,
// localNames and variableNames, text made by the execution library's engine routines.
#pragma once

// Registers the classes with the function factory.
void QdSyntaxRegisterEngineFunctions();
