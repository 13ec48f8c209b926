// Pixel scale and screen rectangles (see exec_screen.h).
#include "engine/commands/exec_screen.h"

#include <vector>

#include "engine/app/app.h"
#include "engine/properties/properties.h"

namespace {

// Numbers handed to throwError by the two setters below. No path in those setters stores a value,
// so a script that assigns either property gets one of these three.
enum : uint16_t {
  kErrorPixelScaleNotPositive = 801,
  kErrorPixelScaleFixed = 803,
  kErrorPixelScalingFixed = 804,
};

// Null stands for no display service at all, while a service with no displays gives an empty list,
// so callers test for both. The vector is handed back by reference and is not the caller's to
// free.
const std::vector<QdDisplayInfo> *Displays(bool effective) {
  return gScreen != nullptr ? &gScreen->getDisplays(effective) : nullptr;
}

bool FormatRectangle(const QdDisplayInfo &display, bool working, QdStringRef *r_text) {
  // The right and bottom edges are sums, not sizes: x 100, y 50, width 800 and height 600 give
  // "100,50,900,650". The casts make each argument the int that %d reads.
  const QdRectangle &r = working ? display.working_area : display.viewport;
  return QdStringFormat(r_text, "%d,%d,%d,%d", int32_t(r.x), int32_t(r.y),
                        int32_t(r.x) + int32_t(r.width), int32_t(r.y) + int32_t(r.height));
}

void GetPixelScale(QdExecContext *, void *, void *r_value) {
  // The engine draws at the scale the display reports; it keeps none of its own.
  *static_cast<double *>(r_value) = 1.0;
}

// Each assignment throws, and the value only picks the error: 0 or -1 gives 801, while 1.5 gives
// 803, and so does 1.0 although it equals what the getter answers.
void SetPixelScale(QdExecContext *ctx, void *, const void *value) {
  ctx->throwError(*static_cast<const double *>(value) <= 0 ? kErrorPixelScaleNotPositive
                                                           : kErrorPixelScaleFixed);
}

void GetSystemPixelScale(QdExecContext *, void *, void *r_value) {
  *static_cast<double *>(r_value) = gScreen != nullptr ? gScreen->getMaxPixelScale() : 1.0;
}

void GetUsePixelScaling(QdExecContext *, void *, void *r_value) {
  *static_cast<bool *>(r_value) = false;
}

void SetUsePixelScaling(QdExecContext *ctx, void *, const void *) {
  ctx->throwError(kErrorPixelScalingFixed);
}

void GetScreenPixelScale(QdExecContext *, void *, void *r_value) {
  const std::vector<QdDisplayInfo> *displays = Displays(false);
  *static_cast<double *>(r_value) =
      displays != nullptr && !displays->empty() ? displays->front().pixel_scale : 1.0;
}

// Answers one double per display in the list's order. The array is allocated here and passes to
// the caller inside the list.
void GetScreenPixelScales(QdExecContext *ctx, void *, void *r_value) {
  const std::vector<QdDisplayInfo> *displays = Displays(false);
  const uint32_t count = displays != nullptr ? uint32_t(displays->size()) : 0;
  QdPropertyList list = {0, nullptr};
  // With no displays nothing is allocated, and the answer is a count of 0 with null items. On
  // failure r_value is left unwritten.
  if (count != 0 && !QdMemoryAllocate(sizeof(double) * count, &list.items)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  for (uint32_t i = 0; i < count; ++i)
    static_cast<double *>(list.items)[i] = (*displays)[i].pixel_scale;
  list.count = count;
  *static_cast<QdPropertyList *>(r_value) = list;
}

}  // namespace

void QdExecInterfaceScreenPropertyRowsInstall() {
  // Getters and setters work on untyped pointers, so the type each one casts to (double, bool or
  // QdPropertyList) has to agree with the type the property has for its callers.
  QdGlobalPropertyInstall(kQdPropertyIdPixelscale, false, false, GetPixelScale, SetPixelScale,
                          nullptr);
  QdGlobalPropertyInstall(kQdPropertyIdSystempixelscale, false, false, GetSystemPixelScale, nullptr,
                          nullptr);
  QdGlobalPropertyInstall(kQdPropertyIdUsepixelscaling, false, false, GetUsePixelScaling,
                          SetUsePixelScaling, nullptr);
  QdGlobalPropertyInstall(kQdPropertyIdScreenpixelscale, false, false, GetScreenPixelScale, nullptr,
                          nullptr);
  QdGlobalPropertyInstall(kQdPropertyIdScreenpixelscales, false, false, GetScreenPixelScales,
                          nullptr, nullptr);
}

void QdExecInterfaceGetScreenRectangle(QdExecContext &ctx, bool working, bool effective,
                                       QdStringRef *r_rectangle) {
  const std::vector<QdDisplayInfo> *displays = Displays(effective);
  // Stands in when there is no first display, so that the single form still answers "0,0,0,0"
  // instead of failing.
  const QdDisplayInfo none = {0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1.0f};
  const QdDisplayInfo &first =
      displays != nullptr && !displays->empty() ? displays->front() : none;
  if (!FormatRectangle(first, working, r_rectangle)) ctx.setStatus(kQdExecStatusError);
}

void QdExecInterfaceListScreenRectangles(QdExecContext &ctx, bool working, bool effective,
                                         QdStringRef *r_rectangles) {
  // The text is built in a local reference and handed over by take() only at the end. A failure
  // midway releases the partial text and leaves r_rectangles untouched.
  QdAutoRef<QdStringRef> lines;
  if (!QdStringCreateMutable(0, &lines)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  const std::vector<QdDisplayInfo> *displays = Displays(effective);
  bool first = true;
  // Both arms of the conditional yield a temporary vector that lives until the loop ends, so a
  // missing service simply means no passes and an empty string.
  for (const QdDisplayInfo &display : displays != nullptr ? *displays
                                                          : std::vector<QdDisplayInfo>()) {
    QdAutoRef<QdStringRef> line;
    if (!FormatRectangle(display, working, &line) ||
        !QdStringAppendFormat(lines, first ? "%@" : "\n%@", line.get())) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    // The newline goes before each line but the first, so none trails: two 1920 by 1080 displays
    // side by side give "0,0,1920,1080", a newline, then "1920,0,3840,1080".
    first = false;
  }
  *r_rectangles = lines.take();
}
