// Extensions that go wrong, through the real program: an installer made by the packaging tool
// runs with -u a stack whose script loads modules from broken files, calls library handlers that
// fail, keeps a widget across runs with its module loaded and without it, and writes a file
// through a link with the file module. Loading reports through the result; running reports
// script errors.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/engine/program/stack_script_fixture.h"
#include "tools/module_assembler.h"

namespace {

// Returns "hello" when called, which proves that the module was loaded and bound. The first test
// also makes its damaged files from the bytes of this module.
const char kGood[] = R"(module probe.lib kind 2
type any.t foreign "QdAnyTypeInfo"
type oany.t optional any.t
type hello.type handler () returns oany.t
value greeting "hello"
handler probeHello hello.type
  local v as oany.t
  assign-constant v greeting
  return v
end
export probeHello
)";

const char kOrphan[] = R"(module probe.orphan kind 2
dependency com.nowhere.gone
type any.t foreign "QdAnyTypeInfo"
type oany.t optional any.t
type hello.type handler () returns oany.t
handler probeOrphan hello.type
  return
end
export probeOrphan
)";

// The faults here show up when a handler is called, not when the module is loaded. The two foreign
// handlers name symbols that cannot be found, yet the module loads and its other handlers work.
// probeWrongType returns an optional any, which may hold a string, where its type promises a
// number, so the mismatch is found only as it returns.
const char kRun[] = R"(module probe.run kind 2
dependency __builtin__
dependency com.zortavel.arithmetic
import Throw from __builtin__ handler Throw
import number from __builtin__ type number
import over from com.zortavel.arithmetic handler QdArithmeticEvalNumberOverNumber
type any.t foreign "QdAnyTypeInfo"
type oany.t optional any.t
type num.t defined number
type none.type handler () returns oany.t
type div.type handler (in pA as num.t, in pB as num.t) returns oany.t
type num.type handler () returns num.t
type gone.type foreign-handler () returns oany.t
value reason "it broke"
value word "seven"
foreign-handler nowhere gone.type "libnowhere>nowhere_at_all"
foreign-handler nosym gone.type "no_such_symbol_here_at_all"
handler probeThrow none.type
  local r as oany.t
  local ignored as oany.t
  assign-constant r reason
  invoke Throw ignored r
  return
end
handler probeDivide div.type
  local v as num.t
  local ignored as oany.t
  invoke over ignored pA pB v
  return v
end
handler probeRecurse none.type
  local ignored as oany.t
  invoke probeRecurse ignored
  return
end
handler probeLoop none.type
top:
  jump top
  return
end
handler probeUnbound none.type
  local ignored as oany.t
  invoke nowhere ignored
  return ignored
end
handler probeNoSymbol none.type
  local ignored as oany.t
  invoke nosym ignored
  return ignored
end
handler probeWrongType num.type
  local v as oany.t
  assign-constant v word
  return v
end
export probeThrow
export probeDivide
export probeRecurse
export probeLoop
export probeUnbound
export probeNoSymbol
export probeWrongType
)";

// Label is held in the variable that OnSave hands out and OnLoad takes back, so it is the widget's
// saved state. Pressed has a variable of its own outside that state and tells whether OnMouseDown
// has run.
const char kWidget[] = R"(module probe.widget kind 3
dependency __builtin__
import boolean from __builtin__ type boolean
type any.t foreign "QdAnyTypeInfo"
type oany.t optional any.t
type bool.t defined boolean
type obool.t optional bool.t
type save.type handler (out state as oany.t) returns oany.t
type load.type handler (in state as oany.t) returns oany.t
type run.type handler () returns oany.t
variable kept oany.t
variable pressed oany.t
variable flag obool.t
value down "down"
handler OnSave save.type
  fetch state kept
  return
end
handler OnLoad load.type
  store state kept
  return
end
handler OnMouseDown run.type
  local v as oany.t
  assign-constant v down
  store v pressed
  return
end
property Label kept kept
property Pressed pressed pressed
property Flag flag flag
export OnSave
export OnLoad
export OnMouseDown
export Label
export Pressed
export Flag
)";

const char kCopy[] = R"(module probe.copy kind 2
dependency __builtin__
dependency com.zortavel.file
import string from __builtin__ type string
import read from com.zortavel.file foreign-handler QdFileExecGetContents
import write from com.zortavel.file foreign-handler QdFileExecSetContents
type any.t foreign "QdAnyTypeInfo"
type oany.t optional any.t
type str.t defined string
type copy.type handler (in pFrom as str.t, in pTo as str.t) returns oany.t
handler probeCopy copy.type
  local bytes as oany.t
  local ignored as oany.t
  invoke read ignored pFrom bytes
  invoke write ignored bytes pTo
  return
end
export probeCopy
)";

class ExtensionFaultsProgramTest : public StackScriptProgramTest {
 protected:
  std::vector<uint8_t> Assemble(const char *text) {
    std::vector<uint8_t> module;
    std::string error;
    EXPECT_TRUE(QdModuleAssemble(text, &module, &error)) << error;
    return module;
  }

  // The lines that load each file of the table and print the name, the result and the list of
  // loaded extensions.
  std::string LoadEach(const std::vector<std::pair<std::string, std::string>> &cases,
                       std::string *r_lines) {
    std::string body;
    // For missing.qdm the script shows "missing.qdm: [failed to load module] " followed by the
    // list of loaded extensions. The expected line ends right after that space, so it also claims
    // that the list is still empty: a module that had stayed loaded would add its name there.
    for (const auto &[file, result] : cases) {
      body += "  load extension from file \"" + (work_ / file) + "\"\n  put \"" + file +
              ": [\" & the result & \"] \" & the loadedExtensions into msg\n";
      *r_lines += file + ": [" + result + "] \n";
    }
    return body;
  }
};

TEST_F(ExtensionFaultsProgramTest, BrokenFilesLoadNothingAndSayWhy) {
  const std::vector<uint8_t> good = Assemble(kGood);
  WriteWholeFile(work_ / "good.qdm", good);
  WriteWholeFile(work_ / "orphan.qdm", Assemble(kOrphan));
  WriteWholeFile(work_ / "empty.qdm", std::vector<uint8_t>());
  std::vector<uint8_t> version = good;
  // The rest of the module is intact, so the refusal comes from this one byte.
  version[2] = 3;
  WriteWholeFile(work_ / "version.qdm", version);
  // A folder exists under its name but cannot be read as a file, and it gets the same answer as a
  // missing one.
  mkdir((work_ / "folder.qdm").c_str(), 0755);
  std::vector<std::pair<std::string, std::string>> cases = {
      {"orphan.qdm", "probe.orphan not usable - dependent module not found com.nowhere.gone"},
      {"version.qdm", "module format not supported"},
      {"empty.qdm", "failed to load module"},
      {"missing.qdm", "failed to load module"},
      {"folder.qdm", "failed to load module"},
  };
  // Cut inside the header there is nothing to say; inside the module's record, a read error.
  for (size_t n : {size_t(3), size_t(5), good.size() / 2, good.size() - 1}) {
    const std::string name = "cut" + std::to_string(n) + ".qdm";
    WriteWholeFile(work_ / name, std::vector<uint8_t>(good.begin(), good.begin() + n));
    // The first 3 bytes alone give the general message. From 5 bytes up to the whole module less
    // its last byte, the loader gets far enough to report that reading failed.
    cases.push_back({name, n < 4 ? "failed to load module" : "error reading module"});
  }
  std::string lines;
  const std::string body = LoadEach(cases, &lines);
  RunResult run = Run(body + "  load extension from file \"" + (work_ / "good.qdm") +
                      "\"\n"
                      "  probeHello\n"
                      "  put \"after: \" & the result && the loadedExtensions into msg\n");
  ExpectLines(run, lines);
  // The failed loads left nothing behind that keeps the good module from loading.
  ExpectLines(run, "after: hello probe.lib\n");
}

TEST_F(ExtensionFaultsProgramTest, FailingLibraryHandlersRaiseScriptErrors) {
  WriteWholeFile(work_ / "run.qdm", Assemble(kRun));
  struct Case {
    const char *call;
    const char *outcome;  // the result and the first lines of the error, one a line
  };
  // An outcome is the result in brackets, then the lines of the error as code and hint, joined by
  // "|". "probeDivide 6, 3" returns 2 and raises nothing, hence "[2] []"; after a failure the
  // result is empty. One argument too few gives 885 and one too many 886, in both cases with no
  // 863 or 864 line.
  const Case cases[] = {
      {"probeDivide 6, 3", "[2] []"},
      // Real division by zero is an infinity, not an error.
      {"probeDivide 6, 0", "[inf] []"},
      {"probeThrow", "[] [863,runtime|864,it broke|573,probeThrow]"},
      // A handler that calls itself without end stops at the depth limit.
      {"probeRecurse", "[] [863,runtime|864,handler calls nested too deeply|573,probeRecurse]"},
      {"probeDivide 6", "[] [885|573,probeDivide]"},
      {"probeDivide 6, 2, 1", "[] [886|573,probeDivide]"},
      {"probeUnbound", "[] [863,runtime|864,unable to load foreign library|573,probeUnbound]"},
      {"probeNoSymbol",
       "[] [863,runtime|864,Unable to bind foreign handler probe.run.nosym|573,probeNoSymbol]"},
      {"probeWrongType",
       "[] [863,runtime|864,Value is not of correct type for return - expected type <type: "
       "zortavel.lang.number> when returning from probe.run.probeWrongType|573,probeWrongType]"},
  };
  std::string body = "  load extension from file \"" + (work_ / "run.qdm") + "\"\n";
  std::string lines;
  // The cases share one script, so each also shows that the script goes on after the failure
  // before it. tError is emptied first, or a call that succeeds would show the error of an earlier
  // one. Taking char 1 to -2 cuts off the last "|".
  for (const Case &c : cases) {
    // Each error line without its position: the code, then its hint when it has one.
    body += std::string("  put empty into tError\n  try\n    ") + c.call +
            "\n  catch tError\n  end try\n  put the result into tResult\n"
            "  put empty into tShown\n"
            "  repeat for each line tLine in tError\n"
            "    put item 1 of tLine after tShown\n"
            "    if item 4 of tLine is not empty then put \",\" & item 4 of tLine after tShown\n"
            "    put \"|\" after tShown\n"
            "  end repeat\n"
            "  put \"[\" & tResult & \"] [\" & char 1 to -2 of tShown & \"]\" into msg\n";
    lines += std::string(c.outcome) + "\n";
  }
  ExpectLines(Run(body), lines);
}

// Three runs hand the widget on through two files: it is made with its module, changed and saved
// again without it, and opened with it once more. What the last run finds has come through the
// files.
TEST_F(ExtensionFaultsProgramTest, AWidgetOutlivesARunWithoutItsModule) {
  WriteWholeFile(work_ / "widget.qdm", Assemble(kWidget));
  const std::string load = "  load extension from file \"" + (work_ / "widget.qdm") + "\"\n";
  const std::string first = work_ / "first.qd", second = work_ / "second.qd";
  // The rect 10,10,110,110 puts the loc at 60,60, inside the widget, so the click reaches
  // OnMouseDown and Pressed becomes "down". The unload is tried while the widget exists and is
  // refused, so the module is still there for the save that follows.
  RunResult made = Run(load +
                       "  create stack \"A\"\n"
                       "  go stack \"A\"\n"
                       "  create widget \"w\" as \"probe.widget\"\n"
                       "  set the rect of widget \"w\" to 10,10,110,110\n"
                       "  set the Label of widget \"w\" to \"kept text\"\n"
                       "  click at the loc of widget \"w\"\n"
                       "  put \"pressed:\" && the Pressed of widget \"w\" into msg\n"
                       "  unload extension \"probe.widget\"\n"
                       "  put \"unload:\" && the result into msg\n"
                       "  save stack \"A\" as \"" +
                       first + "\"\n");
  ExpectLines(made, "pressed: down\n");
  ExpectLines(made, "unload: module in use\n");
  // Without the module the widget is a placeholder: its keyword properties are ordinary custom
  // properties of the control, and its state goes on unchanged into the next file.
  const std::string w = "widget \"w\" of card 1 of stack \"" + first + "\"";
  // The load lines are left out of this run. Label reads as empty because its text sits inside the
  // saved state, which the module alone can turn back into a property.
  RunResult bare = Run("  put \"kind:\" && the kind of " + w +
                       " into msg\n"
                       "  put \"label: [\" & the Label of " +
                       w +
                       " & \"]\" into msg\n"
                       "  set the textAlign of " +
                       w +
                       " to \"right\"\n"
                       "  put \"align:\" && the textAlign of " +
                       w +
                       " into msg\n"
                       "  save stack \"A\" as \"" +
                       second + "\"\n");
  ExpectLines(bare, "kind: probe.widget\nlabel: []\nalign: right\n");
  const std::string again = "widget \"w\" of card 1 of stack \"" + second + "\"";
  // With the module back, OnLoad receives the state that the second run carried along, so Label is
  // "kept text" again, and the textAlign set on the placeholder has come through as well.
  RunResult reopened = Run(load + "  put \"again:\" && the Label of " + again +
                           " && the textAlign of " + again + " into msg\n");
  ExpectLines(reopened, "again: kept text right\n");
}

// The file module's whole-file write through a link writes the file the link leads to, which
// keeps its other name; a file of /proc is read whole.
TEST_F(ExtensionFaultsProgramTest, FileModuleWritesThroughLinksAndReadsProc) {
  WriteWholeFile(work_ / "copy.qdm", Assemble(kCopy));
  WriteWholeFile(work_ / "source", Bytes("new bytes"));
  WriteWholeFile(work_ / "real", Bytes("old"));
  // The target is relative, so it is looked up in the folder that holds the link, whatever the
  // program's current folder is.
  ASSERT_EQ(symlink("real", (work_ / "link").c_str()), 0);
  // A hard link: real and other are two names of one file. A write that put a new file in the
  // place of real would leave other with "old".
  ASSERT_EQ(link((work_ / "real").c_str(), (work_ / "other").c_str()), 0);
  // Files such as /proc/self/status report a size of 0 although they have contents, so a read that
  // went by the size would copy nothing.
  RunResult run = Run("  load extension from file \"" + (work_ / "copy.qdm") +
                      "\"\n"
                      "  probeCopy \"" +
                      (work_ / "source") + "\", \"" + (work_ / "link") +
                      "\"\n"
                      "  probeCopy \"/proc/self/status\", \"" +
                      (work_ / "status") +
                      "\"\n"
                      "  put \"copied\" into msg\n");
  ExpectLines(run, "copied\n");
  struct stat status;
  // lstat looks at the link itself, where stat would follow it and report an ordinary file.
  ASSERT_EQ(lstat((work_ / "link").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  for (const char *name : {"real", "other"}) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(work_ / name, &bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new bytes") << name;
  }
  std::vector<uint8_t> proc;
  ASSERT_TRUE(ReadWholeFile(work_ / "status", &proc));
  // With position 0, rfind can match only at the start, so this asks whether the copy begins with
  // "Name:", the first field of the status file.
  EXPECT_EQ(std::string(proc.begin(), proc.end()).rfind("Name:", 0), 0u);
}

}  // namespace
