// Start-up and shutdown of the rendering library: the services it gives the object model.
#pragma once

void QdRenderLibraryInitialize();
void QdRenderLibraryFinalize();
