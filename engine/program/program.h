// The composition root of the engine: the one start-up that makes each library install its
// classes, routines and the services lower libraries ask of it. The program calls it before
// the engine runs, and the tests call it to start the engine as the program does.
#pragma once

// Installs every library's statements, functions, property rows, routines and services, and
// the installer build's project loading. Safe to call again (each test suite does).
void QdEngineInstallLibraries();
