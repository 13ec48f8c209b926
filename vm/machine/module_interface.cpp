// A module's interface as text: one declaration line per exported type, constant, variable and
// handler between "import module" and "end module", and the type descriptions they use. The
// indentation belongs to each write, so writers cannot disturb one another.
#include <string.h>

#include "foundation/foundation.h"
#include "vm/machine/definition_info.h"
#include "vm/machine/module_queries.h"

namespace {

// Carries the indentation level from one write to the next, so callers pass bare text and only
// have to pair open with close. The stream is held as a plain reference that the writer neither
// retains nor releases, so it must outlive the writer.
class InterfaceWriter {
 public:
  explicit InterfaceWriter(QdStreamRef stream) : stream_(stream) {}

  // A line at the current level; an opening line raises the level after it, a closing one
  // lowers it before.
  bool line(QdStringRef text) { return write(text); }
  bool open(QdStringRef text) {
    bool written = write(text);
    level_++;
    return written;
  }
  bool close(QdStringRef text) {
    // The level is unsigned; without this test an unmatched close would wrap it to a huge value.
    if (level_ > 0) level_--;
    return write(text);
  }

 private:
  bool write(QdStringRef text) {
    static const char kSpaces[] = "          ";
    // Two spaces per level, capped at 10 because that is all kSpaces holds: level 2 gives 4
    // spaces, and level 7 gives 10 rather than 14.
    uint32_t spaces = level_ * 2 > 10 ? 10 : level_ * 2;
    char *utf8;
    if (!QdStringConvertToUTF8String(text, &utf8)) return false;
    // The chain stops at the first failed write, so a failure can leave part of a line in the
    // stream. The result is kept in a variable so that the converted text is freed on both
    // outcomes.
    bool written = QdStreamWrite(stream_, kSpaces, spaces) &&
                   QdStreamWrite(stream_, utf8, strlen(utf8)) && QdStreamWrite(stream_, "\n", 1);
    QdMemoryDeallocate(utf8);
    return written;
  }

  QdStreamRef stream_;
  uint32_t level_ = 0;
};

// The name a defined type shows: the imported name of an external definition, else the
// definition's own name; "undefined" is written "nothing".
bool DescribeDefined(const QdScriptModule *module, uint32_t index, QdStringRef *r_description) {
  // Neither this index nor the import index below is tested here; both rely on the module having
  // passed QdScriptModuleHasValidIndices.
  const QdScriptDefinition *definition = module->definitions[index];
  QdNameRef name =
      definition->kind == kQdScriptDefinitionKindExternal
          ? module
                ->imported_definitions[reinterpret_cast<const QdScriptExternalDefinition *>(
                                           definition)
                                           ->index]
                .name
          : QdScriptGetNameOfDefinition(module, definition);
  if (QdNameIsEqualToCaseless(name, QdNAME("undefined")))
    return QdStringCreateWithCString("nothing", r_description);
  return QdStringCopy(QdNameGetString(name), r_description);
}

const char *ModeWord(uint32_t mode) {
  // The words stand in the order of the parameter mode constants, so the mode is the index: 2
  // gives "inout". The index check does not look at modes, so a value of 4 or more falls back to
  // "in" instead of reading past the table.
  static const char *const kWords[] = {"in", "out", "inout", "variadic"};
  return mode < 4 ? kWords[mode] : "in";
}

// Builds the text piece by piece, describing each type through QdScriptDescribeType. Two
// parameters, x of a type named Integer and y an optional of it, with a return type named
// "undefined", give "(in x as Integer, out y as optional Integer) returns nothing" when their
// modes are 0 and 1.
bool DescribeSignature(const QdScriptModule *module, const QdScriptHandlerType *type,
                       QdStringRef *r_description) {
  QdAutoRef<QdStringRef> text;
  if (!QdStringCreateMutable(0, &text) || !QdStringAppendNativeChar(text, '(')) return false;
  for (uint32_t i = 0; i < type->parameter_count; i++) {
    QdAutoRef<QdStringRef> description;
    // Parameter names are optional in the format. Without them the empty name stands in, and the
    // mode and type are still written.
    QdNameRef name = i < type->parameter_name_count ? type->parameter_names[i] : kQdEmptyName;
    if (!QdScriptDescribeType(module, type->parameters[i].type, &description) ||
        !QdStringAppendFormat(text, "%s%s %@ as %@", i == 0 ? "" : ", ",
                              ModeWord(type->parameters[i].mode), QdNameGetString(name),
                              description.get()))
      return false;
  }
  QdAutoRef<QdStringRef> returned;
  if (!QdScriptDescribeType(module, type->return_type, &returned) ||
      !QdStringAppendFormat(text, ") returns %@", returned.get()))
    return false;
  // take() gives up the automatic reference's hold, so the mutable text is not released a second
  // time when this scope ends.
  return QdStringCopyAndRelease(text.take(), r_description);
}

// The format must hold one "%@" when second is left out and two when it is given, since a null
// second selects the shorter call.
bool Format(QdStringRef *r_text, const char *format, QdStringRef first,
            QdStringRef second = nullptr) {
  return second == nullptr ? QdStringFormat(r_text, format, first)
                           : QdStringFormat(r_text, format, first, second);
}

bool WriteTypeDefinition(InterfaceWriter &writer, const QdScriptModule *module, QdStringRef name,
                         uint32_t type_index) {
  const QdScriptType *type = module->types[type_index];
  QdAutoRef<QdStringRef> text, description;
  // Foreign and record types get their own cases because QdScriptDescribeType yields only empty
  // text for them. Defined and optional types reach the default and are written as "type ... is
  // ...".
  switch (type->kind) {
    case kQdScriptTypeKindForeign:
      return Format(&text, "foreign type %@", name) && writer.line(text);
    case kQdScriptTypeKindHandler:
    case kQdScriptTypeKindForeignHandler:
      return QdScriptDescribeType(module, type_index, &description) &&
             Format(&text,
                    type->kind == kQdScriptTypeKindHandler ? "handler type %@%@"
                                                           : "foreign handler type %@%@",
                    name, description.get()) &&
             writer.line(text);
    case kQdScriptTypeKindRecord: {
      const auto *record = reinterpret_cast<const QdScriptRecordType *>(type);
      // open raises the level, so the fields land one step deeper than the record line, and close
      // brings "end type" back in line with it. For an export at level 1 that means 2 spaces, then
      // 4, then 2. The early returns skip close, which matters little because a failure ends the
      // whole interface.
      if (!Format(&text, "record type %@", name) || !writer.open(text)) return false;
      for (uint32_t i = 0; i < record->field_count; i++) {
        QdAutoRef<QdStringRef> field;
        if (!QdScriptDescribeType(module, record->fields[i].type, &description) ||
            !Format(&field, "%@ as %@", QdNameGetString(record->fields[i].name),
                    description.get()) ||
            !writer.line(field))
          return false;
      }
      return writer.close(QdSTR("end type"));
    }
    default:
      return QdScriptDescribeType(module, type_index, &description) &&
             Format(&text, "type %@ is %@", name, description.get()) && writer.line(text);
  }
}

bool WriteExport(InterfaceWriter &writer, const QdScriptModule *module,
                 const QdScriptExportedDefinition &exported) {
  const QdScriptDefinition *definition = module->definitions[exported.index];
  QdStringRef name = QdNameGetString(exported.name);
  QdAutoRef<QdStringRef> text, description;
  uint32_t type;
  switch (definition->kind) {
    case kQdScriptDefinitionKindType:
      QdScriptGetTypeIndexOfDefinition(definition, &type);
      return WriteTypeDefinition(writer, module, name, type);
    case kQdScriptDefinitionKindConstant:
      // Only the name is written; neither the constant's value nor its type appears in the
      // interface.
      return Format(&text, "constant %@", name) && writer.line(text);
    case kQdScriptDefinitionKindVariable:
      QdScriptGetTypeIndexOfDefinition(definition, &type);
      return QdScriptDescribeType(module, type, &description) &&
             Format(&text, "variable %@ as %@", name, description.get()) && writer.line(text);
    case kQdScriptDefinitionKindHandler:
    case kQdScriptDefinitionKindForeignHandler: {
      QdScriptGetTypeIndexOfDefinition(definition, &type);
      const char *format = "foreign handler %@%@";
      // Only handler definitions have an attributes field, so the cast must stay behind this kind
      // test; a foreign handler definition has a different layout.
      if (definition->kind == kQdScriptDefinitionKindHandler)
        format = (reinterpret_cast<const QdScriptHandlerDefinition *>(definition)->attributes &
                  kQdScriptHandlerAttributeUnsafe) != 0
                     ? "unsafe handler %@%@"
                     : "handler %@%@";
      return QdScriptDescribeType(module, type, &description) &&
             Format(&text, format, name, description.get()) && writer.line(text);
    }
    // Exports of other kinds, such as properties, events and syntax, add no line. Returning true
    // lets the caller go on to the next export.
    default:
      return true;
  }
}

}  // namespace

extern "C" {

// Recurses through optional and handler types. This ends because a checked module's type records
// refer only to earlier ones, and a defined type is shown by name without being followed. On
// success the caller owns the description.
bool QdScriptDescribeType(const QdScriptModule *module, uint32_t type,
                          QdStringRef *r_description) {
  const QdScriptType *record = module->types[type];
  switch (record->kind) {
    case kQdScriptTypeKindDefined:
      return DescribeDefined(module, reinterpret_cast<const QdScriptDefinedType *>(record)->index,
                             r_description);
    case kQdScriptTypeKindOptional: {
      QdAutoRef<QdStringRef> inner;
      return QdScriptDescribeType(module,
                                  reinterpret_cast<const QdScriptOptionalType *>(record)->type,
                                  &inner) &&
             QdStringFormat(r_description, "optional %@", inner.get());
    }
    case kQdScriptTypeKindHandler:
    case kQdScriptTypeKindForeignHandler:
      return DescribeSignature(module, reinterpret_cast<const QdScriptHandlerType *>(record),
                               r_description);
    // Foreign and record types have no inline form. The shared empty string is retained so that
    // the caller can release it like any other description.
    default:
      *r_description = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
      return true;
  }
}

// Writes straight to the stream in the order header, uses, exports, "end module", stopping at the
// first failure. Lines already written then stay in the stream, so a false result means the text
// may be incomplete.
bool QdScriptModuleWriteInterface(QdScriptModule *module, QdStreamRef stream) {
  InterfaceWriter writer(stream);
  QdAutoRef<QdStringRef> text;
  if (!QdStringFormat(&text, "import module %@", QdNameGetString(module->name)) ||
      !writer.open(text))
    return false;
  for (uint32_t i = 0; i < module->dependency_count; i++) {
    QdNameRef name = module->dependencies[i].name;
    // The "__builtin__" dependency is left out of the listed uses, whatever the case of its name.
    if (QdNameIsEqualToCaseless(name, QdNAME("__builtin__"))) continue;
    QdAutoRef<QdStringRef> use;
    if (!QdStringFormat(&use, "use %@", QdNameGetString(name)) || !writer.line(use)) return false;
  }
  for (uint32_t i = 0; i < module->exported_definition_count; i++)
    if (!WriteExport(writer, module, module->exported_definitions[i])) return false;
  return writer.close(QdSTR("end module"));
}

}  // extern "C"
