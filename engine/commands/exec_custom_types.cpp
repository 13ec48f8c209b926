// The custom property types' callbacks and the enumerated properties' words (see
// exec_custom_types.h).
#include "engine/commands/exec_custom_types.h"

#include "engine/app/app.h"
#include "engine/commands/exec_value_types.h"
#include "engine/exec/exec.h"
#include "engine/object/object.h"
#include "engine/properties/properties.h"
#include "foundation/api/auto_ref.h"

namespace {

// Converts property values between script text and native records, for a number format, a backdrop
// and a stack-file version, and lists the words of four enumerated properties. A parse callback
// fills the record from a string and a free callback lets go of what it holds. A format callback
// builds a string and passes it to SetString, which turns null into an error status; a backdrop's
// colour goes through the named-colour formatter instead. QdExecPropertyTypesInstall ties the
// colour, backdrop and stack-file version types to their property ids.
void SetString(QdExecContext *ctx, QdStringRef string, QdExecValue *r_value) {
  if (string == nullptr) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  QdExecValueSetValueRef(*r_value, string);
}

// Pattern ids up to 164 are stored past the 136 built-in ones and written back without them.
constexpr uint32_t kPatternBase = 136;
constexpr uint32_t kPatternShiftedLimit = 164;
// This is 164 + 136, the highest id the shift can produce.
constexpr uint32_t kPatternStoredLimit = 300;

const QdExecEnumEntry kLookAndFeel[] = {
    {"Appearance Manager", 1, 0}, {"Motif", 2, 0}, {"Macintosh", 4, 0}, {"Windows 95", 5, 0}};
const QdExecEnumEntry kPaintCompression[] = {
    {"png", 7, 0}, {"jpeg", 5, 0}, {"gif", 4, 0}, {"rle", 6, 0}};
const QdExecEnumEntry kProcessType[] = {{"background", 0, 0}, {"foreground", 1, 0}};
const QdExecEnumEntry kSelectionMode[] = {{"surround", 0, 0}, {"intersect", 1, 0}};

}  // namespace

const QdExecEnumTypeInfo kQdLookAndFeelType = {"Interface.LookAndFeel", 4, kLookAndFeel};
const QdExecEnumTypeInfo kQdPaintCompressionType = {"Interface.PaintCompression", 4,
                                                    kPaintCompression};
const QdExecEnumTypeInfo kQdProcessTypeType = {"Interface.ProcessType", 2, kProcessType};
const QdExecEnumTypeInfo kQdSelectionModeType = {"Interface.ProcessType", 2, kSelectionMode};

void QdNumberFormatTypeParse(QdExecContext *, QdStringRef string, void *r_native) {
  auto *format = static_cast<QdNumberFormat *>(r_native);
  QdNumberFormatParse(string, &format->width, &format->trailing, &format->forced);
}

void QdNumberFormatTypeFormat(QdExecContext *ctx, const void *native, QdExecValue *r_value) {
  auto *format = static_cast<const QdNumberFormat *>(native);
  QdStringRef text = nullptr;
  if (!QdNumberFormatToString(format->width, format->trailing, format->forced, &text)) text = nullptr;
  SetString(ctx, text, r_value);
}

void QdNumberFormatTypeFree(QdExecContext *, void *) {}

void QdBackdropParse(QdExecContext *ctx, QdStringRef string, void *r_native) {
  auto *backdrop = static_cast<QdBackdrop *>(r_native);
  // Built aside, so that a colour that does not parse leaves the old backdrop as it was.
  QdBackdrop parsed = {};
  uint32_t pattern = 0;
  bool is_number = false;
  // Empty text, "none" in any letter case and the number 0 all mean no backdrop; text that is not
  // a number is tried as a colour.
  bool none = QdStringGetLength(string) == 0 ||
              QdStringIsEqualToCString(string, "none", kQdStringOptionCompareCaseless);
  if (!none) ctx->tryConvertToUInt(string, &pattern, is_number);
  if (none || (is_number && pattern == 0)) {
    parsed.kind = kQdBackdropNone;
  } else if (is_number) {
    parsed.kind = kQdBackdropPattern;
    // Pattern 10 is stored as 146 and 164 as 300, while 400 is stored unchanged.
    parsed.pattern = pattern <= kPatternShiftedLimit ? pattern + kPatternBase : pattern;
  } else {
    parsed.kind = kQdBackdropColor;
    parsed.color = {nullptr, {}};
    QdNamedColorParse(ctx, string, &parsed.color);
    if (ctx->hasError()) return;
  }
  // The old colour is released only now, when the new value is complete, and before the assignment
  // overwrites the reference to it.
  QdBackdropFree(ctx, backdrop);
  *backdrop = parsed;
}

void QdBackdropFormat(QdExecContext *ctx, const void *native, QdExecValue *r_value) {
  auto *backdrop = static_cast<const QdBackdrop *>(native);
  if (backdrop->kind == kQdBackdropColor) {
    QdNamedColorFormat(ctx, &backdrop->color, r_value);
    return;
  }
  QdStringRef text = nullptr;
  if (backdrop->kind == kQdBackdropNone) {
    if (!QdStringCreateWithCString("none", &text)) text = nullptr;
  } else {
    uint32_t id = backdrop->pattern;
    // Undoes the shift: a stored 146 is written as 10 and 300 as 164.
    if (id >= kPatternBase && id <= kPatternStoredLimit) id -= kPatternBase;
    if (!QdExecFormatUInt(id, &text)) text = nullptr;
  }
  SetString(ctx, text, r_value);
}

void QdBackdropFree(QdExecContext *ctx, void *native) {
  auto *backdrop = static_cast<QdBackdrop *>(native);
  // The kind decides which union member is live, so the colour is released before the kind
  // changes. Afterwards the record is none, and freeing it again releases nothing.
  if (backdrop->kind == kQdBackdropColor) QdNamedColorFree(ctx, &backdrop->color);
  backdrop->kind = kQdBackdropNone;
  backdrop->pattern = 0;
}

void QdStackFileVersionTypeParse(QdExecContext *ctx, QdStringRef string, void *r_native) {
  uint32_t version;
  // On failure the native value keeps what it held.
  if (QdStackFileVersionParse(*ctx, string, version)) *static_cast<uint32_t *>(r_native) = version;
}

void QdStackFileVersionTypeFormat(QdExecContext *ctx, const void *native, QdExecValue *r_value) {
  QdStringRef text = nullptr;
  if (!QdStackFileVersionFormat(*static_cast<const uint32_t *>(native), &text)) text = nullptr;
  SetString(ctx, text, r_value);
}

// A version is a bare integer, so there is nothing to release.
void QdStackFileVersionTypeFree(QdExecContext *, void *) {}

const QdExecCustomTypeInfo kQdBackdropType = {"Interface.Backdrop", sizeof(QdBackdrop),
                                              QdBackdropParse, QdBackdropFormat, QdBackdropFree};
const QdExecCustomTypeInfo kQdStackFileVersionType = {
    "Interface.StackFileVersion", sizeof(uint32_t), QdStackFileVersionTypeParse,
    QdStackFileVersionTypeFormat, QdStackFileVersionTypeFree};

void QdExecPropertyTypesInstall() {
  // These eight colour properties share the one named-colour type.
  for (uint32_t property :
       {kQdPropertyIdBrushcolor, kQdPropertyIdPencolor, kQdPropertyIdAccentcolor,
        kQdPropertyIdHilitecolor, kQdPropertyIdLinkcolor, kQdPropertyIdLinkhilitecolor,
        kQdPropertyIdLinkvisitedcolor, kQdPropertyIdSelectionhandlecolor})
    QdGlobalPropertyInstallType(property, &kQdNamedColorType);
  QdGlobalPropertyInstallType(kQdPropertyIdBackdrop, &kQdBackdropType);
  QdGlobalPropertyInstallType(kQdPropertyIdStackfileversion, &kQdStackFileVersionType);
}
