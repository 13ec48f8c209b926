// The menu text parser, one line at a time in three stages: the prefix (depth, disabling and
// marks), the label (escapes, mnemonic) and the accelerator (modifier names, the key, the
// tag). The key-name table maps names to the engine's key codes.
#include "engine/controls/menu_string.h"

#include <string.h>

#include <string>
#include <vector>

#include "foundation/foundation.h"

namespace {

// The menu modes the parser tells apart.
constexpr uint8_t kModeTabbed = 1, kModePulldown = 7, kModeOption = 9, kModeComboBox = 11;

// In the finished table the name points into a static string list, so it stays valid for the life
// of the program.
struct KeyName {
  const char *name;
  uint32_t code;
};

// Built once, on first use. Row order matters: QdKeyCodeToName takes the first row with a code, so
// where several names share one code the first added is the name given back.
const std::vector<KeyName> &KeyNames() {
  static const std::vector<KeyName> names = [] {
    std::vector<KeyName> rows;
    static std::vector<std::string> made;
    made.reserve(80);
    auto add = [&](const std::string &name, uint32_t code) {
      made.push_back(name);
      // The name stays null until every row is in. The table outgrows the 80 strings reserved, and
      // growth moves the strings, which would leave pointers taken here dangling.
      rows.push_back({nullptr, code});
    };
    for (uint32_t i = 1; i <= 10; ++i) add("f" + std::to_string(i), 0xFFBE + i - 1);
    // From here each code has two names. With i = 11 both "f11" and "l1" get 0xFFC8, and the
    // reverse lookup answers "f11".
    for (uint32_t i = 11; i <= 20; ++i) {
      add("f" + std::to_string(i), 0xFFBE + i - 1);
      add("l" + std::to_string(i - 10), 0xFFBE + i - 1);
    }
    for (uint32_t i = 21; i <= 35; ++i) {
      const uint32_t code = 0xFFBE + i - 1;
      // "r13" stands before its "f33".
      if (i == 33) {
        add("r13", code);
        add("f33", code);
        continue;
      }
      add("f" + std::to_string(i), code);
      add("r" + std::to_string(i - 20), code);
    }
    // Aliases follow the same order rule: "page_up" stands before "pgup" and "kp_enter" before
    // "enter". The "help" code is wider than 16 bits; QdKeyNameToCode returns it whole, while
    // ParseAccelerator keeps the low 16 bits.
    const KeyName fixed[] = {
        {"backspace", 0xFF08},    {"tab", 0xFF09},         {"linefeed", 0xFF0A},
        {"clear", 0xFF0B},        {"return", 0xFF0D},      {"pause", 0xFF13},
        {"scroll_lock", 0xFF14},  {"sys_req", 0xFF15},     {"escape", 0xFF1B},
        {"delete", 0xFFFF},       {"home", 0xFF50},        {"left", 0xFF51},
        {"up", 0xFF52},           {"right", 0xFF53},       {"down", 0xFF54},
        {"end", 0xFF57},          {"page_up", 0xFF55},     {"pgup", 0xFF55},
        {"page_down", 0xFF56},    {"pgdown", 0xFF56},      {"begin", 0xFF58},
        {"select", 0xFF60},       {"print", 0xFF61},       {"execute", 0xFF62},
        {"insert", 0xFF63},       {"undo", 0xFF65},        {"redo", 0xFF66},
        {"menu", 0xFF67},         {"find", 0xFF68},        {"cancel", 0xFF69},
        {"break", 0xFF6B},        {"mode_switch", 0xFF7E}, {"script_switch", 0xFF7E},
        {"num_lock", 0xFF7F},     {"help", 0x1004FF6A},    {"kp_space", 0xFF80},
        {"kp_tab", 0xFF89},       {"kp_enter", 0xFF8D},    {"enter", 0xFF8D},
        {"kp_f1", 0xFF91},        {"kp_f2", 0xFF92},       {"kp_f3", 0xFF93},
        {"kp_f4", 0xFF94},        {"kp_begin", 0xFF95},    {"kp_home", 0xFF96},
        {"kp_left", 0xFF97},      {"kp_up", 0xFF98},       {"kp_right", 0xFF99},
        {"kp_down", 0xFF9A},      {"kp_end", 0xFF9D},      {"kp_insert", 0xFF9E},
        {"kp_delete", 0xFF9F},    {"kp_page_up", 0xFF9B},  {"kp_page_down", 0xFF9C},
        {"kp_equal", 0xFFBD},     {"kp_multiply", 0xFFAA}, {"kp_add", 0xFFAB},
        {"kp_separator", 0xFFAC}, {"kp_subtract", 0xFFAD}, {"kp_decimal", 0xFFAE},
        {"kp_divide", 0xFFAF},
    };
    for (const KeyName &row : fixed) add(row.name, row.code);
    for (uint32_t i = 0; i <= 9; ++i) add("kp_" + std::to_string(i), 0xFFB0 + i);
    add("space", 0x20);
    // Runs after the last add, when the strings no longer move. Rows and strings were pushed in
    // pairs, so the same index joins them.
    for (size_t i = 0; i < rows.size(); ++i) rows[i].name = made[i].c_str();
    return rows;
  }();
  return names;
}

struct ModifierName {
  const char *name;
  uint8_t bit;
};

// The first match wins, so "option" must stand before "opt". The other way round, "option" would
// lose only its "opt" and leave "ion" to be read as a key name. Names must be lower case, because
// MatchesAt folds only the line's characters.
constexpr ModifierName kModifierNames[] = {
    {"shift", 0x1},   {"@", 0x1},    {"option", 0x4}, {"opt", 0x4},     {"alt", 0x4}, {"#", 0x4},
    {"control", 0x2}, {"ctrl", 0x2}, {"%", 0x2},      {"command", 0x2}, {"cmd", 0x2}, {"^", 0x2},
};

// Folds ASCII letters only; other characters come back unchanged.
char16_t Lower(char16_t c) {
  return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c;
}

// Whether the characters at pos begin with the ASCII name, caselessly.
bool MatchesAt(const std::u16string &line, size_t pos, size_t end, const char *name) {
  const size_t length = strlen(name);
  // The subtraction is unsigned, so callers must keep pos at or below end.
  if (end - pos < length) return false;
  for (size_t i = 0; i < length; ++i)
    if (Lower(line[pos + i]) != char16_t(name[i])) return false;
  return true;
}

// Falls back to the empty string when creation fails, so the items never receive a null from here.
QdAutoRef<QdStringRef> MakeString(const std::u16string &text) {
  QdStringRef string = nullptr;
  if (!QdStringCreateWithChars(text.data(), uint32_t(text.size()), &string))
    return QdAutoRef<QdStringRef>::Retained(kQdEmptyString);
  return QdAutoRef<QdStringRef>(string);
}

uint32_t KeyNameToCode(const std::u16string &name) {
  for (const KeyName &row : KeyNames()) {
    // The length test turns MatchesAt's prefix match into a whole-name match; without it "f12"
    // would be taken for "f1".
    if (strlen(row.name) != name.size()) continue;
    if (MatchesAt(name, 0, name.size(), row.name)) return row.code;
  }
  return 0;
}

// Eats marks until the first character that is none, and leaves pos there for ParseLabel. Escaped
// marks go into label, which ParseLabel then extends. For "\t(!cItem" it gives depth 1, disabled
// and checked, with pos at the "I".
void ParsePrefix(const std::u16string &line, size_t &pos, std::u16string &label, QdMenuItem &item) {
  const size_t length = line.size();
  while (pos < length) {
    const char16_t c = line[pos];
    if (c == '\t') {
      // Only the first run of tabs counts as depth. Later tabs, and any tab in option and combo
      // box menus, are label text.
      if (item.depth == 0 && item.menuMode != kModeOption && item.menuMode != kModeComboBox) {
        while (pos < length && line[pos] == '\t') {
          ++item.depth;
          ++pos;
        }
      } else {
        label.push_back('\t');
        ++pos;
      }
    } else if (c == '!') {
      // A "!" is a mark only with more than one character after it and no check or radio state set
      // before. So "!cX" is a checked "X", while "!c" alone stays as the label "!c".
      if ((item.flags & (kQdMenuItemRadio | kQdMenuItemChecked)) != 0 ||
          item.menuMode == kModeOption || length - pos <= 2)
        return;
      const char16_t mark = line[pos + 1];
      pos += 2;
      // An "n" is consumed without setting a flag, and any character not listed, "u" among them,
      // means an unchecked radio item.
      if (mark == '!')
        label.push_back('!');
      else if (mark == 'c')
        item.flags |= kQdMenuItemChecked;
      else if (mark == 'r')
        item.flags |= kQdMenuItemRadio | kQdMenuItemChecked;
      else if (mark != 'n')
        item.flags |= kQdMenuItemRadio;
    } else if (c == '(') {
      // Read before this "(" is handled, so the first disabling mark lets the scan go on, while a
      // later one is consumed and ends it. In "(((A" the first two give a literal "(", the third
      // disables, and the label becomes "(A".
      const bool wasDisabled = (item.flags & kQdMenuItemDisabled) != 0;
      ++pos;
      if (pos < length && line[pos] == '(') {
        ++pos;
        label.push_back('(');
      } else {
        item.flags |= kQdMenuItemDisabled;
      }
      if (wasDisabled) return;
    } else {
      return;
    }
  }
}

// Expects pos just after the "/". The tag is cut off first, so it is found in every mode that gets
// here and never mixes with the key text. A final "|" with nothing after it is no tag and stays in
// the key text.
void ParseAccelerator(const std::u16string &line, size_t pos, QdMenuItem &item) {
  size_t end = line.size();
  const size_t bar = line.rfind(u'|');
  if (bar != std::u16string::npos && bar >= pos && bar + 1 < line.size()) {
    item.tag = MakeString(line.substr(bar + 1));
    end = bar;
  }
  if (item.menuMode != kModePulldown && item.menuMode != kModeTabbed) return;
  // A single character with no modifier named means the command key: "/S" gives key "S" with 0x2.
  uint8_t modifiers = end - pos == 1 ? 0x2 : 0;
  // Stops with one character left, so that a modifier sign can itself be the key: "cmd #" gives
  // key "#" with 0x2, not command and option without a key.
  while (end - pos >= 2) {
    if (line[pos] == ' ') {
      ++pos;
      continue;
    }
    bool matched = false;
    for (const ModifierName &modifier : kModifierNames) {
      if (MatchesAt(line, pos, end, modifier.name)) {
        pos += strlen(modifier.name);
        modifiers |= modifier.bit;
        matched = true;
        break;
      }
    }
    if (!matched) break;
  }
  uint32_t key = 0;
  if (end - pos == 1) {
    key = line[pos];
  } else if (end - pos >= 2) {
    const std::u16string name = line.substr(pos, end - pos);
    const uint32_t code = KeyNameToCode(name);
    if ((code & 0xFFFF) != 0) {
      key = code & 0xFFFF;
      item.acceleratorName = MakeString(name);
    } else {
      // An unknown key name leaves no accelerator at all: key 0 and no modifiers.
      modifiers = 0;
    }
  }
  // Shift survives only with an alphabetic key, so "shift 1" ends as plain "1" with no modifiers.
  if ((modifiers & 0x1) != 0 && !QdUnicodeIsAlphabetic(int32_t(key))) modifiers &= ~0x1;
  item.acceleratorKey = key;
  item.acceleratorModifiers = modifiers;
}

// Appends to what ParsePrefix left in label. Escapes are tested before single marks, so "A&&B"
// reads "A&B" and sets no mnemonic. A "\" at the very end has nothing to escape and stands for
// itself.
void ParseLabel(const std::u16string &line, size_t &pos, std::u16string &label, QdMenuItem &item) {
  const size_t length = line.size();
  const bool option = item.menuMode == kModeOption;
  while (pos < length) {
    const char16_t c = line[pos];
    if (length > 1 && pos + 1 < length) {
      const char16_t next = line[pos + 1];
      const bool doubled =
          c == next && (((c == '!' || c == '&' || c == '/') && !option) || c == '(');
      if (doubled || c == '\\') {
        label.push_back(next);
        pos += 2;
        continue;
      }
    }
    if (!option && c == '&' && item.mnemonic == 0 && pos + 1 < length) {
      // Counts from 1, which leaves 0 to mean none: "Save &As" gives 6. Only the first single "&"
      // is taken; later ones stay in the label.
      item.mnemonic = uint32_t(label.size()) + 1;
      ++pos;
      continue;
    }
    // The only way into ParseAccelerator, so a "|" marks a tag only after a "/". In option menus
    // both characters are plain label text.
    if (!option && c == '/') {
      item.label = MakeString(label);
      ParseAccelerator(line, pos + 1, item);
      pos = length;
      return;
    }
    label.push_back(c);
    ++pos;
  }
  item.label = MakeString(label);
}

}  // namespace

// Sends the builder begin, one item per line, then end. A null text is read as an empty one, which
// still makes one empty item.
void QdMenuStringParse(QdStringRef text, QdMenuBuilder *builder, uint8_t menuMode) {
  builder->begin();
  bool anyTag = false;
  std::u16string all;
  if (text != nullptr) {
    const uint32_t length = QdStringGetLength(text);
    all.resize(length);
    for (uint32_t i = 0; i < length; ++i) all[i] = QdStringGetCharAtIndex(text, i);
  }
  size_t start = 0;
  // The "<=" admits an empty last line: "A\n" makes two items, the second empty. The break on
  // reaching the end of the text is what stops the loop.
  while (start <= all.size()) {
    size_t end = all.find(u'\n', start);
    if (end == std::u16string::npos) end = all.size();
    const std::u16string line = all.substr(start, end - start);
    QdMenuItem item;
    item.menuMode = menuMode;
    item.acceleratorName = QdAutoRef<QdStringRef>::Retained(kQdEmptyString);
    item.tag = QdAutoRef<QdStringRef>::Retained(kQdEmptyString);
    std::u16string label;
    size_t pos = 0;
    ParsePrefix(line, pos, label, item);
    ParseLabel(line, pos, label, item);
    // The label stands in before the test below, so anyTag turns true as soon as one item has
    // either a label or a tag.
    if (QdStringIsEmpty(item.tag.get())) item.tag = item.label;
    if (!QdStringIsEmpty(item.tag.get())) anyTag = true;
    builder->addItem(item);
    if (end == all.size()) break;
    start = end + 1;
  }
  builder->end(anyTag);
}

uint32_t QdKeyNameToCode(QdStringRef name) {
  if (name == nullptr) return 0;
  std::u16string chars(QdStringGetLength(name), u'\0');
  for (size_t i = 0; i < chars.size(); ++i) chars[i] = QdStringGetCharAtIndex(name, uint32_t(i));
  return KeyNameToCode(chars);
}

const char *QdKeyCodeToName(uint32_t code) {
  // Compares the full code and returns a pointer into the static table, which the caller must not
  // free.
  for (const KeyName &row : KeyNames())
    if (row.code == code) return row.name;
  return nullptr;
}

// Each edit is made on a mutable copy, and r_text is given only to the last step, so text itself
// is not altered. The caller must pass a text that is not null.
bool QdMenuItemEditText(QdStringRef text, uint32_t start, QdMenuItemEdit edit,
                        QdStringRef *r_text) {
  const uint32_t length = QdStringGetLength(text);
  const bool disabled = start < length && QdStringGetCharAtIndex(text, start) == u'(';
  QdAutoRef<QdStringRef> edited;
  switch (edit) {
    case kQdMenuItemDisable:
      // A start equal to the length is allowed, so an empty last line can be disabled.
      if (disabled || start > length) return false;
      return QdStringMutableCopy(text, &edited) &&
             QdStringInsertNativeChars(edited, start, "(", 1) &&
             QdStringCopyAndRelease(edited.take(), r_text);
    case kQdMenuItemEnable:
      if (!disabled) return false;
      return QdStringMutableCopy(text, &edited) && QdStringRemove(edited, QdRange{start, 1}) &&
             QdStringCopyAndRelease(edited.take(), r_text);
    case kQdMenuItemHilite:
    case kQdMenuItemUnhilite: {
      // The mark stands after the "!", itself after the "(" of a disabled item.
      const uint32_t mark = start + 1 + (disabled ? 1 : 0);
      // The mark is found by position alone; the "!" is not tested, so start must be at a line
      // that carries one. For "(!nBold" with start 0 the mark is at 2, and hilite gives "(!cBold".
      if (mark >= length) return false;
      const char16_t from = QdStringGetCharAtIndex(text, mark);
      char16_t to = 0;
      if (edit == kQdMenuItemHilite) {
        to = from == u'n' ? u'c' : from == u'u' ? u'r' : 0;
      } else {
        to = from == u'c' ? u'n' : from == u'r' ? u'u' : 0;
      }
      if (to == 0) return false;
      QdAutoRef<QdStringRef> replacement;
      return QdStringCreateWithChars(&to, 1, &replacement) && QdStringMutableCopy(text, &edited) &&
             QdStringReplace(edited, QdRange{mark, 1}, replacement) &&
             QdStringCopyAndRelease(edited.take(), r_text);
    }
  }
  return false;
}
