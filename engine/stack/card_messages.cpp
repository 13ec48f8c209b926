// The open and close messages a card fans out to its groups: backgrounds it does not share with
// another card, and its own (non-background) groups, with each group passing them on to the
// groups it holds. Card navigation and the opening and closing of stacks send them.
#include <vector>

#include "engine/script/script.h"
#include "engine/stack/card.h"
#include "engine/stack/group.h"

namespace {

// A control is told only when its script declares a handler, so an undeclared message does not
// run down the owner chain once for every group.
bool SendIfDeclared(QdObject *control, QdNameRef message) {
  if (!control->hasHandler(kQdHandlerTypeMessage, message)) return true;
  return control->message(message, nullptr) != kQdExecStatusError;
}

bool SendToCard(QdCard *card, QdNameRef message, uint32_t groupId) {
  QdParameter parameter;
  parameter.setNumber(double(groupId));
  return card->message(message, &parameter) != kQdExecStatusError;
}

// The groups inside a group, outermost first; each declared handler is told before the groups
// it holds.
bool SendOpenToChildren(QdGroup *group, QdNameRef message) {
  for (QdObject *child : QdListRange<QdObject>(group->children)) {
    if (child->getChunkType() != kQdChunkTypeGroup) continue;
    if (!SendIfDeclared(child, message) ||
        !SendOpenToChildren(static_cast<QdGroup *>(child), message))
      return false;
  }
  return true;
}

// Closing runs the other way: the inner groups first, top down.
bool SendCloseToChildren(QdGroup *group) {
  QdObject *head = group->children;
  if (head == nullptr) return true;
  QdObject *child = static_cast<QdObject *>(head->getPrev());
  for (;;) {
    QdObject *below = static_cast<QdObject *>(child->getPrev());
    if (child->getChunkType() == kQdChunkTypeGroup) {
      if (!SendCloseToChildren(static_cast<QdGroup *>(child)) ||
          !SendIfDeclared(child, gNameCloseControl))
        return false;
    }
    if (child == head) return true;
    child = below;
  }
}

// The card's groups, bottom up, that are backgrounds (or are not) and that the other card does
// not show too.
// Held weakly: a handler may delete a group while the others wait for their messages.
std::vector<QdObjectHandle> CardGroups(const QdCard *card, bool backgrounds, const QdCard *other) {
  std::vector<QdObjectHandle> groups;
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects)) {
    QdObject *control = card->resolveEntry(entry);
    if (control == nullptr || control->getChunkType() != kQdChunkTypeGroup) continue;
    QdGroup *group = static_cast<QdGroup *>(control);
    if (group->isBackground() != backgrounds) continue;
    if (other != nullptr && other->containsControl(group->id)) continue;
    groups.emplace_back(group);
  }
  return groups;
}

}  // namespace

bool QdCard::sendOpenBackgrounds(bool pre, const QdCard *otherCard) {
  QdNameRef background = pre ? gNamePreOpenBackground : gNameOpenBackground;
  QdNameRef control = pre ? gNamePreOpenControl : gNameOpenControl;
  for (QdObjectHandle &held : CardGroups(this, true, otherCard)) {
    if (!held.isValid()) continue;
    QdGroup *group = static_cast<QdGroup *>(held.get());
    if (!SendToCard(this, background, group->id)) return false;
    if (!held.isValid()) continue;
    if (!SendIfDeclared(group, control) || !SendOpenToChildren(group, control)) return false;
  }
  return true;
}

bool QdCard::sendCloseBackgrounds(const QdCard *otherCard) {
  for (QdObjectHandle &held : CardGroups(this, true, otherCard)) {
    if (!held.isValid()) continue;
    QdGroup *group = static_cast<QdGroup *>(held.get());
    uint32_t group_id = group->id;
    if (!SendCloseToChildren(group) || !SendIfDeclared(group, gNameCloseControl)) return false;
    if (!SendToCard(this, gNameCloseBackground, group_id)) return false;
  }
  return true;
}

bool QdCard::sendOpenControls(bool pre) {
  QdNameRef control = pre ? gNamePreOpenControl : gNameOpenControl;
  for (QdObjectHandle &held : CardGroups(this, false, nullptr)) {
    QdGroup *group = static_cast<QdGroup *>(held.get());
    if (group == nullptr) continue;
    if (!SendIfDeclared(group, control) || !SendOpenToChildren(group, control)) return false;
  }
  return true;
}

bool QdCard::sendCloseControls() {
  std::vector<QdObjectHandle> groups = CardGroups(this, false, nullptr);
  for (auto held = groups.rbegin(); held != groups.rend(); ++held) {
    QdGroup *group = static_cast<QdGroup *>(held->get());
    if (group == nullptr) continue;
    if (!SendCloseToChildren(group) || !SendIfDeclared(group, gNameCloseControl)) return false;
  }
  return true;
}
