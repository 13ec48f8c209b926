// The desktop clipboard (the CLIPBOARD selection) through GtkClipboard: our item is offered
// under the MIME type of each of its representations, and another program's offer is read as
// an external item, each format fetched when first asked for. Only for an engine whose GTK
// display is open.
#pragma once

#include "platform/linux-ui/raw_clipboard.h"

// A new raw clipboard over the default display's CLIPBOARD selection (a reference the caller
// owns).
QdRawClipboard *QdGtkRawClipboardCreate();
