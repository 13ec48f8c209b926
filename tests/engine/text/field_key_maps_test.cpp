// The key maps: which field function a key with the modifiers held chooses in the normal and
// the emacs map, and the keys left to the card.
#include <gtest/gtest.h>

#include "engine/text/text.h"

namespace {

constexpr uint32_t kNone = 0, kShift = kQdModifierShift, kControl = kQdModifierCommand,
                   kAlt = kQdModifierOption;

struct KeyCase {
  bool emacs;
  uint32_t keysym, modifiers;
  bool handled;
  uint8_t code;
};

TEST(FieldKeyMaps, KeysChooseTheirFunctionsInEachMap) {
  const KeyCase cases[] = {
      // Control+a selects all in the normal map and goes to the line start in the emacs map.
      {false, 'a', kControl, true, kQdFieldFunctionSelectAll},
      {false, 'A', kControl | kShift, true, kQdFieldFunctionSelectAll},
      {true, 'a', kControl, true, kQdFieldFunctionLineStart},
      // Control+z undoes only in the normal map; control+y pastes only in the emacs map.
      {false, 'z', kControl, true, kQdFieldFunctionUndo},
      {true, 'z', kControl, false, 0},
      {true, 'y', kControl, true, kQdFieldFunctionPaste},
      {false, 'y', kControl, false, 0},
      // Alt+backspace undoes in both; control+alt+backspace is nothing and types nothing.
      {false, kQdKeyBackspace, kAlt, true, kQdFieldFunctionUndo},
      {true, kQdKeyBackspace, kAlt, true, kQdFieldFunctionUndo},
      {false, kQdKeyBackspace, kControl | kAlt, false, 0},
      {false, kQdKeyBackspace, kNone, true, kQdFieldFunctionDeleteCharBackward},
      {false, kQdKeyBackspace, kControl, true, kQdFieldFunctionDeleteWordBackward},
      {true, kQdKeyDelete, kNone, true, kQdFieldFunctionDeleteCharBackward},
      {false, kQdKeyDelete, kNone, true, kQdFieldFunctionDeleteCharForward},
      // Shift chooses no column; shift+insert pastes in both maps.
      {false, kQdKeyRight, kShift, true, kQdFieldFunctionCharRight},
      {false, kQdKeyInsert, kShift, true, kQdFieldFunctionPaste},
      {true, kQdKeyInsert, kShift, true, kQdFieldFunctionPaste},
      {false, kQdKeyInsert, kControl, true, kQdFieldFunctionCopy},
      // Printable keys without modifiers insert; with control and no function they are left.
      {false, 'q', kNone, true, kQdFieldFunctionInsert},
      {false, 'q', kControl, false, 0},
      {false, 'q', kShift, true, kQdFieldFunctionInsert},
      // The wheel scrolls without modifiers only; keypad tab is only in the emacs map.
      {false, kQdKeyWheelDown, kNone, true, kQdFieldFunctionScrollDown},
      {false, kQdKeyWheelUp, kControl, false, 0},
      {false, kQdKeyKeypadTab, kNone, true, kQdFieldFunctionInsert},
      {true, kQdKeyKeypadTab, kNone, true, kQdFieldFunctionTab},
      {true, kQdKeyReturn, kControl, true, kQdFieldFunctionFocusNext},
      {true, ']', kControl | kAlt, true, kQdFieldFunctionTextEnd},
      {false, 0x1004FF65, kNone, true, kQdFieldFunctionUndo},
      // Escape is never the field's.
      {false, kQdKeyEscape, kNone, false, 0},
  };
  for (const KeyCase &c : cases) {
    const QdFieldKeyChoice choice = QdFieldChooseFunction(c.keysym, c.modifiers, c.emacs);
    EXPECT_EQ(choice.handled, c.handled) << std::hex << c.keysym << " " << c.modifiers;
    EXPECT_EQ(choice.code, c.code) << std::hex << c.keysym << " " << c.modifiers;
  }
}

TEST(FieldKeyMaps, TheMapsHaveTheirRowsAndTheLookupStopsAtTheEnd) {
  auto count = [](const QdFieldKeyRow *map) {
    int rows = 0;
    while (map[rows].keysym != 0) rows++;
    return rows;
  };
  EXPECT_EQ(count(kQdFieldKeys), 34);
  EXPECT_EQ(count(kQdFieldEmacsKeys), 51);
  EXPECT_EQ(QdFieldKeyMapLookup(kQdFieldKeys, 0xFF50, 3), 17);
  EXPECT_EQ(QdFieldKeyMapLookup(kQdFieldKeys, 0x12345, 0), 0);
  EXPECT_EQ(QdFieldKeyMapLookup(kQdFieldKeys, 0xFF50, 4), 0);
}

}  // namespace
