// What the stacks and cards ask of the control classes that live above them (buttons,
// scrollbars, players, widgets and the tool-tip window): the tool tip forgetting a card that
// goes away, and the players of a stack taking their native views off the window and back
// around a card change. The control library installs its own services at start-up.
#pragma once

class QdObject;

class QdControlServices {
 public:
  virtual ~QdControlServices() = default;
  // Headless there is no tool-tip window and no player has a native view, so there is nothing
  // to forget, detach or attach.
  virtual void tooltipForgetCard(QdObject *card) {}
  virtual void detachPlayers(QdObject *stack) {}
  virtual void attachPlayers(QdObject *stack) {}
};

// Never null: the headless default until a library installs its own.
extern QdControlServices *gControlServices;
void QdControlServicesReset();
