// The printer model: card layout on pages, page ranges, blank pages, and the job's states with
// what they leave in the result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/print/print.h"
#include "engine/script/script.h"
#include "tests/support/value_text.h"

namespace {

// Checks the printer model against a device that prints nothing and writes down what it is asked,
// so a test can compare a job's whole traffic with a list of strings. The printer holds the
// journal and hands each device a reference to it, so the lines outlast the device, which is
// deleted when it is closed. The fixture brings the script state up before the printer and takes
// it down after it, and job results are read from gResult.
struct Journal {
  std::vector<std::string> calls;
  int32_t failShowPage = 0;  // the code the n-th showPage answers with, 0 for none
};

class JournalDevice : public QdPrinterDevice {
 public:
  explicit JournalDevice(Journal &journal) : journal(journal) {}
  const char *getError() override { return nullptr; }
  int32_t cancel() override {
    journal.calls.push_back("cancel");
    return kQdPrintResultCancelled;
  }
  int32_t showPage() override {
    journal.calls.push_back("page");
    return journal.failShowPage;
  }
  int32_t begin(const QdPrintRect &source, const QdPrintRect &destination,
                QdDrawContext *&r_context) override {
    // A card shows up only as its left edge and the top left corner of its destination, cut to
    // whole points, so sizes and scale leave no trace in the journal.
    journal.calls.push_back("card " + std::to_string(int(source.left)) + " at " +
                            std::to_string(int(destination.left)) + "," +
                            std::to_string(int(destination.top)));
    // The context made here is deleted in end(), so the two calls must come in pairs.
    r_context = new QdGraphicsContext(1, 1, true);
    return 0;
  }
  int32_t end(QdDrawContext *context) override {
    delete context;
    return 0;
  }
  int32_t makeAnchor(const char *, double, double) override { return 0; }
  int32_t makeLink(const char *, const QdPrintRect &, int32_t) override { return 0; }
  int32_t makeBookmark(const char *, double, double, uint32_t, bool) override { return 0; }

 private:
  Journal &journal;
};

class JournalPrinter : public QdPrinter {
 public:
  Journal journal;
  int devices = 0;

 protected:
  void doInitialize() override {}
  void doFinalize() override {}
  // Accepts the empty name alone; it reads the first character, so name must not be null.
  bool doResetSettings(const char *name) override { return *name == '\0'; }
  bool doResetSettingsFromData(const uint8_t *, uint32_t) override { return false; }
  std::string doFetchName() override { return "journal"; }
  std::vector<uint8_t> doFetchSettings() override { return {}; }
  void doResync() override { clearSettingsChanged(); }
  int32_t doPrinterSetup(bool, void *) override { return 2; }
  int32_t doPageSetup(bool, void *) override { return 2; }
  int32_t doCreateDevice(const char *, QdPrinterDevice *&r_device) override {
    devices++;
    journal.calls.push_back("open");
    r_device = new JournalDevice(journal);
    return 0;
  }
  int32_t doDestroyDevice(QdPrinterDevice *device) override {
    journal.calls.push_back("close");
    delete device;
    return 0;
  }
};

void Nothing(void *, QdDrawContext *, QdRectangle) {}

class PrinterTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QdScriptStateInitialize());
    printer.initialize();
  }
  void TearDown() override {
    printer.finalize();
    QdScriptStateFinalize();
  }
  // Cards of 300 × 400 points, told apart by their left edge.
  void printCards(int count) {
    // The job around the loop keeps all the cards on one device.
    printer.beginJob();
    for (int i = 0; i < count; ++i) printer.printArea({int16_t(i), 0, 300, 400}, Nothing, nullptr);
    printer.endJob();
  }
  // The description puts strings in quotes, hence the escaped quotes in the expected texts.
  static std::string Result() { return QdTestDescription(gResult->getValueRef()); }

  JournalPrinter printer;
};

// After the first card the next place would be 72 + 300 + 36 = 408 across or 72 + 400 + 36 = 508
// down. Neither has room for another card of this size, so a page break comes between them. The
// last page gets no "page" line, only the close.
TEST_F(PrinterTest, TwoTallCardsGoOnTwoPages) {
  printCards(2);
  EXPECT_EQ(printer.journal.calls, (std::vector<std::string>{"open", "card 0 at 72,72", "page",
                                                             "card 1 at 72,72", "close"}));
  EXPECT_EQ(printer.getJobLevel(), 0u);
}

// With gaps of 36 points the second card starts at 72 + 200 + 36 = 308. The third would start at
// 544, too far right, so it opens a row at 72 + 100 + 36 = 208.
TEST_F(PrinterTest, SmallCardsFillRowsThenColumns) {
  printer.beginJob();
  for (int i = 0; i < 3; ++i) printer.printArea({int16_t(i), 0, 200, 100}, Nothing, nullptr);
  printer.endJob();
  EXPECT_EQ(printer.journal.calls,
            (std::vector<std::string>{"open", "card 0 at 72,72", "card 1 at 308,72",
                                      "card 2 at 72,208", "close"}));
  printer.journal.calls.clear();
  // Now the second card goes below the first, at 72 + 300 + 36 = 408. The third would start at
  // 744, so it moves to the next column at 308.
  printer.setRowsFirst(false);
  printer.beginJob();
  for (int i = 0; i < 3; ++i) printer.printArea({int16_t(i), 0, 200, 300}, Nothing, nullptr);
  printer.endJob();
  EXPECT_EQ(printer.journal.calls,
            (std::vector<std::string>{"open", "card 0 at 72,72", "card 1 at 72,408",
                                      "card 2 at 308,72", "close"}));
}

// Settings at the ends of their ranges push cards off the page or onto the next row instead
// of overflowing the layout's arithmetic.
TEST_F(PrinterTest, ExtremeScalesAndGapsStillLayOutCards) {
  struct Case {
    double scale;
    int32_t rowGap, columnGap;
    std::vector<std::string> calls;
  };
  // A huge column gap alone sends the second card to the next row, at 72 + 100 + 36 = 208; with a
  // huge row gap as well, it needs a new page. The first card sits at 72,72 even at a scale of
  // 1e12.
  const Case cases[] = {
      {1e12, 36, 36, {"open", "card 0 at 72,72", "page", "card 1 at 72,72", "close"}},
      {1.0, 36, INT32_MAX, {"open", "card 0 at 72,72", "card 1 at 72,208", "close"}},
      {1.0, INT32_MAX, INT32_MAX, {"open", "card 0 at 72,72", "page", "card 1 at 72,72", "close"}},
  };
  for (const Case &c : cases) {
    // One printer serves all the cases, so each clears the calls and sets both the scale and the
    // gutters again.
    printer.journal.calls.clear();
    printer.setScale(c.scale);
    printer.setGutters(c.rowGap, c.columnGap);
    printer.beginJob();
    for (int i = 0; i < 2; ++i) printer.printArea({int16_t(i), 0, 200, 100}, Nothing, nullptr);
    printer.endJob();
    EXPECT_EQ(printer.journal.calls, c.calls) << c.scale << " " << c.rowGap << " " << c.columnGap;
  }
}

TEST_F(PrinterTest, RangesPrintOnlyTheirPagesWhileEveryPageCounts) {
  // The ranges stand out of order on purpose: the pages still come out as 2, then 3.
  const QdPrintPageRange ranges[] = {{3, 3}, {2, 2}};
  printer.setPageRanges(2, ranges);
  printer.beginJob();
  std::vector<int32_t> numbers;
  for (int i = 0; i < 4; ++i) {
    // Read before the card is placed. The second reading is still 1, because page 1 ends only when
    // the next card finds no room on it.
    numbers.push_back(printer.getPageNumber());
    printer.printArea({int16_t(i), 0, 300, 400}, Nothing, nullptr);
  }
  numbers.push_back(printer.getPageNumber());
  printer.endJob();
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 1, 2, 3, 4}));
  // Pages 2 and 3 only: their cards and the breaks that end them.
  EXPECT_EQ(printer.journal.calls, (std::vector<std::string>{"open", "card 1 at 72,72", "page",
                                                             "card 2 at 72,72", "page", "close"}));
  EXPECT_EQ(printer.getPageNumber(), 0);
}

TEST_F(PrinterTest, BreakOnAnEmptyPageStillEmitsIt) {
  // With no beginJob around it, the break is a job of its own, which opens and closes the device.
  printer.printBreak();
  EXPECT_EQ(printer.journal.calls, (std::vector<std::string>{"open", "page", "close"}));
}

TEST_F(PrinterTest, FailedJobReportsUntilClosedAndTheNextJobStartsFresh) {
  printer.journal.failShowPage = kQdPrintResultFailed;
  printer.beginJob();
  printer.printBreak();
  // The state turns to 2 as soon as showPage fails, while the device stays open until endJob.
  EXPECT_EQ(printer.getJobState(), 2);
  printer.printArea({0, 0, 300, 400}, Nothing, nullptr);  // nothing more happens
  printer.endJob();
  EXPECT_EQ(Result(), "\"printing failed\"");
  EXPECT_EQ(printer.journal.calls, (std::vector<std::string>{"open", "page", "close"}));
  printer.journal.failShowPage = 0;
  // This break is a new job: it makes the second device and clears the failure from the result.
  printer.printBreak();
  EXPECT_EQ(printer.devices, 2);
  EXPECT_TRUE(gResult->isEmpty());

  printer.beginJob();
  printer.cancelJob();
  // The result is there right after cancelJob, before the job is ended.
  EXPECT_EQ(Result(), "\"Cancel\"");
  printer.endJob();
  EXPECT_EQ(printer.getJobState(), 0);
}

TEST_F(PrinterTest, SettingsKeepTheirRules) {
  printer.setScale(-1);
  EXPECT_EQ(printer.getScale(), 1.0);
  printer.setScale(0.5);
  EXPECT_EQ(printer.getScale(), 0.5);
  printer.getFeatures();
  EXPECT_FALSE(printer.isSettingsChanged());
  printer.setCopies(1);
  EXPECT_FALSE(printer.isSettingsChanged());
  printer.setCopies(2);
  EXPECT_TRUE(printer.isSettingsChanged());
  // Orientation 2 swaps the sides and the paper scale divides them: 792 / 2 = 396 wide and 612 / 2
  // = 306 high.
  printer.setPaperSize(612, 792);
  printer.setPaperOrientation(2);
  printer.setPaperScale(2.0);
  QdRectangle paper = printer.getPaperRectangle();
  EXPECT_EQ(paper.width, 396);
  EXPECT_EQ(paper.height, 306);
  printer.setName("no such printer");
  EXPECT_EQ(Result(), "\"unknown printer\"");
}

}  // namespace
