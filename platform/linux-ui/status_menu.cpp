// Menu text to nested items.
#include "platform/linux-ui/status_menu.h"

namespace {

// Splits one line in a fixed order: tabs first, then the parenthesis, then the bar. The tag is
// therefore never searched for markers, and an empty line still yields an item with an empty
// label.
QdStatusMenuItem ParseLine(const std::string &line, uint32_t command_id) {
  QdStatusMenuItem item;
  item.command_id = command_id;
  size_t at = 0;
  while (at < line.size() && line[at] == '\t') ++at;
  item.depth = uint32_t(at);
  std::string rest = line.substr(at);
  // The doubled form has to be tested before the single one, which would match it too. "((Open"
  // becomes the enabled label "(Open", while "(Open" becomes a disabled "Open".
  if (rest.compare(0, 2, "((") == 0) {
    rest.erase(0, 1);  // an escaped parenthesis, kept once in the label
  } else if (!rest.empty() && rest[0] == '(') {
    item.disabled = true;
    rest.erase(0, 1);
  }
  // Only the first bar splits, so "a|b|c" has the label "a" and the tag "b|c". Without a bar the
  // label takes the whole rest.
  size_t bar = rest.find('|');
  item.label = rest.substr(0, bar);
  if (bar != std::string::npos) item.tag = rest.substr(bar + 1);
  item.separator = item.label == "-";
  return item;
}

// The run of items from `at` at least as deep as min_depth, each taking the deeper items that
// follow it as its submenu.
std::vector<QdStatusMenuItem> Nest(std::vector<QdStatusMenuItem> &flat, size_t &at,
                                   uint32_t min_depth) {
  std::vector<QdStatusMenuItem> items;
  // The shared index moves forward through all recursion levels, so each flat item is moved out
  // exactly once.
  while (at < flat.size() && flat[at].depth >= min_depth) {
    QdStatusMenuItem item = std::move(flat[at++]);
    // The first deeper item sets the submenu's least depth. With depths 0, 2, 1 the third item
    // ends the submenu of the first and becomes its sibling.
    if (at < flat.size() && flat[at].depth > item.depth)
      item.children = Nest(flat, at, flat[at].depth);
    items.push_back(std::move(item));
  }
  return items;
}

bool FindPath(const std::vector<QdStatusMenuItem> &items, uint32_t command_id,
              std::string *r_path) {
  // A whole level is checked before any submenu is entered, and the path is written only on
  // success.
  for (const QdStatusMenuItem &item : items) {
    if (item.command_id == command_id) {
      *r_path = item.pickText();
      return true;
    }
  }
  for (const QdStatusMenuItem &item : items) {
    std::string inner;
    if (FindPath(item.children, command_id, &inner)) {
      *r_path = item.pickText() + "|" + inner;
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<QdStatusMenuItem> QdStatusMenuParse(const std::string &text) {
  std::vector<QdStatusMenuItem> flat;
  size_t start = 0;
  uint32_t line_number = 1;
  while (start <= text.size() && !text.empty()) {
    size_t end = text.find('\n', start);
    // The last line needs no newline. Blank lines also become items and use up a number, which
    // keeps command ids equal to line numbers.
    if (end == std::string::npos) end = text.size();
    flat.push_back(ParseLine(text.substr(start, end - start), line_number++));
    if (end == text.size()) break;
    start = end + 1;
  }
  size_t at = 0;
  return Nest(flat, at, 0);
}

std::string QdStatusMenuFindTag(const std::vector<QdStatusMenuItem> &items,
                                uint32_t command_id) {
  std::string path;
  return FindPath(items, command_id, &path) ? path : std::string();
}

std::string QdStatusIconTooltip(const std::string &text) {
  size_t units = 0, at = 0;
  // Stops before a character that would pass the limit or whose bytes are cut off. After 126 ASCII
  // characters a four-byte one needs 2 units, making 128, so the text ends at 126.
  while (at < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    size_t needed = length == 4 ? 2 : 1;  // four-byte characters are surrogate pairs
    if (units + needed > 127 || at + length > text.size()) break;
    units += needed;
    at += length;
  }
  return text.substr(0, at);
}
