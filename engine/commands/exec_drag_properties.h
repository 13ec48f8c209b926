// The drag properties scripts set while a drag runs: "acceptdrop", "dragaction",
// "allowabledragactions", "dragimage" and "dragimageoffset", on the dispatcher's drag state.
#pragma once

// Gives the global property rows their workers (start-up).
void QdExecDragPropertiesInstall();
