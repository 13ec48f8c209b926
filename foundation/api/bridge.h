// The Objective-C and Java bridge values. Neither runtime exists on this platform: the value
// types are real, so code can create, compare and pass their values, while every operation
// that would need a runtime gives a fixed stand-by answer. The one real operation is the check
// of a Java binding signature against a handler type.
#pragma once

#include "foundation/api/base.h"

QD_EXTERN_C_BEGIN

// Objective-C. The object type is the named custom type "com.zortavel.objc.ObjcObject"; the
// three id types are named foreign pointer types that bridge to it.
QD_EXPORT extern QdTypeInfoRef kQdObjcObjectTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdObjcIdTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdObjcRetainedIdTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdObjcAutoreleasedIdTypeInfo;

QD_EXPORT QdTypeInfoRef QdObjcObjectTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdObjcIdTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdObjcRetainedIdTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdObjcAutoreleasedIdTypeInfo(void);

// Without a runtime the given id is not kept: every object value stores a null id.
QD_EXPORT bool QdObjcObjectCreateWithId(void *object_id, QdValueRef *r_object);
QD_EXPORT bool QdObjcObjectCreateWithRetainedId(void *object_id, QdValueRef *r_object);
QD_EXPORT bool QdObjcObjectCreateWithAutoreleasedId(void *object_id, QdValueRef *r_object);
QD_EXPORT void *QdObjcObjectGetId(QdValueRef object);
QD_EXPORT void *QdObjcObjectGetRetainedId(QdValueRef object);
QD_EXPORT void *QdObjcObjectGetAutoreleasedId(QdValueRef object);

// Delegates cannot be made without a runtime: each answers false and creates nothing.
QD_EXPORT bool QdObjcCreateDelegate(QdStringRef protocol_name, QdArrayRef handlers,
                                    QdValueRef *r_delegate);
QD_EXPORT bool QdObjcCreateDelegateWithContext(QdStringRef protocol_name, QdArrayRef handlers,
                                               QdValueRef context, QdValueRef *r_delegate);
QD_EXPORT bool QdObjcCreateInformalDelegate(QdProperListRef foreign_handlers, QdArrayRef handlers,
                                            QdValueRef *r_delegate);
QD_EXPORT bool QdObjcCreateInformalDelegateWithContext(QdProperListRef foreign_handlers,
                                                       QdArrayRef handlers, QdValueRef context,
                                                       QdValueRef *r_delegate);

// A new object value with a null id, or null when memory runs out.
QD_EXPORT QdValueRef QdObjcObjectCreateActionProxy(QdHandlerRef handler, QdValueRef context);
QD_EXPORT void *QdObjcObjectGetActionProxySelector(void);

QD_EXPORT bool QdObjcInitialize(void);
QD_EXPORT void QdObjcFinalize(void);

// Java. The object type "com.zortavel.java.JavaObject" exists only once the extension
// language's Java library has asked for it through QdJavaCreateJavaObjectTypeInfo.
QD_EXPORT extern QdTypeInfoRef kQdJavaObjectTypeInfo;

// How a bound Java method is called; the kind decides which handler parameters and which
// return type the binding signature is checked against.
typedef uint32_t QdJavaCallKind;
enum {
  kQdJavaCallKindInstance = 0,
  kQdJavaCallKindStatic = 1,
  kQdJavaCallKindNonVirtual = 2,
  kQdJavaCallKindConstructor = 3,
  kQdJavaCallKindInterface = 4,
  kQdJavaCallKindGetField = 5,
  kQdJavaCallKindSetField = 6,
  kQdJavaCallKindStaticGetField = 7,
  kQdJavaCallKindStaticSetField = 8,
};

QD_EXPORT bool QdJavaVMInitialize(void);
QD_EXPORT void QdJavaVMFinalize(void);
QD_EXPORT bool QdJavaCreateJavaObjectTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdJavaGetObjectTypeInfo(void);
QD_EXPORT bool QdJavaObjectCreate(void *object, QdValueRef *r_object);
QD_EXPORT void *QdJavaObjectGetObject(QdValueRef object);

// True when the handler type matches the binding's argument signature ("(IJ)") and return
// signature ("V") for the call kind; otherwise throws the binding signature error.
QD_EXPORT bool QdJavaCheckSignature(QdTypeInfoRef handler_type, QdStringRef arguments,
                                    QdStringRef return_type, QdJavaCallKind call_kind);

// These need a Java machine: once it is marked initialised they answer false with no error,
// before that they throw the "not supported" error.
QD_EXPORT bool QdJavaCallJNIMethod(QdStringRef class_name, void *method_id,
                                   QdJavaCallKind call_kind, void *r_return_value, void **arguments,
                                   uint32_t argument_count);
QD_EXPORT bool QdJavaGetJObjectClassName(QdValueRef object, QdStringRef *r_class_name);
QD_EXPORT bool QdJavaConvertJStringToStringRef(QdValueRef java_string, QdStringRef *r_string);
QD_EXPORT bool QdJavaConvertStringRefToJString(QdStringRef string, QdValueRef *r_java_string);
QD_EXPORT bool QdJavaConvertJByteArrayToDataRef(QdValueRef byte_array, QdDataRef *r_data);
QD_EXPORT bool QdJavaConvertDataRefToJByteArray(QdDataRef data, QdValueRef *r_byte_array);
// Null; before the machine is marked initialised it also throws the "not supported" error.
QD_EXPORT void *QdJavaGetMethodId(QdStringRef class_name, QdStringRef method_name,
                                  QdStringRef arguments, QdStringRef return_type,
                                  QdJavaCallKind call_kind);

QD_EXPORT bool QdJavaInitialize(void);
QD_EXPORT void QdJavaFinalize(void);

QD_EXTERN_C_END
