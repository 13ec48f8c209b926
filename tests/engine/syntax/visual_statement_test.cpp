// The visual statement: the words it reads into the queued effect, the name evaluated and read
// again when it runs, its "with" clause, and the codes of its bad forms.
#include "engine/syntax/visual_statement.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/syntax/command_fixture.h"

namespace {

// Runs short scripts holding visual statements and compares the effects left in the global queue
// with a compact text form. A helper empties the queue, runs the script and turns the queued list
// into "kind/direction/speed/image" plus any sound and arguments. A second fixture only parses,
// and compares the error code of each bad form.
class VisualStatementTest : public CommandRunTest {
 protected:
  static std::string Describe(const QdVisualEffect *effect) {
  if (effect == nullptr) return "none";
  std::string text = std::to_string(effect->kind) + "/" + std::to_string(effect->direction) +
                     "/" + std::to_string(effect->speed) + "/" + std::to_string(effect->image);
  // A sound that was set but empty would still print " sound ", so a bare "47/0/32/38" shows that
  // the pointer itself is null.
  if (effect->sound) text += " sound " + Text(effect->sound);
  for (const QdVisualEffectArgument *a = effect->arguments; a != nullptr; a = a->next)
    text += " " + Text(a->key) + "=" + Text(a->value);
  return text;
  }
  void TearDown() override {
    // The queue is global, so effects left in it would outlive the test that made them.
    QdVisualEffectQueueDiscard();
    CommandRunTest::TearDown();
  }
  // Runs the statements and describes every queued effect, in queue order.
  std::string Queue(const std::string &body) {
    // One test calls this in a loop; effects of an earlier row would otherwise be described again.
    QdVisualEffectQueueDiscard();
    std::string result = Run(body);
    // Whatever the run returns replaces the description, so a failing script shows its own text in
    // the mismatch.
    if (!result.empty()) return result;
    std::string text;
    for (const QdVisualEffect *e = gVisualEffectQueue; e != nullptr; e = e->next)
      text += (text.empty() ? "" : "; ") + Describe(e);
    return text.empty() ? "none" : text;
  }
};

// With no words for them, speed is 32 and image 38. "slowly" gives 31, "very fast" 34 and "very
// slow" 30; "very" before "normal" or with nothing after it also gives 30.
TEST_F(VisualStatementTest, TheWordsGiveKindDirectionSpeedAndImage) {
  const struct {
    const char *statement;
    const char *queued;
  } cases[] = {
      {"visual effect dissolve", "17/0/32/38"},
      {"visual barn door open very fast", "14/4/34/38"},
      {"visual barn door open very slow", "14/4/30/38"},
      {"visual iris close very normal", "18/3/30/38"},
      {"visual effect push up to black slowly", "20/10/31/37"},
      {"visual wipe left very", "27/8/30/38"},
      {"visual \"zoom\" in from grey", "28/5/32/39"},
  };
  for (const auto &c : cases) EXPECT_EQ(Queue(c.statement), c.queued) << c.statement;
}

// In the repeated statement the name brings the sound "bell", yet the statement's own empty sound
// leaves both effects without one.
TEST_F(VisualStatementTest, TheEvaluatedNameAddsItsOwnWordsEachRunAnew) {
  EXPECT_EQ(Queue("put \"scroll down fast\" into tName\nvisual effect tName slowly"),
            "22/7/33/38")
      << "the name's direction and speed win over the statement's";
  // The same statement run twice with a name holding a "with" clause: nothing piles up.
  EXPECT_EQ(Queue("repeat 2\n  visual effect \"iris with sound bell\" with sound \"\"\nend repeat"),
            "18/0/32/38; 18/0/32/38");
  EXPECT_EQ(Queue("visual dissolve\nvisual effect wipe right"), "17/0/32/38; 27/9/32/38")
      << "two commands queue two effects in order";
}

TEST_F(VisualStatementTest, WithGivesTheSoundAndTheArgumentsInTheOrderWritten) {
  // The word "id" stays part of the value, giving "angle=id 3", and the sound is kept apart from
  // the argument list.
  EXPECT_EQ(Queue("put \"chime\" into tSound\n"
                  "visual effect curl with sound tSound and angle id 3 and depth 7"),
            "47/0/32/38 sound chime angle=id 3 depth=7");
  EXPECT_EQ(Queue("visual effect curl with sound empty"), "47/0/32/38")
      << "an empty sound is none";
}

class VisualStatementParseTest : public CommandParseTest {};

TEST_F(VisualStatementParseTest, BadFormsRaiseTheirCodes) {
  const struct {
    const char *script;
    const char *code;
  } cases[] = {
      {"visual", "448"},
      {"visual wipe left right", "444"},
      {"visual dissolve banana", "448"},
      {"visual dissolve with 5", "471"},
      {"visual dissolve very fast to white", ""},
  };
  for (const auto &c : cases) {
    // The error list is shared by the rows; a code left by an earlier one would be picked up by
    // the fallback below.
    gParseErrors->clear();
    // An argument's code is recorded while the statement still parses.
    std::string code = ParseCode(kQdCommandIdVisual, c.script);
    if (code.empty() && gParseErrors->getCount() != 0) code = FirstCode(gParseErrors);
    EXPECT_EQ(code, c.code) << c.script;
  }
}

}  // namespace
