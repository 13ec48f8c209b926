// quaverline-stack: builds a binary stack file from a small description of its cards, their
// groups and the scripts of every object. The description has one line per object or setting:
//   stack "Name" script-file       the stack (first line)
//   label "text"                   the stack's label, its window's title (optional)
//   size width height              the card size (optional)
//   card "Name" script-file        one card, in order
//   back r,g,b                     the last card's background colour (0-255 a channel)
//   group "Name" left,top,width,height [option value]...
//                                  a group on the last card, kept at that rectangle; options:
//     label "text"    the text shown in the group's frame (the name when "-")
//     border N        a plain border N pixels wide
//     back r,g,b      filled with the colour
//     border-color r,g,b, text-color r,g,b
//     in "Group"      inside that group of the same card, not on the card itself
//     script file     the group's script
//   button "Name" left,top,width,height [option value]...
//                                  a button on the last card; options as a group's (label,
//                                  border, back, border-color, text-color, script), "default
//                                  true" makes it the card's default button, and "style" one of
//                                  standard (the default), rectangle, roundrect, oval, shadow,
//                                  opaque, transparent, checkbox, radiobutton
//   field "Name" left,top,width,height [option value]...
//                                  a field on the last card; options "style" (scrolling, with
//                                  its vertical scroll bar, rectangle, transparent, shadow,
//                                  opaque), "text file" (its text, UTF-8), "locked true" (the
//                                  user cannot edit it), "wrap false", and back, border-color,
//                                  text-color and script as a group's
//   scrollbar "Name" left,top,width,height [option value]...
//                                  a scroll bar on the last card, horizontal when wider than
//                                  high; options "style" (scrollbar, scale, progress), "start
//                                  N", "end N", "position N" (numbers) and "script file"
// Script and text files are read relative to the description; "#" starts a comment line.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/controls/controls.h"
#include "engine/installer/installer.h"
#include "engine/stack/stack.h"
#include "engine/text/text.h"
#include "foundation/foundation.h"

namespace {

const char kUsage[] = "usage: quaverline-stack DESCRIPTION OUTPUT\n";

bool ReadFile(const std::string &path, std::string *r_text) {
  FILE *file = fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  r_text->clear();
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) r_text->append(buffer, n);
  const bool ok = ferror(file) == 0;
  fclose(file);
  return ok;
}

// A description line's words; a quoted text is one word and keeps its quotes.
bool SplitWords(const std::string &text, std::vector<std::string> *r_words) {
  r_words->clear();
  size_t at = 0;
  while (true) {
    at = text.find_first_not_of(" \t\r", at);
    if (at == std::string::npos) return true;
    const size_t end = text[at] == '"' ? text.find('"', at + 1) : text.find_first_of(" \t\r", at);
    if (text[at] == '"' && end == std::string::npos) return false;
    const size_t next = text[at] == '"' ? end + 1 : end;
    r_words->push_back(text.substr(at, next == std::string::npos ? next : next - at));
    if (next == std::string::npos) return true;
    at = next;
  }
}

// The text of a quoted word; false for a word without quotes.
bool Unquote(const std::string &word, std::string *r_text) {
  if (word.size() < 2 || word.front() != '"' || word.back() != '"') return false;
  *r_text = word.substr(1, word.size() - 2);
  return true;
}

// Reads "a,b,c..." of exactly `count` whole numbers within [low, high].
bool ReadNumbers(const std::string &text, size_t count, int low, int high, int *r_numbers) {
  size_t at = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t comma = text.find(',', at);
    if ((comma == std::string::npos) != (i + 1 == count)) return false;
    const std::string item = text.substr(at, comma == std::string::npos ? comma : comma - at);
    char *end = nullptr;
    const long value = strtol(item.c_str(), &end, 10);
    if (item.empty() || *end != '\0' || value < low || value > high) return false;
    r_numbers[i] = static_cast<int>(value);
    at = comma + 1;
  }
  return true;
}

bool SetColor(QdObject *object, uint32_t slot, const std::string &text) {
  int rgb[3];
  if (!ReadNumbers(text, 3, 0, 255, rgb)) return false;
  const QdColor color = {uint16_t(rgb[0] * 257), uint16_t(rgb[1] * 257), uint16_t(rgb[2] * 257)};
  return object->setColorSlot(slot, color, nullptr);
}

// Gives the object its name and the script read from the file.
bool Describe(QdObject *object, const std::string &quoted_name, const std::string &file,
              const std::string &folder) {
  std::string name, script;
  if (!Unquote(quoted_name, &name)) return false;
  if (!ReadFile(folder + file, &script)) {
    fprintf(stderr, "quaverline-stack: cannot read %s\n", file.c_str());
    return false;
  }
  object->setNameFromCString(name.c_str());
  object->setScriptRef(QdInstallerString(script));
  object->setFlag(!script.empty(), kQdObjectFlagHasScript);
  return true;
}

// Colour slots of a group's frame and text.
enum : uint32_t { kForeSlot = 0, kBackSlot = 1, kBorderSlot = 3 };

// The name and rectangle that begin a group's or button's line.
bool ReadPlacement(const std::vector<std::string> &words, std::string *r_name,
                   QdRectangle *r_rect) {
  int box[4];
  if (words.size() < 3 || words.size() % 2 != 1 || !Unquote(words[1], r_name) ||
      !ReadNumbers(words[2], 4, -32768, 32767, box) || box[2] < 0 || box[3] < 0 || box[2] > 65535 ||
      box[3] > 65535)
    return false;
  *r_rect = QdRectangle{int16_t(box[0]), int16_t(box[1]), uint16_t(box[2]), uint16_t(box[3])};
  return true;
}

// The options groups and buttons share: a plain border, colours and the script. False when the
// option is none of them or its value is wrong.
bool ApplyLookOption(QdObject *object, const std::string &option, const std::string &value,
                     const std::string &name_word, const std::string &folder) {
  int width = 0;
  if (option == "border" && ReadNumbers(value, 1, 1, 255, &width)) {
    object->setFlag(true, kQdObjectFlagShowBorder);
    object->setFlag(false, kQdObjectFlagThreeD);
    object->borderWidth = uint8_t(width);
    return true;
  }
  if (option == "back") {
    object->setFlag(true, kQdObjectFlagOpaque);
    return SetColor(object, kBackSlot, value);
  }
  if (option == "border-color") return SetColor(object, kBorderSlot, value);
  if (option == "text-color") return SetColor(object, kForeSlot, value);
  if (option == "script") return Describe(object, name_word, value, folder);
  return false;
}

struct StyleName {
  const char *name;
  uint32_t style;
};
const StyleName kButtonStyles[] = {
    {"standard", kQdButtonStyleStandard},       {"rectangle", kQdButtonStyleRectangle},
    {"roundrect", kQdButtonStyleRoundRectCode}, {"oval", kQdButtonStyleOval},
    {"shadow", kQdButtonStyleShadow},           {"opaque", kQdButtonStyleOpaque},
    {"transparent", kQdButtonStyleTransparent}, {"checkbox", kQdButtonStyleCheckBox},
    {"radiobutton", kQdButtonStyleRadioButton}, {nullptr, 0}};
const StyleName kFieldStyles[] = {
    {"scrolling", kQdFieldStyleScrolling},     {"rectangle", kQdFieldStyleRectangle},
    {"transparent", kQdFieldStyleTransparent}, {"shadow", kQdFieldStyleShadow},
    {"opaque", kQdFieldStyleOpaque},           {nullptr, 0}};
const StyleName kScrollbarStyles[] = {{"scrollbar", kQdScrollbarStylePlain},
                                      {"scale", kQdScrollbarStyleScale},
                                      {"progress", kQdScrollbarStyleProgress},
                                      {nullptr, 0}};

bool FindStyle(const StyleName *table, const std::string &name, uint32_t *r_style) {
  for (; table->name != nullptr; ++table)
    if (name == table->name) {
      *r_style = table->style;
      return true;
    }
  return false;
}

// The style a control's line names ("standard" ... when it names none): read before the other
// options, as setting a style resets the border and fill they set. False for an unknown name.
bool ReadStyleOption(const std::vector<std::string> &words, const StyleName *table,
                     uint32_t *r_style) {
  for (size_t i = 3; i + 1 < words.size(); i += 2)
    if (words[i] == "style" && !FindStyle(table, words[i + 1], r_style)) return false;
  return true;
}

// The card shows the control, which the stack owns.
void AppendToCard(QdStack *stack, QdCard *card, QdControl *control) {
  stack->appendControl(control);
  card->appendEntry(control->id);
}

// A new visible control of the stack with the name and rectangle that begin its line, kept
// at that rectangle; null when they are wrong.
template <typename Control>
Control *NewControl(QdStack *stack, const std::vector<std::string> &words) {
  std::string name;
  QdRectangle rect;
  if (!ReadPlacement(words, &name, &rect)) return nullptr;
  Control *control = new Control;
  control->id = stack->allocateObjectId();
  control->setNameFromCString(name.c_str());
  control->rect = rect;
  control->setFlag(true, kQdObjectFlagVisible | kQdObjectFlagLockLocation);
  return control;
}

// A button of the card from its line's words.
bool AddButton(QdStack *stack, QdCard *card, const std::vector<std::string> &words,
               const std::string &folder) {
  QdButton *button = NewControl<QdButton>(stack, words);
  if (button == nullptr) return false;
  uint32_t style = kQdButtonStyleStandard;
  bool ok = ReadStyleOption(words, kButtonStyles, &style);
  button->setStyle(QdButtonStyle(style));
  for (size_t i = 3; ok && i + 1 < words.size(); i += 2) {
    const std::string &option = words[i], &value = words[i + 1];
    std::string text;
    if (option == "label" && Unquote(value, &text)) {
      button->setLabel(QdInstallerString(text));
    } else if (option == "default" && (value == "true" || value == "false")) {
      button->setDefault(value == "true");
    } else if (option == "style") {
      continue;
    } else {
      ok = ApplyLookOption(button, option, value, words[1], folder);
    }
  }
  if (!ok) {
    delete button;
    return false;
  }
  AppendToCard(stack, card, button);
  return true;
}

// A field of the card: its text from a file, its style, whether the user may edit it.
bool AddField(QdStack *stack, QdCard *card, const std::vector<std::string> &words,
              const std::string &folder) {
  QdField *field = NewControl<QdField>(stack, words);
  if (field == nullptr) return false;
  uint32_t style = kQdFieldStyleRectangle;
  std::string text;
  bool ok = ReadStyleOption(words, kFieldStyles, &style);
  // A scrolling field's bar is made with its style.
  field->setStyle(style);
  for (size_t i = 3; ok && i + 1 < words.size(); i += 2) {
    const std::string &option = words[i], &value = words[i + 1];
    if (option == "style") {
      continue;
    } else if (option == "text") {
      ok = ReadFile(folder + value, &text);
      if (!ok) fprintf(stderr, "quaverline-stack: cannot read %s\n", value.c_str());
      // One paragraph a line: the file's last line feed ends its last line.
      if (!text.empty() && text.back() == '\n') text.pop_back();
    } else if ((option == "locked" || option == "wrap") && (value == "true" || value == "false")) {
      const bool on = value == "true";
      if (option == "locked") field->setFlag(on, kQdFieldFlagLockText);
      if (option == "wrap") field->setFlag(!on, kQdFieldFlagDontWrap);
    } else {
      ok = ApplyLookOption(field, option, value, words[1], folder);
    }
  }
  if (!ok) {
    delete field;
    return false;
  }
  AppendToCard(stack, card, field);
  field->setText(card->id, QdInstallerString(text), false);
  return true;
}

// A scroll bar, scale or progress bar of the card, with its range and position.
bool AddScrollbar(QdStack *stack, QdCard *card, const std::vector<std::string> &words,
                  const std::string &folder) {
  QdScrollbar *bar = NewControl<QdScrollbar>(stack, words);
  if (bar == nullptr) return false;
  bar->flags =
      (bar->flags & ~kQdScrollbarFlagOrientation) | (bar->rect.width > bar->rect.height ? 1u : 0u);
  uint32_t style = kQdScrollbarStylePlain;
  double position = 0;
  bool ok = ReadStyleOption(words, kScrollbarStyles, &style);
  for (size_t i = 3; ok && i + 1 < words.size(); i += 2) {
    const std::string &option = words[i], &value = words[i + 1];
    if (option == "style") {
      continue;
    } else if (option == "start" || option == "end") {
      ok = bar->setRangeEnd(option == "end", QdInstallerString(value));
    } else if (option == "position") {
      char *end = nullptr;
      position = strtod(value.c_str(), &end);
      ok = !value.empty() && *end == '\0';
    } else if (option == "script") {
      ok = Describe(bar, words[1], value, folder);
    } else {
      ok = false;
    }
  }
  if (!ok) {
    delete bar;
    return false;
  }
  bar->setStyle(style);
  bar->setThumbPosition(position);
  AppendToCard(stack, card, bar);
  return true;
}

// A group of the card from its line's words: the name, the rectangle, then option pairs. It is
// visible, kept at its rectangle (it does not shrink to its children), and not a background.
bool AddGroup(QdStack *stack, QdCard *card, const std::vector<std::string> &words,
              const std::string &folder) {
  QdGroup *group = NewControl<QdGroup>(stack, words);
  if (group == nullptr) return false;
  group->setFlag(true, kQdGroupFlagNotBackground);
  QdGroup *owner = nullptr;
  bool ok = true;
  for (size_t i = 3; ok && i + 1 < words.size(); i += 2) {
    const std::string &option = words[i], &value = words[i + 1];
    std::string text;
    if (option == "label" && value == "-") {
      group->setFlag(true, kQdGroupFlagShowName);
    } else if (option == "label" && Unquote(value, &text)) {
      group->setFlag(true, kQdGroupFlagShowName | kQdGroupFlagLabel);
      group->label = QdInstallerString(text);
    } else if (option == "in" && Unquote(value, &text)) {
      QdObject *found = nullptr;
      for (QdObject *control : QdListRange<QdObject>(stack->controls))
        if (control->getChunkType() == kQdChunkTypeGroup && card->findEntry(control->id) &&
            QdStringIsEqualToCString(QdNameGetString(control->getName()), text.c_str(),
                                     kQdStringOptionCompareExact))
          found = control;
      owner = static_cast<QdGroup *>(found);
      ok = owner != nullptr;
    } else {
      ok = ApplyLookOption(group, option, value, words[1], folder);
    }
  }
  if (!ok) {
    delete group;
    return false;
  }
  if (owner != nullptr) {
    owner->appendControl(group);
  } else {
    AppendToCard(stack, card, group);
  }
  return true;
}

QdStack *Build(const std::string &description_path) {
  std::string description;
  if (!ReadFile(description_path, &description)) return nullptr;
  const size_t slash = description_path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "" : description_path.substr(0, slash + 1);
  QdStack *stack = nullptr;
  QdCard *card = nullptr;
  QdRectangle size = {0, 0, 480, 320};
  size_t start = 0;
  for (int number = 1; start < description.size(); ++number) {
    size_t end = description.find('\n', start);
    if (end == std::string::npos) end = description.size();
    const std::string text = description.substr(start, end - start);
    start = end + 1;
    std::vector<std::string> words;
    bool ok = SplitWords(text, &words);
    if (ok && (words.empty() || words[0][0] == '#')) continue;
    const std::string word = ok ? words[0] : "";
    int numbers[2];
    if (word == "stack" && words.size() == 3 && stack == nullptr) {
      stack = QdModeCreateStack();
      ok = stack != nullptr && Describe(stack, words[1], words[2], folder);
    } else if (word == "label" && words.size() == 2 && stack != nullptr) {
      std::string label;
      ok = Unquote(words[1], &label);
      if (ok) stack->title = QdInstallerString(label);
    } else if (word == "size" && words.size() == 3 && stack != nullptr &&
               ReadNumbers(words[1], 1, 1, 65535, &numbers[0]) &&
               ReadNumbers(words[2], 1, 1, 65535, &numbers[1])) {
      size.width = static_cast<uint16_t>(numbers[0]);
      size.height = static_cast<uint16_t>(numbers[1]);
      stack->rect = size;
    } else if (word == "card" && words.size() == 3 && stack != nullptr) {
      card = new QdCard;
      card->id = stack->allocateObjectId();
      card->rect = QdRectangle{0, 0, size.width, size.height};
      stack->appendCard(card);
      ok = Describe(card, words[1], words[2], folder);
    } else if (word == "back" && words.size() == 2 && card != nullptr) {
      ok = SetColor(card, kBackSlot, words[1]);
    } else if (word == "group" && card != nullptr) {
      ok = AddGroup(stack, card, words, folder);
    } else if (word == "button" && card != nullptr) {
      ok = AddButton(stack, card, words, folder);
    } else if (word == "field" && card != nullptr) {
      ok = AddField(stack, card, words, folder);
    } else if (word == "scrollbar" && card != nullptr) {
      ok = AddScrollbar(stack, card, words, folder);
    } else {
      ok = false;
    }
    if (!ok) {
      fprintf(stderr, "quaverline-stack: %s:%d: cannot use this line\n", description_path.c_str(),
              number);
      delete stack;
      return nullptr;
    }
  }
  if (stack == nullptr || stack->cards == nullptr) {
    fprintf(stderr, "quaverline-stack: the description names no stack with cards\n");
    delete stack;
    return nullptr;
  }
  stack->currentCard = stack->cards;
  return stack;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    fputs(kUsage, stderr);
    return 2;
  }
  if (!QdInitialize()) return 1;
  if (!QdSInitialize()) {
    QdFinalize();
    return 1;
  }
  QdStackLibraryInitialize();
  QdTextLibraryInitialize();
  QdControlsLibraryInitialize();
  int status = 1;
  if (QdStack *stack = Build(argv[1])) {
    QdAutoRef<QdStringRef> message;
    if (QdStackFileSave(stack, QdInstallerString(argv[2]), kQdStackFileVersion7000, &message) ==
        kQdIoStatusNormal) {
      status = 0;
    } else {
      char *text = nullptr;
      if (message && QdStringConvertToUTF8String(message, &text))
        fprintf(stderr, "quaverline-stack: %s\n", text);
      QdMemoryDeallocate(text);
    }
    delete stack;
  }
  QdSFinalize();
  QdFinalize();
  return status;
}
