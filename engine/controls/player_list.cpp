// The list of players and what the platform players report to their controls: a frame, a
// marker, a time change, the end and a change of state each reach the player that plays
// through that platform player, and do nothing once it is gone.
#include "engine/controls/player_list.h"

#include "engine/app/app.h"
#include "engine/stack/stack.h"

QdObjectHandle gPlayerList;

void QdPlayerListPush(QdPlayer *player) {
  player->nextPlayer = gPlayerList;
  gPlayerList = QdObjectHandle(player);
}

void QdPlayerListRemove(QdPlayer *player) {
  if (gPlayerList.refersTo(player)) {
    gPlayerList = player->nextPlayer;
  } else {
    // A handle to a dying player already reads null, so the walk compares through the next
    // player's own link, found by the proxy the player still holds.
    for (QdObject *object = gPlayerList.get(); object != nullptr;) {
      auto *each = static_cast<QdPlayer *>(object);
      if (each->nextPlayer.refersTo(player)) {
        each->nextPlayer = player->nextPlayer;
        break;
      }
      object = each->nextPlayer.get();
    }
  }
  player->nextPlayer.reset();
}

void QdPlayerListNotifyStackWindow(QdObject *stack) {
  QdPlayerListForEach(stack, [](QdPlayer *player) { player->playStop(); });
}

void QdPlayerListCloseForStack(QdObject *stack) {
  QdPlayerListForEach(stack, [](QdPlayer *player) { player->close(); });
}

void QdPlayerListAttachForStack(QdObject *stack) {
  QdPlayerListForEach(stack, [](QdPlayer *player) {
    if (player->platformPlayer == nullptr || player->getFlag(kQdPlayerFlagAlwaysBuffer) ||
        player->getNativeLayer() != nullptr)
      return;
    if (void *view = QdPlatformPlayerGetNativeView(player->platformPlayer))
      player->setNativeLayerView(view);
  });
}

void QdPlayerListDetachForStack(QdObject *stack) {
  QdPlayerListForEach(stack, [](QdPlayer *player) {
    if (player->platformPlayer != nullptr && player->getNativeLayer() != nullptr)
      player->setNativeLayerView(nullptr);
  });
}

void QdPlayerListSyncForStack(QdObject *stack, QdDrawContext *context) {
  QdPlayerListForEach(stack, [&](QdPlayer *player) { player->syncBuffering(context); });
}

QdPlayer *QdPlayerListFindByName(QdStringRef name) {
  QdPlayer *found = nullptr;
  QdPlayerListForEach(nullptr, [&](QdPlayer *player) {
    if (found != nullptr || player->getName() == nullptr) return;
    if (QdStringIsEqualTo(QdNameGetString(player->getName()), name, kQdStringOptionCompareCaseless))
      found = player;
  });
  return found;
}

QdPlayer *QdPlayerListFindById(uint32_t id) {
  QdPlayer *found = nullptr;
  QdPlayerListForEach(nullptr, [&](QdPlayer *player) {
    if (found == nullptr && player->altId == uint16_t(id)) found = player;
  });
  return found;
}

QdPlayer *QdPlayerFindByPlatformPlayer(QdPlatformPlayer *platform) {
  QdPlayer *found = nullptr;
  QdPlayerListForEach(nullptr, [&](QdPlayer *player) {
    if (found == nullptr && player->platformPlayer == platform) found = player;
  });
  return found;
}

bool QdPlayerListCopyTemporaryNames(QdStringRef *r_names) {
  QdAutoRef<QdListRef> list;
  if (!QdListCreateWithDelimiterChar('\n', &list)) return false;
  bool failed = false;
  QdPlayerListForEach(nullptr, [&](QdPlayer *player) {
    if (failed || !player->isDisposable() || player->getName() == nullptr) return;
    failed = !QdListAppend(list, QdNameGetString(player->getName()));
  });
  return !failed && QdListCopyAsString(list, r_names);
}

namespace {

class PlayerReports : public QdPlatformPlayerReports {
 public:
  void *findPlayer(QdPlatformPlayer *player) override {
    return QdPlayerFindByPlatformPlayer(player);
  }
  void frameChanged(void *control) override {
    static_cast<QdPlayer *>(control)->layerRedrawAll();
    if (gScreen != nullptr) gScreen->pingWait();
  }
  void markerReached(void *control, int64_t time) override {
    static_cast<QdPlayer *>(control)->triggerCallbacksAt(time < 0 ? 0 : uint64_t(time));
  }
  void timeChanged(void *control) override {
    static_cast<QdPlayer *>(control)->handleTimeChanged();
  }
  void finished(void *control) override {
    auto *player = static_cast<QdPlayer *>(control);
    if (gScreen != nullptr) gScreen->pingWait();
    player->layerRedrawAll();
    player->handlePlayStopped();
  }
  void stateChanged(void *control) override {
    auto *player = static_cast<QdPlayer *>(control);
    if (gScreen != nullptr) gScreen->pingWait();
    player->redrawController();
    player->layerRedrawAll();
  }
  void desktopChanged() override {
    if (gScreen == nullptr) return;
    bool changed = false;
    gScreen->refreshDisplays(&changed);
    // The desktop's fonts may have changed with it: every effective font is made anew.
    if (gDispatch != nullptr) gDispatch->recomputeFonts(nullptr, true);
    QdObject *stack = gDefaultStack.get();
    if (QdObject *card = stack != nullptr ? stack->getCard(0) : nullptr)
      gScreen->delayMessage(card, QdNAME("desktopChanged"), nullptr, nullptr);
  }
};

PlayerReports gPlayerReports;

// The stacks reach the players of a stack through these.
class PlayerListServices final : public QdPlayerServices {
 public:
  void detach(QdObject *stack) override { QdPlayerListDetachForStack(stack); }
  void attach(QdObject *stack) override { QdPlayerListAttachForStack(stack); }
  void sync(QdObject *stack, QdDrawContext *context) override {
    QdPlayerListSyncForStack(stack, context);
  }
};

PlayerListServices gPlayerListServices;

}  // namespace

// A player whose movie plays, or whose end is reported but not yet delivered.
bool QdPlayerListAnyPlaying() {
  bool playing = false;
  QdPlayerListForEach(nullptr, [&](QdPlayer *player) {
    if (!playing && player->platformPlayer != nullptr &&
        QdPlatformPlayerIsPlaying(player->platformPlayer))
      playing = true;
  });
  return playing;
}

void QdPlayerListInstallReports() {
  gPlatformPlayerReports = &gPlayerReports;
  gPlayerServices = &gPlayerListServices;
  QdMediaSetPlayerActivity(QdPlayerListAnyPlaying);
}
