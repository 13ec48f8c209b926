// The CUPS calls the engine makes, as a table of function pointers. The system's table comes
// from libcups loaded on first use rather than linked: linked in, its libraries' start-up would
// run in every engine, printing or not. Tests hand a printer a table of their own.
#pragma once

#include <cups/cups.h>
#include <cups/pwg.h>

struct QdCupsFunctions {
  int (*getDests)(cups_dest_t **r_dests);
  void (*freeDests)(int count, cups_dest_t *dests);
  // The job id, 0 on failure.
  int (*printFile)(const char *destination, const char *file, const char *title, int count,
                   cups_option_t *options);
  // Media sizes by PWG, legacy or PPD name, and by size in hundredths of a millimetre.
  pwg_media_t *(*mediaForPwg)(const char *name);
  pwg_media_t *(*mediaForLegacy)(const char *name);
  pwg_media_t *(*mediaForPpd)(const char *name);
  pwg_media_t *(*mediaForSize)(int width, int length);
};

// The functions of the system's libcups, loaded on the first call; null when the library or
// any of the calls is missing.
const QdCupsFunctions *QdCupsFunctionsGet();

// An option's value in a list of CUPS options, or null.
const char *QdCupsOptionGet(const char *name, int count, const cups_option_t *options);
