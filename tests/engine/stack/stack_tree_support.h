// Helpers of the stack tests: a small stack tree with every kind of object that exists, and a
// text dump of a tree that two trees can be compared by.
#pragma once

#include <map>
#include <sstream>
#include <string>

#include "tests/engine/stack/stack_io_support.h"

// The returned reference owns the string and releases it when it goes. Code that stores the string
// in a plain field must call take(), as MakeSampleStack does for a colour name.
inline QdAutoRef<QdStringRef> Text(const char *text) {
  QdAutoRef<QdStringRef> string;
  QdStringCreateWithCString(text, &string);
  return string;
}

// Creates the set if the object does not have it yet. A failure is not reported; the property is
// then simply absent from the dump.
inline void SetProperty(QdObject *object, const char *set_name, const char *key, QdValueRef value) {
  QdObjectPropertySet *set = nullptr;
  if (!object->findOrCreatePropertySet(QdNAME(set_name), false, &set)) return;
  QdAutoRef<QdArrayRef> properties;
  if (set->getMutableArray(&properties)) QdArrayStoreValue(properties, true, QdNAME(key), value);
}

// Strings are quoted so that a text cannot be mistaken for another type: the string "1.0" gives
// '1.0' and an empty one gives '', while a null value gives null without quotes. A value with no
// description gives "?".
inline std::string Describe(QdValueRef value) {
  if (value == nullptr) return "null";
  QdAutoRef<QdStringRef> text;
  if (QdValueGetTypeCode(value) == kQdValueTypeCodeString)
    return "'" + Utf8(static_cast<QdStringRef>(value)) + "'";
  if (!QdValueCopyDescription(value, &text)) return "?";
  return Utf8(text);
}

// Writes one line of fields, then one for each property set. Two trees count as equal when their
// dumps match, so a field not written here can differ unnoticed. A null string and an empty one
// look the same.
inline void DumpObject(std::ostringstream &out, QdObject *object, const std::string &indent) {
  // The flags are in hexadecimal, and std::dec must follow them because the setting stays on the
  // stream. The int() casts keep byte-wide fields from printing as characters.
  out << indent << object->getTypeName() << " id=" << object->id
      << " name=" << (object->name ? Utf8(QdNameGetString(object->name)) : "")
      << " flags=" << std::hex << object->flags << std::dec << " rect=" << object->rect.x << ","
      << object->rect.y << "," << object->rect.width << "," << object->rect.height
      << " ink=" << int(object->ink) << " opacity=" << int(object->opacity)
      << " border=" << int(object->borderWidth) << " alt=" << object->altId
      << " script=" << (object->script ? Utf8(object->script) : "")
      << " tooltip=" << (object->tooltip ? Utf8(object->tooltip) : "") << " theme=" << object->theme
      << "/" << object->themeClass << " fontFlags=" << int(object->fontFlags & kQdFontFlagsOwnAll);
  // Only a font the object owns is written; attributes present without an ownership flag are left
  // out.
  if (object->fontAttributes != nullptr && (object->fontFlags & kQdFontFlagsOwnAll) != 0)
    out << " font="
        << (object->fontAttributes->name ? Utf8(QdNameGetString(object->fontAttributes->name)) : "")
        << "/" << object->fontAttributes->size << "/" << object->fontAttributes->style;
  // colorCount is the length of both arrays, so colors and colorNames must each have that many
  // elements. A name may be null.
  for (uint16_t i = 0; i < object->colorCount; ++i)
    out << " color" << i << "=" << object->colors[i].red << ":" << object->colors[i].green << ":"
        << object->colors[i].blue << ":"
        << (object->colorNames[i] != nullptr ? Utf8(object->colorNames[i]) : "");
  out << "\n";
  // The sets are written in list order, so unlike the keys inside them, a different order of sets
  // makes two dumps differ.
  for (QdObjectPropertySet *set = object->propertySets; set != nullptr; set = set->next) {
    out << indent << "  set '" << Utf8(QdNameGetString(set->name)) << "':";
    // Keys in sorted order, so iteration order does not matter.
    std::map<std::string, std::string> entries;
    // The iteration must start from zero; QdArrayIterate then moves it on and returns false after
    // the last key.
    uintptr_t iterator = 0;
    QdNameRef key;
    QdValueRef value;
    while (QdArrayIterate(set->getArray(), &iterator, &key, &value))
      entries[Utf8(QdNameGetString(key))] = Describe(value);
    for (const auto &[k, v] : entries) out << " " << k << "=" << v;
    out << "\n";
  }
}

// Calls itself for the children of a group, four spaces deeper each time, so nesting shows in the
// dump.
inline void DumpControl(std::ostringstream &out, QdObject *control, const std::string &indent) {
  DumpObject(out, control, indent);
  // This check is what makes the cast to QdGroup valid; other controls get just their object
  // lines.
  if (control->getChunkType() == kQdChunkTypeGroup) {
    QdGroup *group = static_cast<QdGroup *>(control);
    out << indent << "  label=" << (group->label ? Utf8(group->label) : "")
        << " margins=" << group->leftMargin << "," << group->rightMargin << "," << group->topMargin
        << "," << group->bottomMargin << " clips=" << int(group->groupFlags) << "\n";
    for (QdObject *child : QdListRange<QdObject>(group->children))
      DumpControl(out, child, indent + "    ");
  }
}

// Cards list their controls by id alone, and the controls themselves follow once under the stack.
// A group placed on two cards is therefore described once and named twice.
inline void DumpStack(std::ostringstream &out, QdStack *stack, const std::string &indent) {
  DumpObject(out, stack, indent);
  out << indent << "  title=" << (stack->title ? Utf8(stack->title) : "")
      << " externals=" << (stack->externals ? Utf8(stack->externals) : "")
      << " decorations=" << stack->decorations << " sizes=" << stack->minWidth << ","
      << stack->minHeight << "," << stack->maxWidth << "," << stack->maxHeight
      << " stackFiles=" << Utf8(stack->getStackFilesText())
      << " menuBar=" << (stack->menuBar ? Utf8(QdNameGetString(stack->menuBar)) : "")
      << " current=" << (stack->currentCard != nullptr ? stack->currentCard->id : 0) << "\n";
  for (QdCard *card : QdListRange<QdCard>(stack->cards)) {
    DumpObject(out, card, indent + "  ");
    out << indent << "    entries:";
    for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects)) {
      QdObject *control = card->resolveEntry(entry);
      // An entry whose id leads to no control is marked, for example 1007(missing), so a broken
      // link between card and control is visible in the comparison.
      out << " " << entry->controlId << (control != nullptr ? "" : "(missing)");
    }
    out << "\n";
  }
  for (QdObject *control : QdListRange<QdObject>(stack->controls))
    DumpControl(out, control, indent + "  ");
  for (QdStack *substack : QdListRange<QdStack>(stack->substacks))
    DumpStack(out, substack, indent + "  ");
}

// Ids are part of the text, so two trees match only if their objects also have the same ids.
inline std::string Dump(QdStack *stack) {
  std::ostringstream out;
  DumpStack(out, stack, "");
  return out.str();
}

// Takes an id from the stack's counter but does not add the group to the stack; the caller must
// append it to the stack or to another group.
inline QdGroup *NewGroup(QdStack *stack, const char *name) {
  QdGroup *group = new QdGroup;
  group->id = stack->allocateObjectId();
  group->setNameFromCString(name);
  return group;
}

// A new group is no background; this one is.
inline QdGroup *NewBackground(QdStack *stack, const char *name) {
  QdGroup *group = NewGroup(stack, name);
  group->flags &= ~kQdGroupFlagNotBackground;
  return group;
}

// Unlike NewGroup, this also appends the card, so callers must not append it again.
inline QdCard *NewCard(QdStack *stack, const char *name) {
  QdCard *card = new QdCard;
  card->id = stack->allocateObjectId();
  card->setNameFromCString(name);
  card->rect = QdRectangle{0, 0, 400, 300};
  stack->appendCard(card);
  return card;
}

// Three cards; a background group with a nested group on the first two; a card group on the
// third; scripts, colours, fonts and custom properties; and a substack with one card.
// Values that a version cannot hold are left at their defaults.
inline QdStack *MakeSampleStack(uint32_t version = kQdStackFileVersionNewest) {
  // Array and boolean property values are set only from this version on. Opacity has a lower limit
  // of its own below, so a stack saved in an old version and read back can still match the
  // original.
  bool modern_values = version >= kQdStackFileVersion7000;
  QdStackLibraryInitialize();
  // Made with new and returned as a plain pointer, so the caller has to delete it.
  QdStack *stack = new QdStack;
  stack->setNameFromCString("Main");
  stack->setScriptRef(Text("on openStack\n  put 1 into x\nend openStack"));
  stack->title = Text("The Main Stack");
  stack->externals = Text("/lib/one\n/lib/two");
  stack->setStackFilesText(Text("Lib,/stacks/lib.qd\nOther,/stacks/other.qd"));
  stack->menuBar = QdAutoRef<QdNameRef>::Retained(QdNAME("Menu Bar"));
  stack->rect = QdRectangle{10, 20, 640, 480};
  SetProperty(stack, "", "version", Text("1.0"));

  QdCard *one = NewCard(stack, "One");
  QdCard *two = NewCard(stack, "Two");
  QdCard *three = NewCard(stack, "Three");
  one->setScriptRef(Text("on openCard\nend openCard"));
  SetProperty(two, "", "visited", Text("yes"));
  // Contains a byte outside ASCII, so a loss in text conversion shows up in the dump.
  SetProperty(two, "notes", "first", Text("caf\xE9"));
  // An empty value, which must come back as '' and not as a missing key.
  SetProperty(two, "notes", "second", Text(""));
  if (modern_values) {
    QdAutoRef<QdArrayRef> nested;
    QdArrayCreateMutable(&nested);
    QdArrayStoreValue(nested, true, QdNAME("x"), kQdOne);
    SetProperty(three, "", "nested", nested);
    SetProperty(three, "", "flag", kQdTrue);
  }

  QdGroup *background = NewBackground(stack, "Background");
  background->rect = QdRectangle{0, 0, 400, 40};
  background->flags |= kQdGroupFlagShared;
  background->label = Text("Header");
  background->leftMargin = 6;
  background->groupFlags |= kQdGroupClipsToRect;
  background->theme = 1;
  background->themeClass = 6;
  QdObjectSetOwnFont(background, QdNAME("Courier"), 1, 12);
  // The count and the two arrays belong together: one colour, so one element in each. Raising the
  // count without longer arrays would make DumpObject read past their ends.
  background->colorCount = 1;
  QdMemoryNewZeroedArray(1, sizeof(QdColor), reinterpret_cast<void **>(&background->colors));
  QdMemoryNewZeroedArray(1, sizeof(QdStringRef),
                         reinterpret_cast<void **>(&background->colorNames));
  background->colors[0] = QdColor{65535, 0, 32768};
  // take() hands the reference over to the plain array; without it the temporary would release the
  // string at the end of the line.
  background->colorNames[0] = Text("pink").take();
  background->colorPatternMask = 1;
  background->tooltip = Text("the header");
  QdGroup *nested = NewGroup(stack, "Inner");
  nested->flags |= kQdGroupFlagNotBackground;
  nested->rect = QdRectangle{5, 5, 50, 20};
  if (version >= kQdStackFileVersion2700) nested->opacity = 50;
  nested->ink = 7;
  nested->borderWidth = 1;
  // Added to the background, not to the stack, so the dump reaches it only through the group's
  // children.
  background->appendChild(nested);
  stack->appendControl(background);

  QdGroup *local = NewGroup(stack, "Local");
  local->flags |= kQdGroupFlagNotBackground;
  local->rect = QdRectangle{100, 100, 80, 60};
  local->setScriptRef(Text("on mouseUp\n  beep\nend mouseUp"));
  local->altId = 77;
  stack->appendControl(local);

  // Cards refer to groups by id, which resolves because both groups were appended to the stack
  // above. The background goes on two cards, in keeping with its shared flag.
  one->appendEntry(background->id);
  two->appendEntry(background->id);
  three->appendEntry(local->id);

  QdStack *sub = new QdStack;
  sub->setNameFromCString("Palette");
  // Set before the card is made, since the stack's id is also the counter that NewCard takes the
  // card's id from.
  sub->id = 2000;
  QdCard *sub_card = NewCard(sub, "Tools");
  SetProperty(sub_card, "", "tool", Text("brush"));
  stack->appendSubstack(sub);
  return stack;
}
