// The start-up of the fields and text library.
#pragma once

// Installs the services the library gives the libraries below it: the platform font table
// behind the engine's fonts and the renderer's text drawing; safe to call again.
void QdTextLibraryInitialize();
