// The browser library's C interface on the fake back end: handler setting and event mapping,
// factory lookup, the run-loop action registry, and browsers that outlive a callback's release
// or the library's finalisation.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "browser/core/core.h"
#include "browser/fake/fake.h"
#include "engine/object/object.h"

namespace {

// Drives the browser library through its C calls and checks the results on the fake browser, which
// logs its calls and can raise events by hand. Events travel from the fake through the library to
// Record, which stores copies in a Recorder for the test to compare. The fixture initialises the
// library and installs the fake before each test and finalises afterwards, while each test must
// see that the browser it made is released.
struct Event {
  QdBrowserRequestType type;
  QdBrowserRequestState state;
  bool frame;
  std::string url;
  std::string error;
};

struct Recorder {
  std::vector<Event> events;
  bool release_on_first = false;
};

// Null texts become empty strings, since a std::string cannot be built from null.
void Record(void *context, QdBrowserRef browser, QdBrowserRequestType type,
            QdBrowserRequestState state, bool frame, const char *url, const char *error) {
  auto *recorder = static_cast<Recorder *>(context);
  recorder->events.push_back(
      {type, state, frame, url != nullptr ? url : "", error != nullptr ? error : ""});
  // The event is stored before the release, and the size test makes the release happen only once
  // per recorder.
  if (recorder->release_on_first && recorder->events.size() == 1) QdBrowserRelease(browser);
}

// Only its address matters: it serves as a non-null parent view, and the native layer is compared
// with it.
int gParentView;

// Two tests finalise the library themselves, so the finalisation in TearDown must also work when
// it comes second.
class BrowserLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QdBrowserLibraryInitialize());
    ASSERT_TRUE(QdFakeBrowserInstall());
  }
  void TearDown() override { QdBrowserLibraryFinalize(); }

  // The caller owns one reference to the browser returned. The cast holds because the factory
  // asked for is the fake's own.
  QdFakeBrowser *NewBrowser() {
    QdBrowserFactoryRef factory;
    EXPECT_TRUE(QdBrowserFactoryGet("fake", &factory));
    QdBrowserRef browser = nullptr;
    EXPECT_TRUE(QdBrowserFactoryCreateBrowser(factory, nullptr, &gParentView, &browser));
    return static_cast<QdFakeBrowser *>(browser);
  }
};

TEST_F(BrowserLibraryTest, EventsMapToTypeAndStateAndAreDroppedWithoutAHandler) {
  QdFakeBrowser *browser = NewBrowser();
  ASSERT_NE(browser, nullptr);
  Recorder recorder;
  // With no handler set yet, the events of this navigation must vanish; otherwise the count below
  // would exceed six.
  browser->goToURL("file:///a");
  ASSERT_TRUE(QdBrowserSetRequestHandler(browser, Record, &recorder));
  ASSERT_TRUE(QdBrowserGoToURL(browser, "file:///b"));
  browser->raise(kQdBrowserRequestTypeNavigate, kQdBrowserRequestStateUnhandled, "qvx-none:x");
  browser->raise(kQdBrowserRequestTypeDocumentLoad, kQdBrowserRequestStateFailed, "u", "gone");
  ASSERT_EQ(recorder.events.size(), 6u);
  const int expected[][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 3}, {1, 2}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(recorder.events[i].type, expected[i][0]) << i;
    EXPECT_EQ(recorder.events[i].state, expected[i][1]) << i;
    EXPECT_FALSE(recorder.events[i].frame);
  }
  EXPECT_EQ(recorder.events[0].url, "file:///b");
  EXPECT_EQ(recorder.events[4].url, "qvx-none:x");
  EXPECT_EQ(recorder.events[5].error, "gone");
  EXPECT_EQ(recorder.events[0].error, "");
  QdBrowserRelease(browser);
}

TEST_F(BrowserLibraryTest, HandlersReplacedByThemselvesStayAndNullClearsTwice) {
  QdFakeBrowser *browser = NewBrowser();
  Recorder recorder;
  auto *handler = new QdBrowserRequestHandler(Record, &recorder);
  browser->setRequestHandler(handler);
  // Drops the test's own reference; the pointer stays valid only through the one the browser took.
  handler->release();
  // The browser holds the only reference; setting it again must not free it first.
  browser->setRequestHandler(browser->getRequestHandler());
  ASSERT_EQ(browser->getRequestHandler(), handler);
  browser->raise(kQdBrowserRequestTypeNavigate, kQdBrowserRequestStateBegin, "u");
  EXPECT_EQ(recorder.events.size(), 1u);
  EXPECT_TRUE(QdBrowserSetRequestHandler(browser, nullptr, nullptr));
  // The second clearing finds no handler to drop and must succeed all the same.
  EXPECT_TRUE(QdBrowserSetRequestHandler(browser, nullptr, nullptr));
  EXPECT_EQ(browser->getRequestHandler(), nullptr);
  EXPECT_FALSE(QdBrowserSetRequestHandler(nullptr, Record, &recorder));
  EXPECT_FALSE(QdBrowserSetJavaScriptHandler(nullptr, nullptr, nullptr));
  QdBrowserRelease(browser);
}

TEST_F(BrowserLibraryTest, FactoryLookup) {
  // Headless, the web-engine row cannot be made, even with its shared object at hand, so the
  // default falls through to the fake.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
#ifdef QD_WEBKIT_BACK_END_DIR
  QdBrowserLibrarySetBackEndFolder(QD_WEBKIT_BACK_END_DIR);
#endif
  QdBrowserFactoryRef fake, other;
  // The upper-case name must find the factory registered as "fake", so the lookup ignores case.
  ASSERT_TRUE(QdBrowserFactoryGet("FAKE", &fake));
  for (const char *id : {static_cast<const char *>(nullptr), "", "DEFAULT", "default"}) {
    // Reset on each pass, so that a pointer left from the previous name cannot satisfy the
    // comparison.
    other = nullptr;
    EXPECT_TRUE(QdBrowserFactoryGet(id, &other)) << (id ? id : "null");
    EXPECT_EQ(other, fake);
  }
  EXPECT_FALSE(QdBrowserFactoryGet("webkit", &other));
  EXPECT_FALSE(QdBrowserFactoryGet("cef", &other));
  QdBrowserRef browser = nullptr;
  // A missing factory and a missing parent view must each make the creation fail.
  EXPECT_FALSE(QdBrowserFactoryCreateBrowser(nullptr, nullptr, &gParentView, &browser));
  EXPECT_FALSE(QdBrowserFactoryCreateBrowser(fake, nullptr, nullptr, &browser));
}

TEST_F(BrowserLibraryTest, AFailedCreationIsTriedAgainAtTheNextLookup) {
  // Drops the factory state left by SetUp, so that the next lookup has to create the factory anew.
  QdBrowserLibraryFinalize();
  QdFakeBrowserFailNextCreations(1);
  const int before = QdFakeBrowserCreationAttempts();
  QdBrowserFactoryRef factory = nullptr;
  EXPECT_FALSE(QdBrowserFactoryGet("fake", &factory));
  EXPECT_TRUE(QdBrowserFactoryGet("fake", &factory));
  EXPECT_NE(factory, nullptr);
  EXPECT_TRUE(QdBrowserFactoryGet("fake", &factory));
  // Three lookups make two attempts: one fails, one succeeds, and the third lookup reuses the
  // factory. Taking the difference leaves out attempts made by earlier tests.
  EXPECT_EQ(QdFakeBrowserCreationAttempts() - before, 2);
}

TEST_F(BrowserLibraryTest, PropertiesAndCallsForwardAndANullBrowserFails) {
  QdFakeBrowser *browser = NewBrowser();
  EXPECT_TRUE(QdBrowserSetStringProperty(browser, kQdBrowserPropertyUserAgent, "QTest/1"));
  char *text = nullptr;
  ASSERT_TRUE(QdBrowserGetStringProperty(browser, kQdBrowserPropertyUserAgent, &text));
  EXPECT_STREQ(text, "QTest/1");
  // The text handed out belongs to the caller and goes back through QdCStringFree.
  QdCStringFree(text);
  EXPECT_TRUE(QdBrowserSetBoolProperty(browser, kQdBrowserPropertyEnableContextMenu, true));
  bool flag = false;
  EXPECT_TRUE(QdBrowserGetBoolProperty(browser, kQdBrowserPropertyEnableContextMenu, &flag));
  EXPECT_TRUE(flag);
  QdBrowserRect rect = {10, 20, 110, 70};
  EXPECT_TRUE(QdBrowserSetRect(browser, rect));
  QdBrowserRect back = {};
  EXPECT_TRUE(QdBrowserGetRect(browser, back));
  EXPECT_EQ(back.right, 110);
  EXPECT_EQ(QdBrowserGetNativeLayer(browser), &gParentView);
  // The answer is planted beforehand, so this checks that the call is forwarded and its result
  // handed back, not that the script is evaluated.
  browser->setAnswer("42");
  char *result = nullptr;
  EXPECT_TRUE(QdBrowserEvaluateJavaScript(browser, "6*7", &result));
  EXPECT_STREQ(result, "42");
  QdCStringFree(result);
  EXPECT_TRUE(QdBrowserGoBack(browser));
  EXPECT_EQ(browser->calls.back(), "back");

  EXPECT_FALSE(QdBrowserGetBoolProperty(nullptr, 0, &flag));
  EXPECT_FALSE(QdBrowserGetRect(nullptr, back));
  EXPECT_FALSE(QdBrowserGoToURL(nullptr, "x"));
  EXPECT_FALSE(QdBrowserEvaluateJavaScript(nullptr, "1", &result));
  EXPECT_EQ(QdBrowserGetNativeLayer(nullptr), nullptr);
  EXPECT_EQ(QdBrowserRetain(nullptr), nullptr);
  // There is no result to check; returning from the call is the test.
  QdBrowserRelease(nullptr);
  QdBrowserRelease(browser);
}

TEST_F(BrowserLibraryTest, ACallbackMayReleaseTheBrowserItIsTold) {
  QdFakeBrowser *browser = NewBrowser();
  Recorder recorder;
  recorder.release_on_first = true;
  ASSERT_TRUE(QdBrowserSetRequestHandler(browser, Record, &recorder));
  // The first event's callback drops the last reference; the rest still arrive.
  browser->goToURL("file:///x");
  // All four events of one navigation arrive, so the browser must stay alive until the last is
  // delivered. The callback gave up the test's reference, so there is no release here and the
  // browser must not be used any more.
  EXPECT_EQ(recorder.events.size(), 4u);
}

TEST_F(BrowserLibraryTest, ABrowserReleasedAfterFinalisationFailsItsCallsQuietly) {
  QdFakeBrowser *browser = NewBrowser();
  Recorder recorder;
  ASSERT_TRUE(QdBrowserSetRequestHandler(browser, Record, &recorder));
  // Finalising closes the browser, but the test's reference keeps the object itself alive for the
  // calls below.
  QdBrowserLibraryFinalize();
  EXPECT_EQ(browser->calls.back(), "close");
  EXPECT_FALSE(QdBrowserGoToURL(browser, "file:///x"));
  EXPECT_FALSE(QdBrowserSetRequestHandler(browser, nullptr, nullptr));
  // The handler was set before finalisation, yet even an event raised directly must no longer
  // reach it.
  browser->raise(kQdBrowserRequestTypeNavigate, kQdBrowserRequestStateBegin, "u");
  EXPECT_TRUE(recorder.events.empty());
  QdBrowserRelease(browser);
}

struct Actions {
  int first = 0, second = 0;
  bool remove_second = false;
};

void First(void *context) {
  auto *actions = static_cast<Actions *>(context);
  actions->first += 1;
}

// Removes itself while the callback is still walking the actions, using the same function and
// context it was added with.
void Second(void *context) {
  auto *actions = static_cast<Actions *>(context);
  actions->second += 1;
  if (actions->remove_second) QdBrowserRunloopActionRemove(Second, context);
}

TEST_F(BrowserLibraryTest, RunloopActionsCountUsesAndRemovalsInsideTheWalkOnlyMark) {
  Actions actions;
  QdBrowserRunloopActionCallback callback;
  // Starts out non-null, so that the null expected below shows the call wrote it.
  void *context = &actions;
  ASSERT_TRUE(QdBrowserLibraryGetRunloopCallback(&callback, &context));
  EXPECT_EQ(context, nullptr);
  ASSERT_TRUE(QdBrowserRunloopActionAdd(First, &actions));
  // Adding the same function and context again raises a use count instead of making a second
  // entry: one walk calls First once, and it takes two removals before it is no longer found.
  ASSERT_TRUE(QdBrowserRunloopActionAdd(First, &actions));
  ASSERT_TRUE(QdBrowserRunloopActionAdd(Second, &actions));
  callback(nullptr);
  EXPECT_EQ(actions.first, 1);
  EXPECT_EQ(actions.second, 1);
  QdBrowserRunloopActionRemove(First, &actions);
  EXPECT_TRUE(QdBrowserRunloopActionFind(First, &actions, nullptr));
  QdBrowserRunloopActionRemove(First, &actions);
  EXPECT_FALSE(QdBrowserRunloopActionFind(First, &actions, nullptr));

  actions.remove_second = true;
  // Second runs, reaching 2, and removes itself during this walk. First was removed earlier and
  // stays at 1.
  callback(nullptr);
  EXPECT_EQ(actions.second, 2);
  // Marked inside the walk: no longer found, and not called again.
  EXPECT_FALSE(QdBrowserRunloopActionFind(Second, &actions, nullptr));
  callback(nullptr);
  EXPECT_EQ(actions.second, 2);
  EXPECT_EQ(actions.first, 1);
}

}  // namespace
