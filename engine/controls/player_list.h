// The engine-wide list of players, newest first, through weak handles: a new player is pushed
// at the front and a destroyed one unlinked, so that code that knows only a stack, a platform
// player, a name or an id can reach the players. The platform player's reports reach their
// control through it.
#pragma once

#include <stdint.h>

#include "engine/controls/player.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "platform/linux-system/linux_system.h"

// The newest player's handle.
extern QdObjectHandle gPlayerList;

void QdPlayerListPush(QdPlayer *player);
void QdPlayerListRemove(QdPlayer *player);
// Each player of the stack (every player for null), newest first. The walk holds the next
// handle before it calls, so a player may close or delete itself in the call.
template <typename Visit>
void QdPlayerListForEach(QdObject *stack, Visit visit) {
  QdObjectHandle current = gPlayerList;
  while (QdObject *object = current.get()) {
    auto *player = static_cast<QdPlayer *>(object);
    QdObjectHandle next = player->nextPlayer;
    if (stack == nullptr || player->findStack() == stack) visit(player);
    current = next;
  }
}

void QdPlayerListNotifyStackWindow(QdObject *stack);
void QdPlayerListCloseForStack(QdObject *stack);
void QdPlayerListAttachForStack(QdObject *stack);
void QdPlayerListDetachForStack(QdObject *stack);
// Each player of the stack (every player for null) chooses between its native view and being
// drawn into the context (null: the window); before window redraws and pictures of objects.
void QdPlayerListSyncForStack(QdObject *stack, QdDrawContext *context);
// The first player named so, ignoring case; null when there is none.
QdPlayer *QdPlayerListFindByName(QdStringRef name);
// The first player whose alternate id is the number; null when there is none.
QdPlayer *QdPlayerListFindById(uint32_t id);
QdPlayer *QdPlayerFindByPlatformPlayer(QdPlatformPlayer *player);
// The names of the disposable players, one a line, newest first.
bool QdPlayerListCopyTemporaryNames(QdStringRef *r_names);
// Whether any player's movie is playing.
bool QdPlayerListAnyPlaying();
// Installs what the platform players report to, and the player services the stacks call.
void QdPlayerListInstallReports();
