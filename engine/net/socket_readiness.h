// The readiness layer: the sockets' descriptors join the engine's sleep in the wait loop
// (poll, so descriptors of any number are fine), and what poll reports becomes the sockets'
// read, write, accept, connect and close handling.
#pragma once

// Makes the wait loop watch the sockets; called once at start-up.
void QdSocketsInstallPollSource();
