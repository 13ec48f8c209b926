// The canvas library's fonts, answered by the engine's font nodes.
#pragma once

// Installs the engine's fonts for the canvas library; safe to call again.
void QdExtensionInstallCanvasFonts();
