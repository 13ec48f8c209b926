// The parse template that the one-parameter function classes share: a keyword at the end of
// its line is error 123; otherwise one parameter by the rule of the form (in the "the" form
// "of" and a single factor, else a list of one), the class's code added when that fails.
#pragma once

#include "engine/script/script.h"

QdParseStatus QdFunctionParseOneParameter(QdExpression &node, QdScriptPoint &point, bool the_form,
                                          uint16_t code, QdExpression *&r_param);
