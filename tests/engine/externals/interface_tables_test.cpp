// The service tables handed to libraries, called directly as a library would: what they do
// outside a handler call and from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/app/app.h"
#include "engine/externals/external_v1.h"
#include "engine/externals/external_v2.h"
#include "engine/externals/externals.h"
#include "engine/externals/include/quaverline/external.h"
#include "tests/support/value_text.h"

namespace {

TEST(InterfaceTablesTest, ScratchEntriesFailOutsideAHandlerCall) {
  void **callbacks = QdExternalV1GetCallbacks();
  ASSERT_EQ(callbacks[kQdExternalV1CallbackCount - 1], nullptr);
  ASSERT_EQ(callbacks[1], nullptr);
  auto convert = reinterpret_cast<QdExternalV1Callback>(callbacks[kQdExternalV1NativeToUTF8]);
  int32_t status = -1;
  EXPECT_EQ(convert("abc", nullptr, nullptr, &status), nullptr);
  EXPECT_EQ(status, 1);
  QdExternalString element = {nullptr, 0};
  auto get_element =
      reinterpret_cast<QdExternalV1Callback>(callbacks[kQdExternalV1GetVariableElementUTF8]);
  status = -1;
  EXPECT_EQ(get_element("tVar", nullptr, &element, &status), nullptr);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(element.buffer, nullptr);
}

TEST(InterfaceTablesTest, RunNowRunsOnTheEngineThreadOnly) {
  const QdExternalV2Interface *table = QdExternalV2GetInterface();
  ASSERT_EQ(table->version, uint64_t(QD_EXTERNAL_INTERFACE_V2));
  ASSERT_TRUE(QdNotifyInitialize());
  static std::atomic<bool> ran_on_engine{false}, ran{false};
  auto note = [](void *) {
    ran_on_engine = QdNotifyIsEngineThread();
    ran = true;
  };
  // On the engine thread "run now" runs at once; other bits with it are refused, and a
  // request that would wait for a safe point is not supported.
  EXPECT_EQ(table->runOnMainThread(note, nullptr, kQdExternalRunNow), 0u);
  EXPECT_TRUE(ran && ran_on_engine);
  EXPECT_EQ(table->runOnMainThread(note, nullptr, kQdExternalRunNow | kQdExternalRunNoWait), 2u);
  EXPECT_EQ(table->runOnMainThread(note, nullptr, 0), 2u);
  // From another thread it waits for the engine thread to run it.
  ran = ran_on_engine = false;
  std::atomic<uint32_t> status{99};
  std::thread other([&] { status = table->runOnMainThread(note, nullptr, kQdExternalRunNow); });
  while (!ran) QdNotifyDispatch(true);
  other.join();
  EXPECT_EQ(status, 0u);
  EXPECT_TRUE(ran_on_engine);
  QdNotifyFinalize();
}

TEST(InterfaceTablesTest, TemporariesCountReferencesAndKeepCopies) {
  const QdExternalV2Interface *table = QdExternalV2GetInterface();
  QdExternalVariableRef variable = nullptr, element = nullptr;
  ASSERT_EQ(table->variableCreate(&variable), 0u);
  uint32_t count = 7;
  EXPECT_EQ(table->variableCountElements(variable, &count), 0u);
  EXPECT_EQ(count, 0u);
  const char *key = "k";
  // Looking an element up with the create flag makes the empty value an array of one.
  EXPECT_EQ(
      table->variableLookupElement(variable, kQdExternalTypeUTF8CString, &key, true, &element), 0u);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(table->variableCountElements(variable, &count), 0u);
  EXPECT_EQ(count, 1u);
  table->variableRelease(element);
  const char *text = "abc";
  ASSERT_EQ(table->variableStore(variable, kQdExternalTypeUTF8CString, &text), 0u);
  EXPECT_EQ(table->variableCountElements(variable, &count), 14u);
  table->variableRetain(variable);
  uint32_t references = 0;
  EXPECT_EQ(table->variableQuery(variable, kQdExternalVariableRetainCount, &references), 0u);
  EXPECT_EQ(references, 2u);
  EXPECT_EQ(table->variableRelease(variable), 0u);
  EXPECT_EQ(table->variableRelease(variable), 0u);
  EXPECT_EQ(table->variableRelease(nullptr), 3u);
  EXPECT_EQ(table->interfaceQuery(7, nullptr), 36u);
}

}  // namespace
