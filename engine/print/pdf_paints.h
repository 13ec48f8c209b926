// Cairo sources for the PDF writer's gradient and pattern paints, drawn as the PDF's own
// shadings and tiled images rather than as pixels.
#pragma once

#include <cairo.h>

#include "engine/print/print_library.h"

// A linear or radial gradient over the unit square: each of the repeat count's segments holds
// the stops, every other one reversed when mirrored; wrapping repeats (or, mirrored, reflects)
// past the ends, which otherwise keep the end colours. Null for another kind or no stops.
cairo_pattern_t *QdPdfGradientCreate(const QdPrintLibraryPaint &paint);
// A surface over the image's pixel rows (which it shares: finish it before they go), or null
// when the sizes do not fit the data.
cairo_surface_t *QdPdfPixelsCreate(const QdPrintLibraryImage &image);
// A surface decoded from a JPEG or PNG file's bytes, which it carries as its MIME data so the
// PDF embeds a JPEG as it stands; null when the bytes do not decode.
cairo_surface_t *QdPdfEncodedPixelsCreate(const QdPrintLibraryImage &image);
// A repeating pattern of the paint's image; the surface (in r_pixels) shares the caller's
// pixels, so it must be finished before they go.
cairo_pattern_t *QdPdfPatternCreate(const QdPrintLibraryPaint &paint, cairo_surface_t **r_pixels);
// The Cairo matrix of outer after inner.
cairo_matrix_t QdPdfMatrix(const QdPrintLibraryTransform &outer,
                           const QdPrintLibraryTransform &inner);
