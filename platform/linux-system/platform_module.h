// The platform services over large outside libraries (the GTK display device, the GStreamer
// media player and recorder) are modules the program opens where they are first used, so a run
// that does not use them maps none of those libraries. A module is opened from the one path
// the build put it at, never from the folder of the running program (an installer run from a
// downloads folder must not take a library someone left beside it), with every symbol bound
// at once, so a module that does not fit this program fails when it is opened.
#pragma once

// The module's entry function, `entry`, looked up by name; null when the module cannot be
// opened or lacks the entry, after saying why on the standard error.
void *QdPlatformModuleOpen(const char *path, const char *entry);
