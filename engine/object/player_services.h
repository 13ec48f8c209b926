// What the stacks and the drawing of objects ask of the players, which live in the controls
// library above them: taking their native views off the window and back around a card change,
// and choosing between the native view and being drawn by the engine before the window is
// redrawn or an object is drawn into a picture. The controls library installs its own at
// start-up.
#pragma once

class QdDrawContext;
class QdObject;

class QdPlayerServices {
 public:
  virtual ~QdPlayerServices() = default;
  // Headless no player has a native view: there is nothing to take off, put back or choose.
  virtual void detach(QdObject *stack) {}
  virtual void attach(QdObject *stack) {}
  // Every player of the stack (of every stack for null) chooses for drawing into the context
  // (null: the window itself).
  virtual void sync(QdObject *stack, QdDrawContext *context) {}
};

// Never null: the headless default until a library installs its own.
extern QdPlayerServices *gPlayerServices;
void QdPlayerServicesReset();
