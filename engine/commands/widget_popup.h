// Widget popups on the engine's side: a popup menu on a temporary button, a widget shown in a
// popup stack, each waited for in a nested event loop, and closing the popup from the widget it
// shows.
#pragma once

// Fills the popup operations of the widget library's table of host operations (the host's own
// start-up installs the rest first); safe to call again.
void QdWidgetInstallPopupOperations();
