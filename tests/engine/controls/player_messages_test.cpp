// What a player queues on the screen when its platform player reports: one
// "currentTimeChanged" at a time, carrying the time at delivery, the callbacks of a marker in
// text order, and "playStopped"; and what the player's own step does with them on delivery.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/controls.h"
#include "tests/engine/app/app_fixture.h"

namespace {

class PlayerMessagesTest : public EngineLoopTest {
 protected:
  void SetUp() override {
    EngineLoopTest::SetUp();
    player_ = new QdPlayer;
    player_->parent = &ownerCard;
  }
  void TearDown() override {
    delete player_;
    EngineLoopTest::TearDown();
  }

  // "message:first parameter" of each pending entry, in delivery order.
  std::vector<std::string> Pending() {
    std::vector<std::string> entries;
    for (const auto &entry : gScreen->getPendingMessages()) {
      const QdPendingMessage &message = entry.second;
      std::string text = NameText(message.message);
      if (message.parameters.get() != nullptr && QdProperListGetLength(message.parameters) > 0)
        text +=
            ":" +
            Text(static_cast<QdStringRef>(QdProperListFetchElementAtIndex(message.parameters, 0)));
      entries.push_back(text);
    }
    return entries;
  }

  static QdAutoRef<QdStringRef> Utf8(const char *text) {
    QdStringRef string = nullptr;
    EXPECT_TRUE(QdStringCreateWithCString(text, &string));
    return QdAutoRef<QdStringRef>(string);
  }

  QdPlayer *player_ = nullptr;
};

TEST_F(PlayerMessagesTest, OneTimeChangeIsQueuedAtATimeWithTheTimeAtDelivery) {
  player_->handleTimeChanged();
  player_->handleTimeChanged();
  EXPECT_EQ(Pending(), (std::vector<std::string>{"currentTimeChanged:0"}));
  // Delivered: the parameter becomes the time now, and the next change is queued again.
  QdAutoRef<QdStringRef> stale = Utf8("12345");
  QdValueRef value = stale.get();
  QdAutoRef<QdProperListRef> parameters;
  ASSERT_TRUE(QdProperListCreate(&value, 1, &parameters));
  EXPECT_FALSE(player_->takeTimerMessage(QdNAME("currentTimeChanged"), parameters));
  EXPECT_EQ(Text(static_cast<QdStringRef>(QdProperListFetchElementAtIndex(parameters, 0))), "0");
  player_->handleTimeChanged();
  EXPECT_EQ(Pending().size(), 2u);
}

TEST_F(PlayerMessagesTest, AMarkerSendsItsCallbacksInTextOrder) {
  player_->setCallbacks(Utf8("100,tick\n200,tack\n100,tock now"));
  player_->triggerCallbacksAt(100);
  EXPECT_EQ(Pending(), (std::vector<std::string>{"tick:100", "tock: now"}));
}

TEST_F(PlayerMessagesTest, PlayStoppedPausesAndADisposablePlayerKeepsIt) {
  player_->handlePlayStopped();
  EXPECT_EQ(Pending(), (std::vector<std::string>{"playStopped"}));
  QdAutoRef<QdProperListRef> none;
  player_->state &= ~kQdPlayerStatePaused;
  EXPECT_FALSE(player_->takeTimerMessage(gNamePlayStopped, none));
  EXPECT_TRUE(player_->getStateFlag(kQdPlayerStatePaused));
  EXPECT_FALSE(player_->takeTimerMessage(QdNAME("playStarted"), none));
  EXPECT_FALSE(player_->getStateFlag(kQdPlayerStatePaused));
  // The message of a player made for one clip goes no further than the player.
  player_->setupTemporary(Utf8("/tmp/none.mov"), false);
  EXPECT_TRUE(player_->takeTimerMessage(gNamePlayStopped, none));
}

}  // namespace
