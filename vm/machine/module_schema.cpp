// The pickle schema of the module format: the module record, its dependency, export, import and
// position records, the six type record kinds and the ten definition kinds, in the order their
// fields are written. The module builder links this file too, so reader and writer agree.
#include <stddef.h>

#include "foundation/foundation.h"
#include "vm/machine/module.h"

namespace {

#define QD_FIELD(kind, type, field) \
  { kind, #field, offsetof(type, field), 0, nullptr }
#define QD_ARRAY(kind, type, field, count, nested) \
  { kind, #field, offsetof(type, field), offsetof(type, count), nested }

const QdPickleField kDependencyFields[] = {
    QD_FIELD(kQdPickleFieldKindName, QdScriptDependency, name),
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptDependency, version),
    {},
};
const QdPickleInfo kDependencyInfo = {sizeof(QdScriptDependency), kDependencyFields};

const QdPickleField kDefinedTypeFields[] = {
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptDefinedType, index),
    {},
};
const QdPickleInfo kDefinedTypeInfo = {sizeof(QdScriptDefinedType), kDefinedTypeFields};

const QdPickleField kForeignTypeFields[] = {
    QD_FIELD(kQdPickleFieldKindString, QdScriptForeignType, binding),
    {},
};
const QdPickleInfo kForeignTypeInfo = {sizeof(QdScriptForeignType), kForeignTypeFields};

const QdPickleField kOptionalTypeFields[] = {
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptOptionalType, type),
    {},
};
const QdPickleInfo kOptionalTypeInfo = {sizeof(QdScriptOptionalType), kOptionalTypeFields};

const QdPickleField kParameterFields[] = {
    QD_FIELD(kQdPickleFieldKindEnum, QdScriptHandlerTypeParameter, mode),
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptHandlerTypeParameter, type),
    {},
};
const QdPickleInfo kParameterInfo = {sizeof(QdScriptHandlerTypeParameter), kParameterFields};

const QdPickleField kHandlerTypeFields[] = {
    QD_ARRAY(kQdPickleFieldKindRecordArray, QdScriptHandlerType, parameters, parameter_count,
             &kParameterInfo),
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptHandlerType, return_type),
    QD_ARRAY(kQdPickleFieldKindNameArray, QdScriptHandlerType, parameter_names,
             parameter_name_count, nullptr),
    {},
};
const QdPickleInfo kHandlerTypeInfo = {sizeof(QdScriptHandlerType), kHandlerTypeFields};

const QdPickleField kRecordFieldFields[] = {
    QD_FIELD(kQdPickleFieldKindName, QdScriptRecordTypeField, name),
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptRecordTypeField, type),
    {},
};
const QdPickleInfo kRecordFieldInfo = {sizeof(QdScriptRecordTypeField), kRecordFieldFields};

const QdPickleField kRecordTypeFields[] = {
    QD_ARRAY(kQdPickleFieldKindRecordArray, QdScriptRecordType, fields, field_count,
             &kRecordFieldInfo),
    {},
};
const QdPickleInfo kRecordTypeInfo = {sizeof(QdScriptRecordType), kRecordTypeFields};

const QdPickleVariantCase kTypeCases[] = {
    {kQdScriptTypeKindDefined, &kDefinedTypeInfo},
    {kQdScriptTypeKindForeign, &kForeignTypeInfo},
    {kQdScriptTypeKindOptional, &kOptionalTypeInfo},
    {kQdScriptTypeKindHandler, &kHandlerTypeInfo},
    {kQdScriptTypeKindRecord, &kRecordTypeInfo},
    {kQdScriptTypeKindForeignHandler, &kHandlerTypeInfo},
    {-1, nullptr},
};
const QdPickleVariantInfo kTypeVariant = {offsetof(QdScriptType, kind), kTypeCases};

const QdPickleField kExportFields[] = {
    QD_FIELD(kQdPickleFieldKindName, QdScriptExportedDefinition, name),
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptExportedDefinition, index),
    {},
};
const QdPickleInfo kExportInfo = {sizeof(QdScriptExportedDefinition), kExportFields};

const QdPickleField kImportFields[] = {
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptImportedDefinition, module),
    QD_FIELD(kQdPickleFieldKindEnum, QdScriptImportedDefinition, kind),
    QD_FIELD(kQdPickleFieldKindName, QdScriptImportedDefinition, name),
    {},
};
const QdPickleInfo kImportInfo = {sizeof(QdScriptImportedDefinition), kImportFields};

const QdPickleField kExternalFields[] = {
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptExternalDefinition, index),
    {},
};
const QdPickleInfo kExternalInfo = {sizeof(QdScriptExternalDefinition), kExternalFields};

const QdPickleField kTypeDefinitionFields[] = {
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptTypeDefinition, type),
    {},
};
const QdPickleInfo kTypeDefinitionInfo = {sizeof(QdScriptTypeDefinition), kTypeDefinitionFields};

const QdPickleField kConstantFields[] = {
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptConstantDefinition, value),
    {},
};
const QdPickleInfo kConstantInfo = {sizeof(QdScriptConstantDefinition), kConstantFields};

const QdPickleField kVariableFields[] = {
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptVariableDefinition, type),
    {},
};
const QdPickleInfo kVariableInfo = {sizeof(QdScriptVariableDefinition), kVariableFields};

const QdPickleField kHandlerFields[] = {
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptHandlerDefinition, type),
    QD_ARRAY(kQdPickleFieldKindUIntArray, QdScriptHandlerDefinition, local_types, local_type_count,
             nullptr),
    QD_ARRAY(kQdPickleFieldKindNameArray, QdScriptHandlerDefinition, local_names, local_name_count,
             nullptr),
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptHandlerDefinition, start_address),
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptHandlerDefinition, finish_address),
    QD_FIELD(kQdPickleFieldKindEnum, QdScriptHandlerDefinition, attributes),
    {},
};
const QdPickleInfo kHandlerInfo = {sizeof(QdScriptHandlerDefinition), kHandlerFields};

const QdPickleField kForeignHandlerFields[] = {
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptForeignHandlerDefinition, type),
    QD_FIELD(kQdPickleFieldKindString, QdScriptForeignHandlerDefinition, binding),
    {},
};
const QdPickleInfo kForeignHandlerInfo = {sizeof(QdScriptForeignHandlerDefinition),
                                          kForeignHandlerFields};

const QdPickleField kPropertyFields[] = {
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptPropertyDefinition, getter),
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptPropertyDefinition, setter),
    {},
};
const QdPickleInfo kPropertyInfo = {sizeof(QdScriptPropertyDefinition), kPropertyFields};

const QdPickleField kEventFields[] = {
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptEventDefinition, type),
    {},
};
const QdPickleInfo kEventInfo = {sizeof(QdScriptEventDefinition), kEventFields};

const QdPickleField kSyntaxMethodFields[] = {
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptSyntaxMethod, handler),
    QD_ARRAY(kQdPickleFieldKindUIntArray, QdScriptSyntaxMethod, arguments, argument_count, nullptr),
    {},
};
const QdPickleInfo kSyntaxMethodInfo = {sizeof(QdScriptSyntaxMethod), kSyntaxMethodFields};

const QdPickleField kSyntaxFields[] = {
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptSyntaxDefinition, variable_count),
    QD_ARRAY(kQdPickleFieldKindRecordArray, QdScriptSyntaxDefinition, methods, method_count,
             &kSyntaxMethodInfo),
    {},
};
const QdPickleInfo kSyntaxInfo = {sizeof(QdScriptSyntaxDefinition), kSyntaxFields};

const QdPickleField kGroupFields[] = {
    QD_ARRAY(kQdPickleFieldKindUIntArray, QdScriptDefinitionGroupDefinition, handlers,
             handler_count, nullptr),
    {},
};
const QdPickleInfo kGroupInfo = {sizeof(QdScriptDefinitionGroupDefinition), kGroupFields};

const QdPickleVariantCase kDefinitionCases[] = {
    {kQdScriptDefinitionKindExternal, &kExternalInfo},
    {kQdScriptDefinitionKindType, &kTypeDefinitionInfo},
    {kQdScriptDefinitionKindConstant, &kConstantInfo},
    {kQdScriptDefinitionKindVariable, &kVariableInfo},
    {kQdScriptDefinitionKindHandler, &kHandlerInfo},
    {kQdScriptDefinitionKindForeignHandler, &kForeignHandlerInfo},
    {kQdScriptDefinitionKindProperty, &kPropertyInfo},
    {kQdScriptDefinitionKindEvent, &kEventInfo},
    {kQdScriptDefinitionKindSyntax, &kSyntaxInfo},
    {kQdScriptDefinitionKindDefinitionGroup, &kGroupInfo},
    {-1, nullptr},
};
const QdPickleVariantInfo kDefinitionVariant = {offsetof(QdScriptDefinition, kind),
                                                kDefinitionCases};

const QdPickleField kPositionFields[] = {
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptPosition, address),
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptPosition, file),
    QD_FIELD(kQdPickleFieldKindUInt, QdScriptPosition, line),
    {},
};
const QdPickleInfo kPositionInfo = {sizeof(QdScriptPosition), kPositionFields};

const QdPickleField kModuleFields[] = {
    QD_FIELD(kQdPickleFieldKindEnum, QdScriptModule, module_kind),
    QD_FIELD(kQdPickleFieldKindName, QdScriptModule, name),
    QD_ARRAY(kQdPickleFieldKindRecordArray, QdScriptModule, dependencies, dependency_count,
             &kDependencyInfo),
    QD_ARRAY(kQdPickleFieldKindValueArray, QdScriptModule, values, value_count, nullptr),
    QD_ARRAY(kQdPickleFieldKindVariantArray, QdScriptModule, types, type_count, &kTypeVariant),
    QD_ARRAY(kQdPickleFieldKindRecordArray, QdScriptModule, exported_definitions,
             exported_definition_count, &kExportInfo),
    QD_ARRAY(kQdPickleFieldKindRecordArray, QdScriptModule, imported_definitions,
             imported_definition_count, &kImportInfo),
    QD_ARRAY(kQdPickleFieldKindVariantArray, QdScriptModule, definitions, definition_count,
             &kDefinitionVariant),
    QD_ARRAY(kQdPickleFieldKindBytes, QdScriptModule, bytecode, bytecode_count, nullptr),
    QD_ARRAY(kQdPickleFieldKindNameArray, QdScriptModule, definition_names, definition_name_count,
             nullptr),
    QD_ARRAY(kQdPickleFieldKindNameArray, QdScriptModule, source_files, source_file_count, nullptr),
    QD_ARRAY(kQdPickleFieldKindRecordArray, QdScriptModule, positions, position_count,
             &kPositionInfo),
    {},
};

// The record's first two fields alone: what a compiled-in module is called and what kind it is,
// read without the rest of its image.
const QdPickleField kModuleHeadingFields[] = {
    QD_FIELD(kQdPickleFieldKindEnum, QdScriptModule, module_kind),
    QD_FIELD(kQdPickleFieldKindName, QdScriptModule, name),
    {},
};
const QdPickleInfo kModuleHeadingInfo = {sizeof(QdScriptModule), kModuleHeadingFields};

#undef QD_FIELD
#undef QD_ARRAY

}  // namespace

extern "C" {

const QdPickleInfo kQdScriptModulePickleInfo = {sizeof(QdScriptModule), kModuleFields};

bool QdScriptReadModuleFields(QdStreamRef stream, QdScriptModule *module) {
  return QdPickleRead(stream, &kQdScriptModulePickleInfo, module);
}

bool QdScriptWriteModule(QdStreamRef stream, const QdScriptModule *module) {
  return QdPickleWrite(stream, &kQdScriptModulePickleInfo, module);
}

bool QdScriptReadModuleHeading(QdStreamRef stream, QdScriptModule *module) {
  return QdPickleRead(stream, &kModuleHeadingInfo, module);
}

void QdScriptReleaseModuleFields(QdScriptModule *module) {
  QdPickleRelease(&kQdScriptModulePickleInfo, module);
}

}  // extern "C"
