// The file, process and system function classes: the open files and processes, the process id,
// the shell, folder listings, standard folders, path forms, temporary names, disk space,
// drives, memory, and the registry, resource and media-control functions this platform
// answers "not supported".
#pragma once

void QdSyntaxRegisterFileFunctions();
