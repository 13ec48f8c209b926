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

// Filled only at start-up, before any script runs.
QdPropertyInfo sRows[] = {
    {9, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {10, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {12, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {18, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {19, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {20, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {135, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {136, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {137, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {145, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {11, 0, kQdPropertyTypeInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {13, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {14, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {16, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {15, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {17, 0, kQdPropertyTypeCustom, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {208, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {209, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {213, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {214, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {746, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 1, 0},
    {623, 0, kQdPropertyTypeUInt32, nullptr, kUnsupportedGet, kUnsupportedSet, 1, 0, 0},
    {50, 0, kQdPropertyTypeUInt32, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {623, 1, kQdPropertyTypeUInt32, nullptr, kUnsupportedGet, nullptr, 1, 0, 0},
    {622, 0, kQdPropertyTypeSet, &kSecurityCategoriesType, kUnsupportedGet, nullptr, 0, 0, 0},
    {621, 0, kQdPropertyTypeSet, &kSecurityCategoriesType, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {735, 0, kQdPropertyTypeProperListOfLines, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {618, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {126, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {119, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {293, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {286, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {151, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {152, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {527, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {525, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {526, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {312, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {46, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {47, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {49, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {51, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {52, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {53, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {54, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {55, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {60, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {59, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {368, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {66, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {164, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {168, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {288, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {285, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {294, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {24, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {23, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {124, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {125, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {142, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {198, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {201, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {200, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {27, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {369, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {131, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {26, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {67, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {78, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {40, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {147, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {330, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {331, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {115, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {280, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {291, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {298, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {299, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {300, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {661, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {110, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {111, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {112, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {113, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {114, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {297, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {132, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {138, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {139, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {140, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {191, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {283, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {296, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {25, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {35, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {148, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {134, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {318, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {177, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {170, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {159, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {29, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {30, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {31, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {32, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {33, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {34, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {61, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {62, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {63, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {65, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {68, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {70, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {64, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {69, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {167, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {71, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {72, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {73, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {74, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {195, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {193, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {56, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {75, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {76, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {169, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {77, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {287, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {281, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {284, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {641, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {199, 0, kQdPropertyTypeUInt32, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {211, 0, kQdPropertyTypeUInt32, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {474, 0, kQdPropertyTypeUInt32, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {22, 0, kQdPropertyTypeUInt32, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {277, 0, kQdPropertyTypeUInt32, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {282, 0, kQdPropertyTypeUInt32, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {295, 0, kQdPropertyTypeUInt32, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {212, 0, kQdPropertyTypeUInt32, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {21, 0, kQdPropertyTypeOptionalUInt32, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {279, 0, kQdPropertyTypeOptionalUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {290, 0, kQdPropertyTypeOptionalUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {37, 0, kQdPropertyTypeInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {38, 0, kQdPropertyTypeInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {39, 0, kQdPropertyTypeInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {129, 0, kQdPropertyTypeDouble, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {639, 0, kQdPropertyTypeDouble, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {640, 0, kQdPropertyTypeDouble, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {642, 0, kQdPropertyTypeDouble, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {643, 0, kQdPropertyTypeDoubleArray, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {128, 0, kQdPropertyTypePoint, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {173, 0, kQdPropertyTypeRectangle, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {162, 0, kQdPropertyTypeName, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {638, 0, kQdPropertyTypeStringArray, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {533, 0, kQdPropertyTypeUIntArrayOfItems, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {127, 0, kQdPropertyTypeEnum, &kLookAndFeelType, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {196, 0, kQdPropertyTypeEnum, &kProcessTypeType, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {172, 0, kQdPropertyTypeEnum, &kSelectionModeType, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {166, 0, kQdPropertyTypeEnum, &kPaintCompressionType, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {278, 0, kQdPropertyTypeCustom, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {289, 0, kQdPropertyTypeCustom, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {163, 0, kQdPropertyTypeCustom, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {241, 0, kQdPropertyTypeCustom, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {174, 0, kQdPropertyTypeCustom, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {175, 0, kQdPropertyTypeCustom, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {176, 0, kQdPropertyTypeCustom, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {171, 0, kQdPropertyTypeCustom, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {133, 0, kQdPropertyTypeCustom, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {143, 0, kQdPropertyTypeCustom, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {216, 0, kQdPropertyTypeStringArray, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {130, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {141, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {146, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {84, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {43, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {625, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {629, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {627, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {628, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {626, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {155, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {181, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {180, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {41, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {194, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {179, 0, kQdPropertyTypeDouble, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {182, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {184, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {57, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {58, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {178, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {42, 0, kQdPropertyTypeEnum, &kPlayDestinationType, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {183, 0, kQdPropertyTypeCustom, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {44, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {161, 0, kQdPropertyTypeInt32, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {192, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {633, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {156, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {158, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {157, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {210, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {619, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {215, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {160, 0, kQdPropertyTypeDouble, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {116, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {121, 0, kQdPropertyTypeUInt32, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {122, 0, kQdPropertyTypeOptionalPoint, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {120, 0, kQdPropertyTypeEnum, &kDragActionType, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {117, 0, kQdPropertyTypeSet, &kAllowableDragActionsType, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {123, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 1, 0},
    {118, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 1, 0},
    {736, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 1, 0},
    {737, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 1, 0},
    {738, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 1, 0},
    {739, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 1, 0},
    {123, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {118, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {736, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {737, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {738, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {739, 0, kQdPropertyTypeAny, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {106, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {104, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {92, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {91, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {88, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {105, 0, kQdPropertyTypeInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {109, 0, kQdPropertyTypeOptionalInt16, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {101, 0, kQdPropertyTypeDouble, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {93, 0, kQdPropertyTypeDouble, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {103, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {94, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {87, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {86, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {85, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {95, 0, kQdPropertyTypeData, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {99, 0, kQdPropertyTypeInt32Pair, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {89, 0, kQdPropertyTypeInt32Pair, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {90, 0, kQdPropertyTypeInt16Quad, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {102, 0, kQdPropertyTypeRectangle, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {98, 0, kQdPropertyTypeRectangle, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
    {100, 0, kQdPropertyTypeEnum, &kPrinterOrientationType, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {107, 0, kQdPropertyTypeEnum, &kPrintJobDuplexType, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {97, 0, kQdPropertyTypeSet, &kPrinterFeaturesType, kUnsupportedGet, nullptr, 0, 0, 0},
    {96, 0, kQdPropertyTypeCustom, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {108, 0, kQdPropertyTypeCustom, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {204, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {206, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {207, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {205, 0, kQdPropertyTypeUInt32, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {197, 0, kQdPropertyTypeEnum, &kErrorModeType, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {203, 0, kQdPropertyTypeEnum, &kOutputLineEndingsType, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {202, 0, kQdPropertyTypeEnum, &kOutputTextEncodingType, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {79, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {81, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {188, 0, kQdPropertyTypeBool, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {80, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {83, 0, kQdPropertyTypeUInt16, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {82, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {186, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {185, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {189, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {190, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, kUnsupportedSet, 0, 0, 0},
    {187, 0, kQdPropertyTypeString, nullptr, kUnsupportedGet, nullptr, 0, 0, 0},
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

QdPropertyInfo *FindRow(uint32_t property, bool effective, bool indexed) {
  for (QdPropertyInfo &row : sRows)
    if (row.property == property && (row.hasEffective == 0 || (row.effective != 0) == effective) &&
        (row.isArray != 0) == indexed)
      return &row;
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
