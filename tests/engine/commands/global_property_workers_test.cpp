// The global property table with the execution library's workers installed: secure mode only
// rises, permissions only shrink, library mappings stay inside allowed folders, enumerated
// settings read back their first tag, and the rows whose workers are not built yet refuse.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/engine.h"
#include "engine/app/globals.h"
#include "engine/commands/command_settings.h"
#include "engine/commands/exec_debugging.h"
#include "engine/commands/exec_engine_properties.h"
#include "engine/commands/exec_files_properties.h"
#include "engine/commands/exec_network.h"
#include "engine/commands/global_property_workers.h"
#include "engine/commands/math_properties.h"
#include "engine/exec/exec_math.h"
#include "engine/net/net.h"
#include "engine/object/library_path.h"
#include "engine/properties/properties.h"
#include "engine/script/eval_result.h"
#include "engine/script/script_error_list.h"
#include "engine/script/script_state.h"
#include "engine/script/variable.h"
#include "engine/stack/stack.h"
#include "tests/support/value_text.h"

namespace {

// Drives the global property table by row number, the way a script's get and set would reach it,
// and turns every outcome into text or an error code. The rows are installed again for each test,
// but many of them store into process globals, so a test that changes such a setting has to put it
// back itself unless TearDown does.
class GlobalPropertyTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QdScriptStateInitialize());
    QdExecGlobalPropertiesInitialize();
    QdExecMathPropertiesInitialize();
    QdExecDebuggingInitialize();
    QdExecEnginePropertyRowsInstall();
    // The table is the process's: rows once installed stay so, so every test starts with the
    // network rows the program installs too.
    QdExecNetworkPropertiesInstall();
    // The stack library serves the rows of the stacks it keeps.
    QdStackLibraryInitialize();
    context = std::make_unique<QdExecContext>(nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    // Secure mode and the denied set are cleared straight in the globals, because no write through
    // the table can lower them.
    gSecureMode = false;
    gSecurityDenied = 0;
    QdLibrarySetFolder(nullptr);
    // Tests that need an engine folder create the string and leave its release to this line.
    if (gEngineFolder != nullptr) QdValueRelease(gEngineFolder);
    gEngineFolder = nullptr;
    // The context goes before the script state is finalized, the reverse of the order in which
    // SetUp made them.
    context.reset();
    QdScriptStateFinalize();
  }

  // One context for every read and write, so settings kept in it persist.
  std::unique_ptr<QdExecContext> context;

  // The value as text, or "error N" with the first raised code.
  std::string Read(uint32_t property, const char *index = nullptr, bool effective = false) {
    QdExecContext &ctx = *context;
    // The context is shared by all calls of a test, so an error status left by an earlier call
    // would otherwise be taken for this one's.
    ctx.setStatus(kQdExecStatusNormal);
    QdExecValue value = {};
    QdGlobalPropertyFetch(&ctx, property, effective, index ? QdNAME(index) : nullptr, &value);
    if (ctx.getStatus() == kQdExecStatusError) return "error " + std::to_string(FirstCode());
    QdAutoRef<QdStringRef> text;
    bool ok = QdExecValueCopyAsString(ctx, value, &text);
    QdExecValueRelease(value);
    return ok ? QdTestText(text) : "<no text>";
  }

  // 0 when the write succeeded, else the first raised code.
  uint16_t Write(uint32_t property, const char *text, const char *index = nullptr,
                 bool effective = false) {
    // The value is always handed over as a string, even for booleans and numbers, so the row's own
    // conversion from text is tested along with its worker.
    QdExecContext &ctx = *context;
    ctx.setStatus(kQdExecStatusNormal);
    QdAutoRef<QdStringRef> string;
    EXPECT_TRUE(QdStringCreateWithCString(text, &string));
    QdExecValue value = {};
    // The retained reference goes with the value and is given up by QdExecValueRelease; the auto
    // reference still owns its own.
    QdExecValueSetValueRef(value, QdValueRetain(string.get()));
    QdGlobalPropertyStore(&ctx, property, effective, index ? QdNAME(index) : nullptr, value);
    QdExecValueRelease(value);
    if (ctx.getStatus() != kQdExecStatusError) return 0;
    uint16_t code = FirstCode();
    // An error status without a readable code becomes 1, so a failed write can never look like the
    // 0 of a success.
    return code == 0 ? 1 : code;
  }

  // The copied text begins with the first error's code, and atoi stops at the first character that
  // is no digit. With no error recorded the result is 0. The list is emptied each time, so the
  // next call does not report this one's error again.
  static uint16_t FirstCode() {
    QdAutoRef<QdStringRef> text;
    uint16_t code = 0;
    if (gExecErrors->getCount() > 0 && gExecErrors->copyText(&text))
      code = uint16_t(atoi(QdTestText(text).c_str()));
    gExecErrors->clear();
    return code;
  }
};

TEST_F(GlobalPropertyTest, SecureModeOnlyRises) {
  EXPECT_EQ(Read(145), "false");
  EXPECT_EQ(Read(621), "disk,network,process,registryRead,registryWrite,printing,privacy,"
                       "applescript,doalternate,external,extension");
  EXPECT_EQ(Write(145, "true"), 0);
  EXPECT_EQ(Read(145), "true");
  // Entering secure mode denies every category at once, which is why the permissions read empty a
  // few lines down.
  EXPECT_EQ(gSecurityDenied, uint32_t(kQdSecureAll));
  // Once the mode is on, a write of false is refused with 448 and changes nothing.
  EXPECT_EQ(Write(145, "false"), 448);
  EXPECT_EQ(Read(145), "true");
  EXPECT_EQ(Read(621), "");
  // Permissions cannot come back either.
  EXPECT_EQ(Write(621, "disk"), 0);
  EXPECT_EQ(Read(621), "");
}

TEST_F(GlobalPropertyTest, AnyWriteWhileOffEntersSecureMode) {
  // With the mode still off, the value written does not matter: false is accepted without an error
  // and turns the mode on.
  EXPECT_EQ(Write(145, "false"), 0);
  EXPECT_EQ(Read(145), "true");
}

TEST_F(GlobalPropertyTest, EngineRowsReachTheirWorkers) {
  EXPECT_EQ(Write(9, "true"), 0);
  EXPECT_EQ(Read(9), "true");
  EXPECT_EQ(Write(11, "50"), 0);
  EXPECT_EQ(Read(11), "50");
  // A signed 16-bit row reads back negative values as written, and refuses what lies outside.
  EXPECT_EQ(Write(11, "-1"), 0);
  EXPECT_EQ(Read(11), "-1");
  // 40000 lies above 32767, the largest signed 16-bit number, so the write fails with 453 and the
  // -1 stays.
  EXPECT_EQ(Write(11, "40000"), 453);
  EXPECT_EQ(Read(11), "-1");
  EXPECT_EQ(Write(623, "100", nullptr, true), 448);  // the effective stack limit is read-only
  // rfind with position 0 matches at the start only, so this says that the text does not begin
  // with "error". The limit itself depends on the machine and is not compared.
  EXPECT_NE(Read(623, nullptr, true).rfind("error", 0), 0u);
}

TEST_F(GlobalPropertyTest, ContextFlagsAndTheAddress) {
  // convertOctals, wholeMatches, useSystemDate and useUnicode are flags of the context.
  for (uint32_t property : {12u, 18u, 19u, 20u}) {
    // Each test has a fresh context, so the flags start at false whatever earlier tests wrote.
    EXPECT_EQ(Read(property), "false") << property;
    EXPECT_EQ(Write(property, "true"), 0) << property;
    EXPECT_EQ(Read(property), "true") << property;
  }
  // Asks the context directly, to show that the four rows reached four different flags and not one
  // shared place.
  EXPECT_TRUE(context->getConvertOctals() && context->getWholeMatches() &&
              context->getUseSystemDate() && context->getUseUnicode());
  // A value that is no boolean is refused and leaves the flag.
  EXPECT_NE(Write(18, "maybe"), 0);
  EXPECT_TRUE(context->getWholeMatches());

  char host[65] = {};
  // The buffer is zeroed and one byte longer than the length passed, so the name is terminated
  // even when it fills all 64 bytes.
  ASSERT_EQ(gethostname(host, 64), 0);
  ASSERT_TRUE(QdStringCreateWithCString("/opt/engine/quaverline", &gEnginePath));
  EXPECT_EQ(Read(213), std::string(host) + ":/opt/engine/quaverline");
  // TearDown does not look after gEnginePath, so the string is released and the pointer cleared
  // here.
  QdValueRelease(gEnginePath);
  gEnginePath = nullptr;
  EXPECT_EQ(Write(213, "x"), 448);  // read-only
}

TEST_F(GlobalPropertyTest, PermissionsOnlyShrink) {
  EXPECT_EQ(Write(621, "disk,network,printing"), 0);
  EXPECT_EQ(Read(621), "disk,network,printing");
  // Asking for more back removes what is missing and restores nothing.
  EXPECT_EQ(Write(621, "disk,process,privacy"), 0);
  EXPECT_EQ(Read(621), "disk");
  EXPECT_FALSE(QdSecureIsAllowed(kQdSecureNetwork));
  // Row 622 lists the categories that exist and is not affected by what was given up.
  EXPECT_EQ(Read(622), "disk,network,process,registryRead,registryWrite,printing,privacy,"
                       "applescript,doalternate,external,extension");
  EXPECT_EQ(Write(622, "disk"), 448);  // read-only
}

TEST_F(GlobalPropertyTest, LibraryMappingStaysInTheProgramsFolder) {
  QdAutoRef<QdStringRef> program;
  ASSERT_TRUE(QdStringCreateWithCString("/opt/quaverline", &program));
  // Sets the folder that library paths have to lie in; TearDown clears it again.
  QdLibrarySetFolder(program);
  // The mappings last as long as the dispatcher, as the final read shows, so it has to exist
  // before the first one is written.
  QdDispatchCreate(nullptr);

  EXPECT_EQ(Write(746, "/opt/quaverline/lib/revdb.so", "revdb"), 0);
  // Keys ignore case: what was stored under revdb is found under REVDB.
  EXPECT_EQ(Read(746, "REVDB"), "/opt/quaverline/lib/revdb.so");
  // A path must be absolute, have no ".", ".." or empty part, and name something below the folder.
  // The folder itself does not count, and neither does /opt/quaverlinex, which shares its leading
  // characters but is a different folder. Comparing the text without regard for the separator
  // would let that one in.
  struct Case {
    const char *path;
  } refused[] = {{"lib/relative.so"},
                 {"/opt/quaverline/../../etc/evil.so"},
                 {"/opt/quaverline/./x.so"},
                 {"/opt/quaverline//x.so"},
                 {"/opt/quaverlinex/x.so"},
                 {"/opt/quaverline"},
                 {"/tmp/evil.so"},
                 {"/srv/libs/y.so"}};
  for (const Case &c : refused) {
    EXPECT_EQ(Write(746, c.path, "revdb"), 907) << c.path;
    // A refusal must not disturb the mapping already stored under the same key, so it is read
    // again after each attempt.
    EXPECT_EQ(Read(746, "revdb"), "/opt/quaverline/lib/revdb.so") << c.path;
  }
  EXPECT_EQ(Read(746, "never"), "error 907");
  EXPECT_EQ(Write(746, "", "revdb"), 0);
  EXPECT_EQ(Read(746, "revdb"), "error 907");
  // Without a key the request is unindexed, and that form has no row.
  EXPECT_EQ(Read(746), "error 456");
  EXPECT_EQ(Read(746, ""), "error 456");
  // The loader sees the same mapping scripts write.
  EXPECT_EQ(Write(746, "/opt/quaverline/lib/db.so", "db"), 0);
  QdAutoRef<QdStringRef> name, resolved;
  // The loader's lookup drops the leading "./" and ignores case, so "./DB" finds the path written
  // under db.
  ASSERT_TRUE(QdStringCreateWithCString("./DB", &name));
  ASSERT_TRUE(QdLibraryResolvePath(name, &resolved));
  EXPECT_EQ(QdTestText(resolved), "/opt/quaverline/lib/db.so");
  QdDispatchDestroy();
  // Destroying the dispatcher took the mappings with it, so a key that resolved a moment ago now
  // gives 907.
  EXPECT_EQ(Read(746, "db"), "error 907");
}

TEST_F(GlobalPropertyTest, ServerSettingsAcceptTheirTagsAndKeepTheDesktopAnswers) {
  // An accepted tag does not mean a changed setting: utf8 is valid for row 202, yet it still reads
  // windows-1252, and 300 written to row 205 reads 0. A word outside the tags, such as ebcdic, is
  // refused with 855. Tags ignore case, as QUIET shows.
  struct Case {
    uint32_t property;
    const char *written, *read;
    uint16_t error;
  } cases[] = {
      {202, "utf8", "windows-1252", 0}, {202, "native", "windows-1252", 0},
      {202, "ebcdic", "windows-1252", 855}, {203, "lf", "crlf", 0},
      {197, "debugger", "", 855},       {197, "", "", 855},
      {197, "QUIET", "", 0},            {197, "inline", "", 0},
      {205, "300", "0", 0},             {204, "/tmp/sessions", "", 0},
      {206, "cookie", "", 0},           {207, "abc", "", 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Write(c.property, c.written), c.error) << c.property << " " << c.written;
    EXPECT_EQ(Read(c.property), c.read) << c.property << " " << c.written;
  }
}

TEST_F(GlobalPropertyTest, TheRandomSeedRestartsTheRandomSequence) {
  ASSERT_EQ(Write(161, "1234"), 0);
  EXPECT_EQ(Read(161), "1234");
  // Five draws from a range of a million make it very unlikely that two different seeds give the
  // same list by chance, so the inequality below is a fair check.
  std::vector<double> first(5), again(5);
  for (double &value : first) QdExecMathEvalRandom(*context, 1000000, value);
  ASSERT_EQ(Write(161, "1234"), 0);
  for (double &value : again) QdExecMathEvalRandom(*context, 1000000, value);
  EXPECT_EQ(first, again);
  // A different seed has to give a different list; without this, a generator that always returned
  // the same numbers would pass.
  ASSERT_EQ(Write(161, "99"), 0);
  for (double &value : again) QdExecMathEvalRandom(*context, 1000000, value);
  EXPECT_NE(first, again);
  // Text that is no number is refused, and the seed set before it still reads back.
  EXPECT_NE(Write(161, "many"), 0);
  EXPECT_EQ(Read(161), "99");
}

TEST_F(GlobalPropertyTest, SettingRowsKeepWhatIsWritten) {
  // The cases run in order and some lean on the one before: "sideways" is refused with 855 and has
  // to read back the surround written just above it. 70000 does not fit in 16 bits, whose limit is
  // 65535, so userlevel keeps its 8.
  struct Case {
    uint32_t property;
    const char *written, *read;
    uint16_t error;
  } cases[] = {
      {44, "false", "false", 0},        // twelvehourtime
      {32, "true", "true", 0},          // lockmessages
      {34, "true", "true", 0},          // lockrecent
      {30, "true", "true", 0},          // lockerrordialogs
      {46, "75", "75", 0},              // idlerate
      {59, "400", "400", 0},            // doubleclickinterval
      {312, "70000", "8", 453},         // userlevel is 16 bits wide
      {172, "surround", "surround", 0},  // selectionmode
      {172, "sideways", "surround", 855},
      {141, "TEXTttxt", "TEXTttxt", 0},  // filetype
      {146, "9600,n,8,1", "9600,n,8,1", 0},
      {155, "true", "true", 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Write(c.property, c.written), c.error) << c.property << " " << c.written;
    EXPECT_EQ(Read(c.property), c.read) << c.property << " " << c.written;
  }
  // Looks behind the table, at the engine's own variables, to show that the rows write the
  // settings the engine uses and not copies.
  EXPECT_TRUE(gEngineSettings.lockMessages);
  EXPECT_EQ(gIdleRate, 75u);
  EXPECT_EQ(Read(84), "/bin/sh");  // the shell command until a script sets one
  // These settings live in process globals and outlast the context, so without the resets later
  // tests would start with locked messages and an idle rate of 75.
  QdEngineResetGlobals();
  QdCommandSettingsReset();
  QdExecFilesResetProperties();
}

TEST_F(GlobalPropertyTest, FolderRowsNameTheSystemFolders) {
  ASSERT_TRUE(QdStringCreateWithCString("/opt/quaverline", &gEngineFolder));
  // Copied into a string at once, because the setenv below may invalidate the pointer that getenv
  // returns.
  std::string home = getenv("HOME") != nullptr ? getenv("HOME") : "";
  // The slash at the end is deliberate: the home folder has to read without it, and the folders
  // built on it must not show a double slash.
  setenv("HOME", "/home/tester/", 1);
  setenv("TMPDIR", "/var/tmp", 1);
  EXPECT_EQ(Read(625), "/opt/quaverline");
  EXPECT_EQ(Read(629), "/home/tester");
  EXPECT_EQ(Read(627), "/home/tester/Documents");
  EXPECT_EQ(Read(628), "/home/tester/Desktop");
  EXPECT_EQ(Read(626), "/var/tmp");
  // Without TMPDIR the temporary folder falls back to /tmp. The variable is looked up on each
  // read, so the change shows at once.
  unsetenv("TMPDIR");
  EXPECT_EQ(Read(626), "/tmp");
  EXPECT_EQ(Write(629, "/x"), 448);  // read-only
  if (!home.empty()) setenv("HOME", home.c_str(), 1);
}

TEST_F(GlobalPropertyTest, DefaultFolderNeedsTheDiskPermission) {
  // The C library allocates this string for the caller, so it is freed at the end, as is the
  // second one.
  char *start = get_current_dir_name();
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(Write(43, "/"), 0);
  EXPECT_EQ(Read(43), "/");
  // A folder that cannot be opened is no script error: the write reports success, the folder stays
  // as it was, and the reason goes into the result.
  EXPECT_EQ(Write(43, "/no/such/folder"), 0);
  EXPECT_EQ(Read(43), "/");
  EXPECT_EQ(QdTestDescription(gResult->getValueRef()), "\"can't open directory\"");
  // The way back has to come before the disk permission is dropped, since the change of folder is
  // refused from then on.
  EXPECT_EQ(Write(43, start), 0);
  EXPECT_EQ(Write(621, "network"), 0);  // drop the disk permission
  EXPECT_EQ(Read(43).rfind("error", 0), 0u);
  EXPECT_NE(Write(43, "/"), 0);
  // The property can no longer be read without the permission, so the working folder is taken from
  // the system, to show that the refused write did not move it.
  char *now = get_current_dir_name();
  EXPECT_STREQ(now, start);
  free(now);
  free(start);
}

TEST_F(GlobalPropertyTest, UmaskReadsBackWithoutChanging) {
  // The row works in decimal while masks are usually written in octal: 022 is 18, and the 63
  // written below is 077.
  mode_t old = umask(022);
  EXPECT_EQ(Read(130), "18");
  EXPECT_EQ(Write(130, "63"), 0);
  EXPECT_EQ(Read(130), "63");
  // The system can report the mask only by setting a new one, so a read has to put the old one
  // back. The second read would show it if the first had not.
  EXPECT_EQ(Read(130), "63");
  umask(old);
}

TEST_F(GlobalPropertyTest, NetworkRowsKeepTheirRules) {
  // The time-out is a process global and is restored by hand once its checks are done.
  const double saved = gSocketTimeoutInterval;
  // The time-out is read and set in milliseconds; below 1 it is 1.
  EXPECT_EQ(Write(160, "2500"), 0);
  EXPECT_EQ(Read(160), "2500");
  // A negative time-out is raised to 1 instead of being refused.
  EXPECT_EQ(Write(160, "-5"), 0);
  EXPECT_EQ(Read(160), "1");
  gSocketTimeoutInterval = saved;
  // One dotted address and nothing else.
  EXPECT_EQ(Write(210, "127.0.0.1"), 0);
  EXPECT_EQ(Read(210), "127.0.0.1");
  EXPECT_EQ(Write(210, "use 10.0.0.1 here"), 742);
  EXPECT_EQ(Write(210, "10.0.0.256"), 742);
  EXPECT_EQ(Read(210), "127.0.0.1");
  EXPECT_EQ(Write(210, ""), 0);
  EXPECT_EQ(Read(210), "");
  // A bare host is port 80; a port out of range keeps the one before.
  EXPECT_EQ(Write(156, "proxy.example"), 0);
  EXPECT_EQ(Read(156), "proxy.example:80");
  // 70000 is above 65535, the highest port. The write still succeeds and takes the new host, but
  // the port stays at the 80 from before.
  EXPECT_EQ(Write(156, "other.example:70000"), 0);
  EXPECT_EQ(Read(156), "other.example:80");
  EXPECT_EQ(Write(156, "other.example:2121"), 0);
  EXPECT_EQ(Read(156), "other.example:2121");
  EXPECT_EQ(Write(633, "true"), 0);
  EXPECT_EQ(Read(633), "true");
  // Puts the flag back to false for the tests that follow.
  EXPECT_EQ(Write(633, "false"), 0);
  EXPECT_EQ(Write(157, "X-One: 1"), 0);
  EXPECT_EQ(Read(157), "X-One: 1");
  // The machine's other addresses cannot be known here, so the test looks just for the loopback
  // address somewhere in the text.
  EXPECT_NE(Read(215).find("127.0.0.1"), std::string::npos);
  EXPECT_EQ(Write(215, "1.2.3.4"), 448);
}

TEST_F(GlobalPropertyTest, RowsWhoseWorkersAreNotBuiltRefuse) {
  // The names stand in table order, because the whole list is compared at the end. Whoever
  // installs a worker for one of these rows has to take its name out here, and a new row without a
  // worker has to be added in its place.
  const std::vector<std::string> unserved = {
      "loadedextensions", "usepixelscaling", "pixelscale", "systempixelscale", "screenpixelscale",
      "screenpixelscales", "fontfilesinuse", "acceptdrop", "dragimage", "dragimageoffset",
      "dragaction", "allowabledragactions", "clipboarddata[]", "dragdata[]", "rawclipboarddata[]",
      "rawdragdata[]", "fullclipboarddata[]", "fulldragdata[]", "clipboarddata", "dragdata",
      "rawclipboarddata", "rawdragdata", "fullclipboarddata", "fulldragdata", "printcollate",
      "printcolors", "printrowsfirst", "printrotated", "printcardborders", "printcopies",
      "printpagenumber", "printpaperscale", "printscale", "printtitle", "printername",
      "printfonttable", "printcommand", "availableprinters", "printersettings", "printpapersize",
      "printgutters", "printmargins", "printpaperrectangle", "printrectangle",
      "printpaperorientation", "printduplex", "printerfeatures", "printeroutput", "printranges",
  };
  const QdPropertyTable *table = QdGlobalPropertyTableGet();
  std::vector<std::string> found;
  for (uint32_t i = 0; i < table->count; i++) {
    const QdPropertyInfo &row = table->rows[i];
    if (QdGlobalPropertyIsServed(&row)) continue;
    std::string name = QdGlobalPropertyRowName(i);
    // The suffix and the prefix keep apart rows that share a name, such as dragdata with and
    // without an index.
    if (row.isArray) name += "[]";
    if (row.effective) name = "effective " + name;
    found.push_back(name);
    // Such a row refuses both ways with the unserved property's errors.
    const char *index = row.isArray ? "k" : nullptr;
    EXPECT_EQ(Read(row.property, index, row.effective), "error 456") << name;
    EXPECT_EQ(Write(row.property, "1", index, row.effective), 448) << name;
  }
  // Comparing the full lists catches both a row that lost its worker and one that gained one
  // without being removed above.
  EXPECT_EQ(found, unserved);
}

// The recording settings snap to what a recorder could use; the loudness stays within 0..100
// whichever way it is exceeded.
TEST_F(GlobalPropertyTest, MediaSettingsKeepToTheirBands) {
  struct Case {
    uint32_t property;
    const char *written;
    const char *read;
  };
  // Rates go to a nearby supported one: 16 becomes 12 and 30 becomes 32, while 5 and 100 end at
  // the outer values 8 and 48. Sample sizes 3 and 12 become 8 and 16, and channels stay within 1
  // and 2. Writing true to recording is accepted but still reads false, and the input name is cut
  // to its first four characters.
  const Case cases[] = {
      {kQdPropertyIdRecordrate, "11.05", "11.025"}, {kQdPropertyIdRecordrate, "16", "12"},
      {kQdPropertyIdRecordrate, "30", "32"},        {kQdPropertyIdRecordrate, "100", "48"},
      {kQdPropertyIdRecordrate, "5", "8"},          {kQdPropertyIdRecordrate, "22.1525", "22.05"},
      {kQdPropertyIdRecordsamplesize, "12", "16"},  {kQdPropertyIdRecordsamplesize, "3", "8"},
      {kQdPropertyIdRecordchannels, "0", "1"},      {kQdPropertyIdRecordchannels, "5", "2"},
      {kQdPropertyIdQtidlerate, "0", "1"},          {kQdPropertyIdQtidlerate, "20", "20"},
      {kQdPropertyIdPlayloudness, "-5", "0"},       {kQdPropertyIdPlayloudness, "150", "100"},
      {kQdPropertyIdPlayloudness, "40", "40"},      {kQdPropertyIdRecording, "true", "false"},
      {kQdPropertyIdPlaydestination, "external", "external"},
      {kQdPropertyIdDontuseqt, "false", "false"},
      {kQdPropertyIdRecordinput, "microphone", "micr"},
  };
  for (const Case &c : cases) {
    // Every write has to succeed, even far outside the band: these rows adjust the value and raise
    // no error.
    EXPECT_EQ(Write(c.property, c.written), 0) << c.written;
    EXPECT_EQ(Read(c.property), c.read) << c.written;
  }
  // The compression is a code of exactly four characters, so "ab" is filled up with two zero
  // characters. The value is fetched by hand instead of through Read, so that each character, the
  // zeros included, can be checked by its index.
  EXPECT_EQ(Write(kQdPropertyIdRecordcompression, "ab"), 0);
  QdExecValue value = {};
  QdGlobalPropertyFetch(context.get(), kQdPropertyIdRecordcompression, false, nullptr, &value);
  QdAutoRef<QdStringRef> code;
  ASSERT_TRUE(QdExecValueCopyAsString(*context, value, &code));
  QdExecValueRelease(value);
  ASSERT_EQ(QdStringGetLength(code), 4u);
  EXPECT_EQ(QdStringGetCharAtIndex(code, 1), u'b');
  EXPECT_EQ(QdStringGetCharAtIndex(code, 2), 0);
  EXPECT_EQ(QdStringGetCharAtIndex(code, 3), 0);
  // No record format has a name here.
  EXPECT_NE(Write(kQdPropertyIdRecordformat, "wave"), 0);
  EXPECT_EQ(Read(kQdPropertyIdRecordformat), "");
  // The cases above left the loudness at 40; this write sets it to 100 before the test ends.
  EXPECT_EQ(Write(kQdPropertyIdPlayloudness, "100"), 0);
}

}  // namespace
