// The handler-provider registry: newest first, removal of one entry, and the answers with no
// provider.
#include "engine/app/handler_provider.h"

#include <gtest/gtest.h>

namespace {

// Stub callbacks are paired into provider tables, which the tests add to and remove from the
// registry before querying it. The registry outlives a test, so every entry added has to be taken
// out again: the empty-registry test relies on finding nothing there.
bool KnowsNothing(QdNameRef) {
  return false;
}
bool KnowsEverything(QdNameRef) {
  return true;
}
bool RunsNothing(QdExecContext *, QdHandler *, QdExecStatus *) {
  return false;
}
bool RunsAsPass(QdExecContext *, QdHandler *, QdExecStatus *r_status) {
  *r_status = kQdExecStatusPass;
  return true;
}

TEST(HandlerProviderTest, EmptyRegistryKnowsNoHandlerAndLeavesCallsUnhandled) {
  EXPECT_FALSE(QdHandlerProvidersKnowHandler(QdNAME("anything")));
  // Starts as normal, so the not-handled value below shows that the call writes the status even
  // when no provider runs.
  QdExecStatus status = kQdExecStatusNormal;
  EXPECT_FALSE(QdHandlerProvidersCallHandler(nullptr, nullptr, &status));
  EXPECT_EQ(status, kQdExecStatusNotHandled);
}

TEST(HandlerProviderTest, FirstProviderThatRunsTheCallDecidesItsStatus) {
  static const QdHandlerProviderTable kIdle = {KnowsNothing, RunsNothing};
  static const QdHandlerProviderTable kBusy = {KnowsEverything, RunsAsPass};
  ASSERT_TRUE(QdHandlerProviderAdd(0, &kBusy));
  ASSERT_TRUE(QdHandlerProviderAdd(0, &kBusy));
  // Added last and so asked first: its false answers must let the search go on to kBusy.
  ASSERT_TRUE(QdHandlerProviderAdd(0, &kIdle));
  EXPECT_TRUE(QdHandlerProvidersKnowHandler(QdNAME("x")));
  QdExecStatus status = kQdExecStatusNormal;
  EXPECT_TRUE(QdHandlerProvidersCallHandler(nullptr, nullptr, &status));
  EXPECT_EQ(status, kQdExecStatusPass);
  // Each removal takes one entry; a provider of another kind is never asked.
  QdHandlerProviderRemove(0, &kBusy);
  EXPECT_TRUE(QdHandlerProvidersKnowHandler(QdNAME("x")));
  // kBusy was added twice, so this second removal is the one that leaves kIdle alone.
  QdHandlerProviderRemove(0, &kBusy);
  EXPECT_FALSE(QdHandlerProvidersKnowHandler(QdNAME("x")));
  ASSERT_TRUE(QdHandlerProviderAdd(1, &kBusy));
  EXPECT_FALSE(QdHandlerProvidersKnowHandler(QdNAME("x")));
  QdHandlerProviderRemove(1, &kBusy);
  QdHandlerProviderRemove(0, &kIdle);
}

}  // namespace
