// 工具 > 批量分析... in the window: the dialog's fields and checks, and a run behind the
// progress dialog that writes the summary, tells how it went and opens the summary sheet.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <filesystem>
#include <fstream>

#include "AppTestSupport.h"
#include "BatchCommand.h"
#include "ProjectSimulator.h"

using namespace vardex;
using namespace vardex::apptest;

namespace {

// A small project of simulated piles written below dir.
void writeProject(const TempDir& dir, int piles) {
    ProjectSimulationOptions o;
    o.piles = piles;
    o.points = 30;
    o.damaged = 3; // cut short (read with a warning), not a raw file, empty
    for (const SimulatedProjectFile& f : simulateProject(o).files) {
        const std::filesystem::path path = std::filesystem::path(dir.path()) / f.path;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
    }
}

} // namespace

TEST(BatchCommand, TheDialogProposesTheProjectsResultsFolderAndRefusesWhatCannotRun) {
    ScratchSettings settings;
    MessageRecorder messages;
    TempDir project;
    const QString folder = QString::fromStdString(project.path());
    CBatchDialog dialog(nullptr, folder);
    EXPECT_EQ(dialog.folderField()->text(), folder);
    EXPECT_EQ(dialog.outputField()->text(), defaultBatchOutput(folder));
    EXPECT_TRUE(dialog.recursiveBox()->isChecked());
    EXPECT_FALSE(dialog.reportsBox()->isChecked());

    // Picked files may not go over the inputs.
    dialog.pickBox()->setChecked(true);
    dialog.outputField()->setText(folder);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    ASSERT_EQ(messages.count(MessageKind::Warning), 1);
    // A folder that is not there.
    dialog.folderField()->setText(folder + "/missing");
    dialog.accept();
    EXPECT_EQ(messages.count(MessageKind::Warning), 2);

    dialog.folderField()->setText(folder);
    dialog.outputField()->setText(defaultBatchOutput(folder));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const BatchOptions o = dialog.options();
    EXPECT_EQ(o.folder, project.path());
    EXPECT_TRUE(o.recursive && o.pick && !o.reports);
    // The next run starts from this one.
    CBatchDialog again(nullptr, {});
    EXPECT_EQ(again.folderField()->text(), folder);
    EXPECT_TRUE(again.pickBox()->isChecked());
}

TEST(BatchCommand, ARunWritesTheSummaryTellsHowItWentAndOpensTheSheet) {
    ScratchSettings settings;
    MessageRecorder messages;
    ShellRecorder shell;
    TempDir project;
    writeProject(project, 6);
    BatchOptions o;
    o.folder = project.path();
    o.output = project.file("结果");
    o.recursive = true;
    o.jobs = 2;

    const BatchResult result = runBatchWithProgress(nullptr, o);
    ASSERT_EQ(result.outcome, BatchResult::Outcome::Done);
    EXPECT_EQ(result.analysedPiles, result.pileCount);
    EXPECT_FALSE(result.refused.empty()); // the damaged file is listed, the run went on
    for (const char* name : {"summary.xlsx", "summary.csv", "summary.json"})
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(project.file("结果/") + name)))
            << name;
    ASSERT_EQ(messages.count(MessageKind::Information), 1);
    EXPECT_TRUE(messages.shown.back().text.startsWith(QStringLiteral("批量分析完成")))
        << messages.shown.back().text.toStdString();
    EXPECT_TRUE(messages.shown.back().text.contains(QStringLiteral("个文件未分析")));
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened.front().toLocalFile(),
              QString::fromStdString(project.file("结果/summary.xlsx")));
}
