// Bad input through the whole window: every class of damaged raw data file, and every kind
// of file that is no raw data file, is opened with File > Open and picked in the panel's
// list. A refused file is told with a message ("不是原始数据文件: …" for what is no raw
// data file) and leaves the loaded test; a file that loads is shown everywhere the user
// looks — the panel's fields and read-outs, the table's cells, the chart, the wave pictures,
// the report pages, the CSV, the Word and Excel cells and the wave text — without a crash
// and without a "nan" or "inf" in any text.

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTest>
#include <condition_variable>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "AppTestSupport.h"
#include "BadRawFiles.h"
#include "CGraphView.h"
#include "CMainFrame.h"
#include "CPageTabs.h"
#include "CParaView.h"
#include "CPrintParamDlg.h"
#include "CSectionDataView.h"
#include "CSingleWaveCtrl.h"
#include "CVardexApp.h"
#include "CVardexDoc.h"
#include "CVardexView.h"
#include "CWSView.h"
#include "CsvExport.h"
#include "Deadline.h"
#include "ExcelSheetExport.h"
#include "GbkText.h"
#include "OfficeCommandFixture.h"
#include "OfficeCommands.h"
#include "OfficeRecorder.h"
#include "RecordingPageCanvas.h"
#include "ReportOutput.h"
#include "ReportRenderer.h"
#include "TinyZip.h"
#include "Unprivileged.h"
#include "WavePicture.h"
#include "WaveText.h"
#include "WaveTrain.h"
#include "WordReportExport.h"

using namespace vardex;
using namespace vardex::fixtures;
using vardex::apptest::MessageRecorder;
using vardex::apptest::ScratchSettings;

namespace {

// Every text the user can see, each with where it was seen.
class SeenTexts {
public:
    void add(const std::string& where, const std::string& text) {
        if (m_found.empty() && !nonFiniteWord(text).empty())
            m_found = where + ": \"" + text + "\"";
    }
    void add(const std::string& where, const QString& text) { add(where, text.toStdString()); }
    // Where the first non-finite word was seen; empty when none was.
    const std::string& found() const { return m_found; }

    void addWidgets(const std::string& where, const QWidget& root) {
        for (const QLineEdit* e : root.findChildren<QLineEdit*>())
            add(where + " field " + e->objectName().toStdString(), e->text());
        for (const QLabel* l : root.findChildren<QLabel*>())
            add(where + " label", l->text());
        for (const QAbstractButton* b : root.findChildren<QAbstractButton*>())
            add(where + " button", b->text());
        for (const QListWidget* list : root.findChildren<QListWidget*>())
            for (int i = 0; i < list->count(); ++i)
                add(where + " list", list->item(i)->text());
        for (const QComboBox* c : root.findChildren<QComboBox*>())
            for (int i = 0; i < c->count(); ++i)
                add(where + " combo", c->itemText(i));
    }
    void addModel(const std::string& where, const QAbstractItemModel& model) {
        for (int c = 0; c < model.columnCount(); ++c)
            add(where + " heading", model.headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < model.rowCount(); ++r) {
            add(where + " row heading", model.headerData(r, Qt::Vertical).toString());
            for (int c = 0; c < model.columnCount(); ++c) {
                const QModelIndex i = model.index(r, c);
                add(where + " cell", model.data(i, Qt::DisplayRole).toString());
                add(where + " cell edit", model.data(i, Qt::EditRole).toString());
                add(where + " cell tip", model.data(i, Qt::ToolTipRole).toString());
            }
        }
    }

private:
    std::string m_found;
};

class BadInput : public ::testing::Test {
protected:
    // Clicks the table's row of point i, as the user selects a point.
    void clickRow(CMainFrame& frame, int i) {
        CSectionDataView* table = frame.sectionDataView();
        const QModelIndex cell = table->model()->index(i, 1);
        table->scrollTo(cell);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
    }

    // Paints every pane of the frame in each of its display states.
    void paintEveryPane(CMainFrame& frame, int points) {
        CVardexView* report = frame.reportView();
        CSingleWaveCtrl* wave = frame.paraView()->singleWave();
        auto paint = [&] {
            QImage shot = frame.grab().toImage();
            EXPECT_FALSE(shot.isNull());
        };
        for (int i : {0, points / 2, points - 1}) {
            clickRow(frame, i);
            seen.addWidgets("panel at point " + std::to_string(i), *frame.paraView());
            paint();
        }
        // The mouse over the trace and the wave rows, and a first arrival picked on the trace:
        // column and sound-time arithmetic with the file's delays, periods and corrections.
        QWidget* rows = report->wavePage()->viewport();
        QTest::mouseMove(rows, QPoint(200, 30));
        QTest::mouseMove(wave->viewport(), QPoint(120, 40));
        QTest::mouseClick(wave->viewport(), Qt::LeftButton, {}, QPoint(120, 40));
        seen.addWidgets("panel after a pick", *frame.paraView());
        seen.addModel("table after a pick", *frame.sectionDataView()->model());
        paint();
        SingleWaveDisplay spectrum = wave->display();
        spectrum.timeDomain = false;
        wave->setDisplay(spectrum);
        wave->computeSpectrum();
        paint();
        spectrum.timeDomain = true;
        spectrum.invert = spectrum.negativeFill = true;
        wave->setDisplay(spectrum);
        paint();
        report->wavePage()->toggleDelayNormalise();
        report->wavePage()->fillNegative();
        paint();
        report->pageTabs()->activate(report->defectChartPage());
        paint();
        report->pageTabs()->activate(report->wavePage());
    }

    // The report's pages, the CSV, the Word and Excel cells, the wave picture's texts and
    // the wave text of the loaded test; the wave pictures written as files.
    void exportEverything() {
        const CProfile& p = *doc.currentProfile();
        ReportRenderer renderer(&doc, PrintSettings::inFolder(dir.path()));
        const int pages = renderer.pageCount();
        EXPECT_GE(pages, 3);
        for (int page = 1; page <= pages; ++page) {
            RecordingPageCanvas canvas;
            renderer.printPage(canvas, page);
            for (const std::string& t : canvas.texts())
                seen.add("report page " + std::to_string(page), t);
        }
        seen.add("CSV", pointTableCsv(p));

        OfficeRecorder recorder;
        RecordedWordApplication word(recorder);
        EXPECT_TRUE(exportWordReport(doc, &word, {dir.file("t.docx"), dir.file("r.docx")}).ok());
        RecordedExcelApplication excel(recorder);
        EXPECT_TRUE(exportExcelSheet(doc, &excel, dir.file("s.xlsx")).ok());
        for (const std::string& call : recorder.calls)
            seen.add("office call", call);

        if (const MeasPoint* point = p.currentPointOrNull())
            for (const PictureText& t : wavePictureTexts(p, *point))
                seen.add("wave picture", t.text);
        EXPECT_FALSE(makeWavePicture(&p).isNull());
        const QString text = QString::fromStdString(dir.file("wave.txt"));
        EXPECT_TRUE(writeWaveTextFile(&p, text));
        const std::vector<std::uint8_t> written = TempDir::read(text.toStdString());
        seen.add("wave text", std::string(written.begin(), written.end()));
        if (p.pointCount() <= 100) { // the picture of 32 767 rows is a benchmark's business
            for (bool normalise : {false, true}) {
                WaveRowStyle style;
                style.delayNormalise = normalise;
                const WriteResult written =
                    writeWaveTrainPicture(p, style, 24, dir.file("train.bmp"));
                EXPECT_TRUE(written) << written.message;
            }
        }
    }

    ScratchSettings scratch;
    TempDir dir;
    MessageRecorder messages;
    CVardexDoc doc;
    SeenTexts seen;

    BadInput() { messages.answer = SaveChoice::Discard; } // a picked arrival is let go
};

} // namespace

TEST_F(BadInput, EveryDamagedFileIsRefusedWithAMessageOrShownWithoutNonFiniteTexts) {
    ::chmod(dir.path().c_str(), 0755); // so that only the file's own permission refuses
    const std::string good = dir.file("good.CS");
    ASSERT_TRUE(writeProfile(smallGridTest(), good).ok());
    for (const BadRawFile& c : badRawFiles()) {
        SCOPED_TRACE(c.name);
        const QString path = QString::fromStdString(placeBadRawFile(c, dir));
        CMainFrame frame(doc);
        frame.resize(1400, 1000);
        frame.show();
        const auto* files = qobject_cast<QListWidget*>(frame.paraView()->control(1074));
        ASSERT_NE(files, nullptr);

        for (bool fromList : {false, true}) {
            const char* how = fromList ? "list pick" : "open";
            ASSERT_TRUE(frame.documentCommands().openDocumentFile(QString::fromStdString(good)));
            messages.shown.clear();
            bool loaded = false;
            {
                // Root reads every file: the case without read permission drops root here.
                std::optional<AsUnprivilegedUser> user;
                if (c.place == BadRawFile::Place::Unreadable) {
                    ASSERT_TRUE(user.emplace().enforced());
                }
                if (fromList) {
                    emit frame.paraView()->dataFilePicked(path);
                    loaded = doc.currentPath() == path.toStdString();
                } else {
                    loaded = frame.documentCommands().openDocumentFile(path);
                }
            }
            EXPECT_EQ(loaded, !c.refused) << how;
            if (c.refused || c.warned) {
                ASSERT_EQ(messages.shown.size(), 1u) << how;
                EXPECT_EQ(messages.shown[0].kind,
                          c.refused ? MessageKind::Error : MessageKind::Warning);
                EXPECT_TRUE(messages.shown[0].text.contains(QFileInfo(path).fileName()))
                    << how << ": " << messages.shown[0].text.toStdString();
                if (c.notRaw()) {
                    EXPECT_TRUE(
                        messages.shown[0].text.contains(QStringLiteral("不是原始数据文件: ")))
                        << how << ": " << messages.shown[0].text.toStdString();
                }
            } else {
                EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text.toStdString();
            }
            if (c.refused) { // the loaded test stays, and so does its entry in the list
                EXPECT_EQ(doc.currentPath(), good) << how;
                EXPECT_EQ(doc.currentProfile()->pointCount(), 12) << how;
                ASSERT_NE(files->currentItem(), nullptr) << how;
                EXPECT_EQ(files->currentItem()->text(), "good.CS") << how;
            }
        }
        if (c.refused)
            continue;
        const int points = doc.currentProfile()->pointCount();
        ASSERT_GT(points, 0);
        seen.addWidgets("window", frame);
        seen.add("title", frame.windowTitle());
        seen.addModel("table", *frame.sectionDataView()->model());
        paintEveryPane(frame, points);
        exportEverything();
        EXPECT_EQ(seen.found(), "");
        seen = SeenTexts();
    }
}

// The print settings file: missing, empty, garbage, without its section line, with numbers
// no int holds, invalid GBK, a line of a megabyte, a folder or a FIFO in its place. The report
// draws every page with its decorations and page numbers, writes its PDF, and the print-parameter
// dialog opens on the file; nothing crashes and no text shows "nan" or "inf".
TEST_F(BadInput, EveryDamagedSettingsFileGivesDefinedPagesAndDialogFields) {
    const std::string good = dir.file("good.CS");
    ASSERT_TRUE(writeProfile(smallGridTest(), good).ok());
    ASSERT_TRUE(doc.OnOpenDocument(good).loaded);
    const char* numberKeys[] = {"打印页眉", "打印页脚", "页眉位置", "页脚位置",
                                "页码打印", "页码格式", "页码位置", "起始页码",
                                "总页码数", "页眉边距", "页脚边距"};
    // Every number key set to value after the lines first (the first match of a key counts).
    auto settings = [&](const std::string& value, const std::string& texts = "文字",
                        const std::string& first = "") {
        std::string file = utf8ToGbk("[Data]\r\n" + first);
        for (const char* key : numberKeys)
            file += utf8ToGbk(key) + "=" + value + "\r\n";
        for (const char* key : {"页眉内容", "页脚内容", "检测单位", "工程名称", "编   号"})
            file += utf8ToGbk(key) + "=" + texts + "\r\n";
        return file;
    };
    std::string garbage(4096, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) % 251);
    struct Case {
        const char* name;
        std::string bytes;
        bool folder = false;
        bool startsAtIntEnd = false; // 起始页码 2147483647, numbers "共%d页 第%d页"
    };
    std::vector<Case> cases = {
        {"missing", {}},
        {"empty", ""},
        {"garbage", garbage},
        {"no-section-line", settings("1").substr(8)},
        {"numbers-beyond-int", settings("99999999999999999999999")},
        {"numbers-below-int", settings("-99999999999999999999999")},
        {"largest-int", settings("2147483647")},
        {"smallest-int", settings("-2147483648")},
        {"largest-start-page", settings("2147483647", "文字", "页码打印=1\r\n页码格式=4\r\n"),
         false, true},
        {"margins-beyond-float", settings("1e39")},
        {"words-for-non-finite", settings("nan") + utf8ToGbk("页眉边距=-inf")},
        {"invalid-gbk", settings("\x81", "\xFF\x80\x81") + "\x81\xFF=\x80\r\n"},
        {"megabyte-line", "[Data]\r\n" + std::string(1 << 20, 'x') + settings("1")},
        {"bare-line-ends", "[Data]\r" + utf8ToGbk("页码打印=1\r页码格式=4")},
        {"folder", {}, true},
        {"fifo", {}}, // nobody writes to it: read, it would never end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const std::string ini = folder.file("printini.ini");
        if (c.folder)
            std::filesystem::create_directory(ini);
        else if (std::string(c.name) == "fifo")
            ::mkfifo(ini.c_str(), 0600);
        else if (std::string(c.name) != "missing")
            TempDir::write(ini, std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()));
        const PrintSettings from = PrintSettings::inFolder(folder.path());

        ReportRenderer renderer(&doc, from);
        const int pages = renderer.pageCount();
        for (int page = 1; page <= pages; ++page) {
            RecordingPageCanvas canvas;
            renderer.printPage(canvas, page);
            for (const std::string& t : canvas.texts())
                seen.add("report page " + std::to_string(page), t);
        }
        if (c.startsAtIntEnd) { // counted on past the int's end, not wrapped
            RecordingPageCanvas canvas;
            EXPECT_EQ(ReportPage(renderer.plan(), renderer.settings(), canvas, 2).pageNumberText(),
                      "共" + std::to_string(pages + 2147483646LL) + "页 第2147483648页");
        }
        const WriteResult written = writeReportPdf(renderer, dir.file("r.pdf"));
        EXPECT_TRUE(written) << written.message;

        CPrintParamDlg dialog(from);
        seen.addWidgets("print parameters", dialog);
        EXPECT_EQ(seen.found(), "");
        seen = SeenTexts();
    }
}

// The Word template of 数据导入WORD: missing, empty, not a zip archive, a folder or a FIFO, a
// zip without word/document.xml, a document part that is no XML. The command tells the user
// that the template cannot be opened and where it belongs; the report of the last export
// stays as it was and nothing is handed to the desktop.
using BadTemplate = fixtures::OfficeCommandTest;

TEST_F(BadTemplate, EveryDamagedWordTemplateIsToldAndLeavesTheLastReport) {
    CVardexDoc doc;
    const std::string input = tmp.file("in.CS");
    ASSERT_TRUE(writeProfile(smallGridTest(), input).ok());
    ASSERT_TRUE(doc.OnOpenDocument(input).loaded);
    const std::string report = tmp.file(kWordReportName);
    const std::vector<std::uint8_t> lastReport = {'l', 'a', 's', 't'};
    auto bytes = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool folder = false;
    };
    const Case cases[] = {
        {"missing", {}},
        {"empty", {}},
        {"text", bytes("not a zip archive")},
        {"folder", {}, true},
        {"fifo", {}}, // nobody writes to it: read, it would never end
        {"no-document-part", bytes(storedZip({{"[Content_Types].xml", "<Types/>"}}))},
        {"document-part-not-xml", bytes(storedZip({{"word/document.xml", "<w:document><"}}))},
        {"document-part-empty", bytes(storedZip({{"word/document.xml", ""}}))},
        {"cut-archive", bytes(storedZip({{"word/document.xml", "<w:document/>"}}).substr(0, 40))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const std::string templatePath = folder.file(kWordTemplateName);
        if (c.folder)
            std::filesystem::create_directory(templatePath);
        else if (std::string(c.name) == "fifo")
            ::mkfifo(templatePath.c_str(), 0600);
        else if (std::string(c.name) != "missing")
            TempDir::write(templatePath, c.bytes);
        TempDir::write(report, lastReport);
        messages.shown.clear();

        exportWordCommand(nullptr, doc, {templatePath, report});
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].first, MessageKind::Error);
        const QString text = messages.shown[0].second;
        EXPECT_TRUE(text.contains(QStringLiteral("无法打开Word报告模板"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString(folder.path()))) << text.toStdString();
        EXPECT_EQ(TempDir::read(report), lastReport);
        EXPECT_TRUE(shell.opened.empty());
    }
}

// `vardex /dev/zero` and its kind: inputs without an end given on the command line. The
// window comes up with the refusal told (a device), or with the test a FIFO's writer sent
// before it kept the pipe open; none holds the window.
TEST_F(BadInput, EndlessInputsOnTheCommandLineDoNotHoldTheWindow) {
    const std::vector<std::uint8_t> whole = serializeProfile(smallGridTest());
    const std::string fifo = dir.file("held.CS");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd >= 0 && ::write(fd, whole.data(), whole.size()) != ssize_t(whole.size()))
            ADD_FAILURE() << "the FIFO's writer could not send the file";
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
        if (fd >= 0)
            ::close(fd);
    });
    for (const std::string& input : {std::string("/dev/zero"), std::string("/dev/urandom"), fifo}) {
        SCOPED_TRACE(input);
        messages.shown.clear();
        const Deadline bound(std::chrono::seconds(60), "the window's start with " + input);
        CVardexApp app;
        ASSERT_TRUE(app.InitInstance({"vardex", QString::fromStdString(input)}));
        EXPECT_TRUE(app.mainFrame()->isVisible());
        if (input == fifo) {
            ASSERT_NE(app.document().currentProfile(), nullptr);
            EXPECT_EQ(app.document().currentProfile()->pointCount(), 12);
            EXPECT_TRUE(messages.shown.empty());
        } else {
            EXPECT_EQ(app.document().currentProfile(), nullptr);
            ASSERT_EQ(messages.count(MessageKind::Error), 1);
            EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("不是原始数据文件: ") +
                                                        QString::fromStdString(input)))
                << messages.shown[0].text.toStdString();
        }
    }
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    writer.join();
}
