// QdPlayer, the control that shows and plays a movie or sound file through one platform player:
// the script-visible state (file name, times, selection, rate, loudness, callbacks) kept in the
// control and mirrored into the platform player, the messages its playback sends, its stack-file
// record (tag 23), and the controller bar along its bottom edge (player_controller.cpp).
#pragma once

#include <stdint.h>

#include <vector>

#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/stack/stack.h"
#include "platform/linux-system/linux_system.h"

// Whether a player's file names a stream on the network (the internet URLs and "rtsp:"), which
// needs network access rather than disk access.
bool QdPlayerNameIsNetworkUrl(QdStringRef name);

// "blinkrate": milliseconds between the repeats of a held controller button.
extern uint32_t gBlinkRate;

// Persistent flags of players, beside the common ones.
enum : uint32_t {
  kQdPlayerFlagAlwaysBuffer = 0x8000,
  kQdPlayerFlagDontRefresh = 0x10000,
  kQdPlayerFlagShowController = 0x20000,
  kQdPlayerFlagShowBadge = 0x40000,
  kQdPlayerFlagLooping = 0x80000,
  kQdPlayerFlagPlaySelection = 0x100000,
  kQdPlayerFlagShowSelection = 0x200000,
  kQdPlayerFlagMirrored = 0x800000,
};

// Runtime state bits of players.
enum : uint32_t {
  // A movie is loaded into the platform player.
  kQdPlayerStatePrepared = 0x2000,
  // Set while paused, and while stopped.
  kQdPlayerStatePaused = 0x8000,
  kQdPlayerStateClosing = 0x10000,
  // A "currentTimeChanged" message is queued already.
  kQdPlayerStateTimeQueued = 0x40000,
};

// Bits of the controller state.
enum : uint8_t {
  kQdControllerWasPaused = 0x01,
  kQdControllerMouseDown = 0x02,
  kQdControllerVolumeOpen = 0x04,
  kQdControllerStepBackPressed = 0x08,
  kQdControllerStepForwardPressed = 0x10,
  kQdControllerShiftPlay = 0x20,
};

// The parts of the controller bar.
enum : int32_t {
  kQdControllerPartNone = 0,
  kQdControllerPartVolume = 1,
  kQdControllerPartVolumeArea = 2,
  kQdControllerPartVolumeWell = 3,
  kQdControllerPartVolumeKnob = 4,
  kQdControllerPartPlay = 8,
  kQdControllerPartStepBack = 9,
  kQdControllerPartStepForward = 10,
  kQdControllerPartThumb = 11,
  kQdControllerPartWell = 12,
  kQdControllerPartSelectionStart = 13,
  kQdControllerPartSelectionEnd = 14,
  kQdControllerPartSelectionBand = 15,
  kQdControllerPartVolumeFill = 16,
  kQdControllerPartPlayedRange = 17,
  kQdControllerPartLoadedRange = 18,
};

// The height of the controller bar.
constexpr int32_t kQdControllerHeight = 26;
// A selection end that is not set.
constexpr uint64_t kQdPlayerNoTime = 0xFFFFFFFF;

// One entry of the callbacks: the message sent with its parameter when playback reaches the time.
struct QdPlayerCallback {
  QdAutoRef<QdNameRef> message;
  QdAutoRef<QdStringRef> parameter;
  uint64_t time = 0;
};

class QdPlayer : public QdControl {
 public:
  QdPlayer();
  QdPlayer(const QdPlayer &source);
  ~QdPlayer() override;

  QdChunkType getChunkType() const override { return kQdChunkTypePlayer; }
  const char *getTypeName() const override { return "player"; }
  const QdPropertyTable *getPropertyTable() const override;
  QdControl *clone(bool place, uint32_t placement, bool offset) override;
  uint32_t open() override;
  uint32_t close() override;
  void removeReferences() override;
  bool keyDown(QdStringRef text, uint32_t key) override;
  bool keyUp(QdStringRef text, uint32_t key) override { return false; }
  bool mouseDown(uint16_t button) override;
  bool mouseUp(uint16_t button, bool release) override;
  bool mouseMove(int32_t x, int32_t y) override;
  void updateNativeLayerTool(uint32_t tool) override;
  QdRectangle getNativeLayerRectangle(const QdRectangle &rectangle) const override;
  bool draw(QdDrawContext *context, const QdRectangle &dirty, bool isolated, bool sprite) override;
  bool takeTimerMessage(QdNameRef message, QdAutoRef<QdProperListRef> &x_parameters) override;
  // A selected player is drawn by the engine, so its handles show over the movie.
  void select() override;
  void deselect() override;

  // The stack-file record.
  QdIoStatus save(QdFileHandle *stream, uint32_t part, uint32_t version);
  QdIoStatus load(QdFileHandle *stream, QdStackFileReader &reader);

  // Playback (player.cpp). Times are in the movie's time units.
  uint64_t getDuration();
  uint64_t getTimeScale();
  uint64_t getCurrentTime();
  uint64_t getLoadedTime();
  void setCurrentTime(uint64_t time, bool notify);
  void syncSelection(bool notify);
  // Chooses between the native view and being drawn by the engine (offscreen) for drawing into
  // the context (null: the window): offscreen while selected, always buffering, under running
  // visual effects, for a picture or a print, as a sprite, outside the browse tool, or when
  // there is no native view to show.
  void syncBuffering(QdDrawContext *context);
  void setStartTime(uint64_t time);
  void syncEndTime();
  void syncLooping();
  void syncPlaySelection();
  void syncShowSelection();
  void syncMirrored();
  void applyPlayRate();
  bool isPaused();
  uint16_t getPlayLoudness();
  void setPlayLoudness(uint16_t loudness);
  void syncPlayLoudness();
  double getBalance(uint32_t property);
  void setBalance(uint32_t property, double value);
  // Loads the movie into the platform player once the player is open; false with "could not
  // create movie reference" in the result when the movie cannot be loaded.
  bool openMovie();
  // Opens the movie and plays it; false when it cannot be opened or there is no file.
  bool playStart();
  // Pauses or plays a prepared movie; false when none is prepared.
  bool playPause(bool pause);
  void playStep(int32_t frames);
  // Unloads the movie; a disposable player deletes itself.
  void playStop();
  // Stores the text and parses it into the callback entries.
  void setCallbacks(QdStringRef text);
  // Sets the file name: the movie stops, the selection is cleared and the new one prepared.
  void setFileName(QdStringRef name);
  void controllerShownChanged(bool shown);
  // Takes the movie's natural size, and unless the location is locked sizes the player to it
  // (with the bar and the border) around its old centre.
  void sizeToMovie();
  // The rectangle the movie has: its natural size, with the bar and the border.
  QdRectangle getFormattedRectangle();
  bool isDisposable() const { return disposable; }
  // Makes the player one that plays the file once and deletes itself when stopped.
  void setupTemporary(QdStringRef file, bool deleteFile);

  // Sends one of the player's own messages through the same steps as a queued one.
  void deliver(QdNameRef message);

  // What the platform player reports.
  void handleTimeChanged();
  void triggerCallbacksAt(uint64_t time);
  void handlePlayStopped();

  // The controller bar (player_controller.cpp): the content rectangle, the bar and its parts,
  // the part under a point, its drawing and the mouse and keys on it.
  QdRectangle getContentRectangle() const;
  QdRectangle getControllerRectangle() const;
  QdRectangle getControllerPartRect(int32_t part, const QdRectangle &controller);
  int32_t hitTestController(int32_t x, int32_t y);
  void drawController(QdDrawContext *context);
  void redrawController();
  void controllerMouseDown();
  void controllerShiftMouseDown();
  void controllerMouseUp();
  void controllerMouseMove(int32_t x, int32_t y);
  void controllerRepeat();
  bool controllerKeyDown(uint32_t key);
  bool controllerShiftKeyDown(uint32_t key);
  void shiftPlay();

  QdAutoRef<QdStringRef> fileName;
  QdAutoRef<QdStringRef> resolvedPath;
  bool disposable = false;
  bool deleteFileWhenDone = false;
  double playRate = 1.0;
  uint64_t startTime = kQdPlayerNoTime;
  uint64_t endTime = kQdPlayerNoTime;
  QdAutoRef<QdStringRef> callbacks;
  uint16_t movieWidth = 0;
  uint16_t movieHeight = 0;
  uint16_t playLoudness = 100;
  uint64_t lastTime = 0;
  bool dontUseQT = true;
  double leftBalance = 100.0;
  double rightBalance = 100.0;
  double audioPan = 0.0;
  QdObjectHandle nextPlayer;
  QdPlatformPlayer *platformPlayer = nullptr;
  std::vector<QdPlayerCallback> callbackEntries;
  int32_t trackedPart = 0;
  uint8_t controllerState = kQdControllerWasPaused;
  // The rate word the record was read with: written again as it was while the rate it gave is
  // unchanged, since the division it stands for does not always come back to the same word.
  int32_t storedRate = 0;
  double storedRateValue = 0;
  bool hasStoredRate = false;

 private:
  bool hasMovie() const;
  void queue(QdNameRef message, QdStringRef parameter);
  void setPlatform(uint32_t property, const void *value);
  void getPlatform(uint32_t property, void *r_value);
  void setPlatformTime(uint32_t property, uint64_t time);
  uint64_t getPlatformTime(uint32_t property);
  void sendMarkers();
  void releasePlatformPlayer();
  // The loudness the volume well gives a point at that height.
  void setLoudnessFromY(int32_t y);
  // The movie time at x along the bar's well.
  uint64_t timeAtX(int32_t x);
  void finishShiftPlay() { controllerState &= uint8_t(~kQdControllerShiftPlay); }
};

// The player's record class, registered at start-up.
void QdPlayerRegisterRecordClass();
