// What the object properties ask of the stacks and cards, which stand above them: ids, numbers
// and layers of objects, the stacks in use as libraries and behaviour records. The stack
// library installs its answers at start-up by setting the pointer; until then the defaults
// answer as a headless engine with no stacks. What the properties need of the script core
// below them (front scripts, "the result", compiling, handler listings) they call directly.
#pragma once

#include <stdint.h>

#include <vector>

#include "engine/object/object.h"
#include "engine/script/script.h"
#include "foundation/api/base.h"

class QdObject;

class QdPropertyServices {
 public:
  virtual ~QdPropertyServices() = default;

  // The stack's highest id given out, and raising it.
  virtual uint32_t getStackIdCounter(QdObject *stack) { return 0; }
  virtual void setStackIdCounter(QdObject *stack, uint32_t id) {}
  // Some control or card of the stack has that id.
  virtual bool isIdInUse(QdObject *stack, uint32_t id) { return false; }
  virtual bool isEditingGroup(QdObject *stack) { return false; }
  // Moves per-card data and card entries from an old id to a new one.
  virtual void renumberObject(QdObject *object, uint32_t oldId, uint32_t newId) {}
  // The object's position among the controls of its type on the card of the part.
  virtual uint32_t getNumber(QdObject *object, uint32_t part) { return 0; }
  // The object's layer on the card of the part; false when there is no such card, as for a
  // headless engine, which has no cards to place objects on.
  virtual bool getLayer(QdObject *object, uint32_t part, uint32_t *r_layer) { return false; }
  // Moves the control to a layer; false when the card refuses.
  virtual bool setLayer(QdObject *object, uint32_t part, uint16_t layer) { return false; }

  // The stacks in use as libraries, in their list's order.
  virtual void collectStacksInUse(std::vector<QdObject *> *r_objects) {}
  // The object the object's behaviour record names; null without a behaviour, when the record
  // is marked unresolvable or is not resolved yet.
  virtual QdObject *getBehaviorObject(QdObject *object) { return nullptr; }
  // The button id (0 for a stack) and stack name of the object's behaviour record; false when
  // the object has no behaviour.
  virtual bool getBehaviorRecord(QdObject *object, uint32_t *r_buttonId, QdNameRef *r_stackName) {
    return false;
  }
  // Binds the object's new behaviour record to the behaviour object and rebuilds its chain.
  virtual bool bindBehavior(QdObject *object, QdObject *behavior) { return true; }
  // Tells the objects that use the object as their behaviour that its chain changed.
  virtual bool updateBehaviorUsers(QdObject *object) { return true; }
  // The objects that use the object as their behaviour.
  virtual bool copyBehaviorUses(QdObject *object, QdArrayRef *r_uses);

  // The card holds the background (group) with that id.
  virtual bool cardHoldsBackground(QdObject *card, uint32_t backgroundId) { return false; }
};

// What the script descriptions of the development tools ask of the extension-language
// library, which makes a script object of an object's script. Until it installs its own, no
// script makes one.
class QdScriptObjectServices {
 public:
  virtual ~QdScriptObjectServices() = default;
  // The description of the object's script object (private names included when asked) as a
  // script value; false in r_found when the script makes no script object.
  virtual bool describeScript(QdObject *object, bool includePrivate, QdValueRef *r_description,
                              bool *r_found) {
    *r_found = false;
    return true;
  }
};

// Never null: each points at the headless default until a library installs its own.
extern QdPropertyServices *gPropertyServices;
extern QdScriptObjectServices *gScriptObjectServices;
// Puts both back to their headless defaults (tests).
void QdPropertyServicesReset();

// Globals of message sending: "lockmessages", the target of the running message, and the
// contexts the debugger sees (at most 100).
extern QdTargetRef gTarget;
extern QdExecContext *gDebugContexts[100];
extern uint16_t gDebugContextCount;
