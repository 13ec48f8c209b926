// The rows of the global property table and the enumerated and set types only global
// properties use. Every row starts with the workers that refuse the property; the modules that
// own the settings replace them when the engine starts.
#include "engine/properties/global_property_table.h"

#include "foundation/api/name.h"
#include "foundation/api/string.h"

namespace {

enum : uint16_t {
  kErrorCannotSetGlobal = 448,
  kErrorCannotGetGlobal = 456,
};

// The refusing workers mark the row as unserved; the rule below never calls them.
void UnsupportedGet(QdExecContext *ctx, void *reference, void *r_value) {
  ctx->throwError(kErrorCannotGetGlobal);
}
void UnsupportedSet(QdExecContext *ctx, void *reference, const void *value) {
  ctx->throwError(kErrorCannotSetGlobal);
}
const QdPropertyGetter kUnsupportedGet = UnsupportedGet;
const QdPropertySetter kUnsupportedSet = UnsupportedSet;

const QdExecEnumEntry kPrinterFeaturesEntries[] = {
    {"collate", 0, 0}, {"copies", 1, 0}, {"color", 2, 0}, {"duplex", 3, 0}};
const QdExecEnumTypeInfo kPrinterFeaturesType = {"Printing.PrinterFeatures", 4,
                                                 kPrinterFeaturesEntries};
const QdExecEnumEntry kPrinterOrientationEntries[] = {{"portrait", 0, 0},
                                                      {"reverse portrait", 1, 0},
                                                      {"landscape", 2, 0},
                                                      {"reverse landscape", 3, 0}};
const QdExecEnumTypeInfo kPrinterOrientationType = {"Printing.PrinterOrientation", 4,
                                                    kPrinterOrientationEntries};
const QdExecEnumEntry kPrintJobDuplexEntries[] = {
    {"none", 0, 0}, {"short edge", 1, 0}, {"long edge", 2, 0}};
const QdExecEnumTypeInfo kPrintJobDuplexType = {"Printing.PrintJobDuplex", 3,
                                                kPrintJobDuplexEntries};
const QdExecEnumEntry kErrorModeEntries[] = {
    {"", 0, 1}, {"quiet", 1, 0}, {"stderr", 3, 0}, {"inline", 2, 0}, {"debugger", 4, 1}};
const QdExecEnumTypeInfo kErrorModeType = {"Server.ErrorMode", 5, kErrorModeEntries};
const QdExecEnumEntry kOutputLineEndingsEntries[] = {{"lf", 0, 0}, {"cr", 1, 0}, {"crlf", 2, 0}};
const QdExecEnumTypeInfo kOutputLineEndingsType = {"Server.OutputLineEndings", 3,
                                                   kOutputLineEndingsEntries};
const QdExecEnumEntry kOutputTextEncodingEntries[] = {
    {"windows-1252", 0, 0}, {"windows", 0, 0}, {"macintosh", 1, 0}, {"macroman", 1, 0},
    {"mac", 1, 0},          {"iso-8859-1", 2, 0}, {"linux", 2, 0},   {"utf-8", 3, 0},
    {"utf8", 3, 0},         {"native", 0, 0}};
const QdExecEnumTypeInfo kOutputTextEncodingType = {"Server.OutputTextEncoding", 10,
                                                    kOutputTextEncodingEntries};
const QdExecEnumEntry kLookAndFeelEntries[] = {
    {"Appearance Manager", 1, 0}, {"Motif", 2, 0}, {"Macintosh", 4, 0}, {"Windows 95", 5, 0}};
const QdExecEnumTypeInfo kLookAndFeelType = {"Interface.LookAndFeel", 4, kLookAndFeelEntries};
// Process types and selection modes are two records that bear one name.
const QdExecEnumEntry kProcessTypeEntries[] = {{"background", 0, 0}, {"foreground", 1, 0}};
const QdExecEnumTypeInfo kProcessTypeType = {"Interface.ProcessType", 2, kProcessTypeEntries};
const QdExecEnumEntry kSelectionModeEntries[] = {{"surround", 0, 0}, {"intersect", 1, 0}};
const QdExecEnumTypeInfo kSelectionModeType = {"Interface.ProcessType", 2, kSelectionModeEntries};
const QdExecEnumEntry kPlayDestinationEntries[] = {{"external", 0, 0}, {"internal", 1, 0}};
const QdExecEnumTypeInfo kPlayDestinationType = {"Interface.PlayDestination", 2,
                                                 kPlayDestinationEntries};
const QdExecEnumEntry kPaintCompressionEntries[] = {
    {"png", 7, 0}, {"jpeg", 5, 0}, {"gif", 4, 0}, {"rle", 6, 0}};
const QdExecEnumTypeInfo kPaintCompressionType = {"Interface.PaintCompression", 4,
                                                  kPaintCompressionEntries};
const QdExecEnumEntry kDragActionEntries[] = {
    {"none", 0, 0}, {"move", 1, 0}, {"copy", 2, 0}, {"link", 4, 0}};
const QdExecEnumTypeInfo kDragActionType = {"Pasteboard.DragAction", 4, kDragActionEntries};
const QdExecEnumEntry kAllowableDragActionsEntries[] = {
    {"move", 0, 0}, {"copy", 1, 0}, {"link", 2, 0}};
const QdExecEnumTypeInfo kAllowableDragActionsType = {"Pasteboard.AllowableDragActions", 3,
                                                      kAllowableDragActionsEntries};
const QdExecEnumEntry kSecurityCategoriesEntries[] = {
    {"disk", 0, 0},          {"network", 1, 0},     {"process", 2, 0},
    {"registryRead", 3, 0},  {"registryWrite", 4, 0}, {"printing", 5, 0},
    {"privacy", 6, 0},       {"applescript", 7, 0}, {"doalternate", 8, 0},
    {"external", 9, 0},      {"extension", 10, 0}};
const QdExecEnumTypeInfo kSecurityCategoriesType = {"Engine.SecurityCategories", 11,
                                                    kSecurityCategoriesEntries};

// The rows' workers are filled in at start-up by the library that owns each property.
QdPropertyInfo Settable(QdPropertyId id, QdPropertyType type) {
  return {id, 0, type, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0};
}
QdPropertyInfo ReadOnly(QdPropertyId id, QdPropertyType type) {
  return {id, 0, type, nullptr, kUnsupportedGet, nullptr, 0, 0, 0};
}

// Filled only at start-up, before any script runs.
QdPropertyInfo sRows[] = {
    Settable(kQdPropertyIdCasesensitive, kQdPropertyTypeBool),
    Settable(kQdPropertyIdFormsensitive, kQdPropertyTypeBool),
    Settable(kQdPropertyIdConvertoctals, kQdPropertyTypeBool),
    Settable(kQdPropertyIdWholematches, kQdPropertyTypeBool),
    Settable(kQdPropertyIdUsesystemdate, kQdPropertyTypeBool),
    Settable(kQdPropertyIdUseunicode, kQdPropertyTypeBool),
    Settable(kQdPropertyIdAllowinterrupts, kQdPropertyTypeBool),
    Settable(kQdPropertyIdExplicitvariables, kQdPropertyTypeBool),
    Settable(kQdPropertyIdPreservevariables, kQdPropertyTypeBool),
    Settable(kQdPropertyIdSecuremode, kQdPropertyTypeBool),
    Settable(kQdPropertyIdCenturycutoff, kQdPropertyTypeInt16),
    Settable(kQdPropertyIdItemdelimiter, kQdPropertyTypeString),
    Settable(kQdPropertyIdColumndelimiter, kQdPropertyTypeString),
    Settable(kQdPropertyIdRowdelimiter, kQdPropertyTypeString),
    Settable(kQdPropertyIdLinedelimiter, kQdPropertyTypeString),
    Settable(kQdPropertyIdNumberformat, kQdPropertyTypeCustom),
    ReadOnly(kQdPropertyIdScriptexecutionerrors, kQdPropertyTypeString),
    ReadOnly(kQdPropertyIdScriptparsingerrors, kQdPropertyTypeString),
    ReadOnly(kQdPropertyIdAddress, kQdPropertyTypeString),
    ReadOnly(kQdPropertyIdStacksinuse, kQdPropertyTypeString),
    {kQdPropertyIdQuvlibrarymapping, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet,
     kUnsupportedSet, 0, 1, 0},
    {kQdPropertyIdStacklimit, 0, kQdPropertyTypeUInt32, nullptr, kUnsupportedGet, kUnsupportedSet,
     1, 0, 0},
    Settable(kQdPropertyIdRecursionlimit, kQdPropertyTypeUInt32),
    {kQdPropertyIdStacklimit, 1, kQdPropertyTypeUInt32, nullptr, kUnsupportedGet, nullptr, 1, 0, 0},
    {kQdPropertyIdSecuritycategories, 0, kQdPropertyTypeSet, &kSecurityCategoriesType,
     kUnsupportedGet, nullptr, 0, 0, 0},
    {kQdPropertyIdSecuritypermissions, 0, kQdPropertyTypeSet, &kSecurityCategoriesType,
     kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    ReadOnly(kQdPropertyIdLoadedextensions, kQdPropertyTypeProperListOfLines),
    Settable(kQdPropertyIdQuvruntimebehaviour, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdScripttextsize, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdDragdelta, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdPolysides, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdLinesize, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdPenwidth, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdPenheight, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdRoundheight, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdStartangle, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdArcangle, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdUserlevel, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdIdlerate, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdIdleticks, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdBlinkrate, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdRepeatrate, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdRepeatdelay, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdTypingrate, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdSyncrate, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdEffectrate, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdDoubleclickdelta, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdDoubleclickinterval, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdTooltipdelay, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdExtendkey, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdJpegquality, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdSoundchannel, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdMultispace, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdGridsize, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdSlices, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdMovespeed, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdDragspeed, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdHcimportstat, kQdPropertyTypeString),
    Settable(kQdPropertyIdScripttextfont, kQdPropertyTypeString),
    Settable(kQdPropertyIdStackfiletype, kQdPropertyTypeString),
    Settable(kQdPropertyIdIconmenu, kQdPropertyTypeString),
    Settable(kQdPropertyIdStatusicontooltip, kQdPropertyTypeString),
    Settable(kQdPropertyIdStatusiconmenu, kQdPropertyTypeString),
    Settable(kQdPropertyIdStackfiles, kQdPropertyTypeString),
    Settable(kQdPropertyIdMenubar, kQdPropertyTypeString),
    Settable(kQdPropertyIdBuffermode, kQdPropertyTypeString),
    Settable(kQdPropertyIdDefaultstack, kQdPropertyTypeString),
    Settable(kQdPropertyIdColormap, kQdPropertyTypeString),
    Settable(kQdPropertyIdVideoclipplayer, kQdPropertyTypeString),
    Settable(kQdPropertyIdBeepsound, kQdPropertyTypeString),
    Settable(kQdPropertyIdTool, kQdPropertyTypeString),
    ReadOnly(kQdPropertyIdRecentcards, kQdPropertyTypeString),
    ReadOnly(kQdPropertyIdRecentnames, kQdPropertyTypeString),
    Settable(kQdPropertyIdDialogdata, kQdPropertyTypeAny),
    Settable(kQdPropertyIdFillback, kQdPropertyTypeAny),
    Settable(kQdPropertyIdPenback, kQdPropertyTypeAny),
    Settable(kQdPropertyIdTextfont, kQdPropertyTypeAny),
    Settable(kQdPropertyIdTextheight, kQdPropertyTypeAny),
    Settable(kQdPropertyIdTextsize, kQdPropertyTypeAny),
    Settable(kQdPropertyIdTextstyle, kQdPropertyTypeAny),
    Settable(kQdPropertyIdPrinttextalign, kQdPropertyTypeAny),
    Settable(kQdPropertyIdPrinttextfont, kQdPropertyTypeAny),
    Settable(kQdPropertyIdPrinttextheight, kQdPropertyTypeAny),
    Settable(kQdPropertyIdPrinttextsize, kQdPropertyTypeAny),
    Settable(kQdPropertyIdPrinttextstyle, kQdPropertyTypeAny),
    ReadOnly(kQdPropertyIdTextalign, kQdPropertyTypeAny),
    Settable(kQdPropertyIdBufferhiddenimages, kQdPropertyTypeBool),
    Settable(kQdPropertyIdSystemfileselector, kQdPropertyTypeBool),
    Settable(kQdPropertyIdSystemcolorselector, kQdPropertyTypeBool),
    Settable(kQdPropertyIdSystemprintselector, kQdPropertyTypeBool),
    Settable(kQdPropertyIdAllowinlineinput, kQdPropertyTypeBool),
    Settable(kQdPropertyIdShowfill, kQdPropertyTypeBool),
    Settable(kQdPropertyIdRoundends, kQdPropertyTypeBool),
    Settable(kQdPropertyIdEditbackground, kQdPropertyTypeBool),
    Settable(kQdPropertyIdLockscreen, kQdPropertyTypeBool),
    Settable(kQdPropertyIdEditmenus, kQdPropertyTypeBool),
    Settable(kQdPropertyIdMultieffect, kQdPropertyTypeBool),
    Settable(kQdPropertyIdUsermodify, kQdPropertyTypeBool),
    Settable(kQdPropertyIdUnderlinelinks, kQdPropertyTypeBool),
    Settable(kQdPropertyIdSelectgroupedcontrols, kQdPropertyTypeBool),
    Settable(kQdPropertyIdShowinvisibles, kQdPropertyTypeBool),
    Settable(kQdPropertyIdLockcursor, kQdPropertyTypeBool),
    Settable(kQdPropertyIdLockerrordialogs, kQdPropertyTypeBool),
    Settable(kQdPropertyIdLockmenus, kQdPropertyTypeBool),
    Settable(kQdPropertyIdLockmessages, kQdPropertyTypeBool),
    Settable(kQdPropertyIdLockmoves, kQdPropertyTypeBool),
    Settable(kQdPropertyIdLockrecent, kQdPropertyTypeBool),
    Settable(kQdPropertyIdLongwindowtitles, kQdPropertyTypeBool),
    Settable(kQdPropertyIdBlindtyping, kQdPropertyTypeBool),
    Settable(kQdPropertyIdPowerkeys, kQdPropertyTypeBool),
    Settable(kQdPropertyIdTextarrows, kQdPropertyTypeBool),
    Settable(kQdPropertyIdScreennopixmaps, kQdPropertyTypeBool),
    Settable(kQdPropertyIdLowresolutiontimers, kQdPropertyTypeBool),
    Settable(kQdPropertyIdNavigationarrows, kQdPropertyTypeBool),
    Settable(kQdPropertyIdPointerfocus, kQdPropertyTypeBool),
    Settable(kQdPropertyIdEmacskeybindings, kQdPropertyTypeBool),
    Settable(kQdPropertyIdRaisemenus, kQdPropertyTypeBool),
    Settable(kQdPropertyIdActivatepalettes, kQdPropertyTypeBool),
    Settable(kQdPropertyIdHidepalettes, kQdPropertyTypeBool),
    Settable(kQdPropertyIdRaisepalettes, kQdPropertyTypeBool),
    Settable(kQdPropertyIdRaisewindows, kQdPropertyTypeBool),
    Settable(kQdPropertyIdHidebackdrop, kQdPropertyTypeBool),
    Settable(kQdPropertyIdDontusens, kQdPropertyTypeBool),
    Settable(kQdPropertyIdProportionalthumbs, kQdPropertyTypeBool),
    Settable(kQdPropertyIdScreensharedmemory, kQdPropertyTypeBool),
    Settable(kQdPropertyIdRelayergroupedcontrols, kQdPropertyTypeBool),
    Settable(kQdPropertyIdScreenvcsharedmemory, kQdPropertyTypeBool),
    Settable(kQdPropertyIdMultiple, kQdPropertyTypeBool),
    Settable(kQdPropertyIdCentered, kQdPropertyTypeBool),
    Settable(kQdPropertyIdGrid, kQdPropertyTypeBool),
    Settable(kQdPropertyIdUsepixelscaling, kQdPropertyTypeBool),
    Settable(kQdPropertyIdStatusicon, kQdPropertyTypeUInt32),
    Settable(kQdPropertyIdImagecachelimit, kQdPropertyTypeUInt32),
    Settable(kQdPropertyIdIcon, kQdPropertyTypeUInt32),
    Settable(kQdPropertyIdDefaultcursor, kQdPropertyTypeUInt32),
    Settable(kQdPropertyIdBrush, kQdPropertyTypeUInt32),
    Settable(kQdPropertyIdEraser, kQdPropertyTypeUInt32),
    Settable(kQdPropertyIdSpray, kQdPropertyTypeUInt32),
    ReadOnly(kQdPropertyIdImagecacheusage, kQdPropertyTypeUInt32),
    Settable(kQdPropertyIdCursor, kQdPropertyTypeOptionalUInt32),
    Settable(kQdPropertyIdBrushpattern, kQdPropertyTypeOptionalUInt16),
    Settable(kQdPropertyIdPenpattern, kQdPropertyTypeOptionalUInt16),
    Settable(kQdPropertyIdBeeploudness, kQdPropertyTypeInt16),
    Settable(kQdPropertyIdBeeppitch, kQdPropertyTypeInt16),
    Settable(kQdPropertyIdBeepduration, kQdPropertyTypeInt16),
    Settable(kQdPropertyIdScreengamma, kQdPropertyTypeDouble),
    Settable(kQdPropertyIdPixelscale, kQdPropertyTypeDouble),
    ReadOnly(kQdPropertyIdSystempixelscale, kQdPropertyTypeDouble),
    ReadOnly(kQdPropertyIdScreenpixelscale, kQdPropertyTypeDouble),
    ReadOnly(kQdPropertyIdScreenpixelscales, kQdPropertyTypeDoubleArray),
    Settable(kQdPropertyIdScreenmouseloc, kQdPropertyTypePoint),
    Settable(kQdPropertyIdWindowboundingrect, kQdPropertyTypeRectangle),
    Settable(kQdPropertyIdDefaultmenubar, kQdPropertyTypeName),
    Settable(kQdPropertyIdColordialogcolors, kQdPropertyTypeStringArray),
    Settable(kQdPropertyIdDashes, kQdPropertyTypeUIntArrayOfItems),
    {kQdPropertyIdLookandfeel, 0, kQdPropertyTypeEnum, &kLookAndFeelType, kUnsupportedGet,
     kUnsupportedSet, 0, 0, 0},
    {kQdPropertyIdProcesstype, 0, kQdPropertyTypeEnum, &kProcessTypeType, kUnsupportedGet,
     kUnsupportedSet, 0, 0, 0},
    {kQdPropertyIdSelectionmode, 0, kQdPropertyTypeEnum, &kSelectionModeType, kUnsupportedGet,
     kUnsupportedSet, 0, 0, 0},
    {kQdPropertyIdPaintcompression, 0, kQdPropertyTypeEnum, &kPaintCompressionType, kUnsupportedGet,
     kUnsupportedSet, 0, 0, 0},
    Settable(kQdPropertyIdBrushcolor, kQdPropertyTypeCustom),
    Settable(kQdPropertyIdPencolor, kQdPropertyTypeCustom),
    Settable(kQdPropertyIdAccentcolor, kQdPropertyTypeCustom),
    Settable(kQdPropertyIdHilitecolor, kQdPropertyTypeCustom),
    Settable(kQdPropertyIdLinkcolor, kQdPropertyTypeCustom),
    Settable(kQdPropertyIdLinkhilitecolor, kQdPropertyTypeCustom),
    Settable(kQdPropertyIdLinkvisitedcolor, kQdPropertyTypeCustom),
    Settable(kQdPropertyIdSelectionhandlecolor, kQdPropertyTypeCustom),
    Settable(kQdPropertyIdBackdrop, kQdPropertyTypeCustom),
    Settable(kQdPropertyIdStackfileversion, kQdPropertyTypeCustom),
    ReadOnly(kQdPropertyIdFontfilesinuse, kQdPropertyTypeStringArray),
    Settable(kQdPropertyIdUmask, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdFiletype, kQdPropertyTypeString),
    Settable(kQdPropertyIdSerialcontrolstring, kQdPropertyTypeString),
    Settable(kQdPropertyIdShellcommand, kQdPropertyTypeString),
    Settable(kQdPropertyIdFolder, kQdPropertyTypeString),
    ReadOnly(kQdPropertyIdEngine, kQdPropertyTypeString),
    ReadOnly(kQdPropertyIdHome, kQdPropertyTypeString),
    ReadOnly(kQdPropertyIdDocuments, kQdPropertyTypeString),
    ReadOnly(kQdPropertyIdDesktop, kQdPropertyTypeString),
    ReadOnly(kQdPropertyIdTemporary, kQdPropertyTypeString),
    Settable(kQdPropertyIdHideconsolewindows, kQdPropertyTypeBool),
    Settable(kQdPropertyIdRecordsamplesize, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdRecordchannels, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdPlayloudness, kQdPropertyTypeInt32),
    Settable(kQdPropertyIdQtidlerate, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdRecordrate, kQdPropertyTypeDouble),
    Settable(kQdPropertyIdRecordcompression, kQdPropertyTypeString),
    Settable(kQdPropertyIdRecordinput, kQdPropertyTypeString),
    Settable(kQdPropertyIdDontuseqt, kQdPropertyTypeBool),
    Settable(kQdPropertyIdDontuseqteffects, kQdPropertyTypeBool),
    Settable(kQdPropertyIdRecording, kQdPropertyTypeBool),
    {kQdPropertyIdPlaydestination, 0, kQdPropertyTypeEnum, &kPlayDestinationType, kUnsupportedGet,
     kUnsupportedSet, 0, 0, 0},
    Settable(kQdPropertyIdRecordformat, kQdPropertyTypeCustom),
    Settable(kQdPropertyIdTwelvehourtime, kQdPropertyTypeBool),
    Settable(kQdPropertyIdRandomseed, kQdPropertyTypeInt32),
    Settable(kQdPropertyIdSslcertificates, kQdPropertyTypeString),
    Settable(kQdPropertyIdAllowdatagrambroadcasts, kQdPropertyTypeBool),
    Settable(kQdPropertyIdFtpproxy, kQdPropertyTypeString),
    Settable(kQdPropertyIdHttpproxy, kQdPropertyTypeString),
    Settable(kQdPropertyIdHttpheaders, kQdPropertyTypeString),
    Settable(kQdPropertyIdDefaultnetworkinterface, kQdPropertyTypeString),
    ReadOnly(kQdPropertyIdUrlresponse, kQdPropertyTypeString),
    ReadOnly(kQdPropertyIdNetworkinterfaces, kQdPropertyTypeString),
    Settable(kQdPropertyIdSockettimeoutinterval, kQdPropertyTypeDouble),
    Settable(kQdPropertyIdAcceptdrop, kQdPropertyTypeBool),
    Settable(kQdPropertyIdDragimage, kQdPropertyTypeUInt32),
    Settable(kQdPropertyIdDragimageoffset, kQdPropertyTypeOptionalPoint),
    {kQdPropertyIdDragaction, 0, kQdPropertyTypeEnum, &kDragActionType, kUnsupportedGet,
     kUnsupportedSet, 0, 0, 0},
    {kQdPropertyIdAllowabledragactions, 0, kQdPropertyTypeSet, &kAllowableDragActionsType,
     kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {kQdPropertyIdClipboarddata, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet,
     0, 1, 0},
    {kQdPropertyIdDragdata, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 1,
     0},
    {kQdPropertyIdRawclipboarddata, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet,
     kUnsupportedSet, 0, 1, 0},
    {kQdPropertyIdRawdragdata, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0,
     1, 0},
    {kQdPropertyIdFullclipboarddata, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet,
     kUnsupportedSet, 0, 1, 0},
    {kQdPropertyIdFulldragdata, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0,
     1, 0},
    Settable(kQdPropertyIdClipboarddata, kQdPropertyTypeAny),
    Settable(kQdPropertyIdDragdata, kQdPropertyTypeAny),
    Settable(kQdPropertyIdRawclipboarddata, kQdPropertyTypeAny),
    Settable(kQdPropertyIdRawdragdata, kQdPropertyTypeAny),
    Settable(kQdPropertyIdFullclipboarddata, kQdPropertyTypeAny),
    Settable(kQdPropertyIdFulldragdata, kQdPropertyTypeAny),
    Settable(kQdPropertyIdPrintcollate, kQdPropertyTypeBool),
    Settable(kQdPropertyIdPrintcolors, kQdPropertyTypeBool),
    Settable(kQdPropertyIdPrintrowsfirst, kQdPropertyTypeBool),
    Settable(kQdPropertyIdPrintrotated, kQdPropertyTypeBool),
    Settable(kQdPropertyIdPrintcardborders, kQdPropertyTypeBool),
    Settable(kQdPropertyIdPrintcopies, kQdPropertyTypeInt16),
    ReadOnly(kQdPropertyIdPrintpagenumber, kQdPropertyTypeOptionalInt16),
    Settable(kQdPropertyIdPrintpaperscale, kQdPropertyTypeDouble),
    Settable(kQdPropertyIdPrintscale, kQdPropertyTypeDouble),
    Settable(kQdPropertyIdPrinttitle, kQdPropertyTypeString),
    Settable(kQdPropertyIdPrintername, kQdPropertyTypeString),
    Settable(kQdPropertyIdPrintfonttable, kQdPropertyTypeString),
    Settable(kQdPropertyIdPrintcommand, kQdPropertyTypeString),
    ReadOnly(kQdPropertyIdAvailableprinters, kQdPropertyTypeString),
    Settable(kQdPropertyIdPrintersettings, kQdPropertyTypeData),
    Settable(kQdPropertyIdPrintpapersize, kQdPropertyTypeInt32Pair),
    Settable(kQdPropertyIdPrintgutters, kQdPropertyTypeInt32Pair),
    Settable(kQdPropertyIdPrintmargins, kQdPropertyTypeInt16Quad),
    ReadOnly(kQdPropertyIdPrintpaperrectangle, kQdPropertyTypeRectangle),
    ReadOnly(kQdPropertyIdPrintrectangle, kQdPropertyTypeRectangle),
    {kQdPropertyIdPrintpaperorientation, 0, kQdPropertyTypeEnum, &kPrinterOrientationType,
     kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {kQdPropertyIdPrintduplex, 0, kQdPropertyTypeEnum, &kPrintJobDuplexType, kUnsupportedGet,
     kUnsupportedSet, 0, 0, 0},
    {kQdPropertyIdPrinterfeatures, 0, kQdPropertyTypeSet, &kPrinterFeaturesType, kUnsupportedGet,
     nullptr, 0, 0, 0},
    Settable(kQdPropertyIdPrinteroutput, kQdPropertyTypeCustom),
    Settable(kQdPropertyIdPrintranges, kQdPropertyTypeCustom),
    Settable(kQdPropertyIdSessionsavepath, kQdPropertyTypeString),
    Settable(kQdPropertyIdSessioncookiename, kQdPropertyTypeString),
    Settable(kQdPropertyIdSessionid, kQdPropertyTypeString),
    Settable(kQdPropertyIdSessionlifetime, kQdPropertyTypeUInt32),
    {kQdPropertyIdErrormode, 0, kQdPropertyTypeEnum, &kErrorModeType, kUnsupportedGet,
     kUnsupportedSet, 0, 0, 0},
    {kQdPropertyIdOutputlineendings, 0, kQdPropertyTypeEnum, &kOutputLineEndingsType,
     kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {kQdPropertyIdOutputtextencoding, 0, kQdPropertyTypeEnum, &kOutputTextEncodingType,
     kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    Settable(kQdPropertyIdTraceabort, kQdPropertyTypeBool),
    Settable(kQdPropertyIdTracereturn, kQdPropertyTypeBool),
    Settable(kQdPropertyIdMessagemessages, kQdPropertyTypeBool),
    Settable(kQdPropertyIdTracedelay, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdTraceuntil, kQdPropertyTypeUInt16),
    Settable(kQdPropertyIdTracestack, kQdPropertyTypeString),
    Settable(kQdPropertyIdDebugcontext, kQdPropertyTypeString),
    Settable(kQdPropertyIdBreakpoints, kQdPropertyTypeString),
    Settable(kQdPropertyIdWatchedvariables, kQdPropertyTypeString),
    Settable(kQdPropertyIdLogmessage, kQdPropertyTypeString),
    ReadOnly(kQdPropertyIdExecutioncontexts, kQdPropertyTypeString),
};

const char *const kRowNames[] = {
    "casesensitive",
    "formsensitive",
    "convertoctals",
    "wholematches",
    "usesystemdate",
    "useunicode",
    "allowinterrupts",
    "explicitvariables",
    "preservevariables",
    "securemode",
    "centurycutoff",
    "itemdelimiter",
    "columndelimiter",
    "rowdelimiter",
    "linedelimiter",
    "numberformat",
    "scriptexecutionerrors",
    "scriptparsingerrors",
    "address",
    "stacksinuse",
    "quvlibrarymapping",
    "stacklimit",
    "recursionlimit",
    "stacklimit",
    "securitycategories",
    "securitypermissions",
    "loadedextensions",
    "quvruntimebehaviour",
    "scripttextsize",
    "dragdelta",
    "polysides",
    "linesize",
    "penwidth",
    "penheight",
    "roundradius",
    "startangle",
    "arcangle",
    "userlevel",
    "idlerate",
    "idleticks",
    "blinkrate",
    "repeatrate",
    "repeatdelay",
    "typingrate",
    "syncrate",
    "effectrate",
    "doubleclickdelta",
    "doubleclickinterval",
    "tooltipdelay",
    "extendkey",
    "jpegquality",
    "soundchannel",
    "multispace",
    "gridsize",
    "slices",
    "movespeed",
    "dragspeed",
    "hcimportstat",
    "scripttextfont",
    "stackfiletype",
    "iconmenu",
    "statusicontooltip",
    "statusiconmenu",
    "stackfiles",
    "menubar",
    "buffermode",
    "defaultstack",
    "colormap",
    "videoclipplayer",
    "beepsound",
    "tool",
    "recentcards",
    "recentnames",
    "dialogdata",
    "fillback",
    "penback",
    "textfont",
    "textheight",
    "textsize",
    "textstyle",
    "printtextalign",
    "printtextfont",
    "printtextheight",
    "printtextsize",
    "printtextstyle",
    "textalign",
    "bufferhiddenimages",
    "systemfileselector",
    "systemcolorselector",
    "systemprintselector",
    "allowinlineinput",
    "filled",
    "roundends",
    "editbackground",
    "lockscreen",
    "editmenus",
    "multieffect",
    "usermodify",
    "underlinelinks",
    "selectgroupedcontrols",
    "showinvisibles",
    "lockcursor",
    "lockerrordialogs",
    "lockmenus",
    "lockmessages",
    "lockmoves",
    "lockrecent",
    "longwindowtitles",
    "blindtyping",
    "powerkeys",
    "textarrows",
    "screennopixmaps",
    "lowresolutiontimers",
    "navigationarrows",
    "pointerfocus",
    "emacskeybindings",
    "raisemenus",
    "activatepalettes",
    "hidepalettes",
    "raisepalettes",
    "raisewindows",
    "hidebackdrop",
    "dontusens",
    "proportionalthumbs",
    "screensharedmemory",
    "relayergroupedcontrols",
    "screenvcsharedmemory",
    "multiple",
    "centered",
    "grid",
    "usepixelscaling",
    "statusicon",
    "imagecachelimit",
    "icon",
    "defaultcursor",
    "brush",
    "eraser",
    "spray",
    "imagecacheusage",
    "cursor",
    "brushpattern",
    "penpattern",
    "beeploudness",
    "beeppitch",
    "beepduration",
    "screengamma",
    "pixelscale",
    "systempixelscale",
    "screenpixelscale",
    "screenpixelscales",
    "screenmouseloc",
    "windowboundingrect",
    "defaultmenubar",
    "colordialogcolors",
    "dashes",
    "lookandfeel",
    "processtype",
    "selectionmode",
    "paintcompression",
    "brushcolor",
    "pencolor",
    "accentcolor",
    "hilitecolor",
    "linkcolor",
    "linkhilitecolor",
    "linkvisitedcolor",
    "selectionhandlecolor",
    "backdrop",
    "stackfileversion",
    "fontfilesinuse",
    "umask",
    "filetype",
    "serialcontrolstring",
    "shellcommand",
    "defaultfolder",
    "engine",
    "home",
    "documents",
    "desktop",
    "temporary",
    "hideconsolewindows",
    "recordsamplesize",
    "recordchannels",
    "playloudness",
    "qtidlerate",
    "recordrate",
    "recordcompression",
    "recordinput",
    "dontuseqt",
    "dontuseqteffects",
    "recording",
    "playdestination",
    "recordformat",
    "twelvehourtime",
    "randomseed",
    "sslcertificates",
    "allowdatagrambroadcasts",
    "ftpproxy",
    "httpproxy",
    "httpheaders",
    "defaultnetworkinterface",
    "urlresponse",
    "networkinterfaces",
    "sockettimeoutinterval",
    "acceptdrop",
    "dragimage",
    "dragimageoffset",
    "dragaction",
    "allowabledragactions",
    "clipboarddata",
    "dragdata",
    "rawclipboarddata",
    "rawdragdata",
    "fullclipboarddata",
    "fulldragdata",
    "clipboarddata",
    "dragdata",
    "rawclipboarddata",
    "rawdragdata",
    "fullclipboarddata",
    "fulldragdata",
    "printcollate",
    "printcolors",
    "printrowsfirst",
    "printrotated",
    "printcardborders",
    "printcopies",
    "printpagenumber",
    "printpaperscale",
    "printscale",
    "printtitle",
    "printername",
    "printfonttable",
    "printcommand",
    "availableprinters",
    "printersettings",
    "printpapersize",
    "printgutters",
    "printmargins",
    "printpaperrectangle",
    "printrectangle",
    "printpaperorientation",
    "printduplex",
    "printerfeatures",
    "printeroutput",
    "printranges",
    "sessionsavepath",
    "sessioncookiename",
    "sessionid",
    "sessionlifetime",
    "errormode",
    "outputlineendings",
    "outputtextencoding",
    "traceabort",
    "tracereturn",
    "messagemessages",
    "tracedelay",
    "traceuntil",
    "tracestack",
    "debugcontext",
    "breakpoints",
    "watchedvariables",
    "logmessage",
    "executioncontexts",
};

constexpr uint32_t kRowCount = sizeof(sRows) / sizeof(sRows[0]);
static_assert(kRowCount == 264 && sizeof(kRowNames) / sizeof(kRowNames[0]) == kRowCount);

const QdPropertyTable kTable = {nullptr, kRowCount, sRows};

// The rows of each property id, chained in table order, so a look-up visits only the few rows
// (plain, effective, indexed) that share its id. Ids past the index are scanned for.
struct RowIndex {
  static constexpr uint16_t kNone = UINT16_MAX;
  static constexpr uint32_t kIdCount = 1024;
  uint16_t first[kIdCount];
  uint16_t next[kRowCount];

  RowIndex() {
    for (uint16_t &head : first) head = kNone;
    for (uint32_t i = kRowCount; i-- > 0;) {
      next[i] = kNone;
      if (sRows[i].property >= kIdCount) continue;
      next[i] = first[sRows[i].property];
      first[sRows[i].property] = uint16_t(i);
    }
  }
};

const RowIndex &GetRowIndex() {
  static const RowIndex index;
  return index;
}

bool RowMatches(const QdPropertyInfo &row, bool effective, bool indexed) {
  return (row.hasEffective == 0 || (row.effective != 0) == effective) &&
         (row.isArray != 0) == indexed;
}

QdPropertyInfo *FindRow(uint32_t property, bool effective, bool indexed) {
  if (property >= RowIndex::kIdCount) {
    for (QdPropertyInfo &row : sRows)
      if (row.property == property && RowMatches(row, effective, indexed)) return &row;
    return nullptr;
  }
  const RowIndex &index = GetRowIndex();
  for (uint16_t i = index.first[property]; i != RowIndex::kNone; i = index.next[i])
    if (RowMatches(sRows[i], effective, indexed)) return &sRows[i];
  return nullptr;
}

bool IsIndexed(QdNameRef index) {
  return index != nullptr && !QdNameIsEmpty(index);
}

}  // namespace

const QdPropertyTable *QdGlobalPropertyTableGet() {
  return &kTable;
}

const char *QdGlobalPropertyRowName(uint32_t i) {
  return i < kRowCount ? kRowNames[i] : nullptr;
}

const QdPropertyInfo *QdGlobalPropertyFindRow(uint32_t property, bool effective, bool indexed) {
  return FindRow(property, effective, indexed);
}

bool QdGlobalPropertyInstall(uint32_t property, bool effective, bool indexed,
                             QdPropertyGetter getter, QdPropertySetter setter,
                             const void *typeInfo) {
  QdPropertyInfo *row = FindRow(property, effective, indexed);
  if (row == nullptr) return false;
  row->getter = getter;
  if (row->setter != nullptr) row->setter = setter;
  if (row->typeInfo == nullptr) row->typeInfo = typeInfo;
  return true;
}

bool QdGlobalPropertyInstallWorkers(const QdGlobalPropertyWorkers *rows, uint32_t count) {
  bool all = true;
  for (uint32_t i = 0; i < count; ++i)
    all = QdGlobalPropertyInstall(rows[i].property, rows[i].effective, rows[i].indexed,
                                  rows[i].getter, rows[i].setter, nullptr) &&
          all;
  return all;
}

bool QdGlobalPropertyInstallType(uint32_t property, const void *typeInfo) {
  bool found = false;
  for (QdPropertyInfo &row : sRows) {
    if (row.property != property) continue;
    found = true;
    if (row.typeInfo == nullptr) row.typeInfo = typeInfo;
  }
  return found;
}

bool QdGlobalPropertyIsServed(const QdPropertyInfo *row) {
  return row->getter != kUnsupportedGet;
}

void QdGlobalPropertyFetch(QdExecContext *ctx, uint32_t property, bool effective, QdNameRef index,
                           QdExecValue *r_value) {
  bool indexed = IsIndexed(index);
  const QdPropertyInfo *row = FindRow(property, effective, indexed);
  if (row == nullptr || row->getter == nullptr || !QdGlobalPropertyIsServed(row)) {
    ctx->throwError(kErrorCannotGetGlobal);
    return;
  }
  QdExecFetchProperty(ctx, row, indexed ? (void *)index : nullptr, r_value);
}

void QdGlobalPropertyStore(QdExecContext *ctx, uint32_t property, bool effective, QdNameRef index,
                           const QdExecValue &value) {
  bool indexed = IsIndexed(index);
  const QdPropertyInfo *row = FindRow(property, effective, indexed);
  if (row == nullptr || row->setter == nullptr || row->setter == kUnsupportedSet) {
    ctx->throwError(kErrorCannotSetGlobal);
    return;
  }
  QdExecStoreProperty(ctx, row, indexed ? (void *)index : nullptr, value);
}
