/* The interface an external library is compiled against: the entry points the engine looks up
 * in it, the rows that describe its commands and functions, and the tables of engine services
 * it is handed. Two interfaces exist. A library of the first (version 5) exports "getXtable"
 * and exchanges every value as a C string; a library of the named interface (version 7)
 * exports "QdExternalDescribe" and exchanges variable objects. Every layout here is fixed:
 * libraries built at any time against this header keep working. Plain C, no engine headers. */
#ifndef QUAVERLINE_EXTERNAL_H
#define QUAVERLINE_EXTERNAL_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QD_EXTERNAL_INTERFACE_V1 5
#define QD_EXTERNAL_INTERFACE_V2 7

/* A text with its length in bytes (or, for UTF-16, in code units). */
typedef struct QdExternalString {
  const char *buffer;
  uint32_t length;
} QdExternalString;

/* The elements of an array variable: keys[i] names values[i]. */
typedef struct QdExternalArray {
  uint32_t count;
  QdExternalString *values;
  char **keys;
} QdExternalArray;

/* ---- The first interface ------------------------------------------------------------------ */

/* A handler: the arguments (valid during the call only), a result string of the library's own
 * (handed back to its release function), and the pass and error flags. */
typedef void (*QdExternalV1Handler)(char **arguments, int32_t count, char **r_result,
                                    int32_t *r_pass, int32_t *r_error);

/* One row of the handler table; a row whose name is "" ends it. The first letter of the type
 * is 'C' (command) or 'F' (function); lower case means UTF-8 arguments and result, upper case
 * the engine's native 8-bit text (Windows-1252). */
typedef struct QdExternalV1Row {
  const char *name;
  const char *type;
  void *reserved1;
  QdExternalV1Handler handler;
  void *reserved2;
} QdExternalV1Row;

/* Every callback but 0 and 2 has this form; the status word is 0 on success, 1 on failure. */
typedef char *(*QdExternalV1Callback)(const void *first, const void *second, const void *third,
                                      int32_t *r_status);

/* The positions of the callback table (59 words, the last null). */
enum {
  kQdExternalV1SetIdleCallback = 0,
  kQdExternalV1SetIdleRate = 2,
  kQdExternalV1SendCardMessage = 3,
  kQdExternalV1SendCardMessageAgain = 4,
  kQdExternalV1EvaluateExpression = 5,
  kQdExternalV1GetGlobal = 6,
  kQdExternalV1SetGlobal = 7,
  kQdExternalV1GetFieldByName = 8,
  kQdExternalV1GetFieldByNumber = 9,
  kQdExternalV1GetFieldById = 10,
  kQdExternalV1SetFieldByName = 11,
  kQdExternalV1SetFieldByNumber = 12,
  kQdExternalV1SetFieldById = 13,
  kQdExternalV1ShowImageByName = 14,
  kQdExternalV1ShowImageByNumber = 15,
  kQdExternalV1ShowImageById = 16,
  kQdExternalV1GetVariable = 17,
  kQdExternalV1SetVariable = 18,
  kQdExternalV1GetVariableElement = 19,
  kQdExternalV1SetVariableElement = 20,
  kQdExternalV1GetArray = 21,
  kQdExternalV1SetArray = 22,
  kQdExternalV1AddRunloopAction = 23,
  kQdExternalV1RemoveRunloopAction = 24,
  kQdExternalV1RunloopWait = 25,
  kQdExternalV1StackToWindowRect = 26,
  kQdExternalV1WindowToStackRect = 27,
  kQdExternalV1SendCardMessageUTF8 = 28,
  kQdExternalV1EvaluateExpressionUTF8 = 29,
  kQdExternalV1GetGlobalUTF8 = 30,
  kQdExternalV1SetGlobalUTF8 = 31,
  kQdExternalV1GetFieldByNameUTF8 = 32,
  kQdExternalV1GetFieldByNumberUTF8 = 33,
  kQdExternalV1GetFieldByIdUTF8 = 34,
  kQdExternalV1SetFieldByNameUTF8 = 35,
  kQdExternalV1SetFieldByNumberUTF8 = 36,
  kQdExternalV1SetFieldByIdUTF8 = 37,
  kQdExternalV1ShowImageByNameUTF8 = 38,
  kQdExternalV1ShowImageByNumberUTF8 = 39,
  kQdExternalV1ShowImageByIdUTF8 = 40,
  kQdExternalV1GetVariableUTF8 = 41,
  kQdExternalV1SetVariableUTF8 = 42,
  kQdExternalV1GetVariableElementUTF8 = 43,
  kQdExternalV1GetVariableElementNativeFromUTF8 = 44,
  kQdExternalV1SetVariableElementUTF8 = 45,
  kQdExternalV1SetVariableElementNativeFromUTF8 = 46,
  kQdExternalV1GetArrayUTF8 = 47,
  kQdExternalV1GetArrayUTF8Keys = 48,
  kQdExternalV1SetArrayUTF8 = 49,
  kQdExternalV1SetArrayUTF8Keys = 50,
  kQdExternalV1LoadLibrary = 51,
  kQdExternalV1UnloadLibrary = 52,
  kQdExternalV1LookupSymbol = 53,
  kQdExternalV1GetDisplayHandle = 54,
  kQdExternalV1NativeToUTF8 = 55,
  kQdExternalV1UTF8ToNative = 56,
  kQdExternalV1LibraryPath = 57,
  kQdExternalV1CallbackCount = 59
};

/* The security table handed to "configureSecurity": six checks, then a null word; each
 * answers non-zero when the access is allowed. 0 and 3 disk, 1 and 4 a network host (native
 * text, UTF-8), 2 and 5 loading further libraries. */
typedef int32_t (*QdExternalV1SecurityCheck)(const char *host);
enum { kQdExternalV1SecurityCount = 7 };

/* The exports of a first-interface library. */
typedef void (*QdExternalV1SetVersion)(int32_t version);
typedef void (*QdExternalV1GetTable)(void **callbacks, void (*engine_free)(void *),
                                     const char **r_name, const QdExternalV1Row **r_rows,
                                     void (**r_release)(void *));
typedef void (*QdExternalV1ConfigureSecurity)(void **security);
typedef void (*QdExternalV1Shutdown)(void);

/* ---- The named interface ------------------------------------------------------------------ */

typedef struct QdExternalVariable *QdExternalVariableRef;
typedef struct QdExternalObject *QdExternalObjectRef;

enum {
  kQdExternalHandlerCommand = 1,
  kQdExternalHandlerFunction = 2
};

typedef bool (*QdExternalV2Handler)(QdExternalVariableRef *arguments, uint32_t count,
                                    QdExternalVariableRef result);

/* A handler row; a row of type 0 ends the array. */
typedef struct QdExternalV2HandlerRow {
  uint32_t type;
  uint32_t padding;
  const char *name;
  QdExternalV2Handler handler;
} QdExternalV2HandlerRow;

typedef struct QdExternalV2Descriptor {
  void *reserved;
  const char *name;
  const QdExternalV2HandlerRow *handlers;
} QdExternalV2Descriptor;

/* Options words: the value type in the low byte, then number format, base and key case. */
enum {
  kQdExternalTypeVariable = 0,
  kQdExternalTypeBoolean = 1,
  kQdExternalTypeInteger = 2,
  kQdExternalTypeCardinal = 3,
  kQdExternalTypeReal = 4,
  kQdExternalTypeNativeString = 5,
  kQdExternalTypeNativeCString = 6,
  kQdExternalTypeUTF8String = 7,
  kQdExternalTypeUTF8CString = 8,
  kQdExternalTypeUTF16String = 9,
  kQdExternalTypeUTF16CString = 10,
  kQdExternalTypeNativeChar = 22,
  kQdExternalTypeMask = 0x000000ff,
  kQdExternalNumberFormatMask = 0x0c000000,
  kQdExternalNumberFormatDecimal = 0x04000000,
  kQdExternalNumberFormatScientific = 0x08000000,
  kQdExternalNumberFormatCompact = 0x0c000000,
  kQdExternalBaseMask = 0x30000000,
  kQdExternalBaseOctal = 0x10000000,
  kQdExternalBaseDecimal = 0x20000000,
  kQdExternalCaseMask = 0xc0000000u,
  kQdExternalCaseSensitive = 0x40000000,
  kQdExternalCaseless = 0x80000000u
};

/* Status codes of the interface table's entries. */
enum {
  kQdExternalErrorNone = 0,
  kQdExternalErrorOutOfMemory = 1,
  kQdExternalErrorNotImplemented = 2,
  kQdExternalErrorNoVariable = 3,
  kQdExternalErrorNoValue = 4,
  kQdExternalErrorNoIterator = 5,
  kQdExternalErrorBadType = 8,
  kQdExternalErrorNotABoolean = 9,
  kQdExternalErrorNotANumber = 10,
  kQdExternalErrorNotAnInteger = 11,
  kQdExternalErrorNotAString = 12,
  kQdExternalErrorNotACString = 13,
  kQdExternalErrorNotAnArray = 14,
  kQdExternalErrorNumericOverflow = 16,
  kQdExternalErrorNotAnObject = 18,
  kQdExternalErrorInvalidVariableQuery = 19,
  kQdExternalErrorInvalidContextQuery = 20,
  kQdExternalErrorNoObject = 23,
  kQdExternalErrorNoObjectChunk = 24,
  kQdExternalErrorNoObjectMessage = 25,
  kQdExternalErrorNoObjectArguments = 26,
  kQdExternalErrorMalformedChunk = 27,
  kQdExternalErrorObjectDoesNotExist = 29,
  kQdExternalErrorNoDefaultStack = 30,
  kQdExternalErrorAborted = 32,
  kQdExternalErrorExited = 33,
  kQdExternalErrorNoPropertyName = 34,
  kQdExternalErrorNoPropertyValue = 35,
  kQdExternalErrorInvalidInterfaceQuery = 36
};

/* Main-thread request options (entry 0). */
enum {
  kQdExternalRunNoWait = 1,
  kQdExternalRunFlag = 2,
  kQdExternalRunUnsafe = 4,
  kQdExternalRunNow = 0x10,
  kQdExternalRunNowToo = 0x20
};

/* Variable queries (entry 5) and context queries (entries 1 and 30). */
enum {
  kQdExternalVariableIsTemporary = 1,
  kQdExternalVariableIsTransient = 2,
  kQdExternalVariableFormat = 3,
  kQdExternalVariableRetainCount = 4,
  kQdExternalVariableIsAnArray = 5,
  kQdExternalVariableIsASequence = 6,
  kQdExternalVariableIsEmpty = 7
};
enum {
  kQdExternalContextMe = 1,
  kQdExternalContextTarget = 2,
  kQdExternalContextResult = 3,
  kQdExternalContextIt = 4,
  kQdExternalContextCaseSensitive = 5,
  kQdExternalContextConvertOctals = 6,
  kQdExternalContextItemDelimiter = 8,
  kQdExternalContextLineDelimiter = 9,
  kQdExternalContextColumnDelimiter = 10,
  kQdExternalContextRowDelimiter = 11,
  kQdExternalContextDefaultStack = 12,
  kQdExternalContextDefaultCard = 13,
  kQdExternalContextWholeMatches = 14,
  kQdExternalContextUnicodeAware = 19
};

typedef void (*QdExternalRunCallback)(void *context);

/* The engine's services, version 7; entries are called by position. */
typedef struct QdExternalV2Interface {
  uint64_t version;
  uint32_t (*runOnMainThread)(QdExternalRunCallback callback, void *context, uint32_t options);
  uint32_t (*contextQueryLegacy)(uint32_t query, void *r_value);
  uint32_t (*variableCreate)(QdExternalVariableRef *r_variable);
  uint32_t (*variableRetain)(QdExternalVariableRef variable);
  uint32_t (*variableRelease)(QdExternalVariableRef variable);
  uint32_t (*variableQuery)(QdExternalVariableRef variable, uint32_t query, void *r_value);
  uint32_t (*variableClear)(QdExternalVariableRef variable);
  uint32_t (*variableExchange)(QdExternalVariableRef a, QdExternalVariableRef b);
  uint32_t (*variableStore)(QdExternalVariableRef variable, uint32_t options, const void *value);
  uint32_t (*variableFetch)(QdExternalVariableRef variable, uint32_t options, void *r_value);
  uint32_t (*variableAppend)(QdExternalVariableRef variable, uint32_t options, const void *value);
  uint32_t (*variablePrepend)(void);
  uint32_t (*variableEdit)(void);
  uint32_t (*variableCountElements)(QdExternalVariableRef variable, uint32_t *r_count);
  uint32_t (*variableIterate)(QdExternalVariableRef variable, uintptr_t *iterator,
                              uint32_t options, void *r_key, QdExternalVariableRef *r_element);
  uint32_t (*variableRemoveElement)(QdExternalVariableRef variable, uint32_t options,
                                    const void *key);
  uint32_t (*variableLookupElement)(QdExternalVariableRef variable, uint32_t options,
                                    const void *key, bool create,
                                    QdExternalVariableRef *r_element);
  uint32_t (*objectResolve)(const char *chunk, QdExternalObjectRef *r_object);
  uint32_t (*objectExists)(QdExternalObjectRef object, bool *r_exists);
  uint32_t (*objectRetain)(QdExternalObjectRef object);
  uint32_t (*objectRelease)(QdExternalObjectRef object);
  uint32_t (*objectDispatch)(QdExternalObjectRef object, uint32_t type, const char *message,
                             QdExternalVariableRef *arguments, uint32_t count,
                             uint32_t *r_status);
  uint32_t (*wait)(uint32_t options);
  uint32_t (*breakWait)(void);
  uint32_t (*objectGet)(QdExternalObjectRef object, uint32_t options, const char *name,
                        const char *key, QdExternalVariableRef value);
  uint32_t (*objectSet)(QdExternalObjectRef object, uint32_t options, const char *name,
                        const char *key, QdExternalVariableRef value);
  uint32_t (*interfaceQuery)(uint32_t query, double *r_value);
  uint32_t (*objectUpdate)(QdExternalObjectRef object, uint32_t options, const int32_t *rect);
  uint32_t (*contextEvaluate)(const char *expression, uint32_t options, void *unused,
                              uint32_t unused_count, QdExternalVariableRef result);
  uint32_t (*contextExecute)(const char *statements, uint32_t options, void *unused,
                             uint32_t unused_count);
  uint32_t (*contextQuery)(uint32_t query, uint32_t options, void *r_value);
} QdExternalV2Interface;

/* Results of objectDispatch. */
enum {
  kQdExternalDispatchHandled = 0,
  kQdExternalDispatchNotHandled = 1,
  kQdExternalDispatchPassed = 2,
  kQdExternalDispatchError = 3,
  kQdExternalDispatchExit = 4
};

typedef const QdExternalV2Descriptor *(*QdExternalV2Describe)(void);
typedef bool (*QdExternalV2Initialize)(const QdExternalV2Interface *interface);
typedef void (*QdExternalV2Finalize)(void);

#ifdef __cplusplus
}
#endif

#endif
