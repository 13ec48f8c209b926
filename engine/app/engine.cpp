// Engine start-up and shutdown: resets the globals, reads the options, makes the argument
// globals, opens the global services and loads the project; and takes it all down again.
#include "engine/app/engine.h"
#include "engine/app/os_poll.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "engine/app/effect_clock.h"
#include "engine/app/event_queue.h"
#include "engine/app/globals.h"
#include "engine/app/ui_screen.h"
#include "engine/app/input.h"
#include "engine/app/instance_handover.h"
#include "engine/app/interface_state.h"
#include "engine/app/media_playback.h"
#include "engine/app/message.h"
#include "engine/app/mode.h"
#include "engine/app/screen.h"
#include "engine/app/stack_input.h"
#include "engine/app/script_globals.h"
#include "engine/app/system_host.h"
#include "engine/print/print.h"
#include "engine/render/render.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"
#include "graphics/graphics.h"
#include "platform/linux-system/linux_system.h"

QdStringRef gEnginePath, gEngineFolder, gCommandName;
QdStringRef gFileType, gStackFileType, gSerialControlString;
QdLocaleRef gEnglishLocale;
QdArrayRef gEnvironment, gCommandArguments;
QdProperListRef gArgumentStackNames;

namespace {

// The object model reaches the screen's pending messages through this when objects die.
class AppScreenServices : public QdScreenServices {
 public:
  void cancelPendingMessage(QdObject *object, QdNameRef message, QdParameter *) override {
    if (gScreen != nullptr) gScreen->cancelPendingMessage(object, message, nullptr);
  }
  void scheduleIdle(QdObject *object) override {
    if (gScreen != nullptr) gScreen->addPendingMessage(object, gNameIdle, gIdleRate);
  }
  void scheduleMessage(QdObject *object, QdNameRef message, uint32_t delay) override {
    if (gScreen != nullptr) gScreen->addPendingMessage(object, message, delay);
  }
  bool showsDialogs() override { return !gNoUserInterface && gScreen != nullptr; }
  void delayMessage(QdObject *object, QdNameRef message, QdValueRef first,
                    QdValueRef second) override {
    if (gScreen != nullptr) gScreen->delayMessage(object, message, first, second);
  }
};

AppScreenServices gAppScreenServices;

QdScreenServices gHeadlessScreenServices;

template <typename T>
void Replace(T *slot, T value) {
  QdValueRelease(*slot);
  *slot = value;
}

std::string Utf8(QdStringRef string) {
  char *text = nullptr;
  if (!QdStringConvertToUTF8String(string, &text)) {
    QdErrorReset();
    return std::string();
  }
  std::string result(text);
  QdMemoryDeallocate(text);
  return result;
}

// Prints an option error, with the engine's path in place of "%s".
void ReportOptionError(const char *format) {
  char *path = nullptr;
  if (gEnginePath == nullptr || !QdStringConvertToUTF8String(gEnginePath, &path)) {
    QdErrorReset();
    path = nullptr;
  }
  fprintf(stderr, format, path != nullptr ? path : "");
  QdMemoryDeallocate(path);
}

void PrintUsage() {
  static const char *const kLines[] = {
      "[-f[iles] (disable access to files and processes)",
      "[-g[eometry] ={+-}<xoffset>{+-}<yoffset>]",
      "[-i[nput] fd] read commands from fd (0 is stdin) or named pipe",
      "[-m[map]] (don't memory map files)",
      "[-n[opixmaps]] (draw direct to screen)",
      "[-p[ointerfocus]] (use active focus)",
      "[-s[haredoff]] (don't use shared memory server extension)",
      "[+s[haredon]] (use shared memory server extension)",
      "[-u[i]] (don't create graphical user interface)",
      "[-v[isualid] n] (use visual id n as listed from xdpyinfo)",
      "[-w[indowid] n] (watch window id n for commands)",
      "[stackname(s) | argument(s)]",
  };
  fprintf(stderr, "Quaverline engine %s\n", Utf8(QdNameGetString(gNameEngineVersion)).c_str());
  fprintf(stderr, "\t\t\t        ");
  ReportOptionError("Usage: %s [-d[isplay] displayname] ");
  fprintf(stderr, "\n");
  for (const char *line : kLines) fprintf(stderr, "\t\t\t        %s\n", line);
}

bool IsInteger(const std::string &text) {
  if (text.empty()) return false;
  size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// Reads the options from argument 1 on; the other arguments become "$N" globals and join
// `r_arguments`. False after an option error, which is printed.
bool ReadOptions(int count, const QdStringRef *arguments, QdProperListRef r_arguments) {
  for (int i = 1; i < count; ++i) {
    const std::string option = Utf8(arguments[i]);
    const bool has_next = i + 1 < count;
    const std::string next = has_next ? Utf8(arguments[i + 1]) : std::string();
    if (option == "-d" || option == "-display") {
      // The display name has no reader on this platform.
      if (!has_next || next[0] == '-') {
        ReportOptionError("%s: bad display name\n");
        return false;
      }
      ++i;
    } else if (option == "-f" || option == "-files") {
      gSecureMode = true;
      gSecurityDenied = kQdSecureAll;
    } else if (option == "-g" || option == "-geometry") {
      if (!has_next) {
        ReportOptionError("%s: bad geometry\n");
        return false;
      }
      ++i;
    } else if (option == "-m" || option == "-mmap") {
      gMemoryMapFiles = false;
    } else if (option == "-n" || option == "-nopixmaps") {
      gScreenNoPixmaps = true;
    } else if (option == "-x" || option == "-xftoff" || option == "-s" || option == "-sharedoff" ||
               option == "+s" || option == "+sharedon") {
      // Accepted for compatibility; nothing reads them.
    } else if (option == "-u" || option == "-ui") {
      gNoUserInterface = true;
    } else if (option == "-v" || option == "-visualid") {
      if (!has_next || next[0] == '-' || !IsInteger(next)) {
        ReportOptionError("%s: bad visual id\n");
        return false;
      }
      ++i;
    } else if (option == "-h" && !QdEngineHasGlobals()) {
      PrintUsage();
      return false;
    } else {
      if (!QdEngineAddArgument(arguments[i]) ||
          !QdProperListPushElementOntoBack(r_arguments, arguments[i]))
        return false;
    }
  }
  return true;
}

// The user's locale from the environment, as a locale name ("de_DE"); "en_US" for the C
// locale.
std::string SystemLocaleName() {
  for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char *value = getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    std::string name(value);
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX" || name.empty()) break;
    return name;
  }
  return "en_US";
}

bool CreateLocale(const char *name, QdLocaleRef *r_locale) {
  QdStringRef text = nullptr;
  bool ok = QdStringCreateWithCString(name, &text) && QdLocaleCreateWithName(text, r_locale);
  QdValueRelease(text);
  return ok;
}

// The engine's own path from the address of one of its functions, and its folder.
bool FindEnginePath() {
  QdSLibraryRef library = nullptr;
  QdStringRef path = nullptr;
  if (!QdSLibraryCreateWithAddress(reinterpret_cast<void *>(&QdEngineInitialize), &library) ||
      !QdSLibraryCopyPath(library, &path)) {
    QdValueRelease(library);
    QdErrorReset();
    return false;
  }
  QdValueRelease(library);
  Replace(&gEnginePath, path);
  uint32_t slash = 0;
  QdStringRef folder = nullptr;
  if (QdStringLastIndexOfChar(path, '/', UINT32_MAX, kQdStringOptionCompareExact, &slash)) {
    QdStringCopySubstring(path, QdRangeMake(0, slash), &folder);
  } else {
    QdStringCreateWithCString("", &folder);
  }
  Replace(&gEngineFolder, folder);
  QdLibrarySetFolder(gEngineFolder);
  return true;
}

// The program file's name starts with these three letters in the builds whose stacks carry
// the other file type.
bool ProgramNameStartsWithQuv() {
  std::string path = Utf8(gEnginePath);
  std::string name = path.substr(path.rfind('/') + 1);
  return name.compare(0, 3, "quv") == 0;
}

}  // namespace

bool QdEngineAddArgument(QdStringRef argument) {
  QdStringRef text = nullptr;
  QdNameRef name = nullptr;
  bool ok = QdStringFormat(&text, "$%d", static_cast<int>(gArgumentCount)) &&
            QdNameCreateAndRelease(text, &name) && QdEngineSetGlobal(name, argument) &&
            QdProperListPushElementOntoBack(gArgumentStackNames, argument);
  QdValueRelease(name);
  if (ok) ++gArgumentCount;
  return ok;
}

bool QdEngineInitialize(int count, const QdStringRef *arguments, const QdStringRef *environment) {
  int stack_base;
  gEngineSettings.stackBase = &stack_base;
  if (gErrnoLocation == nullptr) gErrnoLocation = &errno;
  QdEngineResetGlobals();
  if (!QdPredefinedNamesCreate()) return false;
  QdEventQueueInitialize();
  QdEngineSystemHostInstall();
  if (!QdOsInitialize()) return false;
  // The drawing layer: its default paint, text platform and width cache. Its result is not
  // acted on; text then measures 0 and contexts fill with nothing.
  QdGInitialize();
  if (!QdEngineGlobalsCreate() || !QdProperListCreateMutable(&gArgumentStackNames)) return false;

  // The engine's path, for option errors and the stack file type.
  if (!FindEnginePath()) return false;
  // The root of the object tree, owner of every main stack the project loads.
  QdDispatchCreate(gEnginePath);
  QdLocaleRelease(gEnglishLocale);
  QdLocaleRelease(gSystemLocale);
  gEnglishLocale = gSystemLocale = nullptr;
  if (!CreateLocale("en_US", &gEnglishLocale) ||
      !CreateLocale(SystemLocaleName().c_str(), &gSystemLocale))
    return false;

  if (count < 1) return false;
  QdSCommandLineSetName(arguments[0]);
  // This build makes "$0" from the program's path.
  if (!QdEngineAddArgument(arguments[0])) return false;

  QdProperListRef plain = nullptr;
  if (!QdProperListCreateMutable(&plain)) return false;
  bool ok = ReadOptions(count, arguments, plain);
  QdNumberRef argument_count = nullptr;
  ok = ok && QdNumberCreateWithInteger(gArgumentCount, &argument_count) &&
       QdEngineSetGlobal(QdNAME("$#"), argument_count);
  QdValueRelease(argument_count);
  ok = ok && QdSCommandLineSetArguments(plain);
  QdValueRelease(plain);
  if (!ok || !QdEngineOpenGlobals(count, arguments, environment)) return false;
  // This build opens no command-line stacks: the kept arguments stay until shutdown.
  return true;
}

bool QdEngineOpenGlobals(int count, const QdStringRef *arguments, const QdStringRef *environment) {
  // "the result" and its kin, "msg" and "each" came with the script globals.
  QdEngineUtilitiesInitialize();
  if (!QdEngineLoadEnvironment(environment)) return false;
  QdValueRef no_files = nullptr;
  if (gEnvironment != nullptr &&
      QdArrayFetchValue(gEnvironment, true, QdNAME("QdNOFILES"), &no_files) &&
      (QdStringIsEmpty(static_cast<QdStringRef>(no_files)) ||
       QdStringGetCharAtIndex(static_cast<QdStringRef>(no_files), 0) != u'0')) {
    gSecureMode = true;
    gSecurityDenied = kQdSecureAll;
  }

  if (!QdDeletedObjectPoolsInitialize()) return false;
  // New stacks, groups and cards copy these; a stack's first card is a copy of the card.
  QdStackTemplatesCreate();
  // This build keeps the command line for the commandName and commandArguments functions.
  QdArrayRef command_arguments = nullptr;
  if (!QdArrayCreateMutable(&command_arguments)) return false;
  Replace(&gCommandArguments, command_arguments);
  for (int i = 1; i < count; ++i)
    if (!QdArrayStoreValueAtIndex(gCommandArguments, i, arguments[i])) return false;
  Replace(&gCommandName, static_cast<QdStringRef>(QdValueRetain(arguments[0])));

  Replace(&gFileType, static_cast<QdStringRef>(QdValueRetain(QdSTR("ttxtTEXT"))));
  Replace(&gStackFileType, static_cast<QdStringRef>(QdValueRetain(
                               QdSTR(ProgramNameStartsWithQuv() ? "QdRDMSTK" : "QuavRSTK"))));
  Replace(&gSerialControlString,
          static_cast<QdStringRef>(QdValueRetain(QdSTR("baud=9600 parity=N data=8 stop=1"))));

  // "-u" runs on the headless display device; otherwise GTK, when it can open a display.
  delete gScreen;
  gScreen = QdUiScreenCreate(gNoUserInterface);
  gScreenServices = &gAppScreenServices;
  QdUiNativeLayersInstall();
  QdEngineInstallStackInput();
  gVisualEffectPlaySound = QdMediaPlayEffectSound;
  QdEngineInstallEffectClock();
  if (!gScreen->open()) return false;
  gSystemFileSelector = gScreen->hasFeature(1);
  gSystemColorSelector = gScreen->hasFeature(2);
  gSystemPrintSelector = gScreen->hasFeature(3);
  // Printing addresses the current printer; a job printed to a file swaps in its own printer
  // meanwhile. The system printer, which loads the printing libraries, is made on first use.
  gSystemPrinterCreate = [] { return gScreen->createPrinter(); };

  QdResultClear();
  return QdModeLoadProject();
}

namespace {

// A job still open at the end is cancelled, so that no half-written file stays behind.
void DestroyPrinter(QdPrinter *printer) {
  if (printer == nullptr) return;
  if (printer->getJobLevel() > 0) printer->cancelJob();
  while (printer->getJobLevel() > 0) printer->endJob();
  printer->finalize();
  delete printer;
}

void DestroyPrinters() {
  if (gPrinter != gSystemPrinter) DestroyPrinter(gPrinter);
  DestroyPrinter(gSystemPrinter);
  gPrinter = gSystemPrinter = nullptr;
  gSystemPrinterCreate = nullptr;
}

}  // namespace

bool QdEngineLoopStep() {
  int stack_base;
  gEngineSettings.stackBase = &stack_base;
  // A pending message that can run a script, an open socket, a playing player or, on a
  // display, an open stack window keeps the engine going; without a display no one can act on
  // a window, so the stacks left open and their blinking cursors do not.
  if (!gScreen->hasPendingScriptWork() && !QdOsPollHasActiveSource() &&
      !QdMediaPlayersArePlaying() && (gNoUserInterface || gOpenStacks.isEmpty())) {
    QdEngineSendToDefaultCard(gNameShutDown);
    gQuitRequested = 1;
    return false;
  }
  gScreen->wait(gMaxWait, true, true);
  if ((gEngineDeferredActions & kQdEngineDeferredScreenUpdate) != 0)
    QdEngineRunDeferredActions(kQdEngineDeferredScreenUpdate);
  gScriptAbortFlag = false;
  QdDebugControlReturned();
  QdDeliverPendingSignals(gScreen);
  if (gDefaultStack.get() != gSavedDefaultStack.get()) gDefaultStack = gSavedDefaultStack;
  // No message runs between steps, so the inserted scripts removed meanwhile can go, and the
  // locks scripts set end with the step.
  QdInsertedScriptsPrune();
  QdInterfaceStateReset(true);
  // An error reported during the step has ended its travel.
  QdScriptErrorReportsReset();
  return true;
}

int32_t QdEngineFinalize() {
  if (gScreen != nullptr) gScreen->runRunloopActions();
  gEngineSettings.lockMessages = true;
  QdMediaPlaybackReset();
  // What the engine copied goes to a clipboard manager, where one runs, while the display is open.
  for (QdClipboard *board : {gClipboard, gSelectionClipboard, gDragBoard}) board->flushData();
  if (gScreen != nullptr) gScreen->close(true);
  DestroyPrinters();
  QdDispatchDestroy();
  QdStackTemplatesDestroy();
  QdDeletedObjectPoolsFinalize();
  // Effects queued under a screen lock that was never released would outlive their strings.
  QdVisualEffectQueueDiscard();
  gScreenServices = &gHeadlessScreenServices;
  QdUiNativeLayersRemove();
  QdEngineRemoveStackInput();
  QdOsKillAllProcesses();
  QdOsFinalize();
  QdEngineSystemHostRemove();
  delete gScreen;
  gScreen = nullptr;
  // After the screen, whose end cancels a hand-over the listener may be waiting on.
  QdEngineStopListeningForCopies();
  QdEngineGlobalsDestroy();
  QdEngineReleaseEnvironment();
  Replace(&gCommandName, static_cast<QdStringRef>(nullptr));
  Replace(&gCommandArguments, static_cast<QdArrayRef>(nullptr));
  Replace(&gFileType, static_cast<QdStringRef>(nullptr));
  Replace(&gStackFileType, static_cast<QdStringRef>(nullptr));
  Replace(&gSerialControlString, static_cast<QdStringRef>(nullptr));
  Replace(&gArgumentStackNames, static_cast<QdProperListRef>(nullptr));
  QdEventQueueFinalize();
  QdInputStateReset();
  QdLocaleRelease(gEnglishLocale);
  QdLocaleRelease(gSystemLocale);
  gEnglishLocale = gSystemLocale = nullptr;
  Replace(&gEngineFolder, static_cast<QdStringRef>(nullptr));
  Replace(&gEnginePath, static_cast<QdStringRef>(nullptr));
  QdPredefinedNamesRelease();
  // The stacks are gone, so no control holds a shared pattern any more.
  QdRenderLibraryFinalize();
  QdGFinalize();
  // A caller tells a run that ended after an uncaught script error from one that did not.
  if (gScriptErrorReported && !gExitCodeChosen) return 1;
  return gExitCode;
}
