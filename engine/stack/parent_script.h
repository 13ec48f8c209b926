// Behaviours: the engine-wide registry of behaviour references. One QdParentScript per {button
// id, stack name} is bound to the behaviour object once it is found; one QdParentScriptUse per
// object that uses it chains to the behaviour's own behaviour. Objects refer to behaviours this
// way because the behaviour's stack may not be loaded yet.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object/object.h"
#include "foundation/foundation.h"

class QdHandlerList;
class QdParentScriptUse;
class QdVariable;

class QdParentScript {
 public:
  uint32_t getId() const { return id_; }
  QdNameRef getStackName() const { return stackName_; }
  QdObject *getObject() const { return object_; }
  // 1 after a resolution found nothing; no resolution is tried again until something binds it.
  uint32_t getState() const { return state_; }
  uint32_t getHash() const { return hash_; }

  void bind(QdObject *object);
  void markUnresolved() { state_ = 1; }
  // Forgets the object; every use drops its copies of the object's script locals.
  void unbind();
  void removeUse(QdParentScriptUse *use);
  bool rebuildChains();
  // The long ids of every object using the record, as an array keyed 1, 2, ...
  bool listUserIds(QdArrayRef *r_ids) const;
  uint32_t countUses() const;
  template <typename Visit>
  void forEachUse(Visit visit);

 private:
  friend class QdParentScriptRegistry;
  friend class QdParentScriptUse;
  friend QdParentScriptUse *QdParentScriptUseCreate(QdObject *, uint32_t, QdNameRef);

  QdParentScript *next_ = nullptr;  // in the bucket
  uint32_t hash_ = 0;
  uint32_t id_ = 0;
  QdNameRef stackName_ = nullptr;  // retained
  QdObject *object_ = nullptr;
  uint32_t state_ = 0;
  QdParentScriptUse *firstUse_ = nullptr;
};

class QdParentScriptUse {
 public:
  static QdParentScriptUse *clone(QdParentScriptUse *use, QdObject *object);
  static void destroy(QdParentScriptUse *use);
  // Rebuilds the chain to the bound behaviour's own behaviour; false when memory runs out.
  bool rebuildChain();
  QdParentScript *getParentScript() const { return parentScript_; }
  QdParentScriptUse *getChained() const { return chained_; }
  QdObject *getObject() const { return object_; }

  // The object's own copy of script local `index` of the behaviour script: on first use every
  // local of the compiled script is copied, with its name and declared value. Null when the
  // behaviour is unbound, has no compiled script or no such local.
  QdVariable *getScriptLocal(uint16_t index);
  // The copies follow a recompile of the behaviour script: an old copy moves to its new index
  // (`map`, kQdNoScriptLocal for none) or is freed; new locals start from `list`. Nothing
  // happens while no copy has been made.
  void remapLocals(const uint16_t *map, uint32_t count, QdHandlerList *list);
  void freeLocals();
  bool hasLocals() const { return localsMade_; }

 private:
  friend class QdParentScript;
  friend QdParentScriptUse *QdParentScriptUseCreate(QdObject *, uint32_t, QdNameRef);

  void destroyChain();
  bool rebuildChainFrom(QdParentScriptUse *root);

  QdParentScriptUse *next_ = nullptr;
  QdParentScriptUse *previous_ = nullptr;
  QdParentScriptUse *chained_ = nullptr;
  QdParentScript *parentScript_ = nullptr;
  QdObject *object_ = nullptr;
  std::vector<QdVariable *> locals_;  // owned
  bool localsMade_ = false;
};

template <typename Visit>
void QdParentScript::forEachUse(Visit visit) {
  for (QdParentScriptUse *use = firstUse_; use != nullptr;) {
    QdParentScriptUse *next = use->next_;
    visit(use);
    use = next;
  }
}

// Finds or makes the record for {id, stack name} and a use of it for the object.
QdParentScriptUse *QdParentScriptUseCreate(QdObject *object, uint32_t id, QdNameRef stackName);
uint32_t QdParentScriptHash(uint32_t id, QdNameRef stackName);
QdParentScript *QdParentScriptFindByObject(QdObject *object);
void QdParentScriptUnbindObject(QdObject *object);
// Unbinds every record whose behaviour object lies on the stack.
void QdParentScriptUnbindStack(QdObject *stack);
// For the record bound to the behaviour object: every use remaps its copies of the locals.
void QdParentScriptRemapLocals(QdObject *behavior, const uint16_t *map, uint32_t count,
                               QdHandlerList *list);
// For the record bound to the behaviour object: every use frees its copies of the locals.
void QdParentScriptFlushLocals(QdObject *behavior);
uint32_t QdParentScriptTableSize();
uint32_t QdParentScriptTableCount();
void QdParentScriptTableFinalize();
