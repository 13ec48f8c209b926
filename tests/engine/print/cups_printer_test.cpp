// Printing through CUPS against a fixed list of destinations: defaults from a destination's
// media, the settings blob round trip, the job's options, the file CUPS is handed, and the
// print and page-setup dialogs' choices.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>

#include <string>
#include <vector>

#include "engine/print/print.h"
#include "engine/script/script.h"
#include "platform/linux-ui/linux_ui.h"
#include "tests/engine/print/print_test_support.h"
#include "tests/support/value_text.h"

namespace {

// A fixed list of destinations in place of the system's CUPS: "Laser", the default, with A4
// and colour; "Inkjet" with US letter. The job CUPS would print is recorded.
struct PrintedJob {
  std::string destination, title, pdfInfo;
  std::vector<std::string> options;
};
PrintedJob gPrinted;

cups_option_t gLaserOptions[] = {
    {const_cast<char *>("media"), const_cast<char *>("iso_a4_210x297mm")},
    {const_cast<char *>("printer-type"), const_cast<char *>("8")}};
cups_option_t gInkjetOptions[] = {
    {const_cast<char *>("media"), const_cast<char *>("na_letter_8.5x11in")}};
cups_dest_t gDests[] = {{const_cast<char *>("Inkjet"), nullptr, 0, 1, gInkjetOptions},
                        {const_cast<char *>("Laser"), nullptr, 1, 2, gLaserOptions}};
pwg_media_t gMedia[] = {{"iso_a4_210x297mm", "iso-a4", "A4", 21000, 29700},
                        {"na_letter_8.5x11in", "na-letter", "Letter", 21590, 27940}};

int StubGetDests(cups_dest_t **r_dests) {
  *r_dests = gDests;
  return 2;
}
void StubFreeDests(int, cups_dest_t *) {}
int StubPrintFile(const char *destination, const char *file, const char *title, int count,
                  cups_option_t *options) {
  gPrinted.destination = destination;
  gPrinted.title = title;
  for (int i = 0; i < count; ++i)
    gPrinted.options.push_back(std::string(options[i].name) + "=" + options[i].value);
  gPrinted.pdfInfo = RunCommand("pdfinfo '" + std::string(file) + "' 2>&1");
  return 7;
}
template <const char *pwg_media_t::*field>
pwg_media_t *StubMediaByName(const char *name) {
  for (pwg_media_t &media : gMedia)
    if (strcmp(media.*field, name) == 0) return &media;
  return nullptr;
}
pwg_media_t *StubMediaForSize(int width, int length) {
  for (pwg_media_t &media : gMedia)
    if (abs(media.width - width) <= 100 && abs(media.length - length) <= 100) return &media;
  return nullptr;
}
const QdCupsFunctions kStubCups = {StubGetDests,
                                   StubFreeDests,
                                   StubPrintFile,
                                   StubMediaByName<&pwg_media_t::pwg>,
                                   StubMediaByName<&pwg_media_t::legacy>,
                                   StubMediaByName<&pwg_media_t::ppd>,
                                   StubMediaForSize};

class CupsPrinterTest : public testing::Test {
 protected:
  void SetUp() override {
    gPrinted = {};
    ASSERT_TRUE(QdScriptStateInitialize());
    printer.initialize();
  }
  void TearDown() override {
    printer.finalize();
    QdScriptStateFinalize();
  }
  QdCupsPrinter printer{&kStubCups};
};

TEST_F(CupsPrinterTest, DefaultDestinationAndItsMediaAreSelected) {
  EXPECT_EQ(printer.getName(), "Laser");
  // A4 in points.
  EXPECT_EQ(printer.getPaperWidth(), 595);
  EXPECT_EQ(printer.getPaperHeight(), 842);
  EXPECT_EQ(printer.getFeatures() & kQdPrinterFeatureColor, kQdPrinterFeatureColor);
  printer.setName("inkjet");
  EXPECT_EQ(printer.getName(), "Inkjet");
  EXPECT_EQ(printer.getPaperWidth(), 612);
  EXPECT_EQ(printer.getPaperHeight(), 792);
  printer.setName("Plotter");
  EXPECT_EQ(QdTestDescription(gResult->getValueRef()), "\"unknown printer\"");
  EXPECT_EQ(printer.getName(), "Inkjet");
}

TEST_F(CupsPrinterTest, SettingsBlobRestoresPrinterAndSettings) {
  printer.setCopies(3);
  printer.setPaperOrientation(2);
  std::vector<uint8_t> blob = printer.getSettings();
  ASSERT_GT(blob.size(), 12u);
  EXPECT_EQ(std::string(blob.begin() + 12, blob.begin() + 16), "NMEA");
  printer.setName("Inkjet");
  EXPECT_EQ(printer.getCopies(), 1);
  printer.setSettings(blob.data(), uint32_t(blob.size()));
  EXPECT_EQ(printer.getName(), "Laser");
  EXPECT_EQ(printer.getCopies(), 3);
  EXPECT_EQ(printer.getPaperOrientation(), 2);
  EXPECT_EQ(printer.getPaperWidth(), 595);
  blob[blob.size() - 1] ^= 1;
  printer.setSettings(blob.data(), uint32_t(blob.size()));
  EXPECT_EQ(QdTestDescription(gResult->getValueRef()), "\"unknown printer\"");
}

void DrawCard(void *, QdDrawContext *ctx, QdRectangle area) {
  ctx->setForeground({0, 0, 0xffff});
  ctx->fillRect(area, false);
}

TEST_F(CupsPrinterTest, JobSendsAPdfOfItsPagesWithTheSettingsAsOptions) {
  printer.setCopies(2);
  printer.setJobTitle("two cards");
  printer.beginJob();
  printer.printArea({0, 0, 300, 400}, DrawCard, nullptr);
  printer.printArea({0, 0, 300, 400}, DrawCard, nullptr);
  printer.endJob();
  EXPECT_TRUE(gResult->isEmpty());
  EXPECT_EQ(gPrinted.destination, "Laser");
  EXPECT_EQ(gPrinted.title, "two cards");
  EXPECT_EQ(PdfPageCount(gPrinted.pdfInfo), 2) << gPrinted.pdfInfo;
  EXPECT_NE(gPrinted.pdfInfo.find("595 x 842"), std::string::npos) << gPrinted.pdfInfo;
  auto has = [&](const char *option) {
    return std::find(gPrinted.options.begin(), gPrinted.options.end(), option) !=
           gPrinted.options.end();
  };
  EXPECT_TRUE(has("media=iso_a4_210x297mm"));
  EXPECT_TRUE(has("copies=2"));
  EXPECT_TRUE(has("sides=one-sided"));
}

// An output of a file prints into that file: the job's PDF is kept there and CUPS is handed
// nothing. Selecting a destination goes back to printing on it.
TEST_F(CupsPrinterTest, FileOutputWritesThePdfAndPrintsNothing) {
  char folder[] = "/tmp/quaverline-cups-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/job.pdf";
  printer.setOutputLocation(kQdPrinterOutputFile, path.c_str());
  printer.beginJob();
  printer.printArea({0, 0, 300, 400}, DrawCard, nullptr);
  printer.printArea({0, 0, 300, 400}, DrawCard, nullptr);
  printer.endJob();
  EXPECT_TRUE(gResult->isEmpty());
  EXPECT_EQ(gPrinted.destination, "");
  const std::string info = RunCommand("pdfinfo '" + path + "' 2>&1");
  EXPECT_EQ(PdfPageCount(info), 2) << info;
  EXPECT_NE(info.find("595 x 842"), std::string::npos) << info;

  printer.setName("Inkjet");
  printer.printArea({0, 0, 300, 400}, DrawCard, nullptr);
  EXPECT_EQ(gPrinted.destination, "Inkjet");
  RunCommand("rm -rf '" + std::string(folder) + "'");
}

// The dialogs through a headless host: an accepted print dialog moves the settings to what was
// chosen (another destination, copies, collate, pages, orientation); the page-setup dialog sets
// paper and margins; a cancel or a failure leaves everything as it was.
class CupsPrinterDialogTest : public CupsPrinterTest {
 protected:
  void SetUp() override {
    CupsPrinterTest::SetUp();
    auto host = std::make_unique<QdUiHeadlessPrintDialogs>();
    dialogs = host.get();
    QdUiPrintDialogsSetHost(std::move(host));
  }
  void TearDown() override {
    QdUiPrintDialogsSetHost(nullptr);
    CupsPrinterTest::TearDown();
  }
  QdUiHeadlessPrintDialogs *dialogs = nullptr;
};

TEST_F(CupsPrinterDialogTest, AcceptedPrintDialogAppliesTheChoices) {
  printer.setCopies(2);
  QdUiPrintChoices choices;
  choices.printer = "inkjet";
  choices.copies = 4;
  choices.collate = true;
  // Out of order, overlapping and one reversed: sorted and merged, the reversed one dropped.
  choices.rangeCount = 3;
  choices.ranges = {{5, 6}, {2, 4}, {4, 1}};
  choices.orientation = 2;
  choices.paperWidth = 612, choices.paperHeight = 792;
  dialogs->queueChoices(choices);
  EXPECT_EQ(printer.showPrinterDialog(false, nullptr), 0);
  ASSERT_EQ(dialogs->getShown().size(), 1u);
  const QdUiPrintChoices &shown = dialogs->getShown()[0];
  EXPECT_EQ(shown.printer, "Laser");
  EXPECT_EQ(shown.copies, 2);
  EXPECT_EQ(shown.paperWidth, 595);

  EXPECT_EQ(printer.getName(), "Inkjet");
  EXPECT_EQ(printer.getCopies(), 4);
  EXPECT_TRUE(printer.getCollate());
  EXPECT_EQ(printer.getPaperOrientation(), 2);
  ASSERT_EQ(printer.getPageRangeCount(), 1);
  EXPECT_EQ(printer.getPageRanges()[0].from, 2);
  EXPECT_EQ(printer.getPageRanges()[0].to, 6);
  // The choices travel in the saved settings.
  std::vector<uint8_t> blob = printer.getSettings();
  printer.setName("Laser");
  printer.setSettings(blob.data(), uint32_t(blob.size()));
  EXPECT_EQ(printer.getName(), "Inkjet");
  EXPECT_EQ(printer.getCopies(), 4);

  // Choosing all pages again clears the ranges; the selection and current page are kept as such.
  for (int32_t count : {0, -2, -1}) {
    choices.rangeCount = count;
    choices.ranges.clear();
    dialogs->queueChoices(choices);
    EXPECT_EQ(printer.showPrinterDialog(false, nullptr), 0);
    EXPECT_EQ(printer.getPageRangeCount(), count);
  }
}

TEST_F(CupsPrinterDialogTest, PageSetupSetsPaperAndMargins) {
  QdUiPrintChoices choices;
  choices.printer = "Laser";
  choices.paperWidth = 612, choices.paperHeight = 792;
  choices.orientation = 2;
  choices.margins[0] = 10, choices.margins[1] = 20, choices.margins[2] = 30;
  choices.margins[3] = 40;
  choices.copies = 9;  // not the page setup's to change
  dialogs->queueChoices(choices);
  EXPECT_EQ(printer.showPageSetupDialog(false, nullptr), 0);
  EXPECT_EQ(printer.getPaperWidth(), 612);
  EXPECT_EQ(printer.getPaperOrientation(), 2);
  int32_t margins[4];
  printer.getMargins(margins);
  EXPECT_EQ(margins[0], 10);
  EXPECT_EQ(margins[3], 40);
  EXPECT_EQ(printer.getCopies(), 1);
}

TEST_F(CupsPrinterDialogTest, CancelFailureAndUnknownPrinterLeaveTheSettings) {
  printer.setCopies(3);
  dialogs->queueCancel();
  EXPECT_EQ(printer.showPrinterDialog(false, nullptr), 1);
  dialogs->queueFailure();
  EXPECT_EQ(printer.showPageSetupDialog(false, nullptr), 2);
  // Nothing queued: the headless dialog cancels.
  EXPECT_EQ(printer.showPrinterDialog(false, nullptr), 1);
  EXPECT_EQ(printer.getName(), "Laser");
  EXPECT_EQ(printer.getCopies(), 3);
  EXPECT_EQ(printer.getPaperWidth(), 595);
  // A destination CUPS does not know keeps the current one.
  QdUiPrintChoices choices = dialogs->getShown()[0];
  choices.printer = "Plotter";
  dialogs->queueChoices(choices);
  EXPECT_EQ(printer.showPrinterDialog(false, nullptr), 0);
  EXPECT_EQ(printer.getName(), "Laser");
  EXPECT_EQ(printer.getCopies(), 3);
}

// Without CUPS there is no destination: selecting one and printing fail with the printer's
// own messages.
TEST(CupsPrinterWithoutCups, KnowsNoDestinationAndFailsToPrint) {
  ASSERT_TRUE(QdScriptStateInitialize());
  {
    QdCupsPrinter printer(nullptr);
    printer.initialize();
    EXPECT_EQ(printer.getName(), "");
    printer.setName("Laser");
    EXPECT_EQ(QdTestDescription(gResult->getValueRef()), "\"unknown printer\"");
    printer.beginJob();
    printer.printArea({0, 0, 300, 400}, DrawCard, nullptr);
    printer.endJob();
    EXPECT_EQ(QdTestDescription(gResult->getValueRef()), "\"printing failed\"");
    EXPECT_TRUE(printer.getSettings().empty());
    printer.finalize();
  }
  QdScriptStateFinalize();
}

TEST(CupsConversions, PaperSizes) {
  EXPECT_EQ(QdCupsPointsFromTenthsMillimetre(2100), 595);
  EXPECT_EQ(QdCupsPointsFromTenthsMillimetre(2970), 842);
  EXPECT_EQ(QdCupsTenthsMillimetreFromPoints(72), 254);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(QdCupsMediaSize(&kStubCups, "A4", &w, &h));
  EXPECT_EQ(w, 595);
  EXPECT_EQ(h, 842);
  ASSERT_TRUE(QdCupsMediaSize(&kStubCups, "na-letter", &w, &h));
  EXPECT_EQ(w, 612);
  EXPECT_FALSE(QdCupsMediaSize(&kStubCups, "no such paper", &w, &h));
}

}  // namespace
