// The title and cursor rules of a stack's window.
#include "engine/stack/stack_window_look.h"

namespace {

// Pure rules that turn a stack's title input into its title bar text and pick a cursor in two
// steps: QdStackToolCursor gives the tool's cursor, which the caller hands to QdStackShownCursor
// as the fallback.
constexpr uint32_t kModeTopLevelEditable = 1;
constexpr uint32_t kModeTopLevel = 2;

bool IsEmpty(QdStringRef string) { return string == nullptr || QdStringGetLength(string) == 0; }

}  // namespace

bool QdStackCreateWindowTitle(const QdStackTitleInput &in, QdStringRef *r_title) {
  QdStringRef base = IsEmpty(in.title) ? in.name : in.title;
  // An edited group wins over plain, so its name still shows in installer mode.
  if (in.plain && in.editedGroup == nullptr) return QdStringFormat(r_title, "%@", base);
  if (in.editedGroup != nullptr)
    return QdStringFormat(r_title, "%@ (%s \"%@\")", base, "background", in.editedGroup);
  // The star needs an unset title: name "Main" on card 2 of 3 gives "Main (2) *", on a single card
  // "Main *".
  if (IsEmpty(in.title) && in.mode == kModeTopLevelEditable && in.editingAllowed) {
    if (in.cardCount <= 1) return QdStringFormat(r_title, "%@ *", base);
    return QdStringFormat(r_title, "%@ (%d) *", base, int(in.cardNumber));
  }
  if (!IsEmpty(in.title)) return QdStringFormat(r_title, "%@", in.title);
  if (in.mode == kModeTopLevel && in.cardCount > 1)
    return QdStringFormat(r_title, "%@ (%d)", base, int(in.cardNumber));
  return QdStringFormat(r_title, "%@", base);
}

uint32_t QdStackToolCursor(uint32_t tool, bool pressed, bool customBrowse, uint32_t browseCursor) {
  switch (tool) {
    case 2: return 2;
    case 3: return 5;
    case 6: return 12;
    case 7: return 4;
    case 10: return 15;
    case 15: return 11;
    case 16: return 1;
    case 25: return 3;
    default: break;
  }
  // Tools with a case of their own have returned by now; 23 falls through to the browse rules.
  if (tool >= 4 && tool <= 26 && tool != 23) return 13;
  if (pressed) return 9;
  return customBrowse ? browseCursor : 8;
}

uint32_t QdStackShownCursor(bool busy, const uint32_t *scriptCursor, uint32_t toolCursor) {
  if (busy) return kQdStandardCursorBusy;
  return scriptCursor != nullptr ? *scriptCursor : toolCursor;
}
