// The document in the window: File > Open, the recent list, the command line, the panel's
// file list, File > Save, File > New, and the question before unsaved corrections are
// released.

#include <QAbstractItemModel>
#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QListView>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "CMainFrame.h"
#include "CParaView.h"
#include "CSectionDataView.h"
#include "CVardexApp.h"
#include "CVardexDoc.h"
#include "CommandIds.h"
#include "DocumentCommands.h"
#include "ProfileBuilder.h"

using namespace vardex;
using vardex::apptest::MessageRecorder;
using vardex::apptest::ScratchSettings;

namespace {

// The title every window check compares against. The "[*]" beside it is Qt's place holder for the
// modified mark, and windowTitle() returns it as typed, so the expected titles contain it whether
// or not there are unsaved corrections; isWindowModified() is what tells the two apart.
const QString kAppTitle = QStringLiteral("QV-R8非金属超声波探伤仪数据分析处理软件");

// Each test builds its own frame or application on the stack, so the window is gone before the
// members here are destroyed. Answers to questions are set in messages beforehand and what was
// asked or told is read back from it, so no test waits for a user.
class DocumentInWindow : public ::testing::Test {
protected:
    // A raw file of n points at 4 km/s (first sound time 250 us) in the test's folder.
    QString makeFile(const std::string& name, int n = 3) {
        const std::string path = dir.file(name);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
        // compile in a helper that returns one. A failed write therefore marks the test failed but
        // still hands back the path.
        EXPECT_TRUE(
            writeProfile(fixtures::profileWithVelocities(std::vector<float>(n, 4.0f)), path).ok());
        return QString::fromStdString(path);
    }
    // Reads the file again into a profile of its own, so the result is what stands on disk and not
    // what the document holds in memory. A file without points gives -1, which no test expects as
    // a time and which avoids indexing an empty list.
    float firstSoundTime(const QString& path) {
        CProfile p;
        EXPECT_TRUE(readProfile(p, path.toStdString()).loaded);
        return p.points().empty() ? -1.0f : p.points()[0].soundTime;
    }
    // An unsaved correction of the first point's sound time, typed into the table.
    void editFirstSoundTime(CMainFrame& frame, const char* typed) {
        // Row 0, column 4 is the first point's sound time. Going through the model's setData takes
        // the same way as typing in the table. A failed ASSERT leaves only this helper; the
        // calling test runs on.
        QAbstractItemModel* model = frame.sectionDataView()->model();
        ASSERT_TRUE(model->setData(model->index(0, 4), QString(typed)));
    }
    QString loadedPath() const { return QString::fromStdString(doc.currentPath()); }

    // Declared first, so it is in place before the document and any frame exist and goes away only
    // after them.
    ScratchSettings scratch;
    TempDir dir;
    MessageRecorder messages;
    CVardexDoc doc;
};

} // namespace

TEST_F(DocumentInWindow, CommandLineOpensTheFileOrStartsEmptyWithAMessage) {
    const QString a = makeFile("a.CS");
    {
        // Each application lives in its own block, so the first is destroyed before the second
        // starts. The recorder is shared by both, which is why the first block must leave it empty
        // for the count of one error below to hold.
        CVardexApp app;
        ASSERT_TRUE(app.InitInstance({"vardex", a}));
        ASSERT_NE(app.document().currentProfile(), nullptr);
        EXPECT_EQ(app.mainFrame()->windowTitle(), QStringLiteral("a.CS[*] - ") + kAppTitle);
        // A file from the command line enters the recent list, as File > Open does and a pick in
        // the panel's list does not.
        EXPECT_EQ(app.mainFrame()->documentCommands().recentFiles().paths(), QStringList{a});
        EXPECT_TRUE(messages.shown.empty());
    }
    {
        CVardexApp app;
        // A missing file does not stop the start: InitInstance still returns true, the window
        // shows, and the error names the file.
        ASSERT_TRUE(app.InitInstance({"vardex", a + ".missing"}));
        EXPECT_EQ(app.document().currentProfile(), nullptr);
        ASSERT_EQ(messages.count(MessageKind::Error), 1);
        EXPECT_TRUE(messages.shown[0].text.contains("a.CS.missing"));
        EXPECT_TRUE(app.mainFrame()->isVisible());
        EXPECT_EQ(app.mainFrame()->windowTitle(), kAppTitle + "[*]");
    }
    EXPECT_EQ(CVardexApp::fileArgument({"vardex"}), QString());
    // The file is the argument after "--", even though it begins with a dash; neither "-style" nor
    // "--" itself is taken for it.
    EXPECT_EQ(CVardexApp::fileArgument({"vardex", "-style", "--", "-odd.CS"}), "-odd.CS");
}

TEST_F(DocumentInWindow, FileOpenOfSeveralFilesOpensTheLastAndRemembersItsFolder) {
    // The files hold 3, 5 and 7 points, so the point and row counts alone tell which of them was
    // loaded.
    const QString a = makeFile("a.CS"), b = makeFile("b.cs", 5), c = makeFile("c.Cs", 7);
    CMainFrame frame(doc);
    QString startFolder;
    // The chooser stands in for the dialog: it is handed the folder the dialog would start in and
    // returns the files picked.
    frame.documentCommands().setFileChooser([&](QWidget*, const QString& folder) {
        startFolder = folder;
        return QStringList{a, b, c};
    });
    ASSERT_TRUE(frame.triggerCommand(cmd::FileOpen));
    EXPECT_EQ(loadedPath(), c);
    EXPECT_EQ(doc.currentProfile()->pointCount(), 7);
    EXPECT_EQ(frame.sectionDataView()->model()->rowCount(), 7);

    // An empty list is how a chooser reports a cancel. This call overwrites startFolder, so the
    // check below sees the folder of the second File > Open, after c was loaded.
    frame.documentCommands().setFileChooser([&](QWidget*, const QString& folder) {
        startFolder = folder;
        return QStringList{};
    });
    frame.triggerCommand(cmd::FileOpen); // cancelled: nothing changes
    EXPECT_EQ(startFolder, QString::fromStdString(dir.path()));
    EXPECT_EQ(loadedPath(), c);
}

TEST_F(DocumentInWindow, RecentListOpensItsEntryAndDropsAFileThatIsGone) {
    QStringList files;
    for (const char* name : {"1.CS", "2.CS", "3.CS", "4.CS", "5.CS"})
        files << makeFile(name);
    {
        // This frame is destroyed at the end of the block, so the one built after it can only know
        // the list from what was kept outside the window.
        CMainFrame frame(doc);
        for (const QString& f : files)
            ASSERT_TRUE(frame.documentCommands().openDocumentFile(f));
        // Four entries are kept, newest first. Opening 1 to 5 in order pushes files[0] off the
        // end.
        EXPECT_EQ(frame.documentCommands().recentFiles().paths(),
                  (QStringList{files[4], files[3], files[2], files[1]}));
        // Entry i of the list has the command number FileMruFirst + i, while its text counts from
        // 1.
        EXPECT_EQ(frame.commandAction(cmd::FileMruFirst)->text(), "&1 " + files[4]);
        EXPECT_TRUE(frame.commandAction(cmd::FileMruFirst + 3)->isVisible());
    }
    // The list survives the window, and its second entry opens that file, not the last.
    CMainFrame frame(doc);
    ASSERT_EQ(frame.documentCommands().recentFiles().paths().size(), 4);
    // The list is 5, 4, 3, 2 here, so entry 1 is 4.CS, files[3]. Opening it moves it to the front,
    // which gives 4, 5, 3, 2.
    ASSERT_TRUE(frame.triggerCommand(cmd::FileMruFirst + 1));
    EXPECT_EQ(loadedPath(), files[3]);
    EXPECT_EQ(frame.documentCommands().recentFiles().paths().first(), files[3]);

    std::filesystem::remove(files[2].toStdString());
    // The position is looked up because the last open reordered the list; 3.CS is at index 2 now.
    const int entry = int(frame.documentCommands().recentFiles().paths().indexOf(files[2]));
    // The result true says that the command exists and ran, not that the file opened: the open
    // fails, is told once, and takes the entry out of the list.
    ASSERT_TRUE(frame.triggerCommand(cmd::FileMruFirst + entry));
    EXPECT_EQ(messages.count(MessageKind::Error), 1);
    EXPECT_FALSE(frame.documentCommands().recentFiles().paths().contains(files[2]));
    // Three entries are left, so the fourth menu item has nothing to show and is hidden.
    EXPECT_FALSE(frame.commandAction(cmd::FileMruFirst + 3)->isVisible());
    EXPECT_EQ(loadedPath(), files[3]); // the loaded test stays
}

TEST_F(DocumentInWindow, RefusedAndDamagedFilesAreTold) {
    const QString good = makeFile("good.CS");
    const std::string bad = dir.file("bad.CS");
    // Three bytes are no raw file at all, which is refused. The next file is a good one with its
    // last 100 bytes cut off, which still loads, with a warning.
    TempDir::write(bad, {1, 2, 3});
    const std::string cut = dir.file("cut.CS");
    std::vector<std::uint8_t> bytes = TempDir::read(good.toStdString());
    bytes.resize(bytes.size() - 100);
    TempDir::write(cut, bytes);

    CMainFrame frame(doc);
    ASSERT_TRUE(frame.documentCommands().openDocumentFile(good));
    // A refused file leaves the loaded test, its path and the title as they were.
    EXPECT_FALSE(frame.documentCommands().openDocumentFile(QString::fromStdString(bad)));
    EXPECT_EQ(messages.count(MessageKind::Error), 1);
    EXPECT_EQ(loadedPath(), good);
    EXPECT_TRUE(frame.windowTitle().startsWith("good.CS"));

    EXPECT_TRUE(frame.documentCommands().openDocumentFile(QString::fromStdString(cut)));
    EXPECT_EQ(messages.count(MessageKind::Warning), 1);
    // The cut file still gives as many points as the whole one.
    EXPECT_EQ(doc.currentProfile()->pointCount(), 3);
}

TEST_F(DocumentInWindow, EditShowsInTheTitleAndSaveWritesIt) {
    const QString a = makeFile("a.CS");
    CMainFrame frame(doc);
    ASSERT_TRUE(frame.documentCommands().openDocumentFile(a));
    EXPECT_FALSE(frame.isWindowModified());
    editFirstSoundTime(frame, "65.5");
    EXPECT_TRUE(frame.isWindowModified());
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("a.CS[*] - ") + kAppTitle);

    ASSERT_TRUE(frame.triggerCommand(cmd::FileSave));
    EXPECT_FALSE(frame.isWindowModified());
    // Read back from disk, so this proves the write and not only the cleared modified mark.
    EXPECT_FLOAT_EQ(firstSoundTime(a), 65.5f);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DocumentInWindow, FailedSaveIsToldAndLeavesTheOldFile) {
    // A second temporary folder with a subfolder in it, so that the subfolder can be removed
    // without touching the fixture's own.
    TempDir other;
    const std::string folder = other.path() + "/gone";
    std::filesystem::create_directory(folder);
    const QString path = QString::fromStdString(folder + "/a.CS");
    ASSERT_TRUE(writeProfile(fixtures::profileWithVelocities({4, 4, 4}), path.toStdString()).ok());
    CMainFrame frame(doc);
    ASSERT_TRUE(frame.documentCommands().openDocumentFile(path));
    editFirstSoundTime(frame, "65.5");
    // The folder goes away under the loaded test: nothing can be written there.
    std::filesystem::remove_all(folder);
    // The failure must come back as false as well as in a message, since callers that are about to
    // release the test depend on the result.
    EXPECT_FALSE(frame.documentCommands().saveDocument());
    ASSERT_EQ(messages.count(MessageKind::Error), 1);
    EXPECT_TRUE(messages.shown[0].text.contains("a.CS"));
    EXPECT_TRUE(frame.isWindowModified()); // the correction is still unsaved
}

TEST_F(DocumentInWindow, UnsavedCorrectionsAreAskedAboutBeforeRelease) {
    const QString a = makeFile("a.CS"), b = makeFile("b.CS", 5);
    CMainFrame frame(doc);
    // Shown, because a refused close is recognised further down by the window still being visible.
    frame.show();
    ASSERT_TRUE(frame.documentCommands().openDocumentFile(a));

    // Unmodified: nothing to ask.
    ASSERT_TRUE(frame.documentCommands().openDocumentFile(a));
    EXPECT_TRUE(messages.questions.isEmpty());

    editFirstSoundTime(frame, "65.5");
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    // The four ways to leave the loaded test. Each runs against the same unsaved correction, which
    // works only because a cancel changes nothing for the next one.
    const Step releases[] = {
        {"close", [&] { frame.close(); }},
        {"new", [&] { frame.triggerCommand(cmd::FileNew); }},
        {"open", [&] { frame.documentCommands().openDocumentFile(b); }},
        {"list pick", [&] { emit frame.paraView()->dataFilePicked(b); }},
    };
    messages.answer = SaveChoice::Cancel;
    for (const Step& step : releases) {
        // Cleared for each step, so the comparison below demands exactly one question per step,
        // and that it names the file without its folder.
        messages.questions.clear();
        step.act();
        EXPECT_EQ(messages.questions, QStringList{"a.CS"}) << step.what;
        EXPECT_EQ(loadedPath(), a) << step.what;
        EXPECT_TRUE(doc.isModified()) << step.what;
    }
    EXPECT_TRUE(frame.isVisible());

    // 保存: written, then the other file opens.
    messages.answer = SaveChoice::Save;
    // The save comes first and the open goes on only after it, so a has the new value on disk by
    // the time b is loaded.
    ASSERT_TRUE(frame.documentCommands().openDocumentFile(b));
    EXPECT_FLOAT_EQ(firstSoundTime(a), 65.5f);
    EXPECT_EQ(loadedPath(), b);

    // 不保存: the correction is dropped and the window closes.
    editFirstSoundTime(frame, "99");
    messages.answer = SaveChoice::Discard;
    EXPECT_TRUE(frame.close());
    // The stored value is untouched: 1000 mm at 4 km/s takes 250 us.
    EXPECT_FLOAT_EQ(firstSoundTime(b), 250.0f);
}

TEST_F(DocumentInWindow, ListPickSavesToThePickedFileAndTheTitleNamesIt) {
    const QString a = makeFile("a.CS"), b = makeFile("b.CS", 5);
    CMainFrame frame(doc);
    ASSERT_TRUE(frame.documentCommands().openDocumentFile(a));
    // Emits the panel's own signal, as a pick in its file list would, without having to operate
    // the list.
    emit frame.paraView()->dataFilePicked(b);
    EXPECT_EQ(loadedPath(), b);
    EXPECT_EQ(frame.sectionDataView()->model()->rowCount(), 5);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("b.CS[*] - ") + kAppTitle);
    EXPECT_EQ(frame.documentCommands().recentFiles().paths(), QStringList{a})
        << "a list pick is no File > Open";
    editFirstSoundTime(frame, "70");
    EXPECT_TRUE(frame.isWindowModified());
    ASSERT_TRUE(frame.documentCommands().saveDocument());
    // Save follows the picked file: b gets the 70 and a keeps its 250, so a path left over from
    // the earlier open would show in one of these two lines.
    EXPECT_FLOAT_EQ(firstSoundTime(b), 70.0f);
    EXPECT_FLOAT_EQ(firstSoundTime(a), 250.0f);
}

TEST_F(DocumentInWindow, NewReleasesTheTestAndShowsTheEmptyTable) {
    CMainFrame frame(doc);
    // With 70 points the table has more rows than the 50 it shows when empty, so rows left over
    // from the old test cannot pass for the empty table.
    ASSERT_TRUE(frame.documentCommands().openDocumentFile(makeFile("a.CS", 70)));
    ASSERT_TRUE(frame.triggerCommand(cmd::FileNew));
    EXPECT_EQ(doc.currentProfile(), nullptr);
    EXPECT_EQ(frame.sectionDataView()->model()->rowCount(), 50);
    EXPECT_EQ(frame.windowTitle(), kAppTitle + "[*]");
    // With no test loaded a save counts as success and not as a failure.
    EXPECT_TRUE(frame.documentCommands().saveDocument()); // nothing to save
}

TEST_F(DocumentInWindow, DroppedFilesOpenAndADroppedFolderIsRefused) {
    const QString a = makeFile("a.CS"), b = makeFile("b.CS", 5);
    CMainFrame frame(doc);
    // Plays a drop as Qt delivers it: the enter event first, and the drop only if the enter was
    // accepted. The mime data is a local that both events merely point to, so pending events are
    // run before it goes out of scope.
    auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&frame, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&frame, &dropped);
        QCoreApplication::processEvents();
        return true;
    };
    // The folder is turned away at the enter event already, so no drop is sent and nothing is
    // loaded.
    EXPECT_FALSE(drop({QUrl::fromLocalFile(QString::fromStdString(dir.path()))}));
    EXPECT_EQ(doc.currentProfile(), nullptr);
    // Several files are the profiles of one pile, in the order dropped, the first current.
    EXPECT_TRUE(drop({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
    ASSERT_EQ(doc.profileCount(), 2);
    EXPECT_EQ(loadedPath(), a);
    EXPECT_EQ(QString::fromStdString(doc.profilePath(1)), b);
    EXPECT_EQ(frame.documentCommands().recentFiles().paths().first(), a);
}

// File > Open starts in the folder of the loaded file, else in the last folder it used (kept
// in the settings), else in the home folder.
TEST_F(DocumentInWindow, FileOpenStartsWhereTheDataIs) {
    const QString a = makeFile("a.CS");
    TempDir elsewhere;
    const QString there = QString::fromStdString(elsewhere.path());
    const QString b = QString::fromStdString(elsewhere.file("b.CS"));
    ASSERT_TRUE(writeProfile(fixtures::profileWithVelocities({4, 4}), b.toStdString()).ok());
    CMainFrame frame(doc);
    QString startFolder;
    // Empty at first, so each File > Open in the steps is cancelled and only the folder it started
    // in is observed.
    QStringList answer;
    frame.documentCommands().setFileChooser([&](QWidget*, const QString& folder) {
        startFolder = folder;
        return answer;
    });
    struct Step {
        const char* what;
        std::function<void()> arrange;
        QString starts;
    };
    // The steps build on each other and must stay in this order. The third shows that the loaded
    // file's folder wins over the kept one, and the fourth releases that file again, so that a
    // kept folder which does not exist is what leads to the home folder.
    const Step steps[] = {
        {"nothing loaded, nothing kept", [] {}, QDir::homePath()},
        {"a folder kept from before", [&] { settings::setLastOpenFolder(there); }, there},
        {"a file loaded elsewhere", [&] { frame.documentCommands().openDocumentFile(a); },
         QString::fromStdString(dir.path())},
        {"the kept folder gone, nothing loaded",
         [&] {
             frame.documentCommands().newDocument();
             settings::setLastOpenFolder(there + "/gone");
         },
         QDir::homePath()},
    };
    for (const Step& s : steps) {
        s.arrange();
        ASSERT_TRUE(frame.triggerCommand(cmd::FileOpen)) << s.what;
        EXPECT_EQ(startFolder, s.starts) << s.what;
    }
    // What File > Open opens decides the folder it keeps.
    answer = {b};
    // The kept folder is still the missing one from the last step, so this open has to replace it
    // with the folder of b.
    ASSERT_TRUE(frame.triggerCommand(cmd::FileOpen));
    EXPECT_EQ(loadedPath(), b);
    // Releases b, so that its own folder cannot supply the answer below and only the kept setting
    // can.
    frame.documentCommands().newDocument();
    answer.clear();
    frame.triggerCommand(cmd::FileOpen);
    EXPECT_EQ(startFolder, there);
}

// The dialog's filter reads "原始数据文件 (*.CS)" and finds raw files in any letter case.
TEST_F(DocumentInWindow, TheOpenDialogFindsRawFilesInAnyCase) {
    for (const char* name : {"a.CS", "b.cs", "c.Cs"})
        makeFile(name);
    // A file that the filter must hold back; it would appear as a fourth name in the comparison.
    TempDir::write(dir.file("notes.txt"), {'x'});
    std::unique_ptr<QFileDialog> dialog =
        DocumentCommands::makeOpenDialog(nullptr, QString::fromStdString(dir.path()));
    EXPECT_EQ(dialog->nameFilters().value(0), QStringLiteral("原始数据文件 (*.CS)"));
    // Shown without exec(), so the test goes on running and can look into the open dialog.
    dialog->show();
    // "listView" is the object name inside Qt's own file dialog. A native dialog has no such
    // child, so the test depends on the dialog not being native.
    auto* files = dialog->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(files, nullptr);
    QStringList shown;
    // Qt's file model reads the folder in the background, so the rows arrive after the dialog
    // shows. This polls every 20 ms, at most 100 times or about 2 s, and rebuilds the list each
    // round so that no name is counted twice.
    for (int wait = 0; wait < 100 && shown.size() < 3; ++wait) {
        QTest::qWait(20);
        shown.clear();
        const QModelIndex root = files->rootIndex();
        for (int r = 0; r < files->model()->rowCount(root); ++r)
            shown << files->model()->index(r, 0, root).data().toString();
    }
    // Sorted here so that the order in which the view lists the files does not matter.
    shown.sort(Qt::CaseInsensitive);
    EXPECT_EQ(shown, (QStringList{"a.CS", "b.cs", "c.Cs"}));
}

// Save: "已保存 …" in the status bar; a file another program changed since it was read is
// overwritten only when the user says so.
TEST_F(DocumentInWindow, SaveTellsItAndAsksBeforeOverwritingAChangedFile) {
    const QString a = makeFile("a.CS");
    CMainFrame frame(doc);
    ASSERT_TRUE(frame.documentCommands().openDocumentFile(a));
    editFirstSoundTime(frame, "65.5");
    ASSERT_TRUE(frame.triggerCommand(cmd::FileSave));
    EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("已保存 ") + a);
    EXPECT_TRUE(messages.yesNoQuestions.isEmpty()) << "nobody else touched it";

    // Another program writes the file; our next correction meets it at Save.
    ASSERT_TRUE(writeProfile(fixtures::profileWithVelocities({5, 5, 5}), a.toStdString()).ok());
    // The other program's bytes are kept to compare the whole file, which also catches a partial
    // overwrite.
    const std::vector<std::uint8_t> theirs = TempDir::read(a.toStdString());
    editFirstSoundTime(frame, "70");
    // Removes the message of the first save, so that an empty status bar below means the refused
    // save reported nothing.
    frame.statusBar()->clearMessage();
    messages.yes = false;
    EXPECT_FALSE(frame.documentCommands().saveDocument());
    EXPECT_EQ(messages.yesNoQuestions,
              QStringList{QStringLiteral("文件已被其他程序修改, 仍然保存?")});
    EXPECT_EQ(TempDir::read(a.toStdString()), theirs);
    EXPECT_TRUE(frame.isWindowModified());
    EXPECT_TRUE(frame.statusBar()->currentMessage().isEmpty());
    // The question before a release asks it too; 否 there keeps the test loaded.
    messages.answer = SaveChoice::Save;
    // The chain is: save chosen, overwriting declined, so the save fails and the open is given up.
    EXPECT_FALSE(frame.documentCommands().openDocumentFile(makeFile("b.CS")));
    EXPECT_EQ(loadedPath(), a);

    messages.yes = true;
    ASSERT_TRUE(frame.documentCommands().saveDocument());
    EXPECT_FLOAT_EQ(firstSoundTime(a), 70.0f);
    EXPECT_FALSE(frame.isWindowModified());
    // One question each for the refused save, the refused release and the accepted save. Declining
    // is the user's decision and is not reported as an error, so no message was shown either.
    EXPECT_EQ(messages.yesNoQuestions.size(), 3);
    EXPECT_TRUE(messages.shown.empty());
}
