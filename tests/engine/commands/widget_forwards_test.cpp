// The commands that hand requests to a widget, seen by a recorder in place of the widget
// host's dispatch, and widgets exported to arrays and imported from them again.
#include <string>
#include <vector>

#include "engine/commands/commands.h"
#include "engine/controls/controls.h"
#include "tests/engine/stack/sample_stack_script_fixture.h"
#include "tests/support/value_text.h"

namespace {

struct Call {
  // Borrowed from the engine, so it is good only while the widget exists.
  QdObject *widget;
  std::string handler;
  std::vector<std::string> arguments;
};
// Global because the dispatch is a plain function with no parameter through which a fixture could
// be passed.
std::vector<Call> gCalls;

// Copies the handler name and arguments into strings, so a recorded call does not depend on the
// engine's values living on. The cast takes each argument to be a string, as those of the forwards
// tested here are; a forward that sends another type needs its own conversion. It answers true
// every time, so no test here covers a dispatch that returns false.
bool Record(QdObject *widget, QdNameRef handler, QdProperListRef arguments) {
  Call call = {widget, QdTestText(QdNameGetString(handler)), {}};
  for (uint32_t i = 0; i < QdProperListGetLength(arguments); ++i)
    call.arguments.push_back(
        QdTestText(QdStringRef(QdProperListFetchElementAtIndex(arguments, i))));
  gCalls.push_back(call);
  return true;
}

class WidgetForwardsTest : public SampleStackScriptTest {
 protected:
  // The calls are cleared because gCalls outlives each test. The old dispatch has to be saved
  // before Record replaces it, and TearDown puts it back before the base class takes the stack
  // down.
  void SetUp() override {
    SampleStackScriptTest::SetUp();
    gCalls.clear();
    saved_ = gExecWidgetDispatch;
    gExecWidgetDispatch = Record;
  }
  void TearDown() override {
    gExecWidgetDispatch = saved_;
    SampleStackScriptTest::TearDown();
  }

  QdExecWidgetDispatch saved_ = nullptr;
};

TEST_F(WidgetForwardsTest, EachForwardCallsItsHandlerWithItsArguments) {
  // The script counts the widgets last, so the "1" also shows that every forward before it ran
  // without an error.
  ASSERT_EQ(Run("create widget \"w\" as \"org.example.fake\"\n"
                "go back in widget \"w\"\n"
                "do \"put 1 into x\" in widget \"w\"\n"
                "go forward in widget \"w\"\n"
                "launch url \"https://example.org/\" in widget \"w\"\n"
                "put the number of widgets into gOut"),
            "1");
  // Stops the test on a wrong count, since the loop below indexes gCalls by the expected entries.
  // Exactly four also means that creating the widget sent nothing through the dispatch.
  ASSERT_EQ(gCalls.size(), 4u);
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"OnGoBack", {}},
      {"OnDo", {"put 1 into x"}},
      {"OnGoForward", {}},
      {"OnLaunchUrl", {"https://example.org/"}},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(gCalls[i].handler, expected[i].first) << i;
    EXPECT_EQ(gCalls[i].arguments, expected[i].second) << i;
    // Has to be an ASSERT, as the next line reads through the pointer.
    ASSERT_NE(gCalls[i].widget, nullptr);
    EXPECT_EQ(gCalls[i].widget->getChunkType(), kQdChunkTypeWidget);
  }
}

// The group exists, so it is the kind of object that is refused and not a missing target. Each
// command has its own code, 879 for go back and 880 for launch url, and the empty record shows
// that the refusal comes before any dispatch.
TEST_F(WidgetForwardsTest, ForwardsToWhatIsNoWidgetFailAndSendNothing) {
  EXPECT_EQ(Run("try\n  go back in group \"Background\"\ncatch e\n"
                "  put item 1 of line 1 of e into gOut\nend try"),
            "879");
  EXPECT_EQ(Run("try\n  launch url \"x\" in group \"Background\"\ncatch e\n"
                "  put item 1 of line 1 of e into gOut\nend try"),
            "880");
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(WidgetForwardsTest, AWidgetExportedToAnArrayImportsAsTheSameKind) {
  // The result builds up in steps: the first export gives "org.example.fake|true", the import adds
  // "|2|true" because the original is still there and "it" names the new widget, and exporting
  // widget 2 adds its kind. That last export is what shows the kind survived the round trip.
  EXPECT_EQ(Run("create widget \"w\" as \"org.example.fake\"\n"
                "export widget \"w\" to array tA\n"
                "put tA[\"$kind\"] & \"|\" & (tA[\"$state\"] is empty) into gOut\n"
                "import widget from array tA\n"
                "put \"|\" & the number of widgets & \"|\" & (it is the long id of widget 2) "
                "after gOut\n"
                "export widget 2 to array tB\n"
                "put \"|\" & tB[\"$kind\"] after gOut"),
            "org.example.fake|true|2|true|org.example.fake");
}

}  // namespace
