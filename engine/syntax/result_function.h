// "the result": the value the last command or handler left in the result variable.
#pragma once

void QdSyntaxRegisterResultFunction();
