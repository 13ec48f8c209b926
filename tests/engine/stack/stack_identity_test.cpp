// A stack recognised by id (its own or, when allowed, its alternative one) and by name (its
// own by the object-name rules, or its file name), and an object that only answers the stack's
// type recognised as no stack.
#include <gtest/gtest.h>

#include "tests/engine/stack/stack_tree_support.h"

namespace {

TEST(StackIdentity, MatchesId) {
  QdStack stack;
  stack.id = 1005;
  struct Case {
    QdChunkType type;
    uint32_t id;
    bool alternative;
    bool found;
  } cases[] = {
      {kQdChunkTypeStack, 1005, false, true},
      {kQdChunkTypeStack, 1006, true, false},
      {kQdChunkTypeCard, 1005, false, false},
      // With no alternative id, id 0 finds nothing even when alternatives are allowed.
      {kQdChunkTypeStack, 0, true, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(stack.matchesId(c.type, c.id, c.alternative) != nullptr, c.found) << c.id;
  stack.altId = 7;
  EXPECT_EQ(stack.matchesId(kQdChunkTypeStack, 7, true), &stack);
  EXPECT_EQ(stack.matchesId(kQdChunkTypeStack, 7, false), nullptr);
}

TEST(StackIdentity, MatchesName) {
  QdStack stack;
  stack.setNameFromCString("Tools");
  EXPECT_EQ(stack.matchesName(kQdChunkTypeStack, QdNAME("tools")), &stack);
  EXPECT_EQ(stack.matchesName(kQdChunkTypeStack, QdNAME("stack \"Tools\"")), &stack);
  EXPECT_EQ(stack.matchesName(kQdChunkTypeCard, QdNAME("Tools")), nullptr);
  EXPECT_EQ(stack.matchesName(kQdChunkTypeStack, QdNAME("/tmp/tools.qd")), nullptr);
  QdStringCreateWithCString("/tmp/Tools.qd", &stack.fileName);
  EXPECT_EQ(stack.matchesName(kQdChunkTypeStack, QdNAME("/tmp/tools.qd")), &stack);
  EXPECT_EQ(stack.matchesName(kQdChunkTypeStack, QdNAME("/tmp/other.qd")), nullptr);
}

// An object of another library that answers the stack's chunk type, as stand-ins do.
class ForeignStack : public QdObject {
 public:
  QdChunkType getChunkType() const override { return kQdChunkTypeStack; }
};

class ForeignCard : public QdObject {
 public:
  explicit ForeignCard(QdObject *owner) { parent = owner; }
  QdChunkType getChunkType() const override { return kQdChunkTypeCard; }
};

TEST(StackIdentity, AnObjectOfTheStackTypeThatIsNoStackIsNone) {
  QdStackLibraryInitialize();
  ForeignStack foreign;
  ForeignCard card(&foreign);
  EXPECT_EQ(QdObjectAsStack(&foreign), nullptr);
  EXPECT_EQ(QdObjectFindStack(&card), nullptr);
  // The chunk look-ups ask the stack services, which answer for no stack as for any other.
  EXPECT_FALSE(gStackServices->getHcAddressing(&foreign));
  EXPECT_EQ(gStackServices->getFileName(&foreign), nullptr);
  QdStack stack;
  ForeignCard own(&stack);
  EXPECT_EQ(QdObjectAsStack(&stack), &stack);
  EXPECT_EQ(QdObjectFindStack(&own), &stack);
  EXPECT_EQ(QdObjectAsStack(nullptr), nullptr);
}

// A class derived from the stack is a stack too, though it is not the stack's own class.
class DerivedStack : public QdStack {};

TEST(StackIdentity, AnObjectOfAClassDerivedFromTheStackIsAStack) {
  QdStackLibraryInitialize();
  DerivedStack derived;
  ForeignCard card(&derived);
  EXPECT_EQ(QdObjectAsStack(&derived), &derived);
  EXPECT_EQ(QdObjectFindStack(&card), &derived);
}

}  // namespace
