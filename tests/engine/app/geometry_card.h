// A card for the tests of stack geometry: it notes "moveStack" and "resizeStack" as it gets
// them, each with its numbers ("resizeStack 420 320 400 300").
#pragma once

#include <string>
#include <vector>

#include "engine/stack/stack.h"
#include "tests/engine/app/app_fixture.h"

// A card that notes the geometry messages it gets, each with its numbers.
class GeometryCard : public QdCard {
 public:
  // Records what it is offered, so it hears every message.
  bool hearsNoMessage(QdNameRef) override { return false; }
  QdExecStatus handleMessage(QdHandlerType, QdNameRef message, QdParameter *parameters,
                             QdObject *) override {
    std::string note = NameText(message);
    if (note != "moveStack" && note != "resizeStack") return kQdExecStatusPass;
    for (; parameters != nullptr; parameters = parameters->next)
      note += " " + std::to_string(int(QdNumberFetchAsReal(
                        static_cast<QdNumberRef>(parameters->ensureValueRef()))));
    notes.push_back(note);
    return kQdExecStatusPass;
  }
  // The stack, named and placed, with a new card of this kind as its current card.
  static GeometryCard *AppendTo(QdStack &stack, const char *name, const QdRectangle &rect) {
    stack.setNameFromCString(name);
    stack.rect = rect;
    auto *card = new GeometryCard;
    card->id = stack.allocateObjectId();
    stack.appendCard(card);
    stack.currentCard = card;
    return card;
  }
  std::vector<std::string> notes;
};
