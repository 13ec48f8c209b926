// The start-up of the controls library: its record classes and the services it gives the
// libraries below it.
#pragma once

// Registers the record classes of the library's objects; safe to call again.
void QdControlsLibraryInitialize();
