// The start-up of the widget library.
#pragma once

// Installs the services the widget library asks of the engine's widget host; safe to call
// again.
void QdWidgetLibraryInitialize();
