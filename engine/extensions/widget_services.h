// The services the widget host of the controls asks of this library: refusing script access
// while a widget handler runs outside any context, and carrying values across the border.
#pragma once

// Fills the controls' widget script services; safe to call again.
void QdExtensionInstallWidgetServices();
