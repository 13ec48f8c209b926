// The plain interface settings: each row reads and writes one engine global, a few clamp what
// is written to their bounds, and the settings kept only for old scripts read a constant and
// ignore what is written. The rows with rules of their own are in exec_interface_rules.cpp.
#include "engine/commands/exec_interface_settings.h"

#include "engine/app/app.h"
#include "engine/commands/command_settings.h"
#include "engine/commands/exec_dialogs.h"
#include "engine/commands/exec_input.h"
#include "engine/commands/exec_interface_commands.h"
#include "engine/commands/exec_object_states.h"
#include "engine/controls/controls.h"
#include "engine/image/image.h"
#include "engine/properties/properties.h"
#include "engine/stack/stack.h"

// Connects each simple interface property to the global that holds it, through a table of
// accessors that templates bind to their variable and, for numbers, to a bounding function. Values
// cross as untyped pointers, so a row's accessors must use the type its property is registered
// with elsewhere. QdExecInterfaceSettingsInstall resets the globals, registers this table and then
// calls the install of the rules. Texts are reference counted in gStrings, while the status icon,
// the dialog data, the import log and the move lock are passed on to the code that owns them.
uint32_t gStartAngle, gLineSize;
// Shared with the paint tools, which read these four through CommandPaintSettings, so a script's
// change is seen the next time a tool asks.
bool gFilled, gRoundEnds;

namespace {

// Private to this file: the settings from here to the strings are reached through the rows and the
// resets, and gStatusIcon also through ConfigureStatusIcon.
bool gHidePalettes;
bool gDontUseNs, gScreenSharedMemory;
bool gLongWindowTitles, gLowResolutionTimers, gScreenVcSharedMemory, gMultiple;
uint32_t gRuntimeBehaviour, gScriptTextSize, gSoundChannel, gIcon, gStatusIcon;
QdRectangle gWindowBoundingRect;

// The string settings: null until set, which reads as empty.
enum StringSetting : uint32_t {
  kScriptTextFont,
  kVideoClipPlayer,
  kStackFileType,
  kIconMenu,
  kStatusIconMenu,
  kStatusIconTooltip,
  // Gives gStrings its size, so it must stay last when a setting is added.
  kStringSettingCount,
};
// Each slot that is not null holds one reference of its own, given up when the text is replaced or
// the settings are reset.
QdStringRef gStrings[kStringSettingCount];

template <bool *kFlag>
void GetFlag(QdExecContext *, void *, void *r_value) {
  *static_cast<bool *>(r_value) = *kFlag;
}
template <bool *kFlag>
void SetFlag(QdExecContext *, void *, const void *value) {
  *kFlag = *static_cast<const bool *>(value);
}

// Settings whose display side (stacks drawn again) follows the flag.
template <bool *kFlag>
void SetFlagAndRedraw(QdExecContext *, void *, const void *value) {
  *kFlag = *static_cast<const bool *>(value);
  // Comes after the flag is stored, so the stacks are drawn by the new setting. It runs even when
  // the flag did not change.
  QdRedrawAllStacks();
}

template <uint32_t *kSetting>
void GetNumber(QdExecContext *, void *, void *r_value) {
  *static_cast<uint32_t *>(r_value) = *kSetting;
}

// The bound for settings without limits, so that SetNumber needs just one form.
uint32_t AsIs(uint32_t value) {
  return value;
}
// Turns 0 into 1 and keeps every other value; used where 0 would be no usable rate.
uint32_t AtLeastOne(uint32_t value) {
  return value == 0 ? 1 : value;
}
// 0 and 1 both become 2.
uint32_t AtLeastTwo(uint32_t value) {
  return value < 2 ? 2 : value;
}
// 250 becomes 100; there is no lower bound to apply, as the value is unsigned.
uint32_t AtMostHundred(uint32_t value) {
  return value > 100 ? 100 : value;
}
// Wraps and does not clamp: 360 becomes 0 and 725 becomes 5.
uint32_t Degrees(uint32_t value) {
  return value % 360;
}
// Keeps 360 apart from 0, so an arc can be a full circle; the wrap comes one later, with 361
// becoming 0.
uint32_t DegreesWithFull(uint32_t value) {
  return value % 361;
}
// Any number other than 0 selects mode 1.
uint32_t OneBit(uint32_t value) {
  return value != 0 ? 1 : 0;
}

template <uint32_t *kSetting, uint32_t (*kBound)(uint32_t)>
void SetNumber(QdExecContext *, void *, const void *value) {
  *kSetting = kBound(*static_cast<const uint32_t *>(value));
}

// The grid size lives in 16 bits beside the rectangles that snap to it.
void GetGridSize(QdExecContext *, void *, void *r_value) {
  *static_cast<uint32_t *>(r_value) = gGridSize;
}
void SetGridSize(QdExecContext *, void *, const void *value) {
  gGridSize = uint16_t(AtLeastOne(*static_cast<const uint32_t *>(value)));
}

// The idle rate in ticks (sixtieths of a second).
void GetIdleTicks(QdExecContext *, void *, void *r_value) {
  *static_cast<uint32_t *>(r_value) = gIdleRate * 60 / 1000;
}
// The ticks share gIdleRate with the idle rate property, which counts in milliseconds, so writing
// either changes both. 12 ticks are stored as 200 milliseconds and read back as 12. Division
// rounds down: 5 ticks are stored as 83 and read back as 4. 0 ticks are stored as 1 millisecond.
void SetIdleTicks(QdExecContext *, void *, const void *value) {
  const uint32_t milliseconds = *static_cast<const uint32_t *>(value) * 1000 / 60;
  gIdleRate = milliseconds < 2 ? 1 : milliseconds;
}

void GetScreenGamma(QdExecContext *, void *, void *r_value) {
  *static_cast<double *>(r_value) = gScreenGamma;
}
// Stored without any bound.
void SetScreenGamma(QdExecContext *, void *, const void *value) {
  gScreenGamma = *static_cast<const double *>(value);
}

void GetWindowBoundingRect(QdExecContext *, void *, void *r_value) {
  *static_cast<QdRectangle *>(r_value) = gWindowBoundingRect;
}
void SetWindowBoundingRect(QdExecContext *, void *, const void *value) {
  gWindowBoundingRect = *static_cast<const QdRectangle *>(value);
}

template <StringSetting kSetting>
void GetString(QdExecContext *, void *, void *r_value) {
  // The caller gets a reference of its own, so the text stays valid for it even if the setting is
  // replaced afterwards.
  QdStringRef stored = gStrings[kSetting];
  *static_cast<QdStringRef *>(r_value) =
      static_cast<QdStringRef>(QdValueRetain(stored != nullptr ? stored : kQdEmptyString));
}
// The very string already stored changes nothing; any other replaces it.
bool StoreString(StringSetting setting, const void *value) {
  QdStringRef text = *static_cast<const QdStringRef *>(value);
  // Compares the references and not the characters, so an equal text held in another string object
  // still replaces the stored one.
  if (text == gStrings[setting]) return false;
  // The slot needs its own reference, since the one behind the pointer belongs to the caller.
  QdValueRetain(text);
  QdValueRelease(gStrings[setting]);
  gStrings[setting] = text;
  return true;
}
template <StringSetting kSetting>
void SetString(QdExecContext *, void *, const void *value) {
  // Whether the text changed does not matter here, because nothing else depends on these settings
  // being told.
  StoreString(kSetting, value);
}

// The HyperCard import log lives with the importer, which writes it.
void GetHcImportStat(QdExecContext *, void *, void *r_value) {
  QdStringRef text = nullptr;
  // A log that cannot be copied reads as empty. The error left by the attempt is cleared so that
  // merely reading the property does not fail.
  if (!QdHyperCardCopyImportLog(&text)) {
    QdErrorReset();
    text = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
  }
  *static_cast<QdStringRef *>(r_value) = text;
}
void SetHcImportStat(QdExecContext *, void *, const void *value) {
  // Nothing is kept here, so a later read asks the importer again.
  QdHyperCardSetImportLog(*static_cast<const QdStringRef *>(value));
}

// The status icon follows its three settings: a new icon id, or any menu or tooltip written.
void ConfigureStatusIcon() {
  // Without a screen the three settings are still stored and read back.
  if (gScreen != nullptr)
    gScreen->configureStatusIcon(gStatusIcon, gStrings[kStatusIconMenu],
                                 gStrings[kStatusIconTooltip]);
}
void SetStatusIcon(QdExecContext *, void *, const void *value) {
  const uint32_t id = *static_cast<const uint32_t *>(value);
  // Writing the id already set leaves the icon alone. A menu or tooltip, by contrast, is passed on
  // even when the text is the same.
  if (id == gStatusIcon) return;
  gStatusIcon = id;
  ConfigureStatusIcon();
}
template <StringSetting kSetting>
void SetStatusIconText(QdExecContext *, void *, const void *value) {
  // Stored first, because the icon is configured from gStrings and would otherwise show the old
  // text.
  StoreString(kSetting, value);
  ConfigureStatusIcon();
}

template <const char *kText>
void GetConstantString(QdExecContext *ctx, void *, void *r_value) {
  QdStringRef text = nullptr;
  // If the string cannot be made, the status reports the error and the value handed back is null.
  if (!QdStringCreateWithCString(kText, &text)) ctx->setStatus(kQdExecStatusError);
  *static_cast<QdStringRef *>(r_value) = text;
}
// These are named arrays because GetConstantString takes its text as a template argument, which a
// string literal cannot be.
constexpr char kBufferMode[] = "millions";
constexpr char kColorMap[] = "fixed";
constexpr char kNothing[] = "";

template <bool kValue>
void GetConstantFlag(QdExecContext *, void *, void *r_value) {
  *static_cast<bool *>(r_value) = kValue;
}

void GetEmptyValue(QdExecContext *, void *, void *r_value) {
  *static_cast<QdValueRef *>(r_value) = QdValueRetain(kQdEmptyString);
}

// Accepts a write and drops it, so old scripts go on without an error. A row with a null setter is
// different: it offers no write at all.
void SetNothing(QdExecContext *, void *, const void *) {}

// User modification cannot be switched off.
void SetUserModify(QdExecContext *, void *, const void *) {
  gUserModify = true;
}

// The screen keeps this lock. Without a screen it reads false, and the setter drops the write.
void GetLockMoves(QdExecContext *, void *, void *r_value) {
  *static_cast<bool *>(r_value) = gScreen != nullptr && gScreen->getLockMoves();
}
void SetLockMoves(QdExecContext *, void *, const void *value) {
  if (gScreen != nullptr) gScreen->setLockMoves(*static_cast<const bool *>(value));
}

// The display caches no decoded images, so it holds none.
void GetImageCacheUsage(QdExecContext *, void *, void *r_value) {
  *static_cast<uint32_t *>(r_value) = QdImageRepCacheGetUsage();
}

// The long name of the installed menu bar while it lives.
void GetMenuBar(QdExecContext *ctx, void *, void *r_value) {
  // The handle gives null when there is no menu bar, and that reads as an empty text. The bar
  // itself is chosen by the default menu bar and the focused stack; a write to this property is
  // ignored.
  QdExecInterfaceCopyObjectName(ctx, gMenuBar.get(), kQdPropertyIdLongName,
                                static_cast<QdStringRef *>(r_value));
}

void GetDialogData(QdExecContext *ctx, void *, void *r_value) {
  QdValueRef value = nullptr;
  // The value is handed over only on success, so on an error the caller's variable is left
  // untouched. Having no dialog data at all counts as an error, for reading and for writing.
  if (gDialogData == nullptr || !gDialogData->copyValue(&value)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  *static_cast<QdValueRef *>(r_value) = value;
}
void SetDialogData(QdExecContext *ctx, void *, const void *value) {
  if (gDialogData == nullptr || !gDialogData->setValue(*static_cast<const QdValueRef *>(value)))
    ctx->setStatus(kQdExecStatusError);
}

void GetColorDialogColors(QdExecContext *ctx, void *, void *r_value) {
  auto *list = static_cast<QdPropertyList *>(r_value);
  // The list keeps its items as an untyped pointer, while the colours are an array of strings. The
  // cast lets the callee fill the count and the array of the caller's list directly.
  QdExecInterfaceGetColorDialogColors(*ctx, &list->count,
                                      reinterpret_cast<QdStringRef **>(&list->items));
}
void SetColorDialogColors(QdExecContext *ctx, void *, const void *value) {
  // The list is only read here; the count and the strings are passed on as they came.
  const auto *list = static_cast<const QdPropertyList *>(value);
  QdExecInterfaceSetColorDialogColors(*ctx, list->count,
                                      static_cast<const QdStringRef *>(list->items));
}

// Shares its name with the row type of the rules; the unnamed namespaces keep the two apart.
struct Row {
  uint32_t property;
  QdPropertyGetter getter;
  QdPropertySetter setter;
};

// Several rows may share one global: linesize, penwidth and penheight all use gLineSize, so
// writing 3 to one makes all three read 3. The rows without a setter, such as imagecacheusage,
// cannot be written.
const Row kRows[] = {
    // Flags kept as set.
    {kQdPropertyIdBufferhiddenimages, GetFlag<&gImageBufferHiddenImages>, SetFlag<&gImageBufferHiddenImages>},
    {kQdPropertyIdShowfill, GetFlag<&gFilled>, SetFlag<&gFilled>},
    {kQdPropertyIdRoundends, GetFlag<&gRoundEnds>, SetFlag<&gRoundEnds>},
    {kQdPropertyIdSelectgroupedcontrols, GetFlag<&gSelectGroupedControls>,
     SetFlag<&gSelectGroupedControls>},
    {kQdPropertyIdEmacskeybindings, GetFlag<&gEmacsKeyBindings>, SetFlag<&gEmacsKeyBindings>},
    {kQdPropertyIdRaisemenus, GetFlag<&gRaiseMenus>, SetFlag<&gRaiseMenus>},
    {kQdPropertyIdActivatepalettes, GetFlag<&gActivatePalettes>, SetFlag<&gActivatePalettes>},
    {kQdPropertyIdHidepalettes, GetFlag<&gHidePalettes>, SetFlag<&gHidePalettes>},
    {kQdPropertyIdRaisepalettes, GetFlag<&gRaisePalettes>, SetFlag<&gRaisePalettes>},
    {kQdPropertyIdHidebackdrop, GetFlag<&gHideBackdrop>, SetFlag<&gHideBackdrop>},
    {kQdPropertyIdDontusens, GetFlag<&gDontUseNs>, SetFlag<&gDontUseNs>},
    {kQdPropertyIdScreensharedmemory, GetFlag<&gScreenSharedMemory>, SetFlag<&gScreenSharedMemory>},
    {kQdPropertyIdRelayergroupedcontrols, GetFlag<&gRelayerGroupedControls>,
     SetFlag<&gRelayerGroupedControls>},
    {kQdPropertyIdCentered, GetFlag<&gCentered>, SetFlag<&gCentered>},
    {kQdPropertyIdGrid, GetFlag<&gGrid>, SetFlag<&gGrid>},
    {kQdPropertyIdLongwindowtitles, GetFlag<&gLongWindowTitles>, SetFlag<&gLongWindowTitles>},
    {kQdPropertyIdScreennopixmaps, GetFlag<&gScreenNoPixmaps>, SetFlag<&gScreenNoPixmaps>},
    {kQdPropertyIdLowresolutiontimers, GetFlag<&gLowResolutionTimers>,
     SetFlag<&gLowResolutionTimers>},
    {kQdPropertyIdScreenvcsharedmemory, GetFlag<&gScreenVcSharedMemory>,
     SetFlag<&gScreenVcSharedMemory>},
    {kQdPropertyIdMultiple, GetFlag<&gMultiple>, SetFlag<&gMultiple>},
    // The window manager raises windows itself; the setting is kept.
    {kQdPropertyIdRaisewindows, GetFlag<&gRaiseWindows>, SetFlag<&gRaiseWindows>},
    {kQdPropertyIdUnderlinelinks, GetFlag<&gUnderlineLinks>, SetFlagAndRedraw<&gUnderlineLinks>},
    {kQdPropertyIdShowinvisibles, GetFlag<&gShowInvisibles>, SetFlagAndRedraw<&gShowInvisibles>},
    {kQdPropertyIdProportionalthumbs, GetFlag<&gProportionalThumbs>,
     SetFlagAndRedraw<&gProportionalThumbs>},
    {kQdPropertyIdUsermodify, GetFlag<&gUserModify>, SetUserModify},
    {kQdPropertyIdLockmoves, GetLockMoves, SetLockMoves},
    // Numbers, clamped where they have bounds.
    {kQdPropertyIdDragspeed, GetNumber<&gDragSpeed>, SetNumber<&gDragSpeed, AsIs>},
    {kQdPropertyIdRoundheight, GetNumber<&gRoundRadius>, SetNumber<&gRoundRadius, AsIs>},
    {kQdPropertyIdLinesize, GetNumber<&gLineSize>, SetNumber<&gLineSize, AsIs>},
    {kQdPropertyIdPenwidth, GetNumber<&gLineSize>, SetNumber<&gLineSize, AsIs>},
    {kQdPropertyIdPenheight, GetNumber<&gLineSize>, SetNumber<&gLineSize, AsIs>},
    {kQdPropertyIdMultispace, GetNumber<&gMultiSpace>, SetNumber<&gMultiSpace, AsIs>},
    {kQdPropertyIdQuvruntimebehaviour, GetNumber<&gRuntimeBehaviour>,
     SetNumber<&gRuntimeBehaviour, AsIs>},
    {kQdPropertyIdScripttextsize, GetNumber<&gScriptTextSize>, SetNumber<&gScriptTextSize, AsIs>},
    {kQdPropertyIdSoundchannel, GetNumber<&gSoundChannel>, SetNumber<&gSoundChannel, AsIs>},
    {kQdPropertyIdImagecachelimit, GetNumber<&gImageCacheLimit>,
     SetNumber<&gImageCacheLimit, AsIs>},
    {kQdPropertyIdImagecacheusage, GetImageCacheUsage, nullptr},
    {kQdPropertyIdIdlerate, GetNumber<&gIdleRate>, SetNumber<&gIdleRate, AtLeastOne>},
    {kQdPropertyIdIdleticks, GetIdleTicks, SetIdleTicks},
    {kQdPropertyIdBlinkrate, GetNumber<&gBlinkRate>, SetNumber<&gBlinkRate, AtLeastOne>},
    {kQdPropertyIdRepeatrate, GetNumber<&gRepeatRate>, SetNumber<&gRepeatRate, AtLeastOne>},
    {kQdPropertyIdSyncrate, GetNumber<&gSyncRate>, SetNumber<&gSyncRate, AtLeastOne>},
    {kQdPropertyIdGridsize, GetGridSize, SetGridSize},
    {kQdPropertyIdSlices, GetNumber<&gSlices>, SetNumber<&gSlices, AtLeastTwo>},
    {kQdPropertyIdJpegquality, GetNumber<&gJpegQuality>, SetNumber<&gJpegQuality, AtMostHundred>},
    {kQdPropertyIdStartangle, GetNumber<&gStartAngle>, SetNumber<&gStartAngle, Degrees>},
    {kQdPropertyIdArcangle, GetNumber<&gArcAngle>, SetNumber<&gArcAngle, DegreesWithFull>},
    {kQdPropertyIdPaintcompression, GetNumber<&gPaintCompression>,
     SetNumber<&gPaintCompression, AsIs>},
    {kQdPropertyIdSelectionmode, GetNumber<&gSelectionMode>, SetNumber<&gSelectionMode, OneBit>},
    // The application and notification-area icons: without a notification area they are kept.
    {kQdPropertyIdIcon, GetNumber<&gIcon>, SetNumber<&gIcon, AsIs>},
    {kQdPropertyIdStatusicon, GetNumber<&gStatusIcon>, SetStatusIcon},
    {kQdPropertyIdScreengamma, GetScreenGamma, SetScreenGamma},
    {kQdPropertyIdWindowboundingrect, GetWindowBoundingRect, SetWindowBoundingRect},
    // Texts.
    {kQdPropertyIdHcimportstat, GetHcImportStat, SetHcImportStat},
    {kQdPropertyIdScripttextfont, GetString<kScriptTextFont>, SetString<kScriptTextFont>},
    {kQdPropertyIdVideoclipplayer, GetString<kVideoClipPlayer>, SetString<kVideoClipPlayer>},
    {kQdPropertyIdStackfiletype, GetString<kStackFileType>, SetString<kStackFileType>},
    {kQdPropertyIdIconmenu, GetString<kIconMenu>, SetString<kIconMenu>},
    {kQdPropertyIdStatusiconmenu, GetString<kStatusIconMenu>, SetStatusIconText<kStatusIconMenu>},
    {kQdPropertyIdStatusicontooltip, GetString<kStatusIconTooltip>,
     SetStatusIconText<kStatusIconTooltip>},
    {kQdPropertyIdMenubar, GetMenuBar, SetNothing},
    {kQdPropertyIdDialogdata, GetDialogData, SetDialogData},
    {kQdPropertyIdColordialogcolors, GetColorDialogColors, SetColorDialogColors},
    // Kept for old scripts: a constant, whatever is written.
    {kQdPropertyIdStackfiles, GetConstantString<kNothing>, SetNothing},
    {kQdPropertyIdBuffermode, GetConstantString<kBufferMode>, SetNothing},
    {kQdPropertyIdColormap, GetConstantString<kColorMap>, SetNothing},
    {kQdPropertyIdEditmenus, GetConstantFlag<true>, SetNothing},
    {kQdPropertyIdMultieffect, GetConstantFlag<false>, SetNothing},
    {kQdPropertyIdTextalign, GetEmptyValue, nullptr},
    {kQdPropertyIdTextfont, GetEmptyValue, SetNothing},
    {kQdPropertyIdTextheight, GetEmptyValue, SetNothing},
    {kQdPropertyIdTextsize, GetEmptyValue, SetNothing},
    {kQdPropertyIdTextstyle, GetEmptyValue, SetNothing},
    {kQdPropertyIdPrinttextalign, GetEmptyValue, SetNothing},
    {kQdPropertyIdPrinttextfont, GetEmptyValue, SetNothing},
    {kQdPropertyIdPrinttextheight, GetEmptyValue, SetNothing},
    {kQdPropertyIdPrinttextsize, GetEmptyValue, SetNothing},
    {kQdPropertyIdPrinttextstyle, GetEmptyValue, SetNothing},
    {kQdPropertyIdFillback, GetEmptyValue, SetNothing},
    {kQdPropertyIdPenback, GetEmptyValue, SetNothing},
};

}  // namespace

// Gives the caller a string to release, whether it is a name or the shared empty string. The
// output may be unset when false is returned.
bool QdExecInterfaceCopyObjectName(QdExecContext *ctx, QdObject *object, uint32_t property,
                                   QdStringRef *r_name) {
  // No object is not an error: the name is empty and the copy succeeds, which is how an unset
  // default stack or menu bar reads.
  if (object == nullptr) {
    *r_name = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    return true;
  }
  if (object->getPropertyAsString(ctx, 0, property, false, r_name)) return true;
  // The failure is put into the context here, which is why getters can ignore the return value
  // when they have nothing more to do.
  ctx->setStatus(kQdExecStatusError);
  return false;
}

void QdExecInterfaceResetPaint(QdExecContext &ctx) {
  // The paint tools' settings and their shared state; "multiple" is kept here alone.
  QdPaintSettingsReset(&ctx);
  gMultiple = false;
}

void QdExecInterfaceSettingsInstall() {
  // Must come before the rules are installed: these build named colours from the engine's plain
  // ones, so the settings have to be at their starting values by then.
  QdExecInterfaceSettingsReset();
  for (const Row &row : kRows)
    QdGlobalPropertyInstall(row.property, false, false, row.getter, row.setter, nullptr);
  QdExecInterfaceRulesInstall();
}

void QdExecInterfaceSettingsReset() {
  // Runs first, so the values assigned below win wherever both set the same global.
  QdCommandSettingsReset();
  gStartAngle = gLineSize = 0;
  gImageCacheLimit = 268435456;
  gFilled = gRoundEnds = gShowInvisibles = gLockMenus = gEmacsKeyBindings = false;
  gImageBufferHiddenImages = gSelectGroupedControls = gHidePalettes = false;
  gHideBackdrop = gDontUseNs = gScreenSharedMemory = gRelayerGroupedControls = gCentered = false;
  gLongWindowTitles = gLowResolutionTimers = gScreenVcSharedMemory = gMultiple = false;
  gRaiseWindows = false;
  gRuntimeBehaviour = gScriptTextSize = gSoundChannel = gIcon = gStatusIcon = 0;
  gDragSpeed = 0;
  gWindowBoundingRect = {};
  for (QdStringRef &text : gStrings) {
    // Gives back the slot's own reference. The slot is then nulled, through the reference in the
    // loop, so that it reads as empty and a second reset does not release the text twice.
    if (text != nullptr) QdValueRelease(text);
    text = nullptr;
  }
  // Only the handles are emptied; the focused stack is not asked for its menu bar here, as it is
  // when a script sets a default one.
  gMenuBar.reset();
  gDefaultMenuBar.reset();
}
