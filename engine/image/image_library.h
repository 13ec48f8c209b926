// The start-up of the images library.
#pragma once

// Registers the image record class and installs the services it gives the libraries below it;
// safe to call again.
void QdImageLibraryInitialize();
// Makes the renderer's pattern images and the canvas's image representations this library's.
void QdImageInstallServices();
