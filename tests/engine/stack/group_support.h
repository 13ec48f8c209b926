// Helpers of the group and property tests: a control of the button kind (buttons themselves
// come later) that keeps its hilite per card and can be given the radio style, and a stack with
// one card that shows one group.
#pragma once

#include <map>

#include "tests/engine/stack/stack_tree_support.h"

class HiliteButton : public QdControl {
 public:
  QdChunkType getChunkType() const override { return kQdChunkTypeButton; }
  const char *getTypeName() const override { return "button"; }
  bool getCardHilite(uint32_t cardId) override { return hilites[cardId]; }
  void setCardHilite(uint32_t cardId, bool hilite) override { hilites[cardId] = hilite; }
  void makeRadio() { flags = (flags & ~kQdButtonStyleMask) | kQdButtonStyleRadio; }

  std::map<uint32_t, bool> hilites;
};

// A control of the field kind, which radio behaviour and button numbering pass over.
class TestField : public QdControl {
 public:
  QdChunkType getChunkType() const override { return kQdChunkTypeField; }
  const char *getTypeName() const override { return "field"; }
};

inline HiliteButton *AddButton(QdStack *stack, QdGroup *group, const char *name, QdRectangle rect) {
  HiliteButton *button = new HiliteButton;
  button->id = stack->allocateObjectId();
  button->setNameFromCString(name);
  button->rect = rect;
  group->appendControl(button);
  return button;
}

// A stack with card "One" showing group "Radio" (no children yet).
struct GroupStack {
  GroupStack() {
    QdStackLibraryInitialize();
    stack = new QdStack;
    stack->setNameFromCString("Main");
    card = NewCard(stack, "One");
    group = NewGroup(stack, "Radio");
    stack->appendControl(group);
    card->appendEntry(group->id);
  }
  ~GroupStack() { delete stack; }
  GroupStack(const GroupStack &) = delete;

  QdStack *stack;
  QdCard *card;
  QdGroup *group;
};

#include "engine/properties/properties.h"
#include "engine/program/program.h"
#include "tests/engine/script/script_run_fixture.h"

// Scripts, syntax and property access started; properties read and written as text.
class StackPropertyTest : public ScriptRunFixture {
 protected:
  static void SetUpTestSuite() {
    ScriptRunFixture::SetUpTestSuite();
    ASSERT_TRUE(QdPredefinedNamesCreate());
  }

  // The first error code of the execution error list, as "error N", and the list cleared.
  static std::string FirstError() {
    std::string text = ListText(gExecErrors);
    gExecErrors->clear();
    return "error " + text.substr(0, text.find_first_of(",\n"));
  }

  // The value as text, or the first error the read raised.
  static std::string Get(QdObject *object, uint32_t property, bool effective = false,
                         uint32_t part = 0) {
    QdExecContext ctx(object, nullptr, nullptr);
    QdExecValue value = {};
    if (!object->getProperty(&ctx, part, property, nullptr, effective, &value) ||
        ctx.getStatus() == kQdExecStatusError)
      return FirstError();
    QdAutoRef<QdStringRef> text;
    bool ok = QdExecValueCopyAsString(ctx, value, &text);
    QdExecValueRelease(value);
    return ok ? Text(text) : "<no text>";
  }

  // "ok", or the first error the write raised ("error" alone when it raised none).
  static std::string Set(QdObject *object, uint32_t property, const std::string &text,
                         bool effective = false, uint32_t part = 0) {
    QdExecContext ctx(object, nullptr, nullptr);
    QdExecValue value = {};
    // As a script's value reference, which is how an empty value reaches an optional row.
    value.type = kQdExecValueTypeValueRef;
    value.payload.valueRef = QdValueRetain(Utf8(text).get());
    bool ok = object->setProperty(&ctx, part, property, nullptr, effective, value);
    QdExecValueRelease(value);
    if (ok && ctx.getStatus() != kQdExecStatusError) return "ok";
    return gExecErrors->getCount() == 0 ? std::string("error") : FirstError();
  }
};
