// The "menu" chunk as a stack's own script uses it in a real installer (packed by the packaging
// tool, run with "-u"): a menu is a pulldown menu button of the menu bar group, found by number,
// name or id whatever card the chunk names, and no menu bar at all is error 87.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class MenuChunkProgramTest : public StackScriptProgramTest {};

TEST_F(MenuChunkProgramTest, AMenuIsAPulldownButtonOfTheMenuBar) {
  RunResult run = Run(
      "  create group \"mb\"\n"
      "  create button \"File\" in group \"mb\"\n"
      "  set the style of button \"File\" to \"menu\"\n"
      "  set the menuMode of button \"File\" to \"pulldown\"\n"
      "  set the text of button \"File\" to \"Open\" & return & \"Quit\"\n"
      "  create button \"Plain\" in group \"mb\"\n"
      "  create button \"Edit\" in group \"mb\"\n"
      "  set the style of button \"Edit\" to \"menu\"\n"
      "  set the menuMode of button \"Edit\" to \"pulldown\"\n"
      "  create button \"Pop\" in group \"mb\"\n"
      "  set the style of button \"Pop\" to \"menu\"\n"
      "  set the menuMode of button \"Pop\" to \"popup\"\n"
      "  tryIt \"put the short name of menu 1\"\n"
      "  set the defaultMenubar to \"mb\"\n"
      "  put \"a\" && the short name of menu 1 && the short name of menu 2\n"
      "  put \"b\" && the short name of last menu && the short name of menu \"Edit\"\n"
      "  put \"c\" && the short name of menu id (the id of button \"Edit\")\n"
      "  put \"d\" && line 2 of menu 1 && the short name of menu 1 of card 1\n"
      "  put \"e\" && (the id of menu \"File\" is the id of button \"File\")\n"
      "  tryIt \"put the short name of menu 3\"\n"
      "  tryIt \"put the short name of menu \" & quote & \"Plain\" & quote\n"
      "  tryIt \"put the short name of menu \" & quote & \"Pop\" & quote\n"
      "  tryIt \"put the short name of menu id \" & the id of button \"Plain\"\n");
  ExpectLines(run,
              "87\n"
              "a File Edit\n"
              "b Edit Edit\n"
              "c Edit\n"
              "d Quit File\n"
              "e true\n"
              "89\n89\n89\n89\n");
}

}  // namespace
