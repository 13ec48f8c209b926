// A stack holding a control of every kind (a background button with its hilite on two cards, a
// field, an image, a scrollbar, a graphic with gradients, an EPS with a preview, a player, a
// widget with an array state, magnify, colour palette) and an audio and a video clip: saved,
// read back and saved again it gives the same bytes in each version, the committed copy of it
// re-saves byte for byte, and what it holds reads back through scripts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "engine/controls/controls.h"
#include "engine/stack/stack.h"
#include "tests/engine/stack/stack_io_support.h"
#include "tests/engine/syntax/card_script_fixture.h"
#include "tests/foundation/system/system_fixture.h"

namespace {

struct StackDeleter {
  void operator()(QdStack *stack) const { delete stack; }
};
using StackPtr = std::unique_ptr<QdStack, StackDeleter>;

// The committed copy; QD_WRITE_FIXTURES=1 writes it anew from the stack the test builds.
std::string FixturePath() {
  return std::string(QD_TEST_DATA_DIR) + "/engine/controls/data/every_kind.quv";
}

Bytes FileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

class EveryKindStackTest : public CardScriptTest {
 protected:
  void SetUp() override {
    CardScriptTest::SetUp();
    QdControlsLibraryInitialize();
    char pattern[] = "/tmp/every-kind-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // A stack of its own with two cards in place of the sample stack.
    gDefaultStack.reset();
    delete stack_;
    stack_ = new QdStack;
    stack_->setNameFromCString("Kinds");
    stack_->rect = QdRectangle{0, 0, 400, 300};
    NewCard(stack_, "One");
    NewCard(stack_, "Two");
    stack_->currentCard = stack_->cards;
    one_ = stack_->cards;
    gDefaultStack = stack_;
  }
  void TearDown() override {
    std::string command = "rm -rf '" + folder_ + "'";
    (void)system(command.c_str());
    CardScriptTest::TearDown();
  }

  // Puts the stack in place of the current one, which the caller keeps.
  void Use(QdStack *stack) {
    stack_ = stack;
    stack_->currentCard = stack_->cards;
    one_ = stack_->cards;
    gDefaultStack = stack_;
  }

  void Place(QdObject *control, const QdRectangle &rect) {
    control->id = stack_->allocateObjectId();
    control->rect = rect;
    stack_->appendControl(control);
    one_->appendEntry(control->id);
  }

  // Every kind, made by script where a script can make it and directly where none can.
  void Build() {
    const std::string made =
        Run("create button \"Check\"\n"
            "set the style of button \"Check\" to \"checkbox\"\n"
            "set the sharedHilite of button \"Check\" to false\n"
            "group button \"Check\"\n"
            "set the name of group 1 to \"Back\"\n"
            "set the backgroundBehavior of group \"Back\" to true\n"
            "place group \"Back\" onto card \"Two\"\n"
            "set the hilite of button \"Check\" of group \"Back\" to true\n"
            "create field \"Notes\"\n"
            "put \"first line\" & return & \"second\" into field \"Notes\"\n"
            "set the textStyle of word 1 of field \"Notes\" to \"bold\"\n"
            "create image \"Pic\"\n"
            "set the width of image \"Pic\" to 4\n"
            "set the height of image \"Pic\" to 4\n"
            "repeat 16 times\n"
            "  put numToChar(0) & numToChar(255) & numToChar(0) & numToChar(0) after tPixels\n"
            "end repeat\n"
            "set the imageData of image \"Pic\" to tPixels\n"
            "create scrollbar \"Bar\"\n"
            "set the endValue of scrollbar \"Bar\" to 50\n"
            "set the thumbSize of scrollbar \"Bar\" to 5\n"
            "set the thumbPosition of scrollbar \"Bar\" to 20\n"
            "create graphic \"Shape\"\n"
            "set the style of graphic \"Shape\" to \"rectangle\"\n"
            "set the filled of graphic \"Shape\" to true\n"
            "set the fillGradient[\"type\"] of graphic \"Shape\" to \"radial\"\n"
            "set the fillGradient[\"ramp\"] of graphic \"Shape\" to \"0,255,0,0\" & cr & "
            "\"1,0,0,255\"\n"
            "set the strokeGradient[\"type\"] of graphic \"Shape\" to \"linear\"\n"
            "create player \"Movie\"\n"
            "set the callbacks of player \"Movie\" to \"100,ping\" & cr & \"200,pong extra\"\n"
            "set the playRate of player \"Movie\" to 2.5\n"
            "set the showController of player \"Movie\" to true\n"
            "create image \"Preview\"\n"
            "set the width of image \"Preview\" to 2\n"
            "set the height of image \"Preview\" to 2\n"
            "set the imageData of image \"Preview\" to char 1 to 16 of tPixels\n"
            "put \"ok\" into gOut");
    ASSERT_EQ(made, "ok");
    // The hilite is per card: the second card's is set while it is the current one.
    stack_->currentCard = static_cast<QdCard *>(one_->getNext());
    ASSERT_EQ(
        Run("set the hilite of button \"Check\" of group \"Back\" to true\nput \"ok\" into gOut"),
        "ok");
    stack_->currentCard = one_;

    // The preview picture moves from the card into the EPS.
    QdObject *preview = nullptr;
    for (QdObject *control : QdListRange<QdObject>(stack_->controls))
      if (control->name != nullptr && QdNameIsEqualToCaseless(control->name, QdNAME("Preview")))
        preview = control;
    ASSERT_NE(preview, nullptr);
    one_->removeControl(preview);
    auto *eps = new QdEPS;
    eps->setNameFromCString("Page");
    eps->text.assign({'%', '!', 'P', 'S', '\n'});
    eps->preview = preview;
    preview->parent = QdObjectHandle(eps);
    eps->changeFlag(true, kQdEpsFlagPreview);
    Place(eps, {10, 200, 60, 40});

    QdAutoRef<QdArrayRef> state;
    ASSERT_TRUE(QdArrayCreateMutable(&state));
    ASSERT_TRUE(QdArrayStoreValue(state, true, QdNAME("size"), kQdOne));
    ASSERT_TRUE(QdArrayStoreValue(state, true, QdNAME("label"), ::Text("caf\xE9")));
    auto *widget = new QdWidget;
    widget->setNameFromCString("Gauge");
    Place(widget, {200, 10, 80, 40});
    widget->bind(QdNAME("com.example.gauge"), state);

    auto *magnify = new QdMagnify;
    Place(magnify, {200, 60, 64, 64});
    auto *palette = new QdColorPalette;
    Place(palette, {200, 130, 64, 64});

    auto *sound = new QdAudioClip;
    sound->id = stack_->allocateObjectId();
    sound->setNameFromCString("Beep");
    sound->samples = {0x80, 0xC0, 0xFF, 0xC0, 0x80, 0x40, 0x00, 0x40};
    sound->appendTo(reinterpret_cast<QdListNode **>(&stack_->audioClips));
    auto *movie = new QdVideoClip;
    movie->id = stack_->allocateObjectId();
    movie->setNameFromCString("Intro");
    movie->frameRate = 12;
    movie->data = {'O', 'g', 'g', 'S', 0, 2};
    movie->appendTo(reinterpret_cast<QdListNode **>(&stack_->videoClips));
  }

  Bytes Save(QdStack *stack, uint32_t version, const std::string &name = "saved.quv") {
    const std::string path = folder_ + "/" + name;
    QdAutoRef<QdStringRef> message;
    EXPECT_EQ(QdStackFileSave(stack, ::Text(path.c_str()), version, &message), kQdIoStatusNormal)
        << (message ? ::Utf8(message) : "");
    return FileBytes(path);
  }

  StackPtr Read(const Bytes &bytes) {
    Reader in(bytes);
    QdStack *stack = nullptr;
    QdAutoRef<QdStringRef> message;
    EXPECT_EQ(QdStackFileReadStack(nullptr, in.get(), nullptr, &stack, &message), kQdIoStatusNormal)
        << (message ? ::Utf8(message) : "");
    return StackPtr(stack);
  }

  // What the stack holds, read by script on its first card.
  std::string Contents() {
    stack_->currentCard = static_cast<QdCard *>(one_->getNext());
    std::string second = Run("put the hilite of button \"Check\" of group \"Back\" into gOut");
    stack_->currentCard = one_;
    return second + " " +
           Run("put the hilite of button \"Check\" of group \"Back\" & cr after gOut\n"
               "put line 2 of field \"Notes\" && the textStyle of word 1 of field \"Notes\" & cr "
               "after gOut\n"
               "put the width of image \"Pic\" && the length of the imageData of image \"Pic\" && "
               "charToNum(char 2 of the imageData of image \"Pic\") & cr after gOut\n"
               "put the thumbPosition of scrollbar \"Bar\" && the endValue of scrollbar \"Bar\" & "
               "cr "
               "after gOut\n"
               "put the fillGradient[\"type\"] of graphic \"Shape\" && the number of lines in the "
               "fillGradient[\"ramp\"] of graphic \"Shape\" && the strokeGradient[\"type\"] of "
               "graphic \"Shape\" & cr after gOut\n"
               "put line 2 of the callbacks of player \"Movie\" && round(the playRate of player "
               "\"Movie\", 6) && the showController of player \"Movie\" & cr after gOut\n"
               "put the number of controls && the name of audioClip 1 && the name of videoClip 1 "
               "after gOut");
  }

  std::string folder_;
};

constexpr const char *kContents =
    "true true\n"
    "second bold\n"
    "4 64 255\n"
    "20 50\n"
    "radial 2 linear\n"
    "200,pong extra 2.5 true\n"
    "11 audioclip \"Beep\" videoclip \"Intro\"";

TEST_F(EveryKindStackTest, EachVersionSavesWhatItReadsByteForByte) {
  Build();
  QdStack *built = stack_;
  for (const uint32_t version :
       {kQdStackFileVersion8000, kQdStackFileVersion7000, kQdStackFileVersion2400}) {
    SCOPED_TRACE(version);
    const Bytes first = Save(built, version);
    ASSERT_FALSE(first.empty());
    StackPtr back = Read(first);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Save(back.get(), version, "again.quv"), first);
    if (version == kQdStackFileVersion8000) {
      // The newest of these versions holds every kind, so the copy reads as the original.
      Use(back.get());
      EXPECT_EQ(Contents(), kContents);
      Use(built);
    }
  }
  Use(built);
  EXPECT_EQ(Contents(), kContents);
  if (getenv("QD_WRITE_FIXTURES") != nullptr) {
    const Bytes bytes = Save(built, kQdStackFileVersion8000);
    std::ofstream out(FixturePath(), std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
  }
}

TEST_F(EveryKindStackTest, TheCommittedCopyResavesByteForByte) {
  const Bytes committed = FileBytes(FixturePath());
  ASSERT_FALSE(committed.empty()) << FixturePath();
  StackPtr back = Read(committed);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Save(back.get(), kQdStackFileVersion8000), committed);
  QdStack *own = stack_;
  Use(back.get());
  EXPECT_EQ(Contents(), kContents);
  Use(own);
}

}  // namespace
