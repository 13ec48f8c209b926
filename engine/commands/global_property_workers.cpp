// Workers of the global properties: the engine properties' typed workers reached through
// adapters, the server output settings, the file-system properties, the
// tool, and the lock flags and input settings the engine keeps in its globals. Security can only
// tighten while the engine runs: secure mode is only ever raised and a permission write only
// removes permissions. (The library mapping is the dispatcher's, served by the stack library.)
#include "engine/commands/global_property_workers.h"

#include <string.h>

#include "engine/app/app.h"
#include "engine/commands/command_settings.h"
#include "engine/commands/exec_custom_types.h"
#include "engine/commands/exec_engine_properties.h"
#include "engine/commands/exec_files_properties.h"
#include "engine/commands/exec_interface_commands.h"
#include "engine/commands/exec_interface_settings.h"
#include "engine/commands/exec_message_box.h"
#include "engine/commands/exec_multimedia.h"
#include "engine/commands/exec_tool.h"
#include "engine/commands/exec_value_types.h"
#include "engine/exec/exec.h"
#include "engine/properties/properties.h"
#include "engine/stack/stack.h"
#include "foundation/api/auto_ref.h"


namespace {

// Fills the global property table at start-up, pairing property ids with the functions that read
// and write them. The workers share one untyped shape, a context, a reference and a void pointer
// to the value, and cast that pointer to their property's type; a row given the wrong adapter
// would still compile and then misread memory. Behind the casts, values live in the script
// context, in engine globals or, for the server settings, nowhere. The workers are private to this
// unit, so the installed pointers are the way to reach them.
enum : uint16_t {
  kErrorCannotSetGlobal = 448,
};

// Lowering secure mode is refused; any other write enters it (false too, while it is off).
void SetSecureMode(QdExecContext *ctx, void *reference, const void *value) {
  // Either sign of secure mode is enough to refuse: the engine-wide flag or what the context
  // reports. The throw comes before any change, so a refused write leaves the mode as it was.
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
// The typed worker is a template argument, so each property gets its own plain function whose
// address fits the table, with no state to carry. The reference is ignored, since these properties
// have no index.
template <void (*kSet)(QdExecContext &, bool)>
void SetBool(QdExecContext *ctx, void *reference, const void *value) {
  kSet(*ctx, *(const bool *)value);
}
// The slot must be a full 32-bit unsigned value. A property of another width or sign needs an
// adapter of its own, as the century cutoff has.
template <uint32_t (*kGet)(QdExecContext &)>
void GetUInt(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = kGet(*ctx);
}
template <void (*kSet)(QdExecContext &, uint32_t)>
void SetUInt(QdExecContext *ctx, void *reference, const void *value) {
  kSet(*ctx, *(const uint32_t *)value);
}
// Unlike the bool and number getters, which store a returned value, this one passes the slot
// itself on as a string reference. The typed getter fills it, so who owns the string is settled
// there and not here.
template <void (*kGet)(QdExecContext &, QdStringRef &)>
void GetString(QdExecContext *ctx, void *reference, void *r_value) {
  kGet(*ctx, *(QdStringRef *)r_value);
}

// The value points at a string reference, not at the characters, hence the extra dereference.
// Nothing is retained or released here.
template <void (*kSet)(QdExecContext &, QdStringRef)>
void SetString(QdExecContext *ctx, void *reference, const void *value) {
  kSet(*ctx, *(const QdStringRef *)value);
}

void GetNumberFormat(QdExecContext *ctx, void *reference, void *r_value) {
  *(QdNumberFormat *)r_value = QdExecEngineGetNumberformat(*ctx);
}
// Reads the whole QdNumberFormat structure through the pointer, so the property must be installed
// with kNumberFormatType, whose size and parser produce exactly that structure.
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
  // The cast keeps the low 16 bits, and the getter restores the sign: -5 is kept as 65531 and
  // reads back as -5. This holds for values from -32768 to 32767.
  QdExecEngineSetCenturycutoff(*ctx, uint16_t(*(const int32_t *)value));
}
// The stack limit has two rows, and the flag passed to the shared getter is all that separates
// their reads: false here, true for the effective limit, which has no setter.
void GetStackLimit(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = QdExecEngineGetStacklimit(*ctx, false);
}
void GetEffectiveStackLimit(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = QdExecEngineGetStacklimit(*ctx, true);
}

void GetTwelveHourTime(QdExecContext *ctx, void *reference, void *r_value) {
  // This worker writes its answer through a pointer instead of returning it, so GetBool does not
  // fit and the slot is handed over directly.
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

// The address of the global is the template argument, so each flag gets its own getter. The
// context is not used, and the flag must be a variable with static storage for its address to be
// allowed here.
template <bool *kFlag>
void GetFlag(QdExecContext *ctx, void *reference, void *r_value) {
  *(bool *)r_value = *kFlag;
}
// A plain store with no check and no notice to anyone: code that depends on the flag sees the
// change when it next reads it. A flag that needs more on a write gets its own setter, like
// "lockerrordialogs" below.
template <bool *kFlag>
void SetFlag(QdExecContext *ctx, void *reference, const void *value) {
  *kFlag = *(const bool *)value;
}

// Setting "lockerrordialogs" also names the object that then hears the errors.
void SetLockErrorDialogs(QdExecContext *ctx, void *reference, const void *value) {
  // The object is replaced on each write made with a context, whether the flag is being set or
  // cleared. Without a context the flag still changes and the earlier object stays.
  if (ctx != nullptr) gErrorDialogObject = ctx->getObject();
  gLockErrorDialogs = *(const bool *)value;
}

// "lockmessages" is a field of the engine settings, which a template argument cannot name.
void GetLockMessages(QdExecContext *ctx, void *reference, void *r_value) {
  *(bool *)r_value = gEngineSettings.lockMessages;
}
void SetLockMessages(QdExecContext *ctx, void *reference, const void *value) {
  gEngineSettings.lockMessages = *(const bool *)value;
}

// For getters that take no context, so the answer cannot depend on the script that asks.
template <uint32_t (*kGet)()>
void GetFixed(QdExecContext *, void *, void *r_value) {
  *(uint32_t *)r_value = kGet();
}

// The session save path, cookie name and id rows share this getter, so all three give the same
// text.
void GetSessionText(QdExecContext *, void *, void *r_value) {
  *(QdStringRef *)r_value = QdDesktopGetSessionText();
}

// A row with this setter differs from one with a null setter: there is a function to call, so the
// write completes and the value is dropped.
void SetNothing(QdExecContext *, void *, const void *) {}

template <uint32_t *kSetting>
void GetSetting(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = *kSetting;
}

// Stores the number exactly as given, with 0 and 4294967295 kept like any other. A setting that
// needs limits would need its own setter.
template <uint32_t *kSetting>
void SetSetting(QdExecContext *ctx, void *reference, const void *value) {
  *kSetting = *(const uint32_t *)value;
}

// "quvlibrarymapping", indexed by the library name.
void GetLibraryMapping(QdExecContext *ctx, void *reference, void *r_value) {
  // Here the reference matters: it carries the library name as an untyped pointer and is cast back
  // unchecked, so the row must be reached with a name as its index.
  QdExecEngineGetQuvlibrarymapping(*ctx, QdNameRef(reference), *(QdStringRef *)r_value);
}
void SetLibraryMapping(QdExecContext *ctx, void *reference, const void *value) {
  // Mind the argument order: the setter takes the value before the library name, while the getter
  // takes the name before its answer. The reference is the same name in both.
  QdExecEngineSetQuvlibrarymapping(*ctx, *(const QdStringRef *)value, QdNameRef(reference));
}

}  // namespace

void QdExecGlobalPropertiesInitialize() {
  // The two flags at the end of a row mark special forms: true, false for the effective stack
  // limit, and false, true for the mapping indexed by library. The stack limit id appears twice,
  // so an id alone does not identify a row. To add a property, choose the adapter whose cast
  // matches the property's type.
  const QdGlobalPropertyWorkers rows[] = {
      {kQdPropertyIdCasesensitive, GetBool<QdExecEngineGetCasesensitive>, SetBool<QdExecEngineSetCasesensitive>},
      {kQdPropertyIdFormsensitive, GetBool<QdExecEngineGetFormsensitive>, SetBool<QdExecEngineSetFormsensitive>},
      {kQdPropertyIdAllowinterrupts, GetBool<QdExecEngineGetAllowinterrupts>, SetBool<QdExecEngineSetAllowinterrupts>},
      {kQdPropertyIdExplicitvariables, GetBool<QdExecEngineGetExplicitvariables>, SetBool<QdExecEngineSetExplicitvariables>},
      {kQdPropertyIdPreservevariables, GetBool<QdExecEngineGetPreservevariables>, SetBool<QdExecEngineSetPreservevariables>},
      {kQdPropertyIdCenturycutoff, GetCenturyCutoff, SetCenturyCutoff},
      {kQdPropertyIdItemdelimiter, GetString<QdExecEngineGetDelimiter<&QdExecContext::getItemDelimiter>>,
       SetString<QdExecEngineSetDelimiter<&QdExecContext::setItemDelimiter>>},
      {kQdPropertyIdColumndelimiter, GetString<QdExecEngineGetDelimiter<&QdExecContext::getColumnDelimiter>>,
       SetString<QdExecEngineSetDelimiter<&QdExecContext::setColumnDelimiter>>},
      {kQdPropertyIdLinedelimiter, GetString<QdExecEngineGetDelimiter<&QdExecContext::getLineDelimiter>>,
       SetString<QdExecEngineSetDelimiter<&QdExecContext::setLineDelimiter>>},
      {kQdPropertyIdRowdelimiter, GetString<QdExecEngineGetDelimiter<&QdExecContext::getRowDelimiter>>,
       SetString<QdExecEngineSetDelimiter<&QdExecContext::setRowDelimiter>>},
      {kQdPropertyIdScriptexecutionerrors, GetString<QdExecEngineGetScriptexecutionerrors>, nullptr},
      {kQdPropertyIdScriptparsingerrors, GetString<QdExecEngineGetScriptparsingerrors>, nullptr},
      {kQdPropertyIdStacklimit, GetStackLimit, SetUInt<QdExecEngineSetStacklimit>},
      {kQdPropertyIdStacklimit, GetEffectiveStackLimit, nullptr, true, false},
      {kQdPropertyIdRecursionlimit, GetUInt<QdExecEngineGetRecursionlimit>, SetUInt<QdExecEngineSetRecursionlimit>},
      {kQdPropertyIdSecuremode, GetBool<QdExecEngineGetSecuremode>, SetSecureMode},
      {kQdPropertyIdSecuritycategories, GetUInt<QdExecEngineGetSecuritycategories>, nullptr},
      {kQdPropertyIdSecuritypermissions, GetUInt<QdExecEngineGetSecuritypermissions>, SetUInt<QdExecEngineSetSecuritypermissions>},
      // The server settings: fixed answers, and writes that keep nothing.
      {kQdPropertyIdOutputtextencoding, GetFixed<QdDesktopGetOutputTextEncoding>, SetNothing},
      {kQdPropertyIdOutputlineendings, GetFixed<QdDesktopGetOutputLineEndings>, SetNothing},
      {kQdPropertyIdErrormode, GetFixed<QdDesktopGetErrorMode>, SetNothing},
      {kQdPropertyIdSessionlifetime, GetFixed<QdDesktopGetSessionLifetime>, SetNothing},
      {kQdPropertyIdSessionsavepath, GetSessionText, SetNothing},
      {kQdPropertyIdSessioncookiename, GetSessionText, SetNothing},
      {kQdPropertyIdSessionid, GetSessionText, SetNothing},
      {kQdPropertyIdTwelvehourtime, GetTwelveHourTime, SetTwelveHourTime},
      // The file system.
      {kQdPropertyIdEngine, GetString<QdExecFilesGetEngineFolder>, nullptr},
      {kQdPropertyIdHome, GetString<QdExecFilesGetHomeFolder>, nullptr},
      {kQdPropertyIdDocuments, GetString<QdExecFilesGetDocumentsFolder>, nullptr},
      {kQdPropertyIdDesktop, GetString<QdExecFilesGetDesktopFolder>, nullptr},
      {kQdPropertyIdTemporary, GetString<QdExecFilesGetTemporaryFolder>, nullptr},
      {kQdPropertyIdFolder, GetString<QdExecFilesGetDefaultFolder>, SetString<QdExecFilesSetDefaultFolder>},
      {kQdPropertyIdUmask, GetUmask, SetUmask},
      {kQdPropertyIdFiletype, GetString<QdExecFilesGetFileType>, SetString<QdExecFilesSetFileType>},
      {kQdPropertyIdSerialcontrolstring, GetString<QdExecFilesGetSerialControlString>, SetString<QdExecFilesSetSerialControlString>},
      {kQdPropertyIdShellcommand, GetString<QdExecFilesGetShellCommand>, SetString<QdExecFilesSetShellCommand>},
      {kQdPropertyIdHideconsolewindows, GetBool<QdExecFilesGetHideConsoleWindows>, SetBool<QdExecFilesSetHideConsoleWindows>},
      // Lock flags.
      {kQdPropertyIdLockerrordialogs, GetFlag<&gLockErrorDialogs>, SetLockErrorDialogs},
      {kQdPropertyIdLockmessages, GetLockMessages, SetLockMessages},
      {kQdPropertyIdLockrecent, GetFlag<&gLockRecent>, SetFlag<&gLockRecent>},
      {kQdPropertyIdLockcursor, GetFlag<&gLockCursor>, SetFlag<&gLockCursor>},
      // Timing and input settings: the event loop, the idle timers and the key handling read
      // them; a headless engine keeps them as set.
      {kQdPropertyIdRepeatdelay, GetSetting<&gRepeatDelay>, SetSetting<&gRepeatDelay>},
      {kQdPropertyIdTypingrate, GetSetting<&gTypingRate>, SetSetting<&gTypingRate>},
      {kQdPropertyIdEffectrate, GetSetting<&gEffectRate>, SetSetting<&gEffectRate>},
      {kQdPropertyIdDoubleclickinterval, GetSetting<&gDoubleClickInterval>, SetSetting<&gDoubleClickInterval>},
      {kQdPropertyIdDoubleclickdelta, GetSetting<&gDoubleClickDelta>, SetSetting<&gDoubleClickDelta>},
      {kQdPropertyIdDragdelta, GetSetting<&gDragDelta>, SetSetting<&gDragDelta>},
      {kQdPropertyIdTooltipdelay, GetSetting<&gTooltipDelay>, SetSetting<&gTooltipDelay>},
      {kQdPropertyIdMovespeed, GetSetting<&gMoveSpeed>, SetSetting<&gMoveSpeed>},
      {kQdPropertyIdExtendkey, GetSetting<&gExtendKey>, SetSetting<&gExtendKey>},
      {kQdPropertyIdUserlevel, GetSetting<&gUserLevel>, SetSetting<&gUserLevel>},
      {kQdPropertyIdTool, GetString<QdExecInterfaceGetTool>, SetString<QdExecInterfaceSetTool>},
      {kQdPropertyIdAllowinlineinput, GetFlag<&gAllowInlineInput>, SetFlag<&gAllowInlineInput>},
      {kQdPropertyIdBlindtyping, GetFlag<&gBlindTyping>, SetFlag<&gBlindTyping>},
      {kQdPropertyIdPowerkeys, GetFlag<&gPowerKeys>, SetFlag<&gPowerKeys>},
      {kQdPropertyIdNavigationarrows, GetFlag<&gNavigationArrows>, SetFlag<&gNavigationArrows>},
      {kQdPropertyIdTextarrows, GetFlag<&gTextArrows>, SetFlag<&gTextArrows>},
      {kQdPropertyIdPointerfocus, GetFlag<&gPointerFocus>, SetFlag<&gPointerFocus>},
      {kQdPropertyIdSystemfileselector, GetFlag<&gSystemFileSelector>, SetFlag<&gSystemFileSelector>},
      {kQdPropertyIdSystemcolorselector, GetFlag<&gSystemColorSelector>, SetFlag<&gSystemColorSelector>},
      {kQdPropertyIdSystemprintselector, GetFlag<&gSystemPrintSelector>, SetFlag<&gSystemPrintSelector>},
      {kQdPropertyIdQuvlibrarymapping, GetLibraryMapping, SetLibraryMapping, false, true},
  };
  // The rows are a local array that ends with this function, so the table cannot go on pointing
  // into it.
  QdGlobalPropertyInstallWorkers(rows);
  // Installed by itself because it passes type information, which the rows above do not. That
  // structure has static storage, so a pointer to it stays valid after this function returns.
  QdGlobalPropertyInstall(kQdPropertyIdNumberformat, false, false, GetNumberFormat, SetNumberFormat,
                          &kNumberFormatType);
  // These three calls let other modules add their own properties, so one start-up call covers them
  // too. Dropping one would leave that module's properties uninstalled by this path.
  QdExecInterfaceSettingsInstall();
  QdExecMultimediaPropertiesInstall();
  QdExecInterfaceCommandsInstall();
}
