// The name lists scripts read about their own handlers and scripts: locals, globals, all
// variables of a handler, and the handler listing of a compiled script.
#include "engine/object/object.h"
#include "engine/script/handler.h"
#include "engine/script/handler_list.h"
#include "engine/script/variable.h"

namespace {

// Appends the names as one comma list item each.
template <class Names>
bool AppendNames(QdListRef list, const Names &names) {
  // Stops at the first failed append, leaving the earlier names in the list.
  for (const auto &name : names)
    if (!QdListAppend(list, QdNameGetString(name))) return false;
  return true;
}

bool MakeList(QdListRef *r_list, char delimiter) {
  return QdListCreateWithDelimiterChar(delimiter, r_list);
}

// Names of variables, skipping those the `skip` list holds already.
std::vector<QdNameRef> VariableNames(const std::vector<QdVariable *> &variables,
                                     const std::vector<QdVariable *> *skip = nullptr) {
  std::vector<QdNameRef> names;
  for (QdVariable *variable : variables) {
    bool listed = false;
    if (skip != nullptr)
      for (QdVariable *other : *skip) listed = listed || other == variable;
    if (!listed) names.push_back(variable->getName());
  }
  return names;
}

bool JoinNames(const std::vector<QdNameRef> &names, QdStringRef *r_list) {
  QdAutoRef<QdListRef> list;
  // The steps run left to right and stop at the first failure, so r_list is written only by the
  // last one. No names give an empty list, not an error.
  return MakeList(&list, ',') && AppendNames(list, names) && QdListCopyAsString(list, r_list);
}

}  // namespace

bool QdHandler::getLocalNames(QdStringRef *r_list) const {
  std::vector<QdNameRef> names;
  for (const LocalDecl &local : localDecls_) names.push_back(local.name);
  return JoinNames(names, r_list);
}

// The handler's own globals come first, then those of its script that it does not declare itself.
// With gA and gB in the handler and gB and gC in the script, the result is gA,gB,gC.
bool QdHandler::getGlobalNames(QdStringRef *r_list) const {
  const std::vector<QdVariable *> &globals = declared_.getGlobals();
  std::vector<QdNameRef> names = VariableNames(globals);
  // A handler without a list reports only its own globals.
  if (handlerList_ != nullptr) {
    std::vector<QdNameRef> more = VariableNames(handlerList_->getScriptGlobals(), &globals);
    names.insert(names.end(), more.begin(), more.end());
  }
  return JoinNames(names, r_list);
}

QdNameRef QdHandler::getGlobalName(uint16_t index) const {
  // The index is not checked; the caller must keep it below the number of globals the handler
  // declares.
  return declared_.getGlobals()[index]->getName();
}

// Builds one item per group in a fixed order: parameters, handler locals, script locals, then
// globals if asked. Readers can rely on the position, because an empty group still takes its line.
bool QdHandler::getVariableNames(bool include_globals, QdStringRef *r_lines) const {
  std::vector<QdNameRef> params;
  for (const ParamDecl &param : paramDecls_) params.push_back(param.name);
  QdAutoRef<QdStringRef> param_list, local_list, script_list, global_list;
  QdAutoRef<QdListRef> lines;
  // Without a handler list the script locals become an empty item, so the globals stay fourth.
  if (!JoinNames(params, &param_list) || !getLocalNames(&local_list) ||
      (handlerList_ != nullptr ? !handlerList_->getLocalNames(&script_list)
                               : !JoinNames({}, &script_list)) ||
      !MakeList(&lines, '\n') || !QdListAppend(lines, param_list) ||
      !QdListAppend(lines, local_list) || !QdListAppend(lines, script_list))
    return false;
  if (include_globals && (!getGlobalNames(&global_list) || !QdListAppend(lines, global_list)))
    return false;
  return QdListCopyAsString(lines, r_lines);
}

bool QdHandlerList::getLocalNames(QdStringRef *r_list) const {
  return JoinNames(VariableNames(scriptLocals_), r_list);
}

bool QdHandlerList::getGlobalNames(QdStringRef *r_list) const {
  return JoinNames(VariableNames(declared_.getGlobals()), r_list);
}

bool QdHandlerList::listHandlers(bool include_private, bool with_object,
                                 std::vector<QdAutoRef<QdStringRef>> &r_lines) const {
  // Indexed by position in handlers_, so the letters must keep the order of the handler kinds.
  static const char kLetters[] = "MFGSBA";
  QdAutoRef<QdStringRef> long_id;
  // Fetched once before the loop, so a missing object or a failed id ends the call before any line
  // is added.
  if (with_object && (object_ == nullptr || !object_->getLongId(0, &long_id))) return false;
  for (uint32_t type = 0; type < 6; ++type) {
    // Within a kind, handlers come in search-key order, which is neither alphabetical nor the
    // order of the text.
    for (const QdHandler *handler : handlers_[type]) {
      // Skipped before a line is made, so the object's id lands on the first handler actually
      // listed.
      if (handler->isPrivate() && !include_private) continue;
      QdAutoRef<QdStringRef> line;
      const char *mark = handler->isPrivate() ? "P" : "";
      bool made =
          r_lines.empty() && with_object
              ? QdStringFormat(&line, "%s%c %@ %d %d %@", mark, kLetters[type],
                               QdNameGetString(handler->getName()), int(handler->firstLine),
                               int(handler->lastLine), static_cast<QdStringRef>(long_id))
              : QdStringFormat(&line, "%s%c %@ %d %d", mark, kLetters[type],
                               QdNameGetString(handler->getName()), int(handler->firstLine),
                               int(handler->lastLine));
      // Lines already added stay in r_lines, so the result is complete only when the call returns
      // true.
      if (!made) return false;
      r_lines.push_back(std::move(line));
    }
  }
  return true;
}
