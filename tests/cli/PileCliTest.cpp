// vardex-cli report and curves with the profiles of a pile: the report gains its
// 桩身完整性分析 pages with the engineer's decisions from the analysis files, the curves come
// as a PNG of the size asked for, and the refusals.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QImage>

#include "CVardexDoc.h"
#include "CliRunner.h"
#include "PileFolder.h"
#include "ShellOutput.h"
#include "TempDir.h"

using namespace vardex;

namespace {

// Each test builds its own pile of three simulated profiles with 60 points each. The folder is
// declared before the paths, so it exists by the time the constructor body writes files into it.
struct Pile {
    TempDir dir;
    fixtures::PileFolder folder;
    Pile() {
        PileSimulationOptions options;
        options.points = 60;
        options.seed = 4;
        folder = fixtures::writeSimulatedPile(dir, 3, options);
        EXPECT_EQ(folder.paths.size(), 3u);
    }
    // Puts the three paths between head and tail, so with({"report"}, {"-o", all}) becomes report,
    // the three files, -o, all. Both lists are taken by value, so head can grow in place.
    std::vector<std::string> with(std::vector<std::string> head,
                                  std::vector<std::string> tail = {}) const {
        head.insert(head.end(), folder.paths.begin(), folder.paths.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    }
};

// The closing "-" sends the text to standard output, and UTF-8 lets the Chinese literals below
// match byte for byte. The path sits in single quotes, so it must not contain one itself.
std::string pdfText(const std::string& pdf) {
    return fixtures::shellOutput("pdftotext -enc UTF-8 '" + pdf + "' -");
}

} // namespace

TEST(PileCli, AReportOfSeveralFilesHasThePilePagesWithTheEngineersDecisions) {
    Pile pile;
    const std::string one = pile.dir.file("one.pdf"), all = pile.dir.file("all.pdf");
    // The report of a single file is the control: the pile heading must be missing there and
    // present in the report of all three.
    ASSERT_EQ(runCli({"report", pile.folder.paths[0], "-o", one}).code, 0);
    CliResult r = runCli(pile.with({"report"}, {"-o", all}));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(pdfText(one).find("桩身完整性分析"), std::string::npos);
    std::string text = pdfText(all);
    EXPECT_NE(text.find("桩身完整性分析"), std::string::npos);
    EXPECT_NE(text.find("建议类别"), std::string::npos);
    EXPECT_EQ(text.find("判定类别"), std::string::npos) << "no class by hand yet";

    // The class decided in the window, kept in the analysis files, is printed.
    {
        // The block ends the document before the command runs again, so the second report can
        // learn of the class only from what was saved.
        CVardexDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(pile.folder.paths[0]).loaded);
        // Starts at 1 because OnOpenDocument has already loaded the first file.
        for (std::size_t j = 1; j < pile.folder.paths.size(); ++j)
            ASSERT_TRUE(doc.addProfile(pile.folder.paths[j]).loaded);
        ASSERT_TRUE(doc.setPileFinalClass(PileClass::II));
        for (int i = 0; i < doc.profileCount(); ++i)
            ASSERT_TRUE(doc.saveProfileAt(i).ok());
    }
    r = runCli(pile.with({"report"}, {"-o", all}));
    ASSERT_EQ(r.code, 0) << r.err;
    text = pdfText(all);
    EXPECT_NE(text.find("判定类别"), std::string::npos);
    EXPECT_NE(text.find("Ⅱ类桩"), std::string::npos);
}

TEST(PileCli, CurvesArePngOfTheSizeAskedFor) {
    Pile pile;
    const std::string png = pile.dir.file("curves.png");
    CliResult r = runCli(pile.with({"curves", "-o", png, "--width", "1000", "--height", "640"}));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1000, 640));
    // Curves drawn: some pixels are neither white nor grey.
    int coloured = 0;
    // Every third pixel both ways gives 334 x 214 = 71476 samples. White and grey have equal
    // channels, so both differences are 0 there, while pure blue (0, 0, 255) differs by 255 and
    // counts.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) {
            const QColor c = image.pixelColor(x, y);
            coloured += std::abs(c.red() - c.blue()) > 60 || std::abs(c.green() - c.red()) > 60;
        }
    EXPECT_GT(coloured, 200);

    // One file: its own verdict, the default size.
    ASSERT_EQ(runCli({"curves", pile.folder.paths[1], "-o", png}).code, 0);
    // The same file is written again, so the change from 1000 x 640 also shows that the second run
    // replaced it.
    EXPECT_EQ(QImage(QString::fromStdString(png)).size(), QSize(1600, 900));
}

TEST(PileCli, Refusals) {
    Pile pile;
    const std::string png = pile.dir.file("c.png"), pdf = pile.dir.file("r.pdf");
    const std::string& f = pile.folder.paths[0];
    // Code 2 is for a command line that is refused as it stands, code 1 for a file that cannot be
    // read or written. Seven times the same file still breaks the limit of six, so repeats are
    // counted.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string says;
    } cases[] = {
        {{"curves", f}, 2, "-o"},
        {{"curves", "-o", png}, 2, "缺少文件"},
        {{"curves", f, "-o", png, "--width", "100"}, 2, "--width"},
        {{"curves", f, "-o", png, "--height", "abc"}, 2, "--height"},
        {{"curves", f, f, f, f, f, f, f, "-o", png}, 2, "最多 6 个"},
        {{"report", f, f, f, f, f, f, f, "-o", pdf}, 2, "最多 6 个"},
        {{"curves", f, pile.dir.file("none.CS"), "-o", png}, 1, "none.CS"},
        {{"report", f, pile.dir.file("none.CS"), "-o", pdf}, 1, "none.CS"},
        {{"curves", f, "-o", pile.dir.file("no/such/folder/c.png")}, 1, ""},
    };
    for (const Case& c : cases) {
        const CliResult r = runCli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.back() << r.err;
        EXPECT_TRUE(r.oneErrorLine()) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // Looked at once after the loop: apart from the first and last case, each one names one of
    // these two outputs, so a refusal that wrote anything would show here.
    EXPECT_FALSE(std::filesystem::exists(png));
    EXPECT_FALSE(std::filesystem::exists(pdf));
}
