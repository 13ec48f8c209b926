// Recording sound on GStreamer: the system's capture source through a converter into a WAVE
// file. Recording is offered only while the system has a capture device; one recording runs at
// a time, and stopping it ends the stream so the file's header is complete.
#pragma once

#include <stdint.h>

// Whether the system has an audio capture device.
bool QdGstRecorderHasSource();
// Starts recording into the file (UTF-8 path) as PCM of that many channels (1 or 2), bits per
// sample (8 or 16) and samples per second, after stopping any recording before. False when
// there is no capture device or the pipeline cannot start.
bool QdGstRecorderStart(const char *path, uint32_t channels, uint32_t bits, uint32_t rate);
void QdGstRecorderPause();
void QdGstRecorderResume();
// Ends the recording, waiting briefly for the file to be finished.
void QdGstRecorderStop();
bool QdGstRecorderIsRecording();
