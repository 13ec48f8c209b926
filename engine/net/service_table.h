// The table of well-known service names that socket names may use in place of a port
// number ("www.example.com:http"). Names match exactly, case and all; the first row wins.
#pragma once

#include <stdint.h>

// The port of the service; false when the table has no such name.
bool QdSocketLookupService(const char *name, uint16_t *r_port);
