// Whether a text is one token of the script language, as the names of environment variables
// must be to become globals.
#pragma once

#include "foundation/foundation.h"

// The tokenizer, with parse errors held back, reads the first token after any empty lines;
// true when it read one and the token is the whole text.
bool QdStringIsSingleToken(QdStringRef string);
