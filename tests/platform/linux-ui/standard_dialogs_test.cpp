// The standard dialogs without a display: filter lists from filter texts and from types, the
// initial folder and file name, the answers and results of the runner over the headless host,
// and the custom colours of the colour chooser.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/linux-ui/linux_ui.h"

namespace {

using Types = std::vector<std::pair<std::string, std::string>>;

Types Pairs(const std::string &list) {
  Types pairs;
  for (const QdUiFileType &type : QdUiDialogSplitFilter(list))
    pairs.emplace_back(type.label, type.pattern);
  return pairs;
}

TEST(StandardDialogsTest, FilterTextsBecomeLabelAndPatternPairs) {
  struct Case {
    const char *text;
    Types pairs;
  } cases[] = {
      {"", {{"All Files (*.*)", "*.*"}}},
      // Neither comma nor line end: the text is label and pattern.
      {"*.txt;*.text", {{"*.txt;*.text", "*.txt;*.text"}}},
      {"Text,*.txt", {{"Text", "*.txt"}}},
      {"Text,*.txt\nImages,*.png;*.jpg", {{"Text", "*.txt"}, {"Images", "*.png;*.jpg"}}},
      {"Text,*.txt,All,*", {{"Text", "*.txt"}, {"All", "*"}}},
      // A label without its pattern still makes a pair.
      {"Text,*.txt,Odd", {{"Text", "*.txt"}, {"Odd", ""}}},
  };
  for (const Case &c : cases) EXPECT_EQ(Pairs(QdUiDialogFilterFromText(c.text)), c.pairs) << c.text;
}

TEST(StandardDialogsTest, TypesBecomePatternsOfTheirExtensions) {
  EXPECT_EQ(Pairs(QdUiDialogFilterFromTypes({"Images|png,jpg|JPEG", "All|"})),
            (Types{{"Images", "*.png;*.jpg"}, {"All", "*.*"}}));
  // A type without an extensions field matches every file; an empty type is skipped.
  EXPECT_EQ(Pairs(QdUiDialogFilterFromTypes({"", "Text"})), (Types{{"Text", "*.*"}}));
  const std::string none = QdUiDialogFilterFromTypes({});
  EXPECT_EQ(none, std::string("All Files\0*.*\0\0", 15));
  EXPECT_EQ(QdUiDialogFilterFromTypes({"A|a", "B|b"}), std::string("A\0*.a\0B\0*.b\0", 12));
}

class InitialPathTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qd_dialogs_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    file_ = folder_ + "/notes.txt";
    std::ofstream(file_) << "x";
  }
  void TearDown() override {
    unlink(file_.c_str());
    rmdir(folder_.c_str());
  }
  static bool IsFolder(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  std::pair<std::string, std::string> Split(const std::string &path, bool save) {
    std::string folder, name;
    QdUiDialogSplitInitialPath(path, save, IsFolder, &folder, &name);
    return {folder, name};
  }
  std::string folder_, file_;
};

TEST_F(InitialPathTest, AFileStartsInItsFolderWithItsNameOnlyWhenSaving) {
  EXPECT_EQ(Split(file_, true), std::make_pair(folder_, std::string("notes.txt")));
  EXPECT_EQ(Split(file_, false), std::make_pair(folder_, std::string()));
  // A folder is the starting folder; backslashes and "." steps are folded first.
  EXPECT_EQ(Split(folder_ + "/x/../.", false).first, folder_);
  std::string backslashed = file_;
  backslashed[backslashed.rfind('/')] = '\\';
  EXPECT_EQ(Split(backslashed, true), std::make_pair(folder_, std::string("notes.txt")));
  // A bare name is the file name; a missing folder is no starting folder.
  EXPECT_EQ(Split("draft.txt", true), std::make_pair(std::string(), std::string("draft.txt")));
  EXPECT_EQ(Split(folder_ + "/missing/x.txt", true),
            std::make_pair(std::string(), std::string("x.txt")));
  EXPECT_EQ(Split(folder_ + "/missing/", true), std::make_pair(std::string(), std::string()));
}

class DialogRunTest : public testing::Test {
 protected:
  void SetUp() override {
    auto host = std::make_unique<QdUiHeadlessDialogs>();
    host_ = host.get();
    QdUiDialogsSetHost(std::move(host));
  }
  void TearDown() override { QdUiDialogsSetHost(nullptr); }
  QdUiHeadlessDialogs *host_ = nullptr;
};

TEST_F(DialogRunTest, ChosenFilesAreOnePerLineAndTheTypeLabelIsTheResult) {
  host_->queueFiles({"/a/one", "/a/two", "/b\\three"}, 2);
  QdUiDialogReply reply;
  EXPECT_EQ(
      QdUiDialogAnswerFileWithTypes("Pick", {"Text|txt", "Images|png"}, "", 3, nullptr, &reply), 0);
  EXPECT_EQ(reply.answer, std::optional<std::string>("/a/one\n/a/two\n/b/three"));
  EXPECT_EQ(reply.result, std::optional<std::string>("Images"));
  ASSERT_EQ(host_->getFileRequests().size(), 1u);
  const QdUiFileDialogRequest &request = host_->getFileRequests()[0];
  EXPECT_EQ(request.prompt, "Pick");
  EXPECT_EQ(request.options, 3u | kQdUiDialogWithTypes);
  ASSERT_EQ(request.types.size(), 2u);
  EXPECT_EQ(request.types[1].pattern, "*.png");
  // Without a starting folder the dialog starts in the current one.
  char *cwd = getcwd(nullptr, 0);
  EXPECT_EQ(request.initial_folder, cwd);
  free(cwd);

  // Without types the result is left alone.
  host_->queueFiles({"/a/one"});
  reply = QdUiDialogReply();
  EXPECT_EQ(QdUiDialogAnswerFile("Pick", "", "", 0, nullptr, &reply), 0);
  EXPECT_EQ(reply.answer, std::optional<std::string>("/a/one"));
  EXPECT_FALSE(reply.result);
}

TEST_F(DialogRunTest, CancelAndFailureGiveCancelWithoutAnAnswer) {
  struct Case {
    void (*queue)(QdUiHeadlessDialogs *);
    int32_t code;
  } cases[] = {
      {[](QdUiHeadlessDialogs *) {}, 0},  // nothing queued: the headless cancel
      {[](QdUiHeadlessDialogs *h) { h->queueCancel(); }, 0},
      {[](QdUiHeadlessDialogs *h) { h->queueFailure(5); }, 5},
  };
  for (const Case &c : cases) {
    c.queue(host_);
    QdUiDialogReply reply;
    EXPECT_EQ(QdUiDialogAskFile("Save", "", "", 0, nullptr, &reply), c.code);
    EXPECT_FALSE(reply.answer);
    EXPECT_EQ(reply.result, std::optional<std::string>("Cancel"));
  }
  // Save and folder dialogs carry their bits; a folder dialog has no types.
  QdUiDialogReply reply;
  QdUiDialogAnswerFolder("Where", "", 0, nullptr, &reply);
  const std::vector<QdUiFileDialogRequest> &requests = host_->getFileRequests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].options, uint32_t(kQdUiDialogSave));
  EXPECT_EQ(requests[3].options, uint32_t(kQdUiDialogFolder));
  EXPECT_TRUE(requests[3].types.empty());
}

TEST_F(DialogRunTest, ColoursAreWidenedAndCustomColoursKeepTheHighByte) {
  host_->queueColor(QdUiRgb{1, 128, 255});
  bool chosen = false;
  QdColor color = {};
  EXPECT_TRUE(QdUiDialogAnswerColor(QdColor{0x12FF, 0x3400, 0xFFFF}, nullptr, &chosen, &color));
  EXPECT_TRUE(chosen);
  EXPECT_EQ(color.red, 257);
  EXPECT_EQ(color.green, 128 * 257);
  EXPECT_EQ(color.blue, 65535);
  ASSERT_EQ(host_->getColorRequests().size(), 1u);
  EXPECT_EQ(host_->getColorRequests()[0], (QdUiRgb{0x12, 0x34, 0xFF}));
  EXPECT_TRUE(QdUiDialogAnswerColor(QdColor{}, nullptr, &chosen, &color));
  EXPECT_FALSE(chosen);

  QdColor colors[16] = {};
  colors[0] = QdColor{0xABCD, 0x0100, 0x00FF};
  QdUiDialogSetCustomColors(colors);
  QdColor read[16];
  QdUiDialogGetCustomColors(read);
  EXPECT_EQ(read[0].red, 0xAB);
  EXPECT_EQ(read[0].green, 0x01);
  EXPECT_EQ(read[0].blue, 0);
  EXPECT_EQ(read[15].red, 0);
}

}  // namespace
