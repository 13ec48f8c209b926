// Assembling module descriptions. A first pass numbers the dependencies, values, type records
// and definitions in the order they appear, so that any line may name any of them; the second
// fills the module record, which the module schema then writes.
#include "tools/module_assembler.h"

#include <stdlib.h>
#include <string.h>

#include <map>

#include "foundation/foundation.h"
#include "tools/bytecode_assembler.h"
#include "tools/module_source.h"
#include "vm/machine/machine.h"

namespace {

using Names = std::map<std::string, uint32_t>;

const char *const kDefinitionWords[] = {
    "import",          "typedef",  "constant", "variable", "handler",
    "foreign-handler", "property", "event",    "syntax",   "group"};

const char *const kKindWords[] = {"",        "external",        "type",     "constant", "variable",
                                  "handler", "foreign-handler", "property", "event",    "syntax",
                                  "group"};

bool IsDefinitionWord(const std::string &word) {
  for (const char *candidate : kDefinitionWords)
    if (word == candidate) return true;
  return false;
}

bool MakeString(const std::string &text, QdStringRef *r_string) {
  return QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()),
                                 static_cast<uint32_t>(text.size()), kQdStringEncodingUTF8, false,
                                 r_string);
}

bool MakeName(const std::string &text, QdNameRef *r_name) {
  QdStringRef string;
  if (!MakeString(text, &string)) return false;
  bool made = QdNameCreate(string, r_name);
  QdValueRelease(string);
  return made;
}

template <typename T>
bool NewArray(size_t count, T **r_array) {
  *r_array = nullptr;
  if (count == 0) return true;
  void *block;
  if (!QdMemoryNewZeroedArray(static_cast<uint32_t>(count), sizeof(T), &block)) return false;
  *r_array = static_cast<T *>(block);
  return true;
}

template <typename T>
bool NewRecord(int32_t kind, T **r_record) {
  void *block;
  if (!QdMemoryNew(sizeof(T), &block)) return false;
  *r_record = static_cast<T *>(block);
  *reinterpret_cast<int32_t *>(block) = kind;
  return true;
}

class Assembler {
 public:
  Assembler() : module_() {}
  ~Assembler() { QdScriptReleaseModuleFields(&module_); }

  bool run(const std::string &description, std::vector<uint8_t> *r_bytes);
  std::string error;

 private:
  bool fail(const QdModuleStatement &statement, const std::string &message) {
    error = QdModuleLineError(statement.line, message);
    return false;
  }
  bool number(const QdModuleStatement &statement);
  bool allocate();
  bool fill(const QdModuleStatement &statement);
  bool word(const QdModuleStatement &s, size_t i, std::string *r_text);
  bool text(const QdModuleStatement &s, size_t i, std::string *r_text);
  bool ref(const QdModuleStatement &s, size_t i, const Names &names, uint32_t *r_index);
  bool name(const QdModuleStatement &s, size_t i, QdNameRef *r_name);
  bool declareModule(const QdModuleStatement &s);
  bool addDependency(const QdModuleStatement &s);
  bool addValue(const QdModuleStatement &s);
  bool addType(const QdModuleStatement &s);
  bool parseParameters(const QdModuleStatement &s, size_t *x_at, QdScriptHandlerType *type);
  bool parseFields(const QdModuleStatement &s, size_t at, QdScriptRecordType *type);
  bool addDefinition(const QdModuleStatement &s);
  bool addHandler(const QdModuleStatement &s, QdScriptDefinition **r_definition);
  bool addExport(const QdModuleStatement &s);
  bool addMethod(const QdModuleStatement &s);
  bool finish();

  QdScriptModule module_;
  bool unnamed_ = false;
  Names dependencies_, values_, types_, definitions_;
  std::map<std::string, std::vector<std::string>> parameter_names_;  // by handler type label
  std::vector<std::string> definition_labels_;
  uint32_t exports_ = 0, imports_ = 0;
  uint32_t next_dependency_ = 0, next_value_ = 0, next_type_ = 0, next_definition_ = 0;
  uint32_t next_export_ = 0, next_import_ = 0;
  QdScriptSyntaxDefinition *last_syntax_ = nullptr;
  std::vector<uint8_t> bytecode_;
  std::vector<QdBytecodePosition> positions_;
};

bool Assembler::word(const QdModuleStatement &s, size_t i, std::string *r_text) {
  if (i >= s.tokens.size() || s.tokens[i].kind == QdModuleToken::kPunctuation)
    return fail(s, "missing word");
  *r_text = s.tokens[i].text;
  return true;
}

bool Assembler::text(const QdModuleStatement &s, size_t i, std::string *r_text) {
  if (i >= s.tokens.size() || s.tokens[i].kind != QdModuleToken::kString)
    return fail(s, "missing quoted text");
  *r_text = s.tokens[i].text;
  return true;
}

// A label of the names given, or a plain index.
bool Assembler::ref(const QdModuleStatement &s, size_t i, const Names &names, uint32_t *r_index) {
  std::string label;
  if (!word(s, i, &label)) return false;
  auto found = names.find(label);
  if (found != names.end()) {
    *r_index = found->second;
    return true;
  }
  if (QdModuleParseNumber(label, r_index)) return true;
  return fail(s, "unknown name " + label);
}

bool Assembler::name(const QdModuleStatement &s, size_t i, QdNameRef *r_name) {
  std::string label;
  if (!word(s, i, &label)) return false;
  return MakeName(label, r_name) || fail(s, "cannot make name");
}

// Numbers every labelled element and counts the exports and imports.
bool Assembler::number(const QdModuleStatement &s) {
  std::string head = s.tokens[0].text, label;
  Names *names = nullptr;
  uint32_t *next = nullptr;
  if (head == "dependency") {
    names = &dependencies_;
    next = &next_dependency_;
  } else if (head == "value") {
    names = &values_;
    next = &next_value_;
  } else if (head == "type") {
    names = &types_;
    next = &next_type_;
  } else if (IsDefinitionWord(head)) {
    names = &definitions_;
    next = &next_definition_;
    if (head == "import") imports_++;
  } else if (head == "export") {
    exports_++;
    return true;
  } else {
    return true;
  }
  if (!word(s, 1, &label)) return false;
  if (!names->emplace(label, (*next)++).second) return fail(s, "duplicate name " + label);
  if (names == &definitions_) definition_labels_.push_back(label);
  return true;
}

bool Assembler::allocate() {
  module_.dependency_count = next_dependency_;
  module_.value_count = next_value_;
  module_.type_count = next_type_;
  module_.definition_count = next_definition_;
  module_.exported_definition_count = exports_;
  module_.imported_definition_count = imports_;
  return NewArray(next_dependency_, &module_.dependencies) &&
         NewArray(next_value_, &module_.values) && NewArray(next_type_, &module_.types) &&
         NewArray(next_definition_, &module_.definitions) &&
         NewArray(exports_, &module_.exported_definitions) &&
         NewArray(imports_, &module_.imported_definitions);
}

bool Assembler::declareModule(const QdModuleStatement &s) {
  if (module_.name != nullptr) return fail(s, "a second module line");
  if (!name(s, 1, &module_.name)) return false;
  for (size_t i = 2; i < s.tokens.size(); i++) {
    if (s.is(i, "unnamed")) {
      unnamed_ = true;
    } else if (s.is(i, "kind") && i + 1 < s.tokens.size() &&
               QdModuleParseNumber(s.tokens[i + 1].text, &module_.module_kind)) {
      i++;
    } else {
      return fail(s, "module NAME [kind N] [unnamed]");
    }
  }
  return true;
}

bool Assembler::addDependency(const QdModuleStatement &s) {
  QdScriptDependency &dependency = module_.dependencies[dependencies_[s.tokens[1].text]];
  if (!name(s, 1, &dependency.name)) return false;
  if (s.tokens.size() == 2) return true;
  if (s.tokens.size() == 4 && s.is(2, "version") &&
      QdModuleParseNumber(s.tokens[3].text, &dependency.version))
    return true;
  return fail(s, "dependency NAME [version N]");
}

// value LABEL null|true|false|NUMBER|"string"|name "text"
bool Assembler::addValue(const QdModuleStatement &s) {
  QdValueRef &value = module_.values[values_[s.tokens[1].text]];
  if (s.tokens.size() == 3 && s.tokens[2].kind == QdModuleToken::kString)
    return MakeString(s.tokens[2].text, reinterpret_cast<QdStringRef *>(&value)) ||
           fail(s, "cannot make string");
  if (s.tokens.size() == 4 && s.is(2, "name") && s.tokens[3].kind == QdModuleToken::kString)
    return MakeName(s.tokens[3].text, reinterpret_cast<QdNameRef *>(&value)) ||
           fail(s, "cannot make name");
  if (s.tokens.size() != 3) return fail(s, "value LABEL LITERAL");
  const std::string &literal = s.tokens[2].text;
  if (literal == "null") {
    value = QdValueRetain(kQdNull);
  } else if (literal == "true" || literal == "false") {
    value = QdValueRetain(literal == "true" ? kQdTrue : kQdFalse);
  } else {
    char *stop;
    double real = strtod(literal.c_str(), &stop);
    if (literal.empty() || *stop != '\0') return fail(s, "unknown literal " + literal);
    if (!QdNumberCreateWithReal(real, reinterpret_cast<QdNumberRef *>(&value)))
      return fail(s, "cannot make number");
  }
  return true;
}

// "(MODE NAME as TYPE, ...)" from the token at *x_at, which is left after the ")".
bool Assembler::parseParameters(const QdModuleStatement &s, size_t *x_at,
                                QdScriptHandlerType *type) {
  static const char *const kModes[] = {"in", "out", "inout", "variadic"};
  std::vector<QdScriptHandlerTypeParameter> parameters;
  std::vector<std::string> labels;
  size_t at = *x_at;
  if (at >= s.tokens.size() || s.tokens[at].text != "(") return fail(s, "expected (");
  at++;
  while (at < s.tokens.size() && s.tokens[at].text != ")") {
    QdScriptHandlerTypeParameter parameter = {};
    bool known = false;
    for (uint32_t mode = 0; mode < 4; mode++)
      if (s.is(at, kModes[mode])) parameter.mode = mode, known = true;
    if (!known || at + 3 >= s.tokens.size() || !s.is(at + 2, "as"))
      return fail(s, "parameter: MODE NAME as TYPE");
    labels.push_back(s.tokens[at + 1].text);
    if (!ref(s, at + 3, types_, &parameter.type)) return false;
    parameters.push_back(parameter);
    at += 4;
    if (at < s.tokens.size() && s.tokens[at].text == ",") at++;
  }
  if (at >= s.tokens.size()) return fail(s, "expected )");
  *x_at = at + 1;
  type->parameter_count = static_cast<uint32_t>(parameters.size());
  type->parameter_name_count = type->parameter_count;
  if (!NewArray(parameters.size(), &type->parameters) ||
      !NewArray(labels.size(), &type->parameter_names))
    return fail(s, "out of memory");
  for (size_t i = 0; i < parameters.size(); i++) {
    type->parameters[i] = parameters[i];
    if (!MakeName(labels[i], &type->parameter_names[i])) return fail(s, "cannot make name");
  }
  parameter_names_[s.tokens[1].text] = labels;
  return true;
}

bool Assembler::parseFields(const QdModuleStatement &s, size_t at, QdScriptRecordType *type) {
  std::vector<std::pair<std::string, uint32_t>> fields;
  if (at >= s.tokens.size() || s.tokens[at].text != "(") return fail(s, "expected (");
  at++;
  while (at < s.tokens.size() && s.tokens[at].text != ")") {
    uint32_t field_type;
    if (at + 2 >= s.tokens.size() || !s.is(at + 1, "as") || !ref(s, at + 2, types_, &field_type))
      return fail(s, "field: NAME as TYPE");
    fields.push_back({s.tokens[at].text, field_type});
    at += 3;
    if (at < s.tokens.size() && s.tokens[at].text == ",") at++;
  }
  if (at + 1 != s.tokens.size()) return fail(s, "expected ) at the end");
  type->field_count = static_cast<uint32_t>(fields.size());
  if (!NewArray(fields.size(), &type->fields)) return fail(s, "out of memory");
  for (size_t i = 0; i < fields.size(); i++) {
    type->fields[i].type = fields[i].second;
    if (!MakeName(fields[i].first, &type->fields[i].name)) return fail(s, "cannot make name");
  }
  return true;
}

bool Assembler::addType(const QdModuleStatement &s) {
  QdScriptType *&slot = module_.types[types_[s.tokens[1].text]];
  std::string kind;
  if (!word(s, 2, &kind)) return false;
  if (kind == "defined") {
    QdScriptDefinedType *type;
    if (!NewRecord(kQdScriptTypeKindDefined, &type)) return fail(s, "out of memory");
    slot = &type->base;
    return ref(s, 3, definitions_, &type->index);
  }
  if (kind == "foreign") {
    QdScriptForeignType *type;
    std::string binding;
    if (!NewRecord(kQdScriptTypeKindForeign, &type)) return fail(s, "out of memory");
    slot = &type->base;
    return text(s, 3, &binding) &&
           (MakeString(binding, &type->binding) || fail(s, "cannot make string"));
  }
  if (kind == "optional") {
    QdScriptOptionalType *type;
    if (!NewRecord(kQdScriptTypeKindOptional, &type)) return fail(s, "out of memory");
    slot = &type->base;
    return ref(s, 3, types_, &type->type);
  }
  if (kind == "handler" || kind == "foreign-handler") {
    QdScriptHandlerType *type;
    bool foreign = kind == "foreign-handler";
    if (!NewRecord(foreign ? kQdScriptTypeKindForeignHandler : kQdScriptTypeKindHandler, &type))
      return fail(s, "out of memory");
    slot = &type->base;
    size_t at = 3;
    if (!parseParameters(s, &at, type)) return false;
    if (at + 2 != s.tokens.size() || !s.is(at, "returns")) return fail(s, "expected returns TYPE");
    return ref(s, at + 1, types_, &type->return_type);
  }
  if (kind == "record") {
    QdScriptRecordType *type;
    if (!NewRecord(kQdScriptTypeKindRecord, &type)) return fail(s, "out of memory");
    slot = &type->base;
    return parseFields(s, 3, type);
  }
  return fail(s, "unknown type kind " + kind);
}

bool Assembler::addHandler(const QdModuleStatement &s, QdScriptDefinition **r_definition) {
  QdScriptHandlerDefinition *handler;
  if (!NewRecord(kQdScriptDefinitionKindHandler, &handler)) return fail(s, "out of memory");
  *r_definition = &handler->base;
  if (!ref(s, 2, types_, &handler->type)) return false;
  for (size_t i = 3; i < s.tokens.size(); i++) {
    if (!s.is(i, "unsafe")) return fail(s, "handler NAME TYPE [unsafe]");
    handler->attributes |= kQdScriptHandlerAttributeUnsafe;
  }
  QdBytecodeNames names = {&definitions_, &values_, {}};
  uint32_t next_register = 0;
  for (const std::string &parameter : parameter_names_[s.tokens[2].text])
    names.registers[parameter] = next_register++;
  std::vector<std::pair<std::string, uint32_t>> locals;
  for (const QdModuleStatement &line : s.body) {
    if (!line.is(0, "local")) continue;
    uint32_t type;
    if (line.tokens.size() != 4 || !line.is(2, "as") || !ref(line, 3, types_, &type))
      return fail(line, "local NAME as TYPE");
    locals.push_back({line.tokens[1].text, type});
    names.registers[line.tokens[1].text] = next_register++;
  }
  handler->local_type_count = handler->local_name_count = static_cast<uint32_t>(locals.size());
  if (!NewArray(locals.size(), &handler->local_types) ||
      !NewArray(locals.size(), &handler->local_names))
    return fail(s, "out of memory");
  for (size_t i = 0; i < locals.size(); i++) {
    handler->local_types[i] = locals[i].second;
    if (!MakeName(locals[i].first, &handler->local_names[i])) return fail(s, "cannot make name");
  }
  handler->start_address = static_cast<uint32_t>(bytecode_.size());
  if (!QdBytecodeAssemble(s.body, names, &bytecode_, &positions_, &error)) return false;
  handler->finish_address = static_cast<uint32_t>(bytecode_.size());
  return true;
}

bool Assembler::addDefinition(const QdModuleStatement &s) {
  const std::string &head = s.tokens[0].text;
  QdScriptDefinition *&slot = module_.definitions[definitions_[s.tokens[1].text]];
  if (head == "import") {
    // import LABEL from DEPENDENCY KIND NAME
    QdScriptImportedDefinition &imported = module_.imported_definitions[next_import_];
    QdScriptExternalDefinition *external;
    if (!NewRecord(kQdScriptDefinitionKindExternal, &external)) return fail(s, "out of memory");
    slot = &external->base;
    external->index = next_import_++;
    if (s.tokens.size() != 6 || !s.is(2, "from") || !ref(s, 3, dependencies_, &imported.module))
      return fail(s, "import LABEL from DEPENDENCY KIND NAME");
    bool known = QdModuleParseNumber(s.tokens[4].text, &imported.kind);
    for (uint32_t kind = 1; !known && kind < sizeof kKindWords / sizeof kKindWords[0]; kind++)
      if (s.tokens[4].text == kKindWords[kind]) imported.kind = kind, known = true;
    if (!known) return fail(s, "unknown definition kind " + s.tokens[4].text);
    return name(s, 5, &imported.name);
  }
  if (head == "typedef") {
    QdScriptTypeDefinition *definition;
    if (!NewRecord(kQdScriptDefinitionKindType, &definition)) return fail(s, "out of memory");
    slot = &definition->base;
    return ref(s, 2, types_, &definition->type);
  }
  if (head == "constant") {
    QdScriptConstantDefinition *definition;
    if (!NewRecord(kQdScriptDefinitionKindConstant, &definition)) return fail(s, "out of memory");
    slot = &definition->base;
    return ref(s, 2, values_, &definition->value);
  }
  if (head == "variable") {
    QdScriptVariableDefinition *definition;
    if (!NewRecord(kQdScriptDefinitionKindVariable, &definition)) return fail(s, "out of memory");
    slot = &definition->base;
    return ref(s, 2, types_, &definition->type);
  }
  if (head == "foreign-handler") {
    QdScriptForeignHandlerDefinition *definition;
    std::string binding;
    if (!NewRecord(kQdScriptDefinitionKindForeignHandler, &definition))
      return fail(s, "out of memory");
    slot = &definition->base;
    return ref(s, 2, types_, &definition->type) && text(s, 3, &binding) &&
           (MakeString(binding, &definition->binding) || fail(s, "cannot make string"));
  }
  if (head == "property") {
    // property LABEL GETTER|none SETTER|none
    QdScriptPropertyDefinition *definition;
    if (!NewRecord(kQdScriptDefinitionKindProperty, &definition)) return fail(s, "out of memory");
    slot = &definition->base;
    uint32_t *accessors[] = {&definition->getter, &definition->setter};
    for (size_t i = 0; i < 2; i++) {
      if (s.is(2 + i, "none")) continue;
      if (!ref(s, 2 + i, definitions_, accessors[i])) return false;
      ++*accessors[i];
    }
    return s.tokens.size() == 4 || fail(s, "property LABEL GETTER SETTER");
  }
  if (head == "event") {
    QdScriptEventDefinition *definition;
    if (!NewRecord(kQdScriptDefinitionKindEvent, &definition)) return fail(s, "out of memory");
    slot = &definition->base;
    return ref(s, 2, types_, &definition->type);
  }
  if (head == "syntax") {
    QdScriptSyntaxDefinition *definition;
    if (!NewRecord(kQdScriptDefinitionKindSyntax, &definition)) return fail(s, "out of memory");
    slot = &definition->base;
    last_syntax_ = definition;
    return s.tokens.size() == 3 &&
           QdModuleParseNumber(s.tokens[2].text, &definition->variable_count);
  }
  if (head == "group") {
    QdScriptDefinitionGroupDefinition *definition;
    if (!NewRecord(kQdScriptDefinitionKindDefinitionGroup, &definition))
      return fail(s, "out of memory");
    slot = &definition->base;
    definition->handler_count = static_cast<uint32_t>(s.tokens.size() - 2);
    if (!NewArray(definition->handler_count, &definition->handlers))
      return fail(s, "out of memory");
    for (uint32_t i = 0; i < definition->handler_count; i++)
      if (!ref(s, 2 + i, definitions_, &definition->handlers[i])) return false;
    return true;
  }
  return addHandler(s, &slot);
}

// method HANDLER ARGUMENT...: one method of the syntax definition above.
bool Assembler::addMethod(const QdModuleStatement &s) {
  if (last_syntax_ == nullptr) return fail(s, "method outside a syntax definition");
  QdScriptSyntaxDefinition *syntax = last_syntax_;
  void *block = syntax->methods;
  uint32_t count = syntax->method_count;
  if (!QdMemoryResizeCountedArray(count + 1, sizeof(QdScriptSyntaxMethod), &block, &count))
    return fail(s, "out of memory");
  syntax->methods = static_cast<QdScriptSyntaxMethod *>(block);
  syntax->method_count = count;
  QdScriptSyntaxMethod &method = syntax->methods[count - 1];
  if (!ref(s, 1, definitions_, &method.handler)) return false;
  method.argument_count = static_cast<uint32_t>(s.tokens.size() - 2);
  if (!NewArray(method.argument_count, &method.arguments)) return fail(s, "out of memory");
  for (uint32_t i = 0; i < method.argument_count; i++)
    if (!QdModuleParseNumber(s.tokens[2 + i].text, &method.arguments[i]))
      return fail(s, "bad argument");
  return true;
}

// export LABEL [as NAME]
bool Assembler::addExport(const QdModuleStatement &s) {
  QdScriptExportedDefinition &exported = module_.exported_definitions[next_export_++];
  if (!ref(s, 1, definitions_, &exported.index)) return false;
  if (s.tokens.size() == 2) return name(s, 1, &exported.name);
  if (s.tokens.size() == 4 && s.is(2, "as")) return name(s, 3, &exported.name);
  return fail(s, "export LABEL [as NAME]");
}

bool Assembler::fill(const QdModuleStatement &s) {
  const std::string &head = s.tokens[0].text;
  if (head == "module") return declareModule(s);
  if (head == "dependency") return addDependency(s);
  if (head == "value") return addValue(s);
  if (head == "type") return addType(s);
  if (head == "export") return addExport(s);
  if (head == "method") return addMethod(s);
  if (IsDefinitionWord(head)) return addDefinition(s);
  return fail(s, "unknown statement " + head);
}

// The bytecode, the definition names, the source files and the positions.
bool Assembler::finish() {
  if (!bytecode_.empty()) {
    void *block;
    if (!QdMemoryAllocateCopy(bytecode_.data(), bytecode_.size(), &block)) return false;
    module_.bytecode = static_cast<uint8_t *>(block);
    module_.bytecode_count = static_cast<uint32_t>(bytecode_.size());
  }
  if (!unnamed_) {
    module_.definition_name_count = module_.definition_count;
    if (!NewArray(definition_labels_.size(), &module_.definition_names)) return false;
    for (size_t i = 0; i < definition_labels_.size(); i++)
      if (!MakeName(definition_labels_[i], &module_.definition_names[i])) return false;
  }
  Names files;
  std::vector<std::string> file_order;
  for (const QdBytecodePosition &position : positions_)
    if (files.emplace(position.file, static_cast<uint32_t>(file_order.size())).second)
      file_order.push_back(position.file);
  module_.source_file_count = static_cast<uint32_t>(file_order.size());
  module_.position_count = static_cast<uint32_t>(positions_.size());
  if (!NewArray(file_order.size(), &module_.source_files) ||
      !NewArray(positions_.size(), &module_.positions))
    return false;
  for (size_t i = 0; i < file_order.size(); i++)
    if (!MakeName(file_order[i], &module_.source_files[i])) return false;
  for (size_t i = 0; i < positions_.size(); i++)
    module_.positions[i] = {positions_[i].address, files[positions_[i].file], positions_[i].line};
  return true;
}

bool Assembler::run(const std::string &description, std::vector<uint8_t> *r_bytes) {
  std::vector<QdModuleStatement> statements;
  if (!QdModuleSourceParse(description, &statements, &error)) return false;
  if (statements.empty() || !statements[0].is(0, "module")) {
    error = "the description must begin with a module line";
    return false;
  }
  for (const QdModuleStatement &statement : statements)
    if (!number(statement)) return false;
  if (!allocate()) {
    error = "out of memory";
    return false;
  }
  for (const QdModuleStatement &statement : statements)
    if (!fill(statement)) return false;
  if (!finish()) {
    error = "out of memory";
    return false;
  }
  QdAutoRef<QdStreamRef> stream;
  static const uint8_t kHeader[] = {'Z', 'T', 2, 0};
  void *bytes;
  size_t size;
  if (!QdMemoryOutputStreamCreate(&stream) || !QdStreamWrite(stream, kHeader, sizeof kHeader) ||
      !QdScriptWriteModule(stream, &module_) ||
      !QdMemoryOutputStreamFinish(stream, &bytes, &size)) {
    error = "the module record cannot be written";
    return false;
  }
  r_bytes->assign(static_cast<uint8_t *>(bytes), static_cast<uint8_t *>(bytes) + size);
  QdMemoryDeallocate(bytes);
  return true;
}

}  // namespace

bool QdModuleAssemble(const std::string &description, std::vector<uint8_t> *r_bytes,
                      std::string *r_error) {
  Assembler assembler;
  if (assembler.run(description, r_bytes)) return true;
  *r_error = assembler.error;
  return false;
}
