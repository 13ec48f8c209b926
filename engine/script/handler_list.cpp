// The compile of a whole script into handlers and script-level declarations, handler lookup
// by kind and name, and name resolution at script level.
#include "engine/script/handler_list.h"

#include <algorithm>

#include "engine/object/object.h"
#include "engine/script/expression_parser.h"
#include "engine/script/script_error_list.h"
#include "engine/script/syntax_factory.h"
#include "engine/script/var_ref.h"

// Turns a script's text into sorted lists of handlers plus the locals, globals and constants
// declared between them, and answers lookups against the result. parse sets old locals aside,
// empties the list and runs parseText, during which declarations may call back into newScriptLocal
// and so takePreserved. Those two share preserved_ and indexMap_, which point at locals of parse
// and are null outside it. Handlers are sorted only once the whole text has compiled, and
// findHandler depends on that order.
bool gPreserveVariables = false;

namespace {

// The order of the handler arrays: the identity of each name's caseless form.
uintptr_t SearchKey(QdNameRef name) {
  // Names differing only in case share one key, so equal keys stand for a caseless match. The
  // order follows addresses, not the alphabet, which is enough for a binary search.
  return reinterpret_cast<uintptr_t>(QdNameGetCaselessSearchKey(name));
}

bool IsDollarName(QdNameRef name) {
  QdStringRef text = QdNameGetString(name);
  return QdStringGetLength(text) > 0 && QdStringGetCharAtIndex(text, 0) == '$';
}

}  // namespace

void QdHandlerList::reset() {
  // The cached handler is one of those deleted next, so the cache must be emptied with them.
  lastFound_ = nullptr;
  for (std::vector<QdHandler *> &list : handlers_) {
    for (QdHandler *handler : list) delete handler;
    list.clear();
  }
  for (QdVariable *local : scriptLocals_) delete local;
  scriptLocals_.clear();
  initialValues_.clear();
  declared_.clear();
}

bool QdHandlerList::parse(QdObject *object, QdStringRef script) {
  if (gParseErrors->getCount() > 0) gParseErrors->clear();
  // Kept aside for the declarations of the new text to take over by name.
  std::vector<QdVariable *> preserved;
  // The swap must come before reset, which would otherwise delete the old locals along with their
  // values.
  if (gPreserveVariables) preserved.swap(scriptLocals_);
  // The objects using this script as a behaviour keep their own copies of its script locals:
  // the map says where each old local went, so that kept copies can follow.
  bool is_behavior = object != nullptr && (object->miscFlags & kQdMiscFlagIsBehavior) != 0;
  std::vector<uint16_t> map;
  // Slots start as "no new place"; takePreserved overwrites those whose name is declared again.
  if (is_behavior && !preserved.empty()) map.assign(preserved.size(), kQdNoScriptLocal);
  reset();
  preserved_ = &preserved;
  indexMap_ = map.empty() ? nullptr : &map;
  bool ok = parseText(object, script);
  preserved_ = nullptr;
  indexMap_ = nullptr;
  // Slots that were taken over are null here, so this frees just the locals the new text did not
  // claim.
  for (QdVariable *left : preserved) delete left;
  if (is_behavior) {
    // Without a map, or after a failed compile, old indexes cannot be matched to new ones, so the
    // kept copies are dropped instead of remapped.
    if (ok && !map.empty()) {
      gStackServices->remapBehaviorScriptLocals(object, map.data(),
                                                static_cast<uint32_t>(map.size()), this);
    } else {
      gStackServices->dropBehaviorScriptLocals(object);
    }
  }
  return ok;
}

bool QdHandlerList::parseText(QdObject *object, QdStringRef script) {
  object_ = object;
  QdScriptPoint point(object, this, script);
  bool ok = true;
  for (;;) {
    QdTokenClass token_class;
    QdParseStatus status = point.next(token_class);
    if (status == kQdParseStatusEndOfLine) {
      if (point.skipToEndOfLine() == kQdParseStatusError) {
        gParseErrors->addAtPoint(kQdParseErrorScriptLineEnd, point);
        ok = false;
        break;
      }
      continue;
    }
    if (status == kQdParseStatusEndOfFile) break;
    if (status != kQdParseStatusNormal) {
      gParseErrors->addAtPoint(kQdParseErrorScriptToken, point);
      ok = false;
      break;
    }
    const QdKeywordEntry *row;
    if (point.lookup(kQdKeywordTableHandlerTypes, row) != kQdParseStatusNormal) {
      // Text outside handlers is ignored up to its line end.
      if (point.skipToEndOfLine() == kQdParseStatusError) {
        gParseErrors->addAtPoint(kQdParseErrorScriptLineEnd, point);
        ok = false;
        break;
      }
      continue;
    }
    if (row->type == kQdSymbolTypeDeclaration) {
      QdStatement *declaration = QdNewStatement(row->which);
      bool declared = declaration->parse(point) == kQdParseStatusNormal;
      // The statement object serves only for its parse and is deleted on success and failure
      // alike.
      delete declaration;
      if (!declared) {
        gParseErrors->addAtPoint(kQdParseErrorScriptDeclaration, point);
        ok = false;
        break;
      }
      continue;
    }
    bool is_private = row->which == 7;
    if (is_private) {
      const QdKeywordEntry *kind;
      if (point.next(token_class) != kQdParseStatusNormal ||
          point.lookup(kQdKeywordTableHandlerTypes, kind) != kQdParseStatusNormal ||
          kind->type != kQdSymbolTypeHandlerType ||
          (kind->which != kQdHandlerTypeMessage && kind->which != kQdHandlerTypeFunction)) {
        gParseErrors->addAtPoint(kQdParseErrorBadHandler, point);
        ok = false;
        break;
      }
      // The row after the private word supplies the real kind. Keeping the private row would give
      // type 7 and index 6, past the end of the six lists.
      row = kind;
    }
    QdHandlerType type = static_cast<QdHandlerType>(row->which);
    QdHandler *handler = new QdHandler(type, is_private);
    bool property = type == kQdHandlerTypeGetprop || type == kQdHandlerTypeSetprop;
    if (handler->parse(point, property) != kQdParseStatusNormal) {
      delete handler;
      point.setHandler(nullptr);
      gParseErrors->addAtPoint(kQdParseErrorBadHandler, point);
      ok = false;
      break;
    }
    // The point must let go of the handler before the duplicate check below, which may delete it.
    point.setHandler(nullptr);
    std::vector<QdHandler *> &list = handlers_[type - 1];
    bool duplicate = false;
    // The list is still in text order here, so duplicates are found by a linear scan. Kinds are
    // separate: a message and a function may share a name.
    for (QdHandler *existing : list)
      if (QdNameIsEqualToCaseless(existing->getName(), handler->getName())) duplicate = true;
    // The first definition in the text wins.
    if (duplicate) {
      delete handler;
    } else {
      list.push_back(handler);
    }
  }
  // Handlers compiled before the error are discarded too, so a failed script never runs in part.
  if (!ok) {
    lastFound_ = nullptr;
    for (std::vector<QdHandler *> &list : handlers_) {
      for (QdHandler *handler : list) delete handler;
      list.clear();
    }
    return false;
  }
  for (std::vector<QdHandler *> &list : handlers_) {
    std::sort(list.begin(), list.end(), [](const QdHandler *a, const QdHandler *b) {
      return SearchKey(a->getName()) < SearchKey(b->getName());
    });
  }
  return true;
}

QdExecStatus QdHandlerList::findHandler(QdHandlerType type, QdNameRef name,
                                        QdHandler *&r_handler) const {
  // Kinds outside this range have no list; the check keeps type - 1 within the array.
  if (type < kQdHandlerTypeMessage || type > kQdHandlerTypeAfter) return kQdExecStatusNotFound;
  uintptr_t key = SearchKey(name);
  // All three must match: the same name can exist under another kind. Misses are not remembered,
  // so a failed lookup searches again next time.
  if (lastFound_ != nullptr && key == lastKey_ && type == lastType_) {
    r_handler = lastFound_;
    return kQdExecStatusNormal;
  }
  const std::vector<QdHandler *> &list = handlers_[type - 1];
  auto found = std::lower_bound(list.begin(), list.end(), key, [](const QdHandler *h, uintptr_t k) {
    return SearchKey(h->getName()) < k;
  });
  // lower_bound gives the first key not less than the wanted one, which may belong to another
  // name. On NotFound, r_handler is left untouched.
  if (found == list.end() || SearchKey((*found)->getName()) != key) return kQdExecStatusNotFound;
  r_handler = *found;
  lastFound_ = *found;
  lastKey_ = key;
  lastType_ = type;
  return kQdExecStatusNormal;
}

QdParseStatus QdHandlerList::findVariable(QdNameRef name, bool skip_unassigned,
                                          QdVarRef *&r_reference) {
  for (size_t i = 0; i < scriptLocals_.size(); ++i) {
    QdVariable *local = scriptLocals_[i];
    if (!QdNameIsEqualToCaseless(local->getName(), name)) continue;
    // The search goes on after a local passed over, so the name can still resolve to a script
    // global or a "$" global below.
    if (skip_unassigned && local->holdsOwnName()) continue;
    // The reference carries the local's position in scriptLocals_, the same index the getters and
    // the behaviour map use.
    r_reference = new QdVarRef(local, static_cast<uint16_t>(i));
    return kQdParseStatusNormal;
  }
  r_reference = declared_.newGlobalRef(name);
  if (r_reference != nullptr) return kQdParseStatusNormal;
  // "msg" is the message box's variable and "each" the one filter and sort set for each
  // element; both are globals every script sees without declaring them.
  if (IsDollarName(name) || QdNameIsEqualToCaseless(name, QdNAME("msg")) ||
      QdNameIsEqualToCaseless(name, QdNAME("each"))) {
    QdVariable *global;
    if (!QdVariableEnsureGlobal(name, &global)) return kQdParseStatusError;
    r_reference = global->newVarRef();
    return kQdParseStatusNormal;
  }
  return kQdParseStatusNoMatch;
}

QdParseStatus QdHandlerList::newScriptLocal(QdNameRef name, QdValueRef initial,
                                            QdVarRef *&r_reference, bool assign) {
  // The highest index handed out is 65534, which keeps 0xFFFF free to mean kQdNoScriptLocal.
  if (scriptLocals_.size() >= UINT16_MAX) return kQdParseStatusError;
  // A preserved local is reused only when nothing is to be assigned, and it arrives with its old
  // value.
  QdVariable *local = assign ? nullptr : takePreserved(name);
  if (local == nullptr) local = new QdVariable(name);
  if (assign) {
    if (initial != nullptr) {
      local->setValue(initial);
    } else {
      local->setOwnName();
    }
  }
  // The index is the size before push_back, and takePreserved recorded that same size in the map,
  // so nothing may be appended in between.
  r_reference = new QdVarRef(local, static_cast<uint16_t>(scriptLocals_.size()));
  scriptLocals_.push_back(local);
  // Pushed even when null, to keep initialValues_ parallel to scriptLocals_.
  initialValues_.push_back(QdAutoRef<QdValueRef>::Retained(initial));
  return kQdParseStatusNormal;
}

QdVariable *QdHandlerList::takePreserved(QdNameRef name) {
  if (preserved_ == nullptr) return nullptr;
  for (size_t i = 0; i < preserved_->size(); ++i) {
    QdVariable *&kept = (*preserved_)[i];
    if (kept == nullptr || !QdNameIsEqualToCaseless(kept->getName(), name)) continue;
    QdVariable *taken = kept;
    // Emptying the slot passes ownership to the caller: parse will not delete the variable, and a
    // second declaration of the name cannot take it again.
    kept = nullptr;
    // If the old local 2 is the first one declared in the new text, map[2] becomes 0.
    if (indexMap_ != nullptr) (*indexMap_)[i] = static_cast<uint16_t>(scriptLocals_.size());
    return taken;
  }
  return nullptr;
}
