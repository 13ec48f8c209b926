// The build mode's hooks that start-up asks: how the project is loaded. A build (or a test)
// installs its own loader; the default is that of a build without an embedded project.
#pragma once

typedef bool (*QdModeProjectLoader)();

// Installs the loader QdModeLoadProject runs; null restores the default.
void QdModeSetProjectLoader(QdModeProjectLoader loader);
// Loads the project and opens its stack; false fails start-up with the reason left in
// "Qdresult".
bool QdModeLoadProject();
