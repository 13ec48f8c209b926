// The player control without a movie: what create makes, the properties' limits
// and the selection, the callbacks text, the record it writes and reads, the
// list of players, and the controller bar's parts, hit areas and pixels.
#include <gtest/gtest.h>

#include <math.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "engine/controls/controls.h"
#include "engine/controls/player_list.h"
#include "engine/controls/player_popups.h"
#include "engine/render/render.h"
#include "engine/script/secure_mode.h"
#include "engine/stack/record_class.h"
#include "tests/engine/syntax/card_script_fixture.h"
#include "tests/support/media_files.h"

namespace {

class PlayerScriptTest : public CardScriptTest {};

TEST_F(PlayerScriptTest, CreateMakesAPlayerWithTheDefaults) {
  EXPECT_EQ(Run("create player \"P\"\n"
                "put word 1 of it && the number of players && the name of "
                "player 1 into gOut\n"
                "put comma & the width of player \"P\" & comma & the height of "
                "player \"P\" "
                "after gOut\n"
                "put comma & the playLoudness of player 1 & comma & the "
                "playRate of player 1 "
                "after gOut\n"
                "put comma & (the startTime of player 1 is empty) & comma & "
                "the duration of "
                "player 1 & comma & the showController of player 1 & comma & "
                "the paused of "
                "player 1 after gOut"),
            "player 1 player \"P\",128,128,100,1,true,0,false,true");
}

// Each line sets a property and reads it back.
TEST_F(PlayerScriptTest, PropertiesKeepTheirLimits) {
  struct Case {
    const char *script;
    const char *expected;
  } const cases[] = {
      {"set the playLoudness of player 1 to 150\nput the playLoudness of "
       "player 1 into gOut",
       "100"},
      {"set the audioPan of player 1 to -150\nput the audioPan of player 1 "
       "into gOut",
       "-100"},
      {"set the leftBalance of player 1 to 150\nput the leftBalance of player "
       "1 into gOut",
       "100"},
      {"set the rightBalance of player 1 to 40\nput the rightBalance of player "
       "1 into gOut",
       "40"},
      {"set the startTime of player 1 to 30\n"
       "put the startTime of player 1 & comma & the endTime of player 1 into "
       "gOut\n"
       "set the startTime of player 1 to empty\n"
       "put comma & (the startTime of player 1 is empty) & (the endTime of "
       "player 1 is empty) "
       "after gOut",
       "30,30,truetrue"},
      {"set the looping of player 1 to true\nset the showSelection of player 1 "
       "to true\n"
       "put the looping of player 1 && the showSelection of player 1 into gOut",
       "true true"},
      {"set the callbacks of player 1 to \"10,tick\" & return & \"20,tock "
       "now\"\n"
       "put the callbacks of player 1 into gOut",
       "10,tick\n20,tock now"},
      {"put the formattedWidth of player 1 & comma & the tracks of player 1 & "
       "comma & the "
       "trackCount of player 1 & comma & the status of player 1 into gOut",
       "0,,0,paused"},
      {"set the playRate of player 1 to 2.5\nput the playRate of player 1 into "
       "gOut",
       "2.5"},
      {"set the playLoudness of player 1 to -5\nput the playLoudness of player 1 into gOut", "0"},
      // Without a panorama the view answers zeros, the limits too, and there are no nodes.
      {"set the pan of player 1 to 30\n"
       "put the pan of player 1 & comma & the tilt of player 1 & comma & the zoom of player 1 "
       "& comma & the currentNode of player 1 & comma & the nodes of player 1 & comma & the "
       "hotSpots of player 1 & comma & the mediaTypes of player 1 into gOut",
       "0,0,0,0,,,"},
      {"put the constraints of player 1 into gOut",
       "0.000000,0.000000\n0.000000,0.000000\n0.000000,0.000000"},
  };
  for (const Case &test : cases)
    EXPECT_EQ(Run(std::string("create player\n") + test.script + "\ndelete player 1"),
              test.expected)
        << test.script;
}

TEST_F(PlayerScriptTest, APlayerThatIsNotThereIsNotPlaying) {
  EXPECT_EQ(Run("play player \"none\"\nput the result into gOut"), "videoClip is not playing");
  EXPECT_EQ(Run("create player \"P\"\nplay stop player \"P\"\nput the result "
                "into gOut\n"
                "stop player \"P\"\ndelete player \"P\""),
            "");
}

// start and stop with a player and with none; the command's own code follows the chunk's.
TEST_F(PlayerScriptTest, StartAndStopTakeAPlayer) {
  struct Case {
    const char *script;
    const char *expected;
  } const cases[] = {
      {"start player \"P\"\nput the paused of player \"P\" into gOut", "true"},
      {"stop player \"P\"\nput the paused of player \"P\" into gOut", "true"},
      {"stop playing player 1\nput \"ok\" into gOut", "ok"},
      {"start player \"none\"", "568"},
      {"stop player \"none\"", "575"},
  };
  for (const Case &test : cases) {
    const std::string out =
        Run(std::string("create player \"P\"\n") + test.script + "\ndelete player \"P\"");
    EXPECT_NE(out.find(test.expected), std::string::npos) << test.script << ": " << out;
    Run("if there is a player \"P\" then delete player \"P\"");
  }
  // Stop playing needs an object.
  const std::string out = Run("stop playing");
  EXPECT_EQ(out.rfind("parse ", 0), 0u) << out;
  EXPECT_NE(out.find("401"), std::string::npos) << out;
}

TEST_F(PlayerScriptTest, CallbacksParseByLine) {
  auto *player = new QdPlayer;
  player->setCallbacks(Utf8("100,tick\n200,tock  loud\n300,tick\nno comma\n400,never"));
  ASSERT_EQ(player->callbackEntries.size(), 3u);
  EXPECT_EQ(player->callbackEntries[0].time, 100u);
  EXPECT_EQ(Text(QdNameGetString(player->callbackEntries[0].message)), "tick");
  // Without a parameter the time text is passed; with one, the white space
  // before it stays.
  EXPECT_EQ(Text(player->callbackEntries[0].parameter), "100");
  EXPECT_EQ(Text(player->callbackEntries[1].parameter), "  loud");
  EXPECT_EQ(player->callbackEntries[2].time, 300u);
  player->setCallbacks(Utf8("first line has none\n1,x"));
  EXPECT_TRUE(player->callbackEntries.empty());
  delete player;
}

TEST_F(PlayerScriptTest, RecordFieldsRoundTripAndADisposablePlayerIsNotWritten) {
  QdStackLibraryInitialize();
  QdControlsLibraryInitialize();
  QdPlayer player;
  player.setNameFromCString("Movie");
  player.rect = {10, 20, 160, 146};
  player.fileName = Utf8("clips/intro.mov");
  player.startTime = 5;
  player.endTime = 900;
  player.playRate = 2.5;
  player.callbacks = Utf8("10,tick");
  player.flags |= kQdPlayerFlagShowController | kQdPlayerFlagLooping;
  for (uint32_t version :
       {uint32_t(kQdStackFileVersion2700), uint32_t(kQdStackFileVersionNewest)}) {
    // Before 7000 the named property sets are read up to the next record's tag.
    Bytes bytes = Written([&](QdFileHandle *h) {
      QdIoStatus status = QdRecordSave(&player, h, 0, false, version);
      return status == kQdIoStatusNormal ? QdIoWriteUInt8(kQdObjectTagEnd, h) : status;
    });
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], kQdObjectTagPlayer);
    Reader in(bytes);
    uint8_t tag = 0;
    ASSERT_EQ(QdIoReadUInt8(&tag, in.get()), kQdIoStatusNormal);
    QdStackFileReader reader(version);
    QdObject *child = nullptr;
    ASSERT_EQ(QdRecordLoadChild(tag, nullptr, in.get(), reader, &child), kQdIoStatusNormal)
        << version << " " << Text(reader.loadMessage);
    auto *back = static_cast<QdPlayer *>(child);
    EXPECT_EQ(back->getChunkType(), kQdChunkTypePlayer);
    EXPECT_EQ(Text(back->fileName), "clips/intro.mov") << version;
    EXPECT_EQ(back->startTime, 5u);
    EXPECT_EQ(back->endTime, 900u);
    // The rate is kept as a fraction of ten in an i32.
    EXPECT_DOUBLE_EQ(back->playRate, trunc(0.25 * 2147483647) * 10 / 2147483647);
    EXPECT_EQ(Text(back->callbacks), "10,tick");
    EXPECT_TRUE(back->getFlag(kQdPlayerFlagShowController | kQdPlayerFlagLooping));
    EXPECT_EQ(back->rect.width, 160);
    delete back;
  }
  player.setupTemporary(Utf8("/tmp/x.mov"), false);
  EXPECT_TRUE(Written([&](QdFileHandle *h) {
                return QdRecordSave(&player, h, 0, false, kQdStackFileVersionNewest);
              }).empty());
}

TEST_F(PlayerScriptTest, ATruncatedRecordFails) {
  QdStackLibraryInitialize();
  QdControlsLibraryInitialize();
  QdPlayer player;
  player.fileName = Utf8("a.wav");
  Bytes bytes = Written([&](QdFileHandle *h) {
    return QdRecordSave(&player, h, 0, false, kQdStackFileVersionNewest);
  });
  bytes.resize(bytes.size() - 6);
  Reader in(bytes);
  uint8_t tag = 0;
  ASSERT_EQ(QdIoReadUInt8(&tag, in.get()), kQdIoStatusNormal);
  QdStackFileReader reader(kQdStackFileVersionNewest);
  QdObject *child = nullptr;
  EXPECT_NE(QdRecordLoadChild(tag, nullptr, in.get(), reader, &child), kQdIoStatusNormal);
}

// An open player with no card, playing a WAV headless: what the control keeps and what the
// platform player holds agree.
TEST_F(PlayerScriptTest, AnOpenPlayerMirrorsItsStateIntoThePlatformPlayer) {
  const std::string wav = ::testing::TempDir() + "player" + std::to_string(getpid()) + ".wav";
  ASSERT_TRUE(QdTestWriteWav(wav, 8000, 300));
  auto *player = new QdPlayer;
  player->rect = {10, 10, 200, 150};
  player->open();
  player->setFileName(Utf8(wav));
  ASSERT_TRUE(player->getStateFlag(kQdPlayerStatePrepared));
  EXPECT_TRUE(player->isPaused());
  EXPECT_EQ(player->getTimeScale(), 1000000000u);
  EXPECT_NEAR(double(player->getDuration()), 300e6, 5e6);
  // A sound has no picture: the player keeps its place and width, the bar's height.
  EXPECT_EQ(player->rect.width, 200);
  EXPECT_EQ(player->rect.height, kQdControllerHeight);
  player->setPlayLoudness(140);
  player->syncPlayLoudness();
  EXPECT_EQ(player->getPlayLoudness(), 100);
  player->setPlayLoudness(40);
  player->syncPlayLoudness();
  EXPECT_EQ(player->getPlayLoudness(), 40);
  // The current time is limited to the duration.
  player->setCurrentTime(100000000, false);
  EXPECT_NEAR(double(player->getCurrentTime()), 100e6, 2e6);
  player->setCurrentTime(UINT64_MAX / 2, false);
  EXPECT_EQ(player->lastTime, player->getDuration());
  player->setFlag(true, kQdPlayerFlagLooping);
  player->syncLooping();
  bool looping = false;
  QdPlatformPlayerGetProperty(player->platformPlayer, kQdPlatformPlayerPropertyLoop, 1, &looping);
  EXPECT_TRUE(looping);
  player->setCurrentTime(0, false);
  EXPECT_TRUE(player->playPause(false));
  EXPECT_FALSE(player->isPaused());
  EXPECT_FALSE(player->getStateFlag(kQdPlayerStatePaused));
  EXPECT_DOUBLE_EQ(player->playRate, 1.0);
  EXPECT_TRUE(player->playPause(true));
  EXPECT_TRUE(player->isPaused());
  EXPECT_DOUBLE_EQ(player->playRate, 0);
  // The bar's play button plays and pauses; a step button pauses and shows itself pressed
  // until the release, which gives back the pause state of the press.
  player->setFlag(true, kQdPlayerFlagShowController);
  player->rect = {0, 0, 300, 26};
  player->recordMove(30, 13);
  player->controllerMouseDown();
  EXPECT_FALSE(player->isPaused());
  player->controllerMouseDown();
  EXPECT_TRUE(player->isPaused());
  player->recordMove(290, 13);
  player->controllerMouseDown();
  EXPECT_EQ(player->trackedPart, kQdControllerPartStepForward);
  EXPECT_NE(player->controllerState & kQdControllerStepForwardPressed, 0);
  player->controllerMouseUp();
  EXPECT_EQ(player->controllerState & kQdControllerStepForwardPressed, 0);
  EXPECT_TRUE(player->isPaused());
  // A press on the well moves to the time under it.
  const QdRectangle well =
      player->getControllerPartRect(kQdControllerPartWell, player->getControllerRectangle());
  player->recordMove(well.x + well.width / 2, 13);
  player->controllerMouseDown();
  EXPECT_NEAR(double(player->getCurrentTime()), double(player->getDuration()) / 2, 5e6);
  player->playStop();
  EXPECT_FALSE(player->getStateFlag(kQdPlayerStatePrepared));
  EXPECT_FALSE(player->playPause(false));
  // A file that does not load leaves the player unprepared; so does one disk access denies.
  player->setFileName(Utf8(wav + ".missing"));
  EXPECT_FALSE(player->getStateFlag(kQdPlayerStatePrepared));
  const uint32_t denied = gSecurityDenied;
  QdSecureDeny(kQdSecureDisk);
  player->setFileName(Utf8(wav));
  EXPECT_FALSE(player->getStateFlag(kQdPlayerStatePrepared));
  gSecurityDenied = denied;
  player->close();
  EXPECT_EQ(player->platformPlayer, nullptr);
  delete player;
  unlink(wav.c_str());
}

// A sound's one stream is the player's one track: its line, and turning it off and on.
TEST_F(PlayerScriptTest, TheMoviesStreamsAreItsTracks) {
  const std::string wav = ::testing::TempDir() + "tracks" + std::to_string(getpid()) + ".wav";
  ASSERT_TRUE(QdTestWriteWav(wav, 8000, 500));
  Run("create player \"P\"");
  QdPlayer *player = QdPlayerListFindByName(Utf8("P"));
  ASSERT_NE(player, nullptr);
  player->open();
  EXPECT_EQ(Run("set the filename of player \"P\" to \"" + wav +
                "\"\n"
                "put the trackCount of player \"P\" && item 1 to 3 of the tracks of player \"P\" "
                "&& the enabledTracks of player \"P\" into gOut\n"
                "set the enabledTracks of player \"P\" to empty\n"
                "put comma & the enabledTracks of player \"P\" after gOut\n"
                "set the enabledTracks of player \"P\" to 1\n"
                "put comma & the enabledTracks of player \"P\" after gOut"),
            "1 1,audio,0 1,,1");
  player->close();
  Run("delete player \"P\"");
  unlink(wav.c_str());
}

// A platform player with a native view that remembers whether it was told to draw offscreen.
class ViewPlayer : public QdPlatformPlayer {
 public:
  bool getNativeView(void **r_view) override {
    *r_view = this;
    return true;
  }
  bool load(void *) override { return true; }
  bool isPlaying() override { return false; }
  void start(double) override {}
  void stop() override {}
  void stepFrames(int32_t) override {}
  bool lockBitmap(const QdPlatformPlayerBitmap *, QdPlatformPlayerBitmap **) override {
    return false;
  }
  void unlockBitmap(QdPlatformPlayerBitmap *) override {}
  void setProperty(uint32_t property, uint32_t, const void *value) override {
    if (property == kQdPlatformPlayerPropertyOffscreen)
      offscreen = *static_cast<const bool *>(value);
  }
  void getProperty(uint32_t property, uint32_t, void *r_value) override {
    if (property == kQdPlatformPlayerPropertyOffscreen) *static_cast<bool *>(r_value) = offscreen;
  }
  void countTracks(uint32_t *r_count) override { *r_count = 0; }
  bool findTrackWithId(uint32_t, uint32_t *) override { return false; }
  void setTrackProperty(uint32_t, uint32_t, uint32_t, const void *) override {}
  void getTrackProperty(uint32_t, uint32_t, uint32_t, void *) override {}
  bool offscreen = false;
};

// Before the window is drawn or the player is drawn into a picture, the player chooses: its
// native view only for the window, in the browse tool, while nothing else asks for the
// engine's drawing.
TEST_F(PlayerScriptTest, APlayerShowsItsNativeViewOnlyForTheWindowInTheBrowseTool) {
  // The player services the program's start-up installs.
  QdPlayerListInstallReports();
  Run("create player \"P\"");
  QdPlayer *player = QdPlayerListFindByName(Utf8("P"));
  ASSERT_NE(player, nullptr);
  // Open, so that drawing it into a picture does not close it (and its platform player).
  player->open();
  auto *platform = new ViewPlayer;
  if (player->platformPlayer != nullptr) QdPlatformPlayerRelease(player->platformPlayer);
  player->platformPlayer = platform;
  // A movie it was given; only a player with one has anything to show.
  player->fileName = Utf8("movie.webm");
  gPlayerServices->sync(stack_, nullptr);
  EXPECT_FALSE(platform->offscreen);
  // A picture of the player draws it.
  QdGImageRef picture = QdObjectSnapshot(player, nullptr, nullptr, 1, false);
  EXPECT_NE(picture, nullptr);
  QdGImageRelease(picture);
  EXPECT_TRUE(platform->offscreen) << "a snapshot";
  gPlayerServices->sync(stack_, nullptr);
  EXPECT_FALSE(platform->offscreen) << "the window again";
  struct Case {
    const char *name;
    std::function<void(bool on)> set;
  } const cases[] = {
      {"selected", [&](bool on) { player->setStateFlag(on, kQdObjectStateSelected); }},
      {"always buffering", [&](bool on) { player->setFlag(on, kQdPlayerFlagAlwaysBuffer); }},
      {"a sprite",
       [&](bool on) {
         player->layerFlags = on ? player->layerFlags | kQdLayerFlagSprite
                                 : player->layerFlags & ~kQdLayerFlagSprite;
       }},
      {"effects running", [&](bool on) { stack_->setStateFlag(on, 0x20000000); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.set(true);
    gPlayerServices->sync(stack_, nullptr);
    EXPECT_TRUE(platform->offscreen);
    c.set(false);
    gPlayerServices->sync(nullptr, nullptr);
    EXPECT_FALSE(platform->offscreen);
  }
  // Selecting and deselecting switch at once, with no sync in between.
  player->select();
  EXPECT_TRUE(platform->offscreen) << "selected";
  player->deselect();
  EXPECT_FALSE(platform->offscreen) << "deselected";
  // Another tool draws every player; the players of another stack are left alone.
  Run("choose help tool");
  EXPECT_TRUE(platform->offscreen);
  Run("choose browse tool");
  EXPECT_FALSE(platform->offscreen);
  QdStack other;
  player->setStateFlag(true, kQdObjectStateSelected);
  gPlayerServices->sync(&other, nullptr);
  EXPECT_FALSE(platform->offscreen);
  player->setStateFlag(false, kQdObjectStateSelected);
}

// The player tool presses out a new player at the press, which the drag sizes (both corners on
// the grid, as the grid is on by default), announced when the button comes up.
TEST_F(PlayerScriptTest, ThePlayerToolPressesOutANewPlayer) {
  handlers_ += "on newPlayer\n  global gNew\n  put \"new;\" after gNew\nend newPlayer\n";
  ASSERT_EQ(stack_->openWindow(stack_->rect, kQdStackModeTopLevelEditable, nullptr, 0, 0), 1u);
  QdCard *card = stack_->currentCard;
  Run("choose player tool");
  gStackEventServices->setMouseButton(1, true);
  gStackEventServices->setMousePosition(53, 61);
  EXPECT_TRUE(card->mouseDown(1));
  QdControl *made = card->getMouseControl();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getChunkType(), kQdChunkTypePlayer);
  made->mouseMove(100, 90);
  gStackEventServices->setMouseButton(1, false);
  card->mouseUp(1, false);
  EXPECT_EQ(Run("global gNew\nput the number of players && the rect of player 1 && gNew into gOut"),
            "1 52,60,100,92 new;");
  Run("choose browse tool");
  stack_->close();
}

// The players, newest first, through their weak links.
std::vector<QdPlayer *> ListedPlayers() {
  std::vector<QdPlayer *> players;
  QdPlayerListForEach(nullptr, [&](QdPlayer *player) { players.push_back(player); });
  return players;
}

TEST_F(PlayerScriptTest, TheListHoldsPlayersNewestFirstAndADeletedPlayerIsUnlinked) {
  auto *oldest = new QdPlayer, *middle = new QdPlayer, *newest = new QdPlayer;
  oldest->altId = 7;
  middle->setNameFromCString("Middle");
  EXPECT_EQ(ListedPlayers(), (std::vector<QdPlayer *>{newest, middle, oldest}));
  EXPECT_EQ(QdPlayerListFindByName(Utf8("middle")), middle);
  EXPECT_EQ(QdPlayerListFindById(7), oldest);
  // The alternate id is compared, not the object id.
  newest->id = 9;
  EXPECT_EQ(QdPlayerListFindById(9), nullptr);
  delete middle;
  EXPECT_EQ(ListedPlayers(), (std::vector<QdPlayer *>{newest, oldest}));
  delete newest;
  EXPECT_EQ(ListedPlayers(), (std::vector<QdPlayer *>{oldest}));
  delete oldest;
  EXPECT_TRUE(ListedPlayers().empty());
}

// A player showing its controller at the width, no movie, its bar at y 100 to
// 126.
QdPlayer *BarPlayer(uint16_t width) {
  auto *player = new QdPlayer;
  player->rect = {0, 0, width, 126};
  player->flags = (player->flags & ~kQdObjectFlagShowBorder) | kQdPlayerFlagShowController;
  return player;
}

TEST_F(PlayerScriptTest, ControllerPartsFollowTheBarsWidth) {
  struct Case {
    uint16_t width;
    int32_t x;
    int32_t part;
  } const cases[] = {
      {300, 5, kQdControllerPartVolume},
      {300, 30, kQdControllerPartPlay},
      {300, 100, kQdControllerPartWell},
      {300, 250, kQdControllerPartStepBack},
      {300, 290, kQdControllerPartStepForward},
      // Below 156 pixels there are no step buttons: the well runs to the end.
      {155, 150, kQdControllerPartWell},
      {78, 60, kQdControllerPartWell},
      // Below 78 there is no well.
      {77, 60, kQdControllerPartNone},
      {77, 30, kQdControllerPartPlay},
  };
  for (const Case &test : cases) {
    QdPlayer *player = BarPlayer(test.width);
    EXPECT_EQ(player->hitTestController(test.x, 110), test.part) << test.width << " at " << test.x;
    EXPECT_EQ(player->hitTestController(test.x, 90), kQdControllerPartNone);
    delete player;
  }
  QdPlayer *player = BarPlayer(300);
  const QdRectangle bar = player->getControllerRectangle();
  EXPECT_EQ(bar.y, 100);
  const QdRectangle well = player->getControllerPartRect(kQdControllerPartWell, bar);
  EXPECT_EQ(well.x, 52);
  EXPECT_EQ(well.width, 196);
  // With a duration of 0 the start marker is at the well's left, the end marker
  // at its right.
  EXPECT_EQ(player->getControllerPartRect(kQdControllerPartSelectionStart, bar).x, 52);
  EXPECT_EQ(player->getControllerPartRect(kQdControllerPartSelectionEnd, bar).x, 52 + 196 - 13);
  // No thumb without a platform player.
  EXPECT_EQ(player->getControllerPartRect(kQdControllerPartThumb, bar).width, 0);
  // The volume slider answers only while it is open.
  EXPECT_EQ(player->hitTestController(12, 50), kQdControllerPartNone);
  player->controllerState |= kQdControllerVolumeOpen;
  EXPECT_EQ(player->hitTestController(12, 50), kQdControllerPartVolumeWell);
  delete player;
}

uint32_t Rgb(uint32_t pixel) {
  return pixel & 0xFFFFFF;
}

TEST_F(PlayerScriptTest, ControllerDrawsTheBarAndItsGlyphs) {
  QdPlayer *player = BarPlayer(300);
  std::vector<uint32_t> pixels(300 * 130, 0);
  {
    QdGraphicsContext context(300, 130, 300 * 4, pixels.data(), true);
    player->drawController(&context);
  }
  auto at = [&](int x, int y) { return Rgb(pixels[size_t(y) * 300 + x]); };
  // Above the bar nothing is drawn.
  EXPECT_EQ(pixels[50 * 300 + 150], 0u);
  // The bar's background, the white play triangle, the black well.
  EXPECT_EQ(at(150, 102), 0x222222u);
  EXPECT_EQ(at(26 + 12, 113), 0xFFFFFFu);
  EXPECT_EQ(at(150, 112), 0x000000u);
  // The speaker of the volume button at full loudness, and its outer sound
  // line, which only a loudness of 96 or more draws (antialiased, so lighter
  // than the bar rather than white).
  EXPECT_EQ(at(10, 113), 0xFFFFFFu);
  EXPECT_GT(at(20, 113) >> 16, 0x80u);
  player->playLoudness = 90;
  std::fill(pixels.begin(), pixels.end(), 0);
  {
    QdGraphicsContext context(300, 130, 300 * 4, pixels.data(), true);
    player->drawController(&context);
  }
  EXPECT_EQ(at(20, 113), 0x222222u);
  // A pressed step button is filled in the default hilite colour.
  player->controllerState |= kQdControllerStepForwardPressed;
  std::fill(pixels.begin(), pixels.end(), 0);
  {
    QdGraphicsContext context(300, 130, 300 * 4, pixels.data(), true);
    player->drawController(&context);
  }
  EXPECT_EQ(at(276, 102), 0x000080u);
  EXPECT_EQ(at(250, 102), 0x222222u);
  delete player;
}

// The selection band is drawn in the player's foreColor, else in the selection handle colour
// the user chose ("selectionhandlecolor"); without a selection there is none.
TEST_F(PlayerScriptTest, TheSelectionBandTakesTheSelectionHandleColour) {
  const QdColor saved = gSelectionHandleDrawColor;
  gSelectionHandleDrawColor = {0xFFFF, 0x8080, 0};
  QdPlayer *player = BarPlayer(300);
  player->flags |= kQdPlayerFlagShowSelection;
  auto bandPixel = [&] {
    std::vector<uint32_t> pixels(300 * 130, 0);
    {
      QdGraphicsContext context(300, 130, 300 * 4, pixels.data(), true);
      player->drawController(&context);
    }
    return Rgb(pixels[size_t(112) * 300 + 150]);
  };
  player->startTime = 0;
  player->endTime = 0;
  EXPECT_EQ(bandPixel(), 0x000000u);  // the well shows through
  player->endTime = 100;
  EXPECT_EQ(bandPixel(), 0xFF8000u);
  gSelectionHandleDrawColor = {0, 0x4040, 0xFFFF};
  EXPECT_EQ(bandPixel(), 0x0040FFu);
  ASSERT_TRUE(player->setColorSlot(0, QdColor{0, 0xFFFF, 0}, nullptr));
  EXPECT_EQ(bandPixel(), 0x00FF00u);
  gSelectionHandleDrawColor = saved;
  delete player;
}

// The controller's popups: a Shift press on a step button opens the rate popup over the step
// buttons, whose well sets the rate from -3 at its left end through 0 at its centre to 3 at its
// right end; the press that opened it sends no "playRateChanged" on its release, later ones do.
// The volume button opens the volume popup above it, whose well sets the loudness; Escape
// closes it and the button shows closed again.
TEST_F(PlayerScriptTest, ThePopupsSetTheRateAndTheLoudness) {
  ASSERT_EQ(
      Run("create player \"P\"\n"
          "set the rect of player \"P\" to 0,0,300,126\n"
          "set the showBorder of player \"P\" to false\n"
          "set the showController of player \"P\" to true\n"
          "set the script of player \"P\" to \"global gOut\" & cr & \"on playRateChanged\" & "
          "cr & \"put the playRate of me & comma after gOut\" & cr & \"end playRateChanged\"\n"
          "put \"ok\" into gOut"),
      "ok");
  QdPlayer *player = QdPlayerListFindByName(::Text("P"));
  ASSERT_NE(player, nullptr);
  player->lastMouseX = 260;
  player->lastMouseY = 110;
  gModifierState = kQdModifierShift;
  player->controllerShiftMouseDown();
  gModifierState = 0;
  QdPlayerRateStack *rate = QdPlayerRatePopup();
  ASSERT_NE(rate, nullptr);
  ASSERT_TRUE(rate->isUp());
  EXPECT_EQ(rate->getPlayer(), player);
  EXPECT_EQ(rate->getPopupRect().width, 52);
  EXPECT_EQ(rate->getPopupRect().height, 26);
  if (gDispatch != nullptr) {
    EXPECT_TRUE(gDispatch->menuObject.refersTo(rate));
  }
  Run("put empty into gOut");
  rate->mouseUp(1, false);
  EXPECT_EQ(Global("gOut"), "") << "the opening press's release changes nothing";

  player->playRate = -3;
  const struct {
    int32_t x;
    double rate;
  } presses[] = {{26, 0}, {5, -3}, {47, 3}, {0, -3}, {51, 3}};
  for (const auto &press : presses) {
    SCOPED_TRACE(press.x);
    ASSERT_FALSE(QdRectangleContainsPoint(rate->getKnob(), press.x, 13));
    rate->mouseMove(press.x, 13);
    rate->mouseDown(1);
    EXPECT_DOUBLE_EQ(player->playRate, press.rate);
    rate->mouseUp(1, false);
  }
  EXPECT_EQ(Global("gOut"), "0,-3,3,-3,3,");
  // A press on the knob follows it as it is dragged.
  const QdRectangle knob = rate->getKnob();
  rate->mouseMove(knob.x + 1, 13);
  rate->mouseDown(1);
  EXPECT_EQ(rate->getTrackingPart(), 7);
  rate->mouseMove(26, 13);
  EXPECT_DOUBLE_EQ(player->playRate, 0);
  rate->mouseUp(1, false);
  EXPECT_TRUE(rate->keyDown(kQdEmptyString, 0xFF1B));
  EXPECT_FALSE(rate->isUp());
  if (gDispatch != nullptr) {
    EXPECT_FALSE(gDispatch->menuObject.isValid());
  }

  player->lastMouseX = 5;
  player->controllerMouseDown();
  QdPlayerVolumeStack *volume = QdPlayerVolumePopup();
  ASSERT_NE(volume, nullptr);
  ASSERT_TRUE(volume->isUp());
  EXPECT_NE(player->controllerState & kQdControllerVolumeOpen, 0);
  // The well runs from 10 to 70 in the 26 by 80 popup: its middle is half loudness, and a
  // press below it is none.
  const QdRectangle well = volume->getWell();
  EXPECT_EQ(well.y, 10);
  EXPECT_EQ(well.height, 60);
  volume->mouseMove(2, 40);
  volume->mouseDown(1);
  EXPECT_EQ(player->playLoudness, 50);
  volume->mouseUp(1, false);
  volume->mouseMove(2, 78);
  volume->mouseDown(1);
  EXPECT_EQ(player->playLoudness, 0);
  volume->mouseUp(1, false);
  EXPECT_TRUE(volume->keyDown(kQdEmptyString, 0xFF1B));
  EXPECT_FALSE(volume->isUp());
  EXPECT_EQ(player->controllerState & kQdControllerVolumeOpen, 0);
  // Reopened, a press outside the popup closes it.
  player->controllerMouseDown();
  ASSERT_TRUE(volume->isUp());
  volume->mouseMove(40, 40);
  volume->mouseDown(1);
  EXPECT_FALSE(volume->isUp());
  Run("delete player \"P\"");
}

TEST_F(PlayerScriptTest, ThePopupsDrawTheirWellsAndKnobs) {
  QdPlayer *player = BarPlayer(300);
  QdPlayerVolumeStack::openFor(player);
  QdPlayerRateStack::openFor(player);
  player->playRate = 0;
  player->playLoudness = 100;
  struct Case {
    QdPlayerPopupStack *popup;
    int32_t width, height;
    // A point of the background, of the well and of the knob.
    int32_t bx, by, wx, wy, kx, ky;
    uint32_t background;
  } const cases[] = {
      {QdPlayerVolumePopup(), 26, 80, 2, 40, 12, 40, 12, 16, 0x222222},
      {QdPlayerRatePopup(), 52, 26, 2, 2, 10, 12, 26, 12, 0x000080},
  };
  for (const Case &c : cases) {
    std::vector<uint32_t> pixels(size_t(c.width) * c.height, 0);
    {
      QdGraphicsContext context(c.width, c.height, c.width * 4, pixels.data(), true);
      c.popup->render(&context, QdRectangle{0, 0, uint16_t(c.width), uint16_t(c.height)});
    }
    auto at = [&](int x, int y) { return Rgb(pixels[size_t(y) * c.width + x]); };
    // The well's soft shadow may reach the background's point a little.
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(int((at(c.bx, c.by) >> shift) & 0xFF), int((c.background >> shift) & 0xFF), 0x10)
          << c.width;
    EXPECT_NE(at(c.wx, c.wy), c.background) << c.width;
    // The knob's gradient is light grey to white.
    EXPECT_GE(at(c.kx, c.ky) & 0xFF, 0xB0u) << c.width;
  }
  QdPlayerPopupsCloseFor(player);
  EXPECT_FALSE(QdPlayerVolumePopup()->isUp());
  EXPECT_FALSE(QdPlayerRatePopup()->isUp());
  delete player;
}

}  // namespace
