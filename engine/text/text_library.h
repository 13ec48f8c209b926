// The start-up of the fields and text library.
#pragma once

// Installs the library's record classes and the services it gives the libraries below it (the
// field search and drop services and the renderer's text drawing, once there are fields); safe
// to call again.
void QdTextLibraryInitialize();
