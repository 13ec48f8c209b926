// Start-up and shutdown of the rendering library: the services it gives the object model.
#pragma once

void QdRenderLibraryInitialize();
// At engine shutdown: frees the shared pattern list; the services stay for a later start.
void QdRenderLibraryFinalize();
