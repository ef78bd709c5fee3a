// The report made end to end: a PDF whose pages and Chinese text poppler reads back, the
// preview's pages, and a PDF write that fails or is cancelled leaving the old file.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <QAction>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <gtest/gtest.h>

#include "CIniFile.h"
#include "CReportPrinter.h"
#include "CVardexDoc.h"
#include "RawFile.h"
#include "ReportOutput.h"
#include "ReportRenderer.h"
#include "ShellOutput.h"
#include "Simulator.h"
#include "TempDir.h"

using namespace vardex;

namespace {

std::string run(const std::string& command) {
    return fixtures::shellOutput(command);
}

// Members are destroyed in reverse order, so doc goes before the folder holding the file it
// opened. The fixed seed makes the simulator's profile repeatable, and the profile reaches the
// document as a file that is written and then opened, not as an object set in memory.
struct Fixture {
    TempDir dir;
    CVardexDoc doc;

    explicit Fixture(int points) {
        SimulationOptions o;
        o.points = points;
        o.seed = 7;
        CProfile p = simulateProfile(o);
        p.setProjectName("跨江大桥");
        TempDir::write(dir.file("pile.CS"), serializeProfile(p));
        // EXPECT is used because gtest's ASSERT macros return from the function and cannot stand
        // in a constructor. A failed open is therefore reported, but the test still runs on.
        EXPECT_TRUE(doc.OnOpenDocument(dir.file("pile.CS")).loaded);
    }
    PrintSettings settings() const { return PrintSettings::inFolder(dir.path()); }
    // settings().setUp(ini) prepares the ini object from the same PrintSettings that the renderer
    // and printer are given, so entries written here are the ones they work from. An ASSERT
    // failing in this helper leaves the helper only, not the calling test.
    void settingsFile(const std::vector<std::pair<std::string, std::string>>& entries) {
        CIniFile ini;
        settings().setUp(ini);
        ASSERT_TRUE(ini.openForWriting());
        ini.writeSection("Data");
        for (const auto& [k, v] : entries)
            ini.writeText(k, v);
        ASSERT_TRUE(ini.close());
    }
};

} // namespace

TEST(ReportPdf, PagesAndChineseTextReadBack) {
    Fixture f(150);
    f.settingsFile({{"委托单位", "某建设集团"},
                    {"打印页脚", "1"},
                    {"页脚内容", "桩基检测报告"},
                    {"页脚边距", "1.0"},
                    {"页码打印", "1"},
                    {"页码格式", "4"},
                    {"页码位置", "1"},
                    {"起始页码", "1"}});
    ReportRenderer renderer(&f.doc, f.settings());
    const int pages = renderer.pageCount();
    ASSERT_GE(pages, 5);
    const std::string pdf = f.dir.file("r.pdf");
    const WriteResult written = writeReportPdf(renderer, pdf);
    ASSERT_TRUE(written) << written.message;

    const std::string info = run("pdfinfo '" + pdf + "'");
    const std::size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    // "Pages:" has six characters, so the number is read from at + 6; atoi skips the padding
    // blanks and stops at the line's end.
    EXPECT_EQ(std::atoi(info.c_str() + at + 6), pages);
    EXPECT_NE(info.find("(A4)"), std::string::npos);
    const std::string text = run("pdftotext -enc UTF-8 '" + pdf + "' -");
    for (const char* expected : {"检 测 报 告", "某建设集团", "非金属超声波探伤仪检测分析报告",
                                 "非金属超声波探伤仪数据分析报告", "工程名称:跨江大桥",
                                 "异常测点:", "桩基检测报告", "序号", "(km/s)"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // Numbering starts at 1 (起始页码), so the last page's number equals the page count: with 7 pages
    // the text sought is "共7页 第7页".
    const std::string lastPage =
        "共" + std::to_string(pages) + "页 第" + std::to_string(pages) + "页";
    EXPECT_NE(text.find(lastPage), std::string::npos) << lastPage;
    // Page 2 alone holds the report page's title.
    const std::string page2 = run("pdftotext -enc UTF-8 -f 2 -l 2 '" + pdf + "' -");
    EXPECT_NE(page2.find("非金属超声波探伤仪检测分析报告"), std::string::npos);
    EXPECT_EQ(page2.find("检 测 报 告"), std::string::npos);
}

TEST(ReportPdf, FailedOrCancelledWriteKeepsTheOldFile) {
    Fixture f(300);
    ReportRenderer renderer(&f.doc, f.settings());
    const std::string pdf = f.dir.file("r.pdf");
    TempDir::write(pdf, {'o', 'l', 'd'});
    int calls = 0;
    // The callback agrees to go on while done is 1 or 2 and refuses at 3, so exactly three calls
    // are expected. A fourth would mean the writer went on after the refusal, and a count starting
    // from 0 would also give four.
    EXPECT_EQ(writeReportPdf(renderer, pdf,
                             [&](int done, int total) {
                                 ++calls;
                                 EXPECT_LE(done, total);
                                 return done < 3;
                             })
                  .kind,
              WriteFailure::Interrupted);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(TempDir::read(pdf), (std::vector<std::uint8_t>{'o', 'l', 'd'}));

    // The folder "missing" was never made, so the file cannot be created. The renderer is the one
    // whose write was just interrupted, so this also needs it to be usable again.
    const WriteResult missing = writeReportPdf(renderer, f.dir.file("missing/r.pdf"));
    EXPECT_EQ(missing.kind, WriteFailure::CannotCreate);
    EXPECT_FALSE(missing.message.empty());
}

TEST(ReportPdf, PreviewShowsEveryPageAndTheSettingsOfTheMoment) {
    Fixture f(150);
    f.settingsFile({{"打印页眉", "1"}, {"页眉内容", "旧页眉"}, {"页眉边距", "1.5"}});
    ReportRenderer renderer(&f.doc, f.settings());
    const int pages = renderer.pageCount();
    CReportPrinter printer(f.doc, f.settings(), nullptr);
    {
        // The dialog is shown before its pages are counted, because Qt fills the preview when the
        // dialog first becomes visible.
        std::unique_ptr<QPrintPreviewDialog> preview = printer.createPreview();
        preview->show();
        auto* widget = preview->findChild<QPrintPreviewWidget*>();
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->pageCount(), pages);
        preview->close();
    }
    CVardexDoc empty; // no test loaded: three pages of decorations
    CReportPrinter none(empty, f.settings(), nullptr);
    std::unique_ptr<QPrintPreviewDialog> preview = none.createPreview();
    preview->show();
    EXPECT_EQ(preview->findChild<QPrintPreviewWidget*>()->pageCount(), 3);
    preview->close();

    // A change saved in the settings shows in the next output.
    f.settingsFile({{"打印页眉", "1"}, {"页眉内容", "新页眉"}, {"页眉边距", "1.5"}});
    const std::string pdf = f.dir.file("r.pdf");
    // The printer was built while the old header text was saved, so this passes only if the
    // settings are read again at export and not kept from construction.
    ASSERT_EQ(printer.exportPdfTo(QString::fromStdString(pdf)), ReportOutcome::Done);
    const std::string text = run("pdftotext -enc UTF-8 -f 1 -l 1 '" + pdf + "' -");
    EXPECT_NE(text.find("新页眉"), std::string::npos);
    EXPECT_EQ(text.find("旧页眉"), std::string::npos);
}

// The report is laid out for portrait A4: nothing in the preview turns the page.
TEST(ReportPdf, PreviewOffersNoLandscape) {
    Fixture f(20);
    // The test owns the device and hands it to the printer, so the orientation can be read from it
    // after the preview's actions have run.
    QPrinter device(QPrinter::HighResolution);
    CReportPrinter::preparePrinter(device);
    CReportPrinter printer(f.doc, f.settings(), nullptr, &device);
    std::unique_ptr<QPrintPreviewDialog> preview = printer.createPreview();
    preview->show();
    int greyed = 0;
    for (QAction* action : preview->findChildren<QAction*>()) {
        // Disabled actions are counted and enabled checkable ones triggered. Plain actions are
        // left alone: in Qt's preview dialog print and page setup are of that kind, and each would
        // open a dialog waiting for a user.
        if (!action->isEnabled())
            ++greyed;
        else if (action->isCheckable())
            action->trigger(); // fit, orientation and page modes
    }
    EXPECT_EQ(device.pageLayout().orientation(), QPageLayout::Portrait);
    // Without this check the test would also pass if no actions were found and nothing had been
    // triggered.
    EXPECT_GE(greyed, 1);
    preview->close();
}
