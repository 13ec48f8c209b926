// The clipboard's styled-text conversions over the paragraph converters.
#pragma once

// Installs them into the clipboard model; safe to call again.
void QdTextInstallClipboardConverters();
