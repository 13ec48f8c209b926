// Foreign handler binding: the binding-string grammar of C, Objective-C and Java bindings, the
// per-module cache of opened libraries, and binding a foreign handler definition to a builtin
// shim, a C function or a Java method, once, the first time it is needed.
#pragma once

#include "foundation/api/system.h"
#include "vm/machine/module.h"

QD_EXTERN_C_BEGIN

typedef uint32_t QdScriptBindingLanguage;
enum {
  kQdScriptBindingLanguageUnknown = 0,
  kQdScriptBindingLanguageC = 1,
  kQdScriptBindingLanguageBuiltin = 2,
  kQdScriptBindingLanguageObjc = 3,
  kQdScriptBindingLanguageJava = 4,
};

// A parsed binding string; the strings are owned (null where the language has none).
typedef struct QdScriptBinding {
  QdScriptBindingLanguage language;
  uint32_t thread_affinity;  // 1 for "ui"
  QdStringRef library;       // C and Objective-C
  QdStringRef function;      // C
  uint32_t calling_convention;
  QdStringRef class_name;  // Objective-C and Java
  QdStringRef method;      // Objective-C selector, Java method or field name
  bool is_class_method;
  QdStringRef arguments;  // Java signatures
  QdStringRef return_type;
  uint32_t call_kind;
} QdScriptBinding;

// Divides the text at the first character: with text after it, the prefix is what came before
// and the text becomes what follows; otherwise the prefix is empty and the text keeps what came
// before the character (all of it when there is none). Both are new references.
QD_EXPORT bool QdScriptSplitPrefixAtChar(QdStringRef *x_text, uint32_t character,
                                         QdStringRef *r_prefix);
QD_EXPORT bool QdScriptSplitJavaSignature(QdStringRef text, QdStringRef *r_name,
                                          QdStringRef *r_arguments, QdStringRef *r_return);
// The Java call kind of a field prefix, method name and kind word, or -1 for an unknown word.
QD_EXPORT int32_t QdScriptJavaCallKindFromString(QdStringRef field_prefix, QdStringRef method,
                                                 QdStringRef kind_word);
QD_EXPORT bool QdScriptParseBindingString(QdStringRef binding, QdScriptBinding *r_binding);
QD_EXPORT void QdScriptFreeBinding(QdScriptBinding *binding);

// The library of the name: the executable for an empty name, else the module's cached one or
// a newly opened one (borrowed; the cache holds it until the module dies).
QD_EXPORT bool QdScriptModuleLoadLibrary(QdScriptModule *module, QdStringRef name,
                                         QdSLibraryRef *r_library);

// Binds the definition. With r_available (probing), a binding that cannot be made succeeds
// with false there and nothing pending; without it, that failure raises an error.
QD_EXPORT bool QdScriptBindForeignHandler(QdScriptInstance *instance,
                                          QdScriptForeignHandlerDefinition *definition,
                                          bool *r_available);
QD_EXPORT bool QdScriptInstanceTryBindForeignHandler(QdScriptInstance *instance,
                                                     QdScriptForeignHandlerDefinition *definition,
                                                     bool *r_available);
QD_EXPORT bool QdScriptInstanceEnsureForeignBinding(QdScriptInstance *instance,
                                                    QdScriptForeignHandlerDefinition *definition);

QD_EXTERN_C_END
