// The start-up of the controls library: its record classes and the services it gives the
// libraries below it.
#pragma once

// Registers the record classes of the library's objects, installs the platform players' reports
// and the control services; safe to call again.
void QdControlsLibraryInitialize();
