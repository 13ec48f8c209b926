// The global property rows served by the math module: "randomseed".
#pragma once

// Installs the module's workers in the global property table (start-up).
void QdExecMathPropertiesInitialize();
