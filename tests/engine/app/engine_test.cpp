// Start-up and shutdown: options, the argument and environment globals, the loop fiber's
// stack rule, the exit code and the start-up failure report.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "engine/commands/command_settings.h"
#include "engine/commands/commands.h"
#include "engine/controls/controls.h"
#include "engine/program/program.h"
#include "engine/render/render.h"
#include "engine/stack/stack.h"
#include "graphics/graphics.h"
#include "tests/engine/app/app_fixture.h"

namespace {

std::string GlobalText(const char *name) {
  QdValueRef value = nullptr;
  if (!QdEngineCopyGlobal(QdNAME(name), &value)) return "<none>";
  std::string text;
  if (QdValueGetTypeCode(value) == kQdValueTypeCodeNumber) {
    text = std::to_string(QdNumberFetchAsInteger(static_cast<QdNumberRef>(value)));
  } else {
    char *utf8 = nullptr;
    if (QdStringConvertToUTF8String(static_cast<QdStringRef>(value), &utf8)) text = utf8;
    QdMemoryDeallocate(utf8);
  }
  QdValueRelease(value);
  return text;
}

// Keeps a list of texts as the string values start-up takes.
class Strings {
 public:
  explicit Strings(std::vector<const char *> texts) {
    for (const char *text : texts) {
      QdStringRef string = nullptr;
      QdStringCreateWithCString(text, &string);
      strings_.push_back(string);
    }
    strings_.push_back(nullptr);
  }
  ~Strings() {
    for (QdStringRef string : strings_) QdValueRelease(string);
  }
  const QdStringRef *data() const { return strings_.data(); }
  int count() const { return static_cast<int>(strings_.size()) - 1; }

 private:
  std::vector<QdStringRef> strings_;
};

class EngineTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(QdSInitialize()); }
  static void TearDownTestSuite() { QdSFinalize(); }
  // The libraries as the program installs them; this test program has no capsule, so start-up
  // loads no project unless a test gives it a loader.
  void SetUp() override {
    QdEngineInstallLibraries();
    QdModeSetProjectLoader(nullptr);
  }
  void TearDown() override {
    QdEngineFinalize();
    QdModeSetProjectLoader(nullptr);
  }

  bool Start(std::vector<const char *> arguments, std::vector<const char *> environment = {}) {
    arguments.insert(arguments.begin(), "/opt/quaverline");
    Strings argv(arguments), envp(environment);
    return QdEngineInitialize(argv.count(), argv.data(), envp.data());
  }
};

TEST_F(EngineTest, OptionsAreTakenAndTheOtherArgumentsCounted) {
  // The project hook runs last in start-up, so it sees the globals as scripts will.
  static std::string sSeen;
  QdModeSetProjectLoader([] {
    sSeen = GlobalText("$1") + "|" + GlobalText("$2") + "|" + GlobalText("$#");
    return true;
  });
  ASSERT_TRUE(Start({"-u", "a", "-n", "b"}));
  EXPECT_EQ(sSeen, "a|b|3");
  EXPECT_EQ(GlobalText("$0"), "/opt/quaverline");
  EXPECT_TRUE(gNoUserInterface);
  EXPECT_TRUE(gScreenNoPixmaps);
  QdProperListRef plain = nullptr;
  ASSERT_TRUE(QdSCommandLineGetArguments(&plain));
  ASSERT_EQ(QdProperListGetLength(plain), 2u);
  EXPECT_TRUE(QdStringIsEqualTo(static_cast<QdStringRef>(QdProperListFetchElementAtIndex(plain, 1)),
                                QdSTR("b"), kQdStringOptionCompareExact));
  QdValueRelease(plain);
}

// Lends one pattern for every image id.
class OnePixelImages : public QdPatternImages {
 public:
  QdObject *resolveImageById(QdObject *object, uint32_t) override { return object; }
  bool lockPattern(QdObject *, QdPattern *&r_pattern) override {
    uint32_t pixel = 0xff0000ff;
    QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, 1, 1, 4, &pixel};
    return QdPatternCreateWithImage(raster, 1, 0, &r_pattern);
  }
};

TEST_F(EngineTest, ShutdownFreesTheSharedPatterns) {
  ASSERT_TRUE(Start({}));
  OnePixelImages images;
  QdPatternImages *previous = gPatternImages;
  gPatternImages = &images;
  QdRenderLibraryInitialize();
  QdObject *owner = reinterpret_cast<QdObject *>(0x1000);
  ASSERT_NE(gRenderServices->acquirePattern(3, owner), nullptr);
  ASSERT_NE(gPatternList, nullptr);
  QdEngineFinalize();
  gPatternImages = previous;
  // The leak check fails the run when the pattern outlives the list.
  EXPECT_EQ(gPatternList, nullptr);
}

TEST_F(EngineTest, ShutdownDiscardsQueuedVisualEffects) {
  ASSERT_TRUE(Start({}));
  auto *effect = new QdVisualEffect;
  QdStringRef name = nullptr;
  ASSERT_TRUE(QdStringCreateWithCString("dissolve", &name));
  effect->name.reset(name);
  QdVisualEffectQueueAppend(effect);
  ASSERT_NE(gVisualEffectQueue, nullptr);
  QdEngineFinalize();
  // The leak check fails the run when the effect or its name outlives shutdown.
  EXPECT_EQ(gVisualEffectQueue, nullptr);
}

TEST_F(EngineTest, NoArgumentsGiveOnlyTheProgramPath) {
  ASSERT_TRUE(Start({}));
  EXPECT_EQ(GlobalText("$#"), "1");
  EXPECT_EQ(GlobalText("$1"), "<none>");
}

TEST_F(EngineTest, OptionErrorsFailStartUp) {
  struct Case {
    std::vector<const char *> arguments;
    bool starts;
  } cases[] = {
      {{"-d"}, false},      {{"-d", "-x"}, false},     {{"-display", "host:0"}, true},
      {{"-v", "12"}, true}, {{"-v", "twelve"}, false}, {{"-v", "-1"}, false},
      {{"-g"}, false},      {{"-g", "+1+1"}, true},    {{"-D"}, true},
      {{"-h"}, true},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Start(c.arguments), c.starts) << c.arguments[0];
    QdEngineFinalize();
  }
  // "-D" and "-h" (once "$0" exists) are ordinary arguments.
  ASSERT_TRUE(Start({"-D", "-h"}));
  EXPECT_EQ(GlobalText("$1"), "-D");
  EXPECT_EQ(GlobalText("$2"), "-h");
}

TEST_F(EngineTest, EnvironmentGlobalsFollowTheirNamesRules) {
  ASSERT_TRUE(Start({}, {"Path=one", "PATH=two", "PATH=three", "9LIVES=x", "#HASH=y", "BARE",
                         "QdNOFILES=0", "MY-VAR=z", "_ok=w"}));
  EXPECT_EQ(QdArrayGetCount(gEnvironment), 8u);
  // Globals are caseless, so the later of Path and PATH fills the one "$path" global.
  EXPECT_EQ(GlobalText("$path"), "two");
  EXPECT_EQ(GlobalText("$9LIVES"), "<none>");
  EXPECT_EQ(GlobalText("$#HASH"), "<none>");
  EXPECT_EQ(GlobalText("$BARE"), "<none>");
  // A name the tokenizer reads as more than one token gets no global.
  EXPECT_EQ(GlobalText("$MY-VAR"), "<none>");
  EXPECT_EQ(GlobalText("$_ok"), "w");
  QdValueRef bare = nullptr;
  EXPECT_TRUE(QdArrayFetchValue(gEnvironment, true, QdNAME("BARE"), &bare));
  EXPECT_FALSE(gSecureMode);
}

// The environment's globals are made when first needed, by a lookup of a "$" name or a walk of
// the list, yet stand in the list where start-up would have made them: behind a global made
// later, the environment's last variable first.
TEST_F(EngineTest, EnvironmentGlobalsStandInTheListWhereStartUpMadeThem) {
  for (bool by_lookup : {true, false}) {
    ASSERT_TRUE(Start({}, {"QD_A=1", "QD_B=2", "QD_A=3"}));
    const QdVariable *before = gGlobalVariables;
    ASSERT_TRUE(QdEngineSetGlobal(QdNAME("gLater"), QdSTR("x")));
    if (by_lookup)
      EXPECT_EQ(GlobalText("$qd_a"), "1");
    else
      QdVariableMakeDeferredGlobals();
    std::vector<std::string> names;
    for (const QdVariable *global = gGlobalVariables; global != before; global = global->next) {
      char *utf8 = nullptr;
      ASSERT_TRUE(QdStringConvertToUTF8String(QdNameGetString(global->getName()), &utf8));
      names.push_back(utf8);
      QdMemoryDeallocate(utf8);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"gLater", "$QD_B", "$QD_A"})) << by_lookup;
    EXPECT_EQ(GlobalText("$QD_B"), "2");
    QdEngineFinalize();
  }
}

TEST_F(EngineTest, NoFilesTurnsSecureModeOnUnlessItsValueStartsWithZero) {
  for (const char *value : {"QdNOFILES=1", "QdNOFILES=no", "QdNOFILES="}) {
    ASSERT_TRUE(Start({}, {value})) << value;
    EXPECT_TRUE(gSecureMode) << value;
    EXPECT_EQ(gSecurityDenied, 0x7ffu);
    QdEngineFinalize();
  }
  ASSERT_TRUE(Start({"-f"}));
  EXPECT_TRUE(gSecureMode);
}

TEST_F(EngineTest, StartUpLeavesTheDefaults) {
  ASSERT_TRUE(Start({}));
  EXPECT_EQ(gIdleRate, 200u);
  EXPECT_EQ(gBlinkRate, 600u);
  EXPECT_LE(gEngineSettings.recursionLimit, 400000u);
  EXPECT_EQ(gStackFileVersion, 8100u);
  EXPECT_EQ(gEngineSettings.tool, 1u);
  EXPECT_PRED2(QdColorIsEqual, gLinkColor, (QdColor{0, 0, 0xEFBE}));
  // The display's dialog host serves the standard file and colour dialogs.
  EXPECT_TRUE(gSystemFileSelector);
  EXPECT_TRUE(gSystemColorSelector);
}

// Start-up starts the drawing layer: a new context fills with opaque black.
TEST_F(EngineTest, StartUpStartsTheDrawingLayer) {
  ASSERT_TRUE(Start({}));
  QdGContextRef ctx = nullptr;
  ASSERT_TRUE(QdGContextCreate(1, 1, true, &ctx));
  QdGContextBeginPath(ctx);
  QdGContextAddRectangle(ctx, {{0, 0}, {1, 1}});
  QdGContextFill(ctx);
  uint32_t pixel = 0;
  memcpy(&pixel, QdGContextGetPixelPtr(ctx), 4);
  EXPECT_EQ(pixel, 0xFF000000u);
  QdGContextRelease(ctx);
}

// Start-up makes the template stack, group and card; a stack made from the template takes the
// template's settings, and its first card is a copy of the template card.
TEST_F(EngineTest, StartUpMakesTheTemplatesThatNewStacksCopy) {
  ASSERT_TRUE(Start({}));
  QdStack *pattern = static_cast<QdStack *>(gTemplateStack.get());
  ASSERT_NE(pattern, nullptr);
  ASSERT_NE(gTemplateCard, nullptr);
  EXPECT_NE(gTemplateGroup, nullptr);
  EXPECT_EQ(pattern->cards, nullptr);
  pattern->maxWidth = 900;
  QdAutoRef<QdNameRef> card_name;
  ASSERT_TRUE(QdNameCreate(QdSTR("Pattern card"), &card_name));
  gTemplateCard->setNameRef(card_name);

  QdStack *made = pattern->newStack();
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, pattern);
  EXPECT_EQ(made->maxWidth, 900u);
  EXPECT_EQ(made->decorations, 0x21Fu);
  EXPECT_EQ(made->id, 1001u);
  QdCard *first = made->findCard(kQdReferenceFirst, nullptr, kQdChunkTypeCard);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getNext(), first);
  EXPECT_EQ(first->getOwner(), made);
  EXPECT_EQ(first->id, 1002u);
  EXPECT_TRUE(QdNameIsEqualTo(first->getName(), card_name.get(), kQdStringOptionCompareExact));
  // The template itself stays without cards.
  EXPECT_EQ(pattern->cards, nullptr);
}

// A fiber maker that cannot give more than a set reserve.
size_t gLargestReserve;
std::vector<size_t> gTried;
QdFiber *LimitedCreate(size_t reserve, void (*entry)(void *), void *argument) {
  gTried.push_back(reserve);
  return reserve <= gLargestReserve ? QdFiberCreate(reserve, entry, argument) : nullptr;
}

TEST_F(EngineTest, LoopFiberStepsItsReserveDownAMegabyteAtATime) {
  gTried.clear();
  gLargestReserve = 2u << 20;
  gWantedStackSize = 3670016;  // 3.5 MB
  QdFiber *fiber = QdEngineCreateLoopFiber(LimitedCreate);
  ASSERT_NE(fiber, nullptr);
  EXPECT_EQ(gTried, (std::vector<size_t>{3670016, 2621440, 1572864}));
  EXPECT_EQ(gStackSize, 1572864u);
  EXPECT_EQ(gWantedStackSize, 1572864u);
  QdFiberDelete(fiber);

  gLargestReserve = SIZE_MAX;
  gWantedStackSize = 1000;
  fiber = QdEngineCreateLoopFiber(LimitedCreate);
  EXPECT_EQ(gWantedStackSize, 65536u);
  QdFiberDelete(fiber);

  gEngineSettings.recursionLimit = 2000000;
  gWantedStackSize = 1000000;
  fiber = QdEngineCreateLoopFiber(LimitedCreate);
  EXPECT_EQ(gEngineSettings.recursionLimit, 934464u);
  QdFiberDelete(fiber);
  gLargestReserve = 0;
  gWantedStackSize = 500000;
  EXPECT_EQ(QdEngineCreateLoopFiber(LimitedCreate), nullptr);
}

// An object whose "quit" handler does what the quit command does.
class Quitter : public RecordingObject {
 public:
  using RecordingObject::RecordingObject;
  // Records what it is offered, so it hears every message.
  bool hearsNoMessage(QdNameRef) override { return false; }
  QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing) override {
    if (QdNameIsEqualToCaseless(message, QdNAME("quit"))) {
      gExitCode = 3;
      gQuitRequested = 1;
    }
    return kQdExecStatusNormal;
  }
};

Quitter *gQuitter;

// A card in a stack of its own for the objects the loop sends to, kept for the life of the
// process the engine runs in.
QdObject *NewCardInStack() {
  static TestStack *sStack = new TestStack;
  return new TestCard(sStack);
}

int RunProgram(std::vector<const char *> arguments) {
  arguments.insert(arguments.begin(), "quaverline");
  arguments.push_back(nullptr);
  static const char *const kEnvironment[] = {"HOME=/tmp", nullptr};
  return QdEngineRun(static_cast<int>(arguments.size()) - 1, arguments.data(), kEnvironment);
}

using EngineDeathTest = EngineTest;

TEST_F(EngineDeathTest, QuitEndsTheProcessWithItsExitCode) {
  QdModeSetProjectLoader([] {
    gQuitter = new Quitter(NewCardInStack());
    gScreen->addMessage(gQuitter, QdNAME("quit"), QdOsGetCurrentTime() + 0.01, nullptr);
    return true;
  });
  EXPECT_EXIT(exit(RunProgram({"-u"})), testing::ExitedWithCode(3), "");
}

// "resize" changes the stack limit as its setter does; "check" quits with 4 when the loop
// now runs on a fiber of the new size.
class Resizer : public RecordingObject {
 public:
  using RecordingObject::RecordingObject;
  // Records what it is offered, so it hears every message.
  bool hearsNoMessage(QdNameRef) override { return false; }
  QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing) override {
    if (QdNameIsEqualToCaseless(message, QdNAME("resize"))) {
      gWantedStackSize = 1u << 20;
    } else {
      gExitCode = gStackSize == (1u << 20) ? 4 : 5;
      gQuitRequested = 1;
    }
    return kQdExecStatusNormal;
  }
};

TEST_F(EngineDeathTest, ChangedStackLimitMovesTheLoopOntoANewFiber) {
  QdModeSetProjectLoader([] {
    static Resizer *sResizer = new Resizer(NewCardInStack());
    const double now = QdOsGetCurrentTime();
    gScreen->addMessage(sResizer, QdNAME("resize"), now, nullptr);
    gScreen->addMessage(sResizer, QdNAME("check"), now + 0.01, nullptr);
    return true;
  });
  EXPECT_EXIT(exit(RunProgram({})), testing::ExitedWithCode(4), "");
}

TEST_F(EngineDeathTest, EngineWithNothingToDoShutsDownWithExitCodeZero) {
  EXPECT_EXIT(exit(RunProgram({})), testing::ExitedWithCode(0), "");
}

TEST_F(EngineDeathTest, FailedStartUpReportsTheResultAndExitsWithMinusOne) {
  QdModeSetProjectLoader([] {
    QdEngineSetResult(QdSTR("no project"));
    return false;
  });
  EXPECT_EXIT(RunProgram({"-u"}), testing::ExitedWithCode(255),
              "ERROR: Initialization Error: no project\n");
  QdModeSetProjectLoader(nullptr);
  EXPECT_EXIT(RunProgram({"-d"}), testing::ExitedWithCode(255),
              "bad display name\nERROR: Initialization Error: unknown reason\n");
}

}  // namespace
