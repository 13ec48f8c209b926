// What the object properties ask of the libraries above the object model: the script core
// (front scripts, the result of a handler, compiling scripts) and the stacks and cards (ids,
// numbers and layers of objects). Each library installs its own answers at start-up by setting
// the pointer; until then the defaults answer as a headless engine with no scripts or stacks.
#pragma once

#include <stdint.h>

#include <vector>

#include "engine/object/exec_status.h"
#include "engine/object/object_handle.h"
#include "engine/object/redraw_services.h"
#include "engine/script/exec_value.h"
#include "foundation/api/base.h"

class QdObject;
class QdParameter;

class QdPropertyServices {
 public:
  virtual ~QdPropertyServices() = default;

  // The front scripts see a getProp or setProp message first.
  virtual QdExecStatus handleFrontScripts(QdHandlerType kind, QdNameRef message,
                                          QdParameter *parameters) {
    return kQdExecStatusNotHandled;
  }
  // The value of "the result" once a handler has answered.
  virtual bool copyResult(QdExecContext *ctx, QdExecValue *r_value);
  // Compiles the object's script into its handler list (reporting parse errors when asked).
  virtual void parseScript(QdObject *object, bool report) {}
  // The parse errors of the last compile as text, then cleared; empty when there were none.
  virtual bool takeParseErrors(QdStringRef *r_errors);
  // Sets or clears "the result".
  virtual void setResult(QdStringRef text) {}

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
  // The object's layer on the card of the part; false when there is no such card.
  virtual bool getLayer(QdObject *object, uint32_t part, uint32_t *r_layer);
  // Moves the control to a layer; false when the card refuses.
  virtual bool setLayer(QdObject *object, uint32_t part, uint16_t layer) { return false; }

  // The objects of the inserted front and back scripts (entries marked removed left out) and
  // the stacks in use as libraries, in their lists' order.
  virtual void collectFrontScripts(std::vector<QdObject *> *r_objects) {}
  virtual void collectBackScripts(std::vector<QdObject *> *r_objects) {}
  virtual void collectStacksInUse(std::vector<QdObject *> *r_objects) {}
  // The object the object's behaviour record names; null without a behaviour, when the record
  // is marked unresolvable or is not resolved yet.
  virtual QdObject *getBehaviorObject(QdObject *object) { return nullptr; }
  // The handlers of the object's parsed script, one line per handler; the target is the object
  // whose message path is listed.
  virtual bool listHandlers(QdObject *object, bool isTarget, QdStringRef *r_lines);
  // The comma lists of the script's local names and of its declared globals, as two lines.
  virtual bool listScriptVariables(QdObject *object, QdStringRef *r_lines);
  // The variable names of one handler of a kind; false in r_found when there is none.
  virtual bool listHandlerVariables(QdObject *object, QdHandlerType kind, QdNameRef handler,
                                    QdStringRef *r_list, bool *r_found);
  // The description of the object's script object (private names included when asked) as a
  // script value; false in r_found when the script makes no script object.
  virtual bool describeScript(QdObject *object, bool includePrivate, QdValueRef *r_description,
                              bool *r_found);
  // The button id (0 for a stack) and stack name of the object's behaviour record; false when
  // the object has no behaviour.
  virtual bool getBehaviorRecord(QdObject *object, uint32_t *r_buttonId, QdNameRef *r_stackName) {
    return false;
  }
  // Parses the text completely as a chunk expression and resolves it to an object.
  virtual bool resolveObjectReference(QdExecContext *ctx, QdStringRef text, QdObject **r_object) {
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

  // The property id of a property keyword of the script language; false for other words.
  virtual bool lookupPropertyKeyword(QdNameRef word, uint32_t *r_property) { return false; }
  // Screen updates are held back while "properties" applies many properties at once.
  virtual void lockScreen() { QdRedrawLockScreen(); }
  virtual void unlockScreen() { QdRedrawUnlockScreen(); }
};

// Never null: points at the headless default until a library installs its own.
extern QdPropertyServices *gPropertyServices;
void QdPropertyServicesReset();

// Globals of message sending: "lockmessages", the target of the running message, and the
// contexts the debugger sees (at most 100).
extern bool gLockMessages;
extern QdTargetRef gTarget;
extern QdExecContext *gDebugContexts[100];
extern uint16_t gDebugContextCount;
