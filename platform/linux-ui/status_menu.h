// The status icon's menu text: one item per line, tabs for depth, "label|tag", a leading "("
// for a disabled item ("((" for a label that begins with one), "-" for a separator. Parsing,
// nesting and the picked item's tag path are pure, so the desktop menu only builds widgets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct QdStatusMenuItem {
  uint32_t depth = 0;       // leading tabs
  uint32_t command_id = 0;  // the line number, from 1
  bool disabled = false;
  bool separator = false;
  std::string label, tag;
  std::vector<QdStatusMenuItem> children;
  // What a pick reports: the tag, or the label when there is none.
  const std::string &pickText() const { return tag.empty() ? label : tag; }
};

std::vector<QdStatusMenuItem> QdStatusMenuParse(const std::string &text);
// The pick text of the item with the command id, with its parents' texts before it, each
// followed by "|" ("o|r" for r inside o); empty when no item has the id.
std::string QdStatusMenuFindTag(const std::vector<QdStatusMenuItem> &items, uint32_t command_id);
// A tooltip of at most 127 UTF-16 units, never splitting a character.
std::string QdStatusIconTooltip(const std::string &text);
