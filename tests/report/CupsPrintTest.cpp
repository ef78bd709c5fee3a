// 打印 through a real print system: the report goes through the program's own print path
// (the print dialog skipped, the printer chosen by name) to CUPS and its virtual PDF
// printer, and the PDF the printer writes has the report's pages and texts.
//
// scripts/cups-pdf-printer starts the scheduler and adds the printer when needed. Where no
// scheduler can run the test is skipped with the reason; under CI (CI set) that is a
// failure, since CI installs CUPS.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include "CReportPrinter.h"
#include "CVardexDoc.h"
#include "Messages.h"
#include "RawFile.h"
#include "ReportRenderer.h"
#include "SettingsFile.h"
#include "ShellOutput.h"
#include "Simulator.h"
#include "TempDir.h"

using namespace vardex;

namespace {

// An empty problem means that printer and output are both filled. With a problem set either may
// still be empty, so callers look at problem first.
struct PrintSystem {
    std::string printer, output, problem;
};

// Runs the script that makes the printer; problem says why there is none.
PrintSystem printSystem() {
    PrintSystem s;
    QProcess script;
    script.start(QStringLiteral(VARDEX_SOURCE_DIR "/scripts/cups-pdf-printer"), {});
    // The wait also returns false when the script could not be started, so both cases end in the
    // same message after a minute at the longest.
    if (!script.waitForFinished(60000)) {
        script.kill();
        // kill() only sends the signal. This second, shorter wait lets the process end before the
        // QProcess object is destroyed.
        script.waitForFinished(5000);
        s.problem = "scripts/cups-pdf-printer did not finish";
        return s;
    }
    // The exit code means something only after a normal exit, so a crash is tested for first. The
    // script's own error text becomes the reason, with a fixed text when it printed none, since an
    // empty problem would read as success.
    if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
        s.problem = script.readAllStandardError().trimmed().toStdString();
        if (s.problem.empty())
            s.problem = "scripts/cups-pdf-printer failed";
        return s;
    }
    // The script answers in key=value lines. mid(8) and mid(7) cut off "printer=" and "output=",
    // other lines are passed over, and a repeated key takes its last value.
    for (const QString& line : QString::fromUtf8(script.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(QStringLiteral("printer=")))
            s.printer = line.mid(8).toStdString();
        else if (line.startsWith(QStringLiteral("output=")))
            s.output = line.mid(7).toStdString();
    }
    if (s.printer.empty() || s.output.empty())
        s.problem = "scripts/cups-pdf-printer named no printer or folder";
    return s;
}

// The error_code overloads keep a missing or unreadable folder from throwing: it gives an empty
// set, and an error on the way ends the listing with what was found so far. The extension is
// compared with its case.
std::set<std::string> pdfsIn(const std::string& folder) {
    std::set<std::string> out;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().extension() == ".pdf")
            out.insert(it->path().string());
    return out;
}

// lpstat -o prints a line for each job still waiting or printing. Its errors are dropped, so a
// failing lpstat looks like an empty queue too; the test therefore also asks for a new PDF that
// has pages.
bool queueEmpty(const std::string& printer) {
    return fixtures::shellOutput("lpstat -o '" + printer + "' 2>/dev/null").empty();
}

// The 6 is the length of "Pages:", and atoi skips the blanks behind it, so "Pages:   12" gives 12.
// When pdfinfo prints no such line, as for a file it cannot read, the result is -1.
int pdfPages(const std::string& pdf) {
    const std::string info = fixtures::shellOutput("pdfinfo '" + pdf + "' 2>/dev/null");
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// Takes the place of the message presenter for as long as it lives, and keeps the texts instead of
// showing them. The destructor puts the previous presenter back, so two of these must end in the
// reverse order of their making.
struct RecordingMessages : MessagePresenter {
    std::vector<QString> shown;
    MessagePresenter* previous = installMessagePresenter(this);
    ~RecordingMessages() override { installMessagePresenter(previous); }
    void show(QWidget*, MessageKind, const QString& text) override { shown.push_back(text); }
};

} // namespace

TEST(CupsPrint, TheReportComesOutOfTheVirtualPdfPrinter) {
    const PrintSystem cups = printSystem();
    if (!cups.problem.empty()) {
        if (std::getenv("CI"))
            FAIL() << "no print system in CI: " << cups.problem;
        GTEST_SKIP() << "no print system here: " << cups.problem;
    }

    TempDir dir;
    SimulationOptions o;
    o.points = 150;
    o.seed = 11;
    CProfile p = simulateProfile(o);
    p.setProjectName("打印测试大桥");
    TempDir::write(dir.file("pile.CS"), serializeProfile(p));
    CVardexDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(dir.file("pile.CS")).loaded);
    // The client's name and the footer text set here are looked for in the printed PDF below, and
    // so is the page numbering.
    fixtures::writeSettings(dir.path(), {{"委托单位", "某建设集团"},
                                         {"打印页脚", "1"},
                                         {"页脚内容", "Vardex print check"},
                                         {"页脚边距", "1.0"},
                                         {"页码打印", "1"},
                                         {"页码格式", "4"},
                                         {"页码位置", "0"}});
    const PrintSettings settings = PrintSettings::inFolder(dir.path());
    const int pages = ReportRenderer(&doc, settings).pageCount();
    // With several pages the numbering texts of the first and the last page differ, so finding
    // both shows that the whole report was printed.
    ASSERT_GE(pages, 5);

    // Taken before printing: the printer's folder may hold PDFs of earlier runs, and only a file
    // missing from this set counts as ours.
    const std::set<std::string> before = pdfsIn(cups.output);
    RecordingMessages messages;
    // The printer's name is a static setting that outlasts the CReportPrinter object, so it is
    // cleared right after the print for the tests that follow.
    CReportPrinter::setUnattendedPrinter(QString::fromStdString(cups.printer));
    CReportPrinter(doc, settings, nullptr).print();
    CReportPrinter::setUnattendedPrinter({});
    ASSERT_TRUE(messages.shown.empty()) << messages.shown.front().toStdString();

    // The job runs through the scheduler's filters; wait (bounded) for the printer's file.
    std::string pdf;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (pdf.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        // While a job is queued its PDF may be half written, so the folder is not looked at yet.
        // After that a file must be new and have at least one page; otherwise the loop goes round
        // again until the deadline.
        if (!queueEmpty(cups.printer))
            continue;
        for (const std::string& file : pdfsIn(cups.output))
            if (!before.count(file) && pdfPages(file) > 0)
                pdf = file;
    }
    ASSERT_FALSE(pdf.empty()) << "no PDF from " << cups.printer << " in " << cups.output;

    EXPECT_EQ(pdfPages(pdf), pages);
    const std::string text = fixtures::shellOutput("pdftotext -enc UTF-8 '" + pdf + "' -");
    // For a report of 6 pages the last two texts are "共6页 第1页" and "共6页 第6页".
    for (const std::string& expected :
         {std::string("Vardex print check"), std::string("工程名称:打印测试大桥"),
          std::string("某建设集团"), "共" + std::to_string(pages) + "页 第1页",
          "共" + std::to_string(pages) + "页 第" + std::to_string(pages) + "页"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // Failed expectations above do not end the test, so the PDF is removed in that case too.
    std::filesystem::remove(pdf);
}

// Needs no scheduler set up by the script, so it is not skipped where the test above is. The count
// is asserted, not just expected, because the next line reads the first message.
TEST(CupsPrint, AnUnknownPrinterIsReported) {
    CVardexDoc doc;
    TempDir dir;
    RecordingMessages messages;
    CReportPrinter::setUnattendedPrinter(QStringLiteral("no-such-printer-of-vardex"));
    CReportPrinter(doc, PrintSettings::inFolder(dir.path()), nullptr).print();
    CReportPrinter::setUnattendedPrinter({});
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral("no-such-printer-of-vardex")));
}
