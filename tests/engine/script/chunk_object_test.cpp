// Object parts of chunks: which lookup runs for each part, from which object, with which
// fallback and error. A small stack of two cards stands in for the stacks library; a field by
// id with no card part is found on another card with part id 0, and without any lookup
// installed every object chunk finds no stack.
#include <memory>
#include <string>
#include <vector>

#include "engine/script/chunk.h"
#include "engine/script/handler.h"
#include "chunk_reader.h"
#include "script_fixture.h"
#include "tests/engine/object/test_objects.h"

namespace {

// Cards 1001 (current) and 1002; field id 1005 on card 1002, field "g" id 1006 on card 1001.
class TwoCardLookup : public QdChunkObjectLookup {
 public:
  // One control the lookup can find; card is the part id of the card it sits on, compared with the
  // container's part id in findControl and countObjects.
  struct Control {
    QdObject *object;
    uint32_t id;
    const char *name;
    uint32_t card;
  };

  bool findDefaultStack(QdExecContext &, QdObjectPtr &r_stack) override {
    r_stack = {&stack, 0};
    return true;
  }
  bool findStack(QdExecContext &, const QdObjectPtr &, const QdChunkSelector &selector, bool,
                 QdObjectPtr &r_stack) override {
    if (selector.kind != QdChunkSelector::kName || !Is(selector.name, "main")) return false;
    r_stack = {&stack, 0};
    return true;
  }
  bool findBackground(QdExecContext &, const QdObjectPtr &, const QdChunkSelector &, bool,
                      QdObjectPtr &) override {
    return false;
  }
  bool findCard(QdExecContext &, const QdObjectPtr &, const QdChunkSelector &selector, bool,
                QdObjectPtr &r_card) override {
    // The selector is reduced to card number 1 or 2. Id 1002 gives 2; an id below 1000 wraps round
    // as unsigned, to a value the range check refuses.
    uint32_t number = selector.kind == QdChunkSelector::kId ? selector.id - 1000 : 0;
    // A number written in a script, as in card 2, arrives as a name. Ordinals carry an offset of
    // 10, so 12 stands for the second card.
    if (selector.kind == QdChunkSelector::kName)
      number = Is(selector.name, "1") ? 1 : Is(selector.name, "2") ? 2 : 0;
    if (selector.kind == QdChunkSelector::kOrdinal) number = selector.ordinal - 10;
    if (number < 1 || number > 2) return false;
    r_card = {number == 1 ? &card1 : &card2, 1000 + number};
    return true;
  }
  bool findThisCard(QdExecContext &, const QdObjectPtr &from, QdObjectPtr &r_card) override {
    // Anything but the stack is handed back unchanged; the stack itself gives card 1001, the
    // current card.
    if (from.object != &stack) {
      r_card = from;
      return true;
    }
    r_card = {&card1, 1001};
    return true;
  }
  bool findControl(QdExecContext &, const QdObjectPtr &container, uint16_t chunk_type,
                   const QdChunkSelector &selector, uint16_t, bool stack_wide,
                   QdObjectPtr &r_control) override {
    // Recorded before the search, so requests that find nothing are in the list too.
    stackWideAsked.push_back(stack_wide);
    uint32_t card = container.partId;
    // The first pass looks only on the container's card. Field id 1005 asked from card 1001 fails
    // here, as far_field sits on 1002.
    for (const Control &c : controls) {
      if (c.object->getChunkType() != chunk_type) continue;
      bool named = selector.kind == QdChunkSelector::kId ? c.id == selector.id
                                                         : Is(selector.name, c.name);
      if (named && c.card == card) {
        r_control = {c.object, card};
        return true;
      }
    }
    // Only an id may go past the container's card, and only when the caller asks; a name such as
    // "f" stays unfound from card 1001.
    if (!stack_wide || selector.kind != QdChunkSelector::kId) return false;
    for (const Control &c : controls) {
      if (c.object->getChunkType() == chunk_type && c.id == selector.id) {
        // Part id 0 tells that the control was found without its card, which gives "far/0" in the
        // tests.
        r_control = {c.object, 0};
        return true;
      }
    }
    return false;
  }
  bool copyObjectText(QdExecContext &, const QdObjectPtr &object, QdStringRef *r_text) override {
    if (object.object != &far_field) return false;
    return QdStringCreateWithCString("first line\nsecond line", r_text);
  }

  uint32_t countObjects(QdExecContext &, const QdObjectPtr &object, uint16_t chunk_type,
                        uint16_t) override {
    uint32_t count = 0;
    for (const Control &c : controls)
      if (c.card == object.partId && c.object->getChunkType() == chunk_type) ++count;
    return count;
  }
  bool buildStackFromText(QdExecContext &, QdStringRef text, bool untrusted,
                          QdObjectPtr &r_stack) override {
    // The flag is kept even when the header check below refuses the text. No new stack is made:
    // the result is the same stack member, which is why card 2 of a url's stack is card2.
    builtUntrusted.push_back(untrusted);
    if (!QdStringBeginsWithCString(text, "# Quilldex ", kQdStringOptionCompareExact)) return false;
    r_stack = {&stack, 0};
    return true;
  }

  static bool Is(QdNameRef name, const char *text) {
    return name != nullptr && QdStringIsEqualToCString(QdNameGetString(name), text, kQdStringOptionCompareCaseless);
  }

  TestStack stack;
  // Cards and controls come after the stack they point to, so they are built after it and
  // destroyed before it.
  TestCard card1{&stack};
  TestCard card2{&stack};
  TestField far_field{&stack};
  TestField near_field{&stack};
  TestGroup group{&stack};
  std::vector<Control> controls = {
      {&far_field, 1005, "f", 1002}, {&near_field, 1006, "g", 1001}, {&group, 7, "h", 1002}};
  std::vector<bool> stackWideAsked;
  std::vector<bool> builtUntrusted;
};

int gFetches = 0;

// Every url holds a stack file's text header and two lines.
bool FetchStackText(QdExecContext &, QdStringRef, QdValueRef *r_content) {
  // Counts attempts, so a test can tell that a refused access never got as far as the fetch.
  ++gFetches;
  QdStringRef text;
  if (!QdStringCreateWithCString("# Quilldex 2.7\nsecond", &text)) return false;
  *r_content = text;
  return true;
}

class ChunkObjectTest : public SyntaxTest {
 protected:
  // The object pools are up before the lookup creates its objects and go down after it is deleted.
  // The fixture owns the lookup; the global only borrows it.
  void SetUp() override {
    SyntaxTest::SetUp();
    ASSERT_TRUE(QdDeletedObjectPoolsInitialize());
    lookup_ = new TwoCardLookup;
    gChunkObjectLookup = lookup_;
  }
  void TearDown() override {
    // The reader's chunks and context go first, then the global is cleared before the lookup it
    // points to is deleted. Denied access is reset so that it can't carry over into the next test.
    reader_.reset();
    gChunkObjectLookup = nullptr;
    gChunkUrlFetcher = nullptr;
    gSecurityDenied = 0;
    delete lookup_;
    QdDeletedObjectPoolsFinalize();
  }

  QdChunk *Read(const std::string &script) { return reader_->read(script); }

  // The object found, as "<which>/<part id>", or "error" and the codes.
  std::string Find(const std::string &script) {
    QdObjectPtr found;
    std::string error;
    if (!reader_->find(script, found, error)) return error;
    std::string which = found.object == &lookup_->far_field    ? "far"
                        : found.object == &lookup_->near_field ? "near"
                        : found.object == &lookup_->group      ? "group"
                        : found.object == &lookup_->card2      ? "card2"
                                                               : "other";
    return which + "/" + std::to_string(found.partId);
  }

  TwoCardLookup *lookup_ = nullptr;
  std::unique_ptr<ChunkReader> reader_ = std::make_unique<ChunkReader>();
  // Refers into the reader, so it must be declared after reader_ and not be used once TearDown has
  // reset it.
  QdExecContext &ctx_ = reader_->ctx;
};

TEST_F(ChunkObjectTest, ControlByIdWithoutCardIsFoundAnywhereInTheStack) {
  EXPECT_EQ(Find("field id 1005"), "far/0");
  EXPECT_EQ(Find("field id 1006"), "near/1001");
  // Naming a card switches the stack-wide search off: 1005 isn't on card 1001, so the lookup of
  // the control fails with 89.
  EXPECT_EQ(Find("field id 1005 of card 1"), "error 89,0,0");
  EXPECT_EQ(Find("field id 1005 of card 2"), "far/1002");
  EXPECT_EQ(Find("field \"g\""), "near/1001");
  EXPECT_EQ(Find("field \"f\""), "error 89,0,0");
  EXPECT_EQ(Find("card 3"), "error 88,0,0");
  EXPECT_EQ(Find("the second card"), "card2/1002");
  EXPECT_EQ(Find("field 1 of stack \"other\""), "error 91,0,0");
}

TEST_F(ChunkObjectTest, GroupByIdFallsBackOnlyWhenAStackAndNoCardAreNamed) {
  EXPECT_EQ(Find("group id 7"), "error 87,0,0");
  EXPECT_EQ(Find("group id 7 of stack \"main\""), "group/0");
  EXPECT_EQ(Find("group id 7 of card 1 of stack \"main\""), "error 87,0,0");
  // Three searches ran and only the second was stack-wide. A bare group id doesn't ask for that,
  // unlike the bare field id that gives "far/0".
  EXPECT_EQ(lookup_->stackWideAsked, (std::vector<bool>{false, true, false}));
}

TEST_F(ChunkObjectTest, CountsObjectsOfTheObjectNamed) {
  uint32_t count = 9;
  EXPECT_TRUE(Read("card 2")->countChunks(ctx_, kQdChunkTypeField, 0, count));
  EXPECT_EQ(count, 1u);
  EXPECT_FALSE(Read("card 5")->countChunks(ctx_, kQdChunkTypeField, 0, count));
  EXPECT_EQ(ListText(gExecErrors), "88,0,0");
}

TEST_F(ChunkObjectTest, TextChunksOfObjectsReadTheirText) {
  QdChunk *line = Read("line 2 of field id 1005");
  QdExecValue value;
  line->eval(ctx_, value);
  ASSERT_EQ(value.type, kQdExecValueTypeStringRef) << ListText(gExecErrors);
  EXPECT_EQ(Text(value.payload.stringRef), "second line");
  QdExecValueRelease(value);
  EXPECT_EQ(Find("button 1"), "error 89,0,0");
}

TEST_F(ChunkObjectTest, StacksFromUrlsAreCheckedForNetworkAccessAndNotTrusted) {
  gChunkUrlFetcher = FetchStackText;
  gFetches = 0;
  EXPECT_EQ(Find("card 2 of stack \"s\" of url \"http://h/s\""), "card2/1002");
  EXPECT_EQ(lookup_->builtUntrusted, std::vector<bool>{true});
  EXPECT_EQ(Find("card 2 of url \"http://h/s\""), "error 72,0,0");

  QdChunk *chunk = Read("card 1 of stack \"s\" of url \"http://h/s\"");
  QdChunk *line = Read("line 2 of url \"http://h/s\"");
  QdSecureDeny(kQdSecureNetwork);
  ctx_.setLineAndColumn(4, 2);
  QdObjectPtr found;
  EXPECT_FALSE(chunk->getObject(ctx_, found));
  EXPECT_EQ(ListText(gExecErrors), "680,4,2");
  // The one fetch belongs to the first Find: neither the card taken straight from a url nor the
  // denied access fetched anything.
  EXPECT_EQ(gFetches, 1);
  // getObject was called directly, so the error and the status that Find would clear are cleared
  // here, before the next eval.
  gExecErrors->clear();
  ctx_.setStatus(kQdExecStatusNormal);

  // Plain url text is read through the fetch, which does its own checks.
  QdExecValue value;
  line->eval(ctx_, value);
  ASSERT_EQ(value.type, kQdExecValueTypeStringRef) << ListText(gExecErrors);
  EXPECT_EQ(Text(value.payload.stringRef), "second");
  QdExecValueRelease(value);
  // Without a networking library no url can be read.
  gChunkUrlFetcher = nullptr;
  // Access is allowed again so that the error comes from the missing fetcher, 79, and not from the
  // denial, 680.
  gSecurityDenied = 0;
  ctx_.setLineAndColumn(0, 0);
  EXPECT_EQ(Find("card 1 of stack \"s\" of url \"http://h/s\""), "error 79,0,0");
}

TEST_F(ChunkObjectTest, WithoutTheStacksLibraryNoStackIsFound) {
  gChunkObjectLookup = nullptr;
  // Even a chunk that names no stack needs the lookup for the default one, so it fails with 91 and
  // not with 89.
  EXPECT_EQ(Find("field id 1005"), "error 91,0,0");
  EXPECT_EQ(Find("card 1 of stack \"main\""), "error 91,0,0");
}

}  // namespace
