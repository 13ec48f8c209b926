// Whether a string names a URL at all, and whether it names an internet resource.
#pragma once

#include "foundation/api/base.h"

// A scheme of at least two characters with something after its colon, or a bare word of
// scheme characters (a host name); false for text not starting with a letter.
bool QdUrlHasScheme(QdStringRef string);
// Begins with "http://", "https://" or "ftp://", ignoring case.
bool QdUrlIsInternetUrl(QdStringRef string);
