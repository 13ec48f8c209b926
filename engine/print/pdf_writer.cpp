// The PDF writer on Cairo's PDF surface: paths with solid paints and strokes, pixel images and
// image files (a JPEG stays the PDF's DCT stream), glyph runs that keep their clusters (so the
// text can be searched and copied), blend groups, link annotations, named destinations and the
// outline.
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "engine/print/pdf_paints.h"
#include "engine/print/print_library.h"
#include "foundation/foundation.h"

namespace {

// The mode is the index into this table, so the order of entries is part of the interface. It has
// 23, for modes 0 to 22; anything higher falls back to plain over.
cairo_operator_t BlendOperator(uint32_t mode) {
  static const cairo_operator_t kOperators[] = {
      CAIRO_OPERATOR_SOURCE,     CAIRO_OPERATOR_DEST,       CAIRO_OPERATOR_OVER,
      CAIRO_OPERATOR_DEST_OVER,  CAIRO_OPERATOR_IN,         CAIRO_OPERATOR_DEST_IN,
      CAIRO_OPERATOR_OUT,        CAIRO_OPERATOR_DEST_OUT,   CAIRO_OPERATOR_ATOP,
      CAIRO_OPERATOR_DEST_ATOP,  CAIRO_OPERATOR_XOR,        CAIRO_OPERATOR_ADD,
      CAIRO_OPERATOR_MULTIPLY,   CAIRO_OPERATOR_SCREEN,     CAIRO_OPERATOR_OVERLAY,
      CAIRO_OPERATOR_DARKEN,     CAIRO_OPERATOR_LIGHTEN,    CAIRO_OPERATOR_COLOR_DODGE,
      CAIRO_OPERATOR_COLOR_BURN, CAIRO_OPERATOR_HARD_LIGHT, CAIRO_OPERATOR_SOFT_LIGHT,
      CAIRO_OPERATOR_DIFFERENCE, CAIRO_OPERATOR_EXCLUSION};
  return mode < sizeof(kOperators) / sizeof(kOperators[0]) ? kOperators[mode] : CAIRO_OPERATOR_OVER;
}

// Cairo's tag attributes quote strings with single quotes and a backslash escape.
std::string Quoted(const char *text) {
  // The text it's becomes 'it\'s', and null becomes an empty quoted string.
  std::string out = "'";
  for (const char *p = text; p != nullptr && *p != '\0'; ++p) {
    if (*p == '\'' || *p == '\\') out += '\\';
    out += *p;
  }
  return out + "'";
}

// Calls run from beginDocument through beginPage, drawing and endPage to endDocument. The first
// error is kept for the life of the writer, and from then on check reports failure for every
// operation, even one that Cairo itself accepted.
class PdfWriter final : public QdPrintLibraryPrinter {
 public:
  // A document still open is cancelled first, so its output is abandoned. The object deletes
  // itself, so it must come from new, as in QdCustomPrinterCreate.
  void destroy() override {
    if (surface != nullptr) cancelDocument();
    delete this;
  }

  // The drawing methods ask this again before they paint. Patterns must hold raw pixels, not file
  // bytes, and the range test relies on the image types being consecutive.
  bool canPaint(const QdPrintLibraryPaint &paint) override {
    switch (paint.type) {
      case kQdPrintPaintNone:
      case kQdPrintPaintSolid:
        return true;
      case kQdPrintPaintPattern:
        return paint.patternImage.type >= kQdPrintImageOpaque &&
               paint.patternImage.type <= kQdPrintImageTranslucent;
      case kQdPrintPaintGradient:
        return paint.gradientKind == kQdPrintGradientLinear ||
               paint.gradientKind == kQdPrintGradientRadial;
      default:
        return false;
    }
  }
  bool canDrawImage(uint32_t type) override {
    return (type >= kQdPrintImageOpaque && type <= kQdPrintImageTranslucent) ||
           type == kQdPrintImageJpeg || type == kQdPrintImagePng;
  }
  // 22 is the last index of the table in BlendOperator; the two must change together.
  bool canGroup(const QdPrintLibraryGroup &group) override { return group.blendMode <= 22; }
  // The message is set at most once, so the returned pointer stays good as long as the writer
  // does.
  const char *getError() override { return error.empty() ? nullptr : error.c_str(); }

  bool beginDocument(const QdPrintLibraryDocument &document) override {
    if (document.outputPath == nullptr || *document.outputPath == '\0')
      return fail("no output file");
    // The document goes to a replacement of the output file, so an unfinished or cancelled
    // job leaves whatever file was there before.
    if (!output.openPath(document.outputPath)) return fail("can't open file");
    // The size is only a starting value in points, replaced by beginPage. Cairo keeps the address
    // of output, so that member has to outlive the surface.
    surface = cairo_pdf_surface_create_for_stream(WriteOutput, &output, 612, 792);
    // On failure the error surface stays in place, and destroy then releases it and abandons the
    // output.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return fail("can't open file");
    if (document.title != nullptr && *document.title != '\0')
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, document.title);
    cairo = cairo_create(surface);
    return check();
  }

  // Destroying an unfinished surface makes Cairo write its remaining bytes, so the surface goes
  // while the output can still take them.
  void cancelDocument() override {
    closeSurface();
    output.abandon();
  }

  bool endDocument() override {
    if (surface == nullptr) return fail("no document");
    // Finishing writes the end of the PDF through WriteOutput. The status is read after that, to
    // catch a failed last write, and before closeSurface drops the surface.
    cairo_surface_finish(surface);
    bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    closeSurface();
    // Only a fully written file is committed; otherwise the comma expression abandons it and
    // yields false.
    ok = ok ? output.commit(true) : (output.abandon(), false);
    return ok || fail("unable to finish document");
  }

  bool beginPage(const QdPrintLibraryPage &page) override {
    if (surface == nullptr) return fail("no document");
    // Cairo wants the size before anything is drawn on the page.
    cairo_pdf_surface_set_size(surface, page.width, page.height);
    // Bookmark nesting starts afresh on each page: the first one there hangs from the root
    // whatever its level.
    outline.assign(1, CAIRO_PDF_OUTLINE_ROOT);
    pageIndex++;
    return check();
  }

  bool endPage() override {
    if (cairo == nullptr) return fail("no document");
    cairo_show_page(cairo);
    return check();
  }

  // The save here is undone by endGroup. The clip is set outside the pushed group, so it also
  // bounds the final blend, and the description is kept because opacity and blend mode are needed
  // only at the end.
  bool beginGroup(const QdPrintLibraryGroup &group) override {
    cairo_save(cairo);
    clipTo(group.area);
    cairo_push_group(cairo);
    groups.push_back(group);
    return check();
  }

  bool endGroup() override {
    // Tested before Cairo is touched, since popping a group that was never pushed would put the
    // context into a lasting error.
    if (groups.empty()) return fail("unbalanced group");
    QdPrintLibraryGroup group = groups.back();
    groups.pop_back();
    // Popping returns to the state saved before the push with the group's picture as source, so
    // the operator set next affects only this one paint.
    cairo_pop_group_to_source(cairo);
    cairo_set_operator(cairo, BlendOperator(group.blendMode));
    cairo_paint_with_alpha(cairo, group.opacity);
    cairo_restore(cairo);
    return check();
  }

  bool fillPath(const QdPrintLibraryPath &shape, bool evenOdd, const QdPrintLibraryPaint &paint,
                const QdPrintLibraryTransform &transform, const QdPrintLibraryRect &clip) override {
    // beginShape returns false both for nothing to draw and for failure; the error text tells them
    // apart, so an empty paint counts as success.
    if (!beginShape(shape, paint, transform, clip)) return error.empty();
    cairo_set_fill_rule(cairo, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cairo);
    endPaint();
    return check();
  }

  bool strokePath(const QdPrintLibraryPath &shape, const QdPrintLibraryStroke &stroke,
                  const QdPrintLibraryPaint &paint, const QdPrintLibraryTransform &transform,
                  const QdPrintLibraryRect &clip) override {
    if (!beginShape(shape, paint, transform, clip)) return error.empty();
    // The pen is in card units, so it scales with the card as the path does.
    cairo_matrix_t m;
    cairo_matrix_init(&m, transform.xx, transform.yx, transform.xy, transform.yy, 0, 0);
    cairo_transform(cairo, &m);
    static const cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND,
                                             CAIRO_LINE_CAP_SQUARE};
    // The order is the meaning of stroke.join. An unknown join becomes a miter and an unknown cap
    // a butt.
    static const cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_BEVEL, CAIRO_LINE_JOIN_ROUND,
                                               CAIRO_LINE_JOIN_MITER};
    cairo_set_line_width(cairo, stroke.width);
    cairo_set_line_cap(cairo, kCaps[stroke.cap < 3 ? stroke.cap : 0]);
    cairo_set_line_join(cairo, kJoins[stroke.join < 3 ? stroke.join : 2]);
    cairo_set_miter_limit(cairo, stroke.miterLimit);
    // No dashes need clearing otherwise: the restore in endPaint drops those of the previous
    // stroke.
    if (stroke.dashCount > 0)
      cairo_set_dash(cairo, stroke.dashes, int(stroke.dashCount), stroke.dashOffset);
    cairo_stroke(cairo);
    endPaint();
    return check();
  }

  bool drawImage(const QdPrintLibraryImage &image, const QdPrintLibraryTransform &transform,
                 const QdPrintLibraryRect &clip) override {
    if (!canDrawImage(image.type)) return fail("unsupported image");
    // The two kinds fail differently below. An undecodable file returns false with no error
    // recorded, while bad raw pixels mark the document as failed.
    const bool encoded = image.type == kQdPrintImageJpeg || image.type == kQdPrintImagePng;
    cairo_surface_t *pixels = encoded ? QdPdfEncodedPixelsCreate(image) : QdPdfPixelsCreate(image);
    // File bytes it cannot decode (a CMYK JPEG, say) are refused without failing the document,
    // so the caller can send the pixels instead.
    if (pixels == nullptr) return encoded ? false : fail("bad image");
    cairo_save(cairo);
    clipTo(clip);
    cairo_matrix_t m;
    cairo_matrix_init(&m, transform.xx, transform.yx, transform.xy, transform.yy, transform.x0,
                      transform.y0);
    cairo_transform(cairo, &m);
    // Decoded bytes cover the image's rectangle whatever size the file gives.
    const int decoded_width = cairo_image_surface_get_width(pixels);
    const int decoded_height = cairo_image_surface_get_height(pixels);
    // A file of 800 by 600 standing for an image of 400 by 300 is scaled by 0.5. Raw pixels always
    // have the stated size.
    if (encoded &&
        (uint32_t(decoded_width) != image.width || uint32_t(decoded_height) != image.height))
      cairo_scale(cairo, double(image.width) / decoded_width,
                  double(image.height) / decoded_height);
    cairo_set_source_surface(cairo, pixels, 0, 0);
    // The filter belongs to the source pattern, so it can only be set once the surface has become
    // the source.
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_GOOD);
    cairo_rectangle(cairo, 0, 0, decoded_width, decoded_height);
    cairo_fill(cairo);
    cairo_restore(cairo);
    // Comes after the restore, when the context no longer uses the surface as its source.
    FinishPixels(pixels);
    return check();
  }

  bool drawGlyphs(const QdPrintGlyph *glyphs, uint32_t glyphCount, const char *text,
                  uint32_t textLength, const uint32_t *clusters, const QdPrintLibraryFont &font,
                  const QdPrintLibraryPaint &paint, const QdPrintLibraryTransform &transform,
                  const QdPrintLibraryRect &clip) override {
    if (glyphCount == 0 || paint.type == kQdPrintPaintNone) return true;
    if (font.handle == nullptr) return fail("no font");
    if (!canPaint(paint)) return fail("unsupported paint");
    std::vector<cairo_glyph_t> placed(glyphCount);
    for (uint32_t i = 0; i < glyphCount; ++i)
      placed[i] = {glyphs[i].index, glyphs[i].x, glyphs[i].y};
    // Text clusters: a run of bytes with one cluster value and the glyphs of that cluster,
    // in glyph order; when the glyphs do not follow the text, the glyphs go without text.
    std::vector<cairo_text_cluster_t> runs;
    // Both lists are walked once, side by side. Byte clusters 0 1 1 1 4 5 with glyph clusters 0 1
    // 4 5 give four runs, the second joining three bytes to one glyph, as for a ligature.
    uint32_t g = 0;
    bool mapped = clusters != nullptr;
    for (uint32_t b = 0; mapped && b < textLength;) {
      uint32_t value = clusters[b], bytes = 0;
      while (b < textLength && clusters[b] == value) ++b, ++bytes;
      uint32_t count = 0;
      while (g < glyphCount && glyphs[g].cluster == value) ++g, ++count;
      runs.push_back({int(bytes), int(count)});
    }
    // Glyphs left over mean the orders differ. For text clusters 0 1 2 and glyph clusters 2 1 0,
    // only the first glyph is matched.
    if (g != glyphCount) mapped = false;
    if (!beginPaint(paint, transform, clip)) return false;
    cairo_matrix_t m;
    cairo_matrix_init(&m, transform.xx, transform.yx, transform.xy, transform.yy, transform.x0,
                      transform.y0);
    // Follows beginPaint on purpose: Cairo fixes a source in the coordinates current when it is
    // set, and the paint's matrix already includes this transform.
    cairo_transform(cairo, &m);
    cairo_set_scaled_font(cairo, static_cast<cairo_scaled_font_t *>(font.handle));
    if (mapped)
      cairo_show_text_glyphs(cairo, text, int(textLength), placed.data(), int(glyphCount),
                             runs.data(), int(runs.size()), cairo_text_cluster_flags_t(0));
    else
      cairo_show_glyphs(cairo, placed.data(), int(glyphCount));
    endPaint();
    return check();
  }

  // The tag encloses no drawing, so the position is given by the x and y attributes.
  bool makeAnchor(QdPrintLibraryPoint point, const char *name) override {
    std::string attributes =
        "name=" + Quoted(name) + " x=" + std::to_string(point.x) + " y=" + std::to_string(point.y);
    cairo_tag_begin(cairo, CAIRO_TAG_DEST, attributes.c_str());
    cairo_tag_end(cairo, CAIRO_TAG_DEST);
    return check();
  }

  // Cairo takes x, y, width and height: edges 10, 20, 110, 50 become 10 20 100 30. An anchor
  // destination is quoted just as in makeAnchor, so the two names match.
  bool makeLink(const QdPrintLibraryRect &area, const char *destination, uint32_t type) override {
    std::string rect = " rect=[" + std::to_string(area.left) + " " + std::to_string(area.top) +
                       " " + std::to_string(area.right - area.left) + " " +
                       std::to_string(area.bottom - area.top) + "]";
    std::string attributes =
        (type == kQdPrintLinkAnchor ? "dest=" : "uri=") + Quoted(destination) + rect;
    cairo_tag_begin(cairo, CAIRO_TAG_LINK, attributes.c_str());
    cairo_tag_end(cairo, CAIRO_TAG_LINK);
    return check();
  }

  bool makeBookmark(QdPrintLibraryPoint point, const char *title, uint32_t level,
                    bool initiallyClosed) override {
    if (surface == nullptr) return fail("no document");
    // Covers a bookmark made before the first page, when the list has no root yet.
    if (outline.empty()) outline.assign(1, CAIRO_PDF_OUTLINE_ROOT);
    // The entry's parent is the last entry one level up.
    size_t depth = std::min<size_t>(level, outline.size() - 1);
    std::string link = "page=" + std::to_string(pageIndex) + " pos=[" + std::to_string(point.x) +
                       " " + std::to_string(point.y) + "]";
    int id = cairo_pdf_surface_add_outline(
        surface, outline[depth], title == nullptr ? "" : title, link.c_str(),
        initiallyClosed ? cairo_pdf_outline_flags_t(0) : CAIRO_PDF_OUTLINE_FLAG_OPEN);
    // The list is the chain of open ancestors, root first. Levels 0, 1, 1, 3 on one page put the
    // second and third entries under the first, and the fourth under the third, because its level
    // is cut to the depth that exists.
    outline.resize(depth + 1);
    outline.push_back(id);
    return check();
  }

 private:
  // Later messages are dropped, since they usually follow from the first. It returns false so
  // callers can return its result directly.
  bool fail(const char *message) {
    if (error.empty()) error = message;
    return false;
  }

  // A Cairo context keeps its error once it has one, so checking after a series of calls is
  // enough.
  bool check() {
    if (cairo != nullptr && cairo_status(cairo) != CAIRO_STATUS_SUCCESS)
      return fail(cairo_status_to_string(cairo_status(cairo)));
    return error.empty();
  }

  static cairo_status_t WriteOutput(void *closure, const unsigned char *bytes,
                                    unsigned int length) {
    return static_cast<QdReplacingFile *>(closure)->write(bytes, length) ? CAIRO_STATUS_SUCCESS
                                                                         : CAIRO_STATUS_WRITE_ERROR;
  }

  // The context goes before the surface it draws on. The nulls make a second call harmless and are
  // what the "no document" tests look for.
  void closeSurface() {
    if (cairo != nullptr) cairo_destroy(cairo);
    if (surface != nullptr) cairo_surface_destroy(surface);
    cairo = nullptr;
    surface = nullptr;
  }

  // Saves the state, clips, sets the paint and appends the path; false, with nothing saved,
  // when there is nothing to draw or the paint is not one this writer draws.
  bool beginShape(const QdPrintLibraryPath &shape, const QdPrintLibraryPaint &paint,
                  const QdPrintLibraryTransform &transform, const QdPrintLibraryRect &clip) {
    // An unsupported paint records an error, while an empty one returns false without any;
    // fillPath and strokePath depend on that difference.
    if (!canPaint(paint)) return fail("unsupported paint");
    if (paint.type == kQdPrintPaintNone || !beginPaint(paint, transform, clip)) return false;
    addPath(shape, transform);
    return true;
  }

  // Saves the state, clips and sets the paint, which endPaint undoes; false, with nothing
  // saved, when the paint cannot be made.
  bool beginPaint(const QdPrintLibraryPaint &paint, const QdPrintLibraryTransform &transform,
                  const QdPrintLibraryRect &clip) {
    // The clip must come before the path is added, because cairo_clip consumes the current path.
    cairo_save(cairo);
    clipTo(clip);
    if (setSource(paint, transform)) return true;
    endPaint();
    return fail("bad paint");
  }

  // Sets the paint as the source. Its own transform places it in the space of the operation's
  // points, which the operation's transform maps onto the page.
  bool setSource(const QdPrintLibraryPaint &paint, const QdPrintLibraryTransform &transform) {
    if (paint.type == kQdPrintPaintSolid) {
      cairo_set_source_rgb(cairo, paint.red, paint.green, paint.blue);
      return true;
    }
    // A pattern's surface is parked in patternPixels, because it has to last until endPaint has
    // finished the drawing.
    bool gradient = paint.type == kQdPrintPaintGradient;
    cairo_pattern_t *source =
        gradient ? QdPdfGradientCreate(paint) : QdPdfPatternCreate(paint, &patternPixels);
    if (source == nullptr) return false;
    // This maps the paint onto the page, but Cairo wants the reverse, hence the inversion. A
    // gradient scaled by 100 and moved by 50 has its midpoint at page x = 150 only if that x is
    // taken back to 1, and x = 100 back to 0.5.
    cairo_matrix_t placement =
        QdPdfMatrix(transform, gradient ? paint.gradientTransform : paint.patternTransform);
    // A paint squeezed onto a line has no inverse and, as on the screen, paints nothing.
    if (cairo_matrix_invert(&placement) != CAIRO_STATUS_SUCCESS) {
      // A transparent source lets the operation run as usual and succeed without leaving a mark.
      cairo_pattern_destroy(source);
      cairo_set_source_rgba(cairo, 0, 0, 0, 0);
      return true;
    }
    cairo_pattern_set_matrix(source, &placement);
    cairo_set_source(cairo, source);
    // The context holds its own reference from here on.
    cairo_pattern_destroy(source);
    return true;
  }

  // Ends a drawing operation's state; a pattern's pixels are copied into the document first.
  void endPaint() {
    // The restore drops the source before the surface beneath it is finished.
    cairo_restore(cairo);
    if (patternPixels != nullptr) FinishPixels(patternPixels);
    patternPixels = nullptr;
  }

  static void FinishPixels(cairo_surface_t *pixels) {
    // The surface's pixels are the caller's; the PDF must hold its own copy before they go.
    cairo_surface_finish(pixels);
    cairo_surface_destroy(pixels);
  }

  // Cairo intersects this with the clip already in force, so a clip can only shrink until the
  // matching restore.
  void clipTo(const QdPrintLibraryRect &clip) {
    cairo_rectangle(cairo, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(cairo);
  }

  // Points are mapped here and not by Cairo's matrix, so the user space stays that of the page,
  // where the clip and the paint's placement are expressed.
  void addPath(const QdPrintLibraryPath &shape, const QdPrintLibraryTransform &t) {
    auto map = [&](const QdPrintLibraryPoint &p, double &x, double &y) {
      x = t.xx * p.x + t.xy * p.y + t.x0;
      y = t.yx * p.x + t.yy * p.y + t.y0;
    };
    const QdPrintLibraryPoint *p = shape.points;
    double x1, y1, x2, y2, x3, y3;
    cairo_new_path(cairo);
    // The end command is required, as no count is passed. Close uses no points, move and line one,
    // quadratic two and cubic three, and the two arrays must agree on that.
    for (const uint32_t *c = shape.commands; *c != kQdPrintPathEnd; ++c) {
      switch (*c) {
        case kQdPrintPathClose:
          cairo_close_path(cairo);
          break;
        case kQdPrintPathMove:
          map(*p++, x1, y1);
          cairo_move_to(cairo, x1, y1);
          break;
        case kQdPrintPathLine:
          map(*p++, x1, y1);
          cairo_line_to(cairo, x1, y1);
          break;
        case kQdPrintPathCubic:
          map(p[0], x1, y1), map(p[1], x2, y2), map(p[2], x3, y3);
          p += 3;
          cairo_curve_to(cairo, x1, y1, x2, y2, x3, y3);
          break;
        case kQdPrintPathQuadratic: {
          double x0, y0;
          // The current point is already in page coordinates, like the mapped ones. Cairo has no
          // quadratic curves, so the cubic's controls lie two thirds of the way from each end to
          // the single control: (0,0), (30,60), (60,0) gives controls (20,40) and (40,40).
          cairo_get_current_point(cairo, &x0, &y0);
          map(p[0], x1, y1), map(p[1], x3, y3);
          p += 2;
          cairo_curve_to(cairo, x0 + 2.0 / 3 * (x1 - x0), y0 + 2.0 / 3 * (y1 - y0),
                         x3 + 2.0 / 3 * (x1 - x3), y3 + 2.0 / 3 * (y1 - y3), x3, y3);
          break;
        }
      }
    }
  }

  std::string error;
  QdReplacingFile output;
  cairo_surface_t *surface = nullptr;
  cairo_t *cairo = nullptr;
  // Set only between setSource and endPaint, and only for a pattern paint.
  cairo_surface_t *patternPixels = nullptr;
  std::vector<QdPrintLibraryGroup> groups;
  std::vector<int> outline;
  // Raised before a page is drawn, so the first page is 1, as Cairo's links count.
  int pageIndex = 0;
};

}  // namespace

QdPrintLibraryPrinter *QdCustomPrinterCreate() {
  // Returns null when memory runs out; otherwise the caller releases the writer through destroy.
  return new (std::nothrow) PdfWriter;
}
