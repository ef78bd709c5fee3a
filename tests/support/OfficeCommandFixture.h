/*
 * Swaps process-wide services for the length of one test. SetUp installs the fakes and keeps what
 * each replaced, and TearDown puts those back, so the next test starts from the same state. A test
 * then drives its code and reads what the fakes gathered.
 */
#pragma once
// What the office command tests share: the temporary folder pointed at a fresh folder, the
// message boxes, the desktop's shell and its handler question replaced by recorders.

#include <QUrl>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "DesktopHandler.h"
#include "Messages.h"
#include "ShellServices.h"
#include "TempDir.h"

namespace vardex::fixtures {

class RecordingMessages : public MessagePresenter {
public:
    std::vector<std::pair<MessageKind, QString>> shown;
    void show(QWidget*, MessageKind kind, const QString& text) override {
        shown.emplace_back(kind, text);
    }
};

class RecordingShell : public ShellServices {
public:
    std::vector<QUrl> opened;
    bool openUrl(const QUrl& url) override {
        opened.push_back(url);
        return true;
    }
};

class OfficeCommandTest : public ::testing::Test {
protected:
    TempDir tmp;
    RecordingMessages messages;
    RecordingShell shell;
    bool hasHandler = true;

    void SetUp() override {
        const char* old = std::getenv("TMPDIR");
        // Copied, since setenv may invalidate getenv's pointer; nullopt keeps unset apart from
        // empty.
        m_oldTmp = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("TMPDIR", tmp.path().c_str(), 1);
        m_oldMessages = installMessagePresenter(&messages);
        m_oldShell = installShellServices(&shell);
        // The lambda reads hasHandler at each question, so a test may flip it midway. It captures
        // this, so TearDown must remove it before the fixture dies. No handler is answered with an
        // empty string, not with nullopt.
        office::setHandlerQuery([this](const QString&) -> std::optional<QString> {
            return hasHandler ? QStringLiteral("office.desktop") : QString();
        });
    }
    void TearDown() override {
        office::setHandlerQuery({});
        installShellServices(m_oldShell);
        installMessagePresenter(m_oldMessages);
        if (m_oldTmp)
            ::setenv("TMPDIR", m_oldTmp->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> m_oldTmp;
    MessagePresenter* m_oldMessages = nullptr;
    ShellServices* m_oldShell = nullptr;
};

} // namespace vardex::fixtures
