// The routines of import and export: snapshots of the screen, a window or an object, picture
// files with an optional mask, audio and video clips, EPS files, foreign stacks and widgets
// from arrays; and the export of snapshots, images and widgets into data, a file (replaced
// only once every byte is written) or an array, with a palette and metadata.
#pragma once

#include <stdint.h>

#include "engine/image/image.h"
#include "engine/script/script.h"

// How a picture is written: the format's export id, the palette to reduce it to (kind none
// keeps it 32-bit; custom colours stay the caller's) and the metadata array ("density"), which
// may be null.
struct QdExecImageExportSettings {
  uint32_t format;
  QdImagePaletteSettings palette;
  QdArrayRef metadata;
};

// Where an export goes: into *r_data when it is set, else into the file with the mask (or
// null) beside it.
struct QdExecImageExportTarget {
  QdDataRef *r_data;
  QdStringRef file;
  QdStringRef mask;
};

// Imports. A rectangle or size that is null is absent: no rectangle lets the user drag one out.
// Each new object's long id goes into "it".
void QdExecInterfaceImportSnapshotOfScreen(QdExecContext &ctx, const QdRectangle *rectangle,
                                           const QdPoint *size);
void QdExecInterfaceImportSnapshotOfWindow(QdExecContext &ctx, QdStringRef window,
                                           QdStringRef display, const QdRectangle *rectangle,
                                           const QdPoint *size);
void QdExecInterfaceImportSnapshotOfObject(QdExecContext &ctx, QdObject *object,
                                           const QdRectangle *rectangle, bool with_effects,
                                           const QdPoint *size);
void QdExecInterfaceImportImage(QdExecContext &ctx, QdStringRef file, QdStringRef mask,
                                QdObject *container);
void QdExecInterfaceImportAudioClip(QdExecContext &ctx, QdStringRef file);
void QdExecInterfaceImportVideoClip(QdExecContext &ctx, QdStringRef file);
void QdExecInterfaceImportEps(QdExecContext &ctx, QdStringRef file);
void QdExecInterfaceImportHyperCardStack(QdExecContext &ctx, QdStringRef file);
void QdExecInterfaceImportWidget(QdExecContext &ctx, QdArrayRef array, QdObject *container);

// Exports.
void QdExecInterfaceExportSnapshotOfScreen(QdExecContext &ctx, const QdRectangle *rectangle,
                                           const QdPoint *size,
                                           const QdExecImageExportSettings &settings,
                                           const QdExecImageExportTarget &target);
void QdExecInterfaceExportSnapshotOfWindow(QdExecContext &ctx, QdStringRef window,
                                           QdStringRef display, const QdRectangle *rectangle,
                                           const QdPoint *size,
                                           const QdExecImageExportSettings &settings,
                                           const QdExecImageExportTarget &target);
void QdExecInterfaceExportSnapshotOfObject(QdExecContext &ctx, QdObject *object,
                                           const QdRectangle *rectangle, bool with_effects,
                                           const QdPoint *size,
                                           const QdExecImageExportSettings &settings,
                                           const QdExecImageExportTarget &target);
// The image, or with null the first selected object, else the last image of the current card.
void QdExecInterfaceExportImage(QdExecContext &ctx, QdObject *image,
                                const QdExecImageExportSettings &settings,
                                const QdExecImageExportTarget &target);
// {"$kind", "$state"} of a widget; the empty array for any other object.
void QdExecInterfaceExportWidget(QdExecContext &ctx, QdObject *object, QdArrayRef *r_array);

// The encodings every export ends in: error 190 when encoding fails; a file export checks disk
// access (679) and opens its files (189) first, and replaces the file (and the mask file) only
// when the whole picture was written, so a failure leaves what was there.
bool QdExecInterfaceExportBitmapToData(QdExecContext &ctx, const QdImageBitmap *bitmap, bool dither,
                                       const QdExecImageExportSettings &settings,
                                       QdDataRef *r_data);
void QdExecInterfaceExportBitmapToFile(QdExecContext &ctx, const QdImageBitmap *bitmap, bool dither,
                                       const QdExecImageExportSettings &settings, QdStringRef file,
                                       QdStringRef mask);
