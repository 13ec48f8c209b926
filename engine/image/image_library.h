// The start-up of the images library.
#pragma once

// Installs the library's record classes and the services it gives the libraries below it (the
// image record class); safe to call again.
void QdImageLibraryInitialize();
