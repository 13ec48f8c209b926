// Text encoding names as scripts write them ("UTF-8", "utf_8", "ISO-8859-1" ...), reduced and
// looked up in the encoding table.
#pragma once

#include "foundation/foundation.h"

bool QdExecStringsParseEncodingName(QdStringRef name, QdStringEncoding *r_encoding);
