// The canvas library's paths, answered by the engine.
#pragma once

// Installs the engine's answers to the canvas library's path questions; safe to call again.
void QdExtensionInstallCanvasPaths();
