// Workers of the global properties: the engine properties' typed workers reached through
// adapters, the server output settings, the file-system properties, the
// tool, and the lock flags and input settings the engine keeps in its globals. Security can only
// tighten while the engine runs: secure mode is only ever raised and a permission write only
// removes permissions. (The library mapping is the dispatcher's, served by the stack library.)
#include "engine/commands/global_property_workers.h"

#include <string.h>

#include "engine/app/app.h"
#include "engine/commands/exec_custom_types.h"
#include "engine/commands/exec_engine_properties.h"
#include "engine/commands/exec_files_properties.h"
#include "engine/commands/exec_message_box.h"
#include "engine/commands/exec_tool.h"
#include "engine/commands/exec_value_types.h"
#include "engine/exec/exec.h"
#include "engine/properties/properties.h"
#include "engine/stack/stack.h"
#include "foundation/api/auto_ref.h"


namespace {

enum : uint16_t {
  kErrorCannotSetGlobal = 448,
};

enum : uint32_t {
  kPropertySecureMode = 145,
  kPropertySecurityPermissions = 621,
  kPropertySecurityCategories = 622,
  kPropertyErrorMode = 197,
  kPropertyNumberFormat = 17,
  kPropertyLibraryMapping = 746,
  kPropertyOutputLineEndings = 203,
  kPropertyOutputTextEncoding = 202,
  kPropertySessionSavePath = 204,
  kPropertySessionLifetime = 205,
  kPropertySessionCookieName = 206,
  kPropertySessionId = 207,
};

// Lowering secure mode is refused; any other write enters it (false too, while it is off).
void SetSecureMode(QdExecContext *ctx, void *reference, const void *value) {
  if (!*(const bool *)value && (gSecureMode || QdExecEngineGetSecuremode(*ctx))) {
    ctx->throwError(kErrorCannotSetGlobal);
    return;
  }
  QdExecEngineSetSecuremode(*ctx, true);
}

// Adapters from the table's worker shape to the engine properties' typed workers.
template <bool (*kGet)(QdExecContext &)>
void GetBool(QdExecContext *ctx, void *reference, void *r_value) {
  *(bool *)r_value = kGet(*ctx);
}
template <void (*kSet)(QdExecContext &, bool)>
void SetBool(QdExecContext *ctx, void *reference, const void *value) {
  kSet(*ctx, *(const bool *)value);
}
template <uint32_t (*kGet)(QdExecContext &)>
void GetUInt(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = kGet(*ctx);
}
template <void (*kSet)(QdExecContext &, uint32_t)>
void SetUInt(QdExecContext *ctx, void *reference, const void *value) {
  kSet(*ctx, *(const uint32_t *)value);
}
template <void (*kGet)(QdExecContext &, QdStringRef &)>
void GetString(QdExecContext *ctx, void *reference, void *r_value) {
  kGet(*ctx, *(QdStringRef *)r_value);
}

template <void (*kSet)(QdExecContext &, QdStringRef)>
void SetString(QdExecContext *ctx, void *reference, const void *value) {
  kSet(*ctx, *(const QdStringRef *)value);
}

void GetNumberFormat(QdExecContext *ctx, void *reference, void *r_value) {
  *(QdNumberFormat *)r_value = QdExecEngineGetNumberformat(*ctx);
}
void SetNumberFormat(QdExecContext *ctx, void *reference, const void *value) {
  QdExecEngineSetNumberformat(*ctx, *(const QdNumberFormat *)value);
}

// The number format passes through script text as "0.00", "#.###" and the like.
const QdExecCustomTypeInfo kNumberFormatType = {"Engine.NumberFormat", sizeof(QdNumberFormat),
                                                QdNumberFormatTypeParse,
                                                QdNumberFormatTypeFormat, QdNumberFormatTypeFree};

// The context keeps the cutoff in 16 bits; the row is signed, so it reads back as written.
void GetCenturyCutoff(QdExecContext *ctx, void *reference, void *r_value) {
  *(int32_t *)r_value = int16_t(QdExecEngineGetCenturycutoff(*ctx));
}
void SetCenturyCutoff(QdExecContext *ctx, void *reference, const void *value) {
  QdExecEngineSetCenturycutoff(*ctx, uint16_t(*(const int32_t *)value));
}
void GetStackLimit(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = QdExecEngineGetStacklimit(*ctx, false);
}
void GetEffectiveStackLimit(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = QdExecEngineGetStacklimit(*ctx, true);
}

void GetTwelveHourTime(QdExecContext *ctx, void *reference, void *r_value) {
  QdExecDateTimeGetTwelveHourTime(*ctx, (bool *)r_value);
}
void SetTwelveHourTime(QdExecContext *ctx, void *reference, const void *value) {
  QdExecDateTimeSetTwelveHourTime(*ctx, *(const bool *)value);
}

void GetUmask(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = QdExecFilesGetUmask(*ctx);
}
void SetUmask(QdExecContext *ctx, void *reference, const void *value) {
  QdExecFilesSetUmask(*ctx, *(const uint32_t *)value);
}

template <bool *kFlag>
void GetFlag(QdExecContext *ctx, void *reference, void *r_value) {
  *(bool *)r_value = *kFlag;
}
template <bool *kFlag>
void SetFlag(QdExecContext *ctx, void *reference, const void *value) {
  *kFlag = *(const bool *)value;
}

// "lockmessages" is a field of the engine settings, which a template argument cannot name.
void GetLockMessages(QdExecContext *ctx, void *reference, void *r_value) {
  *(bool *)r_value = gEngineSettings.lockMessages;
}
void SetLockMessages(QdExecContext *ctx, void *reference, const void *value) {
  gEngineSettings.lockMessages = *(const bool *)value;
}

template <uint32_t (*kGet)()>
void GetFixed(QdExecContext *, void *, void *r_value) {
  *(uint32_t *)r_value = kGet();
}

void GetSessionText(QdExecContext *, void *, void *r_value) {
  *(QdStringRef *)r_value = QdDesktopGetSessionText();
}

void SetNothing(QdExecContext *, void *, const void *) {}

template <uint32_t *kSetting>
void GetSetting(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = *kSetting;
}

template <uint32_t *kSetting>
void SetSetting(QdExecContext *ctx, void *reference, const void *value) {
  *kSetting = *(const uint32_t *)value;
}

// "quvlibrarymapping", indexed by the library name.
void GetLibraryMapping(QdExecContext *ctx, void *reference, void *r_value) {
  QdExecEngineGetQuvlibrarymapping(*ctx, QdNameRef(reference), *(QdStringRef *)r_value);
}
void SetLibraryMapping(QdExecContext *ctx, void *reference, const void *value) {
  QdExecEngineSetQuvlibrarymapping(*ctx, *(const QdStringRef *)value, QdNameRef(reference));
}

}  // namespace

void QdExecGlobalPropertiesInitialize() {
  struct Row {
    uint32_t property;
    bool effective, indexed;
    QdPropertyGetter getter;
    QdPropertySetter setter;
  };
  const Row rows[] = {
      {9, false, false, GetBool<QdExecEngineGetCasesensitive>,
       SetBool<QdExecEngineSetCasesensitive>},
      {10, false, false, GetBool<QdExecEngineGetFormsensitive>,
       SetBool<QdExecEngineSetFormsensitive>},
      {135, false, false, GetBool<QdExecEngineGetAllowinterrupts>,
       SetBool<QdExecEngineSetAllowinterrupts>},
      {136, false, false, GetBool<QdExecEngineGetExplicitvariables>,
       SetBool<QdExecEngineSetExplicitvariables>},
      {137, false, false, GetBool<QdExecEngineGetPreservevariables>,
       SetBool<QdExecEngineSetPreservevariables>},
      {11, false, false, GetCenturyCutoff, SetCenturyCutoff},
      {13, false, false, GetString<QdExecEngineGetItemdelimiter>,
       SetString<QdExecEngineSetItemdelimiter>},
      {14, false, false, GetString<QdExecEngineGetColumndelimiter>,
       SetString<QdExecEngineSetColumndelimiter>},
      {15, false, false, GetString<QdExecEngineGetLinedelimiter>,
       SetString<QdExecEngineSetLinedelimiter>},
      {16, false, false, GetString<QdExecEngineGetRowdelimiter>,
       SetString<QdExecEngineSetRowdelimiter>},
      {208, false, false, GetString<QdExecEngineGetScriptexecutionerrors>, nullptr},
      {209, false, false, GetString<QdExecEngineGetScriptparsingerrors>, nullptr},
      {623, false, false, GetStackLimit, SetUInt<QdExecEngineSetStacklimit>},
      {623, true, false, GetEffectiveStackLimit, nullptr},
      {50, false, false, GetUInt<QdExecEngineGetRecursionlimit>,
       SetUInt<QdExecEngineSetRecursionlimit>},
      {kPropertySecureMode, false, false, GetBool<QdExecEngineGetSecuremode>, SetSecureMode},
      {kPropertySecurityCategories, false, false, GetUInt<QdExecEngineGetSecuritycategories>,
       nullptr},
      {kPropertySecurityPermissions, false, false, GetUInt<QdExecEngineGetSecuritypermissions>,
       SetUInt<QdExecEngineSetSecuritypermissions>},
      // The server settings: fixed answers, and writes that keep nothing.
      {kPropertyOutputTextEncoding, false, false, GetFixed<QdDesktopGetOutputTextEncoding>,
       SetNothing},
      {kPropertyOutputLineEndings, false, false, GetFixed<QdDesktopGetOutputLineEndings>,
       SetNothing},
      {kPropertyErrorMode, false, false, GetFixed<QdDesktopGetErrorMode>, SetNothing},
      {kPropertySessionLifetime, false, false, GetFixed<QdDesktopGetSessionLifetime>,
       SetNothing},
      {kPropertySessionSavePath, false, false, GetSessionText, SetNothing},
      {kPropertySessionCookieName, false, false, GetSessionText, SetNothing},
      {kPropertySessionId, false, false, GetSessionText, SetNothing},
      {44, false, false, GetTwelveHourTime, SetTwelveHourTime},
      // The file system.
      {625, false, false, GetString<QdExecFilesGetEngineFolder>, nullptr},
      {629, false, false, GetString<QdExecFilesGetHomeFolder>, nullptr},
      {627, false, false, GetString<QdExecFilesGetDocumentsFolder>, nullptr},
      {628, false, false, GetString<QdExecFilesGetDesktopFolder>, nullptr},
      {626, false, false, GetString<QdExecFilesGetTemporaryFolder>, nullptr},
      {43, false, false, GetString<QdExecFilesGetDefaultFolder>,
       SetString<QdExecFilesSetDefaultFolder>},
      {130, false, false, GetUmask, SetUmask},
      {141, false, false, GetString<QdExecFilesGetFileType>, SetString<QdExecFilesSetFileType>},
      {146, false, false, GetString<QdExecFilesGetSerialControlString>,
       SetString<QdExecFilesSetSerialControlString>},
      {84, false, false, GetString<QdExecFilesGetShellCommand>,
       SetString<QdExecFilesSetShellCommand>},
      {155, false, false, GetBool<QdExecFilesGetHideConsoleWindows>,
       SetBool<QdExecFilesSetHideConsoleWindows>},
      // Lock flags.
      {30, false, false, GetFlag<&gLockErrorDialogs>, SetFlag<&gLockErrorDialogs>},
      {32, false, false, GetLockMessages, SetLockMessages},
      {34, false, false, GetFlag<&gLockRecent>, SetFlag<&gLockRecent>},
      {29, false, false, GetFlag<&gLockCursor>, SetFlag<&gLockCursor>},
      // Timing and input settings: the event loop, the idle timers and the key handling read
      // them; a headless engine keeps them as set.
      {46, false, false, GetSetting<&gIdleRate>, SetSetting<&gIdleRate>},
      {49, false, false, GetSetting<&gBlinkRate>, SetSetting<&gBlinkRate>},
      {51, false, false, GetSetting<&gRepeatRate>, SetSetting<&gRepeatRate>},
      {52, false, false, GetSetting<&gRepeatDelay>, SetSetting<&gRepeatDelay>},
      {53, false, false, GetSetting<&gTypingRate>, SetSetting<&gTypingRate>},
      {54, false, false, GetSetting<&gSyncRate>, SetSetting<&gSyncRate>},
      {55, false, false, GetSetting<&gEffectRate>, SetSetting<&gEffectRate>},
      {59, false, false, GetSetting<&gDoubleClickInterval>, SetSetting<&gDoubleClickInterval>},
      {60, false, false, GetSetting<&gDoubleClickDelta>, SetSetting<&gDoubleClickDelta>},
      {119, false, false, GetSetting<&gDragDelta>, SetSetting<&gDragDelta>},
      {368, false, false, GetSetting<&gTooltipDelay>, SetSetting<&gTooltipDelay>},
      {24, false, false, GetSetting<&gMoveSpeed>, SetSetting<&gMoveSpeed>},
      {66, false, false, GetSetting<&gExtendKey>, SetSetting<&gExtendKey>},
      {312, false, false, GetSetting<&gUserLevel>, SetSetting<&gUserLevel>},
      {172, false, false, GetSetting<&gSelectionMode>, SetSetting<&gSelectionMode>},
      {318, false, false, GetFlag<&gUserModify>, SetFlag<&gUserModify>},
      {147, false, false, GetString<QdExecInterfaceGetTool>, SetString<QdExecInterfaceSetTool>},
      {191, false, false, GetFlag<&gAllowInlineInput>, SetFlag<&gAllowInlineInput>},
      {62, false, false, GetFlag<&gBlindTyping>, SetFlag<&gBlindTyping>},
      {63, false, false, GetFlag<&gPowerKeys>, SetFlag<&gPowerKeys>},
      {64, false, false, GetFlag<&gNavigationArrows>, SetFlag<&gNavigationArrows>},
      {65, false, false, GetFlag<&gTextArrows>, SetFlag<&gTextArrows>},
      {69, false, false, GetFlag<&gPointerFocus>, SetFlag<&gPointerFocus>},
      {177, false, false, GetFlag<&gUnderlineLinks>, SetFlag<&gUnderlineLinks>},
      {138, false, false, GetFlag<&gSystemFileSelector>, SetFlag<&gSystemFileSelector>},
      {139, false, false, GetFlag<&gSystemColorSelector>, SetFlag<&gSystemColorSelector>},
      {140, false, false, GetFlag<&gSystemPrintSelector>, SetFlag<&gSystemPrintSelector>},
      {kPropertyLibraryMapping, false, true, GetLibraryMapping, SetLibraryMapping},
  };
  for (const Row &row : rows)
    QdGlobalPropertyInstall(row.property, row.effective, row.indexed, row.getter, row.setter,
                            nullptr);
  QdGlobalPropertyInstall(kPropertyNumberFormat, false, false, GetNumberFormat, SetNumberFormat,
                          &kNumberFormatType);
}
