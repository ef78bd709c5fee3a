// The 帮助 menu's utility commands, the launcher at exit and the shell services they use.

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "AppTestSupport.h"
#include "CAboutDlg.h"
#include "CMainFrame.h"
#include "CVardexApp.h"
#include "CVardexDoc.h"
#include "CommandIds.h"
#include "UtilityCommands.h"

using namespace vardex;

namespace {

// Commands under test report through two recorders: message boxes land in `messages`, program
// starts and opened addresses in `shell`. Googletest builds a new fixture for each test, so the
// recorders start empty, but inside a test nothing resets them. Later expectations therefore count
// earlier calls too.
class UtilityCommands : public ::testing::Test {
protected:
    // Existing folders are left alone, so a test may call this again just to spell a path, as
    // `folder("X")` does after `folder("X/Y")`.
    QString folder(const std::string& relative) {
        const std::string p = dir.path() + "/" + relative;
        std::filesystem::create_directories(p);
        return QString::fromStdString(p);
    }
    // Opening for writing truncates, and the permissions are set either way, so a second call on
    // the same path can turn a plain file into a runnable one. A failed ASSERT leaves only this
    // helper, not the test calling it.
    static void makeExecutable(const QString& path, bool executable = true) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                    : QFile::ReadOwner | QFile::WriteOwner);
    }
    static void setSetting(const char* key, const QString& value) {
        QSettings().setValue(QStringLiteral("Settings/") + key, value);
    }

    apptest::ScratchSettings scratch;
    apptest::MessageRecorder messages;
    apptest::ShellRecorder shell;
    TempDir dir;
};

} // namespace

TEST_F(UtilityCommands, CalculatorIsTheFirstFoundOnPathOrAMessage) {
    // No program is on the recorded path yet, so nothing starts and the warning has to name a
    // candidate the user could install.
    runCalculator(nullptr);
    EXPECT_TRUE(shell.started.empty());
    ASSERT_EQ(messages.count(MessageKind::Warning), 1);
    EXPECT_TRUE(messages.shown[0].text.contains("gnome-calculator"));

    // Two calculators are found but only one is started: galculator comes before xcalc in the
    // order of preference.
    shell.onPath = {{"galculator", "/usr/bin/galculator"}, {"xcalc", "/usr/bin/xcalc"}};
    runCalculator(nullptr);
    ASSERT_EQ(shell.started.size(), 1u);
    EXPECT_EQ(shell.started[0].program, "/usr/bin/galculator");

    // A program that is found but will not start is an Error, counted apart from the earlier
    // Warning for finding none.
    shell.accept = false; // it cannot be started
    runCalculator(nullptr);
    EXPECT_EQ(messages.count(MessageKind::Error), 1);
}

TEST_F(UtilityCommands, FeedbackAndWebsiteUseTheirSettings) {
    sendFeedback(nullptr);
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0].scheme(), "mailto");
    EXPECT_EQ(shell.opened[0].path(), "feedback@corvane.example");
    // The default is written, so the user finds the key to change.
    EXPECT_EQ(QSettings().value("Settings/FeedbackAddress").toString(), "feedback@corvane.example");

    setSetting("FeedbackAddress", "service@maker.cn");
    setSetting("CompanyWebsite", "www.maker.cn");
    sendFeedback(nullptr);
    openCompanyWebsite(nullptr);
    // One opening with the default address plus the two just made.
    ASSERT_EQ(shell.opened.size(), 3u);
    EXPECT_EQ(shell.opened[1].path(), "service@maker.cn");
    EXPECT_EQ(shell.opened[2], QUrl("http://www.maker.cn"));

    // Only a web address is opened from the web site setting.
    setSetting("CompanyWebsite", "file:///bin/sh");
    // The count stays at 3: the `file` address is refused before it gets to the shell, and the
    // user sees an error instead.
    openCompanyWebsite(nullptr);
    EXPECT_EQ(shell.opened.size(), 3u);
    EXPECT_EQ(messages.count(MessageKind::Error), 1);
}

TEST_F(UtilityCommands, HelpOpensThePageBesideTheProgramOrTellsItIsMissing) {
    CVardexDoc doc;
    CMainFrame frame(doc);
    const QString bin = folder("bin");
    frame.setProgramFolder(bin);
    frame.triggerCommand(cmd::HelpFinder);
    EXPECT_TRUE(shell.opened.empty());
    EXPECT_EQ(messages.count(MessageKind::Warning), 1);

    // QFile creates the file but not its folder, so `help` has to exist first. An empty page is
    // enough, since only its presence matters.
    QDir(bin).mkpath("help");
    QFile page(helpPagePath(bin));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    // Ctrl+H works as the item's text promises.
    frame.show();
    // A shortcut fires only in the active window, so the key must wait until the frame has become
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame, Qt::Key_H, Qt::ControlModifier);
    // Exactly one, because the earlier try without a page opened nothing.
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0], QUrl::fromLocalFile(bin + "/help/index.html"));
}

TEST_F(UtilityCommands, ExitStartsTheLauncherFromTheParentFolder) {
    const QString program = folder("X/Y");
    startLauncher(program); // none there: nothing happens
    EXPECT_TRUE(shell.started.empty());

    // The launcher is looked for in X, the parent of the program folder X/Y. A file there without
    // the execute permission counts as no launcher.
    makeExecutable(folder("X") + "/Kelmor.exe", false); // not runnable
    EXPECT_EQ(launcherPath(program), QString());
    makeExecutable(folder("X") + "/Kelmor.exe");
    EXPECT_EQ(launcherPath(program), folder("X") + "/Kelmor.exe");
    // Both names are now runnable. The start recorded below is `Kelmor`, so the name without
    // `.exe` wins.
    makeExecutable(folder("X") + "/Kelmor");

    CVardexApp app;
    ASSERT_TRUE(app.InitInstance({"vardex"}));
    app.mainFrame()->setProgramFolder(program);
    // The exit code passes through unchanged, whether or not a launcher is started on the way out.
    EXPECT_EQ(app.ExitInstance(3), 3);
    ASSERT_EQ(shell.started.size(), 1u);
    EXPECT_EQ(shell.started[0].program, folder("X") + "/Kelmor");
    // The launcher runs in its own folder X, not in the program's X/Y.
    EXPECT_EQ(shell.started[0].folder, folder("X"));
    EXPECT_TRUE(messages.shown.empty());
}

// No recorder is installed here, so real processes run and their effects on disk are checked.
TEST(ShellServices, StartsDetachedAndFindsProgramsOnPath) {
    TempDir dir;
    const QString marker = QString::fromStdString(dir.file("started"));
    ASSERT_FALSE(findProgram("sh").isEmpty());
    EXPECT_EQ(findFirstProgram({"no-such-program-here", "sh"}), findProgram("sh"));
    EXPECT_EQ(findFirstProgram({"no-such-program-here"}), QString());
    // A file name with shell characters is one argument, never a command.
    ASSERT_TRUE(startDetached(findProgram("touch"), {marker + "; rm -rf x"}));
    // A detached start does not wait for the program, so the file is polled for, up to 100 × 20 ms
    // = 2 s.
    for (int i = 0; i < 100 && !QFile::exists(marker + "; rm -rf x"); ++i)
        QTest::qWait(20);
    // Had a shell split the text, `touch` would have made plain `started` and this longer name
    // would not exist.
    EXPECT_TRUE(QFile::exists(marker + "; rm -rf x"));
    EXPECT_FALSE(openLocalFile(marker + ".missing"));
}

// The desktop's opener is asked for its answer: an address no program takes is a failure the
// window tells in a message box, and nothing of it reaches our standard error; a handler
// that stays open (a browser in the foreground) is a success.
TEST(ShellServices, OpeningTellsWhetherTheDesktopCouldOpenIt) {
    TempDir dir;
    const QString page = QString::fromStdString(dir.file("index.html"));
    TempDir::write(page.toStdString(), {'<', 'p', '>'});
    const QByteArray path = qgetenv("PATH");
    // With the test folder first in PATH, the script written below is found before an installed
    // `xdg-open`. The old value is kept for the end, because the environment is shared by the
    // whole process.
    qputenv("PATH", QByteArray::fromStdString(dir.path()) + ":" + path);
    struct Case {
        const char* opener; // the script standing in for xdg-open
        bool opened;
    };
    const Case cases[] = {
        {"echo 'xdg-open: no method available' >&2; exit 3", false},
        {"exit 4", false},
        {"exit 0", true},
        {"sleep 3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        const std::string script = "#!/bin/sh\n" + std::string(c.opener) + "\n";
        TempDir::write(dir.file("xdg-open"),
                       std::vector<std::uint8_t>(script.begin(), script.end()));
        // A freshly written file has no execute permission, and without it the script could not be
        // run as the opener.
        std::filesystem::permissions(dir.file("xdg-open"), std::filesystem::perms::owner_all);
        // Our standard error, caught for the two calls.
        std::fflush(stderr);
        // The descriptor itself is redirected, not just the C stream, so that output of child
        // processes, which inherit it, is caught as well. Flushing before and after keeps buffered
        // text on its own side of the switch.
        const int saved = ::dup(2);
        const std::string caught = dir.file("stderr.txt");
        // O_TRUNC empties the file for each case, so text caught in one cannot fail the next.
        const int into = ::open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(into, 2);
        const bool web = openUrl(QUrl(QStringLiteral("https://www.corvane.example/")));
        const bool file = openLocalFile(page);
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        ::close(into);
        // Checked only after standard error is back, so that a failure message goes to the
        // terminal and not into the caught file.
        EXPECT_EQ(web, c.opened);
        EXPECT_EQ(file, c.opened);
        EXPECT_TRUE(TempDir::read(caught).empty());
    }
    qputenv("PATH", path);
}

TEST(AboutDialog, ShowsTheProductLineAndOk) {
    apptest::ScratchSettings scratch;
    CAboutDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "关于");
    // `value(0)` gives an empty string for an empty list, so a missing line fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(CAboutDlg::lines().value(0), "QV-R8数据处理软件V1.10");
    EXPECT_EQ(dialog.size(), QSize(411, 226)); // 235 × 139 dialog units
}
